#include "devcaps/fontsubstitute.h"

#include <algorithm>
#include <list>

#include "idatamgr.h"
#include "support/convert.h"
#include "win/gdi.h"
#include "win/user.h"

namespace Kvpf {
namespace {

int CALLBACK CollectTrueType(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM fonts)
{
    if ((type & TRUETYPE_FONTTYPE) != 0 && font->lfFaceName[0] != u'@')
        reinterpret_cast<std::vector<std::u16string>*>(fonts)->emplace_back(font->lfFaceName);
    return 1;
}

}  // namespace

std::unique_ptr<CFontSubstitute> CFontSubstitute::Create(IDataMgr* data, HANDLE)
{
    std::string plugin;
    if (data != nullptr && SUCCEEDED(data->GetOptionA("PluginType", plugin)) && plugin == "PScript")
        return std::make_unique<CFontSubstitutePS>(data);
    return std::make_unique<CFontSubstitute>();
}

int CFontSubstitute::GetTrueTypeFonts(std::vector<std::u16string>& fonts)
{
    fonts.clear();
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return 0;
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(screen, &wanted, &CollectTrueType, reinterpret_cast<LPARAM>(&fonts), 0);
    ReleaseDC(nullptr, screen);
    std::sort(fonts.begin(), fonts.end());
    fonts.erase(std::unique(fonts.begin(), fonts.end()), fonts.end());
    return 0;
}

CFontSubstitutePS::CFontSubstitutePS(IDataMgr* data) : data_(data) { ReadDeviceFonts(); }

void CFontSubstitutePS::ReadDeviceFonts()
{
    deviceFonts_.assign(1, kNoSubstitute);
    std::list<std::string> fonts;
    if (data_ != nullptr && SUCCEEDED(data_->EnumDeviceFonts(fonts)))
        for (const std::string& font : fonts) deviceFonts_.push_back(Utf8ToWide(font));
}

void CFontSubstitutePS::Commit() { ReadDeviceFonts(); }

void CFontSubstitutePS::GetDeviceFonts(std::vector<std::u16string>& fonts) { fonts = deviceFonts_; }

int CFontSubstitutePS::GetSubstitute(const std::u16string& trueTypeFont, std::u16string& deviceFont)
{
    deviceFont.clear();
    const WCHAR* found = nullptr;
    if (data_ != nullptr && data_->GetFontSubstitution(trueTypeFont.c_str(), &found) == S_OK && found != nullptr)
        deviceFont = found;
    return 0;
}

void CFontSubstitutePS::SetSubstitute(const std::u16string& trueTypeFont, const std::u16string& deviceFont)
{
    if (data_ == nullptr) return;
    data_->SetFontSubstitution(trueTypeFont.c_str(), deviceFont == kNoSubstitute ? u"" : deviceFont.c_str());
}

}  // namespace Kvpf
