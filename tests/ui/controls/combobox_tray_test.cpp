// The paper-tray list: the valid trays are the device's sequence less the
// hidden ones, kept in "ValidTray" within its declared length (cut between
// trays, never inside one); a tray's position counts the bypass.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "controls/combobox_tray.h"
#include "controls_fixture.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace controlstest {
namespace {

// The device's tray sequence as the constraint macro gives it.
class TraySequenceDataMgr : public ControlsDataMgr {
public:
    using ControlsDataMgr::ControlsDataMgr;

    std::list<std::string> sequence;

    bool EvaluateMacro(const std::string& macro, const std::string& feature, std::list<std::string>& options) override
    {
        if (macro != "@CM_InputBin_ADCSequence" || feature != "InputBin") return false;
        options.insert(options.end(), sequence.begin(), sequence.end());
        return true;
    }
    bool CollectConstrainedOptions(void*, DWORD, const std::string& feature, Kvpf::CCstOptionsInfo& options) override
    {
        return constraints.CollectConstrainedOptions(feature, options);
    }
};

TEST(ValidTrayTextTest, TheListIsCutBetweenTraysToTheDeclaredLength)
{
    const std::vector<std::string> trays = {"Tray1", "Tray2", "LargeCapacity"};
    struct Case {
        std::size_t capacity;
        const char* expected;
    } cases[] = {{std::string::npos, "Tray1#Tray2#LargeCapacity#"},
                 {26, "Tray1#Tray2#LargeCapacity#"},
                 {25, "Tray1#Tray2#"},  // the last tray does not fit whole
                 {12, "Tray1#Tray2#"},
                 {5, ""}};
    for (const Case& c : cases) EXPECT_EQ(Kvpf::JoinValidTrays(trays, c.capacity), c.expected) << c.capacity;
}

class TrayComboTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        dialog_ = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                        10, 10, 200, 120, dialog_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(1022)), nullptr,
                        nullptr);
        model_.options["InputBin"] = "Auto";
        model_.optionLists[{"InputBin", 0}] = {"Auto", "Tray1", "Bypass", "Tray2", "Tray3", "Tray4"};
        model_.featureAttributes[{"ValidTray", "*DataType:"}] = {"STR(19)"};
        dataMgr_.sequence = {"Tray1", "Tray2", "Tray3", "Tray4", "Bypass"};
        dataMgr_.constraints.optionCodes["InputBin"] = {{"Tray4", 9}};
        dataMgr_.layout["CMB_Tray"] = LayoutNode("InputBin", 9, 1022);
        combo_ = std::make_unique<Kvpf::CComboBox_InputBinAndPaperInfo>(owner_.get(), &dataMgr_, dialog_, "CMB_Tray");
        combo_->Initialize(nullptr);
        combo_->Refresh();
    }
    void TearDown() override
    {
        combo_.reset();
        DestroyWindow(dialog_);
        MachineTest::TearDown();
    }

    testsupport::MapDeviceModelMgr model_;
    TraySequenceDataMgr dataMgr_{&model_};
    std::unique_ptr<Kvpf::CSystemUIInfo> owner_ = MakeControlsOwner(1, 1);
    HWND dialog_ = nullptr;
    std::unique_ptr<Kvpf::CComboBox_InputBinAndPaperInfo> combo_;
};

TEST_F(TrayComboTest, TheValidTraysLeaveOutTheHiddenOnesAndFitTheSetting)
{
    // Tray 4 is hidden; "Bypass#" would pass the 18 characters.
    EXPECT_EQ(model_.options["ValidTray"], "Tray1#Tray2#Tray3#");
    EXPECT_EQ(combo_->ValidTrays(), (std::vector<std::string>{"Tray1", "Tray2", "Tray3"}));
}

TEST_F(TrayComboTest, APositionCountsTheBypassBeforeIt)
{
    // Options: Auto 0, Tray1 1, Bypass 2, Tray2 3, Tray3 4, Tray4 5 (hidden).
    EXPECT_EQ(combo_->GetTrayPosition(1), 1);
    EXPECT_EQ(combo_->GetTrayPosition(3), 3);
    EXPECT_EQ(combo_->GetTrayPosition(4), 4);
    EXPECT_EQ(combo_->GetTrayPosition(0), -1);  // Auto has no paper information
    EXPECT_EQ(combo_->GetTrayPosition(5), -1);  // not a valid tray
}

}  // namespace
}  // namespace controlstest
