// Runs the whole interactive retrieval (CADCInfomationControl::NotifyCapsChanged,
// mode 1) against the sample's simulated device library, installed as a
// driver file beside the printer's description where the retrieval looks
// for it. The input becomes the device's answer file: booleans, integers
// and strings of every device value the retrieval reads, scripted failure
// codes, and up to seven tray records of any size, media and colour, or of
// any bytes. The
// retrieval's decoding (installed options, tray papers, custom paper names)
// runs over a settings model in maps that knows the sample's option lists.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "devinfo/adcinfo.h"
#include "fuzz_feed.h"
#include "fuzz_printer.h"
#include "machine/machine.h"
#include "support/map_settings_model.h"
#include "win/modules.h"

// The build's simulated device library (adc_library_path.cpp).
const char* AdcLibraryPath();

namespace {

// The answers left of the current input.
struct Feed : fuzzsupport::Feed {
    std::int32_t Int()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= std::uint32_t{Byte()} << (8 * i);
        return static_cast<std::int32_t>(value);
    }
    // A value of the answer file: at most 300 bytes, without the characters
    // that end a line of the file.
    std::string Text()
    {
        std::string text;
        const std::size_t length = Byte() + (Byte() & 1u ? 44u : 0u);
        for (std::size_t i = 0; i < length && left != 0; ++i) {
            const char c = static_cast<char>(Byte());
            text += c == '\n' || c == '\r' || c == '\0' ? '_' : c;
        }
        return text;
    }
    // One of the names, or any text.
    template <std::size_t N>
    std::string Pick(const char* const (&names)[N])
    {
        const std::uint8_t choice = Byte();
        return choice < N ? std::string(names[choice]) : Text();
    }
};

// Every device value the retrieval asks for, as boolean and as integer.
constexpr const char* kDeviceValues[] = {
    "HardDisk", "RamDisk", "EnvelopeTraySetting", "DuplexModule", "FinisherInterposer", "OffsetCatch",
    "OutTraySide", "FinisherBooklet", "FinisherFolder", "TrimmerSquareFold", "GBCPuncher",
    "FinisherBookletImpression", "OutTrayCenter2", "OutTrayMailBox", "FAXUnit", "FAXType", "FAXMaxSpeedDial",
    "OutTrayHCS", "PrintLimitedOffCoating1", "PaperSizeGroupSetting", "PaperSize8KSetting", "SpeedModeSetting",
    "MinPasswordLength", "UserPromptSetting", "PrinterRomVersionMajor", "PrinterRomVersionMinor",
    "PrinterRomVersionRevision", "MemorySizeInMByte", "InTrayEx1", "InTrayEx2", "InTrayEx2HCF", "InTrayEx3",
    "InTrayEx3HCF", "InTrayHCF", "InTrayHCF2", "InTrayHCFA3", "InTrayHCFA3_2", "FinisherType",
    "FinisherPunchHole2", "FinisherPunchHole3", "FinisherPunchHole4", "FinisherPunchHole2_4",
    "FinisherPunchHole2_3", "MonopolyMailboxBin", "InputTrayCount"};

// Calls whose failure the answer file can script, each with the code the
// input picks: success with a warning, or a failure.
constexpr const char* kScriptableCalls[] = {
    "SelectDevice", "SetAttribute._VADAVO_Mode", "SetAttribute._VADAVO_CommunityName",
    "GetValueString._VADAVO_NetworkAddress", "GetValueString._VADAVO_CommunityName", "GetNumberOfInputTrayInfo",
    "GetInputTrayInfo.0", "GetInputTrayInfo.2", "GetValueBoolean.HardDisk", "GetValueInteger.FinisherType",
    "GetValueInteger.MemorySizeInMByte", "GetValueBoolean.FinisherFolder"};

constexpr const char* kMedia[] = {"stationery", "heavyWeight2A", "transparency", "labels1",   "customPaper",
                                  "customPaper(Own)", "custom3(Mine", "reverse", "postCard", "xxxxx"};
constexpr const char* kColors[] = {"white", "blue", "custom", "custom2(Sky)", "goldenrod", "other"};

// The sample's option lists the retrieval reads, in a settings model.
void FillModel(testsupport::MapDeviceModelMgr& model)
{
    model.globalAttributes = {{"*DriverADCDLL:", "kvadc.dll"},
                              {"*AddResoDLL:", "kvreso.dll"},
                              {"*DeviceDLL:", "kvdev.dll"},
                              {"*SysObjectID:", "1.3.6.1.4.1"}};
    std::vector<std::string> installable = {"HardDisk",     "RamDisk",          "EnvelopeTraySetting",
                                            "DuplexOption", "SeparatorsCoversTray", "MaxBookletNumber",
                                            "FaxKit2",      "PhonebookExpansion",   "RegionalPaperSetting",
                                            "SwitchPaperSize", "MinDigitPasscode",  "SelectAccountingID",
                                            "ROMVersion",   "InstalledMemory",      "TrayComposition",
                                            "HCFTray",      "Finisher",             "HolePunchingSettings",
                                            "TriFoldOutputTray", "PermissionMailbox1", "PermissionMailbox10"};
    model.optionLists[{"InstallableOptionList", 0}] = installable;
    model.optionLists[{"ROMVersion", 0}] = {"Rom1", "Rom2", "Rom3"};
    model.optionAttributes[{"ROMVersion", "Rom1", "*Marrow_ROMLimit:"}] = {"1.2.3"};
    model.optionAttributes[{"ROMVersion", "Rom2", "*Marrow_ROMLimit:"}] = {"2.0.10"};
    model.optionLists[{"InstalledMemory", 0}] = {"256MB", "512MB", "Bad"};
    model.optionAttributes[{"InstalledMemory", "256MB", "*DdmMap:"}] = {"256"};
    model.optionAttributes[{"InstalledMemory", "512MB", "*DdmMap:"}] = {"512"};
    model.optionAttributes[{"InstalledMemory", "Bad", "*DdmMap:"}] = {"12x"};
    model.optionLists[{"TrayComposition", 0}] = {"2Tray", "3Tray", "4Tray", "4TrayHC"};
    model.featureAttributes[{"TrayComposition", "DefaultOption"}] = {"2Tray"};
    model.optionLists[{"Finisher", 0}] = {"None", "AFinisher", "CFinisher", "DFinisherFold"};
    model.optionLists[{"PaperSize", 0}] = {"A4", "Letter", "SpecifySize", "A3", "Odd"};
    model.optionAttributes[{"PaperSize", "A4", "PaperDimension"}] = {"210000", "297000"};
    model.optionAttributes[{"PaperSize", "Letter", "PaperDimension"}] = {"215900", "279400"};
    model.optionAttributes[{"PaperSize", "A3", "PaperDimension"}] = {"297000", "420000"};
    model.optionAttributes[{"PaperSize", "Odd", "PaperDimension"}] = {"-1"};
    model.options = {{"CommunityName", "public"}, {"TrayComposition", "4TrayHC"}, {"BiDirectional", "On"}};
}

// The answer file of one input.
std::string AnswerFile(Feed& feed)
{
    std::string ini = "[Boolean]\n";
    std::string integers = "[Integer]\n";
    for (const char* name : kDeviceValues) {
        const std::uint8_t which = feed.Byte();
        if (which & 1u) ini += std::string(name) + "=" + std::to_string(feed.Byte() & 1u) + "\n";
        if (which & 2u) integers += std::string(name) + "=" + std::to_string(feed.Int()) + "\n";
    }
    ini += integers;
    ini += "[String]\n_VADAVO_NetworkAddress=" + feed.Text() + "\n";
    ini += "_VADAVO_CommunityName=" + (feed.Byte() & 1u ? std::string("public") : feed.Text()) + "\n";
    ini += "[Result]\n";
    for (const char* call : kScriptableCalls) {
        const std::uint8_t code = feed.Byte();
        if (code >= 240) ini += std::string(call) + "=" + std::to_string(code & 1u ? 8 : code) + "\n";
    }
    const int trays = feed.Byte() % 8;
    for (int tray = 0; tray < trays; ++tray) {
        ini += "[Tray" + std::to_string(tray) + "]\n";
        if (feed.Byte() >= 192) {
            // A record of any bytes, as the device may send it.
            static constexpr char kHex[] = "0123456789ABCDEF";
            ini += "Raw=";
            for (int i = 0; i < 560 && feed.left != 0; ++i) {
                const std::uint8_t b = feed.Byte();
                ini += kHex[b >> 4];
                ini += kHex[b & 15];
            }
            ini += "\n";
            continue;
        }
        ini += "Width=" + std::to_string(feed.Int()) + "\n";
        ini += "Length=" + std::to_string(feed.Int()) + "\n";
        ini += "Media=" + feed.Pick(kMedia) + "\n";
        ini += "Color=" + feed.Pick(kColors) + "\n";
    }
    return ini;
}

// The printer whose driver folder holds the simulated device library.
struct RetrievalPrinter {
    RetrievalPrinter()
    {
        std::ifstream in(AdcLibraryPath(), std::ios::binary);
        const std::string code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        testsupport::InstallDriver(u"Fuzz Retrieval Driver", {{u"fuzz.dxd", "*Include: \"none\"\n"},
                                                              {u"kvadc.so", code}});
        printer = testsupport::AddPrinter(u"Fuzz Retrieval Printer", u"Fuzz Retrieval Driver");
        // Every retrieval loads the library and unloads it when it closes
        // the device; the library's coverage counters must outlive the
        // runs, so one reference is held for the whole process.
        const std::u16string path = testsupport::DriverFolder() + u"kvadc.dll";
        library = LoadLibraryW(path.c_str());
        answers = machine::HostPath(u"C:\\ProgramData\\KvpfDevice\\device.ini");
        calls = machine::HostPath(u"C:\\ProgramData\\KvpfDevice\\calls.log");
        std::filesystem::create_directories(std::filesystem::path(answers).parent_path());
    }

    testsupport::MachineRoot root{"kvpf-fuzz"};
    testsupport::ScopedRoot use{root};
    win::ScopedPrinter printer;
    HMODULE library = nullptr;
    std::string answers;
    std::string calls;
};

// The retrieval's data manager: the string library answers the language
// number (string 8308), well formed or not; every other resource is missing.
class RetrievalDataMgr : public testsupport::MapDataMgr {
public:
    using MapDataMgr::MapDataMgr;
    bool LoadStringResource(const std::string&, std::u16string& strings) override
    {
        strings = u"strings";
        return true;
    }
    bool LoadString(const std::u16string&, DWORD id, std::u16string& text) override
    {
        if (id != 8308) return false;
        text = language;
        return true;
    }
    std::u16string language;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static RetrievalPrinter* printer = new RetrievalPrinter;
    if (printer->library == nullptr) {
        // Without the library every run would test nothing.
        std::fprintf(stderr, "the simulated device library %s cannot be loaded\n", AdcLibraryPath());
        std::abort();
    }
    if (size > 0x4000) return 0;
    Feed feed{{data, size}};
    testsupport::MapDeviceModelMgr model;
    FillModel(model);
    model.printer = printer->printer.get();
    RetrievalDataMgr manager(&model);
    manager.language = feed.Byte() & 1u ? u"1041" : u"65537x";
    {
        std::ofstream out(printer->answers, std::ios::binary | std::ios::trunc);
        out << AnswerFile(feed);
    }
    std::filesystem::remove(printer->calls);
    Kvpf::CADCInfomationControl retrieval(nullptr, &manager);
    std::string address;
    retrieval.NotifyCapsChanged(address);
    // The device writes at most 256 bytes of address.
    if (address.size() > Kvpf::kAdcAddressBuffer) __builtin_trap();
    for (const auto& [feature, option] : retrieval.PendingSettings())
        if (feature.empty()) __builtin_trap();
    return 0;
}
