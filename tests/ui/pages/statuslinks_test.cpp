// The paper menu's entries that open option dialogs carry a check mark
// while their options are in use, on top of the flags of their state.
#include "pages/statuslinks.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "../controls/controls_fixture.h"

namespace {

class MenuCheckMarksTest : public controlstest::ControlsTest {};

struct CheckMarkCase {
    const char* entry;
    std::map<std::string, std::string> settings;
    bool checked;
};

std::unique_ptr<Kvpf::CMenuAction> MakeEntry(const std::string& name, Kvpf::IDataMgr* dataMgr)
{
    if (name == "MI_TransparencySeparators")
        return std::make_unique<Kvpf::CMenuAction_TransparencySeparators>(nullptr, dataMgr, nullptr, name, 100);
    if (name == "MI_MixedSizeSettings")
        return std::make_unique<Kvpf::CMenuAction_MixedSizeSettings>(nullptr, dataMgr, nullptr, name, 100);
    return std::make_unique<Kvpf::CMenuAction_SeparatorsCovers>(nullptr, dataMgr, nullptr, name, 100);
}

TEST_F(MenuCheckMarksTest, AnEntryIsCheckedExactlyWhileItsOptionsAreInUse)
{
    const CheckMarkCase cases[] = {
        {"MI_TransparencySeparators", {{"SeparatorOptions", "None"}}, false},
        {"MI_TransparencySeparators", {{"SeparatorOptions", "Printed"}}, true},
        {"MI_TransparencySeparators", {{"SeparatorOptions", "Blank"}}, true},
        // Option keywords compare byte for byte.
        {"MI_TransparencySeparators", {{"SeparatorOptions", "blank"}}, false},
        // A setting that cannot be read is not in use.
        {"MI_TransparencySeparators", {}, false},
        {"MI_MixedSizeSettings", {{"EnableMixSizePrint", "True"}}, true},
        {"MI_MixedSizeSettings", {{"EnableMixSizePrint", "False"}}, false},
        {"MI_SeparatorsCovers", {{"AddFrontCover", "Off"}, {"AddBackCover", "Off"}, {"InsertSeparators", "On"}}, true},
        {"MI_SeparatorsCovers", {{"AddBackCover", "On"}}, true},
        {"MI_SeparatorsCovers", {{"AddFrontCover", "Off"}, {"AddBackCover", "Off"}, {"InsertSeparators", "Off"}},
         false},
    };
    for (const CheckMarkCase& c : cases) {
        model_.options.clear();
        for (const auto& [feature, option] : c.settings) model_.options[feature] = option;
        const std::unique_ptr<Kvpf::CMenuAction> entry = MakeEntry(c.entry, &dataMgr_);
        const UINT flags = entry->GetMenuState();
        EXPECT_EQ((flags & MF_CHECKED) != 0, c.checked) << c.entry << " " << c.settings.size();
        // The state's own flags stay: an entry in normal state is not grayed.
        EXPECT_EQ(flags & MF_GRAYED, 0u) << c.entry;
    }
}

}  // namespace
