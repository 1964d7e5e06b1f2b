// The special-pages checks as data: the list macros that every run
// evaluates once, and the per-element checks in the order they run. A row
// is one flag; a row whose test passes raises its flag, then the rest of
// its group, and a row with a twin copies its flag's value into the twin.
#include <set>

#include "sppages/checker/spchecker.h"

namespace Kvpf {

namespace {

// Paper types, not sizes. The rows test this list for covers and inserts under TrayCover and
// TrayInsert, so a sheet fed from the inserter raises neither SP_CNST_6624 nor SP_CNST_6644, while
// exception pages are tested through SP_CNST_6681 without a feed condition. All these constants
// hold the macro's name only: the name is the key by which a row finds its built list, so a
// constant, its entry in kListMacros and the description must agree letter for letter.
constexpr const char kTypePunch[] = "@CM_PaperType_CanSelectWhen_Punch";
// The long-edge punch lists come one per hole pattern, and the pattern returns in the flag's
// ending: kLef2 belongs to "_2HOLES" flags, kLef3 to "_3HOLES" and kLef4 to "_4HOLES". A row that
// mixes patterns would still compile and would report the wrong one.
constexpr const char kLef2[] = "@CM_PaperSize_CanSelectWhen_LEF_PunchHole2";
constexpr const char kLef3[] = "@CM_PaperSize_CanSelectWhen_LEF_PunchHole3";
constexpr const char kLef4[] = "@CM_PaperSize_CanSelectWhen_LEF_PunchHole4";
// Coil punching is handled as a fourth hole pattern, with its own pair of lists and flags ending
// in "_COIL".
constexpr const char kLefCoil[] = "@CM_PaperSize_CanSelectWhen_LEF_PunchHole_Coil";
// The short-edge lists are tested alone for one-feed flags and with their long-edge partner for
// either-feed flags. Take an insert from a tray whose size is in kLef2 but not in kSef2:
// SP_CNST_6646_2HOLES stays "False", SP_CNST_6648_2HOLES becomes "True", and SP_CNST_6651_2HOLES
// stays "False" because one feed direction is enough. Only a size missing from both lists raises
// all three.
constexpr const char kSef2[] = "@CM_PaperSize_CanSelectWhen_SEF_PunchHole2";
constexpr const char kSef3[] = "@CM_PaperSize_CanSelectWhen_SEF_PunchHole3";
constexpr const char kSef4[] = "@CM_PaperSize_CanSelectWhen_SEF_PunchHole4";
constexpr const char kSefCoil[] = "@CM_PaperSize_CanSelectWhen_SEF_PunchHole_Coil";
// The "_Fixed_" staple lists are paired with the StapleSize and StapleSizeEither tests, which send
// a custom size to kSPCustomStapleList instead. Testing one of them with plain PaperSize would
// skip that detour and compare a custom size with the fixed list.
constexpr const char kS2[] = "@CM_PaperSize_Fixed_CanSelectWhen_SEF_Staple2";
constexpr const char kL2[] = "@CM_PaperSize_Fixed_CanSelectWhen_LEF_Staple2";
// Unlike the punch type list, this one is tested under the Insert and Cover guards, so a sheet
// from the inserter is checked for stapling as well. Exception pages use it through SP_CNST_6664.
constexpr const char kTypeStaple[] = "@CM_PaperType_CanSelectWhen_Staple";
// The one-staple lists are used only as a pair, kL1 as the long-edge list and kS1 as the
// short-edge one, so a fixed size found in either of them leaves SP_CNST_6629, SP_CNST_6663 and
// SP_CNST_6703 lowered. The two-staple lists also have rows that test one feed direction alone.
constexpr const char kL1[] = "@CM_PaperSize_Fixed_CanSelectWhen_LEF_Staple1";
constexpr const char kS1[] = "@CM_PaperSize_Fixed_CanSelectWhen_SEF_Staple1";
// One size list answers for two folds: the "_Z_FOLD" and the "_THREE_FOLD" rows both read it, so
// for a given page these two size flags get the same result.
constexpr const char kSizeTriFold[] = "@CM_PaperSize_CanSelectWhen_FoldingType_CTriFold";
// Shared by the "_TWO_FOLD" and "_TWO_FOLD_MULTI" size rows, and read again by the separate
// bi-fold rows such as SP_CNST_6721 and SP_CNST_7081. A change to this list therefore moves flags
// in several sections of the table.
constexpr const char kSizeBiFold[] = "@CM_PaperSize_CanSelectWhen_FoldingType_BiFold";
// As with the sizes, the Z-fold and three-fold rows share this type list.
constexpr const char kTypeTriFold[] = "@CM_PaperType_CanSelectWhen_FoldingType_CTriFold";
constexpr const char kTypeBiFold[] = "@CM_PaperType_CanSelectWhen_FoldingType_BiFold";
// Here types part from sizes: "_TWO_FOLD_MULTI" type rows read this list while "_TWO_FOLD" type
// rows read kTypeBiFold. A paper type that is in kTypeBiFold but not here raises
// SP_CNST_6659_TWO_FOLD_MULTI for an insert and leaves SP_CNST_6659_TWO_FOLD lowered.
constexpr const char kTypeFoldStaple[] = "@CM_PaperType_CanSelectWhen_FoldingType_FoldAndStaple";
// Used only together with kSizeBig, in the SizeClass row. That test needs both lists to exist, so
// if either was not built the row raises nothing, whatever the size.
constexpr const char kSizeSmall[] = "@CM_PaperSize_Small";
constexpr const char kSizeBig[] = "@CM_PaperSize_Big";
// Read by one row, SP_CNST_6618_PAPERTYPE, which looks at covers. Its two neighbours test the
// printing option and the cover option, so the three parts of 6618 rise independently of each
// other.
constexpr const char kTypeDuplex[] = "@CM_PaperType_CanSelectWhen_Duplex";
constexpr const char kSizeBooklet[] = "@CM_PaperSize_CanSelectWhen_BookletFinishing";
// The rear-staple lists go with plain PaperSize, not with StapleSize: a custom size is not sent to
// the custom staple list here, as it is for the "_Fixed_" lists.
constexpr const char kLR[] = "@CM_PaperSize_Can_LEF_Rear_Staple";
constexpr const char kSR[] = "@CM_PaperSize_Can_SEF_Rear_Staple";
// First list of each ZFoldType row; the second is the type list of one output method. A cover
// whose type is missing here raises all seven SP_CNST_7181 flags, since the first list alone
// decides. A cover whose type is here but missing from the face-up list raises
// SP_CNST_7181_FACEUP, and the other six depend on their own second lists.
constexpr const char kTypeZFoldHalf[] = "@CM_PaperType_CanSelectWhen_ZFoldHalfSheet";
// Although the macro's name speaks of sizes, its entries are compared with the cover's paper type.
// The test works the opposite way to the PaperType rows: PrintedCoverType raises its flag when the
// type is in the list, so an empty list raises nothing here, whereas an empty list in a PaperType
// row would match no type.
constexpr const char kTypeTab[] = "@CM_SPPaperSize_CanSelectBy_SPPaperType_Tab";
constexpr const char kTypeOhp[] = "@CM_SPPaperSize_CanSelectBy_SPPaperType_OHP";

// Every list macro that a row names needs an entry here. IsNotInAllowedList answers false for a
// list that was not built, so a row with a single size or type list and no entry would stay
// lowered without any sign of the mistake. The feature beside each name must match what the rows
// compare with the list, paper sizes or paper types. Lists are found by name, so the order of the
// entries does not affect the lookup. The custom staple list is not among them.
constexpr SPListMacro kListMacros[] = {
    {kTypePunch, "PaperType"},
    {kLef2, "PaperSize"},
    {kLef3, "PaperSize"},
    {kLef4, "PaperSize"},
    {kLefCoil, "PaperSize"},
    {kSef2, "PaperSize"},
    {kSef3, "PaperSize"},
    {kSef4, "PaperSize"},
    {kSefCoil, "PaperSize"},
    {kS2, "PaperSize"},
    {kL2, "PaperSize"},
    {kTypeStaple, "PaperType"},
    {kL1, "PaperSize"},
    {kS1, "PaperSize"},
    {kSizeTriFold, "PaperSize"},
    {kSizeBiFold, "PaperSize"},
    {kTypeTriFold, "PaperType"},
    {kTypeBiFold, "PaperType"},
    {kTypeFoldStaple, "PaperType"},
    {"@CM_PaperSize_CanOutput_OutputMethod_Top", "PaperSize"},
    {"@CM_PaperSize_CanOutput_OutputMethod_LargeStack", "PaperSize"},
    {"@CM_PaperSize_CanOutput_OutputMethod_HCStack", "PaperSize"},
    {"@CM_PaperSize_CanOutput_OutputMethod_FaceUp", "PaperSize"},
    {"@CM_PaperSize_CanOutput_OutputMethod_FaceDown", "PaperSize"},
    {"@CM_PaperSize_CanOutput_OutputMethod_MailBin", "PaperSize"},
    {kSizeSmall, "PaperSize"},
    {kSizeBig, "PaperSize"},
    {kTypeDuplex, "PaperType"},
    {"@CM_PaperType_CanOutput_OutputMethod_FaceUp", "PaperType"},
    {"@CM_PaperType_CanOutput_OutputMethod_Top", "PaperType"},
    {"@CM_PaperType_CanOutput_OutputMethod_LargeStack", "PaperType"},
    {"@CM_PaperType_CanOutput_OutputMethod_HCStack", "PaperType"},
    {"@CM_PaperType_CanOutput_OutputMethod_FaceDown", "PaperType"},
    {"@CM_PaperType_CanOutput_OutputMethod_MailBin", "PaperType"},
    {kSizeBooklet, "PaperSize"},
    {"@CM_PaperType_CanOutput_OutputMethod_None", "PaperType"},
    {kLR, "PaperSize"},
    {kSR, "PaperSize"},
    {kTypeZFoldHalf, "PaperType"},
    // The tab and transparency lists hold paper types.
    {kTypeTab, "PaperType"},
    {kTypeOhp, "PaperType"},
};

// The rest of each group, raised after its first flag.
constexpr const char* kExceptionGroup[] = {"SP_CNST_6586", "SP_CNST_6595", "SP_CNST_6598",
                                           "SP_CNST_6601", "SP_CNST_6604", "SP_CNST_7019"};
// Follows SP_CNST_6551, whose test is Always, so any front or back cover raises all four flags.
// Only the leading flag is read beforehand: if SP_CNST_6551 does not read "False", for instance
// because the description does not declare it, these three are not raised either.
constexpr const char* kCoverGroup[] = {"SP_CNST_6548", "SP_CNST_6553", "SP_CNST_7017"};
// Follows SP_CNST_6614, raised when a cover's option differs from "Both". Read it with
// SP_CNST_6618_COVER, which is raised when the option differs from "None": the option "Both"
// raises only the latter, "None" raises only this group, and any other value raises both.
constexpr const char* kCoverOptionGroup[] = {"SP_CNST_6615", "SP_CNST_6616"};
// Follows SP_CNST_6558 and rises for any insert, whichever feed it comes from, because the guard
// is Insert and not TrayInsert.
constexpr const char* kInsertGroup[] = {"SP_CNST_6566", "SP_CNST_6569", "SP_CNST_6574",
                                        "SP_CNST_6577", "SP_CNST_6580", "SP_CNST_6972"};
// Follows SP_CNST_6851. Its guard is Any, so one cover, insert or exception page with a size in
// neither class is enough to raise both flags. The group arrays sit at namespace scope because the
// rows keep only a span onto them and do not own the names.
constexpr const char* kSizeClassGroup[] = {"SP_CNST_6852"};

// Fields are positional: flag, guard, test, list A, list B, twin, group. A row that needs a twin
// or a group but no lists must fill the gap with nullptr, or the name lands in a list's place. For
// the option tests and PaperTypeIs, list A holds a plain value such as "Printed" or "Thin", which
// needs no entry in kListMacros. Example: a tray-fed insert whose size is not in kLef2 turns
// SP_CNST_6646_2HOLES from "False" to "True", and "True" is then copied into SP_CNST_7110_2HOLES.
// A flag already raised by an earlier page is not tested again.
constexpr SPCheckRow kCheckRows[] = {
    // 1: cover punch, paper type
    {"SP_CNST_6624", SPGuard::TrayCover, SPTest::PaperType, kTypePunch},
    // 2: blank cover punch, either feed
    {"SP_CNST_6700_2HOLES", SPGuard::BlankTrayCover, SPTest::PaperSizeEither, kLef2, kSef2},
    {"SP_CNST_6700_3HOLES", SPGuard::BlankTrayCover, SPTest::PaperSizeEither, kLef3, kSef3},
    {"SP_CNST_6700_4HOLES", SPGuard::BlankTrayCover, SPTest::PaperSizeEither, kLef4, kSef4},
    {"SP_CNST_6700_COIL", SPGuard::BlankTrayCover, SPTest::PaperSizeEither, kLefCoil, kSefCoil},
    // 3, 4: insert staple
    {"SP_CNST_6623", SPGuard::Insert, SPTest::PaperType, kTypeStaple},
    {"SP_CNST_6621", SPGuard::Insert, SPTest::StapleSizeEither, kL2, kS2},
    {"SP_CNST_6629", SPGuard::Insert, SPTest::StapleSizeEither, kL1, kS1},
    {"SP_CNST_6634", SPGuard::Insert, SPTest::StapleSizeEither, kL2, kS2},
    {"SP_CNST_6627", SPGuard::Insert, SPTest::StapleSize, kL2},
    {"SP_CNST_6628", SPGuard::Insert, SPTest::StapleSize, kS2},
    {"SP_CNST_6630", SPGuard::Insert, SPTest::PaperSize, kLR},
    {"SP_CNST_6631", SPGuard::Insert, SPTest::PaperSize, kSR},
    {"SP_CNST_6632", SPGuard::Insert, SPTest::StapleSize, kL2},
    {"SP_CNST_6633", SPGuard::Insert, SPTest::StapleSize, kS2},
    // 5: insert punch
    {"SP_CNST_6644", SPGuard::TrayInsert, SPTest::PaperType, kTypePunch},
    {"SP_CNST_6646_2HOLES", SPGuard::TrayInsert, SPTest::PaperSize, kLef2, nullptr, "SP_CNST_7110_2HOLES"},
    {"SP_CNST_6646_3HOLES", SPGuard::TrayInsert, SPTest::PaperSize, kLef3, nullptr, "SP_CNST_7110_3HOLES"},
    {"SP_CNST_6646_4HOLES", SPGuard::TrayInsert, SPTest::PaperSize, kLef4, nullptr, "SP_CNST_7110_4HOLES"},
    {"SP_CNST_6646_COIL", SPGuard::TrayInsert, SPTest::PaperSize, kLefCoil, nullptr, "SP_CNST_7110_COIL"},
    {"SP_CNST_6648_2HOLES", SPGuard::TrayInsert, SPTest::PaperSize, kSef2, nullptr, "SP_CNST_7111_2HOLES"},
    {"SP_CNST_6648_3HOLES", SPGuard::TrayInsert, SPTest::PaperSize, kSef3, nullptr, "SP_CNST_7111_3HOLES"},
    {"SP_CNST_6648_4HOLES", SPGuard::TrayInsert, SPTest::PaperSize, kSef4, nullptr, "SP_CNST_7111_4HOLES"},
    {"SP_CNST_6648_COIL", SPGuard::TrayInsert, SPTest::PaperSize, kSefCoil, nullptr, "SP_CNST_7111_COIL"},
    {"SP_CNST_6651_2HOLES", SPGuard::Insert, SPTest::PaperSizeEither, kLef2, kSef2},
    {"SP_CNST_6651_3HOLES", SPGuard::Insert, SPTest::PaperSizeEither, kLef3, kSef3},
    {"SP_CNST_6651_4HOLES", SPGuard::Insert, SPTest::PaperSizeEither, kLef4, kSef4},
    {"SP_CNST_6651_COIL", SPGuard::Insert, SPTest::PaperSizeEither, kLefCoil, kSefCoil},
    // 6: tray-8 inserter
    {"SP_CNST_6868", SPGuard::InserterFed, SPTest::InserterNotHidden},
    // 7: page kinds and cover options
    {"SP_CNST_6589", SPGuard::Exception, SPTest::Always, nullptr, nullptr, nullptr, kExceptionGroup},
    {"SP_CNST_6551", SPGuard::Cover, SPTest::Always, nullptr, nullptr, nullptr, kCoverGroup},
    {"SP_CNST_6614", SPGuard::Cover, SPTest::CoverOptionIsNot, "Both", nullptr, nullptr, kCoverOptionGroup},
    {"SP_CNST_6618_OPTION", SPGuard::Cover, SPTest::PrintingIs, "Printed"},
    {"SP_CNST_6618_COVER", SPGuard::Cover, SPTest::CoverOptionIsNot, "None"},
    {"SP_CNST_6618_PAPERTYPE", SPGuard::Cover, SPTest::PaperType, kTypeDuplex},
    {"SP_CNST_6558", SPGuard::Insert, SPTest::Always, nullptr, nullptr, nullptr, kInsertGroup},
    // 8: folding
    {"SP_CNST_6657_Z_FOLD", SPGuard::Insert, SPTest::PaperSize, kSizeTriFold},
    {"SP_CNST_6657_THREE_FOLD", SPGuard::Insert, SPTest::PaperSize, kSizeTriFold},
    {"SP_CNST_6657_TWO_FOLD", SPGuard::Insert, SPTest::PaperSize, kSizeBiFold},
    {"SP_CNST_6657_TWO_FOLD_MULTI", SPGuard::Insert, SPTest::PaperSize, kSizeBiFold},
    {"SP_CNST_6659_Z_FOLD", SPGuard::Insert, SPTest::PaperType, kTypeTriFold},
    {"SP_CNST_6659_THREE_FOLD", SPGuard::Insert, SPTest::PaperType, kTypeTriFold},
    {"SP_CNST_6659_TWO_FOLD", SPGuard::Insert, SPTest::PaperType, kTypeBiFold},
    {"SP_CNST_6659_TWO_FOLD_MULTI", SPGuard::Insert, SPTest::PaperType, kTypeFoldStaple},
    {"SP_CNST_6693_Z_FOLD", SPGuard::Exception, SPTest::PaperSize, kSizeTriFold},
    {"SP_CNST_6693_THREE_FOLD", SPGuard::Exception, SPTest::PaperSize, kSizeTriFold},
    {"SP_CNST_6693_TWO_FOLD", SPGuard::Exception, SPTest::PaperSize, kSizeBiFold},
    {"SP_CNST_6693_TWO_FOLD_MULTI", SPGuard::Exception, SPTest::PaperSize, kSizeBiFold},
    {"SP_CNST_6695_Z_FOLD", SPGuard::Exception, SPTest::PaperType, kTypeTriFold},
    {"SP_CNST_6695_THREE_FOLD", SPGuard::Exception, SPTest::PaperType, kTypeTriFold},
    {"SP_CNST_6695_TWO_FOLD", SPGuard::Exception, SPTest::PaperType, kTypeBiFold},
    {"SP_CNST_6695_TWO_FOLD_MULTI", SPGuard::Exception, SPTest::PaperType, kTypeFoldStaple},
    {"SP_CNST_6729_Z_FOLD", SPGuard::BlankCover, SPTest::PaperSize, kSizeTriFold},
    {"SP_CNST_6729_THREE_FOLD", SPGuard::BlankCover, SPTest::PaperSize, kSizeTriFold},
    {"SP_CNST_6729_TWO_FOLD", SPGuard::BlankCover, SPTest::PaperSize, kSizeBiFold},
    {"SP_CNST_6729_TWO_FOLD_MULTI", SPGuard::BlankCover, SPTest::PaperSize, kSizeBiFold},
    {"SP_CNST_6731_Z_FOLD", SPGuard::Cover, SPTest::PaperType, kTypeTriFold},
    {"SP_CNST_6731_THREE_FOLD", SPGuard::Cover, SPTest::PaperType, kTypeTriFold},
    {"SP_CNST_6731_TWO_FOLD", SPGuard::Cover, SPTest::PaperType, kTypeBiFold},
    {"SP_CNST_6731_TWO_FOLD_MULTI", SPGuard::Cover, SPTest::PaperType, kTypeFoldStaple},
    // 9: staple and punch, paper type
    {"SP_CNST_6664", SPGuard::Exception, SPTest::PaperType, kTypeStaple},
    {"SP_CNST_6681", SPGuard::Exception, SPTest::PaperType, kTypePunch},
    {"SP_CNST_6704", SPGuard::Cover, SPTest::PaperType, kTypeStaple},
    // 10: exception staple sizes
    {"SP_CNST_6661", SPGuard::Exception, SPTest::PaperSize, kSR},
    {"SP_CNST_6662", SPGuard::Exception, SPTest::StapleSize, kS2},
    {"SP_CNST_6663", SPGuard::Exception, SPTest::StapleSizeEither, kL1, kS1},
    {"SP_CNST_6665", SPGuard::Exception, SPTest::PaperSize, kLR},
    {"SP_CNST_6666", SPGuard::Exception, SPTest::StapleSizeEither, kL2, kS2},
    {"SP_CNST_6667", SPGuard::Exception, SPTest::StapleSize, kL2},
    {"SP_CNST_6668", SPGuard::Exception, SPTest::StapleSizeEither, kL2, kS2},
    {"SP_CNST_6669", SPGuard::Exception, SPTest::StapleSize, kL2},
    {"SP_CNST_6670", SPGuard::Exception, SPTest::StapleSize, kS2},
    // 11: exception punch
    {"SP_CNST_6683_2HOLES", SPGuard::Exception, SPTest::PaperSize, kLef2, nullptr, "SP_CNST_7112_2HOLES"},
    {"SP_CNST_6683_3HOLES", SPGuard::Exception, SPTest::PaperSize, kLef3, nullptr, "SP_CNST_7112_3HOLES"},
    {"SP_CNST_6683_4HOLES", SPGuard::Exception, SPTest::PaperSize, kLef4, nullptr, "SP_CNST_7112_4HOLES"},
    {"SP_CNST_6683_COIL", SPGuard::Exception, SPTest::PaperSize, kLefCoil, nullptr, "SP_CNST_7112_COIL"},
    {"SP_CNST_6685_2HOLES", SPGuard::Exception, SPTest::PaperSize, kSef2, nullptr, "SP_CNST_7113_2HOLES"},
    {"SP_CNST_6685_3HOLES", SPGuard::Exception, SPTest::PaperSize, kSef3, nullptr, "SP_CNST_7113_3HOLES"},
    {"SP_CNST_6685_4HOLES", SPGuard::Exception, SPTest::PaperSize, kSef4, nullptr, "SP_CNST_7113_4HOLES"},
    {"SP_CNST_6685_COIL", SPGuard::Exception, SPTest::PaperSize, kSefCoil, nullptr, "SP_CNST_7113_COIL"},
    {"SP_CNST_6688_2HOLES", SPGuard::Exception, SPTest::PaperSizeEither, kLef2, kSef2},
    {"SP_CNST_6688_3HOLES", SPGuard::Exception, SPTest::PaperSizeEither, kLef3, kSef3},
    {"SP_CNST_6688_4HOLES", SPGuard::Exception, SPTest::PaperSizeEither, kLef4, kSef4},
    {"SP_CNST_6688_COIL", SPGuard::Exception, SPTest::PaperSizeEither, kLefCoil, kSefCoil},
    // 12: cover staple sizes
    {"SP_CNST_6701", SPGuard::BlankTrayCover, SPTest::PaperSize, kSR},
    {"SP_CNST_6702", SPGuard::BlankTrayCover, SPTest::StapleSize, kS2},
    {"SP_CNST_6703", SPGuard::Cover, SPTest::StapleSizeEither, kL1, kS1},
    {"SP_CNST_6705", SPGuard::BlankTrayCover, SPTest::PaperSize, kLR},
    {"SP_CNST_6706", SPGuard::Cover, SPTest::StapleSizeEither, kL2, kS2},
    {"SP_CNST_6707", SPGuard::BlankTrayCover, SPTest::StapleSize, kL2},
    {"SP_CNST_6708", SPGuard::Cover, SPTest::StapleSizeEither, kL2, kS2},
    {"SP_CNST_6709", SPGuard::BlankTrayCover, SPTest::StapleSize, kL2},
    {"SP_CNST_6710", SPGuard::BlankTrayCover, SPTest::StapleSize, kS2},
    // 13: cover bi-fold size
    {"SP_CNST_6721", SPGuard::BlankTrayCover, SPTest::PaperSize, kSizeBiFold},
    // 14: output methods by size and type
    {"SP_CNST_6652_FACEUP", SPGuard::Insert, SPTest::PaperSize, "@CM_PaperSize_CanOutput_OutputMethod_FaceUp"},
    {"SP_CNST_6652_TOP", SPGuard::Insert, SPTest::PaperSize, "@CM_PaperSize_CanOutput_OutputMethod_Top"},
    {"SP_CNST_6652_LARGESTACK", SPGuard::Insert, SPTest::PaperSize, "@CM_PaperSize_CanOutput_OutputMethod_LargeStack"},
    {"SP_CNST_6652_HCSTACK", SPGuard::Insert, SPTest::PaperSize, "@CM_PaperSize_CanOutput_OutputMethod_HCStack"},
    {"SP_CNST_6652_FACEDOWN", SPGuard::Insert, SPTest::PaperSize, "@CM_PaperSize_CanOutput_OutputMethod_FaceDown"},
    {"SP_CNST_6652_MAILBIN", SPGuard::Insert, SPTest::PaperSize, "@CM_PaperSize_CanOutput_OutputMethod_MailBin"},
    {"SP_CNST_6654_FACEUP", SPGuard::Insert, SPTest::PaperType, "@CM_PaperType_CanOutput_OutputMethod_FaceUp"},
    {"SP_CNST_6654_TOP", SPGuard::Insert, SPTest::PaperType, "@CM_PaperType_CanOutput_OutputMethod_Top"},
    {"SP_CNST_6654_LARGESTACK", SPGuard::Insert, SPTest::PaperType, "@CM_PaperType_CanOutput_OutputMethod_LargeStack"},
    {"SP_CNST_6654_HCSTACK", SPGuard::Insert, SPTest::PaperType, "@CM_PaperType_CanOutput_OutputMethod_HCStack"},
    {"SP_CNST_6654_FACEDOWN", SPGuard::Insert, SPTest::PaperType, "@CM_PaperType_CanOutput_OutputMethod_FaceDown"},
    {"SP_CNST_6654_MAILBIN", SPGuard::Insert, SPTest::PaperType, "@CM_PaperType_CanOutput_OutputMethod_MailBin"},
    {"SP_CNST_6689_FACEUP", SPGuard::Exception, SPTest::PaperSize, "@CM_PaperSize_CanOutput_OutputMethod_FaceUp"},
    {"SP_CNST_6689_TOP", SPGuard::Exception, SPTest::PaperSize, "@CM_PaperSize_CanOutput_OutputMethod_Top"},
    {"SP_CNST_6689_LARGESTACK", SPGuard::Exception, SPTest::PaperSize, "@CM_PaperSize_CanOutput_OutputMethod_LargeStack"},
    {"SP_CNST_6689_HCSTACK", SPGuard::Exception, SPTest::PaperSize, "@CM_PaperSize_CanOutput_OutputMethod_HCStack"},
    {"SP_CNST_6689_FACEDOWN", SPGuard::Exception, SPTest::PaperSize, "@CM_PaperSize_CanOutput_OutputMethod_FaceDown"},
    {"SP_CNST_6689_MAILBIN", SPGuard::Exception, SPTest::PaperSize, "@CM_PaperSize_CanOutput_OutputMethod_MailBin"},
    {"SP_CNST_6691_FACEUP", SPGuard::Exception, SPTest::PaperType, "@CM_PaperType_CanOutput_OutputMethod_FaceUp"},
    {"SP_CNST_6691_TOP", SPGuard::Exception, SPTest::PaperType, "@CM_PaperType_CanOutput_OutputMethod_Top"},
    {"SP_CNST_6691_LARGESTACK", SPGuard::Exception, SPTest::PaperType, "@CM_PaperType_CanOutput_OutputMethod_LargeStack"},
    {"SP_CNST_6691_HCSTACK", SPGuard::Exception, SPTest::PaperType, "@CM_PaperType_CanOutput_OutputMethod_HCStack"},
    {"SP_CNST_6691_FACEDOWN", SPGuard::Exception, SPTest::PaperType, "@CM_PaperType_CanOutput_OutputMethod_FaceDown"},
    {"SP_CNST_6691_MAILBIN", SPGuard::Exception, SPTest::PaperType, "@CM_PaperType_CanOutput_OutputMethod_MailBin"},
    {"SP_CNST_6724_FACEUP", SPGuard::BlankTrayCover, SPTest::PaperSize, "@CM_PaperSize_CanOutput_OutputMethod_FaceUp"},
    {"SP_CNST_6724_TOP", SPGuard::BlankTrayCover, SPTest::PaperSize, "@CM_PaperSize_CanOutput_OutputMethod_Top"},
    {"SP_CNST_6724_LARGESTACK", SPGuard::BlankTrayCover, SPTest::PaperSize, "@CM_PaperSize_CanOutput_OutputMethod_LargeStack"},
    {"SP_CNST_6724_HCSTACK", SPGuard::BlankTrayCover, SPTest::PaperSize, "@CM_PaperSize_CanOutput_OutputMethod_HCStack"},
    {"SP_CNST_6724_FACEDOWN", SPGuard::BlankTrayCover, SPTest::PaperSize, "@CM_PaperSize_CanOutput_OutputMethod_FaceDown"},
    {"SP_CNST_6724_MAILBIN", SPGuard::BlankTrayCover, SPTest::PaperSize, "@CM_PaperSize_CanOutput_OutputMethod_MailBin"},
    {"SP_CNST_6726_FACEUP", SPGuard::Cover, SPTest::PaperType, "@CM_PaperType_CanOutput_OutputMethod_FaceUp"},
    {"SP_CNST_6726_TOP", SPGuard::Cover, SPTest::PaperType, "@CM_PaperType_CanOutput_OutputMethod_Top"},
    {"SP_CNST_6726_LARGESTACK", SPGuard::Cover, SPTest::PaperType, "@CM_PaperType_CanOutput_OutputMethod_LargeStack"},
    {"SP_CNST_6726_HCSTACK", SPGuard::Cover, SPTest::PaperType, "@CM_PaperType_CanOutput_OutputMethod_HCStack"},
    {"SP_CNST_6726_FACEDOWN", SPGuard::Cover, SPTest::PaperType, "@CM_PaperType_CanOutput_OutputMethod_FaceDown"},
    {"SP_CNST_6726_MAILBIN", SPGuard::Cover, SPTest::PaperType, "@CM_PaperType_CanOutput_OutputMethod_MailBin"},
    // 15: paper size class
    {"SP_CNST_6851", SPGuard::Any, SPTest::SizeClass, kSizeSmall, kSizeBig, nullptr, kSizeClassGroup},
    // 16: blank cover punch, one feed
    {"SP_CNST_6626_2HOLES", SPGuard::BlankTrayCover, SPTest::PaperSize, kLef2, nullptr, "SP_CNST_7108_2HOLES"},
    {"SP_CNST_6626_3HOLES", SPGuard::BlankTrayCover, SPTest::PaperSize, kLef3, nullptr, "SP_CNST_7108_3HOLES"},
    {"SP_CNST_6626_4HOLES", SPGuard::BlankTrayCover, SPTest::PaperSize, kLef4, nullptr, "SP_CNST_7108_4HOLES"},
    {"SP_CNST_6626_COIL", SPGuard::BlankTrayCover, SPTest::PaperSize, kLefCoil, nullptr, "SP_CNST_7108_COIL"},
    {"SP_CNST_6697_2HOLES", SPGuard::BlankTrayCover, SPTest::PaperSize, kSef2, nullptr, "SP_CNST_7109_2HOLES"},
    {"SP_CNST_6697_3HOLES", SPGuard::BlankTrayCover, SPTest::PaperSize, kSef3, nullptr, "SP_CNST_7109_3HOLES"},
    {"SP_CNST_6697_4HOLES", SPGuard::BlankTrayCover, SPTest::PaperSize, kSef4, nullptr, "SP_CNST_7109_4HOLES"},
    {"SP_CNST_6697_COIL", SPGuard::BlankTrayCover, SPTest::PaperSize, kSefCoil, nullptr, "SP_CNST_7109_COIL"},
    // 17: fold-and-staple and booklet, exception pages
    {"SP_CNST_7085", SPGuard::Exception, SPTest::PaperType, kTypeFoldStaple},
    {"SP_CNST_7087", SPGuard::Exception, SPTest::PaperSize, kSizeBooklet},
    // 18: exception staple sizes, second set
    {"SP_CNST_7102", SPGuard::Exception, SPTest::StapleSize, kL2},
    {"SP_CNST_7103", SPGuard::Exception, SPTest::StapleSize, kS2},
    {"SP_CNST_7104", SPGuard::Exception, SPTest::PaperSize, kLR},
    {"SP_CNST_7105", SPGuard::Exception, SPTest::PaperSize, kSR},
    {"SP_CNST_7106", SPGuard::Exception, SPTest::StapleSize, kL2},
    {"SP_CNST_7107", SPGuard::Exception, SPTest::StapleSize, kS2},
    // 19: fold-and-staple, covers
    {"SP_CNST_7079", SPGuard::Cover, SPTest::PaperType, kTypeFoldStaple},
    // 20: cover staple sizes, second set
    {"SP_CNST_7090", SPGuard::BlankTrayCover, SPTest::StapleSize, kL2},
    {"SP_CNST_7091", SPGuard::BlankTrayCover, SPTest::StapleSize, kS2},
    {"SP_CNST_7092", SPGuard::BlankTrayCover, SPTest::PaperSize, kLR},
    {"SP_CNST_7093", SPGuard::BlankTrayCover, SPTest::PaperSize, kSR},
    {"SP_CNST_7094", SPGuard::BlankTrayCover, SPTest::StapleSize, kL2},
    {"SP_CNST_7095", SPGuard::BlankTrayCover, SPTest::StapleSize, kS2},
    // 21: fold-and-staple and booklet, inserts
    {"SP_CNST_7070", SPGuard::Insert, SPTest::PaperType, kTypeFoldStaple},
    {"SP_CNST_7074", SPGuard::Insert, SPTest::PaperSize, kSizeBooklet},
    // 22: insert staple sizes, second set
    {"SP_CNST_7096", SPGuard::Insert, SPTest::StapleSize, kL2},
    {"SP_CNST_7097", SPGuard::Insert, SPTest::StapleSize, kS2},
    {"SP_CNST_7098", SPGuard::Insert, SPTest::PaperSize, kLR},
    {"SP_CNST_7099", SPGuard::Insert, SPTest::PaperSize, kSR},
    {"SP_CNST_7100", SPGuard::Insert, SPTest::StapleSize, kL2},
    {"SP_CNST_7101", SPGuard::Insert, SPTest::StapleSize, kS2},
    // 23: bi-fold
    {"SP_CNST_7081", SPGuard::Exception, SPTest::PaperSize, kSizeBiFold},
    {"SP_CNST_7083", SPGuard::Exception, SPTest::PaperType, kTypeBiFold},
    {"SP_CNST_7076", SPGuard::BlankTrayCover, SPTest::PaperSize, kSizeBiFold},
    {"SP_CNST_7078", SPGuard::Cover, SPTest::PaperType, kTypeBiFold},
    {"SP_CNST_7068", SPGuard::Insert, SPTest::PaperSize, kSizeBiFold},
    {"SP_CNST_7072", SPGuard::Insert, SPTest::PaperType, kTypeBiFold},
    // 24: Z-fold half sheet by output method; "_HCSTACK" and "_MAILBIN" read the "_None" list
    {"SP_CNST_7181_NONE", SPGuard::Cover, SPTest::ZFoldType, kTypeZFoldHalf, "@CM_PaperType_CanOutput_OutputMethod_None"},
    {"SP_CNST_7181_TOP", SPGuard::Cover, SPTest::ZFoldType, kTypeZFoldHalf, "@CM_PaperType_CanOutput_OutputMethod_Top"},
    {"SP_CNST_7181_LARGESTACK", SPGuard::Cover, SPTest::ZFoldType, kTypeZFoldHalf, "@CM_PaperType_CanOutput_OutputMethod_LargeStack"},
    {"SP_CNST_7181_FACEUP", SPGuard::Cover, SPTest::ZFoldType, kTypeZFoldHalf, "@CM_PaperType_CanOutput_OutputMethod_FaceUp"},
    {"SP_CNST_7181_FACEDOWN", SPGuard::Cover, SPTest::ZFoldType, kTypeZFoldHalf, "@CM_PaperType_CanOutput_OutputMethod_FaceDown"},
    {"SP_CNST_7181_HCSTACK", SPGuard::Cover, SPTest::ZFoldType, kTypeZFoldHalf, "@CM_PaperType_CanOutput_OutputMethod_None"},
    {"SP_CNST_7181_MAILBIN", SPGuard::Cover, SPTest::ZFoldType, kTypeZFoldHalf, "@CM_PaperType_CanOutput_OutputMethod_None"},
    {"SP_CNST_7183_NONE", SPGuard::Exception, SPTest::ZFoldType, kTypeZFoldHalf, "@CM_PaperType_CanOutput_OutputMethod_None"},
    {"SP_CNST_7183_TOP", SPGuard::Exception, SPTest::ZFoldType, kTypeZFoldHalf, "@CM_PaperType_CanOutput_OutputMethod_Top"},
    {"SP_CNST_7183_LARGESTACK", SPGuard::Exception, SPTest::ZFoldType, kTypeZFoldHalf, "@CM_PaperType_CanOutput_OutputMethod_LargeStack"},
    {"SP_CNST_7183_FACEUP", SPGuard::Exception, SPTest::ZFoldType, kTypeZFoldHalf, "@CM_PaperType_CanOutput_OutputMethod_FaceUp"},
    {"SP_CNST_7183_FACEDOWN", SPGuard::Exception, SPTest::ZFoldType, kTypeZFoldHalf, "@CM_PaperType_CanOutput_OutputMethod_FaceDown"},
    {"SP_CNST_7183_HCSTACK", SPGuard::Exception, SPTest::ZFoldType, kTypeZFoldHalf, "@CM_PaperType_CanOutput_OutputMethod_None"},
    {"SP_CNST_7183_MAILBIN", SPGuard::Exception, SPTest::ZFoldType, kTypeZFoldHalf, "@CM_PaperType_CanOutput_OutputMethod_None"},
    {"SP_CNST_7185_NONE", SPGuard::Insert, SPTest::ZFoldType, kTypeZFoldHalf, "@CM_PaperType_CanOutput_OutputMethod_None"},
    {"SP_CNST_7185_TOP", SPGuard::Insert, SPTest::ZFoldType, kTypeZFoldHalf, "@CM_PaperType_CanOutput_OutputMethod_Top"},
    {"SP_CNST_7185_LARGESTACK", SPGuard::Insert, SPTest::ZFoldType, kTypeZFoldHalf, "@CM_PaperType_CanOutput_OutputMethod_LargeStack"},
    {"SP_CNST_7185_FACEUP", SPGuard::Insert, SPTest::ZFoldType, kTypeZFoldHalf, "@CM_PaperType_CanOutput_OutputMethod_FaceUp"},
    {"SP_CNST_7185_FACEDOWN", SPGuard::Insert, SPTest::ZFoldType, kTypeZFoldHalf, "@CM_PaperType_CanOutput_OutputMethod_FaceDown"},
    {"SP_CNST_7185_HCSTACK", SPGuard::Insert, SPTest::ZFoldType, kTypeZFoldHalf, "@CM_PaperType_CanOutput_OutputMethod_None"},
    {"SP_CNST_7185_MAILBIN", SPGuard::Insert, SPTest::ZFoldType, kTypeZFoldHalf, "@CM_PaperType_CanOutput_OutputMethod_None"},
    // 25: tab and transparency paper
    {"SP_CNST_7965_7966_7967_7968_INDEX1_2", SPGuard::Cover, SPTest::PrintedCoverType, kTypeTab},
    {"SP_CNST_7965_7966_7967_7968_OHPSHEET", SPGuard::Cover, SPTest::PrintedCoverType, kTypeOhp},
    // 26: one-sided and printed back covers
    {"SP_CNST_7915", SPGuard::Cover, SPTest::PrintingIs, "Front", "Back"},
    {"SP_CNST_SC16251", SPGuard::BackCover, SPTest::PrintingIsNot, "Blank"},
    // 27: thin paper
    {"SP_CNST_6624_6644_6681_THIN_PAPER", SPGuard::Any, SPTest::PaperTypeIs, "Thin"},
};

}  // namespace

// The span looks directly onto the constant table, which lives as long as the program, so callers
// may keep it. Its length comes from the array, so a new row needs no count to be updated.
std::span<const SPCheckRow> SPCheckRows() { return kCheckRows; }

// A view of the constant table, valid for the whole program like the one above.
std::span<const SPListMacro> SPListMacros() { return kListMacros; }

// Derives the flags to lower from the check table itself, so a new row's flag, group and twin are
// covered without a second list to maintain. Completeness matters: a check runs only while its
// flag reads "False", so a flag left out would keep "True" from an earlier run, and its row would
// be skipped from then on.
const std::vector<std::string>& SPConstraintFlags()
{
    // Built on the first call and shared by all later ones; the language makes this initialisation
    // happen once even with several threads. The returned reference stays valid because the vector
    // is static and is not changed afterwards.
    static const std::vector<std::string> flags = [] {
        std::vector<std::string> names;
        std::set<std::string> seen;
        auto add = [&](const char* name) {
            // The null test must come first, because most rows have no twin and building a string
            // from a null pointer is undefined. The set compares the text, not the pointers, and
            // reports whether the name was new, so a flag shared by two rows would still be listed
            // once, at its first place.
            if (name != nullptr && seen.insert(name).second) names.emplace_back(name);
        };
        // Names keep table order, each row giving its flag, then its group, then its twin. The row
        // of SP_CNST_6589 adds seven names, itself and the six of kExceptionGroup; the row of
        // SP_CNST_6646_2HOLES adds itself and SP_CNST_7110_2HOLES. An empty group adds nothing.
        for (const SPCheckRow& row : kCheckRows) {
            add(row.flag);
            for (const char* member : row.group) add(member);
            add(row.twin);
        }
        // These two flags appear in no row, so the loop cannot find them and they must be named by
        // hand. SP_CNST_7645 is set by CheckTray8InserterUse after the element loop. Any other
        // flag handled outside the table needs a line here too if it is to start each run lowered.
        add("SP_CNST_7645");
        add("SP_CNST_7031");
        return names;
    }();
    return flags;
}

}  // namespace Kvpf
