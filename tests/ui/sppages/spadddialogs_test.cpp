// The Add dialogs' start from marked inserts, the special-paper choices
// with their no-change entry and custom-size text, and the cover choice
// that keeps the back cover on the front cover's paper.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sppages/spclasses.h"
#include "controls/msginfo.h"
#include "machine/machine.h"
#include "sppages/spaddctrls.h"
#include "sppages/spchoices.h"
#include "sppages/spdisplayinfo.h"
#include "sppages_fixture.h"

namespace {

using Kvpf::CSP_InsertElement;
using Kvpf::CSP_ListViewDisplayInfo;

// The constraint engine of the sample accepts every value asked for here.
class AcceptingDataMgr : public sptest::SpecialPagesDataMgr {
public:
    using SpecialPagesDataMgr::SpecialPagesDataMgr;
    // Reports the requested pair itself as the only solution, so a dialog's value arrives
    // unchanged and brings no further changes with it.
    bool CheckSelectionWithConstraints(void*, DWORD, const std::string& feature, const std::string& option,
                                       Kvpf::CFinalSolutionsInfo& solutions) override
    {
        solutions.AddSolution(feature, option);
        return true;
    }
    // Page lists are written as wide text.
    HRESULT SetOptionW(const std::string& feature, const std::u16string& text) override
    {
        // Narrows each UTF-16 unit to one char, which keeps only plain ASCII intact; page lists
        // such as "2, 5, 9" consist of nothing else.
        return SetOptionA(feature, std::string(text.begin(), text.end()));
    }
};

// Sets up the special-pages list and the options for the dialog tests. The dialogs are handed no
// list in their constructors, so the marked elements reach them through the shared instance for
// key 0. What a dialog loads is then read from the model's options.
class SPAddDialogsTest : public sptest::SpecialPagesTest {
protected:
    // The two defaults are what a field falls back to when the marked elements disagree: "Plain"
    // for the paper type and "1" for the quantity. The base class prepares the model first.
    void SetUp() override
    {
        SpecialPagesTest::SetUp();
        model_.featureAttributes[{"SPPaperType", "DefaultOption"}] = {"Plain"};
        model_.featureAttributes[{"InsertQuantity", "DefaultOption"}] = {"1"};
        sp_.Reset();
    }
    void TearDown() override
    {
        // The shared instance outlives the fixture, so a pending Edit or leftover elements would
        // reach the next test. Both are cleared before the base class takes its own state down.
        const std::int32_t none = Kvpf::kSPOpNone;
        sp_.SetPendingOperation(&none);
        sp_.Reset();
        SpecialPagesTest::TearDown();
    }

    // Page 0 stands for an insert before the first page and gets "Before"; any other page gets
    // "After". The dimensions are the same for every insert, so custom sizes added here differ at
    // most in their units.
    void AddMarkedInsert(std::int32_t page, const std::string& type, std::int32_t quantity,
                         const std::string& units = "Millimeter", const std::string& size = "A4")
    {
        sp_.Elements().push_back(std::make_unique<CSP_InsertElement>(page == 0 ? "Before" : "After", size, "White",
                                                                     type, "Off", units, quantity, page, 2100, 2970,
                                                                     Kvpf::kSPMarked));
    }
    // Loads the marked inserts as the dialog opened by Edit does.
    void LoadAsEdit()
    {
        // The operation is set before the dialog exists, so the dialog starts as an edit and takes
        // its values from the marked elements. The dialog is gone on return; its result stays in
        // the model's options.
        const std::int32_t edit = Kvpf::kSPOpEdit;
        sp_.SetPendingOperation(&edit);
        Kvpf::CDlgAddInserts dialog(nullptr, &accepting_, "DLG_D036_AddInserts", 1);
        dialog.LoadElements();
    }

    AcceptingDataMgr accepting_{&model_};
    CSP_ListViewDisplayInfo& sp_ = *CSP_ListViewDisplayInfo::GetInstance(0);
};

TEST_F(SPAddDialogsTest, MarkedInsertsLoadTheirPagesAndWhatTheyShare)
{
    // A value shared by all inserts loads as it is. In the second row the types Recycled and Tab1
    // differ, so the no-change flag turns "On" and the type shows the default "Plain"; the
    // quantities 1 and 2 differ too and give the default "1". The third row's page 0 gives the
    // position "Before" and an empty page text.
    const struct {
        std::vector<std::tuple<int, std::string, int, std::string, std::string>> inserts;
        const char* pages;
        const char* position;
        const char* typeFlag;
        const char* type;
        const char* quantity;
        const char* units;
    } kCases[] = {
        {{{2, "Recycled", 3, "Millimeter", "A4"}, {5, "Recycled", 3, "Millimeter", "A4"},
          {9, "Recycled", 3, "Millimeter", "A4"}},
         "2, 5, 9", "After", "Off", "Recycled", "3", "Millimeter"},
        {{{2, "Recycled", 1, "Millimeter", "A4"}, {5, "Tab1", 2, "Millimeter", "A4"}},
         "2, 5", "After", "On", "Plain", "1", "Millimeter"},
        {{{0, "Plain", 2, "Millimeter", "A4"}}, "", "Before", "Off", "Plain", "2", "Millimeter"},
        // Equal custom sizes shown in different units load in inches.
        {{{3, "Plain", 1, "Millimeter", "SpecifySize"}, {4, "Plain", 1, "Inches", "SpecifySize"}},
         "3, 4", "After", "Off", "Plain", "1", "Inches"},
    };
    for (const auto& c : kCases) {
        // Without the reset, the marked inserts of the row before would still be in the list and
        // their pages would join this row's text.
        sp_.Reset();
        for (const auto& [page, type, quantity, units, size] : c.inserts) AddMarkedInsert(page, type, quantity, units, size);
        LoadAsEdit();
        EXPECT_EQ(model_.options["InsertPages"], c.pages);
        EXPECT_EQ(model_.options["InsertOptions"], c.position) << c.pages;
        EXPECT_EQ(model_.options["SPPaperTypeNoChange"], c.typeFlag) << c.pages;
        EXPECT_EQ(model_.options["SPPaperSizeNoChange"], "Off") << c.pages;
        EXPECT_EQ(model_.options["SPPaperType"], c.type) << c.pages;
        EXPECT_EQ(model_.options["InsertQuantity"], c.quantity) << c.pages;
        EXPECT_EQ(model_.options["Units"], c.units) << c.pages;
    }
}

// Stored sizes are tenths of a millimetre and the text cuts the last digit off instead of
// rounding: 2109 shows as 210, not 211. In "%%1" the first percent sign stays and the second one
// forms the insertion with the 1, giving "%210".
TEST_F(SPAddDialogsTest, TheCustomSizeTextTakesWholeUnitsLiterally)
{
    model_.options["SPCustomPageWidth"] = "2109";
    model_.options["SPCustomPageLength"] = "2970";
    const struct {
        std::u16string text;
        std::u16string shown;
    } kCases[] = {
        {u"Custom (%1 x %2 mm)", u"Custom (210 x 297 mm)"},
        // Anything but the two insertions stays as it is: no format string.
        {u"%s %n %d %%1", u"%s %n %d %210"},
        {u"Custom Size", u"Custom Size"},
    };
    for (const auto& c : kCases) EXPECT_EQ(Kvpf::SpecifySizeText(&data_, c.text), c.shown);
    // The result is cut at 255 characters, so 300 characters of input lose their last 45.
    EXPECT_EQ(Kvpf::SpecifySizeText(&data_, std::u16string(300, u'x')).size(), 255u);
}

// Index 0 is the added entry, so the feature's own options start at index 1. The test walks from
// the flag on, to a real option, and back to the entry, watching the flag and the feature's value
// separately.
TEST_F(SPAddDialogsTest, TheNoChangeEntryComesFirstAndSetsOnlyItsFlag)
{
    data_.strings[Kvpf::kSPNoChangeText] = u"No Change";
    model_.options["SPPaperType"] = "Recycled";
    model_.options["SPPaperTypeNoChange"] = "On";
    Kvpf::CDspInfo_NoChange info(&data_);
    ASSERT_TRUE(info.Initialize("SPPaperType"));
    EXPECT_EQ(info.GetNoChangeFeature(), "SPPaperTypeNoChange");
    ASSERT_GT(info.GetOptionCount(), 1u);
    EXPECT_EQ(info.GetOption(0), "NoChange");
    EXPECT_EQ(info.GetOptionDisplayName(0), u"No Change");
    // The current index is taken from the model on this call; the flag wins over the stored
    // "Recycled" and gives index 0.
    info.UpdateValue();
    EXPECT_EQ(info.GetCurrentIndex(), 0u) << "the flag on shows the entry as current";
    EXPECT_FALSE(info.SelectOption(nullptr, 0)) << "already current";

    // A real option changes two settings: it turns the flag off and writes the feature. The way
    // back to index 0 only turns the flag on, so the value chosen here must still be there at the
    // end.
    EXPECT_TRUE(info.SelectOption(nullptr, 2));
    EXPECT_EQ(model_.options["SPPaperTypeNoChange"], "Off");
    EXPECT_EQ(model_.options["SPPaperType"], info.GetOption(2));
    EXPECT_TRUE(info.SelectOption(nullptr, 0));
    EXPECT_EQ(model_.options["SPPaperTypeNoChange"], "On");
    EXPECT_EQ(model_.options["SPPaperType"], info.GetOption(2)) << "the feature keeps its value";
}

// The front paper is copied only on a switch to "Both" from a state that already has a front cover
// of its own, "FrontOnly" or "BothDifferent". From "None" or "BackOnly", or to any other target,
// the second set is left alone. The selection is accepted in every row; the difference shows in
// the action and the solutions.
TEST_F(SPAddDialogsTest, SwitchingToBothCopiesTheFrontPaperSilently)
{
    Kvpf::CCstHandler_CoverOptions handler(&data_.constraints, &data_);
    model_.options["SPPaperSize"] = "SRA3";
    model_.options["SPPaperType"] = "Recycled";
    model_.options["SPPaperColor"] = "Yellow";
    model_.options["SPTray8Inserter"] = "Off";
    model_.options["OpenSPAdvancedPaperSelection"] = "On";
    const struct {
        const char* from;
        const char* to;
        bool copies;
    } kCases[] = {{"FrontOnly", "Both", true}, {"BothDifferent", "Both", true}, {"None", "Both", false},
                  {"BackOnly", "Both", false}, {"FrontOnly", "BothDifferent", false}};
    for (const auto& c : kCases) {
        // The handler learns the old choice from the model, so each row stores it before asking
        // for the new one.
        model_.options["CoverOptions"] = c.from;
        Kvpf::CWhyCstInfo why;
        EXPECT_TRUE(handler.CheckSelectionFlagged("CoverOptions", c.to, why));
        // Action 1 is expected exactly in the rows that copy. The copied values themselves appear
        // only after ApplySolutions, as solutions for the features ending in "2nd".
        EXPECT_EQ(why.GetAction() == 1, c.copies) << c.from;
        Kvpf::CFinalSolutionsInfo solutions;
        EXPECT_TRUE(handler.ApplySolutions("CoverOptions", c.to, solutions));
        EXPECT_EQ(solutions.ContainsSolution("SPPaperSize2nd", "SRA3"), c.copies) << c.from;
        EXPECT_EQ(solutions.ContainsSolution("SPPaperColor2nd", "Yellow"), c.copies) << c.from;
        EXPECT_EQ(solutions.ContainsSolution("OpenSPAdvancedPaperSelection2nd", "On"), c.copies) << c.from;
    }
}

}  // namespace

namespace {

// The duplex picture of a multiple edit of exception pages.
class SeveralEditedBitmap : public Kvpf::CSelectOptionBitmap_NoChange {
public:
    using CSelectOptionBitmap_NoChange::CSelectOptionBitmap_NoChange;
    // Answers true without marked elements in the list, so the picture can be tried without a
    // dialog.
    bool IsEditingSeveral() override { return true; }
};

TEST_F(SPAddDialogsTest, TheNoChangePictureStandsInOnlyForAChoiceWithPictures)
{
    data_.strings[Kvpf::kSPNoChangeText] = u"No Change";
    model_.optionAttributes[{"ExceptionDuplex", "DuplexLongEdge", "*Bitmap:"}] = {"BMP", "5402"};
    const struct {
        const char* noChange;
        const char* duplex;
        bool firstHasPicture;
        int picture;
    } kCases[] = {
        {"On", "None", true, 54227},
        {"On", "None", false, 0},
        {"Off", "DuplexLongEdge", true, 5402},
        {"Off", "None", false, 0},
    };
    for (const auto& c : kCases) {
        // The attributes stay in the model from row to row, so a row without the first picture has
        // to erase what an earlier row set.
        if (c.firstHasPicture)
            model_.optionAttributes[{"ExceptionDuplex", "None", "*Bitmap:"}] = {"BMP", "5401"};
        else
            model_.optionAttributes.erase({"ExceptionDuplex", "None", "*Bitmap:"});
        model_.options["ExceptionDuplexNoChange"] = c.noChange;
        model_.options["ExceptionDuplex"] = c.duplex;
        SeveralEditedBitmap picture(nullptr, &data_, nullptr, "BMP_D037_ExceptionDuplex", 0);
        // The info reads the flag and the value in UpdateValue, after the row's options are stored
        // and before it is handed to the picture, so the picture meets the right current entry.
        auto* info = new Kvpf::CDspInfo_NoChange(&data_);
        ASSERT_TRUE(info->Initialize("ExceptionDuplex"));
        info->UpdateValue();
        picture.SetDspInfo(info);
        EXPECT_EQ(picture.GetPictureID(), c.picture) << c.noChange << " " << c.duplex;
    }
}

}  // namespace

namespace {

using Kvpf::CSP_ExceptionElement;

// A range with equal ends is written as one number, so 3 to 5 and 9 to 9 give "3-5, 9". Where the
// duplex values differ, the flag turns "On" and the default "None" is loaded; the paper size, A4
// throughout, keeps its flag "Off".
TEST_F(SPAddDialogsTest, MarkedExceptionPagesLoadTheirRangesAndWhatTheyShare)
{
    model_.featureAttributes[{"ExceptionDuplex", "DefaultOption"}] = {"None"};
    const struct {
        std::vector<std::tuple<int, int, std::string>> pages;  // first, last, duplex
        const char* typed;
        const char* duplex;
        const char* duplexFlag;
    } kCases[] = {
        {{{3, 5, "DuplexLongEdge"}, {9, 9, "DuplexLongEdge"}}, "3-5, 9", "DuplexLongEdge", "Off"},
        {{{3, 5, "DuplexLongEdge"}, {9, 9, "None"}}, "3-5, 9", "None", "On"},
    };
    for (const auto& c : kCases) {
        sp_.Reset();
        for (const auto& [first, last, duplex] : c.pages)
            sp_.Elements().push_back(std::make_unique<CSP_ExceptionElement>(duplex, "A4", "White", "Plain", "Millimeter",
                                                                            0, 0, first, last, Kvpf::kSPMarked));
        const std::int32_t edit = Kvpf::kSPOpEdit;
        sp_.SetPendingOperation(&edit);
        Kvpf::CDlgAddExceptions dialog(nullptr, &accepting_, "DLG_D037_AddExceptions", 1);
        dialog.LoadElements();
        EXPECT_EQ(model_.options["ExceptionPages"], c.typed);
        EXPECT_EQ(model_.options["ExceptionDuplex"], c.duplex) << c.duplexFlag;
        EXPECT_EQ(model_.options["ExceptionDuplexNoChange"], c.duplexFlag);
        EXPECT_EQ(model_.options["SPPaperSizeNoChange"], "Off");
    }
}

// Adds the limits the size dialog checks: widths from 1000 to 3200 and lengths from 1480 to 4570,
// the same for both covers' sets. The ranges overlap without being equal, so a pair can be valid
// one way round and invalid when exchanged.
class SPSizeDialogsTest : public SPAddDialogsTest {
protected:
    void SetUp() override
    {
        SPAddDialogsTest::SetUp();
        for (const char* feature : {"SPCustomPageWidth", "SPCustomPageWidth2nd"}) {
            model_.featureAttributes[{feature, "*MinValue:"}] = {"1000"};
            model_.featureAttributes[{feature, "*MaxValue:"}] = {"3200"};
        }
        for (const char* feature : {"SPCustomPageLength", "SPCustomPageLength2nd"}) {
            model_.featureAttributes[{feature, "*MinValue:"}] = {"1480"};
            model_.featureAttributes[{feature, "*MaxValue:"}] = {"4570"};
        }
        model_.options["SPCustomPageWidth2nd"] = "2100";
        model_.options["SPCustomPageLength2nd"] = "2970";
        machine::ResetMessageBoxes();
    }
};

// For 3000 x 2100, the exchanged width 2100 lies within 1000 to 3200 and the length 3000 within
// 1480 to 4570, so one box appears and 2100 x 3000 is stored. Equal sides need no exchange and no
// box. A refusal also shows one box, but leaves the typed values as they were.
TEST_F(SPSizeDialogsTest, AWidthLargerThanTheLengthIsExchangedOnlyWhenBothFitTheirLimits)
{
    const struct {
        const char* name;
        const char* width;
        const char* length;
        const char* covers;
        bool accepted;
        std::size_t boxes;
        const char* storedWidth;
        const char* storedLength;
        const char* backWidth;  // the second set afterwards
    } kCases[] = {
        {"wider than long", "3000", "2100", "FrontOnly", true, 1, "2100", "3000", "2100"},
        {"both covers share it", "3000", "2100", "Both", true, 1, "2100", "3000", "2100"},
        {"square", "2100", "2100", "Both", true, 0, "2100", "2100", "2100"},
        // Exchanged, the width 1200 would fit but the length 1450 is below
        // the length's lowest: refused, nothing written.
        {"exchange out of range", "1450", "1200", "Both", false, 1, "1450", "1200", "2100"},
    };
    for (const auto& c : kCases) {
        // The log is emptied for each row so that its size counts this row's boxes only.
        machine::ResetMessageBoxes();
        machine::QueueMessageBoxAnswer(IDOK);
        model_.options["SPCustomPageWidth"] = c.width;
        model_.options["SPCustomPageLength"] = c.length;
        // An accepted row with "Both" overwrites the second set, so its starting values are
        // written again for every row.
        model_.options["SPCustomPageWidth2nd"] = "2100";
        model_.options["SPCustomPageLength2nd"] = "2970";
        model_.options["CoverOptions"] = c.covers;
        Kvpf::CDlgSPSpecifyPaperSize dialog(nullptr, &accepting_, "DLG_D040_SPSpecifyPaperSize", 1);
        Kvpf::CMsgInfo msg(WM_COMMAND, IDOK, 0, nullptr);
        dialog.OnOK(msg);
        EXPECT_EQ(machine::MessageBoxLog().size(), c.boxes) << c.name;
        EXPECT_EQ(model_.options["SPCustomPageWidth"], c.storedWidth) << c.name;
        EXPECT_EQ(model_.options["SPCustomPageLength"], c.storedLength) << c.name;
        // The second set follows the first only when both covers share the paper and the size was
        // accepted. The length tells the cases apart: it becomes 3000 or 2100 when copied and
        // stays 2970 otherwise, while the width is 2100 either way.
        const bool copied = std::string(c.covers) == "Both" && c.accepted;
        EXPECT_EQ(model_.options["SPCustomPageWidth2nd"], copied ? c.storedWidth : c.backWidth) << c.name;
        EXPECT_EQ(model_.options["SPCustomPageLength2nd"], copied ? c.storedLength : "2970") << c.name;
    }
}

}  // namespace
