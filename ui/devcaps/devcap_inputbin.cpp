/*
 * Answers the two paper-source capabilities, bin numbers (6) and bin names (12), from the single
 * list bins_, so both answers agree in count and order. Compute builds that list through
 * BuildBinList and the virtual CollectBins, then FillOutput writes it in the layout the index asks
 * for. The Unidrv path merges a form-source entry, the option bins and the emulation pairs, and
 * takes hidden bins out last. The PostScript class replaces the collecting and the numbering;
 * there coreSources_ must be filled before GetBinId can find anything.
 */
#include "devcaps/devcap_inputbin.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "csthandler.h"
#include "devcaps/devcapscache.h"
#include "devicemodelmgr.h"
#include "spooler/driverinfo.h"
#include "support/convert.h"
#include "win/devcaps.h"
#include "win/memory.h"

namespace Kvpf {

namespace {

constexpr char kCapsBinFeature[] = "InputBin";
constexpr WORD kCapsFormSourceBin = 15;  // DMBIN_FORMSOURCE
constexpr std::int32_t kCapsFirstCoreBin = 256;  // DMBIN_USER
constexpr std::int32_t kCapsActionHide = 9;

// "0x"/"0X" hexadecimal or decimal digits, nothing else; a larger number
// is taken as the largest bin number.
bool ParseCapsBinNumber(const std::string& text, std::int32_t& value)
{
    std::uint64_t number = 0;
    if (!ParseWholeNumber(text, number, kBaseHexPrefixed)) return false;
    // Limited while still 64 bits wide: 4294967296 cast directly would turn into 0, but limited
    // first it becomes 2147483647, which the callers' 0xFFFF mask makes 65535.
    value = static_cast<std::int32_t>(std::min<std::uint64_t>(number, std::numeric_limits<std::int32_t>::max()));
    return true;
}

void CopyCapsBinName(const std::u16string& name, char16_t* slot)
{
    // At most 23 characters are copied, so a 30-character name loses its last 7 and the slot still
    // ends in a terminator. Characters behind the terminator are left as they were.
    const std::size_t n = std::min<std::size_t>(name.size(), kCapsBinNameLength - 1);
    std::memcpy(slot, name.data(), n * sizeof(char16_t));
    slot[n] = 0;
}

struct CapsGlobalPairsFree {
    void operator()(DmeBinPair* pairs) const { GlobalFree(pairs); }
};

}  // namespace

CDevCap_InputBinCaps::CDevCap_InputBinCaps(IDeviceModelMgr* manager, CDevCapsCache* cache)
    : CDevCaps(manager, cache, S_DEVCAP_OUTPUT_FULL_REPLACEMENT)
{
}

bool CDevCap_InputBinCaps::GetKeyName(WORD index, std::u16string& name) const
{
    if (index == 6) name = u"DC_BINS";
    else if (index == 12) name = u"DC_BINNAMES";
    else return false;
    return true;
}

DWORD CDevCap_InputBinCaps::GetDataSize(WORD index, DWORD count) const
{
    // A bin takes 2 bytes in the number list and 48 in the name list (24 characters of 2 bytes).
    if (index == 6) return CapsBufferSize(count, sizeof(WORD));
    if (index == 12) return CapsBufferSize(count, kCapsBinNameLength * sizeof(char16_t));
    return 0;
}

bool CDevCap_InputBinCaps::IsCapsChanged(WORD, int)
{
    return IsFlagOn(kCapsInputBinsChanged);
}

// A null output asks for the count alone. Otherwise the buffer must hold all of bins_, because
// FillOutput is told no size. *result stays untouched on failure.
bool CDevCap_InputBinCaps::Compute(WORD index, void* output, DWORD, DWORD* result)
{
    if (!BuildBinList()) return false;
    if (output != nullptr) FillOutput(index, output);
    *result = static_cast<DWORD>(bins_.size());
    return true;
}

bool CDevCap_InputBinCaps::BuildBinList()
{
    // An empty list counts as not yet built, so a failed or empty collection is tried again on the
    // next call. A filled list is kept for the life of the object.
    if (!bins_.empty()) return true;
    std::vector<std::string> keywords;
    if (manager_ == nullptr || manager_->EnumOptionsToVector(kCapsBinFeature, keywords, 0) != S_OK) return false;
    CollectBins(keywords, bins_);
    return true;
}

void CDevCap_InputBinCaps::CollectBins(const std::vector<std::string>& keywords, std::vector<CapsBinEntry>& bins)
{
    // Comes first, while the list is still empty, so that the form source leads the answer.
    AddFormSourceEntry(bins);
    const std::vector<DmeBinPair> pairs = ReadDevmodeEmulation();
    std::vector<CapsBinEntry> working;
    for (const std::string& keyword : keywords) {
        std::int32_t id = 0;
        std::u16string name;
        // An option lacking either a usable number or a display name is left out. Numbers are cut
        // to 16 bits, the width of a DC_BINS element.
        if (GetBinId(keyword, id) && manager_->GetOptionDisplayNameW(kCapsBinFeature, keyword, name))
            working.push_back({static_cast<WORD>(id & 0xFFFF), name});
    }
    if (pairs.empty())
        bins.insert(bins.end(), working.begin(), working.end());
    else
        ApplyDevmodeEmulation(pairs, working, bins);
    // Must follow the merging: it compares final numbers, so it also covers entries that emulation
    // has added.
    RemoveHiddenBins(bins);
}

void CDevCap_InputBinCaps::AddFormSourceEntry(std::vector<CapsBinEntry>& bins) const
{
    std::string method;
    if (!ReadSetting("PaperTraySelectionMethod", method) || method != "Application") return;
    std::u16string name;
    // A missing display name leaves the name empty but keeps the entry, as the number is still
    // needed for DC_BINS.
    if (!manager_->GetOptionDisplayNameW("DefaultSource", "FormSource", name)) name.clear();
    bins.push_back({kCapsFormSourceBin, name});
}

std::vector<DmeBinPair> CDevCap_InputBinCaps::ReadDevmodeEmulation() const
{
    std::vector<DmeBinPair> result;
    const DmeProfile* profile = nullptr;
    // Declared at function level because profile may point into it until the pairs have been read;
    // it is used only when the manager supplies no profile of its own.
    ScopedDmeProfile temporary;
    if (auto* full = dynamic_cast<CDeviceModelMgr*>(manager_); full != nullptr && full->GetDmeProfile() != nullptr)
        profile = full->GetDmeProfile()->get();
    if (profile == nullptr) {
        const std::u16string cfg = FindDependentFile(manager_->GetPrinterHandle(), u".cfg");
        if (!cfg.empty()) temporary.reset(LoadDmeProfile(cfg.c_str()));
        profile = temporary.get();
    }
    if (profile == nullptr || profile->enabled == 0) return result;
    std::string emulation;
    if (manager_->GetOptionA("DevmodeEmulation", emulation) != S_OK || emulation != "On") return result;
    DWORD count = 0;
    DmeBinPair* raw = nullptr;
    const int status = GetDmeBinMap(profile, 0, count, raw);
    // Takes ownership before the status is examined, so each return below frees the array with
    // GlobalFree.
    std::unique_ptr<DmeBinPair, CapsGlobalPairsFree> pairs(raw);
    if (status != kDmeOk || count == 0 || !pairs) return result;
    result.assign(pairs.get(), pairs.get() + count);
    return result;
}

bool CDevCap_InputBinCaps::GetBinId(const std::string& keyword, std::int32_t& id) const
{
    std::vector<std::string> values;
    // Only the first "*DdmMap:" value counts; an option without one, or with one that is not a
    // whole number, has no bin number.
    return manager_->GetOptionAttributeList(kCapsBinFeature, keyword, "*DdmMap:", values) == S_OK && !values.empty() &&
           ParseCapsBinNumber(values.front(), id);
}

// A bin whose number is some pair's `from` gives up its own entry, and that number is listed again
// with the name of the `to` bin. With bins 256 "Upper" and 257 "Lower" and a pair from 256 to 257,
// the result is 257 "Lower", then 256 "Lower".
void CDevCap_InputBinCaps::ApplyDevmodeEmulation(const std::vector<DmeBinPair>& pairs,
                                                 const std::vector<CapsBinEntry>& working,
                                                 std::vector<CapsBinEntry>& bins)
{
    const auto emulated = [&pairs](WORD id) {
        return std::any_of(pairs.begin(), pairs.end(),
                           [id](const DmeBinPair& pair) { return static_cast<WORD>(pair.from & 0xFFFF) == id; });
    };
    for (const CapsBinEntry& entry : working)
        if (!emulated(entry.id)) bins.push_back(entry);
    for (const DmeBinPair& pair : pairs) {
        // Searches working rather than bins, so an entry dropped above can still lend its name:
        // pairs 1 to 2 and 2 to 1 swap the names of both bins. A `to` that is not found adds
        // nothing.
        const auto source = std::find_if(working.begin(), working.end(), [&pair](const CapsBinEntry& entry) {
            return std::int32_t{entry.id} == pair.to;
        });
        if (source != working.end()) bins.push_back({static_cast<WORD>(pair.from & 0xFFFF), source->name});
    }
}

// Works by number, so every entry sharing a hidden option's number goes. Without a constraint
// handler, or when collecting the constraints fails, the list stays whole.
void CDevCap_InputBinCaps::RemoveHiddenBins(std::vector<CapsBinEntry>& bins) const
{
    std::unique_ptr<CCstHandler> constraints = CCstHandler::Create(manager_->GetDeviceDescription(), manager_);
    if (!constraints) return;
    CCstOptionsInfo constrained;
    if (!constraints->CollectConstrainedOptions(kCapsBinFeature, constrained)) return;
    std::vector<WORD> hidden;
    for (const auto& item : constrained.GetItems()) {
        std::int32_t id = 0;
        // GetBinId is virtual: under the PostScript core the hidden options are resolved to the
        // core's numbers, matching the entries they are compared with.
        if (item.code == kCapsActionHide && GetBinId(item.option, id)) hidden.push_back(static_cast<WORD>(id & 0xFFFF));
    }
    std::erase_if(bins, [&hidden](const CapsBinEntry& entry) {
        return std::find(hidden.begin(), hidden.end(), entry.id) != hidden.end();
    });
}

void CDevCap_InputBinCaps::FillOutput(WORD index, void* output) const
{
    if (output == nullptr) return;
    if (index == 6) FillBinIds(output);
    else if (index == 12) FillBinNames(output);
}

void CDevCap_InputBinCaps::FillBinIds(void* output) const
{
    auto* ids = static_cast<WORD*>(output);
    for (const CapsBinEntry& entry : bins_) *ids++ = entry.id;
}

void CDevCap_InputBinCaps::FillBinNames(void* output) const
{
    auto* slot = static_cast<char16_t*>(output);
    // Slots have a fixed width, so the third name starts at character 48 however short the first
    // two are.
    for (const CapsBinEntry& entry : bins_) {
        CopyCapsBinName(entry.name, slot);
        slot += kCapsBinNameLength;
    }
}

bool CDevCap_InputBinCaps::WriteIndexData(WORD index, void* buffer, DWORD count, int store)
{
    if (buffer == nullptr) return false;
    FillOutput(index, buffer);
    return WriteLongTimeCache(index, buffer, count, store);
}

// Stores both indexes whichever one was asked for, since they describe the same list. The count
// must equal the size of bins_: it sizes the buffers, while the filling writes every entry.
bool CDevCap_InputBinCaps::WriteAllBinData(DWORD count, int store)
{
    for (WORD index : {WORD{6}, WORD{12}}) {
        const std::unique_ptr<BYTE[]> buffer = NewStoreBuffer(index, count);
        if (!buffer || !WriteIndexData(index, buffer.get(), count, store)) return false;
    }
    return true;
}

bool CDevCap_InputBinCaps::ComputeAndStore(WORD index, void* output, DWORD oldResult, DWORD* result, int store)
{
    if (!Compute(index, output, oldResult, result)) return false;
    // The outcome of storing is ignored: the caller already has a valid answer in output and
    // *result.
    if (cache_ != nullptr) WriteAllBinData(*result, store);
    return true;
}

bool CDevCap_InputBinCaps_PS::GetCapability(WORD index, bool compute, void* output, DWORD oldResult,
                                            DWORD* result)
{
    // The core's sources are known only with the settings bound.
    if (!compute) return false;
    return CDevCaps::GetCapability(index, compute, output, oldResult, result);
}

// The pointer leads into the description, so it is valid only as long as that is, and callers must
// not free it.
const CKeywordMap* CDevCap_InputBinCaps_PS::CoreKeywordMap() const
{
    CDeviceDescription_PlugIn* description = manager_ != nullptr ? manager_->GetDeviceDescription() : nullptr;
    return description != nullptr ? &description->KeywordMap(CoreKind::PostScript) : nullptr;
}

void CDevCap_InputBinCaps_PS::CollectBins(const std::vector<std::string>& keywords, std::vector<CapsBinEntry>& bins)
{
    auto* full = dynamic_cast<CDeviceModelMgr*>(manager_);
    IPrintCoreHelperPS* core = full != nullptr ? full->GetCoreHelperPS() : nullptr;
    const CKeywordMap* map = CoreKeywordMap();
    const std::string* coreBins = map != nullptr ? map->FindCoreFeature(kCapsBinFeature) : nullptr;
    const char** sources = nullptr;
    DWORD count = 0;
    // Any gap on the way to the core's sources leaves bins empty, which makes BuildBinList try
    // again on its next call.
    if (core == nullptr || coreBins == nullptr || coreBins->empty() ||
        FAILED(core->EnumOptions(coreBins->c_str(), &sources, &count)) || sources == nullptr)
        return;
    // Has to precede the loop and RemoveHiddenBins, because both number options by their position
    // in this copy.
    coreSources_.assign(sources, sources + count);
    for (const std::string& keyword : keywords) {
        std::int32_t id = 0;
        std::u16string name;
        if (GetBinId(keyword, id) && manager_->GetOptionDisplayNameW(kCapsBinFeature, keyword, name))
            bins.push_back({static_cast<WORD>(id), name});
    }
    RemoveHiddenBins(bins);
}

bool CDevCap_InputBinCaps_PS::GetBinId(const std::string& keyword, std::int32_t& id) const
{
    const CKeywordMap* map = CoreKeywordMap();
    const std::string* mapped = map != nullptr ? map->FindCoreOption(kCapsBinFeature, keyword) : nullptr;
    if (mapped == nullptr) return false;
    const auto at = std::find(coreSources_.begin(), coreSources_.end(), *mapped);
    if (at == coreSources_.end()) return false;
    // With core sources "Auto", "Upper", "Lower", an option mapped to "Lower" is at position 2 and
    // gets 258.
    id = kCapsFirstCoreBin + static_cast<std::int32_t>(at - coreSources_.begin());
    return true;
}

}  // namespace Kvpf
