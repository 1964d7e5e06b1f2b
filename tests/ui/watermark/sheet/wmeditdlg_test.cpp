// The watermark edit dialog when the user store refuses the watermark: the
// dialog says so and stays open with everything typed, the store holds no
// half-written entry, and the same OK stores it once the store takes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "currentuserregaccess.h"
#include "machine/machine.h"
#include "machine/ui.h"
#include "spooler/userregistrypath.h"
#include "ui/fixtures/sheet_fixture.h"
#include "win/propsheet.h"
#include "win/user.h"

namespace {

constexpr int kWmEditNewButton = 1312;  // BTN_T014_NewWatermark
constexpr int kWmEditNameItem = 41002;  // EDT_D026_wmName
constexpr int kWmEditTextItem = 1323;   // EDT_D026_wmText

class WatermarkEditDialogTest : public uitest::PluginSheetTest {
protected:
    // The names of the user watermark entries in the store.
    std::vector<std::u16string> StoredEntries()
    {
        Kvpf::CCurrentUserRegAccess store(Kvpf::GetUserRegistryPath(printer_.get()) + u"\\WaterMark");
        std::vector<std::u16string> keys;
        if (store.KeyExists()) store.EnumSubKeys(keys);
        return keys;
    }
    static std::u16string ItemText(HWND dialog, int id) { return machine::ui::Text(machine::ui::Item(dialog, id)); }
    // As the user replaces a box's text: focus, empty, type.
    static bool Replace(HWND dialog, int id, std::u16string_view text)
    {
        HWND box = machine::ui::Item(dialog, id);
        machine::ui::Focus(box);
        SetWindowTextW(box, u"");
        return machine::ui::Type(box, text);
    }
};

TEST_F(WatermarkEditDialogTest, AWatermarkTheStoreRefusesKeepsTheDialogOpenWithNothingLostOrHalfStored)
{
    std::vector<std::u16string> captions;
    bool dialogSeen = false;
    OpenSheet(true, [&](machine::ui::ModalKind kind, HWND window) {
        if (kind == machine::ui::ModalKind::MessageBox) {
            captions.push_back(machine::ui::Text(window));
            machine::ui::Click(machine::ui::Item(window, IDOK));
            return;
        }
        if (kind == machine::ui::ModalKind::Dialog && machine::ui::Item(window, kWmEditNameItem) != nullptr) {
            dialogSeen = true;
            machine::ui::Pump();
            ASSERT_TRUE(Replace(window, kWmEditNameItem, u"Kept"));
            ASSERT_TRUE(Replace(window, kWmEditTextItem, u"HELLO"));

            machine::SetFault("RegSetValueExW", ERROR_ACCESS_DENIED);
            machine::ui::Ok(window);
            machine::ClearFaults();
            EXPECT_EQ(captions, std::vector<std::u16string>{u"Watermark Not Saved"});
            EXPECT_FALSE(machine::ui::Ended(window));
            EXPECT_EQ(ItemText(window, kWmEditNameItem), u"Kept");
            EXPECT_EQ(ItemText(window, kWmEditTextItem), u"HELLO");
            EXPECT_TRUE(StoredEntries().empty());

            // The store takes it now: the same dialog stores it and closes.
            machine::ui::Ok(window);
            EXPECT_TRUE(machine::ui::Ended(window));
            EXPECT_EQ(captions.size(), 1u);
            return;
        }
        if (kind != machine::ui::ModalKind::PropertySheet) return;
        if (HWND page = ShowPageWith(window, kWmEditNewButton))
            machine::ui::Click(machine::ui::Item(page, kWmEditNewButton));
        machine::ui::Cancel(window);
    });
    ASSERT_TRUE(dialogSeen) << "no page opens the watermark edit dialog";
    const std::vector<std::u16string> stored = StoredEntries();
    ASSERT_EQ(stored.size(), 1u);
    Kvpf::CCurrentUserRegAccess entry(Kvpf::GetUserRegistryPath(printer_.get()) + u"\\WaterMark\\" + stored[0]);
    std::u16string text;
    EXPECT_TRUE(entry.ReadString(u"wmText", text));
    EXPECT_EQ(text, u"HELLO");
}

}  // namespace
