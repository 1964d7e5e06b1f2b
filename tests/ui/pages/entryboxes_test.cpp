// The e-mail and web-address dialogs keep OK unavailable while their field
// is empty: the handler answers "dimmed" for an empty setting at every
// refresh, and typing enables or disables the dialog's OK item at once.
#include "pages/entryboxes.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/fixtures/controls_fixture.h"
#include "win/user.h"

namespace {

class EntryBoxesTest : public controlstest::ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        dialog_ = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ok_ = CreateWindowExW(0, u"Button", u"OK", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, dialog_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(1)), nullptr, nullptr);
        dataMgr_.layout["BTN_D027_OK"] = controlstest::LayoutNode("OK", 5, 1);
        dataMgr_.layout["BTN_D075_OK"] = controlstest::LayoutNode("OK", 5, 1);
    }
    void TearDown() override
    {
        DestroyWindow(dialog_);
        ControlsTest::TearDown();
    }
    HWND dialog_ = nullptr;
    HWND ok_ = nullptr;
};

TEST_F(EntryBoxesTest, OkIsDimmedExactlyWhileTheDialogsSettingIsEmpty)
{
    struct Case {
        const Kvpf::EntryDialogNames* names;
        const char* value;
        bool dimmed;
    };
    const Case cases[] = {
        {&Kvpf::kEmailEntryDialog, "", true},
        {&Kvpf::kEmailEntryDialog, "a@example.com", false},
        // Blanks are text.
        {&Kvpf::kEmailEntryDialog, " ", false},
        {&Kvpf::kUrlEntryDialog, "", true},
        {&Kvpf::kUrlEntryDialog, "https://example.com/", false},
    };
    for (const Case& c : cases) {
        model_.options.clear();
        model_.options[c.names->setting] = c.value;
        Kvpf::CCstHandler_EntryOk handler(nullptr, &dataMgr_, *c.names);
        EXPECT_EQ(handler.GetFeatureConstraint("OK") == 8, c.dimmed) << c.names->setting << " \"" << c.value << "\"";
    }
}

// The setting is written only when the field loses the focus: while an
// address is typed the handler goes by the field's text, as the OK's own
// dimming does.
TEST_F(EntryBoxesTest, OkHandlerFollowsTheFieldsTextBeforeTheSettingIsWritten)
{
    struct Case {
        const Kvpf::EntryDialogNames* names;
        const char* setting;
        const char16_t* field;
        bool dimmed;
    };
    const Case cases[] = {
        {&Kvpf::kEmailEntryDialog, "", u"a@example.com", false},
        {&Kvpf::kEmailEntryDialog, "a@example.com", u"", true},
        {&Kvpf::kUrlEntryDialog, "", u"https://example.com/", false},
        {&Kvpf::kUrlEntryDialog, "https://example.com/", u"", true},
    };
    HWND field = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 40, 200, 20, dialog_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(2)), nullptr, nullptr);
    for (const Case& c : cases) {
        dataMgr_.layout[c.names->fieldEntry] = controlstest::LayoutNode(c.names->setting, 4, 2);
        model_.options.clear();
        model_.options[c.names->setting] = c.setting;
        SetWindowTextW(field, c.field);
        Kvpf::CCstHandler_EntryOk handler(nullptr, &dataMgr_, *c.names, dialog_);
        EXPECT_EQ(handler.GetFeatureConstraint("OK") == 8, c.dimmed) << c.names->setting << " \"" << c.setting << "\"";
    }
}

TEST_F(EntryBoxesTest, TypingEnablesAndEmptyingDisablesTheDialogsOk)
{
    Kvpf::UpdateEntryOkButton(&dataMgr_, dialog_, Kvpf::kEmailEntryDialog, u"");
    EXPECT_FALSE(IsWindowEnabled(ok_));
    Kvpf::UpdateEntryOkButton(&dataMgr_, dialog_, Kvpf::kEmailEntryDialog, u"a");
    EXPECT_TRUE(IsWindowEnabled(ok_));
    Kvpf::UpdateEntryOkButton(&dataMgr_, dialog_, Kvpf::kUrlEntryDialog, u"");
    EXPECT_FALSE(IsWindowEnabled(ok_));
    // A layout without the OK entry changes nothing.
    dataMgr_.layout.erase("BTN_D027_OK");
    Kvpf::UpdateEntryOkButton(&dataMgr_, dialog_, Kvpf::kEmailEntryDialog, u"a");
    EXPECT_FALSE(IsWindowEnabled(ok_));
}

}  // namespace
