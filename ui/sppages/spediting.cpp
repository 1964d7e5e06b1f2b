// The special-pages model's editing operations: the Add Covers, Add Inserts
// and Add Exceptions dialogs leave the user's choices in settings, and on
// OK one of these turns them into elements and puts them in their places:
// covers at the ends, inserts after their pages, exception pages disjoint
// and in page order. Each leaves the undo copy holding the list as it was
// before the whole operation.
#include <algorithm>
#include <charconv>
#include <vector>

#include "idatamgr.h"
#include "sppages/sppageranges.h"
#include "sppages/spdisplayinfo.h"
#include "settingread.h"

namespace Kvpf {

namespace {


// Falls back to 0 when the manager is null or the call does not return S_OK. The second assignment
// also discards anything a failed call may have left in value.
std::int32_t ReadNumber(IDataMgr* dataMgr, const std::string& feature)
{
    std::int32_t value = 0;
    if (dataMgr == nullptr || dataMgr->GetOptionInt(feature, value) != S_OK) value = 0;
    return value;
}

// The first value of a feature's attribute read as a decimal number; 0 when
// the attribute is missing or holds no number.
std::int64_t FirstAttributeNumber(IDataMgr* dataMgr, const std::string& feature, const std::string& attribute)
{
    std::vector<std::string> values;
    if (dataMgr == nullptr || dataMgr->GetFeatureAttributeList(feature, attribute, values) != S_OK ||
        values.empty())
        return 0;
    std::int64_t number = 0;
    const std::string& text = values.front();
    // from_chars leaves number untouched when the text has no leading digits or the value does not
    // fit in 64 bits, so the initial 0 is the answer in both cases.
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

// The two cover printing options go back to their defaults before inserts
// and exception pages are made.
void ResetCoverDefaults(IDataMgr* dataMgr)
{
    // Needs a non-null manager, unlike the readers above. An option with no listed default keeps
    // its current value.
    for (const char* feature : {"CoverPrintingOptions", "BackCoverPrintingOptions"}) {
        std::vector<std::string> values;
        if (dataMgr->GetFeatureAttributeList(feature, "DefaultOption", values) == S_OK && !values.empty())
            dataMgr->SetOptionA(feature, values.front());
    }
}

// The special paper of inserts and exception pages (the first set).
struct SPPaper {
    std::string size, color, type, tray8, units;
    std::int32_t customLength = 0, customWidth = 0;
};

// The values are matched to the SPPaper fields by position. The first five are all strings, so a
// swapped pair would still compile and put, say, the colour into the type.
SPPaper ReadFirstPaper(IDataMgr* dataMgr)
{
    return {CurrentSettingOrEmpty(dataMgr, "SPPaperSize"),        CurrentSettingOrEmpty(dataMgr, "SPPaperColor"),
            CurrentSettingOrEmpty(dataMgr, "SPPaperType"),        CurrentSettingOrEmpty(dataMgr, "SPTray8Inserter"),
            CurrentSettingOrEmpty(dataMgr, "Units"),              ReadNumber(dataMgr, "SPCustomPageLength"),
            ReadNumber(dataMgr, "SPCustomPageWidth")};
}

// Builds the cover the current settings describe, for comparison with the one in the list and for
// cloning into it. The back cover reads its paper from the features ending in "2nd", while
// CoverOptions and Units are shared by both covers. The mark is 0, so a cover put in this way
// starts unselected.
std::unique_ptr<CSPElement> CoverTemplate(IDataMgr* dataMgr, std::int32_t kind)
{
    const bool front = kind == kSPFrontCover;
    const std::string suffix = front ? "" : "2nd";
    return std::make_unique<CSP_CoverElement>(
        CurrentSettingOrEmpty(dataMgr, "CoverOptions"),
        CurrentSettingOrEmpty(dataMgr, "SPPaperSize" + suffix), CurrentSettingOrEmpty(dataMgr, "SPPaperColor" + suffix),
        CurrentSettingOrEmpty(dataMgr, "SPPaperType" + suffix),
        CurrentSettingOrEmpty(dataMgr, front ? "CoverPrintingOptions" : "BackCoverPrintingOptions"),
        CurrentSettingOrEmpty(dataMgr, "SPTray8Inserter" + suffix), CurrentSettingOrEmpty(dataMgr, "Units"),
        ReadNumber(dataMgr, "SPCustomPageLength" + suffix), ReadNumber(dataMgr, "SPCustomPageWidth" + suffix), kind,
        0);
}

// Quantity and page are neighbouring integers both here and in the constructor, so keep their
// order. Callers pass page 0 with the "Before" option and a page from 1 up with "After".
std::unique_ptr<CSPElement> MakeInsert(const SPPaper& paper, const std::string& option, std::int32_t quantity,
                                       std::int32_t page)
{
    return std::make_unique<CSP_InsertElement>(option, paper.size, paper.color, paper.type, paper.tray8,
                                               paper.units, quantity, page, paper.customLength, paper.customWidth, 0);
}

// The page ranges of a page setting with their open ends resolved: the
// start to 1, the end to `maximum`.
std::vector<PageRange> ResolvedRanges(IDataMgr* dataMgr, const std::string& feature, std::int32_t maximum)
{
    const std::string text = CurrentSettingOrEmpty(dataMgr, feature);
    std::vector<PageRange> ranges;
    ParsePageRanges(text, ranges);
    // Only the open marks are replaced. A bound given as a number is not clamped to maximum here,
    // and a start above a resolved end leaves a backwards range, which the callers treat as
    // holding no pages.
    for (PageRange& range : ranges) {
        if (range.first == kOpenPageStart) range.first = 1;
        if (range.last == kOpenPageEnd) range.last = maximum;
    }
    return ranges;
}

// Answers -1 for a negative limit, which the callers turn into a rejection. A missing attribute
// reads as 0 and is accepted, so an open end then resolves to page 0.
std::int32_t PageMaximum(IDataMgr* dataMgr, const std::string& feature)
{
    const std::int64_t maximum = FirstAttributeNumber(dataMgr, feature, "*MaxValue:");
    if (maximum < 0) return -1;
    // Capped while still 64 bits wide, so that a huge limit cannot wrap to a small or negative
    // number in the cast.
    return static_cast<std::int32_t>(std::min<std::int64_t>(maximum, kOpenPageEnd));
}

// A deep copy: the list owns its elements through unique_ptr, and later setter calls on the live
// elements must not reach the copy. Clone carries the marks over too.
SPElementList CloneList(const SPElementList& list)
{
    SPElementList clones;
    for (const auto& element : list) clones.push_back(element->Clone());
    return clones;
}

// The comparison is exact, so any other text, the empty string included, counts as "no change" and
// keeps the elements' own values.
bool IsNoChangeOff(IDataMgr* dataMgr, const char* flag) { return CurrentSettingOrEmpty(dataMgr, flag) == "Off"; }

// The paper an edit of several elements gives them: size, colour and type
// only where their no-change switch reads "Off".
struct SPEditedPaper {
    // The whole paper is read even where a switch keeps the old value; the three flags decide in
    // ApplyEditedPaper which of its parts are used.
    SPPaper paper;
    bool newSize, newColor, newType;
};

SPEditedPaper ReadEditedPaper(IDataMgr* dataMgr)
{
    return {ReadFirstPaper(dataMgr), IsNoChangeOff(dataMgr, "SPPaperSizeNoChange"),
            IsNoChangeOff(dataMgr, "SPPaperColorNoChange"), IsNoChangeOff(dataMgr, "SPPaperTypeNoChange")};
}

// The custom length and width have no switch of their own and are written on each call. The tray
// option is left to ApplyInsertEdit, because exception pages have none.
void ApplyEditedPaper(CSPElement& element, const SPEditedPaper& edit)
{
    if (edit.newSize) element.SetPaperSize(edit.paper.size);
    if (edit.newColor) element.SetPaperColor(edit.paper.color);
    if (edit.newType) element.SetPaperType(edit.paper.type);
    element.SetCustomLength(edit.paper.customLength);
    element.SetCustomWidth(edit.paper.customWidth);
}

}  // namespace

std::size_t CSP_ListViewDisplayInfo::CountKind(std::int32_t kind) const
{
    return static_cast<std::size_t>(
        std::count_if(elements_.begin(), elements_.end(), [kind](const auto& e) { return e->GetKind() == kind; }));
}

// --- Covers.

std::int32_t CSP_ListViewDisplayInfo::RebuildCovers(IDataMgr* dataMgr)
{
    // Each builder reads CoverOptions again and does nothing if the value is not its own. An
    // unknown value therefore ends in BuildBothCovers, which leaves the list alone.
    const std::string option = CurrentSettingOrEmpty(dataMgr, "CoverOptions");
    if (option == "None")
        RemoveCovers();
    else if (option == "FrontOnly")
        BuildFrontOnlyCover(dataMgr);
    else if (option == "BackOnly")
        BuildBackOnlyCover(dataMgr);
    else
        BuildBothCovers(dataMgr);
    // The results of the calls above are dropped, so a caller gets kSPEditDone even when the
    // covers were already as wanted; changed_ is set only by a branch that altered the list.
    return kSPEditDone;
}

std::int32_t CSP_ListViewDisplayInfo::RemoveCovers()
{
    const bool front = HasFrontCover();
    const bool back = HasBackCover();
    // Leaves before SaveUndoCopy, so an operation that changes nothing does not replace the undo
    // copy of the last real edit.
    if (!front && !back) return kSPEditNothingToDo;
    SaveUndoCopy();
    if (back) elements_.pop_back();
    if (front) elements_.erase(elements_.begin());
    changed_ = true;
    return kSPEditDone;
}

// Looks at the first element alone, relying on the rule that a front cover is never placed
// anywhere else. HasBackCover does the same with the last element.
bool CSP_ListViewDisplayInfo::HasFrontCover() const
{
    return !elements_.empty() && elements_.front()->GetKind() == kSPFrontCover;
}

bool CSP_ListViewDisplayInfo::HasBackCover() const
{
    return !elements_.empty() && elements_.back()->GetKind() == kSPBackCover;
}

// Inserts before the first page carry page 0 and cannot stand together with a front cover, which
// is why AddBeforeInsert refuses them when there is one. The scan stops at the first other
// element: inserts for pages 0, 0 and 3 leave the one for page 3.
void CSP_ListViewDisplayInfo::RemoveLeadingBeforeInserts()
{
    auto end = elements_.begin();
    while (end != elements_.end() && (*end)->GetKind() == kSPInsert && (*end)->GetPage() == 0) ++end;
    elements_.erase(elements_.begin(), end);
}

std::int32_t CSP_ListViewDisplayInfo::BuildFrontOnlyCover(IDataMgr* dataMgr)
{
    if (CurrentSettingOrEmpty(dataMgr, "CoverOptions") != "FrontOnly") return kSPEditNothingToDo;
    const std::unique_ptr<CSPElement> front = CoverTemplate(dataMgr, kSPFrontCover);
    // Both answers are taken before the list changes, since removing one cover changes what stands
    // at the ends.
    const bool hasFront = HasFrontCover();
    const bool hasBack = HasBackCover();
    // An identical front cover with no back cover is already the wanted state. CoverOptions is
    // among the compared fields, so a cover made under another option counts as different even on
    // the same paper.
    if (hasFront && !hasBack && !elements_.front()->IsDifferent(front.get())) return kSPEditNothingToDo;
    SaveUndoCopy();
    if (hasBack) elements_.pop_back();
    // With a front cover in place the list starts with that cover, so there are no leading inserts
    // to clear; without one they must go before the new cover is put in.
    if (hasFront)
        elements_.erase(elements_.begin());
    else
        RemoveLeadingBeforeInserts();
    elements_.insert(elements_.begin(), front->Clone());
    changed_ = true;
    return kSPEditDone;
}

// Mirrors BuildFrontOnlyCover, except that inserts before the first page may stay, since they
// conflict with a front cover and not with a back cover.
std::int32_t CSP_ListViewDisplayInfo::BuildBackOnlyCover(IDataMgr* dataMgr)
{
    if (CurrentSettingOrEmpty(dataMgr, "CoverOptions") != "BackOnly") return kSPEditNothingToDo;
    const std::unique_ptr<CSPElement> back = CoverTemplate(dataMgr, kSPBackCover);
    const bool hasFront = HasFrontCover();
    const bool hasBack = HasBackCover();
    if (hasBack && !hasFront && !elements_.back()->IsDifferent(back.get())) return kSPEditNothingToDo;
    SaveUndoCopy();
    if (hasBack) elements_.pop_back();
    if (hasFront) elements_.erase(elements_.begin());
    elements_.push_back(back->Clone());
    changed_ = true;
    return kSPEditDone;
}

std::int32_t CSP_ListViewDisplayInfo::BuildBothCovers(IDataMgr* dataMgr)
{
    const std::string option = CurrentSettingOrEmpty(dataMgr, "CoverOptions");
    if (option != "Both" && option != "BothDifferent") return kSPEditNothingToDo;
    const std::unique_ptr<CSPElement> front = CoverTemplate(dataMgr, kSPFrontCover);
    const std::unique_ptr<CSPElement> back = CoverTemplate(dataMgr, kSPBackCover);
    const bool hasFront = HasFrontCover();
    const bool hasBack = HasBackCover();
    // Both covers must match for the list to stay as it is. One difference rebuilds the pair, for
    // example when "Both" becomes "BothDifferent" with the same papers.
    if (hasFront && hasBack && !elements_.front()->IsDifferent(front.get()) &&
        !elements_.back()->IsDifferent(back.get()))
        return kSPEditNothingToDo;
    SaveUndoCopy();
    if (hasBack) elements_.pop_back();
    if (hasFront)
        elements_.erase(elements_.begin());
    else
        RemoveLeadingBeforeInserts();
    elements_.insert(elements_.begin(), front->Clone());
    elements_.push_back(back->Clone());
    changed_ = true;
    return kSPEditDone;
}

// --- Inserts.

void CSP_ListViewDisplayInfo::AddAfterInsert(std::unique_ptr<CSPElement> insert)
{
    // Read now because the insert is moved away below. The search then finds the first element
    // that belongs after the new one. The comparisons are strict, so the insert lands behind
    // inserts already there for the same page and behind an exception range starting on it. Page 4
    // added to exception 3-5 and insert 7 goes between them.
    const std::int32_t page = insert->GetPage();
    auto at = std::find_if(elements_.begin(), elements_.end(), [page](const auto& e) {
        const std::int32_t kind = e->GetKind();
        return (kind == kSPInsert && e->GetPage() > page) || (kind == kSPException && e->GetFirstPage() > page) ||
               kind == kSPBackCover;
    });
    elements_.insert(at, std::move(insert));
}

// Returns false when a front cover is present, and the insert passed in is then destroyed.
// Otherwise it goes behind the "Before" inserts already leading the list, which keeps them in the
// order they were added.
bool CSP_ListViewDisplayInfo::AddBeforeInsert(std::unique_ptr<CSPElement> insert)
{
    if (HasFrontCover()) return false;
    auto at = elements_.begin();
    while (at != elements_.end() && (*at)->GetKind() == kSPInsert && (*at)->GetInsertOption() == "Before") ++at;
    elements_.insert(at, std::move(insert));
    return true;
}

std::int32_t CSP_ListViewDisplayInfo::AddInserts(IDataMgr* dataMgr)
{
    const std::int32_t quantity = ReadNumber(dataMgr, "InsertQuantity");
    const SPPaper paper = ReadFirstPaper(dataMgr);
    // Runs ahead of the checks below, so the cover options go back to their defaults even when the
    // inserts are then refused.
    ResetCoverDefaults(dataMgr);

    if (CurrentSettingOrEmpty(dataMgr, "InsertOptions") == "Before") {
        // The limit holds on this path too, and a front cover refuses the
        // insert with a code the dialog reports instead of a silent success.
        if (CountKind(kSPInsert) + 1 > kSPMaxInserts) return kSPEditRejected;
        if (HasFrontCover()) return kSPEditBeforeRefused;
        SaveUndoCopy();
        // The result can be ignored because the front cover was ruled out two lines up.
        AddBeforeInsert(MakeInsert(paper, "Before", quantity, 0));
        changed_ = true;
        return kSPEditDone;
    }

    const std::int32_t maximum = PageMaximum(dataMgr, "InsertPages");
    if (maximum < 0) return kSPEditRejected;
    const std::vector<PageRange> ranges = ResolvedRanges(dataMgr, "InsertPages", maximum);
    // The total is worked out before anything is built, so a refused request leaves list and undo
    // copy alone and a huge range costs no memory. With 3 inserts present, the range 5-7 brings
    // the count to 6. The 64-bit sum cannot be wrapped by one wide range.
    std::int64_t count = static_cast<std::int64_t>(CountKind(kSPInsert));
    for (const PageRange& range : ranges)
        if (range.last >= range.first) count += static_cast<std::int64_t>(range.last) - range.first + 1;
    if (count > static_cast<std::int64_t>(kSPMaxInserts)) return kSPEditRejected;

    SaveUndoCopy();
    // Page 0 is skipped here and handled by the next loop: a range 0-2 makes "After" inserts for
    // pages 1 and 2, then one "Before" insert. The 64-bit counter lets the loop end even if the
    // last page is the largest 32-bit value.
    for (const PageRange& range : ranges)
        for (std::int64_t page = std::max<std::int32_t>(range.first, 1); page <= range.last; ++page)
            AddAfterInsert(MakeInsert(paper, "After", quantity, static_cast<std::int32_t>(page)));
    for (const PageRange& range : ranges)
        if (range.first == 0) AddBeforeInsert(MakeInsert(paper, "Before", quantity, 0));
    changed_ = true;
    return kSPEditDone;
}

// Edits one element by removing it and running the given add operation with the current settings.
// Removing it first keeps the old element out of the add's limits and overlap handling. If the add
// fails, the whole list comes back from the clone, so iterators and pointers into the old list are
// no longer valid.
std::int32_t CSP_ListViewDisplayInfo::ReplaceMarked(IDataMgr* dataMgr, SPElementList::iterator marked,
                                                    std::int32_t (CSP_ListViewDisplayInfo::*add)(IDataMgr*))
{
    SPElementList before = CloneList(elements_);
    elements_.erase(marked);
    const std::int32_t result = (this->*add)(dataMgr);
    if (result != kSPEditDone) {
        elements_ = std::move(before);
        return result;
    }
    // One undo goes back to the list before the edit began.
    undo_ = std::move(before);
    changed_ = true;
    return kSPEditDone;
}

bool CSP_ListViewDisplayInfo::IsInsertPagesChanged(IDataMgr* dataMgr, const CSPElement& insert)
{
    std::vector<PageRange> ranges;
    ParsePageRanges(CurrentSettingOrEmpty(dataMgr, "InsertPages"), ranges);
    // Works on the ranges as parsed, with open ends unresolved. For an insert at page 4, a single
    // range starting at 5 or a second range counts as a change.
    return ranges.size() != 1 || ranges.front().first != insert.GetPage();
}

// A single marked insert whose page setting has changed is taken out and added again, since it may
// have to move or become several. In the other cases the marked inserts are edited in place; their
// pages stay the same, so the list order still holds.
std::int32_t CSP_ListViewDisplayInfo::ApplyInsertEdit(IDataMgr* dataMgr)
{
    const SPEditedPaper edit = ReadEditedPaper(dataMgr);
    const std::int32_t quantity = ReadNumber(dataMgr, "InsertQuantity");
    ResetCoverDefaults(dataMgr);

    std::int32_t count = 0;
    if (GetSelectionKind(&count) != kSPInsert) return kSPEditWrongKind;
    if (count == 0) return kSPEditNotFound;
    if (count == 1) {
        auto marked = std::find_if(elements_.begin(), elements_.end(),
                                   [](const auto& e) { return e->GetMark() == kSPMarked; });
        if (IsInsertPagesChanged(dataMgr, **marked))
            return ReplaceMarked(dataMgr, marked, &CSP_ListViewDisplayInfo::AddInserts);
    }
    SaveUndoCopy();
    for (const auto& element : elements_) {
        if (element->GetMark() != kSPMarked || element->GetKind() != kSPInsert) continue;
        ApplyEditedPaper(*element, edit);
        element->SetQuantity(quantity);
        element->SetTray8Inserter(edit.paper.tray8);
    }
    changed_ = true;
    return kSPEditDone;
}

// --- Exception pages.

std::int32_t CSP_ListViewDisplayInfo::MergeSameSettingExceptions(IDataMgr* dataMgr, SPElementList& list)
{
    if (list.empty()) return kSPEditDone;
    // The settings text serves as the key for "same settings". A list that mixes texts or holds
    // another kind is refused with 2 before it is touched.
    const std::u16string text = list.front()->GetSettingsText(dataMgr);
    for (const auto& element : list)
        if (element->GetKind() != kSPException || element->GetSettingsText(dataMgr) != text) return 2;
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a->GetFirstPage() < b->GetFirstPage(); });
    SPElementList joined;
    for (auto& element : list) {
        if (!joined.empty()) {
            CSPElement& previous = *joined.back();
            // After the sort, a range ending no later than the previous one lies inside it and is
            // dropped.
            if (element->GetLastPage() <= previous.GetLastPage()) continue;
            // Overlapping and directly adjoining ranges are joined: 1-3 and 4-6 become 1-6 because
            // 4 <= 3 + 1. The sum is 64 bits wide, so a last page at the 32-bit limit does not
            // overflow.
            if (static_cast<std::int64_t>(element->GetFirstPage()) <= std::int64_t{previous.GetLastPage()} + 1) {
                previous.SetLastPage(element->GetLastPage());
                continue;
            }
        }
        joined.push_back(std::move(element));
    }
    list = std::move(joined);
    return kSPEditDone;
}

// Cuts the pages of `same` out of `others` and moves what remains into `same`, so the newer
// settings win wherever both name a page. Both lists must come in page order and free of overlaps;
// the cursor then never has to go back, and `same` ends up as the full ordered, disjoint list
// while `others` is emptied.
void CSP_ListViewDisplayInfo::TrimOverlappedExceptions(SPElementList& others, SPElementList& same)
{
    std::size_t cursor = 0;
    for (auto& taken : others) {
        std::unique_ptr<CSPElement> q = std::move(taken);
        while (q != nullptr) {
            if (cursor >= same.size()) {
                same.push_back(std::move(q));
                break;
            }
            const CSPElement& a = *same[cursor];
            if (a.GetLastPage() < q->GetFirstPage()) {
                ++cursor;
            } else if (a.GetFirstPage() <= q->GetFirstPage() && a.GetLastPage() >= q->GetLastPage()) {
                q.reset();
            } else if (a.GetFirstPage() <= q->GetFirstPage()) {
                // The front of q is covered: 4-8 against 1-5 leaves 6-8, which may still meet the
                // next range. Adding 1 cannot overflow, as q is known to end after a.
                q->SetFirstPage(a.GetLastPage() + 1);
                ++cursor;
            } else if (q->GetLastPage() < a.GetFirstPage()) {
                same.insert(same.begin() + static_cast<std::ptrdiff_t>(cursor), std::move(q));
                ++cursor;
            } else if (a.GetLastPage() < q->GetLastPage()) {
                // Range a lies inside q, which splits in two: 1-10 against 4-6 gives 1-3, 4-6 and
                // 7-10. The cursor moves by 2 to pass both the new left part and a, and the right
                // part goes round the loop again.
                std::unique_ptr<CSPElement> rest = q->Clone();
                rest->SetFirstPage(a.GetLastPage() + 1);
                q->SetLastPage(a.GetFirstPage() - 1);
                same.insert(same.begin() + static_cast<std::ptrdiff_t>(cursor), std::move(q));
                cursor += 2;
                q = std::move(rest);
            } else {
                // The back of q is covered: 1-5 against 4-8 leaves 1-3. At least one page remains
                // because q starts before a.
                q->SetLastPage(a.GetFirstPage() - 1);
                same.insert(same.begin() + static_cast<std::ptrdiff_t>(cursor), std::move(q));
                ++cursor;
            }
        }
    }
    others.clear();
}

void CSP_ListViewDisplayInfo::MergeExceptionsIntoList(SPElementList& exceptions)
{
    if (elements_.empty()) {
        elements_ = std::move(exceptions);
        exceptions.clear();
        return;
    }
    // The search ignores exception pages already in the list, so the callers must have taken them
    // all out and must pass the new ones in page order. An exception goes ahead of an insert for
    // its first page, matching AddAfterInsert: inserts 2 and 5 with exceptions 3-4 and 5-9 give 2,
    // 3-4, 5-9, 5.
    for (auto& exception : exceptions) {
        const std::int32_t first = exception->GetFirstPage();
        auto at = std::find_if(elements_.begin(), elements_.end(), [first](const auto& e) {
            const std::int32_t kind = e->GetKind();
            return kind == kSPBackCover || (kind == kSPInsert && e->GetPage() >= first);
        });
        elements_.insert(at, std::move(exception));
    }
    exceptions.clear();
}

namespace {

// Takes the exception pages out of the list, in list order: those of the
// settings text to `same`, the others to `others`.
void TakeExceptions(IDataMgr* dataMgr, SPElementList& list, const std::u16string& text, SPElementList& same,
                    SPElementList& others)
{
    SPElementList kept;
    for (auto& element : list) {
        if (element->GetKind() != kSPException)
            kept.push_back(std::move(element));
        else if (element->GetSettingsText(dataMgr) == text)
            same.push_back(std::move(element));
        else
            others.push_back(std::move(element));
    }
    list = std::move(kept);
}

}  // namespace

std::int32_t CSP_ListViewDisplayInfo::AddExceptions(IDataMgr* dataMgr)
{
    // SaveUndoCopy overwrites undo_, so the earlier copy is kept here for the two failure returns
    // to put back.
    SPElementList previousUndo = CloneList(undo_);
    SaveUndoCopy();
    const SPPaper paper = ReadFirstPaper(dataMgr);
    const std::string duplex = CurrentSettingOrEmpty(dataMgr, "ExceptionDuplex");
    ResetCoverDefaults(dataMgr);
    // Pages 1-1 are placeholders. The pattern supplies the settings text to group by and is cloned
    // for each range, which then sets its own pages.
    const CSP_ExceptionElement pattern(duplex, paper.size, paper.color, paper.type, paper.units, paper.customLength,
                                       paper.customWidth, 1, 1, 0);

    const std::int32_t maximum = PageMaximum(dataMgr, "ExceptionPages");
    if (maximum < 0) {
        undo_ = std::move(previousUndo);
        return kSPEditRejected;
    }
    const std::u16string text = pattern.GetSettingsText(dataMgr);
    SPElementList same;
    SPElementList others;
    TakeExceptions(dataMgr, elements_, text, same, others);
    for (const PageRange& range : ResolvedRanges(dataMgr, "ExceptionPages", maximum)) {
        // A range running backwards names no page; no element may hold one.
        if (range.last < range.first) continue;
        std::unique_ptr<CSPElement> element = pattern.Clone();
        element->SetFirstPage(range.first);
        element->SetLastPage(range.last);
        same.push_back(std::move(element));
    }
    // Sorts and joins the old and new ranges of these settings, which gives
    // TrimOverlappedExceptions the ordered, disjoint list it needs.
    MergeSameSettingExceptions(dataMgr, same);
    TrimOverlappedExceptions(others, same);
    // The limit can be checked only now, because joining lowers the number of ranges and splitting
    // raises it. At this point `same` holds every exception range of the list.
    if (same.size() <= kSPMaxExceptions) {
        MergeExceptionsIntoList(same);
        changed_ = true;
        return kSPEditDone;
    }
    // The exceptions have already been moved out of elements_, so the list is restored from the
    // undo copy taken at the start.
    elements_ = std::move(undo_);
    undo_ = std::move(previousUndo);
    return kSPEditTooManyExceptions;
}

std::int32_t CSP_ListViewDisplayInfo::ApplyExceptionEdit(IDataMgr* dataMgr)
{
    const SPEditedPaper edit = ReadEditedPaper(dataMgr);
    const std::string duplex = CurrentSettingOrEmpty(dataMgr, "ExceptionDuplex");
    const bool newDuplex = IsNoChangeOff(dataMgr, "ExceptionDuplexNoChange");
    ResetCoverDefaults(dataMgr);

    std::int32_t count = 0;
    if (GetSelectionKind(&count) != kSPException) return kSPEditWrongKind;
    if (count == 0) return kSPEditNothingMarked;
    if (count == 1) {
        SaveUndoCopy();
        auto marked = std::find_if(elements_.begin(), elements_.end(),
                                   [](const auto& e) { return e->GetMark() == kSPMarked; });
        if (marked == elements_.end()) return kSPEditNotFound;
        // A single exception is always rebuilt through AddExceptions, because new pages or
        // settings may join it to its neighbours or cut into them.
        return ReplaceMarked(dataMgr, marked, &CSP_ListViewDisplayInfo::AddExceptions);
    }

    SaveUndoCopy();
    SPElementList edited;
    SPElementList kept;
    for (auto& element : elements_) {
        if (element->GetMark() != kSPMarked || element->GetKind() != kSPException) {
            kept.push_back(std::move(element));
            continue;
        }
        ApplyEditedPaper(*element, edit);
        if (newDuplex) element->SetDuplex(duplex);
        edited.push_back(std::move(element));
    }
    // From here elements_ holds no marked exceptions, and TakeExceptions removes the unmarked ones
    // as well, as MergeExceptionsIntoList requires.
    elements_ = std::move(kept);
    SPElementList same;
    SPElementList others;
    TakeExceptions(dataMgr, elements_, edited.front()->GetSettingsText(dataMgr), same, others);
    // Edited elements may still differ from each other when a no-change switch kept some values,
    // so each is merged under its own settings text. It wins over everything gathered so far,
    // including elements edited earlier. After each round `others` holds the complete ordered set,
    // ready for the next element.
    for (auto& element : edited) {
        const std::u16string text = element->GetSettingsText(dataMgr);
        SPElementList stillOther;
        for (auto& other : others)
            (other->GetSettingsText(dataMgr) == text ? same : stillOther).push_back(std::move(other));
        others = std::move(stillOther);
        same.push_back(std::move(element));
        MergeSameSettingExceptions(dataMgr, same);
        TrimOverlappedExceptions(others, same);
        others = std::move(same);
        same.clear();
    }
    MergeExceptionsIntoList(others);
    changed_ = true;
    return kSPEditDone;
}

}  // namespace Kvpf
