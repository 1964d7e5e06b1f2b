// The rendering plug-in's per-printer values, read from the printer's driver
// data by name with a built-in defaults table behind them. Objects are made
// on the stack for one question and read the printer data again every time.
//
// Data sources: 0 the defaults table, 1 the printer data (a value that is not
// stored answers its default). Any other source is refused and logged.
// Error style: Booleans and numbers; nothing throws.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace Kvpf {

// One entry of the defaults table; the table ends with an entry without name.
struct PDValueDefault {
    const WCHAR* name;
    const void* bytes;
    DWORD size;
};
extern const PDValueDefault PDValueDefaultsTable[];

// The size of the account block the default getter fills.
inline constexpr DWORD kPDAccountBlockSize = 536;

class CKvpsPDValueDefaults {
public:
    explicit CKvpsPDValueDefaults(HANDLE printer) : printer_(printer) {}
    virtual ~CKvpsPDValueDefaults() = default;
    CKvpsPDValueDefaults(const CKvpsPDValueDefaults&) = delete;
    CKvpsPDValueDefaults& operator=(const CKvpsPDValueDefaults&) = delete;

    // Capability tests, one bit of "OEMSupportCapability" each.
    bool IsCapabilityBit1() { return IsCapabilitySupported(1u << 1); }
    bool IsCapabilityBit2() { return IsCapabilitySupported(1u << 2); }
    bool IsCapabilityBit5() { return IsCapabilitySupported(1u << 5); }
    bool IsCapabilityBit6() { return IsCapabilitySupported(1u << 6); }
    bool IsCapabilityBit7() { return IsCapabilitySupported(1u << 7); }
    bool IsCapabilityBit9() { return IsCapabilitySupported(1u << 9); }
    bool IsCapabilityBit11() { return IsCapabilitySupported(1u << 11); }
    bool IsCapabilityBit13() { return IsCapabilitySupported(1u << 13); }
    bool IsCapabilityBit14() { return IsCapabilitySupported(1u << 14); }
    bool IsCapabilityBit15() { return IsCapabilitySupported(1u << 15); }
    bool IsCapabilityBit16() { return IsCapabilitySupported(1u << 16); }
    bool IsCapabilityBit17() { return IsCapabilitySupported(1u << 17); }
    bool IsCapabilityBit10() { return IsCapabilitySupported(1u << 10); }
    bool IsCapabilityBit12() { return IsCapabilitySupported(1u << 12); }
    bool IsCapabilityBit3() { return IsCapabilitySupported(1u << 3); }
    bool IsCapabilityBit19() { return IsCapabilitySupported(1u << 19); }
    bool IsCapabilityBit20() { return IsCapabilitySupported(1u << 20); }
    bool IsCapabilityBit21() { return IsCapabilitySupported(1u << 21); }
    bool IsCapabilityBit22() { return IsCapabilitySupported(1u << 22); }
    bool IsCapabilityBit23() { return IsCapabilitySupported(1u << 23); }
    bool IsCapabilityBit24() { return IsCapabilitySupported(1u << 24); }
    bool IsCapabilityBit25() { return IsCapabilitySupported(1u << 25); }
    bool IsCapabilityBit26() { return IsCapabilitySupported(1u << 26); }
    bool IsCapabilityBit27() { return IsCapabilitySupported(1u << 27); }
    bool IsCapabilityBit28() { return IsCapabilitySupported(1u << 28); }

    // Function tests of word 1 of "OEMEnableFunction".
    bool IsFunction1Enabled(int dataSource) { return IsFunctionEnabled(1, 1, dataSource); }
    bool IsFunction2Enabled(int dataSource) { return IsFunctionEnabled(2, 1, dataSource); }

    // Pairs of getters: the caller's data source, then the object's own.
    DWORD GetSpecifyJobOwner(int dataSource);
    DWORD GetSpecifyJobOwner() { return GetSpecifyJobOwner(dataSource_); }
    bool GetJobOwnerName(void* buffer, DWORD size, int dataSource);
    bool GetJobOwnerName(void* buffer, DWORD size) { return GetJobOwnerName(buffer, size, dataSource_); }
    bool GetJobOwnerPassword(void* buffer, DWORD size, int dataSource);
    bool GetJobOwnerPassword(void* buffer, DWORD size) { return GetJobOwnerPassword(buffer, size, dataSource_); }
    bool GetSecurePrintUserName(void* buffer, DWORD size, int dataSource);
    bool GetSecurePrintUserName(void* buffer, DWORD size) { return GetSecurePrintUserName(buffer, size, dataSource_); }
    bool GetSecurePrintPIN(void* buffer, DWORD size, int dataSource);
    bool GetSecurePrintPIN(void* buffer, DWORD size) { return GetSecurePrintPIN(buffer, size, dataSource_); }
    bool IsJobAccountEnabled(int dataSource);
    bool IsJobAccountEnabled() { return IsJobAccountEnabled(dataSource_); }
    DWORD GetJobAccountMode(int dataSource);
    DWORD GetJobAccountMode() { return GetJobAccountMode(dataSource_); }
    // The account block's default, nothing read: flags 28, every text empty.
    // False without a buffer.
    bool GetDefaultAccountBlock(BYTE* block);
    bool GetPrinterID(void* buffer, DWORD size, int dataSource);
    bool GetPrinterID(void* buffer, DWORD size) { return GetPrinterID(buffer, size, dataSource_); }
    DWORD GetJobAccountDefault(int dataSource);
    DWORD GetJobAccountDefault() { return GetJobAccountDefault(dataSource_); }
    bool IsFunction4Enabled(int dataSource) { return IsFunctionEnabled(4, 1, dataSource); }
    bool GetCommunityName(void* buffer, DWORD size, int dataSource);
    bool GetCommunityName(void* buffer, DWORD size) { return GetCommunityName(buffer, size, dataSource_); }
    bool GetUserEntrySubPath(void* buffer, DWORD size, int dataSource);
    bool GetUserEntrySubPath(void* buffer, DWORD size) { return GetUserEntrySubPath(buffer, size, dataSource_); }

    // The bidi program's values (the caller's data source only).
    DWORD GetBidiLink(int dataSource);
    bool GetBidiDeviceAddress(void* buffer, DWORD size, int dataSource);
    bool GetBidiCommunityString(void* buffer, DWORD size, int dataSource);
    bool GetBidiDataFileName(void* buffer, DWORD size, int dataSource);
    bool GetBidiHelpFileID(void* buffer, DWORD size, int dataSource);
    DWORD GetBidiPollingInterval(int dataSource);
    bool GetBidiMarrowFileName(void* buffer, DWORD size, int dataSource);
    DWORD GetBidiReferenceCounter(int dataSource);

    // The favourites are not kept in the printer data: both getters clear
    // the caller's buffers and answer false.
    bool GetFavoriteUserIndex(void* buffer, DWORD size);
    bool GetFavoriteEntry(std::uint16_t index, void* name, DWORD nameSize, void* value, DWORD valueSize);

    bool GetLastCheckedPort(void* buffer, DWORD size, int dataSource);
    bool GetLastCheckedPort(void* buffer, DWORD size) { return GetLastCheckedPort(buffer, size, dataSource_); }
    bool GetNetAddress(void* buffer, DWORD size, int dataSource);
    bool GetNetAddress(void* buffer, DWORD size) { return GetNetAddress(buffer, size, dataSource_); }
    bool GetMailAddress(void* buffer, DWORD size, int dataSource);
    bool GetMailAddress(void* buffer, DWORD size) { return GetMailAddress(buffer, size, dataSource_); }
    bool GetOutputDest(void* buffer, DWORD size, int dataSource);
    bool GetOutputDest(void* buffer, DWORD size) { return GetOutputDest(buffer, size, dataSource_); }

    // Data source 0: the first table entry of the exact name whose size fits
    // the buffer is copied (the rest of the buffer left as it was).
    virtual bool GetValue(const WCHAR* name, void* buffer, DWORD size, int dataSource);
    // The defaults have no capabilities and no functions.
    virtual bool IsCapabilitySupported(DWORD) { return false; }
    virtual bool IsFunctionEnabled(DWORD, int, int) { return false; }

    int DataSource() const { return dataSource_; }

protected:
    // A 32-bit value read into a number that starts at `start`.
    DWORD ReadNumber(const WCHAR* name, int dataSource, DWORD start);

    HANDLE printer_;
    // 0 defaults table, 1 printer data.
    int dataSource_ = 0;
};

class CKvpsPDValue : public CKvpsPDValueDefaults {
public:
    explicit CKvpsPDValue(HANDLE printer) : CKvpsPDValueDefaults(printer) { dataSource_ = 1; }

    // Data source 1: the printer data; a value that is not stored (or a
    // printer the spooler rejects) answers its default; a stored value larger
    // than the buffer answers false and is logged.
    bool GetValue(const WCHAR* name, void* buffer, DWORD size, int dataSource) override;
    // The first word of "OEMSupportCapability" from the printer data.
    bool IsCapabilitySupported(DWORD mask) override;
    // Word `word` (1 to 4) of "OEMEnableFunction"; another word is logged
    // and answers false.
    bool IsFunctionEnabled(DWORD mask, int word, int dataSource) override;

    // "OEMDisablePSFeatures" read straight from the printer data (a missing
    // value reads 0): true when bit 0 or bit 31 is set (unbuffered mode).
    bool IsPSFeaturesDisabled();
};

}  // namespace Kvpf
