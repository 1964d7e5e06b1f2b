/*
 * Decides whether a file is an RGB display or scanner profile from its path and its first
 * kIccReadSize bytes. Check tests the path against the feature's length limit, reads the header
 * and passes it to CheckHeader, which touches no file. The outcome is kept in result_, so after a
 * refusal it tells which test failed.
 */
#include "pages/iccprofilecheck.h"

#include <string>
#include <vector>

#include "idevicemodelmgr.h"
#include "support/convert.h"
#include "support/kvfile.h"

namespace Kvpf {

namespace {

// A four-character signature as the header stores it: big-endian.
constexpr std::uint32_t Signature(const char (&text)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

// No bounds are checked here; CheckHeader tests the count beforehand. The highest offset, 36,
// reads up to byte 39, so kIccReadSize must stay at 40 or more.
std::uint32_t ReadSignature(const unsigned char* bytes, std::size_t offset)
{
    return static_cast<std::uint32_t>(bytes[offset]) << 24 | static_cast<std::uint32_t>(bytes[offset + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 8 | static_cast<std::uint32_t>(bytes[offset + 3]);
}

constexpr std::size_t kClassOffset = 12;
constexpr std::size_t kColourSpaceOffset = 16;
constexpr std::size_t kReferenceOffset = 20;
constexpr std::size_t kSignatureOffset = 36;

std::size_t PathLimit(IDeviceModelMgr* manager, const char* feature)
{
    std::vector<std::string> values;
    if (manager == nullptr || feature == nullptr ||
        manager->GetFeatureAttributeList(feature, "*MaxLength:", values) != S_OK || values.empty())
        return 0;
    std::uint32_t limit = 0;
    return ParseWholeNumber(values.front(), limit) ? limit : 0;
}

}  // namespace

std::int32_t CCommCheckICCProFile::CheckHeader(const unsigned char* bytes, std::size_t count)
{
    if (bytes == nullptr || count < kIccReadSize) return kIccShortRead;
    std::int32_t code = 0;
    const std::uint32_t signature = ReadSignature(bytes, kSignatureOffset);
    // Both signatures are accepted, but the code found here is returned only once the remaining
    // fields pass as well. The first failing test decides the refusal code.
    if (signature == Signature("acsp"))
        code = kIccStandard;
    else if (signature == Signature("nicc"))
        code = kIccOtherSign;
    else
        return kIccBadSignature;
    if (ReadSignature(bytes, kColourSpaceOffset) != Signature("RGB ")) return kIccNotRgbDevice;
    const std::uint32_t reference = ReadSignature(bytes, kReferenceOffset);
    if (reference != Signature("XYZ ") && reference != Signature("Lab ")) return kIccBadReference;
    const std::uint32_t kind = ReadSignature(bytes, kClassOffset);
    if (kind != Signature("mntr") && kind != Signature("scnr")) return kIccNotRgbDevice;
    return code;
}

bool CCommCheckICCProFile::Check()
{
    // A missing limit refuses every path: nothing is known to fit.
    const std::size_t limit = PathLimit(manager_, feature_);
    // The limit is compared with the length in UTF-8 bytes, so a letter outside ASCII counts for
    // two or more.
    const std::string path = path_ != nullptr ? WideToUtf8(path_) : std::string();
    if (path.empty() || path.size() > limit) {
        result_ = kIccBadPath;
        return false;
    }
    result_ = 0;
    CKvFile file;
    if (!file.Open(path_, CKvFile::kRead)) {
        result_ = kIccCannotOpen;
        return false;
    }
    unsigned char header[kIccReadSize] = {};
    const DWORD read = file.Read(header, kIccReadSize);
    file.Close();
    // A shorter file gives a count below kIccReadSize, which CheckHeader turns into kIccShortRead.
    result_ = CheckHeader(header, read);
    return result_ == kIccStandard || result_ == kIccOtherSign;
}

}  // namespace Kvpf
