// The tray menu: which trays it lists with which text (custom sizes in the
// description's default unit, duplicates, undefined and hidden papers left
// out, nothing without the device's tray information), which item is checked
// or grayed, and what a choice sets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/factory/ctrcreator.h"
#include "controls/menu_paperindevice.h"
#include "ui/fixtures/controls_fixture.h"
#include "win/user.h"

namespace controlstest {
namespace {

// The constraint answers per option and the quiet changes the menu makes.
class TrayMenuDataMgr : public ControlsDataMgr {
public:
    using ControlsDataMgr::ControlsDataMgr;

    // Feature and option pairs in the order of the calls, so a test can check the sequence of a
    // choice as well as its values.
    std::vector<std::pair<std::string, std::string>> quietChanges;

    // Answers from the constraints object the tests fill. In those tests code 8 grays an item and
    // code 9 leaves it out of the list.
    bool CollectConstrainedOptions(void*, DWORD, const std::string& feature, Kvpf::CCstOptionsInfo& options) override
    {
        return constraints.CollectConstrainedOptions(feature, options);
    }
    // Notes the request and also carries it out in the model, so a menu built afterwards sees the
    // new settings as current.
    bool TestOptionChange(const std::string& feature, const std::string& option, Kvpf::ICstHandler*) override
    {
        quietChanges.emplace_back(feature, option);
        return SetOptionA(feature, option) == S_OK;
    }
};

// Trays 1 to 4 are chosen so that the starting list has two items: tray 1, and tray 2 with a
// custom size. Tests change single settings and build the menu again to see the effect.
class PaperInDeviceMenuTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        model_.options["IsIEProtectedProcess"] = "False";
        model_.options["pfsst_FeatureSet"] = "KV";
        model_.options["GetTrayInfomation"] = "On";
        model_.options["TrayComposition"] = "4Tray";
        // Auto and Bypass are bins without paper settings of their own in this model, and no
        // expected list holds an item for them.
        model_.optionLists[{"InputBin", 0}] = {"Auto", "Tray1", "Tray2", "Tray3", "Tray4", "Bypass"};
        Option("PaperSize", "A4", u"A4 (210 x 297 mm)");
        Option("PaperSize", "SpecifySize", u"Custom Size");
        Option("PaperColor", "White", u"White");
        Option("PaperColor", "Blue", u"Blue");
        Option("PaperType", "Plain", u"Plain");
        Option("PaperType", "Thick1", u"Thick 1 (106-163 g/m2)");
        Tray(1, "A4", "White", "Plain");
        // Tray sizes are written in thousandths of a millimetre, so 210000 is 210 mm. The page
        // settings below use tenths, where the same width is 2100, a factor of 100 between the
        // two.
        Tray(2, "*Size:210000,297000", "Blue", "Thick1");
        Tray(3, "A4", "White", "Plain");  // the same text as tray 1
        Tray(4, "A4", "*Undefined", "Plain");
        // The current paper matches tray 1 in size, colour and type, which is what makes the first
        // item the checked one.
        model_.options["PaperSize"] = "A4";
        model_.options["PaperColor"] = "White";
        model_.options["PaperType"] = "Plain";
        model_.options["CustomPageWidth"] = "2100";
        model_.options["CustomPageLength"] = "2970";
        dataMgr_.layout["MI_PaperInDevice"] = LayoutNode("PaperSize", 25);
    }

    void Option(const std::string& feature, const std::string& option, const std::u16string& text)
    {
        dataMgr_.optionNames[{feature, option}] = text;
    }
    void Tray(int n, const std::string& size, const std::string& color, const std::string& type)
    {
        model_.options["PaperSize_Tray" + std::to_string(n)] = size;
        model_.options["PaperColor_Tray" + std::to_string(n)] = color;
        model_.options["PaperType_Tray" + std::to_string(n)] = type;
    }

    // Makes a new menu from the settings as they are now; a menu built earlier is not refreshed.
    // The closing 1 is the first item id, so the items answer to 1, 2 and so on in list order.
    std::unique_ptr<Kvpf::CMenuItems_PaperInDevice> Build()
    {
        auto menu = std::make_unique<Kvpf::CMenuItems_PaperInDevice>(owner_.get(), &dataMgr_, nullptr,
                                                                     "MI_PaperInDevice", 1);
        menu->Build();
        return menu;
    }
    // Copies the texts out of the items, which lets a caller pass a temporary menu, as in
    // Texts(*Build()), and still use the result.
    static std::vector<std::u16string> Texts(const Kvpf::CMenuItems_PaperInDevice& menu)
    {
        std::vector<std::u16string> texts;
        for (const auto& item : menu.Items()) texts.emplace_back(item->dwTypeData);
        return texts;
    }

    // Must stay declared before dataMgr_, which is given its address; members are built in this
    // order and destroyed in reverse.
    testsupport::MapDeviceModelMgr model_;
    TrayMenuDataMgr dataMgr_{&model_};
    std::unique_ptr<Kvpf::CSystemUIInfo> owner_ = MakeControlsOwner(1, 1);
};

// The size text is taken only in the exact form *Size:number,number, with no blank, unit or letter
// around the numbers, and each number has to fit in 32 bits. The sign is not judged here, so -5
// parses. Stripping removes the last bracketed part with the blank before it, and leaves text
// alone that has no opening bracket followed by a closing one.
TEST(PaperInDeviceTextTest, CustomSizesAndBracketedPartsAreReadAsWritten)
{
    struct SizeCase {
        const char* text;
        bool parsed;
        std::int32_t width, length;
    };
    const SizeCase sizes[] = {{"*Size:210000,297000", true, 210000, 297000},
                              {"*Size:210000", false, 0, 0},
                              {"*Size210000,297000", false, 0, 0},
                              {"*Size,1:2", false, 0, 0},
                              {"*Size:210000,297000mm", false, 0, 0},
                              {"*Size:21x,297000", false, 0, 0},
                              {"*Size:,297000", false, 0, 0},
                              {"*Size: 210000,297000", false, 0, 0},
                              {"*Size:99999999999,297000", false, 0, 0},
                              {"*Size:-5,297000", true, -5, 297000}};
    for (const SizeCase& c : sizes) {
        std::int32_t width = 0, length = 0;
        EXPECT_EQ(Kvpf::ParseTraySizeText(c.text, width, length), c.parsed) << c.text;
        // The two outputs are compared only after a success, so the test lays down nothing about
        // their values when parsing fails.
        if (c.parsed) {
            EXPECT_EQ(std::make_pair(width, length), std::make_pair(c.width, c.length)) << c.text;
        }
    }
    struct StripCase {
        std::u16string text, expected;
    };
    const StripCase strips[] = {{u"A4 (210 x 297 mm)", u"A4"},
                                {u"Thick (1) (106 g)", u"Thick (1)"},
                                {u"Plain", u"Plain"},
                                {u"Odd ) order (", u"Odd ) order ("}};
    for (const StripCase& c : strips) {
        // Stripping works in place, so each case is copied first and the table stays constant.
        std::u16string text = c.text;
        Kvpf::StripBracketedPart(text, u"()");
        EXPECT_EQ(text, c.expected);
    }
}

TEST_F(PaperInDeviceMenuTest, ListsEachDefinedTrayOnceWithTheCustomSizeInTheDefaultUnit)
{
    const auto millimetres = Build();
    // Tray 3 repeats tray 1's text; tray 4's colour is undefined.
    EXPECT_EQ(Texts(*millimetres), (std::vector<std::u16string>{u"A4 (210 x 297 mm), White, Plain",
                                                                u"210x297mm, Blue, Thick 1 (106-163 g/m2)"}));
    EXPECT_EQ(millimetres->Items()[0]->fState, UINT{MFS_CHECKED});
    EXPECT_EQ(millimetres->Items()[1]->fState, 0u);

    // The description's default unit, not the current setting, chooses inches.
    model_.featureAttributes[{"Units", "*DefaultOption:"}] = {"Inches"};
    // Set against the default on purpose: if the current setting chose the unit, the text would
    // stay in millimetres. The inches are cut to one decimal and not rounded: 210 / 25.4 = 8.27
    // gives 8.2 and 297 / 25.4 = 11.69 gives 11.6.
    model_.options["Units"] = "Millimeters";
    EXPECT_EQ(Texts(*Build())[1], u"8.2x11.6\", Blue, Thick 1 (106-163 g/m2)");
}

// A tray's custom size that is a paper of the printer (each side within a
// millimetre of the paper's, either way round, the paper not hidden) is
// named and chosen as that paper; any other stays a custom size.
TEST_F(PaperInDeviceMenuTest, ACustomSizeThatIsAPaperOfThePrinterIsNamedAndChosenAsThatPaper)
{
    // A4 as the core measures it from its points.
    model_.optionLists[{"PaperSize", 0}] = {"SpecifySize", "A4"};
    // These measures are slightly off the nominal 210000 x 297000, so an exact comparison would
    // never match. The third row below is 1000 off in width and 990 in length and still counts as
    // A4; the fourth is 1005 off in width and does not.
    model_.optionAttributes[{"PaperSize", "A4", "PaperDimension"}] = {"209995", "296990"};
    const struct {
        const char* size;
        bool hideA4;
        const char16_t* text;
        const char* chosen;
    } cases[] = {
        {"*Size:210000,297000", false, u"A4 (210 x 297 mm), Blue, Thick 1 (106-163 g/m2)", "A4"},
        {"*Size:297000,210000", false, u"A4 (210 x 297 mm), Blue, Thick 1 (106-163 g/m2)", "A4"},
        {"*Size:210995,296000", false, u"A4 (210 x 297 mm), Blue, Thick 1 (106-163 g/m2)", "A4"},
        {"*Size:211000,297000", false, u"211x297mm, Blue, Thick 1 (106-163 g/m2)", "SpecifySize"},
        {"*Size:210000,297000", true, u"210x297mm, Blue, Thick 1 (106-163 g/m2)", "SpecifySize"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        model_.options["PaperSize_Tray2"] = c.size;
        // Clears what an earlier row hid, so that only a row with hideA4 leaves the paper out.
        dataMgr_.constraints.optionCodes["PaperSize"] = {};
        if (c.hideA4) dataMgr_.constraints.optionCodes["PaperSize"] = {{"A4", 9}};
        // A current paper that is neither A4 nor the custom size, so either choice is a real
        // change.
        model_.options["PaperSize"] = "Letter";
        dataMgr_.quietChanges.clear();
        const auto menu = Build();
        ASSERT_FALSE(menu->Items().empty());
        const std::vector<std::u16string> texts = Texts(*menu);
        EXPECT_EQ(texts.back(), c.text);
        // Tray 2 is the last item in every row, but its id varies: with A4 hidden, tray 1 drops
        // out as well and tray 2 becomes item 1. The list's length gives the right id in both
        // situations.
        EXPECT_TRUE(menu->OnSelect(static_cast<UINT>(texts.size())));
        ASSERT_FALSE(dataMgr_.quietChanges.empty());
        EXPECT_EQ(dataMgr_.quietChanges.front(), std::make_pair(std::string("PaperSize"), std::string(c.chosen)));
    }
}

TEST_F(PaperInDeviceMenuTest, WithoutTrayInformationOrInAProtectedProcessItListsNothing)
{
    model_.options["GetTrayInfomation"] = "Off";
    EXPECT_TRUE(Build()->Items().empty());
    // Turned on again so that the protected process is the only reason left for the empty list.
    model_.options["GetTrayInfomation"] = "On";
    model_.options["IsIEProtectedProcess"] = "True";
    EXPECT_TRUE(Build()->Items().empty());
}

TEST_F(PaperInDeviceMenuTest, HiddenPapersAreLeftOutAndDisabledOnesGrayed)
{
    // Tray 2 holds the disabled type and stays, grayed. Trays 1 and 3 hold the hidden colour and
    // vanish, and tray 4 was never listed because its colour is undefined.
    dataMgr_.constraints.optionCodes["PaperType"] = {{"Thick1", 8}};
    dataMgr_.constraints.optionCodes["PaperColor"] = {{"White", 9}};
    const auto menu = Build();
    ASSERT_EQ(Texts(*menu), (std::vector<std::u16string>{u"210x297mm, Blue, Thick 1 (106-163 g/m2)"}));
    EXPECT_EQ(menu->Items()[0]->fState, UINT{MFS_GRAYED});
}

TEST_F(PaperInDeviceMenuTest, ChoosingACustomTraySetsItsSizeBeforeThePaper)
{
    // Starts from another custom size, so the values read afterwards must have come from the tray:
    // 210000 / 100 = 2100 and 297000 / 100 = 2970.
    model_.options["CustomPageWidth"] = "1000";
    model_.options["CustomPageLength"] = "1500";
    const auto menu = Build();
    EXPECT_FALSE(menu->OnSelect(3));  // not its id
    EXPECT_TRUE(menu->OnSelect(2));
    EXPECT_EQ(model_.options["CustomPageWidth"], "2100");
    EXPECT_EQ(model_.options["CustomPageLength"], "2970");
    // The exact list also shows that width and length do not go through TestOptionChange; only
    // size, type and colour do, in this order.
    EXPECT_EQ(dataMgr_.quietChanges, (std::vector<std::pair<std::string, std::string>>{
                                         {"PaperSize", "SpecifySize"}, {"PaperType", "Thick1"}, {"PaperColor", "Blue"}}));
    // The menu built next checks the custom tray.
    EXPECT_EQ(Build()->Items()[1]->fState, UINT{MFS_CHECKED});
}

TEST_F(PaperInDeviceMenuTest, TheFactoryMakesTheTrayMenuByItsNameAndBuildsIt)
{
    Kvpf::CCtrCreator creator(owner_.get(), &dataMgr_);
    // The unique_ptr takes over the entry the factory returns; the cast below merely looks at it
    // as the tray menu and owns nothing.
    std::unique_ptr<Kvpf::CMenuEntry> entry(creator.CreateMenu(nullptr, 25, "MI_PaperInDevice", 1));
    auto* menu = dynamic_cast<Kvpf::CMenuItems_PaperInDevice*>(entry.get());
    ASSERT_NE(menu, nullptr);
    // Build is not called here, so the two items show that the factory had already done it.
    EXPECT_EQ(menu->Items().size(), 2u);
}

}  // namespace
}  // namespace controlstest
