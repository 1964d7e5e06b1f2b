/*
 * Translates account settings between a map of feature texts and two printer-data values. The two
 * constant tables drive both directions: saving turns on/off features into bits and text features
 * into key=value lines, and loading uses the same rows to turn them back. Password key and
 * store-protected features must be set before either call and be the same for both, because they
 * decide whether a password text is transformed.
 */
#include "deviceportal.h"

#include "spooler/printerdata.h"
#include "support/convert.h"

namespace Kvpf {

namespace {

const AccountValue* FindValueRow(const std::u16string& keyword)
{
    for (const AccountValue& row : AccountValueTable)
        if (keyword == row.feature) return &row;
    return nullptr;
}

}  // namespace

bool CDevicePortal::IsPortalFeature(const std::u16string& keyword)
{
    if (keyword == kAccountModeFeature || FindValueRow(keyword)) return true;
    for (const AccountFlag& row : AccountFlagTable)
        if (keyword == row.feature) return true;
    return false;
}

bool CDevicePortal::IsPasswordFeature(const std::u16string& keyword)
{
    const AccountValue* row = FindValueRow(keyword);
    return row && row->password;
}

bool CDevicePortal::ReadAccountValue(const std::u16string& keyword, std::u16string& text) const
{
    if (!IsPortalFeature(keyword)) return false;
    auto found = values_.find(keyword);
    if (found == values_.end()) return false;
    text = found->second;
    return true;
}

bool CDevicePortal::WriteAccountValue(const std::u16string& keyword, const std::u16string& text)
{
    if (!IsPortalFeature(keyword)) return false;
    values_[keyword] = text;
    return true;
}

// A missing mode and every text but "User" count as 0, which LoadAccountMode reads back as
// "Administrator".
DWORD CDevicePortal::AccountModeValue() const
{
    auto mode = values_.find(kAccountModeFeature);
    return mode != values_.end() && mode->second == u"User" ? 1 : 0;
}

std::vector<std::u16string> CDevicePortal::BuildInfoLines() const
{
    DWORD flags = 0;
    // A feature the map lacks leaves its bit clear, just like its textClear. For example
    // "EnterName" (0x01) and "On" (0x02) alone give "Flags=3".
    for (const AccountFlag& row : AccountFlagTable) {
        auto found = values_.find(row.feature);
        if (found != values_.end() && found->second == row.textSet) flags |= row.bit;
    }
    std::vector<std::u16string> lines{u"Flags=" + Utf8ToWide(std::to_string(flags))};
    for (const AccountValue& row : AccountValueTable) {
        auto found = values_.find(row.feature);
        if (found == values_.end()) continue;
        std::u16string text = found->second;
        // A password the store hands over in clear is stored protected.
        if (row.password && !storeProtected_.count(row.feature) && !text.empty())
            text = Utf8ToWide(EncodeScrambled(WideToUtf8(text), key_));
        // A feature held with an empty text still gets its line, such as "UserId=", so that
        // loading restores the empty text.
        lines.push_back(std::u16string(row.key) + u"=" + text);
    }
    return lines;
}

bool CDevicePortal::SaveAccountMode(HANDLE printer) const
{
    if (!SetPrinterDataDword(printer, u"", kAccountModeValue, AccountModeValue())) return false;
    return SetPrinterDataMultiSz(printer, u"", kAccountInfoValue, BuildInfoLines());
}

bool CDevicePortal::LoadAccountMode(HANDLE printer)
{
    DWORD mode = 0;
    if (GetPrinterDataDword(printer, u"", kAccountModeValue, mode))
        WriteAccountValue(kAccountModeFeature, mode == 1 ? u"User" : u"Administrator");
    std::vector<std::u16string> lines;
    if (!GetPrinterDataMultiSz(printer, u"", kAccountInfoValue, lines) || lines.empty()) return true;
    bool sawFlags = false;
    DWORD flags = 0;
    for (const std::u16string& line : lines) {
        // Splits at the first "=" only, so a value may hold more of them: "UserId=a=b" gives the
        // text "a=b".
        const std::size_t equals = line.find(u'=');
        if (equals == std::u16string::npos) continue;
        const std::u16string key = line.substr(0, equals);
        const std::u16string value = line.substr(equals + 1);
        if (key == u"Flags") {
            const std::string digits = WideToUtf8(value);
            std::uint64_t number = 0;
            // Takes the leading digits and keeps the low 32 bits: "4294967297" gives 1, and a
            // value without digits gives 0.
            for (char c : digits) {
                if (c < '0' || c > '9') break;
                number = (number * 10 + static_cast<unsigned>(c - '0')) & 0xFFFFFFFFu;
            }
            flags = static_cast<DWORD>(number);
            sawFlags = true;
            continue;
        }
        for (const AccountValue& row : AccountValueTable) {
            if (key != row.key) continue;
            std::u16string text = value;
            if (row.password && !storeProtected_.count(row.feature) && !text.empty())
                text = Utf8ToWide(DecodeScrambled(WideToUtf8(text), key_));
            WriteAccountValue(row.feature, text);
            break;
        }
    }
    // Applied after all lines are read, so the place of the "Flags" line does not matter. Without
    // such a line the on/off features keep their texts.
    if (sawFlags)
        for (const AccountFlag& row : AccountFlagTable)
            WriteAccountValue(row.feature, (flags & row.bit) ? row.textSet : row.textClear);
    return true;
}

}  // namespace Kvpf
