/*
 * Serves the driver's PostScript injection points by running a fixed list of feature objects and
 * writing their text into the job. For the points that features take part in, OnCommand
 * re-attaches through Bind and picks the hooks, and RunHook refreshes a feature's context right
 * before calling it. The text passes through WriteFeatureText, which opens the insert frame on
 * demand, and OnCommand closes that frame. The features share one list of procedure set names. The
 * page tracker moves on only at BEGINPAGESETUP, so the later page hooks depend on that point
 * having come first.
 */
#include "procserver.h"

#include <cstring>

#include "ddihook.h"
#include "devicemodelmgrps.h"

namespace Kvpf {

namespace {

constexpr const char* kInsertBegin = "%-OEMPluginInsertBegin\r\n";
constexpr const char* kInsertEnd = "%-OEMPluginInsertEnd\r\n";

// A null accessor and a failed read both give an empty string, so callers can compare the result
// directly. The clear drops whatever a failing call may have left behind.
std::string ReadOption(IDeviceModelMgr* settings, const char* feature)
{
    std::string option;
    if (settings == nullptr || FAILED(settings->GetOptionA(feature, option))) option.clear();
    return option;
}

}  // namespace

RFPSProcServer::RFPSProcServer() = default;
RFPSProcServer::~RFPSProcServer() = default;

HRESULT RFPSProcServer::Initialize(IKvpsRenderingSystem* system)
{
    // The base call has to come first because it attaches to the system and so sets accessor_,
    // which the features receive next.
    const HRESULT hr = RenderingFunction::Initialize(system);
    if (FAILED(hr)) return hr;
    return CreateFeatures(accessor_) ? S_OK : E_FAIL;
}

bool RFPSProcServer::CreateFeatures(IDeviceModelMgr* settings)
{
    // Tested before anything is added, so a second call leaves the existing list alone instead of
    // doubling every hook's output.
    if (!features_.empty()) return false;
    // Creation order is the order the hooks run in at every injection point.
    features_.push_back(std::make_unique<CNupRotation>());
    features_.push_back(std::make_unique<CInterposer>());
    features_.push_back(std::make_unique<CVerticalRotation>());
    features_.push_back(std::make_unique<CFitToPage>());
    features_.push_back(std::make_unique<CPrintMargins>());
    features_.push_back(std::make_unique<CDisableFrameNup>());
    features_.push_back(std::make_unique<CImageShift>());
    features_.push_back(std::make_unique<CSignatureImageShift>());
    features_.push_back(std::make_unique<CPaperOrientation>());
    features_.push_back(std::make_unique<CSetImageShiftmmper10>());
    features_.push_back(std::make_unique<CColorBalance>());
    features_.push_back(std::make_unique<CRGBImageType>());
    features_.push_back(std::make_unique<CExpertImageAdjustment>());
    features_.push_back(std::make_unique<CStapleForAFinisher>());
    features_.push_back(std::make_unique<CExcelRotate>());
    features_.push_back(std::make_unique<CDeviceBookletFrame>());
    features_.push_back(std::make_unique<CSeparatorLocations>());
    features_.push_back(std::make_unique<CFormOverlay>());
    features_.push_back(std::make_unique<CSignatureAutoFit>());
    features_.push_back(std::make_unique<CWaterMark>());
    // All features get the address of the same name list. Its content decides whether
    // ServeEndProlog writes a dictionary and what PSINJECT_DOCSUPPLIEDRES lists.
    for (auto& feature : features_) feature->SetContext(settings, &procSetNames_);
    return true;
}

bool RFPSProcServer::Bind(Binding& binding)
{
    // Attach fetches the pointers again, so nothing from an earlier injection point is reused. A
    // failed Attach clears system_, and later calls then stop at the first test. Attach does not
    // insist on an accessor, so binding.settings can be null.
    if (system_ == nullptr || FAILED(Attach(system_))) return false;
    binding.settings = accessor_;
    binding.devmode = publicDevmode_;
    binding.devobj = devobj_;
    return binding.devmode != nullptr;
}

bool RFPSProcServer::Emit(const std::string& text)
{
    return WriteString(text);
}

void RFPSProcServer::WriteFeatureText(const std::string& text)
{
    if (text.empty()) return;
    // The begin marker waits for the first non-empty text, so a point where all features stay
    // silent leaves no empty frame. Texts "", "a" and "b" give the marker, "a", "b", and then the
    // end marker from OnCommand.
    if (!insertOpen_) {
        Emit(kInsertBegin);
        insertOpen_ = true;
    }
    Emit(text);
}

HRESULT RFPSProcServer::OnCommand(DWORD index)
{
    insertOpen_ = false;
    if (index == PSINJECT_DOCSUPPLIEDRES) {
        // These are continuation lines of a document structuring comment, so they go out through
        // Emit without the insert frame. They need no devmode either, hence the return before
        // Bind.
        for (const std::string& name : procSetNames_) Emit("%%+ procset " + name + "\r\n");
        return S_OK;
    }
    Binding binding;
    // Sorts out unserved points before Bind, which spares them the re-attachment. A missing device
    // also ends in S_OK, because the function container treats any other result as a failure of
    // the whole event.
    switch (index) {
    case PSINJECT_BEGINDEFAULTS:
    case PSINJECT_ENDPROLOG:
    case PSINJECT_BEGINSETUP:
    case PSINJECT_ENDSETUP:
    case PSINJECT_BEGINPAGESETUP:
    case PSINJECT_ENDPAGESETUP:
    case PSINJECT_SHOWPAGE:
        if (!Bind(binding)) return S_OK;
        break;
    default:
        return S_OK;
    }

    switch (index) {
    case PSINJECT_BEGINDEFAULTS:
        RunHook(Hook::BeginDefaults, index, binding, nullptr);
        break;
    case PSINJECT_ENDPROLOG:
        ServeEndProlog(binding);
        break;
    case PSINJECT_BEGINSETUP:
        // The copy count is changed through the system's own devmode pointer and before the hooks
        // run, so the features already see one copy for a fax job.
        if (ReadOption(binding.settings, "JobType") == "Fax") binding.devmode->dmCopies = 1;
        RunHook(Hook::BeginSetup, index, binding, nullptr);
        break;
    case PSINJECT_ENDSETUP:
        RunHook(Hook::EndSetup, index, binding, nullptr);
        break;
    case PSINJECT_BEGINPAGESETUP:
        // Must precede both hooks: newSheet decides whether BeginSheet runs, and RefreshContext
        // copies rotatedNup from the tracker.
        TrackPage(binding);
        if (tracker_.newSheet) RunHook(Hook::BeginSheet, index, binding, nullptr);
        RunHook(Hook::BeginPageSetup, index, binding, nullptr);
        break;
    case PSINJECT_ENDPAGESETUP:
        // newSheet is still the answer found at BEGINPAGESETUP, so EndSheet runs for the same
        // pages as BeginSheet.
        if (tracker_.newSheet) RunHook(Hook::EndSheet, index, binding, nullptr);
        RunHook(Hook::EndPageSetup, index, binding, nullptr);
        break;
    case PSINJECT_SHOWPAGE:
        RunHook(Hook::ShowPage, index, binding, nullptr);
        break;
    default:
        break;
    }
    if (insertOpen_) Emit(kInsertEnd);
    insertOpen_ = false;
    return S_OK;
}

void RFPSProcServer::ServeEndProlog(const Binding& binding)
{
    // The text is collected rather than written at once, because the name list is judged only
    // after the hooks have run. With no names the collected text is dropped.
    std::string joined;
    RunHook(Hook::ProcSet, PSINJECT_ENDPROLOG, binding, &joined);
    if (procSetNames_.empty()) return;
    // Creates the dictionary, leaves it open on the dictionary stack and stores it in userdict, so
    // the definitions that follow land in it. The closing "end" takes it off the stack again.
    WriteFeatureText("userdict /OEMPluginDict 100 dict dup begin put\r\n");
    WriteFeatureText(joined);
    WriteFeatureText("end\r\n");
}

void RFPSProcServer::RunHook(Hook hook, DWORD index, const Binding& binding, std::string* collected)
{
    for (auto& feature : features_) {
        RefreshContext(*feature, index, binding);
        std::string text;
        switch (hook) {
        case Hook::BeginDefaults: feature->OnBeginDefaults(text); break;
        case Hook::ProcSet: feature->WriteProcSet(text); break;
        case Hook::BeginSetup: feature->OnBeginSetup(text); break;
        case Hook::EndSetup: feature->OnEndSetup(text); break;
        case Hook::BeginPageSetup: feature->OnBeginPageSetup(text); break;
        case Hook::EndPageSetup: feature->OnEndPageSetup(text); break;
        case Hook::BeginSheet: feature->OnBeginSheet(text); break;
        case Hook::EndSheet: feature->OnEndSheet(text); break;
        case Hook::ShowPage: feature->OnShowPage(text); break;
        }
        if (collected != nullptr)
            *collected += text;
        else
            WriteFeatureText(text);
    }
}

void RFPSProcServer::RefreshContext(CInvocation& feature, DWORD index, const Binding& binding)
{
    feature.SetContext(binding.settings, &procSetNames_);
    InvocationPageContext& page = feature.PageContext();
    page.landscape = binding.devmode->dmOrientation == DMORIENT_LANDSCAPE;
    page.paperLength = binding.devmode->dmPaperLength;
    page.paperWidth = binding.devmode->dmPaperWidth;
    page.resolution = binding.devmode->dmPrintQuality;
    COemPDEVPS* device = PdevOf(binding.devobj);
    const bool withDevice =
        index == PSINJECT_SHOWPAGE || index == PSINJECT_ENDSETUP || index == PSINJECT_ENDPAGESETUP;
    // Set on every refresh, so a device pointer from an earlier point does not linger where the
    // feature should have none.
    page.device = withDevice ? device : nullptr;
    // ENDPAGESETUP keeps the rectangle of its own BEGINPAGESETUP.
    if (index == PSINJECT_ENDSETUP || index == PSINJECT_BEGINPAGESETUP)
        page.imageableArea = device != nullptr ? device->paperMargin_ : RECTL{0, 0, 0, 0};
    if (index == PSINJECT_BEGINPAGESETUP) page.rotatedNup = tracker_.rotatedNup;
}

void RFPSProcServer::TrackPage(const Binding& binding)
{
    PageTracker& t = tracker_;
    t.previousDevmode = t.currentDevmode;
    t.previousInputSlot = t.currentInputSlot;
    // A copy is needed because the next page is compared with it. Only the public structure is
    // taken, not any driver data behind it.
    std::memcpy(&t.currentDevmode, binding.devmode, sizeof(DEVMODEW));
    t.currentInputSlot = ReadOption(binding.settings, "InputSlot");

    // The first page has no predecessor to compare with, so it opens sheet 1 outright. The
    // pages-per-sheet setting and rotatedNup are settled here once and stay for later pages. A
    // failed read gives 0, which pagesOnSheet never equals, so only a change of paper, duplex or
    // slot then starts a sheet.
    if (t.pages == 0) {
        t.pagesOnSheet = t.sheet = t.pages = 1;
        t.newSheet = true;
        std::int32_t pagesPerSheet = 0;
        if (binding.settings == nullptr || FAILED(binding.settings->GetOptionInt("%PagePerSheet", pagesPerSheet)))
            pagesPerSheet = 0;
        t.pagesPerSheet = pagesPerSheet;
        t.rotatedNup = (pagesPerSheet == 2 || pagesPerSheet == 6) && t.currentDevmode.dmOrientation == DMORIENT_PORTRAIT;
        return;
    }
    const DEVMODEW& now = t.currentDevmode;
    const DEVMODEW& before = t.previousDevmode;
    // With two pages per sheet, page 2 finds pagesOnSheet at 1 and stays; page 3 finds 2, so sheet
    // becomes 2 and pagesOnSheet restarts at 1. The 64-bit cast keeps a negative setting from
    // matching a large unsigned count.
    t.newSheet = now.dmPaperSize != before.dmPaperSize || now.dmPaperWidth != before.dmPaperWidth ||
                 now.dmPaperLength != before.dmPaperLength || now.dmDuplex != before.dmDuplex ||
                 t.currentInputSlot != t.previousInputSlot ||
                 static_cast<std::int64_t>(t.pagesOnSheet) == t.pagesPerSheet;
    if (t.newSheet) {
        t.pagesOnSheet = 0;
        ++t.sheet;
    }
    ++t.pages;
    ++t.pagesOnSheet;
}

}  // namespace Kvpf
