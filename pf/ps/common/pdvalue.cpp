/*
 * Answers questions about a printer by value name, from a built-in table of defaults or from the
 * data the spooler keeps for the printer. The getters hand a name and a data source to the virtual
 * GetValue, so the object's class decides where the read goes: the base class knows the table
 * alone, while CKvpsPDValue asks the spooler for source 1 and falls back to the table when the
 * value can't be read. Nothing is cached. Sizes are in bytes throughout, including those of wide
 * text.
 */
#include "common/pdvalue.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "support/levellog.h"
#include "win/spooler.h"

namespace Kvpf {

namespace {

constexpr WCHAR kEmptyText[1] = {0};
constexpr BYTE kZero16[16] = {};
constexpr DWORD kSpecifyJobOwnerDefault = 7;
// Eleven characters and the terminator make 12 elements, or 24 bytes, which is the size its table
// entry gives; a change of the text must change both numbers.
constexpr WCHAR kUnknownUser[12] = u"UnknownUser";
constexpr DWORD kZeroNumber = 0;
constexpr DWORD kNoCapabilities[4] = {0, 0, 0, 0};
// With this default, a mask of 2 on word 1 finds its bit set, while masks 1 and 4 find nothing.
constexpr DWORD kEnabledFunctions[4] = {2, 0, 0, 0};
constexpr DWORD kJobAccountMode = 1;
constexpr BYTE kByteOne = 1;

// Room for the longest name built from a 16-bit index: "Favorite\UserSel65535\Value" is 27
// characters plus the terminator.
constexpr std::size_t kFavoriteNameCapacity = 64;

// Counts characters, not bytes, without the terminator. The text must not be null.
std::size_t WideLength(const WCHAR* text)
{
    std::size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

// Exact and case-sensitive. The lengths are compared first, so memcmp never runs past the shorter
// text.
bool SameName(const WCHAR* a, const WCHAR* b)
{
    const std::size_t n = WideLength(a);
    return n == WideLength(b) && std::memcmp(a, b, n * sizeof(WCHAR)) == 0;
}

void Clear(void* buffer, DWORD size)
{
    if (buffer != nullptr && size != 0) std::memset(buffer, 0, size);
}

}  // namespace

// Each size must match the bytes behind its pointer, since the lookup copies that many without
// further checks. The entry with the null name stops the search and has to stay last. A name with
// a backslash is matched as one whole string, not as a path.
const PDValueDefault PDValueDefaultsTable[] = {
    {u"OEMLastCheckedPort", kEmptyText, 2},
    {u"OEMPrinterID", kEmptyText, 2},
    {u"OEMSecurePrintUserName", kZero16, 16},
    {u"OEMSecurePrintPIN", kZero16, 16},
    {u"OEMSpecifyJobOwner", &kSpecifyJobOwnerDefault, 4},
    {u"OEMJobOwnerName", kUnknownUser, 24},
    {u"OEMJobOwnerPassword", kEmptyText, 2},
    {u"OEMNetAddress", kEmptyText, 2},
    {u"OEMDisablePSFeatures", &kZeroNumber, 4},
    {u"OEMSupportCapability", kNoCapabilities, 16},
    {u"OEMEnableFunction", kEnabledFunctions, 16},
    {u"OEMJobAccountMode", &kJobAccountMode, 4},
    {u"OEMJobAccountStatus", &kByteOne, 1},
    {u"OEMJobAccountDefault", &kZeroNumber, 4},
    {u"OEMMailAddress", kEmptyText, 2},
    {u"SupportJobOwnerTool", &kByteOne, 1},
    {u"OEMCommunityName", kEmptyText, 2},
    {u"UserEntrySubPath", kEmptyText, 2},
    {u"Printer Bidi\\BidiLink", &kZeroNumber, 4},
    {u"Printer Bidi\\DeviceAddress", kEmptyText, 2},
    {u"Printer Bidi\\SNMPCNString", kEmptyText, 2},
    {u"Printer Bidi\\DataFileName", kEmptyText, 2},
    {u"Printer Bidi\\HelpFileID", kEmptyText, 2},
    {u"Printer Bidi\\PollingInterval", &kZeroNumber, 4},
    {u"Printer Bidi\\MarrowFileName", kEmptyText, 2},
    {u"Printer Bidi\\ReferenceCounter", &kZeroNumber, 4},
    {u"OEMOutputDest", kEmptyText, 2},
    {nullptr, nullptr, 0},
};

// --- CKvpsPDValueDefaults.

bool CKvpsPDValueDefaults::GetValue(const WCHAR* name, void* buffer, DWORD size, int dataSource)
{
    if (dataSource != 0 || name == nullptr || buffer == nullptr) return false;
    for (const PDValueDefault* entry = PDValueDefaultsTable; entry->name != nullptr; ++entry) {
        // An entry too large for the buffer is passed over, not cut short: "OEMJobOwnerName" needs
        // 24 bytes, so a 20-byte buffer gets false and stays untouched.
        if (!SameName(entry->name, name) || entry->size > size) continue;
        std::memcpy(buffer, entry->bytes, entry->size);
        return true;
    }
    return false;
}

// The result of the read is ignored on purpose: a refused read leaves `start` as the answer.
// `start` also supplies the upper bytes when the value is shorter than four bytes. The one-byte
// default of "OEMJobAccountStatus" replaces only the lowest byte on little-endian Windows, so a
// start of 0 gives 1.
DWORD CKvpsPDValueDefaults::ReadNumber(const WCHAR* name, int dataSource, DWORD start)
{
    DWORD value = start;
    GetValue(name, &value, sizeof(value), dataSource);
    return value;
}

DWORD CKvpsPDValueDefaults::GetSpecifyJobOwner(int dataSource)
{
    DWORD value = 2;
    // Two different fallbacks meet here: a value that is not stored gives the table's 7, while 2
    // is the answer when the read itself fails, as for an unknown data source or a stored value
    // larger than four bytes.
    if (!GetValue(u"OEMSpecifyJobOwner", &value, sizeof(value), dataSource)) return 2;
    return value;
}
bool CKvpsPDValueDefaults::GetJobOwnerName(void* buffer, DWORD size, int dataSource)
{
    return GetValue(u"OEMJobOwnerName", buffer, size, dataSource);
}
bool CKvpsPDValueDefaults::GetJobOwnerPassword(void* buffer, DWORD size, int dataSource)
{
    return GetValue(u"OEMJobOwnerPassword", buffer, size, dataSource);
}
bool CKvpsPDValueDefaults::GetSecurePrintUserName(void* buffer, DWORD size, int dataSource)
{
    // The default takes 16 bytes, unlike the two-byte text defaults, so a smaller buffer gets
    // false when the table has to answer.
    return GetValue(u"OEMSecurePrintUserName", buffer, size, dataSource);
}
bool CKvpsPDValueDefaults::GetSecurePrintPIN(void* buffer, DWORD size, int dataSource)
{
    return GetValue(u"OEMSecurePrintPIN", buffer, size, dataSource);
}
bool CKvpsPDValueDefaults::IsJobAccountEnabled(int dataSource)
{
    return ReadNumber(u"OEMJobAccountStatus", dataSource, 0) != 0;
}
DWORD CKvpsPDValueDefaults::GetJobAccountMode(int dataSource)
{
    return ReadNumber(u"OEMJobAccountMode", dataSource, 0);
}
// The caller must provide at least kPDAccountBlockSize (536) bytes, as no size is passed to check
// against.
bool CKvpsPDValueDefaults::GetDefaultAccountBlock(BYTE* block)
{
    if (block == nullptr) return false;
    std::memset(block, 0, kPDAccountBlockSize);
    const DWORD flags = 28;
    // Copied bytewise because a BYTE pointer promises no alignment for a DWORD. The flags fill the
    // first four bytes; 28 is 0x1C, so bits 2, 3 and 4 are set.
    std::memcpy(block, &flags, sizeof(flags));
    return true;
}
bool CKvpsPDValueDefaults::GetPrinterID(void* buffer, DWORD size, int dataSource)
{
    return GetValue(u"OEMPrinterID", buffer, size, dataSource);
}
DWORD CKvpsPDValueDefaults::GetJobAccountDefault(int dataSource)
{
    return ReadNumber(u"OEMJobAccountDefault", dataSource, 0);
}
bool CKvpsPDValueDefaults::GetCommunityName(void* buffer, DWORD size, int dataSource)
{
    return GetValue(u"OEMCommunityName", buffer, size, dataSource);
}
bool CKvpsPDValueDefaults::GetUserEntrySubPath(void* buffer, DWORD size, int dataSource)
{
    return GetValue(u"UserEntrySubPath", buffer, size, dataSource);
}

DWORD CKvpsPDValueDefaults::GetBidiLink(int dataSource)
{
    return ReadNumber(u"Printer Bidi\\BidiLink", dataSource, 0);
}
bool CKvpsPDValueDefaults::GetBidiDeviceAddress(void* buffer, DWORD size, int dataSource)
{
    return GetValue(u"Printer Bidi\\DeviceAddress", buffer, size, dataSource);
}
bool CKvpsPDValueDefaults::GetBidiCommunityString(void* buffer, DWORD size, int dataSource)
{
    return GetValue(u"Printer Bidi\\SNMPCNString", buffer, size, dataSource);
}
bool CKvpsPDValueDefaults::GetBidiDataFileName(void* buffer, DWORD size, int dataSource)
{
    return GetValue(u"Printer Bidi\\DataFileName", buffer, size, dataSource);
}
bool CKvpsPDValueDefaults::GetBidiHelpFileID(void* buffer, DWORD size, int dataSource)
{
    return GetValue(u"Printer Bidi\\HelpFileID", buffer, size, dataSource);
}
DWORD CKvpsPDValueDefaults::GetBidiPollingInterval(int dataSource)
{
    return ReadNumber(u"Printer Bidi\\PollingInterval", dataSource, 0);
}
bool CKvpsPDValueDefaults::GetBidiMarrowFileName(void* buffer, DWORD size, int dataSource)
{
    return GetValue(u"Printer Bidi\\MarrowFileName", buffer, size, dataSource);
}
DWORD CKvpsPDValueDefaults::GetBidiReferenceCounter(int dataSource)
{
    return ReadNumber(u"Printer Bidi\\ReferenceCounter", dataSource, 0);
}

// The favourites live in the user's settings, not in a data source of this
// object: the read (source 2) is refused, and the answer says so instead of
// handing back empty buffers as if they were the stored values.
bool CKvpsPDValueDefaults::GetFavoriteUserIndex(void* buffer, DWORD size)
{
    // Clearing comes first because a refused read writes nothing to the buffer.
    Clear(buffer, size);
    return GetValue(u"Favorite\\UserIndex", buffer, size, 2);
}
// Name and value are handled in turn, and a null buffer skips its part, so a caller may ask for
// just one of them.
bool CKvpsPDValueDefaults::GetFavoriteEntry(std::uint16_t index, void* name, DWORD nameSize, void* value,
                                            DWORD valueSize)
{
    char narrow[kFavoriteNameCapacity];
    bool ok = true;
    for (int part = 0; part < 2; ++part) {
        void* buffer = part == 0 ? name : value;
        const DWORD size = part == 0 ? nameSize : valueSize;
        if (buffer == nullptr) continue;
        Clear(buffer, size);
        // The index is padded to at least two digits: 3 gives "Favorite\UserSel03\Name", and 123
        // keeps all three.
        std::snprintf(narrow, sizeof(narrow), "Favorite\\UserSel%02u\\%s", static_cast<unsigned>(index),
                      part == 0 ? "Name" : "Value");
        // Widening character by character is enough because the built name is plain ASCII.
        const std::u16string wide(narrow, narrow + std::strlen(narrow));
        // GetValue stands before `ok` so that it still runs for the second part after the first
        // has failed.
        ok = GetValue(wide.c_str(), buffer, size, 2) && ok;
    }
    // With both buffers null the loop leaves `ok` true, so the second test is what turns that call
    // into false.
    return ok && (name != nullptr || value != nullptr);
}

bool CKvpsPDValueDefaults::GetLastCheckedPort(void* buffer, DWORD size, int dataSource)
{
    return GetValue(u"OEMLastCheckedPort", buffer, size, dataSource);
}
bool CKvpsPDValueDefaults::GetNetAddress(void* buffer, DWORD size, int dataSource)
{
    return GetValue(u"OEMNetAddress", buffer, size, dataSource);
}
bool CKvpsPDValueDefaults::GetMailAddress(void* buffer, DWORD size, int dataSource)
{
    return GetValue(u"OEMMailAddress", buffer, size, dataSource);
}
bool CKvpsPDValueDefaults::GetOutputDest(void* buffer, DWORD size, int dataSource)
{
    return GetValue(u"OEMOutputDest", buffer, size, dataSource);
}

// --- CKvpsPDValue.

bool CKvpsPDValue::GetValue(const WCHAR* name, void* buffer, DWORD size, int dataSource)
{
    // The qualified call goes straight to the table lookup; an unqualified one would dispatch back
    // to this override and recurse without end.
    if (dataSource == 0) return CKvpsPDValueDefaults::GetValue(name, buffer, size, 0);
    if (dataSource != 1) {
        Kvps::DebugLogPrintf(Kvps::kLogError, __FILE__, __LINE__, "", "Invalid DataSource type(%d).", dataSource);
        return false;
    }
    if (name == nullptr || buffer == nullptr) return false;
    DWORD type = 0;
    DWORD needed = 0;
    const DWORD status =
        GetPrinterDataW(printer_, name, &type, static_cast<LPBYTE>(buffer), size, &needed);
    // The stored bytes are handed over as they are: neither the type nor the length reaches the
    // caller, and a value shorter than the buffer counts as a success.
    if (status == ERROR_SUCCESS) return true;
    // A stored value that doesn't fit is not replaced by its default, so the caller can't mistake
    // the default for the printer's own setting.
    if (status == ERROR_MORE_DATA) {
        Kvps::DebugLogPrintf(Kvps::kLogError, __FILE__, __LINE__, "", "Insufficient buffer size more than %d.",
                             static_cast<int>(needed));
        return false;
    }
    // Any other spooler error ends here, a rejected printer handle as well as a missing value. The
    // default must still fit the buffer, or the answer is false.
    return CKvpsPDValueDefaults::GetValue(name, buffer, size, 0);
}

// Reads source 1 whatever the object's own source is. The words start at zero, so a failed read
// supports nothing. With several bits in the mask, one match is enough.
bool CKvpsPDValue::IsCapabilitySupported(DWORD mask)
{
    DWORD words[4] = {0, 0, 0, 0};
    GetValue(u"OEMSupportCapability", words, sizeof(words), 1);
    return (words[0] & mask) != 0;
}

bool CKvpsPDValue::IsFunctionEnabled(DWORD mask, int word, int dataSource)
{
    // Slots count from 1, so slot 1 is words[0]; the check keeps the index below within the four
    // words.
    if (word < 1 || word > 4) {
        Kvps::DebugLogPrintf(Kvps::kLogError, __FILE__, __LINE__, "", "Invalid slot no = %d.", word);
        return false;
    }
    DWORD words[4] = {0, 0, 0, 0};
    GetValue(u"OEMEnableFunction", words, sizeof(words), dataSource);
    return (words[word - 1] & mask) != 0;
}

// Goes to the spooler directly instead of through GetValue, so neither the defaults table nor the
// log is involved, and any failure, an oversized value included, answers false.
bool CKvpsPDValue::IsPSFeaturesDisabled()
{
    DWORD value = 0;
    DWORD type = 0;
    DWORD needed = 0;
    if (GetPrinterDataW(printer_, u"OEMDisablePSFeatures", &type, reinterpret_cast<LPBYTE>(&value), sizeof(value),
                        &needed) != ERROR_SUCCESS)
        return false;
    // The mask joins bit 31 and bit 0: 1 and 0x80000000 both give true, while 2 gives false.
    return (value & 0x80000001u) != 0;
}

}  // namespace Kvpf
