// The printing-preferences sheet of the sample printer opened as the core
// driver opens it, with every page made, then cancelled (goal: at most
// 150 ms a sheet in the Release build; with the generator's set of features
// and constraints made larger and added, within 3 times that); one option
// change on its Basic page with the refresh of every control (goal: at most
// 5 ms; with the larger description, within 5 times that); one option change
// on its Advanced tree page with the refresh of every item (goal: under
// 20 ms); and a full repaint of the Basic page's composed finishing picture
// (goal: under 10 ms).
//
// The generator's set made ten times larger holds more distinct strings than
// a compiled description image can (65,534): that row reports the load's
// failure instead of timing a sheet without settings. Four times larger is
// the largest that compiles.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_description.h"
#include "devicemodelpublic.h"
#include "dxd/dxdsingleton.h"
#include "entry/classfactory.h"
#include "machine/coresheet.h"
#include "machine/machine.h"
#include "machine/printcore.h"
#include "machine/ui.h"
#include "privatedevmode.h"
#include "support/driver_install.h"
#include "support/machine_root.h"
#include "win/commctrl.h"
#include "win/compstui.h"
#include "win/printoem.h"
#include "win/propsheet.h"
#include "win/scoped.h"

namespace {

namespace fs = std::filesystem;

// The machine of a scale: the sample printer's description as it is (1), or
// with the generator's set of features and constraints made `scale` times
// larger added to it. Each scale installs its driver once.
struct SheetMachine {
    explicit SheetMachine(int scale) : root("kvpf-sheet" + std::to_string(scale)) {}
    testsupport::MachineRoot root;
    std::u16string driver;
};

SheetMachine& MachineOf(int scale)
{
    static const bool inMemory = setenv("TMPDIR", "/dev/shm", 1) == 0;
    (void)inMemory;
    static std::map<int, std::unique_ptr<SheetMachine>> machines;
    std::unique_ptr<SheetMachine>& machine = machines[scale];
    if (machine == nullptr) machine = std::make_unique<SheetMachine>(scale);
    return *machine;
}

// Adds the generated features and constraints to the installed description
// through an include of its own. The installed file is written anew, never
// through a link to the build's file.
void EnlargeInstalledDescription(int scale)
{
    const fs::path generated = fs::path(testsupport::HostPath(u"C:\\benchsource"));
    benchsupport::GenerateDescription(generated, scale);
    std::ifstream in(generated / "bench.dxd", std::ios::binary);
    std::string line, body;
    bool started = false;
    while (std::getline(in, line)) {
        // Only the features and constraints: the generator's own header and
        // resource library stay out, and no generated feature claims a
        // feature of the core driver.
        started = started || line.rfind("*Feature:", 0) == 0;
        if (started && line.find("*PPDKeywordMap:") == std::string::npos) body += line + "\n";
    }
    const fs::path folder = testsupport::HostPath(testsupport::DriverFolder());
    std::ofstream(folder / "kv5500_bench.dxi", std::ios::binary) << body;
    const std::string main = testsupport::ReadHostFile((folder / "kv5500.dxd").string());
    fs::remove(folder / "kv5500.dxd");
    std::ofstream(folder / "kv5500.dxd", std::ios::binary) << main << "\r\n*INCLUDE: kv5500_bench.dxi\r\n";
}

std::u16string InstallDriver(int scale)
{
    std::u16string driver = testsupport::InstallSampleDriver();
    if (scale != 1) EnlargeInstalledDescription(scale);
    return driver;
}

// Opens the sample printer's printing-preferences sheet as the core driver
// opens it while `again` says so; the scenario drives each sheet. The driver
// is installed and the printer added and initialised (as the spooler's
// installation does) before `again` is first asked, so a benchmark that
// starts its timing there times sheets only.
void OpenDocumentSheets(benchmark::State& state, const std::function<bool()>& again,
                        const machine::ui::Scenario& scenario, int scale = 1)
{
    SheetMachine& machine = MachineOf(scale);
    testsupport::ScopedRoot use(machine.root);
    std::u16string& driver = machine.driver;
    if (driver.empty()) driver = InstallDriver(scale);
    static int printers = 0;
    // A new printer each run: one name per run, valid however many runs.
    const std::string number = std::to_string(++printers);
    std::u16string printerName = u"Sheet-" + std::u16string(number.begin(), number.end());
    win::ScopedPrinter printer = testsupport::AddPrinter(printerName, driver);
    testsupport::WriteFile(u"C:\\Drivers\\kv5500.ppd",
                           testsupport::ReadHostFile(testsupport::SamplePrinterFolder() + "/kv5500.ppd"));
    win::ScopedInterface<IPrintCoreHelperPS> core(machine::CreatePostScriptCore(u"C:\\Drivers\\kv5500.ppd"));
    win::ScopedInterface<IPrintCoreUI2> coreUI(machine::CreateCoreUI());
    if (!printer || !core) throw std::runtime_error("no printer or core");
    {
        // The spooler initialises a printer it installs: the plug-in stores
        // the printer's first settings and capability answers.
        win::ScopedInterface<IPrintOemUI2> ui;
        auto* factory = new Kvpf::CClassFactory();
        factory->CreateInstance(nullptr, IID_IPrintOemUI2, ui.outVoid());
        factory->Release();
        ui->PrinterEvent(printerName.data(), PRINTER_EVENT_INITIALIZE, 0, 0);
    }
    {
        Kvpf::CDXDSingleton installing;
        Kvpf::DxdLoadInfo info;
        // A sheet without its description would show no settings at all.
        if (installing.GetDxdWithInfo(printer.get(), info) == nullptr) {
            state.SkipWithError(("no description: " + info.errorText).c_str());
            return;
        }
    }

    // The core's new devmode carries its public fields' defaults (one copy,
    // portrait, ...), as the core driver's own defaults do.
    std::vector<BYTE> coreDefaults = machine::BuildCoreDevmode(core.get(), nullptr, nullptr, 0);
    Kvpf::CDeviceModel_public publicModel(nullptr, false);
    Kvpf::WritePublicDefaults(publicModel, reinterpret_cast<DEVMODEW*>(coreDefaults.data()),
                              static_cast<DWORD>(coreDefaults.size()));
    machine::ui::SetScenario(scenario);
    while (again()) {
        // A new object a sheet, as a new printing-preferences call gets one.
        win::ScopedInterface<IPrintOemUI2> ui;
        auto* factory = new Kvpf::CClassFactory();
        factory->CreateInstance(nullptr, IID_IPrintOemUI2, ui.outVoid());
        factory->Release();
        ui->PublishDriverInterface(core.get());
        ui->PublishDriverInterface(coreUI.get());
        OEMDMPARAM dm{};
        dm.cbSize = sizeof dm;
        dm.hPrinter = printer.get();
        ui->DevMode(OEMDM_SIZE, &dm);
        std::vector<BYTE> block(dm.cbBufSize, 0);
        dm.pPublicDMIn = reinterpret_cast<DEVMODEW*>(coreDefaults.data());
        dm.pOEMDMOut = block.data();
        ui->DevMode(OEMDM_DEFAULT, &dm);
        std::vector<BYTE> devmode =
            machine::BuildCoreDevmode(core.get(), reinterpret_cast<const DEVMODEW*>(coreDefaults.data()),
                                      block.data(), static_cast<DWORD>(block.size()));
        machine::CoreSheetRequest request;
        request.plugin = ui.get();
        request.coreUI = coreUI.get();
        request.printer = printer.get();
        request.printerName = u"Sheet";
        request.devmode = reinterpret_cast<DEVMODEW*>(devmode.data());
        request.pluginBlock = Kvpf::GetOemPrivateDevmode(request.devmode, Kvpf::kCorePostScript);
        DWORD result = 0;
        benchmark::DoNotOptimize(machine::OpenCoreSheet(request, &result));
    }
    machine::ui::ClearScenario();
}

void BM_DocumentSheetWithEveryPage(benchmark::State& state)
{
    int pages = 0;
    const int scale = static_cast<int>(state.range(0));
    // The timing starts with the first sheet, after the machine is set up:
    // end() starts it and may be asked for once, as a range-for does.
    std::optional<benchmark::State::StateIterator> loop, last;
    OpenDocumentSheets(state, [&] {
                           if (!loop) {
                               loop.emplace(state.begin());
                               last.emplace(state.end());
                           }
                           return *loop != *last && (++*loop, true);
                       },
                       [&pages, &state](machine::ui::ModalKind kind, HWND window) {
                           if (kind != machine::ui::ModalKind::PropertySheet) return;
                           for (pages = 0; SendMessageW(window, PSM_INDEXTOPAGE, static_cast<WPARAM>(pages), 0) != 0;
                                ++pages)
                               // A page that keeps the focus would leave the
                               // pages after it unmade.
                               if (!machine::ui::Activate(window, pages)) state.SkipWithError("a page was not shown");
                           machine::ui::Cancel(window);
                       },
                       scale);
    state.counters["pages"] = pages;
}
// Goal of the larger descriptions: within 3 times the sample's.
BENCHMARK(BM_DocumentSheetWithEveryPage)->Arg(1)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);

// One option change on the Basic page: a click on a two-sided button sets
// its option under the constraints, and the refresh it posts updates every
// control of the page. Goal: at most 5 ms in the Release build.
void BM_BasicPageOptionChangeWithRefresh(benchmark::State& state)
{
    bool opened = false;
    const int scale = static_cast<int>(state.range(0));
    OpenDocumentSheets(state, [&opened] { return !std::exchange(opened, true); },
                       [&state](machine::ui::ModalKind kind, HWND window) {
                           if (kind != machine::ui::ModalKind::PropertySheet) return;
                           machine::ui::Activate(window, 0);
                           HWND page = PropSheet_GetCurrentPageHwnd(window);
                           HWND buttons[] = {machine::ui::Item(page, 1032), machine::ui::Item(page, 1033)};
                           int next = 0;
                           for (auto _ : state) {
                               if (!machine::ui::Click(buttons[next ^= 1])) state.SkipWithError("no duplex button");
                           }
                           machine::ui::Cancel(window);
                       },
                       scale);
}
// Goal of the larger description: within 5 times the sample's.
BENCHMARK(BM_BasicPageOptionChangeWithRefresh)->Arg(1)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);

// One option change on the Advanced tab's tree page: the offset item's list
// sets its option under the constraints and every item of the tree is
// refreshed from the settings and the constraints (RefreshItems) and shown
// again. Goal: under 20 ms in the Release build.
void BM_AdvancedTreeOptionChangeWithRefresh(benchmark::State& state)
{
    bool opened = false;
    OpenDocumentSheets(state, [&opened] { return !std::exchange(opened, true); },
                       [&state](machine::ui::ModalKind kind, HWND window) {
                           if (kind != machine::ui::ModalKind::PropertySheet) return;
                           HWND page = nullptr;
                           for (int i = 0; SendMessageW(window, PSM_INDEXTOPAGE, static_cast<WPARAM>(i), 0) != 0; ++i) {
                               machine::ui::Activate(window, i);
                               page = PropSheet_GetCurrentPageHwnd(window);
                               if (machine::ui::Text(page) == u"Advanced") break;
                           }
                           HWND tree = machine::ui::Item(page, CPSUI_TREEVIEW_ID);
                           const std::vector<machine::ui::TreeItemText> rows = machine::ui::TreeItems(tree);
                           // The item by its name, with or without its
                           // selection shown, wherever the tree places it:
                           // the branches above it are opened as a click
                           // there opens them.
                           std::size_t row = rows.size();
                           for (std::size_t i = 0; i < rows.size() && row == rows.size(); ++i)
                               if (rows[i].text == u"Offset" || rows[i].text.rfind(u"Offset: ", 0) == 0) row = i;
                           if (row == rows.size() || !machine::ui::SelectTreeItem(tree, row)) {
                               state.SkipWithError("no offset item");
                               machine::ui::Cancel(window);
                               return;
                           }
                           HWND list = machine::ui::Item(page, CPSUI_TV_COMBOBOX_ID);
                           const LRESULT choices[] = {
                               SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(u"Each Set")),
                               SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(u"Each Job"))};
                           int next = 0;
                           for (auto _ : state) {
                               next ^= 1;
                               if (!machine::ui::SelectItem(list, static_cast<int>(choices[next])))
                                   state.SkipWithError("no offset option");
                           }
                           state.counters["items"] = static_cast<double>(rows.size());
                           machine::ui::Cancel(window);
                       });
}
BENCHMARK(BM_AdvancedTreeOptionChangeWithRefresh)->Unit(benchmark::kMillisecond);

// A full repaint of the Basic page's composed finishing picture on the
// sample: the part list from the settings snapshot, every part loaded from
// the resource library and composed over the pattern, the scaled draw into
// the control. Goal: under 10 ms in the Release build (the snapshot compare
// alone is in finishing_picture_bench.cpp).
void BM_BasicPageFinishingPictureRepaint(benchmark::State& state)
{
    bool opened = false;
    OpenDocumentSheets(state, [&opened] { return !std::exchange(opened, true); },
                       [&state](machine::ui::ModalKind kind, HWND window) {
                           if (kind != machine::ui::ModalKind::PropertySheet) return;
                           machine::ui::Activate(window, 0);
                           HWND page = PropSheet_GetCurrentPageHwnd(window);
                           HWND picture = machine::ui::Item(page, 5013);
                           if (picture == nullptr) state.SkipWithError("no finishing picture");
                           for (auto _ : state) {
                               if (picture == nullptr) break;
                               RedrawWindow(picture, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                           }
                           machine::ui::Cancel(window);
                       });
}
BENCHMARK(BM_BasicPageFinishingPictureRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
