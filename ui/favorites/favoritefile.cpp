#include "favorites/favoritefile.h"

#include <algorithm>
#include <cstring>

#include "dxd/devicedescription.h"
#include "idatamgr.h"
#include "routines/queryroutines.h"
#include "spooler/infobuffers.h"
#include "spooler/printerid.h"
#include "support/convert.h"
#include "support/timeofday.h"
#include "win/files.h"
#include "win/ini.h"
#include "win/nls.h"
#include "win/scoped.h"
#include "win/spooler.h"

namespace Kvpf {

namespace {

constexpr char16_t kFileHeader[] = u"Header";
constexpr char16_t kFileComment[] = u"Sel Comment";
constexpr char16_t kFileValueKey[] = u"Keyword";
// The first size of the reader's buffers.
constexpr DWORD kFileSectionChars = 2048;
// The longest favorite name any description may ask for: the longest name
// the store can list again.
constexpr DWORD kFileMaxNameLength = 63;

// The printer's driver name (level-2 information), empty when unknown.
std::u16string FavoriteFileDriverName(IDataMgr* dataMgr, WORD* driverVersion)
{
    CPrinterInfoBuffer info(dataMgr->GetPrinterHandle(), 2);
    if (!info.LoadPrinterInfo()) return {};
    const auto* printer = reinterpret_cast<const PRINTER_INFO_2W*>(info.Get());
    if (driverVersion != nullptr) {
        // A printer without a default devmode of its own: the settings' one.
        const DEVMODEW* devmode = printer->pDevMode != nullptr ? printer->pDevMode : dataMgr->GetPublicDevmode();
        *driverVersion = devmode != nullptr ? devmode->dmDriverVersion : 0;
    }
    return printer->pDriverName != nullptr ? std::u16string(printer->pDriverName) : std::u16string();
}

bool FavoriteFileCustomized(IDataMgr* dataMgr)
{
    IDeviceModelMgr* manager = dataMgr->GetDeviceModelMgr();
    return manager != nullptr && manager->IsCustomizedDriver();
}

bool FavoriteFileWrite(const CFavoriteINIFileInfo& info, const char16_t* section, const char16_t* key,
                       const std::u16string& value)
{
    return WritePrivateProfileStringW(section, key, value.c_str(), info.path.c_str()) != FALSE;
}

// A new file begins with the UTF-8 mark: the profile writes keep the
// encoding a file has, so every name and comment survives the trip.
bool FavoriteFileCreateUtf8(const std::u16string& path)
{
    win::ScopedFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                     nullptr));
    if (!file) return false;
    static constexpr char kMark[] = "\xEF\xBB\xBF";
    DWORD written = 0;
    return WriteFile(file.get(), kMark, 3, &written, nullptr) != FALSE && written == 3;
}

UINT FavoriteFileCodePage(IDataMgr* dataMgr)
{
    IDeviceModelMgr* manager = dataMgr->GetDeviceModelMgr();
    return manager != nullptr ? GetDxdCodePage(*manager) : CP_ACP;
}

// A list or section read whole: the profile functions answer size - 2 when
// the buffer was too small, so the buffer grows until the answer fits (a
// value cut at the buffer would be taken as a whole, shorter value).
template <typename Read>
DWORD FavoriteFileReadWhole(std::vector<char16_t>& buffer, Read read)
{
    constexpr DWORD kLargest = 1u << 22;
    for (DWORD size = kFileSectionChars;; size *= 2) {
        buffer.assign(size, 0);
        const DWORD length = read(buffer.data(), size);
        if (length + 2 != size || size >= kLargest) return length;
    }
}

// The list of sections as the profile functions return it.
std::vector<std::u16string> FavoriteFileSplitList(const std::vector<char16_t>& buffer, DWORD length)
{
    std::vector<std::u16string> items;
    std::size_t start = 0;
    for (std::size_t i = 0; i < length && i < buffer.size(); ++i) {
        if (buffer[i] != 0) continue;
        if (i == start) break;
        items.emplace_back(buffer.data() + start, i - start);
        start = i + 1;
    }
    return items;
}

}  // namespace

std::u16string ResolveFavoriteFilePath(const std::u16string& path)
{
    // A bare name gets the current folder's own mark, which every file and
    // profile function takes from the current folder.
    const bool bare = !path.empty() && path.find_first_of(u"\\/:") == std::u16string::npos;
    return bare ? u".\\" + path : path;
}

bool WriteFavoriteComment(CFavoriteINIFileInfo& info, const std::u16string& comment)
{
    std::size_t start = 0;
    for (int line = 1;; ++line) {
        const std::size_t end = comment.find(u"\r\n", start);
        const std::u16string text = comment.substr(start, end == std::u16string::npos ? end : end - start);
        const std::u16string key = u"String" + Utf8ToWide(std::to_string(line));
        if (!FavoriteFileWrite(info, kFileComment, key.c_str(), text)) return false;
        if (end == std::u16string::npos) return true;
        start = end + 2;
    }
}

bool GetFavoriteCustomizeId(CFavoriteINIFileInfo& info, std::u16string& id)
{
    id.clear();
    if (!FavoriteFileCustomized(info.dataMgr)) return false;
    std::string product;
    if (info.dataMgr->GetGlobalAttributeString("*PDCTID:", product) == S_OK) {
        id = Utf8ToWide(product);
        return true;
    }
    return EnsurePrinterId(info.dataMgr->GetPrinterHandle(), &id);
}

bool WriteFavoriteFile(CFavoriteINIFileInfo& info, const CFavoriteEntry& entry)
{
    DeleteFileW(info.path.c_str());
    WORD driverVersion = 0;
    const std::u16string driver = FavoriteFileDriverName(info.dataMgr, &driverVersion);
    if (driver.empty() || !FavoriteFileCreateUtf8(info.path)) return false;
    if (!FavoriteFileWrite(info, kFileHeader, u"Model Name", driver) ||
        !FavoriteFileWrite(info, kFileHeader, u"DRVVersion", Utf8ToWide(std::to_string(driverVersion))) ||
        !FavoriteFileWrite(info, kFileHeader, u"Lang", Utf8ToWide(std::to_string(GetUserDefaultLangID()))))
        return false;
    std::u16string id;
    if (FavoriteFileCustomized(info.dataMgr) && GetFavoriteCustomizeId(info, id))
        FavoriteFileWrite(info, kFileHeader, u"CustomizeID", id);
    if (!FavoriteFileWrite(info, kFileHeader, u"Sel Name", entry.currentName) ||
        !WriteFavoriteComment(info, entry.comment))
        return false;
    // Only what favorites record leaves the machine: never a protected
    // setting, whatever the entry holds.
    CUICmd_Favorite command(info.dataMgr);
    const FeatureList& recorded = command.GetFavoriteFeatureList();
    for (const auto& [feature, value] : entry.values) {
        if (feature != "Duplex" && std::find(recorded.begin(), recorded.end(), feature) == recorded.end()) continue;
        if (!FavoriteFileWrite(info, Utf8ToWide(feature).c_str(), kFileValueKey, value)) return false;
    }
    return true;
}

bool CheckFavoriteFile(CFavoriteINIFileInfo& info)
{
    std::vector<char16_t> buffer(256, 0);
    GetPrivateProfileStringW(kFileHeader, u"CustomizeID", u"", buffer.data(), 256, info.path.c_str());
    const std::u16string fileId(buffer.data());
    if (FavoriteFileCustomized(info.dataMgr)) {
        std::u16string own;
        if (!GetFavoriteCustomizeId(info, own) || own.empty() || own != fileId) return false;
    } else if (!fileId.empty()) {
        return false;
    }
    const std::u16string driver = FavoriteFileDriverName(info.dataMgr, nullptr);
    if (driver.empty()) return false;
    // Room for one character more than the driver name: a longer name in
    // the file arrives cut and differs, an equal one arrives whole.
    const DWORD size = static_cast<DWORD>(driver.size() + 2);
    buffer.assign(size, 0);
    if (GetPrivateProfileStringW(kFileHeader, u"Model Name", u"", buffer.data(), size, info.path.c_str()) == 0)
        return false;
    return driver == buffer.data();
}

void ParseProfileSection(const char16_t* buffer, std::size_t size,
                         std::vector<std::pair<std::string, std::u16string>>& lines)
{
    if (buffer == nullptr) return;
    std::size_t start = 0;
    while (start < size && buffer[start] != 0) {
        std::size_t end = start;
        while (end < size && buffer[end] != 0) ++end;
        const std::u16string_view line(buffer + start, end - start);
        const std::size_t equals = line.find(u'=');
        if (equals == std::u16string_view::npos) return;
        lines.emplace_back(WideToUtf8(line.substr(0, equals)), std::u16string(line.substr(equals + 1)));
        start = end + 1;
    }
}

namespace {

// The value is one the feature can take: one of its options, or a text or
// number within its limits.
bool FavoriteFileValueFits(CUICmd_Favorite& command, IDataMgr* dataMgr, const std::string& feature,
                           const std::u16string& value)
{
    // A byte array: two hexadecimal digits per byte, no more bytes than the
    // feature holds.
    if (command.IsByteDataType(feature)) {
        std::string type;
        std::vector<std::string> parts;
        IDeviceModelMgr* manager = dataMgr->GetDeviceModelMgr();
        CDeviceDescription_PlugIn* description = manager != nullptr ? manager->GetDeviceDescription() : nullptr;
        if (!FirstFeatureAttribute(dataMgr, feature, "*DataType:", type) || description == nullptr ||
            !description->SplitValueList(type.c_str(), parts) || parts.size() < 2)
            return false;
        // Lenient: a description size.
        const std::size_t bytes = static_cast<std::size_t>(std::max(0, StringToInt(parts[1])));
        return value.size() % 2 == 0 && value.size() <= 2 * bytes &&
               std::all_of(value.begin(), value.end(), [](char16_t c) {
                   return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
               });
    }
    std::vector<std::string> options;
    if (dataMgr->EnumOptionsToVector(feature, options, 0) == S_OK && !options.empty())
        return std::find(options.begin(), options.end(), WideToUtf8(value)) != options.end();
    std::string limit;
    if (FirstFeatureAttribute(dataMgr, feature, "*MaxLength:", limit)) {
        const std::string bytes = WideToMultiByteString(value, FavoriteFileCodePage(dataMgr));
        // Lenient: the description's limits, here and below.
        if (bytes.size() > static_cast<std::size_t>(std::max(0, StringToInt(limit)))) return false;
    }
    const bool hasMin = FirstFeatureAttribute(dataMgr, feature, "*MinValue:", limit);
    const std::int32_t minimum = hasMin ? StringToInt(limit) : 0;
    const bool hasMax = FirstFeatureAttribute(dataMgr, feature, "*MaxValue:", limit);
    const std::int32_t maximum = hasMax ? StringToInt(limit) : 0;
    if (hasMin || hasMax) {
        // An empty value, or a lone '-', is 0.
        const std::string text = WideToUtf8(value);
        std::int32_t number = 0;
        if (!text.empty() && text != "-" && !ParseWholeNumber(text, number)) return false;
        if ((hasMin && number < minimum) || (hasMax && number > maximum)) return false;
    }
    // A time of day's range lets minutes beyond 59 through.
    return FeatureTakesTimeText(feature, WideToUtf8(value));
}

}  // namespace

bool ReadFavoriteFile(CFavoriteINIFileInfo& info, CFavoriteEntry& entry)
{
    info.droppedSections = 0;
    std::string limit;
    DWORD maxName = kFileMaxNameLength;
    // Lenient: a description limit.
    if (FirstFeatureAttribute(info.dataMgr, "FavoriteNameEdit", "*MaxLength:", limit) &&
        StringToInt(limit) > 0)
        maxName = std::min<DWORD>(kFileMaxNameLength, static_cast<DWORD>(StringToInt(limit)));
    std::vector<char16_t> buffer(maxName + 1, 0);
    if (GetPrivateProfileStringW(kFileHeader, u"Sel Name", u"", buffer.data(), maxName + 1, info.path.c_str()) == 0)
        return false;
    std::u16string name(buffer.data());
    TruncateToByteLength(name, FavoriteFileCodePage(info.dataMgr), maxName);
    // A name with control characters could not be shown or typed again.
    const bool control = std::any_of(name.begin(), name.end(),
                                     [](char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); });
    if (name.empty() || control) return false;
    entry.storedName = entry.currentName = name;

    const DWORD listLength = FavoriteFileReadWhole(buffer, [&](char16_t* out, DWORD size) {
        return GetPrivateProfileSectionNamesW(out, size, info.path.c_str());
    });
    if (listLength == 0) return false;
    const std::vector<std::u16string> sections = FavoriteFileSplitList(buffer, listLength);

    CUICmd_Favorite command(info.dataMgr);
    const FeatureList& recorded = command.GetFavoriteFeatureList();
    for (const std::u16string& section : sections) {
        if (section == kFileHeader) continue;
        std::vector<char16_t> lines;
        const DWORD length = FavoriteFileReadWhole(lines, [&](char16_t* out, DWORD size) {
            return GetPrivateProfileSectionW(section.c_str(), out, size, info.path.c_str());
        });
        if (length == 0) return false;
        std::vector<std::pair<std::string, std::u16string>> pairs;
        ParseProfileSection(lines.data(), lines.size(), pairs);
        // A section of lines without "=" holds nothing: as an empty one.
        if (pairs.empty()) return false;
        if (section == kFileComment) {
            std::u16string comment;
            for (std::size_t i = 0; i < pairs.size(); ++i) comment += (i == 0 ? u"" : u"\r\n") + pairs[i].second;
            entry.comment = comment;
            continue;
        }
        const std::string feature = WideToUtf8(section);
        const std::u16string& value = pairs.front().second;
        const bool known = std::find(recorded.begin(), recorded.end(), feature) != recorded.end() ||
                           feature == "Duplex";
        if (!known || !FavoriteFileValueFits(command, info.dataMgr, feature, value)) {
            ++info.droppedSections;
            continue;
        }
        entry.values[feature] = value;
    }
    if (entry.values.find("Duplex") == entry.values.end()) entry.values["Duplex"] = u"None";
    return true;
}

bool CFavoriteFromFile::GetValue(const std::string& feature, std::u16string& value)
{
    const auto found = entry_->values.find(feature);
    if (found == entry_->values.end()) {
        value.clear();
        return false;
    }
    value = found->second;
    return true;
}

void CFavoriteFromFile::RemoveValue(const std::string& feature) { entry_->values.erase(feature); }

}  // namespace Kvpf
