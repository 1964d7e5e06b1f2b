// The paper-size and input-tray menu entries: one separator between the
// device's sizes and the forms after them, choices mapped across it, the
// custom size shown with its dimensions and opening its dialog instead of
// being selected, and numbered trays with the paper the device reports.
#include "pages/papermenus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "traypaper_fixture.h"
#include "ui/fixtures/controls_fixture.h"

namespace {

// Each UTF-16 unit becomes one char, which keeps a text intact only while it is ASCII, as the
// captions compared here are.
std::string MenuNarrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Records the dialog the custom size would open.
class RecordingPaperSizeItems : public Kvpf::CMenuItems_PaperSize {
public:
    using CMenuItems_PaperSize::CMenuItems_PaperSize;
    // Opens no window. The name is kept for the test to read, and the 0 given back ends the action
    // without a result from a dialog.
    INT_PTR OpenActionDialog(const std::string& dialogName) override
    {
        opened.push_back(dialogName);
        return 0;
    }
    std::vector<std::string> opened;
};

class PaperMenusTest : public traypapertest::TrayPaperTest {
protected:
    // Each node ties the menu name given to an entry's constructor to the feature it lists,
    // MI_PaperSize to PaperSize for instance. Both are in place before a test builds its entry.
    void SetUp() override
    {
        TrayPaperTest::SetUp();
        data_.layout["MI_PaperSize"] = controlstest::LayoutNode("PaperSize", 25);
        data_.layout["MI_InputBin"] = controlstest::LayoutNode("InputBin", 25);
    }

    // Takes name, text and form type of each size. The first size is also the current choice, so
    // the list must not be empty: front() needs an element.
    void AddSizes(const std::vector<std::tuple<std::string, std::u16string, int>>& sizes)
    {
        std::vector<std::pair<std::string, std::u16string>> options;
        for (const auto& [name, text, type] : sizes) {
            options.emplace_back(name, text);
            // A negative type leaves the size without an entry in formTypes, which stands for a
            // size whose form type is unknown.
            if (type >= 0) data_.formTypes[name] = type;
        }
        AddPickOne("PaperSize", u"Paper Size", options, std::get<0>(sizes.front()));
    }

    // The items' texts, "-" for a separator.
    static std::vector<std::string> Texts(const Kvpf::CMenuEntry& entry)
    {
        std::vector<std::string> texts;
        // The separator flag is tested first, so the text pointer of a separator is not read.
        for (const auto& item : entry.Items())
            texts.push_back((item->fType & MFT_SEPARATOR) != 0 ? "-" : MenuNarrow(item->dwTypeData));
        return texts;
    }
};

TEST_F(PaperMenusTest, OneSeparatorFollowsTheLastDeviceSizeAndChoicesMapAcrossIt)
{
    // B5 is a device size (type 0) that comes after the form LocalForm. It stays in its place and
    // brings no second separator, because the separator stands at the first change from device
    // sizes to forms.
    AddSizes({{"A3", u"A3", 0},
              {"A4", u"A4", 0},
              {"HiddenForm", u"Hidden", 1},
              {"LocalForm", u"Local", 2},
              {"B5", u"B5", 0},
              {"UserForm", u"User", 3},
              {"NoType", u"No Type", -1}});
    // Code 9 hides the option. HiddenForm sits between A4 and LocalForm, so the test also covers a
    // hidden form at the border: it takes neither a menu item nor an id.
    data_.constraints.optionCodes["PaperSize"] = {{"HiddenForm", 9}};
    // Ids count from 100 and the separator uses one: A3 100, A4 101, separator 102, Local 103, B5
    // 104, User 105, No Type 106.
    RecordingPaperSizeItems entry(nullptr, &data_, nullptr, "MI_PaperSize", 100);
    entry.Build();
    EXPECT_EQ(Texts(entry), (std::vector<std::string>{"A3", "A4", "-", "Local", "B5", "User", "No Type"}));
    EXPECT_EQ(entry.SeparatorId(), 102);
    // The item after the separator is the third visible option.
    EXPECT_TRUE(entry.OnSelect(103));
    EXPECT_EQ(model_.options["PaperSize"], "LocalForm");
    EXPECT_TRUE(entry.OnSelect(101));
    EXPECT_EQ(model_.options["PaperSize"], "A4");
    // Id 106 is offset 6 from the first id. Less one for the separator that is position 5 among
    // the visible options, NoType.
    EXPECT_TRUE(entry.OnSelect(106));
    EXPECT_EQ(model_.options["PaperSize"], "NoType");
    // 107 is one past the last item and 99 one before the first. Both are refused.
    EXPECT_FALSE(entry.OnSelect(107));
    EXPECT_FALSE(entry.OnSelect(99));
    EXPECT_TRUE(entry.opened.empty());
}

TEST_F(PaperMenusTest, WithoutFormsThereIsNoSeparator)
{
    // B5 has no form type here, and that alone does not count as a form, so the list stays
    // unbroken.
    AddSizes({{"A3", u"A3", 0}, {"A4", u"A4", 0}, {"B5", u"B5", -1}});
    RecordingPaperSizeItems entry(nullptr, &data_, nullptr, "MI_PaperSize", 1);
    entry.Build();
    EXPECT_EQ(Texts(entry), (std::vector<std::string>{"A3", "A4", "B5"}));
    // With no separator to skip, id minus the first id is directly the option's position.
    for (UINT id = 1; id <= 3; ++id) {
        EXPECT_TRUE(entry.OnSelect(id));
        EXPECT_EQ(model_.options["PaperSize"], (std::vector<std::string>{"A3", "A4", "B5"}[id - 1]));
    }
}

TEST_F(PaperMenusTest, TheCustomSizeShowsItsDimensionsAndOpensItsDialog)
{
    AddSizes({{"A4", u"A4", 0}, {"SpecifySize", u"Custom (%s x %s mm)", 3}});
    // The lengths are stored in tenths of a millimetre and cut, not rounded: 2109 shows as 210,
    // where rounding would give 211.
    model_.options["CustomPageWidth"] = "2109";
    model_.options["CustomPageLength"] = "2970";
    // The first value of the attribute is the kind of action, the second the dialog name that must
    // reach OpenActionDialog unchanged.
    model_.optionAttributes[{"PaperSize", "SpecifySize", "*Action:"}] = {"OpenDialog", "DLG_D034_SpecifyPaperSize"};
    RecordingPaperSizeItems entry(nullptr, &data_, nullptr, "MI_PaperSize", 1);
    entry.Build();
    EXPECT_EQ(Texts(entry), (std::vector<std::string>{"A4", "-", "Custom (210 x 297 mm)"}));
    // A4 has id 1 and the separator id 2, so the custom size is id 3.
    EXPECT_TRUE(entry.OnSelect(3));
    EXPECT_EQ(entry.opened, std::vector<std::string>{"DLG_D034_SpecifyPaperSize"});
    // Opening the dialog is no selection: the paper size keeps its first value and no constrained
    // change is recorded.
    EXPECT_EQ(model_.options["PaperSize"], "A4");
    EXPECT_TRUE(data_.constrainedChanges.empty());
}

TEST_F(PaperMenusTest, CustomCaptionsReadNoMoreThanTheirTwoDimensions)
{
    // The length is left unset on purpose; the captions below show it as 0.
    model_.options["CustomPageWidth"] = "2100";
    // Placeholders use up the width, then the length, whether written %s or %d. In the second row
    // the third and fourth find no value left and become empty, giving "210-0--". Other uses of
    // the percent sign, as in "%n%", stay as written.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"%s x %s", "210 x 0"},
        {u"%d-%s-%s-%s", "210-0--"},
        {u"%n%", "%n%"},
    };
    for (const auto& [format, caption] : cases)
        EXPECT_EQ(MenuNarrow(Kvpf::CustomSizeCaption(&data_, format)), caption);
    // A caption is cut at 255 characters, here from 600.
    EXPECT_EQ(Kvpf::CustomSizeCaption(&data_, std::u16string(600, u'x')).size(), 255u);
}

TEST_F(PaperMenusTest, NumberedTraysTellTheirPaper)
{
    // Auto_Type_Color, Auto and Bypass carry no tray number, so their texts must come out
    // unchanged.
    AddPickOne("InputBin", u"Source",
               {{"Auto", u"Auto"}, {"Auto_Type_Color", u"Auto Type"}, {"Tray1", u"Tray 1"}, {"Tray2", u"Tray 2"},
                {"Bypass", u"Bypass"}},
               "Auto");
    // The four values join the tray's text in the order size, direction, type, colour. Two are
    // shown by a text other than the stored value: SEF as "Short Edge" and Blue as "Blue
    // (Pastel)".
    model_.options["PaperSize_Tray1"] = "A4";
    model_.options["PaperDirection_Tray1"] = "SEF";
    model_.options["PaperType_Tray1"] = "Thick";
    model_.options["PaperColor_Tray1"] = "Blue";
    // An empty size means the tray's paper is not known, and the item shows just "Tray 2" without
    // a dash.
    model_.options["PaperSize_Tray2"] = "";
    Kvpf::CMenuItems_InputBin entry(nullptr, &data_, nullptr, "MI_InputBin", 1);
    entry.Build();
    EXPECT_EQ(Texts(entry), (std::vector<std::string>{"Auto", "Auto Type", "Tray 1 - A4, Short Edge, Thick, Blue (Pastel)",
                                                      "Tray 2", "Bypass"}));
}

}  // namespace
