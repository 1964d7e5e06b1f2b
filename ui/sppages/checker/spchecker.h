// The special-pages constraint checker: compares every special page of the
// current settings with the paper lists of the device description's "@CM_"
// macros and records each finding in a flag setting ("SP_CNST_...", options
// "True" and "False") that the description's constraints read. It never
// tells the user anything and never changes a special page.
//
// One checker per run: built on the display's data manager (which evaluates
// every list macro once), run with CheckSPConstraints, destroyed. A flag
// counts as lowered only when it reads exactly "False"; a flag that the
// description does not declare never does, so its checks are passed over.
//
// The checks are rows of one table (spcheckrows.cpp) walked by one engine:
// each row names its flag, the elements it looks at (the guard), its test
// and lists, and the twin flag that receives a copy of its value.
//
// Error style: nothing is returned or thrown; write failures are ignored.
#pragma once

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace Kvpf {

class CSPElement;
class IDataMgr;

// Which special pages a check looks at.
enum class SPGuard {
    Cover,           // front or back cover
    TrayCover,       // a cover not fed from the tray-8 inserter
    BlankTrayCover,  // a blank cover not fed from the inserter
    BlankCover,      // a blank cover, inserter or not
    BackCover,       // the back cover
    Insert,          // an insert
    TrayInsert,      // an insert not fed from the inserter
    Exception,       // an exception page
    InserterFed,     // a cover or insert fed from the inserter
    Any,             // every kind
};

// What a check tests once its guard holds and its flag reads "False".
enum class SPTest {
    PaperSize,           // size not in list A
    PaperType,           // type not in list A
    StapleSize,          // as PaperSize; a custom size asks the custom staple list
    StapleSizeEither,    // size in neither list A (long edge) nor B (short edge), custom as above
    PaperSizeEither,     // size in neither list A nor B, custom sizes looked up too
    ZFoldType,           // type not in list A, or else not in list B
    PrintedCoverType,    // printed (not blank) cover whose type is in list A
    PaperTypeIs,         // type equals the value in list A's place
    PrintingIs,          // printing option equals A, or B when given
    PrintingIsNot,       // printing option differs from A
    CoverOptionIsNot,    // cover option differs from A
    InserterNotHidden,   // the constraint engine does not hide "SPTray8Inserter"
    SizeClass,           // both lists exist and the size is in neither
    Always,              // the guard alone decides
};

// One check of one element: read `flag`; when it reads "False" and the
// guard holds, run the test and raise `flag` and then every flag of
// `group`; afterwards copy `flag`'s value into `twin` when one is named.
struct SPCheckRow {
    const char* flag;
    SPGuard guard;
    SPTest test;
    const char* listA = nullptr;
    const char* listB = nullptr;
    const char* twin = nullptr;
    std::span<const char* const> group = {};
};

// The per-element checks in the order they run, and the list macros
// evaluated for each run (macro name, feature).
std::span<const SPCheckRow> SPCheckRows();
struct SPListMacro {
    const char* name;
    const char* feature;
};
std::span<const SPListMacro> SPListMacros();
// Every flag the checker lowers at the start of a run, each once.
const std::vector<std::string>& SPConstraintFlags();

inline constexpr const char kSPCustomStapleList[] = "@CM_PaperSize_Custom_CanSelectWhen_Staple";

class SPConstraintChecker {
public:
    // BuildSPAllowedOptionLists: evaluates every list macro once.
    explicit SPConstraintChecker(IDataMgr* dataMgr);
    SPConstraintChecker(const SPConstraintChecker&) = delete;
    SPConstraintChecker& operator=(const SPConstraintChecker&) = delete;

    // Lowers every flag, then raises those whose conditions hold for at
    // least one special page of the model of key 0.
    void CheckSPConstraints();
    void ResetSPConstraintFlags();
    // After the element loop: "SP_CNST_7645" is "True" when a cover or an
    // insert comes from the tray-8 inserter.
    void CheckTray8InserterUse();

    // False when no list of that name was built; else true when the value
    // equals none of its entries.
    bool IsNotInAllowedList(const std::string& list, const std::string& value) const;
    // The list of that name, or nullptr when it was not built.
    const std::vector<std::string>* FindList(const char* list) const;

    // One row on one element (no element: nothing).
    void RunCheck(const SPCheckRow& row, const CSPElement* element);

    const std::map<std::string, std::vector<std::string>>& AllowedLists() const { return lists_; }

private:
    bool ReadsLowered(const char* flag) const;
    void Raise(const char* flag);
    bool GuardHolds(SPGuard guard, const CSPElement& element) const;
    bool TestFails(const SPCheckRow& row, const CSPElement& element) const;
    bool InNeither(const std::string& value, const char* longEdge, const char* shortEdge) const;

    IDataMgr* dataMgr_;
    std::map<std::string, std::vector<std::string>> lists_;
};

}  // namespace Kvpf
