// Displays over a small layout: which class each name makes, how messages
// reach the controls, and UI commands that open a dialog, let the user change
// a setting and restore it on Cancel or keep it on OK.
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "display/dspclasses.h"
#include "pages/pageclasses.h"
#include "pages/tabbasic.h"
#include "sppages/spclasses.h"
#include "watermark/wmclasses.h"
#include "pages/dialogs/fold.h"
#include "display/dspcreator.h"
#include "display/dspdlg.h"
#include "display/uicommand.h"
#include "ui/fixtures/display_fixture.h"
#include "machine/ui.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace {

using namespace Kvpf;
using displaytest::DisplayTest;
using displaytest::RecordingControl;

TEST_F(DisplayTest, NamesSelectTheirClassesOrTheGenericOneOfTheirKind)
{
    CDspCreator creator;
    const struct {
        const char* name;
        bool tab;  // CreateTab, else CreateDlg
        const std::type_info* type;  // null: no display
    } cases[] = {
        {"TAB_T013_Basic", true, &typeid(CTabBasic)},  // named: whatever kind the layout gives it
        {"TAB_T099_Generic", true, &typeid(CDspTab)},
        {"TAB_T098_NotATab", true, nullptr},
        {"D032_InstallableOptions", false, &typeid(CDlgSpecifyPaperSize)},
        {"DLG_D032_InstallableOptions", false, &typeid(CDspDlg)},
        {"DLG_D014_Folding", false, &typeid(CDlgFolding)},
        {"dlg_d014_folding", false, &typeid(CDspDlg)},  // names compare with case
        {"SHEET_S001_Sheet", false, &typeid(CDspPropSheet)},
        {"TAB_T099_Generic", false, nullptr},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CDspBasic> display(c.tab ? static_cast<CDspBasic*>(creator.CreateTab(owner_.get(),
                                                                                            dataMgr_.get(), 1, c.name))
                                                 : creator.CreateDlg(owner_.get(), dataMgr_.get(), 1, c.name));
        if (c.type == nullptr) {
            EXPECT_EQ(display, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(display, nullptr) << c.name;
        EXPECT_EQ(typeid(*display), *c.type) << c.name;
    }
}

TEST_F(DisplayTest, PropertySheetHasItsPagesWhenReturned)
{
    std::unique_ptr<CDspDlg> dialog(CDspCreator().CreateDlg(owner_.get(), dataMgr_.get(), 1, "SHEET_S001_Sheet"));
    auto* sheet = dynamic_cast<CDspPropSheet*>(dialog.get());
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->Pages().size(), 2u);
    EXPECT_EQ(typeid(*sheet->Pages()[0]), typeid(CPropPageEdgeErase));
    EXPECT_EQ(typeid(*sheet->Pages()[1]), typeid(CDspPropPage));
    EXPECT_EQ(sheet->FindPageIndex("PAGE_P002_Plain"), 1u);
    EXPECT_EQ(sheet->FindPageIndex("NO_SUCH_PAGE"), 2u);
}

TEST_F(DisplayTest, DisplayReadsItsTemplateIdAndTitle)
{
    CDspDlg dialog(owner_.get(), dataMgr_.get(), "DLG_D014_Folding", 1);
    EXPECT_EQ(dialog.GetResourceID(), 201u);
    EXPECT_EQ(dialog.GetTitle(), u"Folding");
}

// Messages reach the control they name, by id or by window; a change made
// by two controls for one message posts one refresh.
TEST_F(DisplayTest, MessagesAreRoutedToTheirControls)
{
    CDspDlg dialog(owner_.get(), dataMgr_.get(), "DLG_D014_Folding", 1);
    auto* a = new RecordingControl(owner_.get(), dataMgr_.get(), nullptr, "BTN_D014_A", calls_);
    auto* b = new RecordingControl(owner_.get(), dataMgr_.get(), nullptr, "BTN_D014_B", calls_);
    a->accessKeys = "A";
    b->accessKeys = "B";
    a->refreshResult = 1;
    b->refreshResult = 4;
    dialog.AddCtrl(a);
    dialog.AddCtrl(b);

    CMsgInfo command(WM_COMMAND, MAKEWPARAM(210, BN_CLICKED), 0, nullptr);
    EXPECT_EQ(dialog.OnMessage(command), 0);
    NMHDR click{nullptr, 211, static_cast<UINT>(NM_CLICK)};
    CMsgInfo notify(WM_NOTIFY, 211, reinterpret_cast<LPARAM>(&click), nullptr);
    dialog.OnMessage(notify);
    CMsgInfo noHeader(WM_NOTIFY, 211, 0, nullptr);
    EXPECT_EQ(dialog.OnMessage(noHeader), 0);
    CMsgInfo unknown(WM_COMMAND, MAKEWPARAM(999, BN_CLICKED), 0, nullptr);
    dialog.OnMessage(unknown);
    EXPECT_EQ(calls_, (std::vector<std::string>{"BTN_D014_A:OnCommand", "BTN_D014_B:OnClick"}));

    calls_.clear();
    CMsgInfo refresh(kMsgRefreshAll, 0, 0, nullptr);
    EXPECT_EQ(dialog.OnMessage(refresh), 5);
    EXPECT_EQ(calls_, (std::vector<std::string>{"BTN_D014_A:Refresh", "BTN_D014_B:Refresh"}));

    CMsgInfo hotKeys(kMsgUpdateHotKeys, 0, 0, nullptr);
    EXPECT_EQ(dialog.OnMessage(hotKeys), 0);
    EXPECT_EQ(model_.options["HotKeyTable"], "AB");
}

TEST_F(DisplayTest, StepArrivingWhileDeltaPosIsOffIsDropped)
{
    CDspDlg dialog(owner_.get(), dataMgr_.get(), "DLG_D014_Folding", 1);
    dialog.AddCtrl(new RecordingControl(owner_.get(), dataMgr_.get(), nullptr, "BTN_D014_A", calls_));
    model_.options["IsDeltaPosActive"] = "False";
    NMHDR step{nullptr, 210, static_cast<UINT>(UDN_DELTAPOS)};
    CMsgInfo first(WM_NOTIFY, 210, reinterpret_cast<LPARAM>(&step), nullptr);
    dialog.OnMessage(first);
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(model_.options["IsDeltaPosActive"], "True");
    CMsgInfo second(WM_NOTIFY, 210, reinterpret_cast<LPARAM>(&step), nullptr);
    dialog.OnMessage(second);
    EXPECT_EQ(calls_, std::vector<std::string>{"BTN_D014_A:OnDeltaPos"});
}

// The user opens the folding dialog through its command, clicks the control
// that changes "Duplex" and leaves with Cancel or OK.
class OpenDialogTest : public DisplayTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OpenDialogTest, CancelRestoresTheSettingsAndOkKeepsThem)
{
    const bool ok = GetParam();
    auto* dialog = new CDlgFolding(owner_.get(), dataMgr_.get(), "DLG_D014_Folding", 1);
    bool clicked = false;
    std::u16string caption;
    machine::ui::SetScenario([&](machine::ui::ModalKind kind, HWND window) {
        if (kind != machine::ui::ModalKind::Dialog) return;
        // The layout's buttons get their library controls, which a user
        // without rights cannot use and whose clicks run their actions; the
        // recording control takes the button the layout leaves to the code.
        auto* display = reinterpret_cast<CDspBasic*>(GetWindowLongPtrW(window, DWLP_USER));
        display->AddCtrl(new RecordingControl(owner_.get(), dataMgr_.get(), window, "BTN_D014_C", calls_));
        dataMgr_->SetOptionA("IsOpenFoldingDialog", "True");
        caption = machine::ui::Text(window);
        clicked = machine::ui::Click(machine::ui::Item(window, 213));
        machine::ui::Pump();
        if (ok)
            machine::ui::Ok(window);
        else
            machine::ui::Cancel(window);
    });
    CUICmd_OpenDlg command(dialog, dataMgr_.get());
    EXPECT_EQ(command.Execute(), ok ? IDOK : IDCANCEL);
    delete dialog;

    EXPECT_TRUE(clicked);
    EXPECT_EQ(caption, u"Folding");
    ASSERT_FALSE(calls_.empty());
    EXPECT_EQ(calls_.front(), "BTN_D014_C:OnCommand");
    EXPECT_EQ(model_.options["Duplex"], ok ? "DuplexShort" : "DuplexLong");
    EXPECT_EQ(model_.options["CurrentDisplay"], "DLG_D014_Folding");
    EXPECT_EQ(model_.options["IsOpenFoldingDialog"], "False");  // closed either way
}

INSTANTIATE_TEST_SUITE_P(OkAndCancel, OpenDialogTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Ok" : "Cancel"; });

TEST_F(DisplayTest, DialogThatCannotBeMadeCountsAsCancelled)
{
    model_.options["SecurePrintUserID"] = "";
    CDlgSecurePrint dialog(owner_.get(), dataMgr_.get(), "DLG_D002_SecurePrint", 1);
    const std::string name = "DLG_D002_SecurePrint";
    CUICmd_OpenDlg_JobType command(&dialog, dataMgr_.get(), name);
    EXPECT_EQ(command.Execute(), -1);
    EXPECT_EQ(model_.options["JobType"], "NormalPrint");
}

// A layout that does not match the code (a focus control it does not hold)
// raises in the middle of a message: the dialog procedure answers FALSE
// instead of letting the error through the window system.
TEST_F(DisplayTest, LayoutErrorInAMessageIsAnsweredFalse)
{
    CDspDlg dialog(owner_.get(), dataMgr_.get(), "DLG_D014_Folding", 1);
    dialog.SetFocusCtrlName("NOT_IN_THE_LAYOUT");
    HWND window = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(DspDialogProc(window, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&dialog)), FALSE);
    EXPECT_EQ(model_.options["CurrentDisplay"], "DLG_D014_Folding");  // it ran up to the error
    DestroyWindow(window);
}

TEST_F(DisplayTest, WatermarkDialogOpenStateReturnsToFalse)
{
    {
        CDlgEditWatermark dialog(owner_.get(), dataMgr_.get(), "DLG_D014_Folding", 1);
        EXPECT_EQ(model_.options["IsOpenWatermarkDialog"], "True");
    }
    EXPECT_EQ(model_.options["IsOpenWatermarkDialog"], "False");
}

}  // namespace
