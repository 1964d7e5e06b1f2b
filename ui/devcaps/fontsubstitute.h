// The PostScript printer's table of device fonts that replace TrueType
// fonts: the core driver keeps the table (its font-substitution calls); the
// printer's fonts are the description's "*DeviceFont:" entries.
#pragma once

#include <string>
#include <vector>

#include "devcaps/devcapshandler.h"

namespace Kvpf {

class IDataMgr;

class CFontSubstitutePS : public CFontSubstitute {
public:
    explicit CFontSubstitutePS(IDataMgr* data);

    // Reads the printer's font list again.
    void Commit() override;
    void GetDeviceFonts(std::vector<std::u16string>& fonts) override;
    int GetSubstitute(const std::u16string& trueTypeFont, std::u16string& deviceFont) override;
    void SetSubstitute(const std::u16string& trueTypeFont, const std::u16string& deviceFont) override;

private:
    void ReadDeviceFonts();

    IDataMgr* data_;
    std::vector<std::u16string> deviceFonts_;
};

// The text of the choice that substitutes nothing.
inline constexpr const char16_t* kNoSubstitute = u"(Download as soft font)";

}  // namespace Kvpf
