// The user-ID and document-name boxes refuse a text with message 24 on
// devices of type "MF" and with message 05 (which names the box's title)
// on every other device.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/dlgclasses/edits.h"
#include "controls/editbox.h"
#include "machine/machine.h"
#include "ui/fixtures/controls_fixture.h"
#include "win/user.h"

namespace controlstest {
namespace {

// Every resource text reads "<id>", so caption and body tell the message.
class TaggedTextDataMgr : public ControlsDataMgr {
public:
    using ControlsDataMgr::ControlsDataMgr;
    // Ignores the table name and succeeds for every id. Copying char by char into UTF-16 is
    // correct because the tag holds only ASCII.
    bool LoadString(const std::u16string&, DWORD id, std::u16string& text) override
    {
        const std::string tagged = "<" + std::to_string(id) + ">";
        text.assign(tagged.begin(), tagged.end());
        return true;
    }
};

// Builds a dialog with an edit field and its title, and a layout entry that ties both to the
// user-ID feature.
class UserIdRefusalTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        dialog_ = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 20, dialog_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(1190)), nullptr, nullptr);
        CreateWindowExW(0, u"Static", u"User &ID:", WS_CHILD | WS_VISIBLE, 10, 40, 200, 20, dialog_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(1191)), nullptr, nullptr);
        model_.options["SecurePrintUserID"] = "";
        texts_.featureNames["SecurePrintUserID"] = u"User ID";
        model_.featureAttributes[{"SecurePrintUserID", "*MaxLength:"}] = {"16"};
        // The ids 1190 and 1191 must match the edit and title windows created above, since the box
        // is found through this entry.
        texts_.layout["EDT_UserID"] = LayoutNode("SecurePrintUserID", 0, 1190, 1191);
        machine::ResetMessageBoxes();
    }
    void TearDown() override
    {
        // The window goes before the base fixture is torn down, the reverse of the order in SetUp.
        DestroyWindow(dialog_);
        machine::ResetMessageBoxes();
        ControlsTest::TearDown();
    }

    HWND dialog_ = nullptr;
    // Works on the fixture's own model_, a base-class member and therefore constructed before this
    // one.
    TaggedTextDataMgr texts_{&model_};
};

TEST_F(UserIdRefusalTest, TheDeviceTypeChoosesTheMessage)
{
    // Each row gives the ids expected in caption and body. An empty device type counts as any
    // other device than "MF". The tagged body has no place for a title, so the title itself is not
    // checked here.
    const struct {
        const char* deviceType;
        const char16_t* caption;
        const char16_t* body;
    } cases[] = {{"MF", u"<4016>", u"<4017>"}, {"SF", u"<4125>", u"<4126>"}, {"", u"<4125>", u"<4126>"}};
    for (const auto& c : cases) {
        model_.options["pfsst_DeviceType"] = c.deviceType;
        Kvpf::CEditBoxMBCS_UserID userId(nullptr, &texts_, dialog_, "EDT_UserID");
        Kvpf::CEditBoxMBCS_DocName docName(nullptr, &texts_, dialog_, "EDT_UserID");
        // Both boxes share one layout entry and one edit window, so only their classes differ.
        for (Kvpf::CEditBox* box : std::vector<Kvpf::CEditBox*>{&userId, &docName}) {
            box->Initialize(nullptr);
            // Clears the log after Initialize so that exactly the box from ShowInputError is
            // counted.
            machine::ResetMessageBoxes();
            box->ShowInputError();
            const std::vector<machine::MessageBoxRecord> boxes = machine::MessageBoxLog();
            // Stops here on a wrong count, because the next lines index the first record.
            ASSERT_EQ(boxes.size(), 1u) << c.deviceType;
            EXPECT_EQ(boxes[0].caption, c.caption) << c.deviceType;
            EXPECT_EQ(boxes[0].text, c.body) << c.deviceType;
        }
    }
}

}  // namespace
}  // namespace controlstest
