// The paper-tray list: the valid trays are the device's sequence less the
// hidden ones, kept in "ValidTray" within its declared length (cut between
// trays, never inside one); a tray's position counts the bypass; an item
// shows the paper of its tray (size and feed direction, type, colour), the
// transparencies by their own name, and the bypass the type of the paper
// it will take.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "controls/combobox_tray.h"
#include "machine/gdi.h"
#include "support/canvas.h"
#include "ui/fixtures/controls_fixture.h"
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

    // The texts an item's drawing writes after the option's own, in order.
    std::vector<std::u16string> DrawnTexts(Kvpf::CComboBox_InputBinAndPaperInfo& combo, UINT item)
    {
        testsupport::Canvas canvas(400, 18);
        machine::ClearDcJournal(canvas.Dc());
        HWND window = GetDlgItem(dialog_, 1022);
        DRAWITEMSTRUCT draw{ODT_COMBOBOX, 1022, item, ODA_DRAWENTIRE, 0, window, canvas.Dc(), RECT{0, 0, 400, 18}, 0};
        Kvpf::CMsgInfo msg(WM_DRAWITEM, 1022, reinterpret_cast<LPARAM>(&draw), dialog_);
        combo.OnDrawItem(msg);
        std::vector<std::u16string> texts;
        for (const machine::DcCall& call : machine::DcJournal(canvas.Dc()))
            if (call.call == "DrawTextW") texts.push_back(call.text);
        if (!texts.empty()) texts.erase(texts.begin());
        return texts;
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

TEST_F(TrayComboTest, ATrayItemShowsItsPaperWithTheFeedDirectionAfterTheSize)
{
    dataMgr_.optionNames[{"PaperSize", "A4"}] = u"A4";
    dataMgr_.optionNames[{"PaperType", "Plain"}] = u"Plain";
    dataMgr_.optionNames[{"PaperColor", "Blue"}] = u"Blue";
    dataMgr_.featureNames["OHPPaperTypeDisplayName"] = u"Transparency";
    dataMgr_.strings[35089] = u"Long Edge";
    dataMgr_.strings[35090] = u"Short Edge";
    model_.options["PaperSize_Tray1"] = "A4";
    const struct {
        const char* direction;
        const char* convention;  // "pfsst_FeedDirection"
        const char* type;
        const char* color;
        std::vector<std::u16string> texts;
    } cases[] = {
        {"LEF", "LR", "Plain", "Blue", {u"A4 Long Edge", u"Plain", u"Blue"}},
        // Front to back swaps the two directions' words.
        {"LEF", "FB", "Plain", "", {u"A4 Short Edge", u"Plain"}},
        {"SEF", "LR", "OHP", "", {u"A4 Short Edge", u"Transparency"}},
        {"", "LR", "OHP", "Blue", {u"A4", u"Transparency", u"Blue"}},
    };
    for (const auto& c : cases) {
        model_.options["PaperDirection_Tray1"] = c.direction;
        model_.options["pfsst_FeedDirection"] = c.convention;
        model_.options["PaperType_Tray1"] = c.type;
        model_.options["PaperColor_Tray1"] = c.color;
        EXPECT_EQ(DrawnTexts(*combo_, 1), c.texts) << c.direction << " " << c.convention << " " << c.type;
    }
}

TEST_F(TrayComboTest, TheBypassOfTheTransparencyTrayShowsThePaperTheBypassWillTake)
{
    dataMgr_.layout["CMB_D009_OHPPaperTray"] = LayoutNode("InputBin", 9, 1022);
    Kvpf::CComboBox_InputBinAndPaperInfo transparencies(owner_.get(), &dataMgr_, dialog_, "CMB_D009_OHPPaperTray");
    transparencies.Initialize(nullptr);
    transparencies.Refresh();
    dataMgr_.optionNames[{"PaperType", "Thick"}] = u"Thick";
    dataMgr_.optionNames[{"BypassPaperType", "Plain"}] = u"Plain";
    dataMgr_.featureNames["OHPPaperTypeDisplayName"] = u"Transparency";
    model_.options["PaperType"] = "Thick";
    model_.options["OHPPaperType"] = "OHP";
    model_.options["BypassPaperType"] = "Plain";
    const struct {
        const char* pdl;  // empty: "PDLKind" cannot be read
        const char* bin;
        bool transparencyList;
        std::vector<std::u16string> texts;
    } cases[] = {
        {"PS", "Tray1", true, {u"Transparency"}},
        {"PS", "Bypass", true, {u"Thick"}},
        {"PCL", "Tray1", true, {u"Plain"}},
        // The tray list: on PostScript the job's own paper type is the one
        // the bypass feeds; another page language carries the bypass's.
        {"PS", "Tray1", false, {u"Thick"}},
        {"PCL", "Tray1", false, {u"Plain"}},
        {"", "Tray1", true, {}},
    };
    for (const auto& c : cases) {
        if (*c.pdl != '\0')
            model_.options["PDLKind"] = c.pdl;
        else
            model_.options.erase("PDLKind");
        model_.options["InputBin"] = c.bin;
        // List position 2 is the bypass.
        EXPECT_EQ(DrawnTexts(c.transparencyList ? transparencies : *combo_, 2), c.texts)
            << c.pdl << " " << c.bin << " " << c.transparencyList;
    }
}

}  // namespace
}  // namespace controlstest
