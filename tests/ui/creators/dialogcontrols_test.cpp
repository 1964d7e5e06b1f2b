// The dialog-specific creators: every id of every step makes the control
// of its row (or, for a class that comes with its page, nothing yet), the
// arguments rows hand on, the steps that need a creation context, and what
// the specific classes release and how they restrict their state.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

#include "controls/button.h"
#include "controls/factory/ctrcreator.h"
#include "controls/factory/dlgclassrows.h"
#include "controls/listbox.h"
#include "controls/dlgclasses/bitmaps.h"
#include "controls/dlgclasses/buttons.h"
#include "controls/dlgclasses/checks.h"
#include "controls/dlgclasses/combos.h"
#include "controls/dlgclasses/edits.h"
#include "controls/dlgclasses/lists.h"
#include "controls/dlgclasses/menus.h"
#include "controls/dlgclasses/radios.h"
#include "controls/dlgclasses/spins.h"
#include "controls/dlgclasses/texts.h"
#include "pages/qualitycontrols.h"
#include "favorites/favoriteeditdlg.h"
#include "favorites/favoritesaveload.h"
#include "controls/spinedit.h"
#include "ui/fixtures/controls_fixture.h"
#include "controls/dspinfo.h"
#include "machine/machine.h"
#include "pages/finishing/finishingbitmap.h"
#include "pages/booklet.h"
#include "pages/customform.h"
#include "pages/customformpreview.h"
#include "pages/customformsize.h"
#include "pages/dialogs/marginsboxes.h"
#include "pages/dialogs/fold.h"
#include "pages/dialogs/tabshift.h"
#include "pages/deviceoptions.h"
#include "pages/mixedsize.h"
#include "pages/secureprint.h"
#include "pages/statuslinks.h"
#include "sppages/spbuttons.h"
#include "sppages/spmenus.h"
#include "watermark/wmcontrols.h"
#include "win/gdi.h"
#include "win/user.h"

namespace controlstest {
namespace {

using Kvpf::CCtrlBase;

class DlgSpecificTest : public ControlsTest {
protected:
    std::unique_ptr<CCtrlBase> Make(const std::string& name, void* context = nullptr,
                                    const std::string& page = "DLG_PAGE")
    {
        return std::unique_ptr<CCtrlBase>(creator_.CreateControl(name, nullptr, page, context));
    }
    template <class T>
    static const T* As(const std::unique_ptr<CCtrlBase>& control)
    {
        return dynamic_cast<const T*>(control.get());
    }

    Kvpf::CCtrCreator creator_{nullptr, &dataMgr_};
    int context_ = 0;  // stands for a dialog's creation context
};

TEST_F(DlgSpecificTest, EveryIdOfEveryStepMakesTheControlOfItsRowOnce)
{
    std::set<std::string_view> seen;
    std::size_t made = 0;
    std::size_t later = 0;
    for (const Kvpf::SpecificStep& step : Kvpf::DialogSpecificSteps()) {
        for (const Kvpf::SpecificRow& row : step.rows) {
            const std::string id(row.id);
            EXPECT_TRUE(seen.insert(row.id).second) << id << " appears twice";
            // The kind prefix, then the dialog, tab or page code.
            const std::size_t prefix = id.find('_');
            EXPECT_NE(prefix, std::string::npos) << id;
            std::unique_ptr<CCtrlBase> control = Make(id, &context_);
            if (row.make == nullptr) {
                // No layout type code here: the generic factory makes
                // nothing either.
                EXPECT_EQ(control, nullptr) << id;
                ++later;
                continue;
            }
            ASSERT_NE(control, nullptr) << id;
            EXPECT_EQ(control->GetName(), id);
            EXPECT_NE(typeid(*control), typeid(CCtrlBase)) << id;
            ++made;
        }
    }
    EXPECT_EQ(seen.size(), 357u);
    EXPECT_EQ(made + later, seen.size());
    EXPECT_EQ(CCtrlBase::LiveControls(), 0);
}

TEST_F(DlgSpecificTest, RowsHandOnTheirClassAndArguments)
{
    struct Case {
        const char* id;
        const std::type_info* type;
        int textKind;
    } cases[] = {
        {"EDT_D002_SecurePrintUserID", &typeid(Kvpf::CEditBox_SecurePrintUserID), 3},
        {"EDT_D002_SecurePrintPasscode", &typeid(Kvpf::CEditBox_SecurePrintPasscode), 3},
        {"EDT_D004_RetrieveDocName", &typeid(Kvpf::CEditBoxMBCS_DocName), 3},
        {"TXT_D010_MixPageSize", &typeid(Kvpf::CStaticText_MixPageSize), 3},
        {"TXT_D010_MixSizeInfo", &typeid(Kvpf::CStaticText_MixPageInfo), 0},
        {"RBN_D016_Units", &typeid(Kvpf::CRadioButtons_BookletCreationUnits), 3},
        {"TXT_D014_BIFOLDSINGLETITLE", &typeid(Kvpf::CStaticTextTitle_FoldingType), 3},
        {"SLD_T005_AppZoomValue", &typeid(Kvpf::CSliderCtrl_AppZoomValue), 3},
        {"CMB_D022_CMYKColorCorrection", &typeid(Kvpf::CComboBox_RGBColorCorrection), 3},
        // A plain decimal spin box for the poster's centre margin, the
        // booklet dialogs' own class for theirs.
        {"SPN_D061_CenterMarginWidth", &typeid(Kvpf::CSpinEditBox_Decimal), 3},
        {"SPN_D016_CenterMarginWidth", &typeid(Kvpf::CSpinEditBox_CenterMarginWidth), 3},
        {"SPN_D025_CenterMarginWidth", &typeid(Kvpf::CSpinEditBox_CenterMarginWidth), 3},
        {"BTN_T003_SelectFinishing", &typeid(Kvpf::CButtonSummary), 0},
        {"LST_D052_CustomFormListView", &typeid(Kvpf::CListView_FormList), 3},
        {"CMB_T003_OutputMethod", &typeid(Kvpf::CComboBox_OutputMethod), 3},
        {"RBN_D038_BiDirectionalCommunication", &typeid(Kvpf::CRadioButtons_BiDirectionalCommunication), 3},
        // Only the whole id in its own letter case is known.
        {"cmb_d022_rgbcolorcorrection", nullptr, 0},
        {"CMB_D022_RGBColorCorrection ", nullptr, 0},
        {"CMB_D022", nullptr, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CCtrlBase> control = Make(c.id);
        if (c.type == nullptr) {
            EXPECT_EQ(control, nullptr) << c.id;
            continue;
        }
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(typeid(*control), *c.type) << c.id;
        EXPECT_EQ(control->GetTextKind(), c.textKind) << c.id;
    }

    // The special-pages order buttons: up is direction 0, down 1.
    for (const auto& [id, direction] : {std::pair{"BTN_T010_IncreasePageOrder", 0}, {"BTN_D045_IncreasePageOrder", 0},
                                        {"BTN_T010_DecreasePageOrder", 1}, {"BTN_D045_DecreasePageOrder", 1}}) {
        auto control = Make(id);
        ASSERT_NE(As<Kvpf::CButton_SP_Move>(control), nullptr) << id;
        EXPECT_EQ(As<Kvpf::CButton_SP_Move>(control)->GetDirection(), direction) << id;
    }
    // Margins measure left and right in portrait, top and bottom in
    // landscape.
    for (const auto& [id, orientation] :
         {std::pair{"SPN_D071_MarginsEntry_Left", "Portrait"}, {"SPN_D071_MarginsEntry_Right", "Portrait"},
          {"SPN_D071_MarginsEntry_Top", "Landscape"}, {"SPN_D071_MarginsEntry_Bottom", "Landscape"}}) {
        auto control = Make(id);
        ASSERT_NE(As<Kvpf::CSpinEditBox_PrintMargins>(control), nullptr) << id;
        EXPECT_EQ(As<Kvpf::CSpinEditBox_PrintMargins>(control)->GetOrientation(), orientation) << id;
    }
    // The paper buttons of the special pages: a fixed page for covers and
    // exceptions, the asking page for inserts.
    for (const auto& [id, page] : {std::pair{"BTN_D035_CoverSelectPaper", "DLG_D035_AddCovers"},
                                   {"BTN_D037_ExceptionSelectPaper", "DLG_D037_AddExceptions"},
                                   {"BTN_D036_InsertSelectPaper", "DLG_OWN_PAGE"}}) {
        auto control = Make(id, nullptr, "DLG_OWN_PAGE");
        ASSERT_NE(As<Kvpf::CButton_SPSelectPaper>(control), nullptr) << id;
        EXPECT_EQ(As<Kvpf::CButton_SPSelectPaper>(control)->GetPageName(), page) << id;
    }
    // The custom-form controls share the process-wide custom-form manager.
    auto width = Make("SPN_D052_CustomFormWidth");
    auto save = Make("BTN_D052_SaveCustomForm");
    ASSERT_NE(As<Kvpf::CSpinEditBox_Decimal_CustomForm>(width), nullptr);
    EXPECT_NE(As<Kvpf::CSpinEditBox_Decimal_CustomForm>(width)->GetForms(), nullptr);
    EXPECT_EQ(As<Kvpf::CSpinEditBox_Decimal_CustomForm>(width)->GetForms(),
              As<Kvpf::CButton_SaveCustomForm>(save)->GetForms());
}

TEST_F(DlgSpecificTest, TheMixedSizePreviewFollowsThePdlKind)
{
    struct Case {
        const char* pdlKind;  // null: no such setting
        bool finishingVariant;
    } cases[] = {{"PLW", true}, {"PCL", false}, {"", false}, {"plw", false}, {nullptr, false}};
    for (const Case& c : cases) {
        if (c.pdlKind != nullptr)
            model_.options["PDLKind"] = c.pdlKind;
        else
            model_.options.erase("PDLKind");
        auto control = Make("BMP_D010_MixBitmap");
        ASSERT_NE(control, nullptr);
        const std::type_info& expected =
            c.finishingVariant ? typeid(Kvpf::CBitmapCtrl_MixBitmap_PLW) : typeid(Kvpf::CBitmapCtrl_MixBitmap);
        EXPECT_EQ(typeid(*control), expected) << (c.pdlKind != nullptr ? c.pdlKind : "(none)");
    }
}

TEST_F(DlgSpecificTest, StepsThatNeedTheirDialogsContextFallBackToTheGenericClassWithoutIt)
{
    dataMgr_.layout["BTN_D018_SaveSetting"] = {"", 14};
    dataMgr_.layout["LST_D048_FavoriteList"] = {"", 11};
    dataMgr_.layout["BTN_D048_FavoriteUp"] = {"", 14};
    struct Case {
        const char* id;
        const std::type_info* withContext;
        const std::type_info* without;
    } cases[] = {
        {"BTN_D018_SaveSetting", &typeid(Kvpf::CButton_FavoriteOk_PS), &typeid(Kvpf::CButton)},
        {"LST_D048_FavoriteList", &typeid(Kvpf::CListBox_FavoriteList), &typeid(Kvpf::CListBox)},
        {"BTN_D048_FavoriteUp", &typeid(Kvpf::CButton_FavoriteUp), &typeid(Kvpf::CButton)},
    };
    for (const Case& c : cases) {
        auto specific = Make(c.id, &context_);
        auto generic = Make(c.id, nullptr);
        ASSERT_NE(specific, nullptr) << c.id;
        ASSERT_NE(generic, nullptr) << c.id;
        EXPECT_EQ(typeid(*specific), *c.withContext) << c.id;
        EXPECT_EQ(typeid(*generic), *c.without) << c.id;
    }
    // The favorites editing classes keep the context they were given.
    auto up = Make("BTN_D048_FavoriteUp", &context_);
    EXPECT_EQ(static_cast<void*>(As<Kvpf::CButton_FavoriteUp>(up)->GetDataCache()), &context_);
}

TEST_F(DlgSpecificTest, InformationControlsKeepTheirStateWithoutTheRightToChangeSettings)
{
    // A button named by a feature that the generic button exempts ("OK")
    // still follows the control rule when it makes a new watermark.
    AddPickOne("OK", u"OK", {{"x", u"x"}}, "x");
    AddPickOne("Info", u"Info", {{"x", u"x"}}, "x");
    auto owner = MakeControlsOwner(1, 0);
    dataMgr_.layout["BTN"] = {"OK", 14};
    dataMgr_.layout["TXT"] = {"Info", 5};
    dataMgr_.layout["EDT"] = {"Info", 12};
    const DWORD enabled = Kvpf::kCtrlStateNormal;
    const DWORD disabled = Kvpf::kCtrlStateDisabled;
    struct Case {
        std::unique_ptr<CCtrlBase> control;
        DWORD expected;
    } cases[] = {
        {std::make_unique<Kvpf::CStaticText>(owner.get(), &dataMgr_, nullptr, "TXT", "TAB", 0), disabled},
        {std::make_unique<Kvpf::CStaticText_Info>(owner.get(), &dataMgr_, nullptr, "TXT", "TAB", 0), enabled},
        {std::make_unique<Kvpf::CEdit_ADCResult>(owner.get(), &dataMgr_, nullptr, "EDT"), enabled},
        {std::make_unique<Kvpf::CButton_GetprinterInfomation>(owner.get(), &dataMgr_, nullptr, "BTN", "TAB"),
         enabled},
        {std::make_unique<Kvpf::CButton_ExecuteWebSite>(owner.get(), &dataMgr_, nullptr, "BTN", "TAB"), enabled},
        {std::make_unique<Kvpf::CButton>(owner.get(), &dataMgr_, nullptr, "BTN", "TAB"), enabled},
        {std::make_unique<Kvpf::CButton_NewWM>(owner.get(), &dataMgr_, nullptr, "BTN", "TAB"), disabled},
    };
    for (Case& c : cases) {
        c.control->Initialize(nullptr);
        c.control->Refresh();
        EXPECT_EQ(c.control->GetCtrlState(), c.expected) << typeid(*c.control).name();
        // A hidden control stays hidden whatever the class.
        EXPECT_EQ(c.control->GetRestrictedState(Kvpf::kCtrlStateHidden), Kvpf::kCtrlStateHidden);
    }
}

class DlgSpecificWindowTest : public DlgSpecificTest {
protected:
    void SetUp() override
    {
        DlgSpecificTest::SetUp();
        dialog_ = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        item_ = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, dialog_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(1050)), nullptr, nullptr);
        dataMgr_.layout["NODE"] = LayoutNode("", 5, 1050);
    }
    void TearDown() override
    {
        DestroyWindow(dialog_);
        DlgSpecificTest::TearDown();
    }
    static HGDIOBJ NewFont()
    {
        LOGFONTW font{};
        font.lfHeight = 12;
        return CreateFontIndirectW(&font);
    }

    HWND dialog_ = nullptr;
    HWND item_ = nullptr;
};

TEST_F(DlgSpecificWindowTest, TheLinkPictureStopsItsTimerOnlyWhenItStartedOne)
{
    model_.options["BiDirectionalCommunication"] = "Off";
    {
        Kvpf::CActionBitmap_BidiLink link(nullptr, &dataMgr_, dialog_, "NODE", 0);
        ASSERT_EQ(link.GetCtrlWindow(), item_);
        link.Initialize(nullptr);
        EXPECT_FALSE(link.HasLinkTimer());
        // Without its watcher a timer message leaves the picture hidden.
        SendMessageW(item_, WM_TIMER, Kvpf::CActionBitmap_BidiLink::kLinkTimerId, 0);
        link.Refresh();
        EXPECT_FALSE(IsWindowVisible(item_));
    }
    // Without communication no timer was set, so none is there to kill.
    EXPECT_FALSE(KillTimer(item_, Kvpf::CActionBitmap_BidiLink::kLinkTimerId));
    model_.options["BiDirectionalCommunication"] = "On";
    {
        Kvpf::CActionBitmap_BidiLink link(nullptr, &dataMgr_, dialog_, "NODE", 0);
        link.Initialize(nullptr);
        EXPECT_TRUE(link.HasLinkTimer());
    }
    // The control took its timer with it.
    EXPECT_FALSE(KillTimer(item_, Kvpf::CActionBitmap_BidiLink::kLinkTimerId));
    // A timer of another id on the same window is left alone.
    ASSERT_NE(SetTimer(item_, 7, 500, nullptr), 0u);
    {
        Kvpf::CActionBitmap_BidiLink link(nullptr, &dataMgr_, dialog_, "NODE", 0);
        link.Initialize(nullptr);
        ASSERT_TRUE(link.HasLinkTimer());
    }
    EXPECT_TRUE(KillTimer(item_, 7));
    EXPECT_EQ(CCtrlBase::LiveControls(), 0);
}

TEST_F(DlgSpecificWindowTest, OwnedDrawingObjectsAreDeletedOnceWithTheirControl)
{
    const std::size_t fonts = machine::GdiObjectCount(machine::GdiObjectKind::Font);
    {
        // Held, replaced (the first deleted at once), then released.
        Kvpf::CCheckBox_HFFontBoldItalic bold(nullptr, &dataMgr_, dialog_, "NODE", 0);
        bold.SetCaptionFont(NewFont());
        bold.SetCaptionFont(NewFont());
        EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Font), fonts + 1);
        // One that never made its object deletes nothing.
        Kvpf::CCheckBox_HFFontBoldItalic italic(nullptr, &dataMgr_, dialog_, "NODE", 0);
        EXPECT_EQ(italic.GetCaptionFont(), nullptr);
        EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Font), fonts + 1);
    }
    EXPECT_EQ(machine::GdiObjectCount(machine::GdiObjectKind::Font), fonts);
    EXPECT_EQ(CCtrlBase::LiveControls(), 0);
}

TEST_F(DlgSpecificWindowTest, AControlThatNeverInitialisedReleasesOnlyItsBase)
{
    // Constraint handlers are made when a control initialises; before that
    // the holder is empty and deleting the control is safe.
    auto divide = Make("RBN_D016_Divide");
    ASSERT_NE(divide, nullptr);
    auto* owned = dynamic_cast<Kvpf::COwnedCstHandler*>(divide.get());
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->GetOwnedCstHandler(), nullptr);
    // One it made is released with it (ASan reports a leak otherwise).
    owned->SetOwnedCstHandler(std::make_unique<CodeCstHandler>());
    EXPECT_NE(owned->GetOwnedCstHandler(), nullptr);
    for (const char* id : {"RBN_D014_FoldingType", "CMB_D001_SpecifyJobOwnerName", "BTN_T003_LoadSetting",
                           "SPN_D046_TabMarginShiftValue"})
        EXPECT_NE(dynamic_cast<Kvpf::COwnedCstHandler*>(Make(id).get()), nullptr) << id;
    divide.reset();
    EXPECT_EQ(CCtrlBase::LiveControls(), 0);
}

TEST_F(DlgSpecificTest, TheSpecialPagePaperItemsBindTheirPaperBeforeMakingItems)
{
    struct Recording : Kvpf::CMenuItems_SPPaper {
        using CMenuItems_SPPaper::CMenuItems_SPPaper;
        bool CreatePaperDspInfo() override
        {
            order += "bind ";
            return true;
        }
        void CreateOwnItems() override { order += "items"; }
        std::string order;
    };
    Recording entry(nullptr, &dataMgr_, nullptr, "MI_CoverPaperSize", 100);
    entry.Build();
    EXPECT_EQ(entry.order, "bind items");
}

TEST_F(DlgSpecificTest, NamedMenuEntriesMakeTheirClassesAndHiddenItemsNothing)
{
    std::size_t made = 0;
    for (const Kvpf::NamedMenuRow& row : Kvpf::NamedMenuRows()) {
        const std::string name(row.name);
        std::unique_ptr<Kvpf::CMenuEntry> entry(creator_.CreateNamedMenuItem(nullptr, row.typeCode, name, 100));
        EXPECT_EQ(entry != nullptr, row.make != nullptr) << name;
        if (entry != nullptr) {
            EXPECT_EQ(entry->GetName(), name);
            ++made;
        }
        // The same name under the other entry kind is not the named entry.
        EXPECT_EQ(std::unique_ptr<Kvpf::CMenuEntry>(creator_.CreateNamedMenuItem(nullptr, 49 - row.typeCode, name, 1)),
                  nullptr)
            << name;
    }
    EXPECT_GT(made, 0u);
    // The special papers' popup menus are of their own class.
    for (const char* name : {"MN_CoverSelectPaper", "MN_BackCoverSelectPaper", "MN_InsertSelectPaper",
                             "MN_ExceptionSelectPaper"}) {
        std::unique_ptr<Kvpf::CMenuEntry> menu(creator_.CreateNamedMenuItem(nullptr, 24, name, 100));
        EXPECT_NE(dynamic_cast<Kvpf::CMenu_SPSelectPaper*>(menu.get()), nullptr) << name;
    }
    // An item whose feature the constraints hide makes no entry, named or not.
    dataMgr_.layout["MI_PaperSize"] = {"PaperSize", 25};
    dataMgr_.constraints.featureCodes["PaperSize"] = Kvpf::kCstActionHide;
    EXPECT_EQ(std::unique_ptr<Kvpf::CMenuEntry>(creator_.CreateMenu(nullptr, 25, "MI_PaperSize", 100)), nullptr);
    EXPECT_EQ(CCtrlBase::LiveControls(), 0);
}

}  // namespace
}  // namespace controlstest
