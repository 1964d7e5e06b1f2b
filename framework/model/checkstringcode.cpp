// Character-code checks of user-entered texts.
#include "checkstringcode.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "routines/queryroutines.h"
#include "support/convert.h"
#include "win/nls.h"

namespace Kvpf {

CCheckStringCode::CCheckStringCode(IDeviceModelMgr* manager, const std::string& feature)
    : manager_(manager), feature_(feature)
{
    LoadCodeLists(false);
}

CCheckStringCode::CCheckStringCode(IDeviceModelMgr* manager, const std::string& feature, const std::string& option)
    : manager_(manager), feature_(feature), option_(option)
{
    LoadCodeLists(true);
}

void CCheckStringCode::LoadCodeLists(bool optionForm)
{
    LoadCodeList("*MinMaxSb:", singleByteRanges_, optionForm);
    LoadCodeList("*MinMaxDb:", doubleByteRanges_, optionForm);
    LoadCodeList("*InhibitCharsSb:", singleByteRefused_, optionForm);
    LoadCodeList("*InhibitCharsDb:", doubleByteRefused_, optionForm);
}

// Each text holds hexadecimal numbers separated by commas ("20,7E"); every
// number but 0 adds its low byte. Reading a text ends at its end, or where no
// comma follows the character that stopped the number. The lists are read
// piece by piece as strtoul reads hexadecimal text on purpose: the
// description's code lists rely on it.
void CCheckStringCode::LoadCodeList(const char* key, std::vector<BYTE>& list, bool optionForm)
{
    list.clear();
    if (!manager_) return;
    std::vector<std::string> values;
    const HRESULT read = optionForm ? manager_->GetOptionAttributeList(feature_, option_, key, values)
                                    : manager_->GetFeatureAttributeList(feature_, key, values);
    if (FAILED(read)) return;
    for (const std::string& value : values) {
        std::string rest = value;
        while (!rest.empty()) {
            char* stop = nullptr;
            // Lenient: a code list's piece (see above).
            const unsigned long number = std::strtoul(rest.c_str(), &stop, 16);
            if (number != 0) list.push_back(static_cast<BYTE>(number & 0xFF));
            if (*stop == '\0') break;
            const std::size_t comma = rest.find(',', static_cast<std::size_t>(stop - rest.c_str()));
            if (comma == std::string::npos) break;
            rest.erase(0, comma + 1);
        }
    }
}

bool CCheckStringCode::IsInDoubleByteRanges(BYTE lead, BYTE trail) const
{
    if (doubleByteRanges_.size() % 4 != 0) return false;
    const unsigned code = lead * 256u + trail;
    for (std::size_t i = 0; i < doubleByteRanges_.size(); i += 4) {
        const unsigned lowest = doubleByteRanges_[i] * 256u + doubleByteRanges_[i + 1];
        const unsigned highest = doubleByteRanges_[i + 2] * 256u + doubleByteRanges_[i + 3];
        if (lowest <= code && code <= highest) return true;
    }
    return false;
}

bool CCheckStringCode::CheckSingleByte(BYTE code) const
{
    bool inRange = false;
    for (std::size_t i = 0; i + 1 < singleByteRanges_.size() && !inRange; i += 2)
        inRange = singleByteRanges_[i] <= code && code <= singleByteRanges_[i + 1];
    if (!inRange) return false;
    for (BYTE refused : singleByteRefused_)
        if (refused == code) return false;
    return true;
}

// The refused double-byte list is compared in whole pairs; an unpaired last
// byte refuses nothing.
bool CCheckStringCode::CheckDoubleByte(BYTE lead, BYTE trail) const
{
    if (!IsInDoubleByteRanges(lead, trail)) return false;
    for (std::size_t i = 0; i + 1 < doubleByteRefused_.size(); i += 2)
        if (doubleByteRefused_[i] == lead && doubleByteRefused_[i + 1] == trail) return false;
    return true;
}

bool CCheckStringCode::CheckConverted(const char* text, std::size_t length, UINT codePage,
                                      bool doubleByteAllowed) const
{
    const auto* bytes = reinterpret_cast<const BYTE*>(text);
    for (std::size_t i = 0; i < length;) {
        if (IsDBCSLeadByteEx(codePage, bytes[i])) {
            // A lead byte at the end of the text has no trail byte: it is no
            // character the device could take.
            if (!doubleByteAllowed || i + 1 >= length || !CheckDoubleByte(bytes[i], bytes[i + 1])) return false;
            i += 2;
        } else {
            if (!CheckSingleByte(bytes[i])) return false;
            ++i;
        }
    }
    return true;
}

bool CCheckStringCode::CheckMultiByteString(const char* text) const
{
    if (singleByteRanges_.empty() && doubleByteRanges_.empty()) return true;
    if (!text || !*text) return true;
    const UINT codePage = manager_ ? GetDxdCodePage(*manager_) : GetACP();
    return CheckConverted(text, std::strlen(text), codePage, true);
}

bool CCheckStringCode::CheckWideString(const WCHAR* text, bool singleByteOnly) const
{
    if (!text) text = u"";
    const UINT codePage = manager_ ? GetDxdCodePage(*manager_) : GetACP();
    // A text that cannot be converted at all cannot be checked, and what
    // cannot be checked is not sent to the device.
    const int size = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return false;
    if (singleByteRanges_.empty() && (doubleByteRanges_.empty() || singleByteOnly)) return true;
    std::string converted(static_cast<std::size_t>(size), '\0');
    BOOL usedDefault = FALSE;
    if (WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text, -1, converted.data(), size, nullptr,
                            &usedDefault) <= 0)
        return false;
    if (usedDefault) return false;
    return CheckConverted(converted.c_str(), std::strlen(converted.c_str()), codePage, !singleByteOnly);
}

std::string RefusedCharacterReason(IDeviceModelMgr& manager, const std::string& feature, const std::u16string& text,
                                   const std::string* option, bool showCharacter)
{
    const auto check = option != nullptr ? std::make_unique<CCheckStringCode>(&manager, feature, *option)
                                         : std::make_unique<CCheckStringCode>(&manager, feature);
    if (check->CheckWideString(text.c_str(), false)) return {};
    // The first character that fails on its own, or the text as a whole.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::u16string one(1, text[i]);
        if (check->CheckWideString(one.c_str(), false)) continue;
        std::string reason = "character " + std::to_string(i + 1);
        if (showCharacter) {
            static const char kDigits[] = "0123456789ABCDEF";
            std::string code = "U+";
            for (int shift = 12; shift >= 0; shift -= 4) code += kDigits[(text[i] >> shift) & 0xF];
            reason += " '" + WideToUtf8(one) + "' (" + code + ")";
        }
        return reason + " is not allowed for " + feature;
    }
    return "the text is not allowed for " + feature;
}

}  // namespace Kvpf
