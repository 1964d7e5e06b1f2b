// The colour-profile page's refusal message: the caption names the reason
// (cannot open, bad path, any other refusal), the text names the file; a
// stored path without a folder is dropped without a message. The file test
// gives 0 for a profile that passes and the check's code otherwise.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/dlgclasses/combos.h"
#include "controls/dlgclasses/radios.h"
#include "machine/machine.h"
#include "pages/iccprofilecheck.h"
#include "pages/profilepage.h"
#include "ui/fixtures/controls_fixture.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace controlstest {
namespace {

// Texts by id: "caption N" for the captions, "file %1" for the texts.
class ProfileTextDataMgr : public ControlsDataMgr {
public:
    using ControlsDataMgr::ControlsDataMgr;
    // Ignores the library name and answers just the ids 4087 to 4094. Any other id fails, so a
    // message built from a wrong id would not get its text.
    bool LoadString(const std::u16string&, DWORD id, std::u16string& text) override
    {
        if (id < 4087 || id > 4094) return false;
        // Odd ids are captions that end in the id's last digit, even ids are texts: 4087 gives
        // "caption 7", 4091 "caption 1", 4088 "file %1". Eight ids in a row never share a last
        // digit, so a caption tells exactly which id was loaded.
        text = (id % 2 == 1) ? u"caption " + std::u16string(1, static_cast<char16_t>(u'0' + id % 10)) : u"file %1";
        return true;
    }
    // Paths are stored as the model's (ASCII) texts.
    HRESULT SetOptionW(const std::string& feature, const std::u16string& value) override
    {
        std::string narrow;
        for (char16_t c : value) narrow.push_back(static_cast<char>(c));
        // Going through SetOptionA puts the path where narrow options are kept, so both kinds of
        // setter write to one store.
        return SetOptionA(feature, narrow);
    }
    // Succeeds for every resource name; LoadString above does not look at the library it is given.
    bool LoadStringResource(const std::string&, std::u16string& library) override
    {
        library = u"res.dll";
        return true;
    }
};

class ProfilePageTest : public ControlsTest {
protected:
    // A second data manager over the same model_ as the base fixture's. Options set through either
    // are seen by both, but texts, constraints and layout belong to each manager separately.
    ProfileTextDataMgr texts_{&model_};
};

TEST_F(ProfilePageTest, TheMessageCaptionFollowsTheReasonAndNamesTheFile)
{
    // Captions 7 and 1 have a code of their own. The last two rows are different refusals that
    // share caption 3, the one for all other reasons.
    const struct {
        std::int32_t code;
        const char16_t* caption;
    } cases[] = {
        {Kvpf::kIccCannotOpen, u"caption 7"},
        {Kvpf::kIccBadPath, u"caption 1"},
        {Kvpf::kIccNotRgbDevice, u"caption 3"},
        {Kvpf::kIccShortRead, u"caption 3"},
    };
    for (const auto& c : cases) {
        machine::ResetMessageBoxes();
        machine::QueueMessageBoxAnswer(IDOK);
        Kvpf::ShowProfileFileMessage(&texts_, nullptr, u"C:\\icc\\display.icc", c.code);
        const auto log = machine::MessageBoxLog();
        // Asserted rather than expected, because log[0] below needs a record to exist.
        ASSERT_EQ(log.size(), 1u) << c.code;
        EXPECT_EQ(log[0].caption, c.caption) << c.code;
        EXPECT_NE(log[0].text.find(u"display.icc"), std::u16string::npos) << c.code;
        // The folder must not show up in the text, so the path is cut to its file name before it
        // replaces %1.
        EXPECT_EQ(log[0].text.find(u"C:\\icc"), std::u16string::npos) << "only the file is named";
    }
}

TEST_F(ProfilePageTest, APathWithoutAFolderShowsNoMessageButAnEmptyOneDoes)
{
    machine::ResetMessageBoxes();
    machine::QueueMessageBoxAnswer(IDOK);
    // The path has a name but no folder, so nothing is shown, whatever the code says. The answer
    // queued above stays unused for the next call.
    Kvpf::ShowProfileFileMessage(&texts_, nullptr, u"display.icc", Kvpf::kIccCannotOpen);
    EXPECT_TRUE(machine::MessageBoxLog().empty());
    // An empty path has no folder either, yet it is reported. The log is not reset between the
    // calls, so the single box counted below belongs to this one.
    Kvpf::ShowProfileFileMessage(&texts_, nullptr, u"", Kvpf::kIccBadPath);
    EXPECT_EQ(machine::MessageBoxLog().size(), 1u);
    machine::ResetMessageBoxes();
}

TEST_F(ProfilePageTest, TheFileTestGivesZeroOnlyForAProfileThatPasses)
{
    // 132 bytes make up the 128-byte ICC header and the tag count after it. The fields set below
    // are the device class, colour space, connection space and file signature. Each literal has
    // exactly four characters, the blank in "RGB " included, so the length stays 132.
    std::string header(132, '\0');
    header.replace(12, 4, "mntr");
    header.replace(16, 4, "RGB ");
    header.replace(20, 4, "XYZ ");
    header.replace(36, 4, "acsp");
    // The file is written at the host place that Host gives for the Windows path, so the check can
    // open it under its Windows name.
    WriteHostFile(Host(u"C:\\icc\\display.icc"), header);
    // The longest path allowed for the feature; the paths tested here are far shorter.
    model_.featureAttributes[{"MonitorICCSetting", "*MaxLength:"}] = {"260"};
    EXPECT_EQ(Kvpf::TestProfileFile(&texts_, "MonitorICCSetting", u"C:\\icc\\display.icc"), 0);
    // This file is never written, so opening fails. The empty path in the next check is refused as
    // a path instead, with a different code.
    EXPECT_EQ(Kvpf::TestProfileFile(&texts_, "MonitorICCSetting", u"C:\\icc\\missing.icc"), Kvpf::kIccCannotOpen);
    EXPECT_EQ(Kvpf::TestProfileFile(&texts_, "MonitorICCSetting", u""), Kvpf::kIccBadPath);
}

// The page's features: profile files in use, a monitor profile that passes
// and an input-image profile that is a printer's (refused).
class ProfileChoiceTest : public ProfilePageTest {
protected:
    void SetUp() override
    {
        ProfilePageTest::SetUp();
        WriteHostFile(Host(u"C:\\icc\\display.icc"), Header("mntr"));
        WriteHostFile(Host(u"C:\\icc\\printer.icc"), Header("prtr"));
        // Both path features need their longest length, because turning profile files on tests
        // both files.
        for (const char* feature : {"MonitorICCSetting", "InputImageICCSetting"})
            model_.featureAttributes[{feature, "*MaxLength:"}] = {"259"};
        // These defaults are what a list falls back to when its file is dropped: sRGB for the
        // monitor, Monitor for the input image. The solutions checked in the tests name exactly
        // these.
        model_.featureAttributes[{"ProfileMonitor", "DefaultOption"}] = {"sRGB"};
        model_.featureAttributes[{"ProfileInputImage", "DefaultOption"}] = {"Monitor"};
        Reset();
    }
    // Profile files on and in use: the monitor's passes, the input image's
    // is a printer's.
    void Reset()
    {
        // Assigning the whole map removes all options set earlier, stored paths included, so the
        // two paths must be set after it. ProFileSettings begins at Off, so a radio case that
        // picks ICCFile is a real change.
        model_.options = {{"ProFileSettings", "Off"}, {"ProfileMonitor", "FileName"}, {"ProfileInputImage", "FileName"}};
        texts_.SetOptionW("MonitorICCSetting", u"C:\\icc\\display.icc");
        texts_.SetOptionW("InputImageICCSetting", u"C:\\icc\\printer.icc");
        machine::ResetMessageBoxes();
    }
    void TearDown() override
    {
        // The message box log is reached through free functions and is not a member of the
        // fixture, so it is emptied here to keep records out of the next test.
        machine::ResetMessageBoxes();
        ProfilePageTest::TearDown();
    }
    // The device class is the one field that varies. "mntr" makes a profile that passes, "prtr"
    // one that is refused. It must have four characters, or the fields after it would shift.
    static std::string Header(const char* deviceClass)
    {
        std::string header(132, '\0');
        header.replace(12, 4, deviceClass);
        header.replace(16, 4, "RGB ");
        header.replace(20, 4, "XYZ ");
        header.replace(36, 4, "acsp");
        return header;
    }
    // An empty result is how the tests recognise a dropped file.
    std::u16string Path(const char* feature)
    {
        std::u16string path;
        texts_.GetOptionW(feature, path);
        return path;
    }
};

TEST_F(ProfileChoiceTest, AChoiceThatMakesARefusedFileCountDropsItSilentlyWithTheReason)
{
    // The radio flag picks the handler class. The two drop flags say which stored paths must be
    // gone after ApplySolutions, and they also determine the expected action, solutions and number
    // of boxes.
    struct Case {
        bool radio;
        const char* feature;
        const char* option;
        const char16_t* monitorPath;  // stored monitor path
        bool dropsMonitor;
        bool dropsInput;
    };
    // gone.icc is never written, so it cannot be opened. In the second row both files fail and two
    // boxes appear. Rows that pick Off or sRGB make no file count, so even a missing one stays
    // stored.
    const Case cases[] = {
        // Turning profile files on tests both files in use: only the printer
        // profile of the input image is refused.
        {true, "ProFileSettings", "ICCFile", u"C:\\icc\\display.icc", false, true},
        {true, "ProFileSettings", "ICCFile", u"C:\\icc\\gone.icc", true, true},
        {true, "ProFileSettings", "Off", u"C:\\icc\\gone.icc", false, false},
        // A list choice tests only its own file.
        {false, "ProfileMonitor", "FileName", u"C:\\icc\\gone.icc", true, false},
        {false, "ProfileMonitor", "FileName", u"C:\\icc\\display.icc", false, false},
        {false, "ProfileInputImage", "FileName", u"C:\\icc\\gone.icc", false, true},
        {false, "ProfileMonitor", "sRGB", u"C:\\icc\\gone.icc", false, false},
    };
    for (const Case& c : cases) {
        // ApplySolutions may have emptied the paths in the row before. The row's own monitor path
        // is set after the reset, which would otherwise overwrite it.
        Reset();
        texts_.SetOptionW("MonitorICCSetting", c.monitorPath);
        std::unique_ptr<Kvpf::CCstHandler_ProFileRule> handler;
        if (c.radio)
            handler = std::make_unique<Kvpf::CCstHandler_ProFile_RadioButtons>(&texts_.constraints, &texts_, nullptr);
        else
            handler = std::make_unique<Kvpf::CCstHandler_ProFile_ComboBox>(&texts_.constraints, &texts_, nullptr);
        const std::string label = std::string(c.feature) + " " + c.option + (c.dropsMonitor ? " (monitor refused)" : "");
        Kvpf::CWhyCstInfo why;
        // A refused file does not make the check fail. It returns true, and the refusal is told
        // through the action left in why.
        EXPECT_TRUE(handler->CheckSelectionFlagged(c.feature, c.option, why)) << label;
        // The || binds tighter than the ?:, so either drop flag alone is enough to expect a silent
        // change.
        EXPECT_EQ(why.GetAction(), c.dropsMonitor || c.dropsInput ? Kvpf::kCstActionSilentChange : Kvpf::kCstActionNone)
            << label;
        // Checking changes nothing; applying drops each refused file.
        EXPECT_EQ(Path("MonitorICCSetting"), c.monitorPath) << label;
        EXPECT_TRUE(machine::MessageBoxLog().empty()) << label;
        // Two answers cover the most a row can need, one box for each of the two files.
        for (int i = 0; i < 2; ++i) machine::QueueMessageBoxAnswer(IDOK);
        Kvpf::CFinalSolutionsInfo solutions;
        // Here the refused files are really dropped: the path is emptied, the default choice joins
        // the solutions and a box is shown. A file the choice does not concern keeps its path, as
        // the printer profile does in the ProfileMonitor rows.
        EXPECT_TRUE(handler->ApplySolutions(c.feature, c.option, solutions)) << label;
        EXPECT_EQ(Path("MonitorICCSetting").empty(), c.dropsMonitor) << label;
        EXPECT_EQ(Path("InputImageICCSetting").empty(), c.dropsInput) << label;
        EXPECT_EQ(solutions.ContainsSolution("ProfileMonitor", "sRGB"), c.dropsMonitor) << label;
        EXPECT_EQ(solutions.ContainsSolution("ProfileInputImage", "Monitor"), c.dropsInput) << label;
        const auto log = machine::MessageBoxLog();
        // Asserted, since front() and back() below need a record. For the second row the sum is 2,
        // for the Off row 0.
        ASSERT_EQ(log.size(), (c.dropsMonitor ? 1u : 0u) + (c.dropsInput ? 1u : 0u)) << label;
        // The monitor first: a missing file cannot be opened, the printer
        // profile is refused.
        if (c.dropsMonitor) {
            EXPECT_EQ(log.front().caption, u"caption 7") << label;
        }
        if (c.dropsInput) {
            // The input image's box is the last one. When only this file is dropped, front() and
            // back() are the same record.
            EXPECT_EQ(log.back().caption, u"caption 3") << label;
            EXPECT_NE(log.back().text.find(u"printer.icc"), std::u16string::npos) << label;
        }
        machine::ResetMessageBoxes();
    }
}

TEST_F(ProfileChoiceTest, AFailingWrappedHandlerStopsBeforeAnyFileIsTested)
{
    // Stands in for the wrapped handler and fails in both calls, so whatever happens to the file
    // after that would be the outer handler's doing.
    struct Refusing : CodeCstHandler {
        bool CheckSelection(const std::string&, const std::string&, Kvpf::CWhyCstInfo&, bool) override { return false; }
        bool ApplySolutions(const std::string&, const std::string&, Kvpf::CFinalSolutionsInfo&) override
        {
            return false;
        }
    } refusing;
    Kvpf::CCstHandler_ProFile_ComboBox handler(&refusing, &texts_, nullptr);
    // This file would be dropped with a message if it were tested. The unchanged path and the
    // empty log below therefore show that the wrapped handler is asked first and its failure ends
    // the call.
    texts_.SetOptionW("MonitorICCSetting", u"C:\\icc\\gone.icc");
    Kvpf::CWhyCstInfo why;
    EXPECT_FALSE(handler.CheckSelectionFlagged("ProfileMonitor", "FileName", why));
    Kvpf::CFinalSolutionsInfo solutions;
    EXPECT_FALSE(handler.ApplySolutions("ProfileMonitor", "FileName", solutions));
    EXPECT_EQ(Path("MonitorICCSetting"), u"C:\\icc\\gone.icc");
    EXPECT_TRUE(machine::MessageBoxLog().empty());
}

// The monitor list on a window: the description's shown choices with a text,
// then the stored file's name standing for "FileName".
class ProfileComboTest : public ProfileChoiceTest {
protected:
    void SetUp() override
    {
        ProfileChoiceTest::SetUp();
        dialog_ = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        // CBS_HASSTRINGS is needed with the owner-drawn style: without it the list keeps only item
        // data, and CB_GETLBTEXT would not give the texts that Items() reads. The control id 1030
        // must match the layout node below.
        combo_ = CreateWindowExW(0, u"ComboBox", u"",
                                 WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 10, 10,
                                 200, 120, dialog_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(1030)), nullptr,
                                 nullptr);
        // FileName has an empty text, so the description alone gives it no item; the stored file's
        // name takes its place. It is also the current choice.
        AddPickOne("ProfileMonitor", u"Monitor",
                   {{"None", u"None"}, {"sRGB", u"sRGB"}, {"Hidden", u"Hidden"}, {"FileName", u""}}, "FileName");
        // AddPickOne fills the base fixture's data manager, while the combo reads from texts_, so
        // the names are copied over.
        texts_.optionNames = dataMgr_.optionNames;
        texts_.featureNames = dataMgr_.featureNames;
        // Code 9 hides this choice, which must then take no position in the list.
        texts_.constraints.optionCodes["ProfileMonitor"] = {{"Hidden", 9}};
        texts_.layout["CMB_C002_PRO_MONITOR"] = LayoutNode("ProfileMonitor", 9, 1030);
        combo = std::make_unique<Kvpf::CComboBox_ProFile>(owner_.get(), &texts_, dialog_, "CMB_C002_PRO_MONITOR");
        ASSERT_TRUE(combo->Initialize(nullptr));
        combo->Refresh();
    }
    void TearDown() override
    {
        // The control works on the dialog's window, so it is released while that window still
        // exists. Destroying the dialog also destroys combo_, its child window.
        combo.reset();
        DestroyWindow(dialog_);
        ProfileChoiceTest::TearDown();
    }
    // Joins the texts with a bar after each, so one comparison checks number, order and wording of
    // the items.
    std::u16string Items()
    {
        std::u16string items;
        const LRESULT count = SendMessageW(combo_, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            // CB_GETLBTEXT copies without knowing the buffer's size, so no item may be longer than
            // 63 characters.
            WCHAR text[64] = {};
            SendMessageW(combo_, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            items.append(text).append(u"|");
        }
        return items;
    }

    // Declared before combo, which gets a raw pointer to it. Members are destroyed in reverse
    // order, so the owner outlives the control even if TearDown does not reset it.
    std::unique_ptr<Kvpf::CSystemUIInfo> owner_ = MakeControlsOwner(1, 1);
    HWND dialog_ = nullptr;
    HWND combo_ = nullptr;
    // The control under test; combo_ is just the handle of the window it drives.
    std::unique_ptr<Kvpf::CComboBox_ProFile> combo;
};

TEST_F(ProfileComboTest, TheStoredFileIsListedLastAndSelectedAndFollowsTheStoredPath)
{
    EXPECT_NE(combo->GetOwnedCstHandler(), nullptr);
    EXPECT_EQ(Items(), u"None|sRGB|display.icc|");
    // The shown items are None 0, sRGB 1 and the file 2. Counting Hidden would give 3.
    EXPECT_EQ(SendMessageW(combo_, CB_GETCURSEL, 0, 0), 2);
    EXPECT_FALSE(combo->IsSelectedFileNameStale(u"display.icc"));
    // Another file stored behind the list's back: the selected name is stale
    // and the next update lists the new one, even without a refill request.
    texts_.SetOptionW("MonitorICCSetting", u"C:\\icc\\office.icc");
    // The list still shows display.icc, so the name now stored differs from the selected one.
    EXPECT_TRUE(combo->IsSelectedFileNameStale(u"office.icc"));
    // The false asks for no refill; the stale name alone must bring it about.
    combo->OnUpdate(0, false);
    EXPECT_EQ(Items(), u"None|sRGB|office.icc|");
    EXPECT_EQ(SendMessageW(combo_, CB_GETCURSEL, 0, 0), 2);
    // Without a path no file item; a description choice is selected by its
    // position among the shown ones.
    texts_.SetOptionW("MonitorICCSetting", u"");
    texts_.SetOptionA("ProfileMonitor", "sRGB");
    combo->Refresh();
    // With the path empty the file item is gone altogether, not left as a blank line.
    EXPECT_EQ(Items(), u"None|sRGB|");
    EXPECT_EQ(SendMessageW(combo_, CB_GETCURSEL, 0, 0), 1);
    // The selected item is a choice of the description, not a file, so there is no file name that
    // could be out of date.
    EXPECT_FALSE(combo->IsSelectedFileNameStale(u""));
}

}  // namespace
}  // namespace controlstest
