// The control base: caption variants, access keys, the state a control is
// shown in (feature, rights, sheet kind), windows shown and enabled by
// state, tool-tip texts by layout kind, help without F1, subclassing, and
// an "*Action:" dialog in a program without the displays.
#include <gtest/gtest.h>

#include "base/uihooks.h"
#include "controls/dspinfo.h"
#include "controls/tooltip.h"
#include "idatamgr.h"
#include "support/convert.h"
#include "machine/machine.h"
#include "ui/fixtures/controls_fixture.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace controlstest {
namespace {

using Kvpf::CCtrlBase;

// Most tests here need no window: they put a node in the layout, build a control for it and read
// back its text, keys or state. Window handles come in just where showing, enabling or subclassing
// is tested.
class CtrlBaseTest : public ControlsTest {
protected:
    // Builds a control and takes it through Initialize and Refresh, in that order. The result of
    // Initialize is dropped, so a test of a refused node has to construct the control itself. The
    // owner and dialog are passed as bare pointers and stay the caller's to keep alive.
    std::unique_ptr<CCtrlBase> Control(const std::string& name, Kvpf::CSystemUIInfo* owner = nullptr,
                                       HWND dialog = nullptr, int textKind = 0)
    {
        auto control = std::make_unique<CCtrlBase>(owner, &dataMgr_, dialog, name, textKind);
        control->Initialize(nullptr);
        control->Refresh();
        return control;
    }
};

// The text is a common part followed by pairs of node name and variant, all separated by line
// feeds. The node's own variant wins, then the variant with an empty name, then the common part. A
// variant that is present but empty still counts as found, as the last case shows.
TEST_F(CtrlBaseTest, ExtractCtrlTextPicksTheNodesVariant)
{
    const std::u16string variants = u"Common\nA\nText of A\nB\nText of B";
    struct Case {
        const char* node;
        std::u16string text;
        std::u16string expected;
    } cases[] = {
        {"B", variants, u"Text of B"},
        {"A", variants, u"Text of A"},
        {"C", variants, u"Common"},
        {"A", u"No line feed", u"No line feed"},
        // A default variant (empty name) keeps its last character, wherever
        // it stands.
        {"C", u"Common\n\nDefault\nA\nText of A", u"Default"},
        {"C", u"Common\nA\nText of A\n\nDefault", u"Default"},
        {"A", u"Common\n\nDefault\nA\nText of A", u"Text of A"},
        // A text ending in the line feed of its common part or a name.
        {"A", u"Common\n", u"Common"},
        {"A", u"Common\nA\n", u"Common"},
        {"A", u"\n", u""},
        {"A", u"", u""},
        {"A", u"Common\nA\n\nB\nText of B", u""},
    };
    for (const Case& c : cases) {
        // The node name is fixed at construction, so each case needs its own control; the text is
        // passed in, so no layout or Initialize is needed.
        CCtrlBase control(nullptr, &dataMgr_, nullptr, c.node, 0);
        // Starts non-empty so that the cases expecting an empty text prove that the output is
        // written and not just left alone.
        std::u16string out = u"stale";
        control.ExtractCtrlText(out, c.text);
        // The pointer difference is the index of the case, which tells apart the many cases that
        // share a node name.
        EXPECT_EQ(out, c.expected) << c.node << " in case " << (&c - cases);
    }
}

// The caption is the node's section of the display name whatever the text
// kind; the kind's string follows only when the library has it, and a
// library without it never shows the other nodes' sections.
TEST_F(CtrlBaseTest, CaptionIsTheNodesSectionWithTheTextKindsStringWhenTheLibraryHasIt)
{
    model_.options["JobType"] = "Normal";
    dataMgr_.featureNames["JobType"] = u"Job Type\nBTN_Setup\nJob Settings...";
    // One display name serves both nodes: BTN_Setup has a section of its own, while CMB_Type has
    // none and falls back to the common "Job Type".
    dataMgr_.layout["BTN_Setup"] = {"JobType", 14};
    dataMgr_.layout["CMB_Type"] = {"JobType", 9};
    struct Case {
        const char* node;
        int textKind;
        const char16_t* libraryString;  // string id textKind, or none
        std::u16string expected;
    } cases[] = {
        {"BTN_Setup", 0, nullptr, u"Job Settings..."},
        {"BTN_Setup", 4, nullptr, u"Job Settings..."},
        {"BTN_Setup", 4, u"!", u"Job Settings...!"},
        {"CMB_Type", 3, nullptr, u"Job Type"},
        {"CMB_Type", 3, u":", u"Job Type:"},
    };
    for (const Case& c : cases) {
        // Removes the string an earlier case may have left under this id, so that a case with none
        // really runs without it.
        dataMgr_.strings.erase(static_cast<DWORD>(c.textKind));
        if (c.libraryString != nullptr) dataMgr_.strings[static_cast<DWORD>(c.textKind)] = c.libraryString;
        auto control = Control(c.node, nullptr, nullptr, c.textKind);
        EXPECT_EQ(control->GetValueText(), c.expected) << c.node << " kind " << c.textKind;
        EXPECT_EQ(control->GetToolTipText(), c.expected) << c.node << " kind " << c.textKind;
    }
}

// An access key in the caption is used alone: "S&taple" gives "t" and its options' keys are not
// added. "Punch" has none, so its options are read in order: O, then 2, then "Four Holes" has no
// key and ends the run before "&6". A dimmed feature has no keys at all.
TEST_F(CtrlBaseTest, AccessKeysComeFromTheCaptionOrTheEnabledOptionsUpToTheFirstWithout)
{
    AddPickOne("Staple", u"S&taple", {{"Off", u"&Off"}, {"On", u"O&n"}}, "Off");
    AddPickOne("Punch", u"Punch", {{"Off", u"&Off"}, {"Two", u"&2 Holes"}, {"Four", u"Four Holes"}, {"Six", u"&6"}},
               "Off");
    AddPickOne("Dim", u"&Dim", {{"Off", u"&Off"}}, "Off");
    dataMgr_.layout["CMB_Staple"] = {"Staple", 9};
    dataMgr_.layout["CMB_Punch"] = {"Punch", 9};
    dataMgr_.layout["CMB_Dim"] = {"Dim", 9};
    dataMgr_.constraints.featureCodes["Dim"] = Kvpf::kCstActionDimOut;
    EXPECT_EQ(Control("CMB_Staple")->GetAccessKeys(), "t");
    EXPECT_EQ(Control("CMB_Punch")->GetAccessKeys(), "O2");
    EXPECT_EQ(Control("CMB_Dim")->GetAccessKeys(), "");
    // Hiding Off skips it without ending the run, so the keys become "2". The code is set between
    // two controls, and the second is built anew and so reads it.
    dataMgr_.constraints.optionCodes["Punch"]["Off"] = Kvpf::kCstActionHide;
    EXPECT_EQ(Control("CMB_Punch")->GetAccessKeys(), "2");
}

// State 0 is editable, 6 shown but disabled and 7 hidden. Without permission a feature drops to 6,
// except in mode 2 when its data type is EXTERNAL, or EXTERNAL_PRINTERDATA together with
// DEVICE_COMMUNICATION. Hiding by a constraint comes before either rule: it gives 7 with and
// without permission.
TEST_F(CtrlBaseTest, WithoutPermissionOnlyDeviceValuesStayEditableOnPrinterProperties)
{
    model_.options = {{"Plain", "x"}, {"External", "x"}, {"DeviceData", "x"}, {"OtherData", "x"}, {"Hidden", "x"}};
    model_.featureAttributes[{"External", "*OEMDataType:"}] = {"EXTERNAL"};
    model_.featureAttributes[{"DeviceData", "*OEMDataType:"}] = {"EXTERNAL_PRINTERDATA"};
    model_.featureAttributes[{"DeviceData", "*FeatureProperty:"}] = {"DEVICE_COMMUNICATION"};
    // Has the same data type as DeviceData but no feature property, which is the sole difference
    // between its 6 and the other's 0.
    model_.featureAttributes[{"OtherData", "*OEMDataType:"}] = {"EXTERNAL_PRINTERDATA"};
    dataMgr_.constraints.featureCodes["Hidden"] = Kvpf::kCstActionHide;
    struct Case {
        const char* feature;
        std::int32_t mode;
        std::int32_t permission;
        DWORD expected;
    } cases[] = {
        {"Plain", 2, 1, 0},      {"Plain", 2, 0, 6},      {"External", 2, 0, 0}, {"DeviceData", 2, 0, 0},
        {"OtherData", 2, 0, 6}, {"External", 1, 0, 6},   {"Hidden", 1, 0, 7},   {"Hidden", 2, 1, 7},
    };
    for (const Case& c : cases) {
        dataMgr_.layout["NODE"] = {c.feature, 9};
        // Declared before the control is made, so the owner outlives the temporary control that
        // holds its pointer.
        auto owner = MakeControlsOwner(c.mode, c.permission);
        EXPECT_EQ(Control("NODE", owner.get())->GetCtrlState(), c.expected)
            << c.feature << " mode " << c.mode << " permission " << c.permission;
    }
    // A node whose feature the model does not know is hidden, and refused.
    dataMgr_.layout["UNKNOWN"] = {"NoSuchFeature", 9};
    // Constructed directly because the refusal is the result of Initialize, which the Control
    // helper does not return.
    CCtrlBase unknown(nullptr, &dataMgr_, nullptr, "UNKNOWN", 0);
    EXPECT_FALSE(unknown.Initialize(nullptr));
    EXPECT_EQ(unknown.GetCtrlState(), 7u);
}

TEST_F(CtrlBaseTest, StatesShowHideEnableAndDisableTheControlAndItsTitle)
{
    HWND dialog = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    HWND item = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 10, dialog,
                                reinterpret_cast<HMENU>(10), nullptr, nullptr);
    HWND title = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 20, 50, 10, dialog,
                                 reinterpret_cast<HMENU>(11), nullptr, nullptr);
    model_.options["Staple"] = "Off";
    // The last two values are the ids of the two child windows above. The control finds both from
    // its constructor alone, as the checks below run without Initialize.
    dataMgr_.layout["TXT"] = {"Staple", 5, 10, 11};
    CCtrlBase control(nullptr, &dataMgr_, dialog, "TXT", 0);
    ASSERT_EQ(control.GetCtrlWindow(), item);
    ASSERT_EQ(control.GetTitleWindow(), title);
    // Reads the window's own style bit. IsWindowVisible would also depend on the parents, and so
    // would not show what was done to this window itself.
    auto shown = [](HWND w) { return (GetWindowLongPtrW(w, GWL_STYLE) & WS_VISIBLE) != 0; };

    // A null window applies the state to the item and its title together.
    control.SetCtrlState(6, nullptr);
    EXPECT_TRUE(shown(item) && shown(title));
    EXPECT_FALSE(IsWindowEnabled(item) || IsWindowEnabled(title));
    // Naming a window limits the change to it: the title is enabled while the item keeps the
    // disabled state of the call before.
    control.SetCtrlState(0, title);
    EXPECT_TRUE(IsWindowEnabled(title));
    EXPECT_FALSE(IsWindowEnabled(item));
    control.SetCtrlState(7, nullptr);
    EXPECT_FALSE(shown(item) || shown(title) || IsWindowEnabled(item) || IsWindowEnabled(title));
    DestroyWindow(dialog);
}

// The kind string ":" is on offer in every case, yet only some layout kinds take it. Type 9 adds
// it for "Staple" but not for "Units"; type 5 shows nothing for "Staple" but does for
// "2StapleTitle"; types 14 and 20 show the bare caption.
TEST_F(CtrlBaseTest, ToolTipTextsFollowTheLayoutKindWithoutAccessKeys)
{
    dataMgr_.strings[3] = u":";
    struct Case {
        int typeCode;
        const char* feature;
        std::u16string expected;
    } cases[] = {
        {9, "Staple", u"Staple:"},          {9, "Units", u"Units"},
        {5, "Staple", u""},                 {5, "2StapleTitle", u"2StapleTitle:"},
        {14, "OK", u"OK"},                  {20, "Staple", u"Staple"},
    };
    for (const Case& c : cases) {
        model_.options[c.feature] = "x";
        // Puts an access key mark after the first character, so "Staple" is stored as "S&taple"
        // and the expected "Staple:" proves the mark was taken out.
        dataMgr_.featureNames[c.feature] = u"Common\nNODE\n" + Kvpf::Utf8ToWide(c.feature).insert(1, u"&");
        dataMgr_.layout["NODE"] = {c.feature, c.typeCode};
        auto control = Control("NODE", nullptr, nullptr, 3);
        NMTTDISPINFOW record{};
        Kvpf::CMsgInfo msg(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&record), nullptr);
        EXPECT_EQ(control->OnToolTipText(msg), 0);
        // The text pointer must be set even where the tip is empty, and the next line reads
        // through it, so a null ends the test here.
        ASSERT_NE(record.lpszText, nullptr);
        EXPECT_EQ(std::u16string(record.lpszText), c.expected) << c.typeCode << " " << c.feature;
    }
}

TEST_F(CtrlBaseTest, HelpWithoutTheHelpKeyResetsTheFlagAndOpensNothing)
{
    model_.options["Staple"] = "Off";
    // Neither "True" nor "False", so the "False" checked below must have been written by OnHelp.
    model_.options["IsHelpHotKeyDown"] = "Maybe";
    dataMgr_.layout["NODE"] = {"Staple", 9, 0, 0, "1234"};
    auto owner = MakeControlsOwner(1, 1);
    auto control = Control("NODE", owner.get());
    Kvpf::CMsgInfo msg(WM_HELP, 0, 0, nullptr);
    EXPECT_EQ(control->OnHelp(msg), 0);
    EXPECT_EQ(model_.options["IsHelpHotKeyDown"], "False");
    std::string topic;
    // The topic comes from the layout node's last value and can be read although no help was
    // opened.
    control->GetHelpTopic(topic, nullptr);
    EXPECT_EQ(topic, "1234");
}

// Notes each message before passing it on, so one that ends the subclassing, such as WM_DESTROY,
// is still in the list.
class RecordingSubclass : public Kvpf::CSubClassBase {
public:
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back(message);
        return CSubClassBase::WindowProc(window, message, wParam, lParam);
    }
    std::vector<UINT> messages;
};

TEST_F(CtrlBaseTest, SubclassingKeepsTheObjectUntilTheWindowIsDestroyed)
{
    HWND window = CreateWindowExW(0, u"Static", u"text", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Taken before subclassing, as it is the value the window must get back at the end.
    const LONG_PTR original = GetWindowLongPtrW(window, GWLP_WNDPROC);
    RecordingSubclass object;
    EXPECT_FALSE(object.Subclass(nullptr));
    ASSERT_TRUE(object.Subclass(window));
    // Saving the procedure again would store the subclass's own one as the original, and
    // forwarding would then lead back to itself. The restored procedure checked below shows that
    // this does not happen.
    ASSERT_TRUE(object.Subclass(window));  // a second time keeps the saved procedure
    // The window property links the window back to its object for as long as it is subclassed.
    EXPECT_EQ(GetPropW(window, u"KvpfSubClassInfo"), reinterpret_cast<HANDLE>(&object));
    WCHAR text[8] = {};
    // The message passes through the object to the original procedure; WM_GETTEXT answers with the
    // characters copied, without the terminator, so "text" gives 4.
    EXPECT_EQ(SendMessageW(window, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(text)), 4);
    EXPECT_EQ(std::u16string(text), u"text");
    // Sent as a plain message, so the object lets go while the window itself still exists and its
    // property and procedure can be read. The real DestroyWindow comes after the checks.
    SendMessageW(window, WM_DESTROY, 0, 0);
    EXPECT_EQ(GetPropW(window, u"KvpfSubClassInfo"), nullptr);
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), original);
    EXPECT_EQ(object.messages, (std::vector<UINT>{WM_GETTEXT, WM_DESTROY}));
    DestroyWindow(window);
}

// The name is read from the setting called after the feature with "_CustomName" added. An empty
// setting and a missing one both give false and leave the caller's text alone, which lets a caller
// fill in a default first.
TEST_F(CtrlBaseTest, CustomOptionNamesAreReadOnlyWhenNotEmpty)
{
    model_.options["PaperSize_CustomName"] = "My paper";
    model_.options["InputBin_CustomName"] = "";
    std::u16string text = u"kept";
    EXPECT_FALSE(Kvpf::GetCustomOptionName(&dataMgr_, "InputBin", text));
    EXPECT_FALSE(Kvpf::GetCustomOptionName(&dataMgr_, "Missing", text));
    EXPECT_EQ(text, u"kept");
    EXPECT_TRUE(Kvpf::GetCustomOptionName(&dataMgr_, "PaperSize", text));
    EXPECT_EQ(text, u"My paper");
}

// This program holds no displays, so the hook that opens a dialog is
// missing: the control fails with -1 and a line naming the hook, told apart
// from 0, the answer when no dialog can be made for the name.
TEST_F(CtrlBaseTest, ActionDialogWithoutTheDialogHookFailsNamingTheHook)
{
    // Checked first, because with a hook installed the call below would take another path and the
    // test would say nothing.
    ASSERT_EQ(Kvpf::CurrentUiHooks().runActionDialog, nullptr);
    CCtrlBase control(nullptr, &dataMgr_, nullptr, "BTN_Open", 0);
    // Drops lines left from earlier, as the comparison below is with the whole list and so also
    // rules out any further message.
    machine::ClearDebugStrings();
    EXPECT_EQ(control.OpenActionDialog("DLG_D052_CustomForm"), -1);
    EXPECT_EQ(machine::DebugStrings(),
              (std::vector<std::u16string>{
                  u"CCtrlBase::OpenActionDialog: the runActionDialog hook is not installed\n"}));
}

}  // namespace
}  // namespace controlstest
