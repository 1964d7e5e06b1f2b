/*
 * Answers the three paper queries from one list, papers_, so ids, sizes and names stay in the same
 * order and share one count. Compute builds the list on first use, one keyword at a time through
 * AddPaperEntry, and FillOutput copies one column of it into the caller's buffer. ComputeAndStore
 * does the same and then writes all three columns to the long-time cache. The PostScript class
 * overrides the building steps, because its aliases need the spooler's forms loaded beforehand.
 * Once filled, the list is kept for the life of the object.
 */
#include "devcaps/devcap_paper.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "devcaps/devcapscache.h"
#include "featurepaper.h"
#include "forms.h"
#include "idevicemodelmgr.h"
#include "spooler/spoolerblock.h"
#include "support/convert.h"
#include "support/oshelpers.h"
#include "win/devcaps.h"
#include "win/littleendian.h"
#include "win/spooler.h"

namespace Kvpf {

namespace {

constexpr char kCapsPaperFeature[] = "PaperSize";
// Every paper class except the one of mask bit 8.
constexpr DWORD kCapsPaperOptionMask = 23;
constexpr std::int32_t kCapsUserPaperId = 256;  // DMPAPER_USER

// The decimal value of "*dmPaperSize:", read as atoi reads it (leading
// blanks and a sign allowed, 0 without digits, saturating at the 32-bit
// limits), as the paper answers of the framework read it.
std::int32_t CapsDecimalValue(const std::string& text) { return LeadingDecimal(text); }

// Once per process: from Windows 7 on the form registry is reloaded before a
// computation, so that forms added since are listed.
bool CapsReloadsForms()
{
    static const bool reload = IsWindowsVersionOrGreater(6, 1);
    return reload;
}

// Cuts the name to length - 1 characters and then terminates it: in a slot of 64, a name of 70
// keeps 63. Whatever lies behind the terminator is left as it was. length must be at least 1.
void CopyCapsPaperName(const std::u16string& name, char16_t* slot, std::size_t length)
{
    const std::size_t n = name.size() < length - 1 ? name.size() : length - 1;
    std::memcpy(slot, name.data(), n * sizeof(char16_t));
    slot[n] = 0;
}

}  // namespace

// A result code other than S_OK is what makes the base class store and read a data buffer beside
// the count.
CDevCap_PaperCaps::CDevCap_PaperCaps(IDeviceModelMgr* manager, CDevCapsCache* cache)
    : CDevCaps(manager, cache, S_DEVCAP_OUTPUT_FULL_REPLACEMENT)
{
}

bool CDevCap_PaperCaps::Handles(WORD index) const
{
    return index == 2 || index == 3 || index == 16;
}

bool CDevCap_PaperCaps::GetKeyName(WORD index, std::u16string& name) const
{
    switch (index) {
    case 2: name = u"DC_PAPERS"; return true;
    case 3: name = u"DC_PAPERSIZE"; return true;
    case 16: name = u"DC_PAPERNAMES"; return true;
    default: return false;
    }
}

// One entry takes 2, 8 or 128 bytes, so ten papers need 20, 80 or 1280. A result of 0 means an
// unknown index or a size beyond 32 bits.
DWORD CDevCap_PaperCaps::GetDataSize(WORD index, DWORD count) const
{
    switch (index) {
    case 2: return CapsBufferSize(count, sizeof(WORD));
    case 3: return CapsBufferSize(count, sizeof(POINT));
    case 16: return CapsBufferSize(count, kCapsPaperNameLength * sizeof(char16_t));
    default: return 0;
    }
}

// A null output asks for the count only. Otherwise the buffer must already hold every entry, since
// no capacity is passed in; the kept list gives the same count on both calls.
bool CDevCap_PaperCaps::Compute(WORD index, void* output, DWORD, DWORD* result)
{
    if (!BuildPaperList()) return false;
    if (output != nullptr) FillOutput(index, output);
    *result = static_cast<DWORD>(papers_.size());
    return true;
}

bool CDevCap_PaperCaps::BuildCommonPaperList()
{
    std::vector<std::string> keywords;
    if (manager_ == nullptr || manager_->EnumOptionsToVector(kCapsPaperFeature, keywords, kCapsPaperOptionMask) != S_OK)
        return false;
    AddPaperEntries(keywords);
    return true;
}

bool CDevCap_PaperCaps::BuildPaperList()
{
    // An empty list counts as not built, so a device without a usable paper is enumerated again on
    // each call.
    if (!papers_.empty()) return true;
    return BuildCommonPaperList();
}

void CDevCap_PaperCaps::AddPaperEntries(const std::vector<std::string>& keywords)
{
    // The result is ignored on purpose of the loop: a paper that cannot be described is left out
    // and the others are still listed.
    for (const std::string& keyword : keywords) AddPaperEntry(keyword);
}

bool CDevCap_PaperCaps::AddPaperEntry(const std::string& keyword)
{
    CapsPaperEntry entry;
    entry.keyword = keyword;
    // The entry joins the list only after all of these have been read, so a failure here leaves
    // papers_ unchanged.
    if (!GetFormId(keyword, entry.id) || !GetDisplayName(keyword, entry.displayName) ||
        !GetFormName(keyword, entry.formName) || !GetPaperDimension(keyword, entry.width, entry.length))
        return false;
    entry.formType = GetFormType(keyword);
    papers_.push_back(std::move(entry));
    return true;
}

void CDevCap_PaperCaps::FillOutput(WORD index, void* output) const
{
    if (output == nullptr) return;
    // Index 3 takes the last branch, as any other value would, so the index must be one that
    // Handles accepts.
    if (index == 2)
        FillPaperIds(output);
    else if (index == 16)
        FillPaperNames(output);
    else
        FillPaperSizes(output);
}

void CDevCap_PaperCaps::FillPaperIds(void* output) const
{
    auto* ids = static_cast<WORD*>(output);
    // Only the low 16 bits fit the answer: an id of 65537 would come out as 1.
    for (const CapsPaperEntry& entry : papers_) *ids++ = static_cast<WORD>(entry.id & 0xFFFF);
}

void CDevCap_PaperCaps::FillPaperNames(void* output) const
{
    auto* slot = static_cast<char16_t*>(output);
    for (const CapsPaperEntry& entry : papers_) {
        // GetEntryName is virtual and picks the display name here, the form name in the PostScript
        // class.
        CopyCapsPaperName(GetEntryName(entry), slot, kCapsPaperNameLength);
        slot += kCapsPaperNameLength;
    }
}

void CDevCap_PaperCaps::FillPaperSizes(void* output) const
{
    auto* sizes = static_cast<POINT*>(output);
    for (const CapsPaperEntry& entry : papers_) *sizes++ = POINT{entry.width, entry.length};
}

void CDevCap_PaperCaps::ScaleDimension(std::int32_t& width, std::int32_t& length) const
{
    width = TenthsOfMillimetre(width);
    length = TenthsOfMillimetre(length);
}

bool CDevCap_PaperCaps::GetFormName(const std::string& keyword, std::u16string& name) const
{
    std::optional<std::u16string> form = PaperFormName(*manager_, keyword, kCapsPaperFeature);
    if (!form) return false;
    name = std::move(*form);
    return true;
}

bool CDevCap_PaperCaps::GetDisplayName(const std::string& keyword, std::u16string& name) const
{
    return manager_->GetOptionDisplayNameW(kCapsPaperFeature, keyword, name);
}

bool CDevCap_PaperCaps::GetPaperDimension(const std::string& keyword, std::int32_t& width,
                                          std::int32_t& length) const
{
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    // The attribute must be exactly 8 bytes, two little-endian 32-bit numbers with the width
    // first. Anything else fails, and AddPaperEntry then drops the paper.
    if (manager_->GetOptionAttribute(kCapsPaperFeature, keyword.c_str(), "PaperDimension", &type, &data, &size) != S_OK ||
        data == nullptr || size != 8)
        return false;
    width = static_cast<std::int32_t>(win::LoadLe32({data, size}, 0));
    length = static_cast<std::int32_t>(win::LoadLe32({data, size}, 4));
    ScaleDimension(width, length);
    return true;
}

bool CDevCap_PaperCaps::GetFormId(const std::string& keyword, std::int32_t& id) const
{
    std::vector<std::string> values;
    std::uint32_t number = 0;
    // Only the first value counts, and it must be a whole number; further values are ignored.
    if (manager_->GetOptionAttributeList(kCapsPaperFeature, keyword, "FormID", values) != S_OK || values.empty() ||
        !ParseWholeNumber(values.front(), number))
        return false;
    id = static_cast<std::int32_t>(number);
    return true;
}

std::int32_t CDevCap_PaperCaps::GetFormType(const std::string& keyword) const
{
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    std::int32_t kind = 0;
    // A missing or short attribute gives 0 instead of a failure, so it never costs a paper its
    // place. In the PostScript class, 0 is also the type that permits an alias.
    if (manager_->GetOptionAttribute(kCapsPaperFeature, keyword.c_str(), "FormType", &type, &data, &size) == S_OK &&
        data != nullptr && size >= 4)
        kind = static_cast<std::int32_t>(win::LoadLe32({data, size}, 0));
    return kind;
}

// count must equal the size of papers_, because FillOutput writes every entry whatever count says.
bool CDevCap_PaperCaps::WriteIndexData(WORD index, void* buffer, DWORD count, int store)
{
    if (buffer == nullptr) return false;
    FillOutput(index, buffer);
    return WriteLongTimeCache(index, buffer, count, store);
}

bool CDevCap_PaperCaps::WriteAllPaperData(DWORD count, int store)
{
    // All three answers are written whichever one was asked for, so the stored copies come from
    // the same list. The first failure ends the loop, and entries written before it stay.
    for (WORD index : {WORD{2}, WORD{3}, WORD{16}}) {
        // Zero-filled, so that name slots carry nothing after their terminator.
        const std::unique_ptr<BYTE[]> buffer = NewStoreBuffer(index, count);
        if (!buffer || !WriteIndexData(index, buffer.get(), count, store)) return false;
    }
    return true;
}

bool CDevCap_PaperCaps::ComputeAndStore(WORD index, void* output, DWORD oldResult, DWORD* result, int store)
{
    if (CapsReloadsForms()) {
        if (CForm* forms = CForm::GetInstance(manager_)) forms->ReloadForms();
    }
    if (!Compute(index, output, oldResult, result)) return false;
    if (cache_ != nullptr) {
        // A failed store does not spoil the answer: the result is ignored here, and RefreshCache
        // learns of it through NoteStoreFailure.
        WriteAllPaperData(*result, store);
        if (store == kCapsStorePrinter) {
            if (!cache_->WritePrinterFormDBTime()) NoteStoreFailure();
        } else if (store == kCapsStoreUser) {
            cache_->WriteUserFormDBTime();
        }
    }
    return true;
}

// False is not an error here: GetCapability then goes on to the ordinary user entry or to Compute.
bool CDevCap_PaperCaps::ReadLongTimeCache(WORD index, void* output, DWORD oldResult, DWORD* result, bool compute)
{
    // A printer that is not local never reads or stores a long-time paper copy
    // in a query; neither does one whose forms key's time is not in the past.
    if (cache_ == nullptr || !cache_->IsLocalPrinter() || cache_->IsFormsClockAhead()) return false;
    return CDevCaps::ReadLongTimeCache(index, output, oldResult, result, compute);
}

// The printer's store is judged by the form database rather than the change flag, and a missing
// cache counts as changed. Other stores keep the flag test of the base class.
bool CDevCap_PaperCaps::IsCapsChanged(WORD index, int store)
{
    if (store == kCapsStorePrinter) return cache_ == nullptr || !cache_->IsFormDBCurrent();
    return CDevCaps::IsCapsChanged(index, store);
}

bool CDevCap_PaperCaps_Uni::GetSpecifiedDimension(const std::string& keyword, std::int32_t& width,
                                                  std::int32_t& length) const
{
    std::string current;
    if (keyword == "SpecifySize" && manager_->GetOptionA(kCapsPaperFeature, current) == S_OK && current == "SpecifySize") {
        std::int32_t w = 0, l = 0;
        // Both numbers are read into locals first, so a failure leaves the caller's width and
        // length untouched.
        if (manager_->GetOptionInt("PaperWidth", w) != S_OK || manager_->GetOptionInt("PaperLength", l) != S_OK)
            return false;
        width = w;
        length = l;
        return true;
    }
    return GetPaperDimension(keyword, width, length);
}

// The handle is kept but never closed by this class, so it must stay open at least until the forms
// have been listed.
CDevCap_PaperCaps_PS::CDevCap_PaperCaps_PS(IDeviceModelMgr* manager, CDevCapsCache* cache, HANDLE printer)
    : CDevCap_PaperCaps(manager, cache), printer_(printer)
{
}

void CDevCap_PaperCaps_PS::LoadSpoolerForms()
{
    DWORD count = 0;
    const SpoolerBlock block = ReadSpoolerBlock([&](BYTE* buffer, DWORD capacity, DWORD* needed) {
        return EnumFormsW(printer_, 1, buffer, capacity, needed, &count);
    });
    const auto* forms = block.As<FORM_INFO_1W>();
    if (forms == nullptr) return;
    // Order and position matter, because AddPaperEntry finds a form by its number in this list. A
    // form without a name therefore still gets an entry, with an empty name. The strings are
    // copied, as the block is released on return.
    for (DWORD i = 0; i < count; ++i)
        forms_.push_back({forms[i].pName != nullptr ? forms[i].pName : u"", forms[i].Size.cx, forms[i].Size.cy});
}

bool CDevCap_PaperCaps_PS::BuildPaperList()
{
    if (!papers_.empty()) return true;
    // The spooler's forms are listed with the first computation: an answer
    // from the cache never needs them.
    if (forms_.empty()) LoadSpoolerForms();
    // The forms must be loaded before this call, which reaches AddPaperEntry and its lookup in
    // forms_.
    if (!BuildCommonPaperList()) return false;
    std::vector<std::string> defaults;
    CapsPaperEntry user;
    user.id = kCapsUserPaperId;
    user.keyword = "SpecifySize";
    // The user-defined entry has no size of its own and takes that of the first default option.
    if (manager_->GetFeatureAttributeList(kCapsPaperFeature, "DefaultOption", defaults) != S_OK || defaults.empty() ||
        !GetPaperDimension(defaults.front(), user.width, user.length) ||
        !GetDisplayName("SpecifySize", user.displayName))
        return false;
    // GetEntryName returns formName in this class, so the display name is copied there to appear
    // in the names answer.
    user.formName = user.displayName;
    papers_.push_back(std::move(user));
    return true;
}

bool CDevCap_PaperCaps_PS::AddPaperEntry(const std::string& keyword)
{
    if (!CDevCap_PaperCaps::AddPaperEntry(keyword)) return false;
    // A copy, so that no reference into papers_ is held when the alias is appended and the vector
    // may move.
    const CapsPaperEntry entry = papers_.back();
    std::vector<std::string> values;
    // The paper itself is already listed, so having no alias to add is a success.
    if (entry.formType != 0 ||
        manager_->GetOptionAttributeList(kCapsPaperFeature, keyword, "*dmPaperSize:", values) != S_OK || values.empty())
        return true;
    const std::int32_t form = CapsDecimalValue(values.front());
    if (form == entry.id) return true;
    // Form numbers start at 1. With id 120 and the value "9", the alias gets id 9 and takes its
    // size and name from forms_[8]. Text without digits reads as 0 and is refused, as is a number
    // past the list; the paper's own entry stays.
    if (form < 1 || static_cast<std::size_t>(form) > forms_.size()) return false;
    const SpoolerForm& spooler = forms_[static_cast<std::size_t>(form) - 1];
    CapsPaperEntry alias = entry;
    alias.id = form;
    alias.width = spooler.width;
    alias.length = spooler.length;
    // Spooler sizes come in thousandths of a millimetre, so 210000 becomes 2100 like the other
    // entries.
    ScaleDimension(alias.width, alias.length);
    alias.formName = spooler.name;
    papers_.push_back(std::move(alias));
    return true;
}

}  // namespace Kvpf
