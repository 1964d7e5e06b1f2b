// The named watermarks: predefined ones read from the description's
// attributes (first name wins, setting defaults for missing attributes, the
// font from its constants), user ones in the current user's registry (hex
// key names, "Order" kept without gaps, broken stores listed safely, an
// oversized font refused) and the list joining them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "currentuserregaccess.h"
#include "watermark/wmlist.h"
#include "watermark/wmpredef.h"
#include "watermark/wmuserdef.h"
#include "watermark_fixture.h"

namespace {

using Kvpf::CCurrentUserRegAccess;
using Kvpf::CWaterMarkList;
using Kvpf::CWaterMarkPreDef;
using Kvpf::CWaterMarkUserDef;
using watermarktest::WatermarkModel;

// The options under this list are the predefined watermarks; the attributes of each one are filled
// in by SetUp.
constexpr const char* kList = "WaterMarkDefaultList";
// The tests write and read entries under this key directly, past the store classes, so it has to
// equal what KeyPath() answers for the fixture's printer.
const std::u16string kStorePath = u"Software\\Undefined\\Print Driver Data\\WaterMark";

// Gives each test the same description: three predefined options that yield two names, and room
// for two user watermarks. Tests that need another description change model_ themselves.
class WatermarkStoresTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        watermarktest::SetWatermarkDefaults(model_);
        // "None" takes no user watermark, so three options leave two places; with the two
        // predefined names the joined list holds four.
        model_.optionLists[{"Watermark", 0}] = {"None", "User1", "User2"};
        model_.optionLists[{kList, 0}] = {"Draft", "DraftCopy", "Copy"};
        auto attribute = [this](const char* option, const char* key, const char* value) {
            model_.optionAttributes[{kList, option, key}] = {value};
        };
        attribute("Draft", "*Name:", "DRAFT");
        attribute("Draft", "*Type:", "Text");
        attribute("Draft", "*Text:", "DRAFT");
        // The trailing "x" checks that a number is read up to its first foreign character: the
        // angle arrives as 30.
        attribute("Draft", "*Angle:", "30x");
        attribute("Draft", "*FontHeight:", "-72");
        // Lower case on purpose: the italic flag must stay 0 for this spelling.
        attribute("Draft", "*FontItalic:", "true");
        attribute("Draft", "*FontPitchAndFamily:", "FF_SWISS|VARIABLE_PITCH");
        attribute("Draft", "*FontFaceName:", "An Extremely Long Face Name Of Forty Chars");
        // Shares its name with the first option but has another text, so a load that took the
        // later option would show "SECOND".
        attribute("DraftCopy", "*Name:", "DRAFT");
        attribute("DraftCopy", "*Text:", "SECOND");
        // Has a name and nothing else, so its other settings can come only from the defaults.
        attribute("Copy", "*Name:", "COPY");
    }

    std::vector<std::u16string> UserNames(CWaterMarkUserDef& user)
    {
        std::vector<std::u16string> names;
        EXPECT_EQ(user.EnumKeys(names), S_OK);
        return names;
    }
    DWORD StoredOrder(const std::u16string& key)
    {
        // 99 is an order no test expects, so a read that fails and leaves the variable alone is
        // not mistaken for place 0.
        DWORD order = 99;
        CCurrentUserRegAccess(kStorePath + u"\\" + key).ReadDword(u"Order", order);
        return order;
    }

    // Declared before dataMgr_, which is given its address, so the model is built first and
    // destroyed last.
    WatermarkModel model_;
    testsupport::MapDataMgr dataMgr_{&model_};
};

TEST_F(WatermarkStoresTest, FontConstantsAndFlagListsReadAsTheirValues)
{
    CWaterMarkPreDef predefined(&dataMgr_);
    // Values are joined bit by bit: 32 | 2 is 34 and 64 | 16 is 80. Blanks around the bar become
    // part of the names, so neither matches and the result is 0, while empty parts between bars
    // are skipped. Plain numbers stop at the first non-digit, as in "-12px".
    const std::pair<const char*, int> cases[] = {
        {"FF_SWISS|VARIABLE_PITCH", 34}, {"FF_SWISS | VARIABLE_PITCH", 0}, {"||FF_ROMAN||", 16},
        {"CLIP_DFA_OVERRIDE|CLIP_LH_ANGLES", 80}, {"650", 650}, {"bold", 0}, {"FW_BOLD", 700},
        {"-12px", -12}, {"", 0}, {"OEM_CHARSET", 255},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(predefined.ParseFlagList(text), value) << text;
}

TEST_F(WatermarkStoresTest, APredefinedWatermarkFillsItsSettingsTheFirstOfANameWinning)
{
    CWaterMarkPreDef predefined(&dataMgr_);
    EXPECT_EQ(predefined.GetNames(), (std::vector<std::u16string>{u"DRAFT", u"COPY"}));
    ASSERT_EQ(predefined.Load(&dataMgr_, u"DRAFT"), S_OK);
    EXPECT_EQ(model_.options["wmName"], "DRAFT");
    EXPECT_EQ(model_.options["wmText"], "DRAFT");
    EXPECT_EQ(model_.options["wmAngle"], "30");
    // Missing attributes take the setting's default.
    EXPECT_EQ(model_.options["wmPosition"], "Center");
    LOGFONTW font{};
    // The model keeps the font as raw bytes, so they are copied into a real LOGFONTW before its
    // fields are read.
    std::memcpy(&font, model_.bytes["wmLogfont"].data(), sizeof(font));
    EXPECT_EQ(font.lfHeight, -72);
    EXPECT_EQ(font.lfItalic, 0);  // only "True" counts
    EXPECT_EQ(font.lfPitchAndFamily, 34);
    // lfFaceName holds 32 units, so 31 characters, the last one a blank, and the terminator remain
    // of the longer name.
    EXPECT_EQ(std::u16string(font.lfFaceName), u"An Extremely Long Face Name Of ");

    ASSERT_EQ(predefined.Load(&dataMgr_, u"COPY"), S_OK);
    EXPECT_EQ(model_.options["wmText"], "SAMPLE");
    // Forgets the changes of the two good loads. "Draft" is the option's key and not a watermark's
    // name, so the failed load must leave the settings untouched.
    model_.changes.clear();
    EXPECT_EQ(predefined.Load(&dataMgr_, u"Draft"), E_FAIL);
    EXPECT_TRUE(model_.changes.empty());
}

TEST_F(WatermarkStoresTest, UserWatermarksKeepTheirOrderWithoutGaps)
{
    CWaterMarkUserDef user(&dataMgr_, u"WaterMark");
    ASSERT_EQ(user.KeyPath(), kStorePath);
    // Five options leave four places, more than the three watermarks stored at one time below.
    model_.optionLists[{"Watermark", 0}] = {"None", "U1", "U2", "U3", "U4"};
    model_.options["wmText"] = "Abc text";
    ASSERT_EQ(user.Save(&dataMgr_, u"Ab"), S_OK);
    std::u16string text;
    // The key name is four hex digits for each UTF-16 unit: "A" is 0041 and "b" is 0062.
    ASSERT_TRUE(CCurrentUserRegAccess(kStorePath + u"\\00410062").ReadString(u"wmText", text));
    EXPECT_EQ(text, u"Abc text");
    EXPECT_EQ(StoredOrder(u"00410062"), 0u);
    ASSERT_EQ(user.Save(&dataMgr_, u"C"), S_OK);
    ASSERT_EQ(user.Save(&dataMgr_, u"D"), S_OK);
    ASSERT_EQ(user.Remove(u"C"), S_OK);
    EXPECT_EQ(UserNames(user), (std::vector<std::u16string>{u"Ab", u"D"}));
    // D was saved third, with order 2, and moves down to 1 once C is gone.
    EXPECT_EQ(StoredOrder(u"0044"), 1u);
    // Saving over a name keeps its place; a new one goes last.
    ASSERT_EQ(user.Save(&dataMgr_, u"Ab"), S_OK);
    ASSERT_EQ(user.Save(&dataMgr_, u"E"), S_OK);
    EXPECT_EQ(UserNames(user), (std::vector<std::u16string>{u"Ab", u"D", u"E"}));

    // The entry to compare with is the one wmName names, so both options are set back to what was
    // saved under "Ab".
    model_.options["wmName"] = "Ab";
    model_.options["wmText"] = "Abc text";
    EXPECT_FALSE(user.IsModified(&dataMgr_));
    model_.options["wmColor"] = "255";
    EXPECT_TRUE(user.IsModified(&dataMgr_));
    // With true the stored entry is loaded again, so the colour goes from 255 back to the saved
    // 8421504 (0x808080).
    ASSERT_EQ(user.SaveOrReloadCurrent(&dataMgr_, true), S_OK);
    EXPECT_EQ(model_.options["wmColor"], "8421504");
}

TEST_F(WatermarkStoresTest, AStoreNotWrittenByTheDriverIsListedSafely)
{
    CWaterMarkUserDef user(&dataMgr_, u"WaterMark");
    // A's order is far beyond the number of entries, B and C claim the same place, and the last
    // key has seven digits, which is no whole number of characters.
    const std::pair<const char16_t*, DWORD> entries[] = {
        {u"0041", 4000000000u}, {u"0042", 0}, {u"0043", 0}, {u"0044", 1}, {u"0041006", 2},
    };
    for (const auto& [key, order] : entries)
        ASSERT_TRUE(CCurrentUserRegAccess(kStorePath + u"\\" + key).WriteDword(u"Order", order));
    const std::vector<std::u16string> names = UserNames(user);
    // No entry is lost. Either B or C may take place 0, so that place is not checked; D and the
    // nameless key keep places 1 and 2, and the entries without a usable place follow.
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[1], u"D");
    EXPECT_EQ(names[2], u"");  // a key that is no name
    EXPECT_NE(std::find(names.begin() + 3, names.end(), u"A"), names.end());

    // An entry whose font is longer than a LOGFONTW is refused whole.
    ASSERT_EQ(user.Save(&dataMgr_, u"D"), S_OK);
    // A LOGFONTW has 92 bytes, so 200 would run past its end if they were copied unchecked.
    const std::vector<BYTE> oversized(200, 0x41);
    ASSERT_TRUE(CCurrentUserRegAccess(kStorePath + u"\\0044")
                    .WriteBinary(u"wmLogfont", oversized.data(), static_cast<DWORD>(oversized.size())));
    model_.changes.clear();
    EXPECT_EQ(user.ReadEntry(&dataMgr_, u"D"), E_FAIL);
    EXPECT_TRUE(model_.changes.empty());
    model_.options["wmName"] = "D";
    // An entry that cannot be read counts as modified, not as equal to the current settings.
    EXPECT_TRUE(user.IsModified(&dataMgr_));
}

TEST_F(WatermarkStoresTest, TheListJoinsBothStoresWithinItsCapacity)
{
    CWaterMarkPreDef predefined(&dataMgr_);
    CWaterMarkUserDef user(&dataMgr_, u"WaterMark");
    CWaterMarkList list(&predefined, &user);
    EXPECT_EQ(list.GetCapacity(&dataMgr_), 4u);
    // A user watermark may take neither a predefined name nor an empty one.
    EXPECT_EQ(list.SaveUser(&dataMgr_, u"DRAFT"), E_FAIL);
    EXPECT_EQ(list.SaveUser(&dataMgr_, u""), E_FAIL);
    ASSERT_EQ(list.SaveUser(&dataMgr_, u"Mine"), S_OK);
    ASSERT_EQ(list.SaveUser(&dataMgr_, u"Yours"), S_OK);
    // Two predefined and two user watermarks already fill the four places.
    EXPECT_EQ(list.SaveUser(&dataMgr_, u"Full"), E_FAIL);
    EXPECT_EQ(list.GetCount(), 4u);
    std::vector<std::u16string> names;
    ASSERT_EQ(list.GetAllNames(names), S_OK);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"DRAFT", u"COPY", u"Mine", u"Yours"}));

    ASSERT_EQ(list.Select(&dataMgr_, u"Mine"), S_OK);
    EXPECT_EQ(model_.options["wmName"], "Mine");
    ASSERT_EQ(list.DeleteUser(&dataMgr_, u"Mine"), S_OK);
    // Deleting the selected watermark also clears the selection, so wmName does not point to a
    // missing entry.
    EXPECT_EQ(model_.options["wmName"], "");
    EXPECT_EQ(list.DeleteUser(&dataMgr_, u"DRAFT"), E_FAIL);
    EXPECT_EQ(list.Select(&dataMgr_, u"Nobody"), E_FAIL);

    // Without options for "Watermark" no user watermark fits, and the
    // capacity does not wrap around.
    model_.optionLists.erase({"Watermark", 0});
    EXPECT_EQ(user.GetMaxCount(&dataMgr_), 0u);
    EXPECT_EQ(list.GetCapacity(&dataMgr_), 2u);
    EXPECT_EQ(list.SaveUser(&dataMgr_, u"Other"), E_FAIL);
    // Deleting works even while the capacity is 0, and it removes the store's key itself, not just
    // the entries.
    ASSERT_EQ(list.DeleteAllUser(&dataMgr_), S_OK);
    EXPECT_FALSE(CCurrentUserRegAccess(kStorePath).KeyExists());
}

// The list a page asks for is its printer's, built from that printer's
// description and store key, whichever printer asked first in the process.
TEST_F(WatermarkStoresTest, ThePagesListIsThePrintersOwnWhoeverAskedBefore)
{
    CWaterMarkList* list = CWaterMarkList::GetInstance(&dataMgr_);
    ASSERT_NE(list, nullptr);
    std::vector<std::u16string> names;
    ASSERT_EQ(list->GetAllNames(names), S_OK);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"DRAFT", u"COPY"}));
    EXPECT_EQ(list->User()->KeyPath(), kStorePath);

    // The same printer with its description changed since.
    model_.optionAttributes[{kList, "Copy", "*Name:"}] = {"COPY 2"};
    // The list object is reused, but its names are read anew: the changed name shows up through
    // the same pointer.
    EXPECT_EQ(CWaterMarkList::GetInstance(&dataMgr_), list) << "one list per printer";
    ASSERT_EQ(list->GetAllNames(names), S_OK);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"DRAFT", u"COPY 2"}));
}

}  // namespace
