/*
 * Prepares the texts of a page's header and footer and draws them on the device context. The
 * texts, their positions and the page number travel in one fixed-size block, block_, whose first
 * word is non-zero once it holds something to print. BuildHeaderFooterText fills it from the login
 * and the options, and CollectHeaderFooterFields from the spooler's job record, unless it is
 * already filled. GenerateHeaderFooter prefers the renderer's block, falls back to the collected
 * one, joins items that share a position and draws them between a begin and an end escape.
 */
#include "support/convert.h"
#include "watermark/print/hfinfo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/devicekeyword.h"
#include "idevicemodelmgr.h"
#include "resources/resourcehandler.h"
#include "spooler/spoolerblock.h"
#include "watermark/print/overlaydraw.h"
#include "win/littleendian.h"
#include "win/memory.h"
#include "win/nls.h"
#include "win/scoped.h"
#include "win/spooler.h"
#include "win/sysinfo.h"
#include "win/user.h"

namespace Kvpf {

namespace {

struct CodeRow {
    const char* value;
    std::int16_t code;
};
// One table serves several options, so the same code may stand for different words; the lookup
// goes by word only. In a position the high byte is the column (1 left, 2 middle, 3 right) and the
// low byte the edge (1 top, 3 bottom), so RightBottom is 0x0303.
constexpr CodeRow kCodes[] = {{"LeftTop", 0x0101}, {"Top", 0x0201}, {"RightTop", 0x0301}, {"LeftBottom", 0x0103},
                              {"Bottom", 0x0203},  {"RightBottom", 0x0303}, {"UseLoginName", 0}, {"EnterOwnerName", 1},
                              {"NotUse", 2}, {"UseLoginNameANDIPAddress", 3}, {"OwnerNameANDIPAddressForAdministrator", 4},
                              {"OwnerNameForUser", 5}, {"OwnerNameAndIPAddressForUser", 6}, {"OwnerNameForAllUser", 7},
                              {"Administrator", 0}, {"User", 1}};

struct ColourRow {
    const char* name;
    COLORREF colour;
};
// A COLORREF holds blue, green, red from the high byte down, so Red, 0x0033FF, is red 255, green
// 51 and blue 0.
constexpr ColourRow kColours[] = {{"Black", 0x000000}, {"Red", 0x0033FF},  {"Orange", 0x3399FF}, {"Yellow", 0x00CCFF},
                                  {"Green", 0x658963}, {"Blue", 0xCC6633}, {"Purple", 0x93518D}};

// The items in block order.
enum Item { kUserName, kUserId, kDocName, kPageNumber, kDate, kTime };

int Escape(HDC dc, int code, const void* in, int inSize, void* out, int outSize)
{
    // ExtEscape takes each size before its buffer, the other way round from this wrapper. Callers
    // count only an answer above 0 as success.
    return ExtEscape(dc, code, inSize, static_cast<LPCSTR>(in), outSize, static_cast<LPSTR>(out));
}

std::u16string Two(int value)
{
    // Always two digits, with a leading zero: 7 gives "07".
    return {static_cast<char16_t>(u'0' + value / 10 % 10), static_cast<char16_t>(u'0' + value % 10)};
}

}  // namespace

std::u16string FormatHeaderFooterDate(const SYSTEMTIME& time)
{
    // One digit and its terminator are all the call may write, hence the length of 2.
    WCHAR order[4] = {};
    int idate = 2;
    // An order that is no number counts as a failed call.
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDATE, order, 2) > 0 &&
        !ParseWholeNumber(WideToUtf8(std::u16string(1, order[0])), idate))
        idate = 2;
    if (idate > 2 || idate < 0) idate = 2;
    // The index is the locale's order: 0 month first, 1 day first, 2 year first. The arguments
    // keep the order year, month, day, so 5 March 2024 with order 1 becomes 05/03/2024.
    static const char16_t* const kFormats[] = {u"%2s/%3s/%1d", u"%3s/%2s/%1d", u"%1d/%2s/%3s"};
    const std::u16string month = Two(time.wMonth), day = Two(time.wDay);
    // The arguments only view month and day, so both strings must outlive the formatting call.
    const PositionalArg args[] = {std::int32_t{time.wYear}, std::u16string_view(month), std::u16string_view(day)};
    return FormatPositionalString(kHfDateUnits, kFormats[idate], args);
}

std::u16string HeaderFooterInfo::ReadWide(const char* feature) const
{
    // Stays empty without a manager. The call's result is not looked at, so callers cannot tell a
    // failed read from an empty option.
    std::u16string text;
    if (manager_ != nullptr) manager_->GetOptionW(feature, text);
    return text;
}

namespace {

int CALLBACK HfCollectFamilyFont(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param)
{
    if (font != nullptr) reinterpret_cast<std::vector<LOGFONTW>*>(param)->push_back(*font);
    // A non-zero answer keeps the enumeration going, so the whole family is collected before one
    // is chosen.
    return 1;
}

// The first font of the face's family on the screen whose face name is the
// face itself; false when the family has none.
bool FindScreenFont(const std::u16string& face, LOGFONTW& font)
{
    if (face.empty()) return false;
    HWND desktop = GetDesktopWindow();
    HDC screen = GetDC(desktop);
    if (screen == nullptr) return false;
    std::vector<LOGFONTW> found;
    EnumFontFamiliesW(screen, face.c_str(), &HfCollectFamilyFont, reinterpret_cast<LPARAM>(&found));
    ReleaseDC(desktop, screen);
    for (const LOGFONTW& candidate : found) {
        const WCHAR* begin = candidate.lfFaceName;
        // A face name may fill the array without a terminator, so the search for its end stops at
        // LF_FACESIZE.
        const std::u16string_view name(begin, static_cast<std::size_t>(std::find(begin, begin + LF_FACESIZE, 0) - begin));
        if (name == face) {
            font = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace

bool HeaderFooterColour(const std::string& keyword, COLORREF& colour)
{
    // An unknown keyword leaves the colour as the caller set it, which is how GenerateHeaderFooter
    // keeps black as its default.
    for (const ColourRow& row : kColours)
        if (keyword == row.name) {
            colour = row.colour;
            return true;
        }
    return false;
}

bool HeaderFooterInfo::IsOptionValue(const char* feature, const char* value) const
{
    std::string option;
    // A missing manager or a failed read counts as no match, so an option that cannot be read
    // behaves as if it were off.
    return manager_ != nullptr && manager_->GetOptionA(feature, option) == S_OK && option == value;
}

bool HeaderFooterInfo::LookupOptionCode(const char* feature, std::int16_t& code) const
{
    // The code is written only on a match, so callers preset the value they want to keep: -1 for
    // no position, 0 for the account mode.
    std::string option;
    if (manager_ == nullptr || manager_->GetOptionA(feature, option) != S_OK) return false;
    for (const CodeRow& row : kCodes)
        if (option == row.value) {
            code = row.code;
            return true;
        }
    return false;
}

bool HeaderFooterInfo::LookupFontColor(const char* feature, COLORREF& colour) const
{
    std::string option;
    if (manager_ == nullptr || manager_->GetOptionA(feature, option) != S_OK) return false;
    return HeaderFooterColour(option, colour);
}

bool HeaderFooterInfo::GetHeaderFooterFont(LOGFONTW& font) const
{
    // Starts from zeros because FindScreenFont leaves the font untouched when it finds nothing,
    // and the name copied below relies on a zero behind it.
    font = LOGFONTW{};
    const std::u16string face = ReadWide("HFFont");
    if (!FindScreenFont(face, font)) {
        // At most LF_FACESIZE - 1 units are copied, which leaves room for the terminator.
        const std::size_t n = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
        for (std::size_t i = 0; i < n; ++i) font.lfFaceName[i] = face[i];
        std::u16string charset;
        std::int32_t charSetNumber = 0;
        // A text that is no number leaves the default character set.
        if (resources_ != nullptr && manager_ != nullptr &&
            resources_->LookupDxdString(manager_->GetDeviceDescription(), 21090, charset) &&
            ParseWholeNumber(WideToUtf8(charset), charSetNumber))
            font.lfCharSet = static_cast<BYTE>(charSetNumber);
        font.lfQuality = 2;
    }
    // A screen font brings the width of its own size; 0 lets GDI choose the width that suits the
    // height set below.
    font.lfWidth = 0;
    const std::u16string size = ReadWide("HFFontSize");
    // A size that is no whole number of points leaves the height at 0; one
    // outside the feature's range (a devmode another program wrote) is
    // drawn at the feature's default, as the sheet would have refused it.
    std::int32_t points = 0;
    if (!ParseWholeNumber(WideToUtf8(size), points)) points = 0;
    const auto attribute = [this](const char* name, std::int32_t& number) {
        std::vector<std::string> values;
        return manager_ != nullptr && SUCCEEDED(manager_->GetFeatureAttributeList("HFFontSize", name, values)) &&
               !values.empty() && ParseWholeNumber(values.front(), number);
    };
    std::int32_t lowest = 0;
    std::int32_t highest = 0;
    std::int32_t standard = 0;
    // The default replaces the size only when both limits can be read, the size lies outside them
    // and the default itself is a number. In any other case the size stays as it was read.
    if (attribute("*MinValue:", lowest) && attribute("*MaxValue:", highest) && (points < lowest || points > highest) &&
        attribute("*DefaultOption:", standard))
        points = standard;
    const int resolution = devmode_ != nullptr ? devmode_->dmPrintQuality : 600;
    // A negative height asks GDI for the character height without internal leading, which is what
    // a point size means. 10 points at 600 dots per inch give 10 * 600 / 72, rounded to 83, so
    // -83.
    font.lfHeight = -MulDiv(points, resolution, 72);
    // Bold and italic are only ever added; when the options are off, a screen font keeps its own
    // weight and slant.
    if (IsOptionValue("HFFontBold", "On")) font.lfWeight = 700;
    if (IsOptionValue("HFFontItalic", "On")) font.lfItalic = 1;
    return true;
}

bool HeaderFooterInfo::AccountOwnerName(std::u16string& text) const
{
    // The popup name goes before the name entered in the options. True means that one of them
    // applies, even if its text is empty; false leaves the text alone. BuildHeaderFooterText
    // replaces an empty name with the login, while CollectHeaderFooterFields accepts it.
    const bool admin = IsOptionValue("AccountMode", "Administrator");
    if (IsOptionValue(admin ? "AccountPopup_Admin" : "AccountPopup_User", "On")) {
        text = ReadWide("JobOwnerName_Popup");
        return true;
    }
    if (IsOptionValue(admin ? "SpecifyJobOwnerName_Admin" : "SpecifyJobOwnerName_User", "EnterOwnerName")) {
        text = ReadWide(admin ? "JobOwnerName_Admin" : "JobOwnerName_User");
        return true;
    }
    return false;
}

std::u16string HeaderFooterInfo::Field(std::size_t offset, std::size_t units) const
{
    // The offset counts bytes and the length 16-bit units. The text comes from block_, so another
    // block has to be swapped in before it can be read this way.
    return win::LoadLe16Text(std::span<const BYTE>(block_).subspan(offset, 2 * units));
}

int HeaderFooterInfo::BuildHeaderFooterText()
{
    BYTE* b = block_.data();
    // Turns to -1 only when a user ID is wanted on a CapSupport_JBA device and there is neither an
    // account name nor a login. The rest of the block is still filled in.
    int answer = 1;
    std::u16string login;
    const bool fromLogin = GetLoginUserName(login);
    if (!fromLogin) login.clear();
    std::u16string cut;
    const bool userName = IsOptionValue("HFUserNameToPrint", "On");
    // An item that is switched off is written as empty text, so nothing from an earlier filling
    // shows through.
    CopyTruncatedAnsi(userName ? login : u"", cut, 63);
    WriteBlockText(b, kHfUserNameOffset, kHfUserNameUnits, cut);
    const bool userId = IsOptionValue("HFUserIDToPrint", "On");
    if (userId) {
        std::u16string text;
        if (manager_ != nullptr && IsDeviceKeywordTrue(*manager_, "CapSupport_JBA")) {
            const bool applied = AccountOwnerName(text);
            // The login stands in both when no account name applies and when the one that applies
            // is empty.
            if ((!applied || text.empty()) && fromLogin) text = login;
            if (!applied && !fromLogin) answer = -1;
            if (applied || fromLogin) {
                CopyTruncatedAnsi(text, cut, 31);
                WriteBlockText(b, kHfUserIdOffset, kHfUserIdUnits, cut);
            }
        } else {
            WCHAR computer[256] = {};
            DWORD size = 256;
            // Without a computer name the ID still gets a host part, such as login\UnknownHost.
            const std::u16string host = GetComputerNameW(computer, &size) ? std::u16string(reinterpret_cast<const char16_t*>(computer)) : u"UnknownHost";
            CopyTruncatedAnsi(login + u"\\" + host, cut, 31);
            WriteBlockText(b, kHfUserIdOffset, kHfUserIdUnits, cut);
        }
    } else {
        WriteBlockText(b, kHfUserIdOffset, kHfUserIdUnits, u"");
    }
    // Set only when a name was really written; the option being on without a document name does
    // not make the block valid.
    bool docName = false;
    if (!IsOptionValue("HFDocNameToPrint", "On")) {
        WriteBlockText(b, kHfDocNameOffset, kHfDocNameUnits, u"");
    } else if (!documentName.empty()) {
        WriteBlockText(b, kHfDocNameOffset, kHfDocNameUnits, documentName.substr(0, 260));
        docName = true;
    }
    const bool page = IsOptionValue("HFPageNumberToPrint", "On");
    const bool date = IsOptionValue("HFDateToPrint", "On"), time = IsOptionValue("HFTimeToPrint", "On");
    if (!date) WriteBlockText(b, kHfDateOffset, kHfDateUnits, u"");
    if (!time) WriteBlockText(b, kHfTimeOffset, kHfTimeUnits, u"");
    if (date || time) {
        SYSTEMTIME now{};
        // The clock is read once for both items, so date and time cannot fall on different sides
        // of midnight.
        GetLocalTime(&now);
        if (date) WriteBlockText(b, kHfDateOffset, kHfDateUnits, FormatHeaderFooterDate(now));
        if (time) WriteBlockText(b, kHfTimeOffset, kHfTimeUnits, Two(now.wHour) + u":" + Two(now.wMinute));
    }
    // User name, user ID and page number count as soon as their option is on, even if the text
    // came out empty.
    const bool valid = date || time || page || userName || userId || docName;
    win::StoreLe16(block_, kHfValidOffset, valid ? 1 : 0);
    win::StoreLe16(block_, kHfValidOffset + 2, 0);
    return answer;
}

bool HeaderFooterInfo::CollectHeaderFooterFields(HDC dc, BYTE* out)
{
    if (out == nullptr) return false;
    BYTE* b = block_.data();
    // Runs on every successful call, even with a filled block, because the number changes from
    // page to page. If the escape fails or gives no positive number, the block keeps the number it
    // had; without a readable position the number is stored but its position is left alone.
    auto pageNumber = [&] {
        if (!IsOptionValue("HFPageNumberToPrint", "On")) return;
        std::int32_t number = 0;
        if (Escape(dc, kEscapePageNumber, nullptr, 0, &number, sizeof number) <= 0 || number <= 0) return;
        std::int16_t code = -1;
        win::StoreLe16(block_, kHfPageNumberOffset, static_cast<std::uint16_t>(number));
        if (!LookupOptionCode("HFPageNumberPosition", code)) return;
        win::StoreLe16(block_, kHfPositionsOffset + 2 * kPageNumber, static_cast<std::uint16_t>(code));
        win::StoreLe16(block_, kHfValidOffset, 1);
    };
    // A filled block is reused, so the spooler is not asked again for each page; only the page
    // number is refreshed.
    if (win::LoadLe16(block_) != 0) {
        pageNumber();
        std::memcpy(out, b, kHeaderFooterBlockSize);
        return true;
    }
    std::uint32_t jobId = 0;
    // Without a job ID there is nothing to look up, and neither block_ nor the caller's buffer is
    // touched.
    if (Escape(dc, kEscapeJobId, nullptr, 0, &jobId, sizeof jobId) <= 0 || jobId == 0) return false;
    const SpoolerBlock record = ReadSpoolerBlock([&](BYTE* buffer, DWORD capacity, DWORD* needed) {
        return GetJobW(printer_, jobId, 1, buffer, capacity, needed);
    });
    const auto* job = record.As<JOB_INFO_1W>();
    if (job == nullptr) return false;
    // The spooler may leave any of these strings null, and a u16string must not be built from
    // null.
    auto wide = [](LPWSTR text) { return text != nullptr ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string(); };
    // Cleared only after the job record has been read, so a failed query leaves the earlier
    // contents in place.
    block_.fill(0);
    // -1 marks an item without a place, which GenerateHeaderFooter skips. An item gets its code
    // only if it is switched on and its position option can be read.
    for (int i = 0; i < 6; ++i) win::StoreLe16(block_, kHfPositionsOffset + 2 * i, static_cast<std::uint16_t>(-1));
    std::u16string cut;
    std::int16_t code = -1;
    if (IsOptionValue("HFUserNameToPrint", "On")) {
        CopyTruncatedAnsi(wide(job->pUserName), cut, 63);
        WriteBlockText(b, kHfUserNameOffset, kHfUserNameUnits, cut);
        if (LookupOptionCode("HFUserNamePosition", code))
            win::StoreLe16(block_, kHfPositionsOffset + 2 * kUserName, static_cast<std::uint16_t>(code));
        win::StoreLe16(block_, 0, 1);
    }
    if (IsOptionValue("HFUserIDToPrint", "On")) {
        std::u16string text;
        if (manager_ != nullptr && IsDeviceKeywordTrue(*manager_, "CapSupport_JBA")) {
            if (!AccountOwnerName(text)) text = wide(job->pUserName);
        } else {
            // Both start at 0, so an account mode that cannot be read counts as Administrator.
            std::int16_t mode = 0, owner = 0;
            LookupOptionCode("AccountMode", mode);
            const bool admin = mode == 0;
            // Code 7 is OwnerNameForAllUser in kCodes; any other choice gives the job's user and
            // machine names joined by a backslash.
            if (LookupOptionCode(admin ? "SpecifyJobOwnerName_Admin" : "SpecifyJobOwnerName_User", owner) && owner == 7)
                text = ReadWide(admin ? "JobOwnerName_Admin" : "JobOwnerName_User");
            else
                text = wide(job->pUserName) + u"\\" + wide(job->pMachineName);
        }
        CopyTruncatedAnsi(text, cut, 31);
        WriteBlockText(b, kHfUserIdOffset, kHfUserIdUnits, cut);
        code = -1;
        if (LookupOptionCode("HFUserIDPosition", code))
            win::StoreLe16(block_, kHfPositionsOffset + 2 * kUserId, static_cast<std::uint16_t>(code));
        win::StoreLe16(block_, 0, 1);
    }
    if (IsOptionValue("HFDocNameToPrint", "On")) {
        WriteBlockText(b, kHfDocNameOffset, kHfDocNameUnits, wide(job->pDocument).substr(0, 260));
        code = -1;
        if (LookupOptionCode("HFDocNamePosition", code))
            win::StoreLe16(block_, kHfPositionsOffset + 2 * kDocName, static_cast<std::uint16_t>(code));
        win::StoreLe16(block_, 0, 1);
    }
    pageNumber();
    const bool date = IsOptionValue("HFDateToPrint", "On"), time = IsOptionValue("HFTimeToPrint", "On");
    FILETIME utc{}, local{};
    SYSTEMTIME when{};
    // The spooler keeps the submission time in UTC, and the shift to local time works on a
    // FILETIME, hence the way there and back. If a step fails, both items stay empty and without a
    // position.
    if ((date || time) && SystemTimeToFileTime(&job->Submitted, &utc) && FileTimeToLocalFileTime(&utc, &local) &&
        FileTimeToSystemTime(&local, &when)) {
        if (date) {
            WriteBlockText(b, kHfDateOffset, kHfDateUnits, FormatHeaderFooterDate(when));
            code = -1;
            if (LookupOptionCode("HFDatePosition", code))
                win::StoreLe16(block_, kHfPositionsOffset + 2 * kDate, static_cast<std::uint16_t>(code));
        }
        if (time) {
            WriteBlockText(b, kHfTimeOffset, kHfTimeUnits, Two(when.wHour) + u":" + Two(when.wMinute));
            code = -1;
            if (LookupOptionCode("HFTimePosition", code))
                win::StoreLe16(block_, kHfPositionsOffset + 2 * kTime, static_cast<std::uint16_t>(code));
        }
        win::StoreLe16(block_, 0, 1);
    }
    // The whole block is copied, so the caller's buffer must hold kHeaderFooterBlockSize bytes.
    std::memcpy(out, b, kHeaderFooterBlockSize);
    return true;
}

// Answers 1 when the texts were drawn or there was nothing to draw, 0 when the layout of a booklet
// page could not be had, and -1 when there is no block or the drawing could not begin.
int HeaderFooterInfo::GenerateHeaderFooter(HDC dc, OverlayLayout& layout, std::int32_t pageArgument)
{
    std::u16string pageFormat;
    if (resources_ == nullptr || manager_ == nullptr ||
        !resources_->LookupDxdString(manager_->GetDeviceDescription(), 26101, pageFormat))
        pageFormat = u"Page %d";
    std::array<BYTE, kHeaderFooterBlockSize> local{};
    if (Escape(dc, kEscapeRendererBlock, nullptr, 0, local.data(), static_cast<int>(local.size())) <= 0) {
        // A failed escape may have written part of the buffer, so it is cleared before the second
        // source is tried.
        local.fill(0);
        if (!CollectHeaderFooterFields(dc, local.data())) return -1;
    }
    if (win::LoadLe16(local) == 0 && win::LoadLe16(local, 2) == 0) return 1;
    std::int32_t begin = 1, reply = 0;
    // From here on the function leaves only through the end escape at the bottom, so that each
    // begin has its end.
    if (Escape(dc, kEscapeOverlayDrawing, &begin, sizeof begin, &reply, sizeof reply) <= 0) return -1;
    int answer = 1;
    COLORREF colour = 0;
    LookupFontColor("HFFontColor", colour);
    const std::int32_t resolution = devmode_ != nullptr ? devmode_->dmPrintQuality : 600;
    LOGFONTW font{};
    GetHeaderFooterFont(font);
    std::int16_t positions[6];
    for (int i = 0; i < 6; ++i)
        positions[i] = static_cast<std::int16_t>(win::LoadLe16(local, kHfPositionsOffset + 2 * i));
    const bool booklet = IsOptionValue("PageLayout", "Booklet");
    const bool bookletSingle = booklet && IsOptionValue("MultipleUp", "None");
    const std::int16_t pageNumber = static_cast<std::int16_t>(win::LoadLe16(local, kHfPageNumberOffset));
    // Field reads block_ only, so the page's block takes its place while the texts are copied out.
    // The second swap puts the kept block back for the following pages.
    block_.swap(local);
    const std::u16string texts[6] = {Field(kHfUserNameOffset, kHfUserNameUnits), Field(kHfUserIdOffset, kHfUserIdUnits),
                                     Field(kHfDocNameOffset, kHfDocNameUnits), FormatPageNumber(pageFormat, pageNumber),
                                     Field(kHfDateOffset, kHfDateUnits), Field(kHfTimeOffset, kHfTimeUnits)};
    block_.swap(local);
    const GdiOverlayContext overlay{manager_, devmode_, 1};
    for (int i = 0; i < 6 && answer == 1; ++i) {
        // Either the item has no place or an earlier item has already taken its text along.
        if (positions[i] == -1) continue;
        std::u16string text = texts[i];
        if (i < 5)
            for (int j = i + 1; j < 6; ++j) {
                // Items at the same place become one line in item order: a user name and a date
                // both at LeftTop give "name : 2024/03/05". The later one is then marked -1 so it
                // is not drawn again.
                if (positions[j] != positions[i]) continue;
                // An empty user ID is left out together with its separator; other items are joined
                // even when empty.
                if (!(j == kUserId && texts[j].empty())) text += u" : " + texts[j];
                positions[j] = -1;
            }
        // With several pages on a booklet sheet the caller's layout is replaced by the renderer's
        // for this page before each text is drawn. A failure stops the remaining items, but the
        // end escape still follows.
        if (booklet && !IsOptionValue("MultipleUp", "None")) {
            std::int32_t argument = pageArgument;
            if (Escape(dc, kEscapeOverlayLayout, &argument, sizeof argument, &layout, sizeof layout) <= 0) {
                answer = 0;
                break;
            }
        }
        DrawHeaderFooterText(overlay, dc, layout, resolution, static_cast<std::uint16_t>(positions[i]), font, text,
                             colour, 0, bookletSingle);
    }
    std::int32_t end = 0;
    // The reply is not checked, since the answer already tells how the drawing went.
    Escape(dc, kEscapeOverlayDrawing, &end, sizeof end, &reply, sizeof reply);
    return answer;
}

}  // namespace Kvpf
