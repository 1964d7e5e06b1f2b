// The device's job writing: the context's document as a PostScript job
// that follows the document structuring conventions. The driver writes the
// comments, its own procedures, the job's settings (the marked features,
// copies, font substitutes, each page's place on its sheet), the
// application's prolog, setup and pages, and calls the plug-in at every
// injection point; a document spooled to be rendered later is rendered at
// its end by a device of its own, which is played the escapes kept with it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "host/coredriver/coredevice.h"
#include "host/coredriver/corepaper.h"
#include "machine/machine.h"
#include "handoverfile.h"
#include "support/convert.h"
#include "win/gdi.h"

namespace host::coredriver {
namespace {

constexpr const char* kHostProcSet = "KvHostProlog 1.0 0";
constexpr const char* kStartPageAlone =
    "/startpage{userdict begin/pagesave save def end mysetup concat colspRefresh}bind def\r\n";
constexpr const char* kStartPageOnSheet = "/startpage{userdict begin/pagesave save def end}bind def\r\n";
// The printer's resolution when the devmode gives none.
constexpr int kDefaultResolution = 600;

// The procedures the plug-in's PostScript relies on the core driver to
// define: the feature frames (an option the printer cannot take must not
// end the job), the page's device transform and colour space, and the page
// begin and end procedures. Each page's setup sets "mysetup" to its own
// device transform (device pixels, y down, origin at the printable area's
// corner). A page printed alone has it applied by "startpage"; on an N-up
// sheet "startpage" only opens the page, and the page's two graphics states
// that follow apply it, so that what turns the sheet can close them, turn
// it and open the page again with the transform applied once.
constexpr const char* kHostProlog =
    "/featurebegin{countdictstack mark}bind def\r\n"
    "/featurecleanup{stopped{cleartomark}{cleartomark}ifelse\r\n"
    " countdictstack exch sub dup 0 gt{{end}repeat}{pop}ifelse}bind def\r\n"
    "/mysetup matrix def\r\n"
    "/colspRefresh{}bind def\r\n"
    "/finalpage{}bind def\r\n"
    "/framenup true def\r\n"
    "userdict/pagesave null put\r\n";

// Collects one face name per TrueType family of the machine.
int CALLBACK AddTrueTypeFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM families)
{
    if ((type & TRUETYPE_FONTTYPE) != 0)
        reinterpret_cast<std::vector<std::u16string>*>(families)->emplace_back(font->lfFaceName);
    return 1;
}

// The size the custom-size road prints for the devmode's paper, in points:
// a size of the user's own, or a spooler form the data file has no page size
// of; 0 where the paper is a page size of the data file.
void CustomPaperOf(HANDLE printer, IPrintCoreHelperPS* core, const DEVMODEW* devmode, double& width, double& length)
{
    width = length = 0;
    const PaperAsked asked = CorePapers(printer, core).Asked(devmode, {});
    if (!asked.paper || asked.paper->pageSize != kCoreCustomPaper) return;
    width = asked.paper->width * 72.0 / 25400.0;
    length = asked.paper->length * 72.0 / 25400.0;
}

// A name that PostScript reads as one literal name: printable ASCII without
// blanks and delimiters, so a name from the document or the printer data
// cannot end the code it is written into.
bool IsPlainPostScriptName(const std::string& name)
{
    if (name.empty() || name.size() > 127) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return c > ' ' && c < 0x7F && std::strchr("()<>[]{}/%", c) == nullptr;
    });
}

}  // namespace

void CoreDevice::WriteHeader(const std::u16string& documentName)
{
    const std::string title =
        content_.document.title.empty() ? machine::ToUtf8(documentName) : content_.document.title;
    Write("%!PS-Adobe-3.0\r\n%%Title: " + title + "\r\n%%Creator: drvhost\r\n%%Pages: (atend)\r\n");
    if (content_.suppliedResources == SuppliedResources::InHeader) {
        Write(std::string("%%DocumentSuppliedResources: procset ") + kHostProcSet + "\r\n");
        Command(PSINJECT_DOCSUPPLIEDRES);
    } else {
        Write("%%DocumentSuppliedResources: (atend)\r\n");
    }
    Write("%%EndComments\r\n");
}

JobPaper CoreDevice::CurrentPaper() const
{
    const auto* devmode = reinterpret_cast<const DEVMODEW*>(devmode_.data());
    const auto size = static_cast<DWORD>(devmode_.size());
    double formWidth = 0, formLength = 0;
    CustomPaperOf(printer_, helper_.get(), devmode, formWidth, formLength);
    return PaperOf(helper_.get(), devmode, size, formWidth, formLength);
}

void CoreDevice::ReadJobSettings()
{
    const auto* devmode = reinterpret_cast<const DEVMODEW*>(devmode_.data());
    const auto size = static_cast<DWORD>(devmode_.size());
    const JobPaper paper = CurrentPaper();
    features_ = MarkedFeatures(helper_.get(), devmode, size, paper);
    LPCSTR perSheet = nullptr;
    int pagesPerSheet = 1;
    booklet_ = false;
    if (helper_->GetOption(devmode, size, "%PagePerSheet", &perSheet) == S_OK && perSheet != nullptr) {
        // A booklet's sheet side holds two pages side by side, as two pages
        // a sheet do; only their order differs.
        booklet_ = std::strcmp(perSheet, "Booklet") == 0;
        std::int32_t named = 1;
        if (booklet_) pagesPerSheet = 2;
        else if (Kvpf::ParseWholeNumber(perSheet, named) && named > 0) pagesPerSheet = named;
    }
    const bool landscape = (devmode->dmFields & DM_ORIENTATION) != 0 && devmode->dmOrientation == DMORIENT_LANDSCAPE;
    const int scale = (devmode->dmFields & DM_SCALE) != 0 && devmode->dmScale > 0 ? devmode->dmScale : 100;
    const double width = paper.SheetWidth();
    const double length = paper.SheetLength();
    layout_.emplace(width, length, landscape, pagesPerSheet, scale);
    // A booklet's sheet holds its pages as two a sheet do.
    if (layout_->PagesAcrossPaper()) TurnDuplexEdge(helper_.get(), features_);
    const int dpi = devmode->dmPrintQuality > 0 ? devmode->dmPrintQuality : kDefaultResolution;
    layout_->SetDevice(dpi, paper.marginLeft, paper.marginTop);
    LPCSTR order = nullptr, onSheet = nullptr;
    const std::size_t count = content_.document.PageCount();
    const bool backToFront = helper_->GetOption(devmode, size, "%PageOrder", &order) == S_OK && order != nullptr &&
                             std::strcmp(order, "BackToFront") == 0;
    const SheetOrder sheetOrder = helper_->GetOption(devmode, size, "%PagesOnSheetOrder", &onSheet) == S_OK
                                      ? SheetOrderNamed(onSheet)
                                      : SheetOrder::RightThenDown;
    order_ = booklet_ ? PlanBooklet(count)
                      : PlanPageOrder(count, layout_->Columns(), layout_->Rows(), sheetOrder, backToFront);
}

// The document's page that the played page (from 1) prints.
std::size_t CoreDevice::DocumentPage(int played) const
{
    const auto index = static_cast<std::size_t>(played - 1);
    return index < order_.pages.size() ? order_.pages[index] : index;
}

// The marked features of these sections, in their order.
std::string CoreDevice::FeaturesOf(const std::vector<const char*>& sections) const
{
    std::string text;
    for (const FeatureCode& feature : features_)
        for (const char* section : sections)
            if (feature.section == section) text += FeatureFrame(feature);
    return text;
}

// The job's copies and their collation, as the devmode asks them.
std::string CoreDevice::CopiesSetting() const
{
    const auto* devmode = reinterpret_cast<const DEVMODEW*>(devmode_.data());
    const int copies = (devmode->dmFields & DM_COPIES) != 0 && devmode->dmCopies > 1 ? devmode->dmCopies : 1;
    const bool collate = (devmode->dmFields & DM_COLLATE) != 0 && devmode->dmCollate == DMCOLLATE_TRUE;
    if (copies == 1) return {};
    return "featurebegin{\r\n<</NumCopies " + std::to_string(copies) + " /Collate " + (collate ? "true" : "false") +
           ">> setpagedevice\r\n}featurecleanup\r\n";
}

// The device font that the printer's substitution table gives for a font
// the document needs, when the font is one of a TrueType family of the
// machine (its PostScript name is the family's name without blanks, with a
// style after a hyphen) and the device font is one of the printer's; empty
// otherwise.
std::string CoreDevice::DeviceFontFor(const std::string& needed, const std::vector<std::u16string>& families) const
{
    const std::u16string* family = nullptr;
    std::size_t matched = 0;
    for (const std::u16string& candidate : families) {
        std::string name;
        for (char16_t c : candidate)
            if (c != u' ') name += c < 0x80 ? static_cast<char>(c) : '?';
        const bool same = needed == name || needed.rfind(name + "-", 0) == 0;
        if (same && name.size() > matched) {
            family = &candidate;
            matched = name.size();
        }
    }
    LPCWSTR device = nullptr;
    if (family == nullptr || helper_->GetFontSubstitution(family->c_str(), &device) != S_OK || device == nullptr)
        return {};
    const std::u16string chosen = device;
    const bool printerHasIt = std::any_of(deviceFonts_.begin(), deviceFonts_.end(),
                                          [&](const machine::PrinterDeviceFont& f) { return f.name == chosen; });
    return printerHasIt ? machine::ToUtf8(chosen) : std::string();
}

// The document's needed TrueType fonts that the printer's substitution table
// replaces with a device font: each name made the device font's, in the
// document's setup before the application's own, so that its findfont gets
// the device font. Only when the job's devmode asks for device fonts in
// place of TrueType fonts (DMTT_SUBDEV, also when it names no choice): a
// job that downloads its TrueType fonts, or draws them as bitmaps, keeps
// every face the document names.
std::string CoreDevice::FontSubstitutes() const
{
    if (content_.document.neededFonts.empty()) return {};
    const auto* devmode = reinterpret_cast<const DEVMODEW*>(devmode_.data());
    if ((devmode->dmFields & DM_TTOPTION) != 0 && devmode->dmTTOption != DMTT_SUBDEV) return {};
    std::vector<std::u16string> families;
    const win::ScopedWindowDc screen(nullptr);
    if (screen.get() != nullptr)
        EnumFontFamiliesW(screen.get(), nullptr, &AddTrueTypeFamily, reinterpret_cast<LPARAM>(&families));
    std::string text;
    for (const std::string& needed : content_.document.neededFonts) {
        const std::string device = DeviceFontFor(needed, families);
        if (!IsPlainPostScriptName(needed) || !IsPlainPostScriptName(device)) continue;
        text += "%%IncludeResource: font " + device + "\r\n/" + needed + "/" + device +
                " findfont dup length dict begin{1 index/FID ne{def}{pop pop}ifelse}forall currentdict end "
                "definefont pop\r\n";
    }
    return text;
}

void CoreDevice::WriteTrailer()
{
    Write("%%Trailer\r\n");
    Write(content_.document.trailer);
    Write("%%Pages: " + std::to_string(pages_) + "\r\n");
    if (content_.suppliedResources == SuppliedResources::AtEnd) {
        Write(std::string("%%DocumentSuppliedResources: procset ") + kHostProcSet + "\r\n");
        Command(PSINJECT_DOCSUPPLIEDRES);
    }
    Write("%%EOF\r\n");
}

bool CoreDevice::StartDoc(const std::u16string& documentName, DWORD jobId)
{
    if (renderLater_) {
        // The document is spooled now and rendered at its end.
        documentName_ = documentName;
        jobId_ = jobId;
        spooledPages_ = 0;
        spooling_ = true;
        spooledPageOpen_ = false;
        spooledEscapes_.clear();
        return true;
    }
    pages_ = 0;
    cell_ = 0;
    sheetOpen_ = false;
    writeFailed_ = false;
    streamBegun_ = false;
    documentName_ = documentName;
    std::u16string name = documentName;
    if (!startDoc_(&surfobj_, name.data(), jobId)) {
        driver_.Note("DrvStartDoc refused the document");
        return false;
    }
    return true;
}

// The job's PostScript begins with its first page (or at its end when it has
// none), as the core driver writes it: by then the application has sent
// what the plug-in needs before the stream, such as its job data.
void CoreDevice::BeginStream()
{
    if (streamBegun_) return;
    streamBegun_ = true;
    Command(PSINJECT_BEGINSTREAM);
    WriteHeader(documentName_);
    Command(PSINJECT_BEGINDEFAULTS);
    ReadJobSettings();
    Write("%%BeginProlog\r\n");
    Command(PSINJECT_BEGINPROLOG);
    Write(std::string("%%BeginResource: procset ") + kHostProcSet + "\r\n" + kHostProlog +
          (layout_->PagesPerSheet() > 1 ? kStartPageOnSheet : kStartPageAlone) + "%%EndResource\r\n");
    Write(FeaturesOf({"Prolog"}));
    Write(content_.document.prolog);
    Command(PSINJECT_ENDPROLOG);
    Write("%%EndProlog\r\n%%BeginSetup\r\n");
    Command(PSINJECT_BEGINSETUP);
    Write(FeaturesOf({"DocumentSetup", "AnySetup"}));
    Write(CopiesSetting());
    Write(FontSubstitutes());
    Write(content_.document.setup);
    Command(PSINJECT_ENDSETUP);
    Write("%%EndSetup\r\n");
}

bool CoreDevice::StartPage()
{
    if (renderLater_) {
        spooledPageOpen_ = true;
        return true;
    }
    BeginStream();
    ++pages_;
    const std::size_t page = DocumentPage(pages_);
    const auto played = static_cast<std::size_t>(pages_ - 1);
    if (played < order_.cells.size()) cell_ = order_.cells[played];
    Write("%%Page: " + std::to_string(page + 1) + " " + std::to_string(pages_) + "\r\n%%BeginPageSetup\r\n");
    const bool nup = layout_->PagesPerSheet() > 1;
    // An N-up sheet keeps its state in a save of its own, which its end
    // restores: what the plug-in does to the sheet at its first page holds
    // for all of the sheet's pages.
    if (nup && !sheetOpen_) Write("userdict/sheetsave save put\r\n");
    sheetOpen_ = true;
    Write(layout_->DeviceSetup(cell_));
    Command(PSINJECT_BEGINPAGESETUP);
    Write(FeaturesOf({"PageSetup"}));
    Write(nup ? "startpage\r\ngsave gsave mysetup concat colspRefresh\r\n" : "startpage\r\n");
    Command(PSINJECT_ENDPAGESETUP);
    Write("%%EndPageSetup\r\n");
    // The document's pages are written in their default user space: the
    // core draws them through the device space, as it draws an
    // application's calls.
    Write("gsave\r\n" + layout_->DeviceToPage());
    if (nup && !booklet_) Write(layout_->Border());
    if (nup) Write(layout_->PageClip());
    std::string error;
    if (!content_.document.WritePage(page,
                                     [this](std::string_view piece) { return Write(piece); }, error) &&
        !error.empty()) {
        driver_.Note(error);
        writeFailed_ = true;
    }
    Write("grestore\r\n");
    return !writeFailed_;
}

bool CoreDevice::SendPage()
{
    if (renderLater_) {
        ++spooledPages_;
        spooledPageOpen_ = false;
        return true;
    }
    if (layout_->PagesPerSheet() > 1) {
        // What is written at the end of an N-up page paints once per
        // logical page: it starts from the page's paper frame on the sheet.
        Write("pagesave restore\r\ngsave\r\n" + layout_->PaperFrame(cell_));
        Command(PSINJECT_SHOWPAGE);
        Write("grestore\r\n");
        const auto played = static_cast<std::size_t>(pages_ - 1);
        const bool sheetEnds = played < order_.sheetEnds.size() ? order_.sheetEnds[played] : cell_ + 1 == layout_->PagesPerSheet();
        ++cell_;
        if (sheetEnds) EndSheet();
        Write("%%PageTrailer\r\n");
    } else {
        Command(PSINJECT_SHOWPAGE);
        Write("pagesave restore\r\nfinalpage\r\nshowpage\r\n%%PageTrailer\r\n");
        sheetOpen_ = false;
    }
    const bool sent = sendPage_(&surfobj_) != FALSE;
    if (!sent) driver_.Note("DrvSendPage failed on page " + std::to_string(pages_));
    return sent && !writeFailed_;
}

bool CoreDevice::EndDoc(bool aborted)
{
    if (renderLater_) {
        spooling_ = false;
        return aborted || RenderSpooledDocument();
    }
    if (!aborted) {
        BeginStream();
        if (sheetOpen_) EndSheet();
        WriteTrailer();
        Command(PSINJECT_ENDSTREAM);
        // The core's own end of job for a printer that wants one.
        LPCSTR ctrlD = nullptr;
        if (helper_->GetOption(reinterpret_cast<DEVMODEW*>(devmode_.data()), static_cast<DWORD>(devmode_.size()),
                               "%CtrlDAfter", &ctrlD) == S_OK &&
            ctrlD != nullptr && std::strcmp(ctrlD, "True") == 0)
            Write("\x04");
    }
    const int before = coreEndDocs_;
    const bool ended = endDoc_(&surfobj_, aborted ? kEndDocAborted : 0) != FALSE;
    if (!ended) driver_.Note("DrvEndDoc failed");
    if (coreEndDocs_ == before) driver_.Note("the core driver's DrvEndDoc was not called");
    return ended && !writeFailed_;
}

void CoreDevice::EndSheet()
{
    Write("finalpage\r\nshowpage\r\nuserdict/sheetsave get restore\r\n");
    cell_ = 0;
    sheetOpen_ = false;
}

bool CoreDevice::RenderSpooledDocument()
{
    std::u16string path;
    std::error_code error;
    const bool named = Kvpf::GetHandOverFilePath(printer_, jobId_, path);
    const std::string hostPath = named ? machine::HostPath(path) : std::string();
    const bool handedOver = named && std::filesystem::exists(hostPath, error);
    driver_.NoteContext(printer_, handedOver ? "hand-over file " +
                                                   machine::ToUtf8(path.substr(path.find_last_of(u'\\') + 1)) +
                                                   " waits for the rendering plug-in"
                                             : "no hand-over file waits for the rendering plug-in");
    CoreDevice renderer(driver_, content_);
    const auto* devmode = givenDevmode_.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(givenDevmode_.data());
    if (!renderer.Open(printer_, printerName_, devmode)) return false;
    // The kept escapes go to the rendering device where they came: before a
    // page's start, inside the page, or before the document's end.
    std::size_t next = 0;
    const auto play = [&](int pagesEnded, bool inPage, const std::string& place) {
        for (; next < spooledEscapes_.size() && spooledEscapes_[next].pagesEnded == pagesEnded &&
               spooledEscapes_[next].inPage == inPage;
             ++next)
            renderer.Play(spooledEscapes_[next], place);
    };
    bool done = renderer.StartDoc(documentName_, jobId_);
    for (int page = 0; done && page < spooledPages_; ++page) {
        const std::string number = std::to_string(page + 1);
        play(page, false, "before page " + number);
        done = renderer.StartPage();
        if (!done) break;
        play(page, true, "in page " + number);
        done = renderer.SendPage();
    }
    if (done) play(spooledPages_, false, "before the document's end");
    done = renderer.EndDoc(!done) && done;
    if (handedOver)
        driver_.NoteContext(printer_, std::filesystem::exists(hostPath, error)
                                          ? "the hand-over file is still there after rendering"
                                          : "the rendering plug-in read the hand-over file (none left)");
    return done;
}

}  // namespace host::coredriver
