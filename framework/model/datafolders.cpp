// Shared data folder, documents folder and regional paper defaults.
#include "datafolders.h"

#include <algorithm>
#include <array>

#include "dxd/devicedescription.h"
#include "win/nls.h"
#include "win/shell.h"

namespace Kvpf {
namespace {

// The two values of the table's last column; rows 86 and 852 alone carry the second.
constexpr const char* kTaiwan = "Taiwan";
constexpr const char* kGco = "GCO";

// Regional paper defaults, in ascending order of country code.
constexpr std::array<CountrySettings, 68> kCountryTable = {{
    {1, "Inch", kTaiwan},      {2, "Inch", kTaiwan},      {7, "Legal13", kTaiwan},   {20, "Legal13", kTaiwan},
    {27, "Legal13", kTaiwan},  {30, "Legal13", kTaiwan},  {31, "Legal13", kTaiwan},  {32, "Legal13", kTaiwan},
    {33, "Legal13", kTaiwan},  {34, "Legal13", kTaiwan},  {36, "Legal13", kTaiwan},  {39, "Legal13", kTaiwan},
    {40, "Legal13", kTaiwan},  {41, "Legal13", kTaiwan},  {43, "Legal13", kTaiwan},  {44, "Legal13", kTaiwan},
    {45, "Legal13", kTaiwan},  {46, "Legal13", kTaiwan},  {47, "Legal13", kTaiwan},  {48, "Legal13", kTaiwan},
    {49, "Legal13", kTaiwan},  {51, "Legal", kTaiwan},    {52, "Legal", kTaiwan},    {54, "Legal", kTaiwan},
    {55, "Legal", kTaiwan},    {56, "Legal", kTaiwan},    {57, "Legal", kTaiwan},    {58, "Legal", kTaiwan},
    {60, "Kai", kTaiwan},      {61, "Legal13", kTaiwan},  {62, "Kai", kTaiwan},      {63, "Kai", kTaiwan},
    {64, "Legal13", kTaiwan},  {65, "Kai", kTaiwan},      {66, "Kai", kTaiwan},      {81, "Mm", kTaiwan},
    {82, "Kai", kTaiwan},      {84, "Kai", kTaiwan},      {86, "Kai", kGco},         {90, "Legal13", kTaiwan},
    {91, "Legal13", kTaiwan},  {92, "Legal13", kTaiwan},  {212, "Legal13", kTaiwan}, {213, "Legal13", kTaiwan},
    {216, "Legal13", kTaiwan}, {254, "Legal13", kTaiwan}, {263, "Legal13", kTaiwan}, {351, "Legal13", kTaiwan},
    {353, "Legal13", kTaiwan}, {358, "Legal13", kTaiwan}, {359, "Legal13", kTaiwan}, {420, "Legal13", kTaiwan},
    {421, "Legal13", kTaiwan}, {593, "Legal", kTaiwan},   {852, "Kai", kGco},        {886, "Kai", kTaiwan},
    {961, "Legal13", kTaiwan}, {962, "Legal13", kTaiwan}, {963, "Legal13", kTaiwan}, {965, "Legal13", kTaiwan},
    {966, "Legal13", kTaiwan}, {967, "Legal13", kTaiwan}, {968, "Legal13", kTaiwan}, {971, "Legal13", kTaiwan},
    {972, "Legal13", kTaiwan}, {973, "Legal13", kTaiwan}, {974, "Legal13", kTaiwan}, {981, "Legal13", kTaiwan},
}};

// Compares each row with the one before it at compile time. Equal neighbours fail as well as
// falling ones, so a country code entered twice stops the build.
constexpr bool StrictlyAscending()
{
    for (std::size_t i = 1; i < kCountryTable.size(); ++i)
        if (kCountryTable[i - 1].countryCode >= kCountryTable[i].countryCode) return false;
    return true;
}
// FindCountrySettings scans from the top and takes the first match; without repeats that match is
// the only one.
static_assert(StrictlyAscending(), "country table must be in ascending order without repeats");

// The shell folder, or empty when the shell has none.
std::u16string ShellFolder(int csidl)
{
    WCHAR buffer[MAX_PATH] = {};
    // S_OK alone counts as success: S_FALSE, the shell's answer for a valid folder id whose folder
    // does not exist, gives an empty text too.
    if (SHGetFolderPathW(nullptr, csidl, nullptr, 0, buffer) != S_OK) return {};
    // The search for the terminator is bounded by the buffer, so a text that filled it completely
    // would be taken whole, not read past its end.
    return std::u16string(buffer, std::find(buffer, buffer + MAX_PATH, WCHAR{0}));
}

// Adds a backslash and the name together or nothing at all, so a missing or empty text leaves no
// trailing separator in the path.
void AppendFolderText(FolderTextSource& source, std::uint32_t id, std::u16string& path)
{
    std::u16string text;
    if (source.resourceHandler.LookupDxdString(source.description, id, text) && !text.empty())
        path += u"\\" + text;
}

}  // namespace

// The handler is the first member and is built before the others, so its directory comes from the
// parameter, not from the member, which has no value yet. A null description gives an empty
// directory.
FolderTextSource::FolderTextSource(CDeviceDescription_PlugIn* desc, std::uint32_t id)
    : resourceHandler(desc ? desc->GetDirectory() : std::u16string()), description(desc), textId(id)
{
}

std::u16string& GetFavoriteFolderPath(FolderTextSource& source, std::u16string& path)
{
    path = ShellFolder(CSIDL_COMMON_DOCUMENTS);
    AppendFolderText(source, kFolderTextShared, path);
    // The shared name goes in first, so this one becomes its subfolder: id 26106 yields the
    // documents folder, then text 20836, then text 26106.
    if (source.textId != kFolderTextNone) AppendFolderText(source, source.textId, path);
    return path;
}

std::u16string& GetUserDataFolderPath(FolderTextSource& source, std::u16string& path)
{
    path = ShellFolder(CSIDL_PERSONAL);
    // Without a documents folder the path stays empty. Appending the names anyway would give a
    // path starting with a backslash, which Windows takes from the root of the current drive.
    if (path.empty()) return path;
    AppendFolderText(source, kFolderTextShared, path);
    if (source.textId != kFolderTextNone) AppendFolderText(source, source.textId, path);
    return path;
}

std::u16string& GetDocumentsFolderPath(const FolderTextSource&, std::u16string& path)
{
    // Whatever the caller had in the path is replaced, with an empty text if the shell has no such
    // folder.
    path = ShellFolder(CSIDL_PERSONAL);
    return path;
}

const CountrySettings* FindCountrySettings()
{
    // An unreadable country stays 0, which no row has.
    DWORD country = 0;
    // With LOCALE_RETURN_NUMBER the call stores a binary number instead of digits, hence the cast
    // of the DWORD to a text buffer. The size is still counted in characters: 4 bytes / 2 = 2.
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_RETURN_NUMBER | LOCALE_ICOUNTRY, reinterpret_cast<LPWSTR>(&country),
                   sizeof(country) / sizeof(WCHAR));
    for (const CountrySettings& row : kCountryTable)
        if (row.countryCode == static_cast<std::int32_t>(country)) return &row;
    // Callers must be ready for null, as any country code outside the table ends here.
    return nullptr;
}

}  // namespace Kvpf
