/*
 * Keeps the job's covers, inserts and exception pages as a list of elements, one model per integer
 * key, and converts it to and from the packed "SpecialPagesSummary" setting. Load reads the
 * setting and Parse builds elements from its records, using maps from numeric ids to option
 * keywords. Editing methods work on the elements, whose marks are the selection, and
 * StoreSpecialPages packs the result and writes it back with the operation code that Undo later
 * consults. The held buffer keeps the bytes last parsed or packed, so reading the same bytes again
 * leaves elements, marks and undo copy alone. The lock guards the instance map, not the work on a
 * model.
 */
#include "sppages/spdisplayinfo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/processobjects.h"
#include "idatamgr.h"
#include "sppages/checker/spconstraintmgr.h"
#include "support/criticalsection2.h"
#include "win/littleendian.h"

namespace Kvpf {

namespace {

// The process-wide models; destroyed at process exit, under the lock
// (the process's locks are made at load, before this object, so they
// outlive it).
struct SpecialPagesInstances {
    SpecialPagesInstances() = default;
    SpecialPagesInstances(const SpecialPagesInstances&) = delete;
    SpecialPagesInstances& operator=(const SpecialPagesInstances&) = delete;
    ~SpecialPagesInstances()
    {
        CriticalSectionGuard guard(SpecialPagesLock());
        map.clear();
    }
    CSP_ListViewDisplayInfo::InstanceMap map;
};

// The "*Value:" id of an option: a signed decimal number (leading blanks and
// a sign skipped, digits up to the first other character, none giving 0).
std::int64_t ParseOptionId(const std::string& text)
{
    // For example " -12abc" gives -12 and "abc" gives 0.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint64_t value = 0;
    // Masking in each round keeps the low 32 bits, so a long digit string wraps instead of
    // overflowing: 4294967297 gives 1.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = (value * 10 + static_cast<std::uint64_t>(text[i] - '0')) & 0xFFFFFFFFu;
    return negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
}

// Adds to the map without clearing it. Features without options and options without a "*Value:"
// are skipped, and where two options share an id the one read last wins.
template <typename Map, typename Key>
void FillMap(IDataMgr* dataMgr, Map& map, std::initializer_list<const char*> features)
{
    for (const char* feature : features) {
        std::vector<std::string> options;
        if (dataMgr->EnumOptionsToVector(feature, options, 0) != S_OK) continue;
        for (const std::string& option : options) {
            std::vector<std::string> values;
            if (dataMgr->GetOptionAttributeList(feature, option, "*Value:", values) != S_OK || values.empty())
                continue;
            const auto id = static_cast<std::uint64_t>(ParseOptionId(values.front()));
            // The id is cut to the width of the key, as the stored records hold it: 300 becomes 44
            // in a byte map, and -1 becomes 255 there but stays -1 in the signed 16-bit map.
            map[static_cast<Key>(sizeof(Key) == 1 ? (id & 0xFF) : (id & 0xFFFF))] = option;
        }
    }
}

}  // namespace

// --- Instances.

CSP_ListViewDisplayInfo::InstanceMap& CSP_ListViewDisplayInfo::GetInstanceMap()
{
    // The lock covers the first construction of the static object. It is released on return, so
    // whoever uses the reference has to take it again, as GetInstance does.
    CriticalSectionGuard guard(SpecialPagesLock());
    static SpecialPagesInstances instances;
    return instances.map;
}

// Creates the model at the first request for a key. The map keeps ownership, and because it holds
// the model through a unique_ptr, the returned pointer stays good while other keys are added. The
// key pointer is dereferenced unchecked, so it must not be null.
CSP_ListViewDisplayInfo* CSP_ListViewDisplayInfo::GetInstance(InstanceMap& map, const std::int32_t* key)
{
    CriticalSectionGuard guard(SpecialPagesLock());
    std::unique_ptr<CSP_ListViewDisplayInfo>& model = map[*key];
    if (!model) model = std::make_unique<CSP_ListViewDisplayInfo>();
    return model.get();
}

CSP_ListViewDisplayInfo* CSP_ListViewDisplayInfo::GetInstance(std::int32_t key)
{
    return GetInstance(GetInstanceMap(), &key);
}

// --- Questions.

CSPElement* CSP_ListViewDisplayInfo::FirstMarked() const
{
    for (const auto& element : elements_)
        if (element->GetMark() == kSPMarked) return element.get();
    return nullptr;
}

bool CSP_ListViewDisplayInfo::HasMarkedElement() const
{
    return FirstMarked() != nullptr;
}

bool CSP_ListViewDisplayInfo::CanAddInsert() const
{
    // The comparison is strict because the question is asked before adding: at the limit itself no
    // further insert is allowed.
    return static_cast<std::size_t>(std::count_if(elements_.begin(), elements_.end(), [](const auto& e) {
               return e->GetKind() == kSPInsert;
           })) < kSPMaxInserts;
}

bool CSP_ListViewDisplayInfo::CanAddException() const
{
    return static_cast<std::size_t>(std::count_if(elements_.begin(), elements_.end(), [](const auto& e) {
               return e->GetKind() == kSPException;
           })) < kSPMaxExceptions;
}

// The first marked element sets the kind and later ones must agree, except that front and back
// cover go together and report the first one's kind. So front plus back gives the front cover with
// count 2, while insert plus exception gives kSPSelectionNone, also with count 2. Once mixed, the
// result stays mixed. The count covers all marks either way.
std::int32_t CSP_ListViewDisplayInfo::GetSelectionKind(std::int32_t* count) const
{
    std::int32_t marked = 0;
    std::int32_t result = kSPSelectionNone;
    for (const auto& element : elements_) {
        if (element->GetMark() != kSPMarked) continue;
        const std::int32_t kind = element->GetKind();
        if (marked++ == 0) {
            result = kind;
        } else if (result == kSPFrontCover || result == kSPBackCover) {
            if (kind != kSPFrontCover && kind != kSPBackCover) result = kSPSelectionNone;
        } else if (kind != result) {
            result = kSPSelectionNone;
        }
    }
    if (count != nullptr) *count = marked;
    return result;
}

bool CSP_ListViewDisplayInfo::CanEditSelection() const
{
    std::int32_t count = 0;
    return GetSelectionKind(&count) != kSPSelectionNone && count != 0;
}

// Needs at least one marked element, because the first one supplies the page to compare with; both
// callers make sure of that through MarkedRange. Any cover or exception page in the range makes
// the answer false.
bool CSP_ListViewDisplayInfo::AreInsertsOfOnePage(IDataMgr* dataMgr, std::size_t from, std::size_t to) const
{
    const std::u16string page = FirstMarked()->GetPageText(dataMgr);
    for (std::size_t i = from; i <= to && i < elements_.size(); ++i) {
        const CSPElement& element = *elements_[i];
        if (element.GetKind() != kSPInsert || element.GetPageText(dataMgr) != page) return false;
    }
    return true;
}

// The range runs from the first to the last mark and may enclose unmarked elements. Without a mark
// it returns false and leaves both outputs untouched.
bool CSP_ListViewDisplayInfo::MarkedRange(std::size_t& first, std::size_t& last) const
{
    bool found = false;
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        if (elements_[i]->GetMark() != kSPMarked) continue;
        if (!found) first = i;
        last = i;
        found = true;
    }
    return found;
}

bool CSP_ListViewDisplayInfo::CanMoveUp(IDataMgr* dataMgr) const
{
    std::size_t first = 0, last = 0;
    if (!MarkedRange(first, last) || first == 0) return false;
    // The range includes the neighbour that would be passed: with marks at 2 and 4, elements 1 to
    // 4 must all be inserts at the same page. Moving thus changes only the order of inserts within
    // one page.
    return AreInsertsOfOnePage(dataMgr, first - 1, last);
}

bool CSP_ListViewDisplayInfo::CanMoveDown(IDataMgr* dataMgr) const
{
    std::size_t first = 0, last = 0;
    // Written as last + 1 so that the mark on the final element is caught without subtracting from
    // an unsigned size.
    if (!MarkedRange(first, last) || last + 1 >= elements_.size()) return false;
    return AreInsertsOfOnePage(dataMgr, first, last + 1);
}

bool CSP_ListViewDisplayInfo::CanUndo(IDataMgr* dataMgr) const
{
    // There is one level of undo: after an undo has been recorded, the answer stays false until
    // another operation is. The blocking test comes last because it questions the settings and
    // constraints for each saved element.
    return lastOperation_ != kSPOpNone && lastOperation_ != kSPOpUndoDone && !IsUndoBlocked(dataMgr);
}

// True only if the value read differs from the held one; a failed read keeps the held value and
// counts as no change.
bool CSP_ListViewDisplayInfo::UpdateNumberInSequence(IDataMgr* dataMgr)
{
    std::int32_t value = 0;
    if (dataMgr == nullptr || dataMgr->GetOptionInt("NumberInSequence", value) != S_OK) return false;
    const bool differs = value != numberInSequence_;
    numberInSequence_ = value;
    return differs;
}

std::string CSP_ListViewDisplayInfo::GetPageRangeText(const CSPElement& element) const
{
    if (element.GetKind() != kSPException) return {};
    // Pages 5 to 5 give "5" and pages 3 to 7 give "3-7".
    const std::int32_t first = element.GetFirstPage(), last = element.GetLastPage();
    if (first == last) return std::to_string(first);
    return std::to_string(first) + "-" + std::to_string(last);
}

// --- Changes.

void CSP_ListViewDisplayInfo::SaveUndoCopy()
{
    // Clones are needed because the elements are later changed or moved in place. The marks of
    // this moment are meant to come back with them.
    undo_.clear();
    for (const auto& element : elements_) undo_.push_back(element->Clone());
}

// The two covers are selected as a pair. This relies on the front cover being the first element
// and the back cover the last; a list with just one of them is left as it is.
void CSP_ListViewDisplayInfo::PairCoverMarks()
{
    if (elements_.empty()) return;
    CSPElement& first = *elements_.front();
    CSPElement& last = *elements_.back();
    if (last.GetKind() != kSPBackCover || first.GetKind() != kSPFrontCover) return;
    if (last.GetMark() == kSPMarked)
        first.SetMark(kSPMarked);
    else if (first.GetMark() == kSPMarked)
        last.SetMark(kSPMarked);
}

bool CSP_ListViewDisplayInfo::RemoveFrontOnlyCover()
{
    if (elements_.empty() || elements_.front()->GetKind() != kSPFrontCover ||
        elements_.front()->GetCoverOption() != "FrontOnly")
        return false;
    // No undo copy is taken here, so the copy saved by an earlier operation stays in place.
    elements_.erase(elements_.begin());
    changed_ = true;
    return true;
}

// Removes the marked elements and passes the selection on: A, B marked, C, D becomes A, C marked,
// D. In a run of marked elements it is the first unmarked one behind the run that takes over.
bool CSP_ListViewDisplayInfo::DeleteSelected()
{
    if (elements_.empty() || !HasMarkedElement()) return false;
    SaveUndoCopy();
    bool markedOne = false;
    SPElementList kept;
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        if (elements_[i]->GetMark() != kSPMarked) {
            kept.push_back(std::move(elements_[i]));
            continue;
        }
        // The element behind a deleted one takes the selection, once.
        if (!markedOne && i + 1 < elements_.size() && elements_[i + 1]->GetMark() != kSPMarked) {
            elements_[i + 1]->SetMark(kSPMarked);
            markedOne = true;
            kept.push_back(std::move(elements_[i + 1]));
            // The element just marked has already been moved to the kept list; without this step
            // the next round would visit its emptied slot.
            ++i;
        }
    }
    elements_ = std::move(kept);
    // Reached when nothing unmarked followed a deleted element, as when the last one goes: A, B
    // marked leaves A marked.
    if (!markedOne && !elements_.empty()) elements_.front()->SetMark(kSPMarked);
    changed_ = true;
    return true;
}

bool CSP_ListViewDisplayInfo::DeleteAll()
{
    if (elements_.empty()) return false;
    // The whole list is handed over instead of cloned, since none of it stays. The clear that
    // follows puts the moved-from list into a defined empty state. An already empty list returned
    // earlier, so the previous undo copy survives.
    undo_ = std::move(elements_);
    elements_.clear();
    changed_ = true;
    return true;
}

// Brings the "CoverOptions" setting in line with the list. A front cover decides if there is one,
// a back cover only without it, and a list with neither gives "None".
void CSP_ListViewDisplayInfo::SyncCoverOptions(IDataMgr* dataMgr)
{
    if (dataMgr == nullptr) return;
    std::string option = "None";
    if (!elements_.empty() && elements_.front()->GetKind() == kSPFrontCover)
        option = elements_.front()->GetCoverOption();
    else if (!elements_.empty() && elements_.back()->GetKind() == kSPBackCover)
        option = elements_.back()->GetCoverOption();
    dataMgr->SetOptionA("CoverOptions", option);
}

bool CSP_ListViewDisplayInfo::DeleteSelectedAndSync(IDataMgr* dataMgr)
{
    const bool deleted = DeleteSelected();
    // Runs even if nothing was deleted, so the setting matches the list in either case.
    SyncCoverOptions(dataMgr);
    return deleted;
}

bool CSP_ListViewDisplayInfo::DeleteAllAndSync(IDataMgr* dataMgr)
{
    const bool deleted = DeleteAll();
    SyncCoverOptions(dataMgr);
    return deleted;
}

// Walks front to back so that a marked block stays together: A, B*, C* becomes B*, A, C* and then
// B*, C*, A. Going the other way would move B alone and tear the block apart. Whether the move is
// allowed is not asked here; that is what CanMoveUp answers, and the result is true even if
// nothing moved.
bool CSP_ListViewDisplayInfo::MoveSelectedUp()
{
    SaveUndoCopy();
    for (std::size_t i = 1; i < elements_.size(); ++i)
        if (elements_[i]->GetMark() == kSPMarked && elements_[i - 1]->GetMark() != kSPMarked)
            std::swap(elements_[i], elements_[i - 1]);
    changed_ = true;
    return true;
}

bool CSP_ListViewDisplayInfo::MoveSelectedDown()
{
    SaveUndoCopy();
    // Goes from back to front for the same reason: A*, B*, C becomes A*, C, B* and then C, A*, B*.
    // The test precedes the decrement, so the body sees size - 1 down to 1 and an empty or
    // single-element list skips it.
    for (std::size_t i = elements_.size(); i-- > 1;)
        if (elements_[i - 1]->GetMark() == kSPMarked && elements_[i]->GetMark() != kSPMarked)
            std::swap(elements_[i], elements_[i - 1]);
    changed_ = true;
    return true;
}

// Puts the saved list back and drops the current one, so there is no redo. The operation code is
// not changed here; it is recorded when the caller stores the list.
bool CSP_ListViewDisplayInfo::Undo(IDataMgr* dataMgr)
{
    if (lastOperation_ == kSPOpNone || lastOperation_ == kSPOpUndoDone) return false;
    if (lastOperation_ == kSPOpAddCovers || lastOperation_ == kSPOpAddInserts ||
        lastOperation_ == kSPOpAddExceptions) {
        // The mark lands where the added elements were.
        for (const auto& element : undo_) element->SetMark(0);
        CSPElement* lastMatched = nullptr;
        bool stopped = false;
        // Looks for the first current element without an equal in the saved list, which is one
        // that was added, and marks the saved element matched just before it. With A, B saved and
        // A, X, B current, A gets the mark; if the added element comes first, the front of the
        // saved list does.
        for (const auto& element : elements_) {
            auto match = std::find_if(undo_.begin(), undo_.end(),
                                      [&](const auto& old) { return !old->IsDifferent(element.get()); });
            if (match == undo_.end()) {
                CSPElement* target = lastMatched != nullptr ? lastMatched : (undo_.empty() ? nullptr : undo_.front().get());
                if (target != nullptr) target->SetMark(kSPMarked);
                stopped = true;
                break;
            }
            lastMatched = match->get();
        }
        // Each current element had an equal, for instance because the added one duplicates an
        // existing one, so the mark falls back to the front.
        if (!stopped && !undo_.empty()) undo_.front()->SetMark(kSPMarked);
    }
    elements_ = std::move(undo_);
    undo_.clear();
    // The rules above may have marked just one of the two covers.
    PairCoverMarks();
    changed_ = true;
    SyncCoverOptions(dataMgr);
    return true;
}

// Examines the elements that undo would bring back. One is enough to block: either the feature
// that opens its Add dialog is dimmed, or the constraint manager reports the element as
// constrained. An empty copy, as after the very first add, blocks nothing.
bool CSP_ListViewDisplayInfo::IsUndoBlocked(IDataMgr* dataMgr) const
{
    constexpr std::int32_t kDimmed = 8;
    for (const auto& element : undo_) {
        const std::int32_t kind = element->GetKind();
        const char* opener = kind == kSPFrontCover || kind == kSPBackCover ? "OpenAddCovers"
                             : kind == kSPInsert                           ? "OpenAddInserts"
                             : kind == kSPException                        ? "OpenAddExceptions"
                                                                           : nullptr;
        if (opener != nullptr && dataMgr != nullptr && dataMgr->CollectSolutions(opener) == kDimmed) return true;
        if (CSPConstraintMgr::GetInstance()->IsElementConstrained(element.get())) return true;
    }
    return false;
}

// Dropping the buffer matters as much as clearing the list: otherwise Parse would find the same
// bytes unchanged and not rebuild the elements. The id maps and the sequence number are kept.
void CSP_ListViewDisplayInfo::Reset()
{
    buffer_.reset();
    bufferSize_ = 0;
    elements_.clear();
    undo_.clear();
    InitListViewDisplayInfo(records_);
    recordCount_ = 0;
    lastOperation_ = kSPOpNone;
    pendingOperation_ = kSPOpNone;
    changed_ = false;
}

// --- Id maps.

void CSP_ListViewDisplayInfo::FillOptionMaps(IDataMgr* dataMgr)
{
    // Both paper sets feed the same maps, because a record holds a single paper id and does not
    // say which set it came from. The maps are extended, not emptied, on each call.
    if (dataMgr == nullptr) return;
    FillMap<SPByteIdMap, std::uint8_t>(dataMgr, coverOptions_, {"CoverOptions"});
    FillMap<SPShortIdMap, std::int16_t>(dataMgr, paperSizes_, {"SPPaperSize", "SPPaperSize2nd"});
    FillMap<SPByteIdMap, std::uint8_t>(dataMgr, paperColors_, {"SPPaperColor", "SPPaperColor2nd"});
    FillMap<SPByteIdMap, std::uint8_t>(dataMgr, paperTypes_, {"SPPaperType", "SPPaperType2nd"});
    FillMap<SPByteIdMap, std::uint8_t>(dataMgr, printingOptions_,
                                       {"CoverPrintingOptions", "BackCoverPrintingOptions"});
    FillMap<SPByteIdMap, std::uint8_t>(dataMgr, insertOptions_, {"InsertOptions"});
    FillMap<SPByteIdMap, std::uint8_t>(dataMgr, exceptionDuplex_, {"ExceptionDuplex"});
    FillMap<SPByteIdMap, std::uint8_t>(dataMgr, tray8Inserter_, {"SPTray8Inserter", "SPTray8Inserter2nd"});
    FillMap<SPByteIdMap, std::uint8_t>(dataMgr, units_, {"Units"});
}

std::string CSP_ListViewDisplayInfo::GetByteIdName(const SPByteIdMap& map, std::uint8_t id)
{
    auto found = map.find(id);
    return found == map.end() ? std::string() : found->second;
}

// The id is turned into the signed key type that FillMap used, so a stored 65535 finds the entry
// for -1. An unknown id gives an empty name.
std::string CSP_ListViewDisplayInfo::GetShortIdName(const SPShortIdMap& map, std::uint16_t id)
{
    auto found = map.find(static_cast<std::int16_t>(id));
    return found == map.end() ? std::string() : found->second;
}

// The reverse lookup, which scans the values. An unknown or empty keyword gives 0, which a later
// read turns into whatever name id 0 has, or none.
std::uint8_t CSP_ListViewDisplayInfo::FindByteId(const SPByteIdMap& map, const std::string& keyword)
{
    for (const auto& [id, name] : map)
        if (name == keyword) return id;
    return 0;
}

std::uint16_t CSP_ListViewDisplayInfo::FindShortId(const SPShortIdMap& map, const std::string& keyword)
{
    for (const auto& [id, name] : map)
        if (name == keyword) return static_cast<std::uint16_t>(id);
    return 0;
}

// --- Stored form.

bool CSP_ListViewDisplayInfo::Load(IDataMgr* dataMgr)
{
    // The result is true on each path: a setting that cannot be read gives an empty list, not a
    // failure.
    auto buffer = std::make_unique<BYTE[]>(kSummarySize);
    DWORD length = kSummarySize;
    if (dataMgr == nullptr || dataMgr->GetOptionString(kSpecialPagesSummary, buffer.get(), &length) != S_OK)
        length = kSummarySize;  // unreadable: the zero-filled buffer, no records
    // The length comes back from the data manager, so it is limited to the size really allocated.
    length = std::min(length, kSummarySize);
    // False from Parse means that the bytes are the ones already held; the current selection and
    // undo copy then stay valid.
    if (!Parse(dataMgr, std::move(buffer), length)) return true;
    if (recordCount_ > 0 && !elements_.empty()) {
        // Parsed elements carry no mark, so the first gets one, and this has to precede the
        // pairing of the covers, which only spreads an existing mark.
        elements_.front()->SetMark(kSPMarked);
        SyncCoverOptions(dataMgr);
        PairCoverMarks();
        std::int32_t sequence = 0;
        if (dataMgr != nullptr && dataMgr->GetOptionInt("NumberInSequence", sequence) == S_OK)
            numberInSequence_ = sequence;
    }
    SetChanged(true);
    return true;
}

// Rebuilds the elements from the given bytes and returns false if they equal those already held.
// Since Serialize leaves its output in the same buffer, reading back a list that was just stored
// counts as unchanged.
bool CSP_ListViewDisplayInfo::Parse(IDataMgr* dataMgr, std::unique_ptr<BYTE[]> buffer, DWORD length)
{
    // Whatever the caller says, the held buffer is 8283 bytes: a longer value
    // is read up to that size.
    length = std::min(length, kSummarySize);
    if (buffer == nullptr) length = 0;
    if (buffer_ != nullptr && bufferSize_ >= length &&
        (length == 0 || std::memcmp(buffer_.get(), buffer.get(), length) == 0))
        return false;
    if (buffer_ == nullptr || bufferSize_ < kSummarySize) {
        buffer_ = std::make_unique<BYTE[]>(kSummarySize);
        bufferSize_ = kSummarySize;
    }
    // Clears the tail as well, so a value shorter than the previous one leaves no old bytes behind
    // it.
    std::memset(buffer_.get(), 0, kSummarySize);
    if (length > 0) std::memcpy(buffer_.get(), buffer.get(), length);

    // The maps must be filled before any record is read, because the readers translate ids into
    // keywords through them.
    FillOptionMaps(dataMgr);
    undo_.clear();
    elements_.clear();
    InitListViewDisplayInfo(records_);
    recordCount_ = 0;
    // The first four bytes are the record count, so a value no longer than that has no record to
    // walk.
    if (length > 4)
        recordCount_ = ParseListViewDisplayInfo(records_, buffer_.get(), length, RecordLengthFault::kStopWalk);
    // Each round consumes one record by moving the cursor. A record of another kind is stepped
    // over, since leaving the cursor there would make the remaining rounds see it again.
    for (std::int32_t i = 0; i < recordCount_; ++i) {
        switch (records_.records[records_.cursor].kind) {
        case kSpecialPagesFrontCover:
        case kSpecialPagesBackCover: ReadCoverRecord(); break;
        case kSpecialPagesInsert: ReadInsertRecord(); break;
        case kSpecialPagesException: ReadExceptionRecord(); break;
        default: ++records_.cursor; break;
        }
    }
    return true;
}

// At the end of the records it returns false without moving the cursor; otherwise it takes one
// record and appends one element. The last argument leaves the element unmarked. Front and back
// covers share this reader, so the record's kind is passed on.
bool CSP_ListViewDisplayInfo::ReadCoverRecord()
{
    if (records_.cursor >= records_.records.size() || records_.records[records_.cursor].kind == kSpecialPagesEnd)
        return false;
    const SpecialPagesRecord& r = records_.records[records_.cursor++];
    elements_.push_back(std::make_unique<CSP_CoverElement>(
        GetByteIdName(coverOptions_, r.coverOptionsIndex), GetShortIdName(paperSizes_, r.paperSizeIndex),
        GetByteIdName(paperColors_, r.paperColorIndex), GetByteIdName(paperTypes_, r.paperTypeIndex),
        GetByteIdName(printingOptions_, r.printingOptionsIndex), GetByteIdName(tray8Inserter_, r.inserterTrayIndex),
        GetByteIdName(units_, r.unitsIndex), r.firstCommonNumber, r.secondCommonNumber, r.kind, 0));
    return true;
}

bool CSP_ListViewDisplayInfo::ReadInsertRecord()
{
    if (records_.cursor >= records_.records.size() || records_.records[records_.cursor].kind == kSpecialPagesEnd)
        return false;
    const SpecialPagesRecord& r = records_.records[records_.cursor++];
    elements_.push_back(std::make_unique<CSP_InsertElement>(
        GetByteIdName(insertOptions_, r.insertOptionsIndex), GetShortIdName(paperSizes_, r.paperSizeIndex),
        GetByteIdName(paperColors_, r.paperColorIndex), GetByteIdName(paperTypes_, r.paperTypeIndex),
        GetByteIdName(tray8Inserter_, r.inserterTrayIndex), GetByteIdName(units_, r.unitsIndex), r.firstInsertNumber,
        r.secondInsertNumber, r.firstCommonNumber, r.secondCommonNumber, 0));
    return true;
}

bool CSP_ListViewDisplayInfo::ReadExceptionRecord()
{
    if (records_.cursor >= records_.records.size() || records_.records[records_.cursor].kind == kSpecialPagesEnd)
        return false;
    // Exception records have a duplex choice and a page range but no tray-8 inserter.
    const SpecialPagesRecord& r = records_.records[records_.cursor++];
    elements_.push_back(std::make_unique<CSP_ExceptionElement>(
        GetByteIdName(exceptionDuplex_, r.exceptionDuplexIndex), GetShortIdName(paperSizes_, r.paperSizeIndex),
        GetByteIdName(paperColors_, r.paperColorIndex), GetByteIdName(paperTypes_, r.paperTypeIndex),
        GetByteIdName(units_, r.unitsIndex), r.firstCommonNumber, r.secondCommonNumber, r.firstPage, r.lastPage, 0));
    return true;
}

// The layout is kind, record size, one-byte ids and 16-bit little-endian numbers. The paper size
// takes bytes 3 and 4, which is why the colour follows at 5. The caller must have checked that a
// whole record fits at p.
bool CSP_ListViewDisplayInfo::WriteCoverRecord(BYTE* p, const CSPElement& element)
{
    p[0] = static_cast<BYTE>(element.GetKind());
    p[1] = static_cast<BYTE>(kCoverRecordSize);
    const std::span<BYTE> record(p, kCoverRecordSize);
    p[2] = FindByteId(coverOptions_, element.GetCoverOption());
    win::StoreLe16(record, 3, static_cast<std::uint16_t>(FindShortId(paperSizes_, element.GetPaperSize())));
    p[5] = FindByteId(paperColors_, element.GetPaperColor());
    p[6] = FindByteId(paperTypes_, element.GetPaperType());
    p[7] = FindByteId(printingOptions_, element.GetPrintingOption());
    p[8] = FindByteId(tray8Inserter_, element.GetTray8Inserter());
    p[9] = FindByteId(units_, element.GetUnits());
    // Numbers are cut to their low 16 bits and stored low byte first: 297, which is 0x0129,
    // becomes 0x29, 0x01.
    win::StoreLe16(record, 10, static_cast<std::uint16_t>(element.GetCustomLength()));
    win::StoreLe16(record, 12, static_cast<std::uint16_t>(element.GetCustomWidth()));
    return true;
}

// There is no printing option in an insert, so the tray and the units sit one byte lower than in a
// cover. Quantity and page come before the two custom sizes, and the last number ends at byte 16.
bool CSP_ListViewDisplayInfo::WriteInsertRecord(BYTE* p, const CSPElement& element)
{
    p[0] = static_cast<BYTE>(kSPInsert);
    p[1] = static_cast<BYTE>(kInsertRecordSize);
    const std::span<BYTE> record(p, kInsertRecordSize);
    p[2] = FindByteId(insertOptions_, element.GetInsertOption());
    win::StoreLe16(record, 3, static_cast<std::uint16_t>(FindShortId(paperSizes_, element.GetPaperSize())));
    p[5] = FindByteId(paperColors_, element.GetPaperColor());
    p[6] = FindByteId(paperTypes_, element.GetPaperType());
    p[7] = FindByteId(tray8Inserter_, element.GetTray8Inserter());
    p[8] = FindByteId(units_, element.GetUnits());
    win::StoreLe16(record, 9, static_cast<std::uint16_t>(element.GetQuantity()));
    win::StoreLe16(record, 11, static_cast<std::uint16_t>(element.GetPage()));
    win::StoreLe16(record, 13, static_cast<std::uint16_t>(element.GetCustomLength()));
    win::StoreLe16(record, 15, static_cast<std::uint16_t>(element.GetCustomWidth()));
    return true;
}

// No option byte precedes the paper size, so it starts at 2 instead of 3, and the duplex id
// follows the paper type. The last number ends at byte 15.
bool CSP_ListViewDisplayInfo::WriteExceptionRecord(BYTE* p, const CSPElement& element)
{
    p[0] = static_cast<BYTE>(kSPException);
    p[1] = static_cast<BYTE>(kExceptionRecordSize);
    const std::span<BYTE> record(p, kExceptionRecordSize);
    win::StoreLe16(record, 2, static_cast<std::uint16_t>(FindShortId(paperSizes_, element.GetPaperSize())));
    p[4] = FindByteId(paperColors_, element.GetPaperColor());
    p[5] = FindByteId(paperTypes_, element.GetPaperType());
    p[6] = FindByteId(exceptionDuplex_, element.GetDuplex());
    p[7] = FindByteId(units_, element.GetUnits());
    win::StoreLe16(record, 8, static_cast<std::uint16_t>(element.GetFirstPage()));
    win::StoreLe16(record, 10, static_cast<std::uint16_t>(element.GetLastPage()));
    win::StoreLe16(record, 12, static_cast<std::uint16_t>(element.GetCustomLength()));
    win::StoreLe16(record, 14, static_cast<std::uint16_t>(element.GetCustomWidth()));
    return true;
}

// Packs the list and returns the model's own buffer, which the caller must not free and which the
// next Serialize or rebuilding Parse overwrites. On success the length is the full block size,
// however short the list. An element of unknown kind or a list that is too long gives null and
// length 0.
const BYTE* CSP_ListViewDisplayInfo::Serialize(DWORD* length)
{
    if (length != nullptr) *length = 0;
    if (buffer_ == nullptr || bufferSize_ < kSummarySize) {
        buffer_ = std::make_unique<BYTE[]>(kSummarySize);
        bufferSize_ = kSummarySize;
    }
    // Written into a scratch block first: a list that does not fit leaves
    // the held buffer (the last stored bytes) as it was.
    auto block = std::make_unique<BYTE[]>(kSummarySize);
    std::memset(block.get(), 0, kSummarySize);
    win::StoreLe32({block.get(), kSummarySize}, 0, static_cast<std::uint32_t>(elements_.size()));
    std::size_t position = 4;
    for (const auto& element : elements_) {
        const std::int32_t kind = element->GetKind();
        const std::size_t size = kind == kSPInsert ? kInsertRecordSize
                                 : kind == kSPException ? kExceptionRecordSize
                                                        : kCoverRecordSize;
        // The record and the end byte behind the last one must fit.
        if (kSummarySize - position < size + 1) return nullptr;
        BYTE* p = block.get() + position;
        if (kind == kSPFrontCover || kind == kSPBackCover)
            WriteCoverRecord(p, *element);
        else if (kind == kSPInsert)
            WriteInsertRecord(p, *element);
        else if (kind == kSPException)
            WriteExceptionRecord(p, *element);
        else
            return nullptr;
        // Size + 1 bytes were found free, so the position stays below the block's end. The
        // subtraction in the next round therefore cannot wrap, and the end byte has its place.
        position += size;
    }
    block[position] = 0;
    std::memcpy(buffer_.get(), block.get(), kSummarySize);
    if (length != nullptr) *length = kSummarySize;
    return buffer_.get();
}

// --- Free functions.

bool IsEditingSeveral(const CSP_ListViewDisplayInfo& model)
{
    // Two marked covers do not count as several, although they form a valid selection; only
    // inserts and exception pages do.
    if (model.GetPendingOperation() != kSPOpEdit) return false;
    std::int32_t count = 0;
    const std::int32_t kind = model.GetSelectionKind(&count);
    return (kind == kSPInsert || kind == kSPException) && count > 1;
}

// False means that the attribute could not be read, and value is then untouched. An attribute
// without entries still gives true, with an empty value.
bool SPFirstDefaultOption(IDataMgr* dataMgr, const std::string& feature, std::string& value)
{
    std::vector<std::string> defaults;
    if (dataMgr == nullptr || dataMgr->GetFeatureAttributeList(feature, "DefaultOption", defaults) != S_OK)
        return false;
    value = defaults.empty() ? std::string() : defaults.front();
    return true;
}

bool StoreSpecialPages(CSP_ListViewDisplayInfo& model, IDataMgr* dataMgr, std::int32_t code)
{
    DWORD length = 0;
    const BYTE* bytes = model.Serialize(&length);
    if (bytes == nullptr || dataMgr == nullptr) return false;
    // Recorded only once packing has succeeded, so a list that does not fit changes neither the
    // code nor the setting. It comes before the write, so it stays recorded even if the write
    // fails.
    model.SetLastOperation(&code);
    return dataMgr->SetOptionString(kSpecialPagesSummary, bytes, length) == S_OK;
}

void ResetSpecialPagesList(IDataMgr* dataMgr)
{
    CSP_ListViewDisplayInfo* pages = CSP_ListViewDisplayInfo::GetInstance(0);
    if (pages == nullptr || !pages->Load(dataMgr)) return;
    // Loading first brings the stored list into the model, so the deletion keeps it as the undo
    // copy. The code stored next lets the reset be undone like a Delete All.
    pages->DeleteAllAndSync(dataMgr);
    StoreSpecialPages(*pages, dataMgr, kSPOpDeleteAll);
}

}  // namespace Kvpf
