/*
 * Checks the lines that the folding and booklet generators write for a job. The fixture loads
 * settings for one complete booklet, and the tests then vary either the job or a few settings and
 * compare the joined output as one string, so a line out of order fails just as a wrong value
 * does. The booklet type does not come from the settings: the generators get it through a pointer,
 * and its line is missing while that pointer is null.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pjlattr_fixture.h"
#include "pjlattrs.h"

namespace Kvpf {
namespace {

class FoldingBookletTest : public PjlAttrFixture {
protected:
    void SetUp() override
    {
        // Must come first: the base set-up creates the job record and points it at the settings
        // map that is filled below.
        PjlAttrFixture::SetUp();
        // A folded booklet in automatic subsets of up to 15 sheets.
        defaults = {{"ZFoldHalfSheet", "Off"},         {"ZFoldHalfSheetOrientation", "LeftBind"},
                    {"FoldingType", "BiFoldMutiple"},  {"PageLayout", "Booklet"},
                    {"BookletFinishing", "On"},        {"Divide", "AutoSubsets"},
                    {"MaxBookletNumber", "Sheets_15"}, {"SheetsPerSubsets", "7"},
                    {"BindEdge", "LeftTop"}};
        // `defaults` alone reaches no generator. The job-type test never calls ChangeSettings, so
        // the map has to be loaded here.
        settings.options = defaults;
    }

    // The generators of folding and booklet making in the order of the
    // header.
    const std::vector<GeneratorMaker> folding = {Make<PjlAttrWriteBookletType>, Make<PjlAttrWriteFoldType>,
                                                 Make<PjlAttrWriteBookletBinding>, Make<PjlAttrWriteBooklet>,
                                                 Make<PjlAttrWriteBookletDivision>};

    // Read only after a test points `bookletType` at it. As a member it lives as long as the test
    // that uses the pointer.
    std::int32_t bookletTypeValue = 4;
};

TEST_F(FoldingBookletTest, LinesByJobTypeAndLanguage)
{
    // Four lines from five generators, because `bookletType` is still null. The size 15 comes from
    // `Sheets_15`; with automatic subsets the 7 in `SheetsPerSubsets` plays no part.
    const std::string printed = PclAttr("FOLD=BIFOLDMULTIOUTSIDE") + PclAttr("BKSG=LEFT") +
                                PclAttr("BKLT=AUTODIVIDE") + PclAttr("BKDN=15");
    // Only the job changes between rows. Every line here is a job attribute, so the mode that
    // sends PJL settings alone leaves nothing, and the bare mode keeps the same pairs without the
    // PJL wrapping.
    ExpectLinesByJob(folding,
                     {
                         {"NormalPrint", kPdlPclXl, kJclFullHeader, printed},
                         {"SamplePrint", kPdlPlw, kJclFullHeader, printed},
                         {"NormalPrint", kPdlPclXl, kJclBareAttributes,
                          "@FOLD=BIFOLDMULTIOUTSIDE\n@BKSG=LEFT\n@BKLT=AUTODIVIDE\n@BKDN=15\n"},
                         {"NormalPrint", kPdlPclXl, kJclPjlSetOnly, ""},
                         {"NormalPrint", kPdlPostScript, kJclFullHeader, ""},
                         {"Fax", kPdlPclXl, kJclFullHeader, ""},
                         {"Form", kPdlPclXl, kJclFullHeader, ""},
                     });
}

TEST_F(FoldingBookletTest, FoldAndBookletValueRules)
{
    const std::string fold = PclAttr("FOLD=BIFOLDMULTIOUTSIDE");
    // Rows that make `Divide` unreadable do so to drop both BKLT and BKDN, which leaves the fold
    // and the binding to compare. The binding line follows booklet finishing, not the layout:
    // layout `None` keeps BKSG, finishing `Off` removes it. For custom subsets 99 is sent, while
    // 100 and -10 lose only the BKDN line.
    ExpectLinesBySettings(folding, kPdlPclXl, {
        {"unreadable layout counts as a booklet", {{"Divide", "CustomSubsets"}, {"SheetsPerSubsets", "15"}},
         {"PageLayout"}, fold + PclAttr("BKSG=LEFT") + PclAttr("BKLT=MANUALDIVIDE") + PclAttr("BKDN=15")},
        {"another layout is no booklet, binding stays", {{"PageLayout", "None"}, {"BindEdge", "RightBottom"}}, {},
         fold + PclAttr("BKSG=RIGHT") + PclAttr("BKLT=OFF")},
        {"booklet finishing off", {{"BookletFinishing", "Off"}}, {}, fold + PclAttr("BKLT=OFF")},
        {"unreadable booklet finishing counts as on", {{"Divide", "NoSubsets"}}, {"BookletFinishing"},
         fold + PclAttr("BKSG=LEFT") + PclAttr("BKLT=NONEDIVIDE")},
        {"automatic subsets without a number in the keyword", {{"MaxBookletNumber", "Unlimited"}}, {},
         fold + PclAttr("BKSG=LEFT") + PclAttr("BKLT=AUTODIVIDE")},
        {"automatic subsets take the number after the last underscore", {{"MaxBookletNumber", "Max_Sheets_20"}}, {},
         fold + PclAttr("BKSG=LEFT") + PclAttr("BKLT=AUTODIVIDE") + PclAttr("BKDN=20")},
        {"custom subsets of two digits", {{"Divide", "CustomSubsets"}, {"SheetsPerSubsets", "99"}}, {},
         fold + PclAttr("BKSG=LEFT") + PclAttr("BKLT=MANUALDIVIDE") + PclAttr("BKDN=99")},
        {"custom subsets of three digits send no size", {{"Divide", "CustomSubsets"}, {"SheetsPerSubsets", "100"}}, {},
         fold + PclAttr("BKSG=LEFT") + PclAttr("BKLT=MANUALDIVIDE")},
        {"custom subsets below minus nine send no size", {{"Divide", "CustomSubsets"}, {"SheetsPerSubsets", "-10"}},
         {}, fold + PclAttr("BKSG=LEFT") + PclAttr("BKLT=MANUALDIVIDE")},
        {"custom subsets unreadable", {{"Divide", "CustomSubsets"}}, {"SheetsPerSubsets"},
         fold + PclAttr("BKSG=LEFT") + PclAttr("BKLT=MANUALDIVIDE")},
        {"unreadable division", {}, {"Divide"}, fold + PclAttr("BKSG=LEFT")},
        {"unknown binding edge", {{"BindEdge", "Top"}}, {}, fold + PclAttr("BKLT=AUTODIVIDE") + PclAttr("BKDN=15")},
        {"half-sheet z-fold takes over the fold", {{"ZFoldHalfSheet", "On"}, {"FoldingType", "BiFoldSingleInside"}},
         {"Divide"}, PclAttr("FOLD=ZFOLDLEFT") + PclAttr("BKSG=LEFT")},
        {"half-sheet z-fold bound on the right", {{"ZFoldHalfSheet", "On"}, {"ZFoldHalfSheetOrientation", "RightBind"}},
         {"Divide"}, PclAttr("FOLD=ZFOLDRIGHT") + PclAttr("BKSG=LEFT")},
        {"half-sheet z-fold without orientation folds by type",
         {{"ZFoldHalfSheet", "On"}, {"FoldingType", "CTriFoldSingleOutside"}}, {"ZFoldHalfSheetOrientation", "Divide"},
         PclAttr("FOLD=LETTERCFOLDOUTSIDE") + PclAttr("BKSG=LEFT")},
        {"saddle-stapled fold", {{"FoldingType", "BiFoldAndStapleMultiple"}}, {"Divide"}, fold + PclAttr("BKSG=LEFT")},
        {"no fold", {{"FoldingType", "Off"}}, {"Divide"}, PclAttr("FOLD=OFF") + PclAttr("BKSG=LEFT")},
        {"unknown fold", {{"FoldingType", "Origami"}}, {"Divide"}, PclAttr("BKSG=LEFT")},
    });
}

TEST_F(FoldingBookletTest, BookletTypeIsTheMakersValueForMultiSheetFolds)
{
    // The pointer refers to the member itself, so the later change of value is seen without
    // setting the pointer again.
    bookletType = &bookletTypeValue;
    const std::string written = PclAttr("BKTP=4");
    // The line needs a booklet layout, a multi-sheet fold and a division other than custom
    // subsets. A missing layout or division does not stop it, but a missing fold does.
    ExpectLinesBySettings({Make<PjlAttrWriteBookletType>}, kPdlPclXl,
                          {
                              {"automatic subsets folded in several sheets", {}, {}, written},
                              {"saddle-stapled fold", {{"FoldingType", "BiFoldAndStapleMultiple"}}, {}, written},
                              {"unreadable division", {}, {"Divide"}, written},
                              {"unreadable layout counts as a booklet", {}, {"PageLayout"}, written},
                              {"custom subsets", {{"Divide", "CustomSubsets"}}, {}, ""},
                              {"single-sheet fold", {{"FoldingType", "BiFoldSingleInside"}}, {}, ""},
                              {"unreadable fold", {}, {"FoldingType"}, ""},
                              {"no booklet", {{"PageLayout", "None"}}, {}, ""},
                          });
    // Written as a subtraction because 2147483648 does not fit a 32-bit int. It is the lowest
    // value the type holds and must come out with its sign and all ten digits.
    bookletTypeValue = -2147483647 - 1;
    EXPECT_EQ(Run<PjlAttrWriteBookletType>(kJclBareAttributes, kPdlPlw), "@BKTP=-2147483648\n");
    // The settings are back at the defaults, which wrote the line above, so the null pointer alone
    // accounts for the empty result.
    bookletType = nullptr;
    EXPECT_EQ(Run<PjlAttrWriteBookletType>(kJclFullHeader, kPdlPclXl), "") << "without the maker's value";
}

}  // namespace
}  // namespace Kvpf
