/*
 * Lists the TrueType and device fonts of a printer and keeps track of which device font replaces
 * which TrueType font. The factory picks the variant for the core driver and enumerates its fonts
 * before handing it out. The PostScript variant passes lookups and changes straight to the core
 * through the data manager, while the Unidrv variant edits a table in memory that reaches the
 * printer data only through Save. That table holds display names but the stored form holds font
 * file names, so saving and loading translate between the two.
 */
#include "devcaps/fontsubstitute.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <new>

#include "dxd/devicedescription.h"
#include "idatamgr.h"
#include "idevicemodelmgr.h"
#include "spooler/infobuffers.h"
#include "spooler/printercontext.h"
#include "spooler/printerdata.h"
#include "support/convert.h"
#include "win/littleendian.h"
#include "win/spooler.h"
#include "win/user.h"

namespace Kvpf {
namespace {

constexpr const char16_t* kFontSubTableValue = u"FontSubTable";
constexpr const char16_t* kFontSubTableSizeValue = u"FontSubTableSize";

// Collects one face name per TrueType family.
int CALLBACK CollectTrueTypeFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM names)
{
    if ((type & TRUETYPE_FONTTYPE) != 0)
        reinterpret_cast<std::vector<std::u16string>*>(names)->emplace_back(font->lfFaceName);
    // A nonzero result keeps GDI enumerating; 0 would end the list at this font.
    return 1;
}

// Collects the full name of each TrueType face of a family.
int CALLBACK CollectTrueTypeFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM names)
{
    // GDI hands this callback an ENUMLOGFONTW, whose first member is the LOGFONTW, so the cast
    // reaches the full name. The full name tells the styles of one family apart, where the face
    // name would be the same for each.
    if ((type & TRUETYPE_FONTTYPE) != 0)
        reinterpret_cast<std::vector<std::u16string>*>(names)->emplace_back(
            reinterpret_cast<const ENUMLOGFONTW*>(font)->elfFullName);
    return 1;
}

// Collects the full name of each device font of a printer context that is
// neither TrueType nor a PostScript OpenType face.
int CALLBACK CollectDeviceFont(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM names)
{
    const auto* extended = reinterpret_cast<const NEWTEXTMETRICW*>(metrics);
    // A font can carry the device and the TrueType bit together, so both are tested.
    if ((type & DEVICE_FONTTYPE) != 0 && (type & TRUETYPE_FONTTYPE) == 0 &&
        (extended == nullptr || (extended->ntmFlags & NTM_PS_OPENTYPE) == 0))
        reinterpret_cast<std::vector<std::u16string>*>(names)->emplace_back(
            reinterpret_cast<const ENUMLOGFONTW*>(font)->elfFullName);
    return 1;
}

// Answers an empty name for a null handle, a failed query or a printer without a name; the
// PostScript constructor then opens no context. The name is copied because it points into the
// buffer, which is gone on return.
std::u16string PrinterNameOf(HANDLE printer)
{
    if (printer == nullptr) return {};
    CPrinterInfoBuffer info(printer, 4);
    if (!info.LoadPrinterInfo()) return {};
    const auto* level4 = reinterpret_cast<const PRINTER_INFO_4W*>(info.Get());
    return level4->pPrinterName != nullptr ? std::u16string(level4->pPrinterName) : std::u16string();
}

void AppendName(std::vector<BYTE>& out, const std::u16string& name)
{
    // Low byte first, whatever the byte order of the machine: u"A" (0x0041) becomes 41 00, and the
    // terminator adds 00 00.
    for (char16_t unit : name) {
        out.push_back(static_cast<BYTE>(unit & 0xFF));
        out.push_back(static_cast<BYTE>(unit >> 8));
    }
    out.push_back(0);
    out.push_back(0);
}

// The name starting at `at` and the offset after its zero; false when no
// zero ends it within the data.
bool ReadStoredName(const BYTE* data, std::size_t size, std::size_t& at, std::u16string& name)
{
    name.clear();
    // Needs `at` to be no larger than `size`, or the unsigned difference would wrap. The loop
    // keeps this true by advancing 2 only when 2 bytes are left. A single odd byte at the end is
    // never read and gives false.
    while (size - at >= 2) {
        const auto unit = static_cast<char16_t>(win::LoadLe16({data, size}, at));
        at += 2;
        if (unit == 0) return true;
        name.push_back(unit);
    }
    return false;
}

}  // namespace

// ----- Common part ---------------------------------------------------------------

CFontSubstitute::CFontSubstitute(IDataMgr* data, HANDLE printer)
    : data_(data), printer_(printer), screen_(GetDC(nullptr))
{
}

CFontSubstitute::~CFontSubstitute()
{
    // A context from GetDC goes back through ReleaseDC, unlike the created printer context below,
    // which needs DeleteDC.
    if (screen_ != nullptr) ReleaseDC(nullptr, screen_);
}

std::unique_ptr<CFontSubstitute> CFontSubstitute::Create(IDataMgr* data, HANDLE printer)
{
    // A null data object or an unreadable option selects the Unidrv variant.
    std::string plugin;
    const bool postScript = data != nullptr && data->GetOptionA("PluginType", plugin) == S_OK && plugin == "PScript";
    std::unique_ptr<CFontSubstitute> object;
    if (postScript)
        object.reset(new (std::nothrow) CFontSubstitutePS(data, printer));
    else
        object.reset(new (std::nothrow) CFontSubstituteUni(data, printer));
    // EnumFonts is virtual and must run after construction: called from the base constructor it
    // would not reach the override of the derived class. With the nothrow allocation the object
    // may be null here.
    if (object) object->EnumFonts();
    return object;
}

HRESULT CFontSubstitute::GetDeviceFonts(std::vector<std::u16string>&) { return S_OK; }

HRESULT CFontSubstitute::GetTrueTypeFonts(std::vector<std::u16string>& fonts)
{
    if (trueTypeFonts_.empty()) return E_FAIL;
    // The names go in as a block at the front, so entries the caller already had follow them in
    // their old order.
    fonts.insert(fonts.begin(), trueTypeFonts_.begin(), trueTypeFonts_.end());
    return S_OK;
}

HRESULT CFontSubstitute::GetSubstitute(const std::u16string&, std::u16string&) { return S_OK; }

HRESULT CFontSubstitute::SetSubstitute(const std::u16string&, const std::u16string&) { return S_OK; }

void CFontSubstitute::GetTable(FontTable&) {}

// The base class enumerates nothing itself; it only tidies names given through AddTrueTypeFont.
void CFontSubstitute::EnumFonts() { SortUnique(trueTypeFonts_); }

std::u16string CFontSubstitute::NoSubstituteName()
{
    std::u16string name;
    // Without a data object or a display name the answer is the empty string, so callers that
    // compare with it then treat an empty font name as "no substitute".
    if (data_ == nullptr || !data_->GetFeatureDisplayNameW("DontSubstiture", name)) name.clear();
    return name;
}

void CFontSubstitute::EnumTrueTypeFamilies(std::vector<std::u16string>& families)
{
    if (screen_ != nullptr)
        EnumFontFamiliesW(screen_, nullptr, &CollectTrueTypeFamily, reinterpret_cast<LPARAM>(&families));
}

void CFontSubstitute::SortUnique(std::vector<std::u16string>& names)
{
    // std::unique drops only neighbouring duplicates, so the sort has to come first: B, A, B
    // becomes A, B, B and then A, B. The order is by code unit and the comparison is
    // case-sensitive.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

// ----- PostScript core -------------------------------------------------------------

CFontSubstitutePS::CFontSubstitutePS(IDataMgr* data, HANDLE printer) : CFontSubstitute(data, printer)
{
    const std::u16string name = PrinterNameOf(printer);
    // Without a name there is no printer context, and EnumFonts later leaves the device font list
    // empty.
    if (name.empty()) return;
    printerContext_ = CreateICW(nullptr, name.c_str(), nullptr, nullptr);
    // Set before EnumFonts uses the context, because the graphics mode affects which fonts GDI
    // reports for it.
    if (printerContext_ != nullptr) SetGraphicsMode(printerContext_, GM_ADVANCED);
}

CFontSubstitutePS::~CFontSubstitutePS()
{
    if (printerContext_ != nullptr) DeleteDC(printerContext_);
}

void CFontSubstitutePS::EnumFonts()
{
    EnumTrueTypeFamilies(trueTypeFonts_);
    // A null family name asks for one font of each family, here filtered down to the printer's own
    // fonts.
    if (printerContext_ != nullptr)
        EnumFontFamiliesW(printerContext_, nullptr, &CollectDeviceFont, reinterpret_cast<LPARAM>(&deviceFonts_));
    SortUnique(trueTypeFonts_);
    SortUnique(deviceFonts_);
}

HRESULT CFontSubstitutePS::GetDeviceFonts(std::vector<std::u16string>& fonts)
{
    // assign drops whatever the caller's list held, unlike GetTrueTypeFonts, which keeps it.
    fonts.assign(1, NoSubstituteName());
    fonts.insert(fonts.end(), deviceFonts_.begin(), deviceFonts_.end());
    return S_OK;
}

HRESULT CFontSubstitutePS::GetSubstitute(const std::u16string& trueTypeFont, std::u16string& deviceFont)
{
    deviceFont.clear();
    if (data_ == nullptr) return E_FAIL;
    const WCHAR* found = nullptr;
    const HRESULT hr = data_->GetFontSubstitution(trueTypeFont.c_str(), &found);
    // Copies the name out of the pointer the core returned. When it returned none, the answer
    // stays empty and the result code alone tells why.
    if (found != nullptr) deviceFont = found;
    return hr;
}

HRESULT CFontSubstitutePS::SetSubstitute(const std::u16string& trueTypeFont, const std::u16string& deviceFont)
{
    if (data_ == nullptr) return E_FAIL;
    // Both the empty name and the "no substitute" display name reach the core as null, so the
    // display text itself is never handed over as a font name.
    if (deviceFont.empty() || deviceFont == NoSubstituteName())
        return data_->SetFontSubstitution(trueTypeFont.c_str(), nullptr);
    return data_->SetFontSubstitution(trueTypeFont.c_str(), deviceFont.c_str());
}

void CFontSubstitutePS::Save()
{
    std::list<std::string> features;
    if (data_ == nullptr || data_->EnumFeaturesToList(features) != S_OK) return;
    IDeviceModelMgr* manager = data_->GetDeviceModelMgr();
    if (manager == nullptr || manager->GetDeviceDescription() == nullptr) return;
    // The PostScript core's substitution: the printer's map is that core's.
    const CKeywordMap& map = manager->Context().KeywordMap();
    for (const std::string& feature : features) {
        // Looks for the first feature that is a printer property and also maps to a non-empty core
        // feature; others are passed over.
        if (!data_->IsPrinterPropertyA(feature)) continue;
        const std::string* coreFeature = map.FindCoreFeature(feature);
        if (coreFeature == nullptr || coreFeature->empty()) continue;
        std::string option;
        if (data_->GetOptionA(feature, option) == S_OK) data_->SetOptionA(feature, option);
        // One rewritten option is enough, so the search ends here, also when the option could not
        // be read.
        return;
    }
}

// ----- Unidrv core ------------------------------------------------------------------

void CFontSubstituteUni::EnumFonts()
{
    std::vector<std::u16string> families;
    EnumTrueTypeFamilies(families);
    // Two passes: the first finds the families, the second lists the faces of each. Without a
    // screen context the first finds no family, so this loop never calls GDI with a null context.
    for (const std::u16string& family : families)
        EnumFontFamiliesW(screen_, family.c_str(), &CollectTrueTypeFace, reinterpret_cast<LPARAM>(&trueTypeFonts_));
    SortUnique(trueTypeFonts_);
}

HRESULT CFontSubstituteUni::GetDeviceFonts(std::vector<std::u16string>& fonts)
{
    fonts.assign(1, NoSubstituteName());
    std::list<std::string> deviceFonts;
    if (data_ == nullptr || data_->EnumDeviceFonts(deviceFonts) != S_OK) return E_FAIL;
    for (const std::string& font : deviceFonts) {
        std::vector<std::string> names;
        // One font without a display name fails the whole call; the caller's list then holds the
        // names gathered up to that point.
        if (data_->GetDeviceFontAttributeA(font, "DisplayName", names) != S_OK || names.empty()) return E_FAIL;
        fonts.push_back(Utf8ToWide(names.front()));
    }
    return S_OK;
}

HRESULT CFontSubstituteUni::GetSubstitute(const std::u16string& trueTypeFont, std::u16string& deviceFont)
{
    const auto found = table_.find(trueTypeFont);
    // A font without an entry answers the "no substitute" display name, so the result can be
    // matched against the list from GetDeviceFonts.
    deviceFont = found != table_.end() ? found->second : NoSubstituteName();
    return S_OK;
}

HRESULT CFontSubstituteUni::SetSubstitute(const std::u16string& trueTypeFont, const std::u16string& deviceFont)
{
    // "No substitute" is kept as a missing entry rather than as a value, which is what
    // GetSubstitute relies on.
    if (deviceFont == NoSubstituteName())
        table_.erase(trueTypeFont);
    else
        table_[trueTypeFont] = deviceFont;
    return S_OK;
}

void CFontSubstituteUni::SetTable(FontTable& table)
{
    table_ = table;
    table.clear();
}

FontTable CFontSubstituteUni::DeviceFontFileNames(bool byDisplayName)
{
    FontTable names;
    std::list<std::string> fonts;
    if (data_ == nullptr || data_->EnumDeviceFonts(fonts) != S_OK) return names;
    for (const std::string& font : fonts) {
        std::vector<std::string> display;
        std::vector<std::string> file;
        // A font lacking either name is skipped, not treated as a failure. When two fonts share a
        // key, the one enumerated later wins.
        if (data_->GetDeviceFontAttributeA(font, "DisplayName", display) != S_OK || display.empty() ||
            data_->GetDeviceFontAttributeA(font, "*XFMName:", file) != S_OK || file.empty())
            continue;
        const std::u16string displayName = Utf8ToWide(display.front());
        const std::u16string fileName = Utf8ToWide(file.front());
        if (byDisplayName)
            names[displayName] = fileName;
        else
            names[fileName] = displayName;
    }
    return names;
}

void CFontSubstituteUni::Save()
{
    const FontTable fileNames = DeviceFontFileNames(true);
    FontTable stored;
    for (const auto& [trueType, display] : table_) {
        const auto file = fileNames.find(display);
        // An entry whose display name has no known file name is still stored, with an empty file
        // name, so its TrueType name is not lost.
        stored[trueType] = file != fileNames.end() ? file->second : std::u16string();
    }
    const std::vector<BYTE> bytes = EncodeFontSubTable(stored);
    SetPrinterDataBinary(printer_, u"", kFontSubTableValue, bytes);
    // The size counts the whole encoded table including the closing zero, so an empty table is
    // stored as 2 bytes.
    SetPrinterDataDword(printer_, u"", kFontSubTableSizeValue, static_cast<DWORD>(bytes.size()));
}

void CFontSubstituteUni::Load()
{
    std::vector<BYTE> bytes;
    // A missing or empty value leaves the table as it was.
    if (!GetPrinterDataBinary(printer_, u"", kFontSubTableValue, bytes) || bytes.empty()) return;
    const FontTable displayNames = DeviceFontFileNames(false);
    for (const auto& [trueType, file] : DecodeFontSubTable(bytes.data(), bytes.size())) {
        const auto display = displayNames.find(file);
        // emplace does not overwrite, so choices already in memory win over stored ones. A file
        // name no current device font has yields an empty display name.
        table_.emplace(trueType, display != displayNames.end() ? display->second : std::u16string());
    }
}

void CFontSubstituteUni::LoadDefaults()
{
    std::vector<std::u16string> trueType;
    // Without a TrueType list no default can match below, and the table ends up empty.
    if (GetTrueTypeFonts(trueType) != S_OK) trueType.clear();
    std::list<std::string> fonts;
    if (data_ == nullptr || data_->EnumDeviceFonts(fonts) != S_OK) fonts.clear();
    table_.clear();
    for (const std::string& font : fonts) {
        std::vector<std::string> display;
        if (data_->GetDeviceFontAttributeA(font, "DisplayName", display) != S_OK || display.empty()) continue;
        std::list<std::string> substituted;
        if (data_->GetDeviceFontSubstitution(font, substituted) != S_OK) continue;
        const std::u16string displayName = Utf8ToWide(display.front());
        for (const std::string& name : substituted) {
            const std::u16string wide = Utf8ToWide(name);
            // Only substitutions for installed TrueType fonts are taken. If several device fonts
            // name the same TrueType font, the last one enumerated is kept.
            if (std::find(trueType.begin(), trueType.end(), wide) != trueType.end()) table_[wide] = displayName;
        }
    }
    // With no defaults found, the table in memory is empty but the stored one is left untouched.
    if (!table_.empty()) Save();
}

// ----- Stored form ---------------------------------------------------------------------

std::vector<BYTE> EncodeFontSubTable(const FontTable& fileNames)
{
    std::vector<BYTE> out;
    // The map iterates in ascending key order, which gives the stored order. The single pair A, B
    // encodes as 41 00 00 00 42 00 00 00 followed by 00 00, 10 bytes in all.
    for (const auto& [trueType, file] : fileNames) {
        AppendName(out, trueType);
        AppendName(out, file);
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

std::vector<std::pair<std::u16string, std::u16string>> DecodeFontSubTable(const BYTE* data, std::size_t size)
{
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    if (data == nullptr) return pairs;
    std::size_t at = 0;
    std::u16string trueType;
    std::u16string file;
    // Only an empty TrueType name ends the table; an empty file name is a normal value and its
    // pair is kept. A pair cut off after its first name is dropped.
    while (ReadStoredName(data, size, at, trueType) && !trueType.empty()) {
        if (!ReadStoredName(data, size, at, file)) break;
        pairs.emplace_back(trueType, file);
    }
    return pairs;
}

}  // namespace Kvpf
