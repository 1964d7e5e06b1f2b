// One feature's record in a settings store: where its value sits in the
// store's data area, how many bytes it takes and how those bytes encode the
// value's text. PickOne features keep an option number, the others a value
// of their data type (numbers, characters, UTF-16 text or raw bytes).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "dxd/devicedescription.h"
#include "win/types.h"

namespace Kvpf {

// Data type codes of the layout record (low 6 bits of its flags).
enum FeatureDataType : BYTE {
    kTypeChar = 0,
    kTypeShort = 1,
    kTypeLong = 2,
    kTypeFloat = 3,
    kTypeDouble = 4,
    kTypeBool = 5,
    kTypeBit = 6,
    kTypeByte = 7,
    kTypeWord = 8,
    kTypeDword = 9,
    kTypeStr = 10,
};

inline constexpr BYTE kLayoutFlagPickOne = 0x80;
inline constexpr BYTE kLayoutFlagEncrypt = 0x40;
inline constexpr BYTE kLayoutTypeMask = 0x3F;
// CHAR texts are converted in a work area of 1024 bytes.
inline constexpr WORD kMaxCharCount = 1023;

// The 12-byte record of one feature's place and type in a store's data area;
// kept as it is in printer data and packages (little-endian).
#pragma pack(push, 1)
struct FeatureLayoutRecord {
    std::uint32_t nodeIndex = 0;  // the feature's "*Feature:" node
    std::uint16_t count = 0;      // element count
    std::uint16_t offset = 0;     // byte offset in the data area
    std::uint8_t defaultPosition = 0;  // child line of "*DefaultOption:" (or the first "*Option:")
    std::uint8_t dmOrderPosition = 0;  // child line of "*DMOrder:", 0 when none
    std::uint8_t elementSize = 0;
    std::uint8_t flags = 0;
};
#pragma pack(pop)
static_assert(sizeof(FeatureLayoutRecord) == 12);

// The element size and code of a "*DataType:" name; false for another name.
bool LookupDataType(const std::string& name, BYTE& code, BYTE& elementSize);

class CFeatureOnDevmode {
public:
    CFeatureOnDevmode(CDeviceDescription_PlugIn* description, const FeatureLayoutRecord& record);
    CFeatureOnDevmode(const CFeatureOnDevmode&) = delete;
    CFeatureOnDevmode& operator=(const CFeatureOnDevmode&) = delete;
    virtual ~CFeatureOnDevmode() = default;

    virtual bool IsPickOne() const = 0;
    // Text -> the value's bytes in the data area; the bytes stay as they were
    // on failure.
    virtual bool SetValueText(BYTE* area, const char* text) = 0;
    // The value's bytes -> text. The pointer stays valid while the record
    // lives (a BYTE array's text until the next call).
    virtual bool GetValueText(const BYTE* area, const char** text) = 0;

    bool WriteString(BYTE* area, const void* bytes, DWORD count);
    bool WriteReal(BYTE* area, double value);
    bool WriteUnsigned(BYTE* area, std::uint32_t value);
    bool WriteSigned(BYTE* area, std::int32_t value);
    // Clears the whole value, then copies at most its size.
    bool WriteBytes(BYTE* area, const void* bytes, DWORD count);
    bool ReadString(const BYTE* area, void* buffer, DWORD size) const;
    bool ReadReal(const BYTE* area, double& value) const;
    bool ReadUnsigned(const BYTE* area, std::uint32_t& value) const;
    bool ReadSigned(const BYTE* area, std::int32_t& value) const;
    // Clears the buffer, then copies at most the value's size.
    bool ReadBytes(const BYTE* area, void* buffer, DWORD size) const;

    // The whole numbers a value of one number holds: its data type's range.
    // False for a value that is no single whole number (an option, a text,
    // bytes, a real, a switch). SetValueText refuses any other number, and
    // a number that is no time of day for a feature that keeps one.
    bool GetTypeRange(std::int64_t& lowest, std::int64_t& highest) const;
    // GetTypeRange narrowed by the description's "*MinValue:" and
    // "*MaxValue:" (a bound that is no whole number is left out). The
    // settings model checks the feature's range, which its features answer
    // (the core driver's under PostScript for a custom size); a writer that
    // reaches the store without the model checks this one.
    bool GetNumberRange(std::int64_t& lowest, std::int64_t& highest) const;

    void SetText(const std::string& text) { text_ = text; }
    // The text; an empty one is first filled with the description's default.
    const std::string& GetText();

    virtual bool IsEncrypted() const = 0;
    virtual bool IsHexBinary() const = 0;

    void SetState(std::int32_t state) { state_ = state; }
    std::int32_t GetState() const { return state_; }
    bool IsLoaded() const { return state_ != 3; }
    void Invalidate() { state_ = 3; }

    WORD GetCount() const { return record_.count; }
    DWORD GetTotalSize() const { return DWORD{record_.elementSize} * record_.count; }
    WORD GetOffset() const { return record_.offset; }
    BYTE GetDataType() const { return record_.flags & kLayoutTypeMask; }
    const FeatureLayoutRecord& GetRecord() const { return record_; }

protected:
    bool IsSignedType() const;
    bool IsUnsignedType() const;
    // The text as a number within GetTypeRange: digits and a leading '-'
    // only, nothing empty.
    bool ParseNumber(const char* text, std::int64_t& value) const;
    // A feature that keeps a time of day keeps no other number, whichever
    // writer reaches the store (support/timeofday.h); true for the others.
    bool TakesTime(const char* text) const;

    CDeviceDescription_PlugIn* description_;
    FeatureLayoutRecord record_;
    std::int32_t state_ = 3;
    std::string text_;
};

class CFeatureOnDevmode_pickOne : public CFeatureOnDevmode {
public:
    using CFeatureOnDevmode::CFeatureOnDevmode;

    bool IsPickOne() const override { return true; }
    bool SetValueText(BYTE* area, const char* text) override;
    bool GetValueText(const BYTE* area, const char** text) override;
    bool IsEncrypted() const override { return false; }
    bool IsHexBinary() const override { return false; }

private:
    // Option numbers from 1 up; a "*Value:" line sets the number and the
    // options after it go on from there. The first option keeps a number.
    void BuildOptionMap();

    bool mapBuilt_ = false;
    std::map<std::int64_t, const char*> numberToKeyword_;
    std::map<std::string, std::int64_t, std::less<>> keywordToNumber_;
};

class CFeatureOnDevmode_any : public CFeatureOnDevmode {
public:
    using CFeatureOnDevmode::CFeatureOnDevmode;

    bool IsPickOne() const override { return false; }
    bool SetValueText(BYTE* area, const char* text) override;
    bool GetValueText(const BYTE* area, const char** text) override;
    bool IsEncrypted() const override { return (record_.flags & kLayoutFlagEncrypt) != 0; }
    bool IsHexBinary() const override { return GetDataType() == kTypeByte && record_.count > 1; }

private:
    const char* Keep(std::string text) { return texts_.insert(std::move(text)).first->c_str(); }

    std::set<std::string> texts_;
    std::string hexText_;
};

// Orders layout records by the text of their "*DMOrder:" values, compared as
// unsigned bytes; a feature without one sorts as the empty text.
class CompareFeatureOnDevmode {
public:
    explicit CompareFeatureOnDevmode(CDeviceDescription_PlugIn* description) : description_(description) {}
    bool operator()(const FeatureLayoutRecord& a, const FeatureLayoutRecord& b) const;

private:
    const char* OrderText(const FeatureLayoutRecord& record) const;
    CDeviceDescription_PlugIn* description_;
};

}  // namespace Kvpf
