#include "pages/about.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "controls/dlgclasses/bitmaps.h"
#include "controls/dlgclasses/texts.h"
#include "pages/pageclasses.h"
#include "controls/msginfo.h"
#include "base/systemuiinfo.h"
#include "base/uimodule.h"
#include "idatamgr.h"
#include "pages/pagesettings.h"
#include "pages/templatefmt.h"
#include "spooler/driverinfo.h"
#include "support/convert.h"
#include "support/oshelpers.h"
#include "win/commctrl.h"
#include "win/fileversion.h"
#include "win/images.h"
#include "win/resources.h"
#include "win/user.h"

namespace Kvpf {

namespace {

constexpr std::size_t kAboutVersionLineMax = 128;
constexpr std::size_t kAboutStringKeyMax = 64;
constexpr const char16_t* kAboutNewLine = u"\r\n";

// Items the logo moves when it lays the dialog out.
constexpr int kAboutTextItem = 3802;
constexpr int kAboutButtonItem = 3803;
constexpr int kAboutNoticeItem = 3805;
constexpr int kAboutCommentItem = 3807;

// A missing manager, a failed read and an empty value all come back as an empty string, so callers
// cannot tell them apart.
std::string AboutGlobal(IDataMgr* dataMgr, const char* key)
{
    std::string value;
    if (dataMgr == nullptr || dataMgr->GetGlobalAttributeString(key, value) != S_OK) value.clear();
    return value;
}

// True also implies that dataMgr is not null, which GetAdditionalVersionComment relies on.
bool IsCustomisedDriver(IDataMgr* dataMgr) { return !AboutGlobal(dataMgr, "*PDCTID:").empty(); }

// A text value of the first translation of a version block (under
// "StringFileInfo", the translation's "llllcccc" table, the name); empty when
// the block has no translation or no such value.
std::u16string AboutVersionString(const BYTE* block, const char* name)
{
    LPVOID value = nullptr;
    UINT length = 0;
    // For this entry the length is in bytes: one language and code page pair takes two WORDs,
    // hence 4.
    if (!VerQueryValueW(block, u"\\VarFileInfo\\Translation", &value, &length) || length < 4) return {};
    const auto* pair = static_cast<const WORD*>(value);
    char key[kAboutStringKeyMax] = {};
    // The pair 0x0409, 0x04b0 gives "\StringFileInfo\040904b0\" followed by the name. With a
    // 14-character name that is 39 characters and a terminator, well within the buffer.
    std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\%s", pair[0], pair[1], name);
    if (!VerQueryValueW(block, Utf8ToWide(key).c_str(), &value, &length) || length == 0) return {};
    // For a string value the length counts characters, not bytes. The text is copied because value
    // points into the caller's block.
    std::u16string text(static_cast<const char16_t*>(value), length);
    // The length counts the terminator; a value written without one keeps
    // all its characters.
    while (!text.empty() && text.back() == u'\0') text.pop_back();
    return text;
}

// Tells a block without a translation from one that merely lacks a value; AboutVersionString
// returns an empty text for both.
bool AboutHasTranslation(const BYTE* block)
{
    LPVOID value = nullptr;
    UINT length = 0;
    return VerQueryValueW(block, u"\\VarFileInfo\\Translation", &value, &length) && length >= 4;
}

// The spooler's level-2 driver information of a printer.
class CAboutDriverInfo2 : public CDriverInfo {
public:
    explicit CAboutDriverInfo2(HANDLE printer) { Load(printer, 2); }
    // Points into the buffer of this object, so the result is usable only while the object lives.
    const DRIVER_INFO_2W* GetInfo() const { return reinterpret_cast<const DRIVER_INFO_2W*>(Buffer()); }
};

// The dots per inch of the dialog's screen along one axis (96 when it
// cannot be read).
int AboutDialogDpi(HWND dialog, int index)
{
    HDC dc = GetDC(dialog);
    if (dc == nullptr) return 96;
    const int dpi = GetDeviceCaps(dc, index);
    ReleaseDC(dialog, dc);
    // Callers divide by this value in MulDiv, so zero or a negative reading must not get through.
    return dpi > 0 ? dpi : 96;
}

}  // namespace

// The return value speaks only for the notice: it is false when the notice is empty, even if the
// version numbers were read. All outputs are reset first, so a failure leaves zeros and an empty
// text.
bool ReadModuleVersionInfo(DWORD& versionMS, DWORD& versionLS, std::u16string& legalNotice, HMODULE module)
{
    versionMS = 0;
    versionLS = 0;
    legalNotice.clear();
    if (module == nullptr) return false;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_VERSION);
    if (found == nullptr) return false;
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(module, found);
    if (data == nullptr || size == 0) return false;
    const auto* bytes = static_cast<const BYTE*>(data);
    // The queries run on a copy of the resource data. The pointers they return lead into this
    // copy, so whatever is needed is taken out before the function ends.
    const std::vector<BYTE> block(bytes, bytes + size);
    LPVOID value = nullptr;
    UINT length = 0;
    if (VerQueryValueW(block.data(), u"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        // This is the product version, not the file version that the same structure also carries.
        versionMS = fixed->dwProductVersionMS;
        versionLS = fixed->dwProductVersionLS;
    }
    legalNotice = AboutVersionString(block.data(), "LegalCopyRight");
    return !legalNotice.empty();
}

// Describes the file the spooler names as the driver's configuration file, not this module.
// Returns false with an empty text if the driver information, the file's version block or its
// translation is missing; an absent string within a valid block just leaves its place empty.
bool BuildCoreDriverVersionText(IDataMgr* dataMgr, std::u16string& text)
{
    text.clear();
    if (dataMgr == nullptr) return false;
    const CAboutDriverInfo2 driver(dataMgr->GetPrinterHandle());
    const DRIVER_INFO_2W* info = driver.GetInfo();
    if (info == nullptr || info->pConfigFile == nullptr) return false;
    const SpoolerBlock block = ReadFileVersionBlock(info->pConfigFile);
    if (!block || !AboutHasTranslation(block.data.get())) return false;
    text = DescriptionTextOrEmpty(dataMgr, kAboutCoreDriverLabel);
    text += AboutVersionString(block.data.get(), "ProductVersion");
    text += kAboutNewLine;
    text += AboutVersionString(block.data.get(), "LegalCopyRight");
    return true;
}

bool BuildVersionText(IDataMgr* dataMgr, CSystemUIInfo* owner, HWND dialog, HMODULE module, std::u16string& text)
{
    DWORD versionMS = 0;
    DWORD versionLS = 0;
    std::u16string legal;
    // The result is ignored on purpose of display: without version data the line still appears,
    // with four zeros.
    ReadModuleVersionInfo(versionMS, versionLS, legal, module);
    text = DescriptionTextOrEmpty(dataMgr, kAboutVersionLabel);
    text += kAboutNewLine;
    const std::int32_t context = owner != nullptr ? owner->GetInvocationContext(dialog) : 0;
    // Each DWORD holds two numbers: versionMS 0x00020005 supplies 2 and 5, and versionLS
    // 0x00010000 supplies 1 and 0. The template receives six arguments, all already converted to
    // text.
    text += FillTemplate(DescriptionTextOrEmpty(dataMgr, kAboutVersionFormat),
                         {DecimalText(HIWORD(versionMS)), DecimalText(LOWORD(versionMS)), DecimalText(HIWORD(versionLS)),
                          DecimalText(LOWORD(versionLS)), DescriptionTextOrEmpty(dataMgr, kAboutVersionArgument),
                          DecimalText(context)},
                         kAboutVersionLineMax);
    text += u' ';
    text += DescriptionTextOrEmpty(dataMgr, kAboutVersionSuffix);
    if (IsCustomisedDriver(dataMgr)) {
        text += u' ';
        text += DescriptionTextOrEmpty(dataMgr, kAboutCustomisedMark);
    }
    return true;
}

// A static control takes a single '&' as the mark of an underlined shortcut letter and shows "&&"
// as one '&'. "R&D" therefore becomes "R&&D".
void DoubleAmpersands(std::string& text)
{
    std::string doubled;
    doubled.reserve(text.size());
    for (char c : text) {
        doubled.push_back(c);
        if (c == '&') doubled.push_back('&');
    }
    text.swap(doubled);
}

bool GetAdditionalVersionComment(IDataMgr* dataMgr, std::u16string& text)
{
    text.clear();
    // Without customisation the empty text is a valid answer, hence true.
    if (!IsCustomisedDriver(dataMgr)) return true;
    text = DescriptionTextOrEmpty(dataMgr, kAboutCommentTitle);
    std::string comment;
    // If the comment cannot be read, the title stands alone.
    if (dataMgr->GetGlobalAttributeString("*AdditionalVersionComment:", comment) == S_OK) {
        DoubleAmpersands(comment);
        text += Utf8ToWide(comment);
    }
    return true;
}

// When "PDLKind" is "PS", the module's notice comes first and the core driver's version and notice
// follow if they can be read. Otherwise the notice is preceded by two line breaks and nothing
// follows it.
bool BuildLegalNoticeText(IDataMgr* dataMgr, HMODULE module, std::u16string& text)
{
    DWORD versionMS = 0;
    DWORD versionLS = 0;
    std::u16string legal;
    ReadModuleVersionInfo(versionMS, versionLS, legal, module);
    if (!IsSettingValue(dataMgr, "PDLKind", "PS")) {
        text.assign(kAboutNewLine).append(kAboutNewLine).append(legal);
        return true;
    }
    text = legal;
    std::u16string core;
    if (BuildCoreDriverVersionText(dataMgr, core)) {
        text += kAboutNewLine;
        text += core;
    }
    return true;
}

bool GetModelNameText(IDataMgr* dataMgr, std::u16string& text)
{
    const std::string name = AboutGlobal(dataMgr, "*ModelName:");
    text = Utf8ToWide(name);
    return !name.empty();
}

// Only an exact "Black" as the first listed value gives black; a failed read, an empty list or
// another value gives white.
COLORREF GetLogoTextColor(IDataMgr* dataMgr)
{
    std::vector<std::string> values;
    if (dataMgr != nullptr && dataMgr->GetFeatureAttributeList("CorporateLogo", "*FontColor:", values) == S_OK &&
        !values.empty() && values.front() == "Black")
        return RGB(0, 0, 0);
    return RGB(255, 255, 255);
}

bool IsNewCorporateStyle(IDataMgr* dataMgr) { return IsSettingValue(dataMgr, "pfsst_NewCI", "On"); }

// --- The texts

namespace {

struct AboutTextRow {
    const char* layoutName;
    LONG height;
    LONG weight;
    const char16_t* face;
};

// Heights are in points and become pixels in Refresh. A row sets only the font; the string is
// chosen by the name comparisons in the constructor, so a further text needs an entry in both
// places.
constexpr AboutTextRow kAboutTexts[] = {
    {"TXT_D029_AboutModelName", 18, FW_BOLD, u"Arial"},
    {"TXT_D029_VersionInfo", 10, FW_BOLD, u"Arial"},
    {"TXT_D029_CommentInfo", 10, FW_BOLD, u"MS Shell Dlg"},
    {"TXT_D029_CopyRightInfo", 10, FW_NORMAL, u"Arial"},
};

void SetAboutFace(LOGFONTW& font, const char16_t* face)
{
    // Clearing the whole array first keeps the name terminated, since the loop copies at most
    // LF_FACESIZE - 1 characters.
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
    for (std::size_t i = 0; face[i] != u'\0' && i + 1 < LF_FACESIZE; ++i) font.lfFaceName[i] = face[i];
}

}  // namespace

// The layout name selects both font and text. A name that matches no row keeps Arial at 10 points
// in normal weight, and its text is not filled here. Later changes to the settings do not rebuild
// the string.
CStaticText_VersionInfo::CStaticText_VersionInfo(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                                 const std::string& name, const std::string& pageName, int textKind)
    : CStaticText(owner, dataMgr, dialog, name, pageName, textKind)
{
    font_.lfHeight = 10;
    font_.lfWeight = FW_NORMAL;
    SetAboutFace(font_, u"Arial");
    HMODULE module = UIModuleHandle();
    for (const AboutTextRow& row : kAboutTexts) {
        if (name != row.layoutName) continue;
        font_.lfHeight = row.height;
        font_.lfWeight = row.weight;
        SetAboutFace(font_, row.face);
    }
    if (name == "TXT_D029_AboutModelName")
        GetModelNameText(dataMgr, text_);
    else if (name == "TXT_D029_VersionInfo")
        BuildVersionText(dataMgr, owner, dialog, module, text_);
    else if (name == "TXT_D029_CommentInfo")
        GetAdditionalVersionComment(dataMgr, text_);
    else if (name == "TXT_D029_CopyRightInfo")
        BuildLegalNoticeText(dataMgr, module, text_);
}

CStaticText_VersionInfo::~CStaticText_VersionInfo()
{
    // WM_SETFONT does not pass ownership to the window, so the font is released here.
    if (fontHandle_ != nullptr) DeleteObject(fontHandle_);
}

int CStaticText_VersionInfo::Refresh()
{
    // The first pass always shows the text: a text without a feature has no
    // display state that could change.
    if (GetDisplayState() != 0 || fontHandle_ == nullptr) {
        if (fontHandle_ == nullptr) {
            // With the new style the screen resolution is ignored: 18 points become 24 pixels
            // everywhere. Otherwise the same font takes 36 pixels at 144 dpi.
            const int dpi = IsNewCorporateStyle(dataMgr_) ? 96 : AboutDialogDpi(dialog_, LOGPIXELSY);
            LOGFONTW pixels = font_;
            // A negative height requests the character height rather than the cell height. Scaling
            // is done on a copy, so font_ stays in points.
            pixels.lfHeight = -MulDiv(font_.lfHeight, dpi, 72);
            fontHandle_ = CreateFontIndirectW(&pixels);
        }
        HWND item = GetDlgItem(dialog_, ctrlId_);
        if (item != nullptr) {
            SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(fontHandle_), TRUE);
            SetWindowTextW(item, text_.c_str());
        }
    }
    Update();
    return 1;
}

// For the new style, the transparent mode and the hollow brush leave the background unpainted, so
// what lies behind the text shows through. The brush is a stock object and needs no deletion.
LRESULT CStaticText_VersionInfo::OnCtlColorStatic(CMsgInfo& msg)
{
    if (!IsNewCorporateStyle(dataMgr_)) return 0;
    HDC dc = reinterpret_cast<HDC>(msg.wParam);
    SetTextColor(dc, GetLogoTextColor(dataMgr_));
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

// --- The logo

CBitmapCtrl_CorporationLogo::~CBitmapCtrl_CorporationLogo()
{
    // STM_SETIMAGE leaves the bitmap with the sender, so the control deletes it itself.
    if (logo_ != nullptr) DeleteObject(logo_);
}

// Gives the rectangle in the client coordinates of the window's parent, the form SetWindowPos
// expects for a child. A null window returns false, which is how OffsetItem and GrowItem pass over
// items the dialog lacks.
bool CBitmapCtrl_CorporationLogo::GetChildRect(HWND window, RECT& rect)
{
    if (window == nullptr || !GetWindowRect(window, &rect)) return false;
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return true;
}

bool CBitmapCtrl_CorporationLogo::OffsetItem(int id, int dx, int dy)
{
    HWND item = GetDlgItem(dialog_, id);
    RECT rect{};
    if (!GetChildRect(item, rect)) return false;
    return SetWindowPos(item, nullptr, rect.left + dx, rect.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER) != FALSE;
}

// Converts the item's whole rectangle to 96 dpi before adding dx and dy to its size. At 144 dpi,
// edges at 150 and 450 become 100 and 300, so the width is 200 + dx and the item also moves to
// 100.
bool CBitmapCtrl_CorporationLogo::GrowItem(int id, int dx, int dy)
{
    HWND item = GetDlgItem(dialog_, id);
    RECT rect{};
    if (!GetChildRect(item, rect)) return false;
    const int dpiX = AboutDialogDpi(dialog_, LOGPIXELSX);
    const int dpiY = AboutDialogDpi(dialog_, LOGPIXELSY);
    const int left = MulDiv(rect.left, 96, dpiX);
    const int right = MulDiv(rect.right, 96, dpiX);
    const int top = MulDiv(rect.top, 96, dpiY);
    const int bottom = MulDiv(rect.bottom, 96, dpiY);
    return SetWindowPos(item, nullptr, left, top, right - left + dx, bottom - top + dy, SWP_NOZORDER) != FALSE;
}

// Lays the dialog out around the logo. The base class's result is returned on every path, whether
// or not the layout could be done.
int CBitmapCtrl_CorporationLogo::EndUpdate()
{
    const int result = CBitmapCtrl::EndUpdate();
    // Loaded once and kept, because DrawLogo needs the same bitmap at each paint.
    if (logo_ == nullptr) {
        const int id = GetPictureID();
        logo_ = LoadBitmapHandle(GetPictureModule(id), id);
    }
    if (logo_ != nullptr && ctrlWindow_ != nullptr) {
        SendMessageW(ctrlWindow_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logo_));
        BITMAP info{};
        // The control takes the bitmap's pixel size before its rectangle is measured below; dx and
        // dy depend on that.
        if (GetObjectW(logo_, sizeof info, &info) != 0)
            SetWindowPos(ctrlWindow_, nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER);
    }
    RECT client{};
    RECT logo{};
    RECT anchor{};
    if (!GetClientRect(dialog_, &client) || !GetChildRect(ctrlWindow_, logo) ||
        !GetChildRect(GetDlgItem(dialog_, kAboutAnchorItem), anchor))
        return result;
    // The amount by which the logo reaches past the client area: a right edge at 500 against a
    // client width of 420 gives 80. A negative result shrinks the dialog.
    const int dx = std::max(logo.left, logo.right) - client.right;
    const int dy = logo.bottom - anchor.bottom;
    RECT frame{};
    // Borders and caption keep their size, so enlarging the outer frame by dx and dy enlarges the
    // client area equally.
    if (GetWindowRect(dialog_, &frame))
        SetWindowPos(dialog_, nullptr, 0, 0, frame.right - frame.left + dx, frame.bottom - frame.top + dy,
                     SWP_NOMOVE | SWP_NOZORDER);
    // These are dialog units, which MapDialogRect turns into pixels from the dialog's font. With a
    // vertical base unit of 16 pixels, 20 and 30 become 40 and 60.
    RECT spacing{0, 20, 0, 30};
    MapDialogRect(dialog_, &spacing);
    const int dpiY = AboutDialogDpi(dialog_, LOGPIXELSY);
    const int t = MulDiv(spacing.top, 96, dpiY);
    const int b = MulDiv(spacing.bottom, 96, dpiY);
    for (int id : {kAboutTextItem, kAboutCommentItem}) {
        // Growing comes first because it rescales the item's position; the offset added afterwards
        // is already in 96 dpi pixels and must not be scaled again.
        GrowItem(id, dx, dy + t);
        OffsetItem(id, 0, t);
    }
    GrowItem(kAboutNoticeItem, dx, dy + b);
    OffsetItem(kAboutNoticeItem, 0, b);
    // The buttons keep their size and follow the dialog's lower right corner.
    OffsetItem(kAboutButtonItem, dx, dy);
    OffsetItem(IDOK, dx, dy);
    return result;
}

void CBitmapCtrl_CorporationLogo::DrawLogo(HDC dc)
{
    if (logo_ == nullptr || dc == nullptr) return;
    BITMAP info{};
    if (GetObjectW(logo_, sizeof info, &info) == 0) return;
    HDC source = CreateCompatibleDC(dc);
    if (source == nullptr) return;
    HGDIOBJ old = SelectObject(source, logo_);
    BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    // The logo must leave the memory context before that is deleted, as a bitmap can be selected
    // into only one context at a time.
    SelectObject(source, old);
    DeleteDC(source);
}

void CBitmapCtrl_CorporationLogo::PaintPicture()
{
    PAINTSTRUCT paint{};
    // BeginPaint also validates the update region; without it the system would keep sending
    // WM_PAINT.
    HDC dc = BeginPaint(ctrlWindow_, &paint);
    if (dc != nullptr) {
        DrawLogo(dc);
        EndPaint(ctrlWindow_, &paint);
    }
    RECT text{};
    if (comment_.empty() || !GetChildRect(GetDlgItem(dialog_, kAboutCommentItem), text)) return;
    RECT notice{};
    // Ends the comment one pixel above the notice, so a long comment is cut off instead of running
    // into it.
    if (GetChildRect(GetDlgItem(dialog_, kAboutNoticeItem), notice)) text.bottom = std::min(text.bottom, notice.top - 1);
    // The comment lies outside the logo control and its rectangle is in dialog coordinates, so it
    // is drawn on the dialog's own context.
    HDC dialogDc = GetDC(dialog_);
    if (dialogDc == nullptr) return;
    // The font is borrowed from the comment item and must not be deleted here. If the item reports
    // none, the context's default font is used.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(dialog_, kAboutCommentItem), WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font != nullptr ? SelectObject(dialogDc, font) : nullptr;
    SetTextColor(dialogDc, GetLogoTextColor(dataMgr_));
    SetBkMode(dialogDc, TRANSPARENT);
    DrawTextW(dialogDc, comment_.c_str(), static_cast<int>(comment_.size()), &text,
              DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS);
    if (oldFont != nullptr) SelectObject(dialogDc, oldFont);
    ReleaseDC(dialog_, dialogDc);
}

// --- The dialog

LRESULT CDlgAbout::SetFocusToCtrl(CMsgInfo& msg)
{
    // The anchor is only hidden, not removed: EndUpdate measures its rectangle, which a hidden
    // window still has.
    if (IsNewCorporateStyle(dataMgr_)) ShowWindow(GetDlgItem(window_, kAboutAnchorItem), SW_HIDE);
    return CDspDlg::SetFocusToCtrl(msg);
}

}  // namespace Kvpf
