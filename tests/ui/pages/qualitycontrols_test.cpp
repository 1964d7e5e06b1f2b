// The image-quality controls: under "GraphicsMode" "General" the colour
// correction's constraint answers hidden for every feature, otherwise the
// engine's own answer; an image-type option shows its own "*Icon:" or the
// standard icon 22142.
#include "pages/qualitycontrols.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/dspinfo.h"
#include "ui/fixtures/controls_fixture.h"

namespace {

// Runs two quality controls against the settings kept in memory by the fixture. One test puts the
// graphics-mode constraint handler in front of a stub engine and compares the code returned for
// each mode and feature. The other takes the image-type list through Initialize and Refresh and
// then reads an icon number per option. Both write to model_ first, since the controls read their
// settings through dataMgr_.
class QualityControlsTest : public controlstest::ControlsTest {};

TEST_F(QualityControlsTest, GeneralGraphicsModeHidesEveryFeatureElseTheEngineDecides)
{
    controlstest::CodeCstHandler engine;
    engine.featureCodes = {{"RGBColorCorrection", 8}, {"CMYKColorCorrection", 0}};
    Kvpf::CCstHandler_GraphicsMode handler(&engine, &dataMgr_);
    const struct {
        const char* mode;  // null: unreadable
        const char* feature;
        std::int32_t code;
    } cases[] = {
        {"General", "RGBColorCorrection", 9}, {"General", "CMYKColorCorrection", 9},
        {"Expert", "RGBColorCorrection", 8},  {"Expert", "CMYKColorCorrection", 0},
        {"general", "CMYKColorCorrection", 0}, {nullptr, "RGBColorCorrection", 8},
    };
    for (const auto& c : cases) {
        // Erasing first makes the null mode a setting that is truly absent, not one left over from
        // the previous case.
        model_.options.erase("GraphicsMode");
        if (c.mode != nullptr) model_.options["GraphicsMode"] = c.mode;
        EXPECT_EQ(handler.GetFeatureConstraint(c.feature), c.code) << (c.mode ? c.mode : "(unset)") << " " << c.feature;
    }
}

TEST_F(QualityControlsTest, ImageTypeOptionShowsItsOwnIconOrTheStandardOne)
{
    AddPickOne("ImageType", u"Image Type", {{"Standard", u"Standard"}, {"Photo", u"Photo"}, {"CAD", u"CAD"}},
               "Standard");
    // Two icon numbers are stored, and the list is expected to take the first, 22150. The empty
    // value for "CAD" below must count as no icon and fall back to 22142.
    model_.optionAttributes[{"ImageType", "Photo", "*Icon:"}] = {"22150", "22151"};
    model_.optionAttributes[{"ImageType", "CAD", "*Icon:"}] = {""};
    dataMgr_.layout["LST_T017_ImageType"] = controlstest::LayoutNode("ImageType", 0, 0);
    Kvpf::CListBox_ImageType list(nullptr, &dataMgr_, nullptr, "LST_T017_ImageType", Kvpf::kTextKindTitle);
    ASSERT_TRUE(list.Initialize(nullptr));
    list.Refresh();
    const Kvpf::CDspInfo* info = list.GetDspInfo();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->GetOptionCount(), 3u);
    EXPECT_EQ(list.IconId(0), 22142);
    EXPECT_EQ(list.IconId(1), 22150);
    EXPECT_EQ(list.IconId(2), 22142);
}

}  // namespace
