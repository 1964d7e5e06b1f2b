/*
 * Answers device capabilities that come down to one value or one short list. Each class puts its
 * answer in *result through Compute; the resolution and N-up classes also fill the output buffer
 * when there is one. Resolutions and paper extents are gathered from the options on first use and
 * then kept in the object. Collate under PostScript, duplex and staple are derived from current
 * settings, and they differ in what a missing setting means: a default for collate, a failure for
 * the other two.
 */
#include "devcaps/devcap_others.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "devcaps/devcapscache.h"
#include "forms.h"
#include "idevicemodelmgr.h"
#include "win/devcaps.h"
#include "win/littleendian.h"

namespace Kvpf {

namespace {

// Shared by RefreshCache and ReadLongTimeCache, which must use the same entry; it differs from the
// name GetKeyName gives.
constexpr char16_t kCapsResolutionsLongTime[] = u"DC_ENUMRESOLUTIONS_LONGTIME";

struct CapsNamedResolution {
    const char* keyword;
    std::int32_t dpi;
};
constexpr CapsNamedResolution kCapsNamedResolutions[] = {
    {"DPI600", 600}, {"DPI1200", 1200}, {"DPI300", 300}, {"DPI200", 200}};

// The resolution an option keyword names: one of the table's keywords, else
// the first number in it, doubled by "x" ("600dpi", "600x1200dpi"); (0, 0)
// when it has no number.
std::pair<std::int32_t, std::int32_t> CapsResolutionOfKeyword(const std::string& keyword)
{
    // The match is exact and case-sensitive; "dpi600" falls through to the digit scan, which finds
    // 600 as well.
    for (const CapsNamedResolution& named : kCapsNamedResolutions)
        if (keyword == named.keyword) return {named.dpi, named.dpi};
    // Reads the digits at the position and moves past them, so the caller can look at what
    // follows; false when there is no digit.
    const auto readNumber = [&keyword](std::size_t& at, std::int32_t& value) {
        value = 0;
        bool any = false;
        while (at < keyword.size() && std::isdigit(static_cast<unsigned char>(keyword[at]))) {
            // Stops growing at six digits, so the value cannot overflow: "12345678" gives 123456.
            // The remaining digits are still stepped over.
            if (value < 100000) value = value * 10 + (keyword[at] - '0');
            any = true;
            ++at;
        }
        return any;
    };
    std::size_t at = 0;
    while (at < keyword.size() && !std::isdigit(static_cast<unsigned char>(keyword[at]))) ++at;
    std::int32_t x = 0, y = 0;
    if (!readNumber(at, x)) return {0, 0};
    // "600x1200dpi" gives (600, 1200). When no digit follows the "x", as in "600xdpi", the first
    // number serves both directions.
    if (at + 1 < keyword.size() && (keyword[at] == 'x' || keyword[at] == 'X')) {
        ++at;
        if (readNumber(at, y)) return {x, y};
    }
    return {x, x};
}

}  // namespace

bool CDevCap_CollateCaps::Compute(WORD, void*, DWORD, DWORD* result)
{
    *result = 1;
    return true;
}

bool CDevCap_CollateCaps_PS::GetCapability(WORD index, bool compute, void* output, DWORD oldResult, DWORD* result)
{
    // The answer depends on the bound settings: the first attempt gives way.
    if (!compute) return false;
    return CDevCaps::GetCapability(index, compute, output, oldResult, result);
}

// Answers 0 only when all three settings are "False". The defaults matter: an unreadable
// "HardDisk" counts as "True", so with none of the settings readable the answer is 1.
bool CDevCap_CollateCaps_PS::Compute(WORD, void*, DWORD, DWORD* result)
{
    std::string spooling, hardDisk, ramDisk;
    if (!ReadSetting("%MetafileSpooling", spooling)) spooling = "False";
    if (!ReadSetting("HardDisk", hardDisk)) hardDisk = "True";
    if (!ReadSetting("RamDisk", ramDisk)) ramDisk = "False";
    *result = spooling == "False" && hardDisk == "False" && ramDisk == "False" ? 0 : 1;
    return true;
}

bool CDevCap_CollateCaps_PS::ComputeAndStore(WORD index, void* output, DWORD oldResult, DWORD* result, int store)
{
    if (!Compute(index, output, oldResult, result)) return false;
    // Collate has no list, so its 0 or 1 goes where the list capabilities pass their count.
    // Whether storing worked does not change the answer.
    if (cache_ != nullptr) WriteLongTimeCache(index, output, *result, store);
    return true;
}

bool CDevCap_Duplex::Compute(WORD, void*, DWORD, DWORD* result)
{
    std::string duplex;
    // An unreadable setting makes the call fail instead of claiming that there is no duplex unit.
    if (!ReadSetting("DuplexOption", duplex)) return false;
    *result = duplex == "True" ? 1 : 0;
    return true;
}

bool CDevCap_Duplex::GetKeyName(WORD index, std::u16string& name) const
{
    if (index != 7) return false;
    name = u"DC_DUPLEX";
    return true;
}

bool CDevCap_Staple::Compute(WORD, void*, DWORD, DWORD* result)
{
    std::string finisher;
    if (!ReadSetting("Finisher", finisher)) return false;
    *result = finisher == "None" ? 0 : 1;
    return true;
}

bool CDevCap_Staple::GetKeyName(WORD index, std::u16string& name) const
{
    if (index != 30) return false;
    name = u"DC_STAPLE";
    return true;
}

CDevCap_EnumResolutions::CDevCap_EnumResolutions(IDeviceModelMgr* manager, CDevCapsCache* cache)
    : CDevCaps(manager, cache, S_DEVCAP_OUTPUT_FULL_REPLACEMENT)
{
}

bool CDevCap_EnumResolutions::GetKeyName(WORD index, std::u16string& name) const
{
    if (index != 13) return false;
    name = u"DC_ENUMRESOLUTIONS";
    return true;
}

DWORD CDevCap_EnumResolutions::GetDataSize(WORD index, DWORD count) const
{
    // One resolution is two LONG values, 8 bytes, so four resolutions take 32 bytes.
    return index == 13 ? CapsBufferSize(count, 2 * sizeof(LONG)) : 0;
}

bool CDevCap_EnumResolutions::BuildResolutionList()
{
    if (!resolutions_.empty()) return true;
    std::vector<std::string> keywords;
    if (manager_ == nullptr || manager_->EnumOptionsToVector("Resolution", keywords, 0) != S_OK) return false;
    // Each option adds exactly one pair, even (0, 0) for a keyword without a number, so the count
    // equals the number of options.
    for (const std::string& keyword : keywords) resolutions_.push_back(CapsResolutionOfKeyword(keyword));
    return true;
}

// Writes x before y for each entry; the buffer must have room for two LONG values per resolution,
// as no size is passed.
void CDevCap_EnumResolutions::FillResolutions(void* output) const
{
    auto* values = static_cast<LONG*>(output);
    for (const auto& [x, y] : resolutions_) {
        *values++ = x;
        *values++ = y;
    }
}

bool CDevCap_EnumResolutions::Compute(WORD, void* output, DWORD, DWORD* result)
{
    if (!BuildResolutionList()) return false;
    if (output != nullptr) FillResolutions(output);
    *result = static_cast<DWORD>(resolutions_.size());
    return true;
}

// The first Compute, with no output, builds the list and gives the count that sizes the buffer;
// only then can the pairs be written into it. Having no cache counts as success.
bool CDevCap_EnumResolutions::RefreshCache(WORD index, int, bool)
{
    DWORD count = 0;
    if (!Compute(index, nullptr, 0, &count)) return false;
    if (cache_ == nullptr) return true;
    const std::unique_ptr<BYTE[]> buffer = NewStoreBuffer(index, count);
    if (!buffer) return false;
    FillResolutions(buffer.get());
    return cache_->WritePrinterEntry(kCapsResolutionsLongTime, buffer.get(), GetDataSize(index, count), count, false);
}

bool CDevCap_EnumResolutions::ReadLongTimeCache(WORD index, void* output, DWORD, DWORD* result, bool compute)
{
    if (!IsCacheOnly(compute)) return false;
    // Turns a count into bytes by the same rule RefreshCache used when writing, so the two must
    // change together.
    const CapsSizeOfCount sizeOf = [this, index](DWORD count, DWORD& size) {
        size = GetDataSize(index, count);
        return true;
    };
    DWORD length = 0;
    return cache_->ReadPrinterEntry(kCapsResolutionsLongTime, output, sizeOf, length, *result);
}

bool CDevCap_OrientationCaps::Compute(WORD, void*, DWORD, DWORD* result)
{
    *result = 90;
    return true;
}

bool CDevCap_xxxExtentCaps::GetKeyName(WORD index, std::u16string& name) const
{
    if (index == 4) name = u"DC_MINEXTENT";
    else if (index == 5) name = u"DC_MAXEXTENT";
    else return false;
    return true;
}

DWORD CDevCap_xxxExtentCaps::GetDataSize(WORD, DWORD) const
{
    return 4;
}

bool CDevCap_xxxExtentCaps::IsCapsChanged(WORD, int)
{
    return IsFlagOn(kCapsExtentChanged);
}

// Collects the extents once for both indexes; an empty list is taken as not built and is gathered
// again on the next call.
bool CDevCap_xxxExtentCaps::BuildExtentList()
{
    if (!extents_.empty()) return true;
    std::vector<std::string> keywords;
    if (manager_ == nullptr || manager_->EnumOptionsToVector("PaperSize", keywords, 1) != S_OK) return false;
    AddExtentEntries(keywords);
    return true;
}

void CDevCap_xxxExtentCaps::AddExtentEntries(const std::vector<std::string>& keywords)
{
    for (const std::string& keyword : keywords) {
        std::int32_t width = 0, length = 0;
        // Paper sizes without a usable dimension are skipped, so they affect neither the minimum
        // nor the maximum.
        if (GetExtentDimension(keyword, width, length))
            extents_.emplace_back(TenthsOfMillimetre(width), TenthsOfMillimetre(length));
    }
}

bool CDevCap_xxxExtentCaps::GetExtentDimension(const std::string& keyword, std::int32_t& width,
                                               std::int32_t& length) const
{
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    // The attribute must be exactly 8 bytes, the 32-bit width followed by the 32-bit length. On
    // failure width and length keep the caller's values.
    if (manager_->GetOptionAttribute("PaperSize", keyword.c_str(), "PaperDimension", &type, &data, &size) != S_OK ||
        data == nullptr || size != 8)
        return false;
    width = static_cast<std::int32_t>(win::LoadLe32({data, size}, 0));
    length = static_cast<std::int32_t>(win::LoadLe32({data, size}, 4));
    return true;
}

// Width and length are maximised separately, so the result need not be an existing paper. From
// 2100 x 2970 and 2159 x 2794 come width 2159 and length 2970, packed with the length in the high
// half: 2970 * 65536 + 2159 = 194644079. An empty list gives 0.
DWORD CDevCap_xxxExtentCaps::GetMaxExtent() const
{
    std::int32_t width = 0, length = 0;
    for (const auto& [w, l] : extents_) {
        if (w > width) width = w & 0xFFFF;
        if (l > length) length = l & 0xFFFF;
    }
    return static_cast<DWORD>(length) * 65536u + static_cast<DWORD>(width);
}

DWORD CDevCap_xxxExtentCaps::GetMinExtent() const
{
    // Starts at the largest 16-bit value so that smaller papers lower it; an empty list therefore
    // answers 65535 for both. The two papers of the example above give width 2100 and length 2794.
    std::int32_t width = 0xFFFF, length = 0xFFFF;
    for (const auto& [w, l] : extents_) {
        if (w < width) width = w & 0xFFFF;
        if (l < length) length = l & 0xFFFF;
    }
    return static_cast<DWORD>(length) * 65536u + static_cast<DWORD>(width);
}

// The packed extent is delivered in *result alone; output is not written.
bool CDevCap_xxxExtentCaps::Compute(WORD index, void*, DWORD, DWORD* result)
{
    if (!BuildExtentList()) return false;
    if (index == 5) *result = GetMaxExtent();
    else if (index == 4) *result = GetMinExtent();
    return true;
}

bool CDevCap_xxxExtentCaps::ComputeAndStore(WORD index, void* output, DWORD oldResult, DWORD* result, int store)
{
    // Has to run first, since it fills the list from which both extents below are taken.
    const bool computed = Compute(index, output, oldResult, result);
    if (!computed || cache_ == nullptr) return computed;
    // An extent is its result value alone: no "Data" is stored.
    return WriteLongTimeCache(5, nullptr, GetMaxExtent(), store) &&
           WriteLongTimeCache(4, nullptr, GetMinExtent(), store);
}

CDevCap_NupCaps::CDevCap_NupCaps(IDeviceModelMgr* manager, CDevCapsCache* cache)
    : CDevCaps(manager, cache, S_DEVCAP_OUTPUT_FULL_REPLACEMENT)
{
}

bool CDevCap_NupCaps::Compute(WORD, void* output, DWORD, DWORD* result)
{
    *result = 1;
    if (output != nullptr) {
        const DWORD one = 1;
        // A list of one element: *result is its length, and the element itself is the value 1.
        // Copying by bytes asks no particular alignment of the caller's buffer.
        std::memcpy(output, &one, sizeof one);
    }
    return true;
}

bool CDevCap_TrueType::Compute(WORD, void*, DWORD, DWORD* result)
{
    *result = 7;
    return true;
}

}  // namespace Kvpf
