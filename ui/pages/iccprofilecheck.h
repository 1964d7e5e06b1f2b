// The check of a colour-profile file before it becomes the monitor or the
// input-image profile: the path must fit the feature's "*MaxLength:" (bytes
// of its UTF-8 form), the file must be readable, and its ICC header must
// describe an RGB profile of a monitor or a scanner. Only the 128-byte
// header is examined; 132 bytes are read and nothing past them.
#pragma once

#include <cstdint>
#include <string>

namespace Kvpf {

class IDeviceModelMgr;

// Result codes of the check.
inline constexpr std::int32_t kIccStandard = 1;      // "acsp"
inline constexpr std::int32_t kIccOtherSign = 2;     // "nicc"
inline constexpr std::int32_t kIccCannotOpen = -2;
inline constexpr std::int32_t kIccShortRead = -3;
inline constexpr std::int32_t kIccBadSignature = -5;
inline constexpr std::int32_t kIccNotRgbDevice = -6;
inline constexpr std::int32_t kIccBadReference = -7;
inline constexpr std::int32_t kIccBadPath = -10;

// The bytes read of a profile.
inline constexpr unsigned kIccReadSize = 132;

class CCommCheckICCProFile {
public:
    CCommCheckICCProFile(const char* feature, const char16_t* path, IDeviceModelMgr* manager)
        : feature_(feature), path_(path), manager_(manager)
    {
    }
    virtual ~CCommCheckICCProFile() = default;

    // True when the file passes; the result code stays in the object.
    bool Check();
    std::int32_t GetResult() const { return result_; }

    // The header tests over the bytes read (at most kIccReadSize are looked
    // at): the result code, 1 or 2 when the profile is accepted.
    static std::int32_t CheckHeader(const unsigned char* bytes, std::size_t count);

private:
    const char* feature_;
    const char16_t* path_;
    IDeviceModelMgr* manager_;
    std::int32_t result_ = 0;
};

}  // namespace Kvpf
