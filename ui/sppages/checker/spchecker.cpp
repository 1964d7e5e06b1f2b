// The engine of the special-pages checks: the allowed lists of one run, the
// flag protocol and the guards and tests that the rows of spcheckrows.cpp
// name.
#include "sppages/checker/spchecker.h"

#include <algorithm>
#include <list>

#include "idatamgr.h"
#include "sppages/spdisplayinfo.h"
#include "sppages/spelement.h"
#include "settingread.h"

namespace Kvpf {

namespace {

// The flags are ordinary options of the data manager that hold these texts, not Booleans.
constexpr char kFlagRaised[] = "True";
constexpr char kFlagLowered[] = "False";
constexpr char kCheckedCustomSize[] = "SpecifySize";
constexpr char kCheckedInserterFeature[] = "SPTray8Inserter";
constexpr std::int32_t kInserterHiddenCode = 9;

bool IsCoverElementKind(std::int32_t kind) { return kind == kSPFrontCover || kind == kSPBackCover; }

bool FedFromInserter(const CSPElement& element) { return element.GetTray8Inserter() == "On"; }

bool ListHolds(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

SPConstraintChecker::SPConstraintChecker(IDataMgr* dataMgr) : dataMgr_(dataMgr)
{
    // Each macro once per run; one the description does not define leaves
    // its list empty, and the empty list is kept all the same.
    for (const SPListMacro& macro : SPListMacros()) {
        std::list<std::string> work;
        if (dataMgr_ != nullptr) dataMgr_->EvaluateMacro(macro.name, macro.feature, work);
        lists_[macro.name].assign(work.begin(), work.end());
    }
}

// Null means that the run built no list of that name, or that the row names none. That differs
// from a list that exists but is empty.
const std::vector<std::string>* SPConstraintChecker::FindList(const char* list) const
{
    if (list == nullptr) return nullptr;
    auto found = lists_.find(list);
    return found == lists_.end() ? nullptr : &found->second;
}

// An unknown list objects to nothing, while a known but empty one refuses every value.
bool SPConstraintChecker::IsNotInAllowedList(const std::string& list, const std::string& value) const
{
    const std::vector<std::string>* entries = FindList(list.c_str());
    return entries != nullptr && !ListHolds(*entries, value);
}

// A flag that cannot be read does not count as lowered, so RunCheck never tests or raises an
// undeclared flag. A flag already raised is skipped as well, which saves testing the remaining
// elements for it.
bool SPConstraintChecker::ReadsLowered(const char* flag) const
{
    std::string value;
    if (dataMgr_ == nullptr || dataMgr_->GetOptionA(flag, value) != S_OK) return false;
    return value == kFlagLowered;
}

void SPConstraintChecker::Raise(const char* flag)
{
    if (dataMgr_ != nullptr) dataMgr_->SetOptionA(flag, kFlagRaised);
}

// Decides whether a row concerns this element at all. The "Tray" guards leave out pages fed from
// the inserter, and InserterFed takes just those, for covers and inserts but not for exceptions.
bool SPConstraintChecker::GuardHolds(SPGuard guard, const CSPElement& element) const
{
    const std::int32_t kind = element.GetKind();
    const bool cover = IsCoverElementKind(kind);
    switch (guard) {
    case SPGuard::Cover: return cover;
    case SPGuard::TrayCover: return cover && !FedFromInserter(element);
    case SPGuard::BlankTrayCover: return cover && element.GetPrintingOption() == "Blank" && !FedFromInserter(element);
    case SPGuard::BlankCover: return cover && element.GetPrintingOption() == "Blank";
    case SPGuard::BackCover: return kind == kSPBackCover;
    case SPGuard::Insert: return kind == kSPInsert;
    case SPGuard::TrayInsert: return kind == kSPInsert && !FedFromInserter(element);
    case SPGuard::Exception: return kind == kSPException;
    case SPGuard::InserterFed: return (cover || kind == kSPInsert) && FedFromInserter(element);
    case SPGuard::Any: return true;
    }
    return false;
}

// True only when both lists exist and neither holds the value. With "A4" in one and "Letter" in
// the other, "A3" gives true and "A4" false; if either list is missing, the answer is false.
bool SPConstraintChecker::InNeither(const std::string& value, const char* longEdge, const char* shortEdge) const
{
    const std::vector<std::string>* shortList = FindList(shortEdge);
    const std::vector<std::string>* longList = FindList(longEdge);
    if (shortList == nullptr || longList == nullptr) return false;
    return !ListHolds(*shortList, value) && !ListHolds(*longList, value);
}

// True means that the element breaks the row's rule and the flag is to be raised.
bool SPConstraintChecker::TestFails(const SPCheckRow& row, const CSPElement& element) const
{
    // A row without a list name has nothing to compare and does not fail.
    const auto notIn = [this](const char* list, const std::string& value) {
        return list != nullptr && IsNotInAllowedList(list, value);
    };
    switch (row.test) {
    case SPTest::PaperSize: return notIn(row.listA, element.GetPaperSize());
    case SPTest::PaperType: return notIn(row.listA, element.GetPaperType());
    case SPTest::StapleSize:
        // A custom size asks a list the run never builds, so it raises
        // nothing here; device descriptions are written against that.
        if (element.GetPaperSize() == kCheckedCustomSize) return IsNotInAllowedList(kSPCustomStapleList, kCheckedCustomSize);
        return notIn(row.listA, element.GetPaperSize());
    case SPTest::StapleSizeEither:
        if (element.GetPaperSize() == kCheckedCustomSize) return IsNotInAllowedList(kSPCustomStapleList, kCheckedCustomSize);
        return InNeither(element.GetPaperSize(), row.listA, row.listB);
    case SPTest::PaperSizeEither: return InNeither(element.GetPaperSize(), row.listA, row.listB);
    case SPTest::ZFoldType:
        // The type has to be in both lists to pass, unlike the "Either" tests, where one is
        // enough.
        return notIn(row.listA, element.GetPaperType()) || notIn(row.listB, element.GetPaperType());
    // The list works the other way round here: it names the types that raise the flag. A blank
    // cover passes whatever its type.
    case SPTest::PrintedCoverType: {
        if (element.GetPrintingOption() == "Blank") return false;
        const std::vector<std::string>* list = FindList(row.listA);
        return list != nullptr && ListHolds(*list, element.GetPaperType());
    }
    // In this test and the three after it, listA is the value to compare with, not the name of a
    // list, so it must not be null. Only PrintingIs takes a second value, and that one may be
    // null.
    case SPTest::PaperTypeIs: return element.GetPaperType() == row.listA;
    case SPTest::PrintingIs: {
        const std::string printing = element.GetPrintingOption();
        return printing == row.listA || (row.listB != nullptr && printing == row.listB);
    }
    case SPTest::PrintingIsNot: return element.GetPrintingOption() != row.listA;
    case SPTest::CoverOptionIsNot: return element.GetCoverOption() != row.listA;
    // Looks at the inserter feature alone and not at the element; any code but 9 raises the flag.
    case SPTest::InserterNotHidden:
        return dataMgr_ != nullptr && dataMgr_->CollectSolutions(kCheckedInserterFeature) != kInserterHiddenCode;
    // A size in either class passes, and a missing list raises nothing.
    case SPTest::SizeClass: {
        const std::vector<std::string>* small = FindList(row.listA);
        const std::vector<std::string>* big = FindList(row.listB);
        if (small == nullptr || big == nullptr) return false;
        return !ListHolds(*small, element.GetPaperSize()) && !ListHolds(*big, element.GetPaperSize());
    }
    case SPTest::Always: return true;
    }
    return false;
}

// Applies one row to one element: guard, then flag, then test. A null element ends the call before
// the twin is copied.
void SPConstraintChecker::RunCheck(const SPCheckRow& row, const CSPElement* element)
{
    if (element == nullptr) return;
    // The guard reads only the element, so it goes first and spares the
    // flag reads of the rows that do not look at this kind of page.
    if (GuardHolds(row.guard, *element) && ReadsLowered(row.flag) && TestFails(row, *element)) {
        Raise(row.flag);
        // The other flags of the group go up with this one, without a look at their own state.
        for (const char* member : row.group) Raise(member);
    }
    if (row.twin != nullptr && dataMgr_ != nullptr) {
        // The twin follows its source after every element, whatever the
        // element is; an undeclared source copies its empty value.
        dataMgr_->SetOptionA(row.twin, CurrentSettingOrEmpty(dataMgr_, row.flag));
    }
}

// Has to run before the rows do: a flag still "True" from an earlier run would not read as
// lowered, and its check would be skipped.
void SPConstraintChecker::ResetSPConstraintFlags()
{
    if (dataMgr_ == nullptr) return;
    for (const std::string& flag : SPConstraintFlags()) dataMgr_->SetOptionA(flag, kFlagLowered);
}

// Lowers its flag and raises it again at the first cover or insert fed from the inserter; one such
// page settles the answer. Exceptions are passed over even when their inserter setting is "On".
void SPConstraintChecker::CheckTray8InserterUse()
{
    if (dataMgr_ == nullptr) return;
    dataMgr_->SetOptionA("SP_CNST_7645", kFlagLowered);
    for (const auto& element : CSP_ListViewDisplayInfo::GetInstance(0)->Elements()) {
        if (element == nullptr || element->GetKind() == kSPException) continue;
        if (FedFromInserter(*element)) {
            dataMgr_->SetOptionA("SP_CNST_7645", kFlagRaised);
            return;
        }
    }
}

// Runs a whole check: lower the flags, apply every row to every element, then set the two flags
// that depend on the list as a whole. A flag raised by one element stays up for the rest of the
// run, so the result covers the list and does not say which page caused it.
void SPConstraintChecker::CheckSPConstraints()
{
    ResetSPConstraintFlags();
    const SPElementList& elements = CSP_ListViewDisplayInfo::GetInstance(0)->Elements();
    for (const auto& element : elements)
        for (const SPCheckRow& row : SPCheckRows()) RunCheck(row, element.get());
    CheckTray8InserterUse();
    // Raised whenever the list has an entry, whatever the rows found.
    if (!CSP_ListViewDisplayInfo::GetInstance(0)->Elements().empty()) Raise("SP_CNST_7031");
}

}  // namespace Kvpf
