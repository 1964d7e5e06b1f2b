// Checks of user-entered texts against the character codes the device
// accepts. The device description states them per feature, or per option of
// a feature, with four attributes: "*MinMaxSb:" (pairs of lowest and highest
// single-byte code), "*MinMaxDb:" (groups of lowest lead, lowest trail,
// highest lead, highest trail of double-byte codes), "*InhibitCharsSb:"
// (single-byte codes refused inside the ranges) and "*InhibitCharsDb:"
// (pairs of lead and trail of refused double-byte codes).
//
// The lists are read once, when the object is built; the description's code
// page (GetDxdCodePage) is asked for anew on every check. Built on the
// caller's stack over a manager it does not own. Checks answer a Boolean:
// true when the text may be used.
#pragma once

#include <string>
#include <vector>

#include "idevicemodelmgr.h"
#include "win/types.h"

namespace Kvpf {

class CCheckStringCode {
public:
    // The feature form: the lists come from the feature's attributes.
    CCheckStringCode(IDeviceModelMgr* manager, const std::string& feature);
    // The option form: the lists come from the option's attributes.
    CCheckStringCode(IDeviceModelMgr* manager, const std::string& feature, const std::string& option);
    virtual ~CCheckStringCode() = default;

    CCheckStringCode(const CCheckStringCode&) = delete;
    CCheckStringCode& operator=(const CCheckStringCode&) = delete;

    // The wide text, converted to the description's code page without
    // best-fit mapping, keeps to the codes. A character the code page cannot
    // represent fails, and so does a text the conversion cannot handle at
    // all. With singleByteOnly every double-byte character fails, and a
    // description that lists double-byte ranges only lets every text pass.
    // A null text is an empty one.
    bool CheckWideString(const WCHAR* text, bool singleByteOnly) const;
    // The narrow text, already in the description's code page, keeps to the
    // codes. A lead byte with no trail byte before the end of the text fails.
    bool CheckMultiByteString(const char* text) const;

private:
    void LoadCodeLists(bool optionForm);
    void LoadCodeList(const char* key, std::vector<BYTE>& list, bool optionForm);
    bool IsInDoubleByteRanges(BYTE lead, BYTE trail) const;
    bool CheckSingleByte(BYTE code) const;
    bool CheckDoubleByte(BYTE lead, BYTE trail) const;
    // Walks a text in the code page; doubleByteAllowed false fails every
    // double-byte character.
    bool CheckConverted(const char* text, std::size_t length, UINT codePage, bool doubleByteAllowed) const;

    std::vector<BYTE> singleByteRanges_;
    std::vector<BYTE> singleByteRefused_;
    std::vector<BYTE> doubleByteRanges_;
    std::vector<BYTE> doubleByteRefused_;
    IDeviceModelMgr* manager_;
    std::string feature_;
    std::string option_;
};

// The one character rule of a text setting, which every road that sets one
// keeps to: why the text breaks the character codes the description allows
// for the feature (or, with an option, for that option), as the edit boxes
// and the job header check what is typed: "character N 'C' (U+XXXX) is not
// allowed for FEATURE", the first character that fails on its own, or "the
// text is not allowed for FEATURE" when only the whole fails; empty when the
// text keeps to them (and for a feature without code lists). The character
// is given as the text holds it (a caller that prints it shows its control
// bytes); without `showCharacter` (a password's) it is left out: "character
// N is not allowed for FEATURE".
std::string RefusedCharacterReason(IDeviceModelMgr& manager, const std::string& feature, const std::u16string& text,
                                   const std::string* option = nullptr, bool showCharacter = true);

}  // namespace Kvpf
