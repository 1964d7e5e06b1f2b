// The unit controls of the booklet dialogs: the unit buttons are dimmed
// outside a booklet and the centre-margin unit label without a centre
// margin; otherwise, and when the setting cannot be read, the wrapped
// handler decides.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pages/posterbooklet.h"
#include "ui/fixtures/controls_fixture.h"

namespace controlstest {
namespace {

class PosterBookletUnitsTest : public ControlsTest {};

TEST_F(PosterBookletUnitsTest, UnitButtonsAreDimmedOutsideABooklet)
{
    // The inner field is the wrapped handler's code, code the expected result. Booklet with Hide
    // gives Hide, so the wrapped code passes through unchanged. In the unread row Show comes back,
    // so a missing layout is not taken for "no booklet".
    const struct {
        const char* pageLayout;  // null: unread
        std::int32_t inner;
        std::int32_t code;
    } cases[] = {
        {"Poster", 0, Kvpf::kCstActionDimOut}, {"None", 0, Kvpf::kCstActionDimOut},
        {"Booklet", 0, 0},                     {"Booklet", Kvpf::kCstActionHide, Kvpf::kCstActionHide},
        {nullptr, Kvpf::kCstActionShow, Kvpf::kCstActionShow},
    };
    for (const auto& c : cases) {
        // The model lives through the whole loop, so each row must set the option or erase it;
        // otherwise the last row would still see "Booklet".
        if (c.pageLayout != nullptr)
            model_.options["PageLayout"] = c.pageLayout;
        else
            model_.options.erase("PageLayout");
        // Both handlers wrap this same constraint object, so one code serves the finishing and the
        // creation dialog, which must agree in every row.
        dataMgr_.constraints.featureCodes["Units"] = c.inner;
        Kvpf::CCstHandler_BookletFinishingUnits finishing(&dataMgr_.constraints, &dataMgr_);
        Kvpf::CCstHandler_BookletCreationUnits creation(&dataMgr_.constraints, &dataMgr_);
        const char* name = c.pageLayout ? c.pageLayout : "(unread)";
        EXPECT_EQ(finishing.GetFeatureConstraint("Units"), c.code) << name;
        EXPECT_EQ(creation.GetFeatureConstraint("Units"), c.code) << name;
    }
}

TEST_F(PosterBookletUnitsTest, CentreMarginUnitLabelIsDimmedWithoutACentreMargin)
{
    // Only "Off" dims the label. "Auto" counts as a centre margin like "On", and an unread setting
    // leaves the wrapped code in force.
    const struct {
        const char* centerMargin;  // null: unread
        std::int32_t code;
    } cases[] = {{"Off", Kvpf::kCstActionDimOut}, {"On", Kvpf::kCstActionShow}, {"Auto", Kvpf::kCstActionShow},
                 {nullptr, Kvpf::kCstActionShow}};
    // The wrapped handler answers Show in every row, so a dimmed label can come only from the
    // handler under test. It is set once because the loop does not change it.
    dataMgr_.constraints.featureCodes["Units"] = Kvpf::kCstActionShow;
    for (const auto& c : cases) {
        if (c.centerMargin != nullptr)
            model_.options["CenterMargin"] = c.centerMargin;
        else
            model_.options.erase("CenterMargin");
        Kvpf::CCstHandler_BookletFinishingUnitsText finishing(&dataMgr_.constraints, &dataMgr_);
        Kvpf::CCstHandler_BookletCreationUnitsText creation(&dataMgr_.constraints, &dataMgr_);
        const char* name = c.centerMargin ? c.centerMargin : "(unread)";
        EXPECT_EQ(finishing.GetFeatureConstraint("Units"), c.code) << name;
        EXPECT_EQ(creation.GetFeatureConstraint("Units"), c.code) << name;
    }
}

}  // namespace
}  // namespace controlstest
