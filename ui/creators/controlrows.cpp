/*
 * Maps control and menu names to the functions that make their objects. Each SpecificRow pairs a
 * name with a maker and, where needed, a number, a page and a text; the maker templates differ
 * only in which of these they pass to the class's constructor. The rows are grouped into tables,
 * the tables are listed in kSteps, and InstallControlRowTables hands kSteps and kNamedMenus to
 * InstallControlRows. When a maker is called it gets the run-time arguments and its own row, and
 * returns a new object that the caller must take over. Changing which class serves a control is
 * thus a change of one row.
 */
#include "controls/factory/dlgclassrows.h"

#include <string>

#include "controls/combobox_tray.h"
#include "controls/dlgclasses/bitmaps.h"
#include "controls/dlgclasses/buttons.h"
#include "controls/dlgclasses/checks.h"
#include "controls/dlgclasses/combos.h"
#include "controls/dlgclasses/edits.h"
#include "controls/dlgclasses/lists.h"
#include "controls/dlgclasses/menus.h"
#include "creators/install.h"
#include "controls/dlgclasses/radios.h"
#include "controls/dlgclasses/spins.h"
#include "controls/dlgclasses/texts.h"
#include "ddm/glbbutton.h"
#include "docevent/registerform.h"
#include "favorites/favoriteeditdlg.h"
#include "favorites/favoritefilebuttons.h"
#include "favorites/favoritesavedlg.h"
#include "favorites/favoritetree.h"
#include "favorites/favoritesaveload.h"
#include "forms.h"
#include "idatamgr.h"
#include "pages/about.h"
#include "pages/booklet.h"
#include "pages/configurationtree.h"
#include "pages/customform.h"
#include "pages/customformpreview.h"
#include "pages/customformsize.h"
#include "pages/dialogs/formname.h"
#include "pages/dialogs/margins.h"
#include "pages/dialogs/marginsboxes.h"
#include "pages/dialogs/fold.h"
#include "pages/dialogs/printpos.h"
#include "pages/dialogs/tabshift.h"
#include "pages/dialogs/trim.h"
#include "pages/deviceoptions.h"
#include "pages/entryboxes.h"
#include "pages/faxtool.h"
#include "favorites/favcombo.h"
#include "pages/finisherpic.h"
#include "pages/finishing/finishingbitmap.h"
#include "pages/fontsizeboxes.h"
#include "pages/loadsettingbutton.h"
#include "pages/mailboxnumber.h"
#include "pages/mixedsize.h"
#include "pages/outputbin.h"
#include "pages/papermenus.h"
#include "pages/qualitycontrols.h"
#include "pages/qualitypictures.h"
#include "pages/secureprint.h"
#include "pages/statuslinks.h"
#include "pages/summaries.h"
#include "pages/tonerdensity.h"
#include "pages/userdetails.h"
#include "pages/zoomtext.h"
#include "sppages/separators.h"
#include "sppages/spaddctrls.h"
#include "sppages/spbuttons.h"
#include "sppages/spchoices.h"
#include "sppages/spmenus.h"
#include "sppages/spsummarylist.h"
#include "watermark/wmcontrols.h"
#include "watermark/wmeditctrls.h"
#include "watermark/wmpreview.h"

namespace Kvpf {

namespace {

// The number given in rows whose class takes a text kind. The number field has no meaning of its
// own: the same field carries fraction digits for the decimal spin boxes and a direction for
// CButton_SP_Move, so the right value depends on the class named in the row.
constexpr int kKind3 = kTextKindTitle;

// Picks the page name for the makers that pass one. The row's own page wins, and the page the
// caller is building is used when the row leaves it empty. Only some of the Anchored rows name a
// page; the other rows depend on a.pageName.
std::string RowPage(const SpecificMakeArgs& a, const SpecificRow& r)
{
    // BTN_T003_SelectPaper gets "TAB_T003_PaperOutput" from its row whatever page the caller
    // passes, while BTN_D036_InsertSelectPaper has {} there and gets a.pageName. The explicit
    // std::string gives both arms the same type.
    return r.page.empty() ? a.pageName : std::string(r.page);
}

// The process-wide custom-form manager of the data manager's device model.
CForm* CustomForms(const SpecificMakeArgs& a)
{
    // Without a data manager there is no device model to ask for, so the classes made by the
    // *Forms makers receive a null manager from here.
    return a.dataMgr != nullptr ? CForm::GetInstance(a.dataMgr->GetDeviceModelMgr()) : nullptr;
}

// The cast is not checked at run time. The same context pointer is read as a CFavoriteDataCache
// here and as a CDspFavoriteInfo below, so the row's maker must agree with what the calling dialog
// put there: the kEditFavorites rows need the cache, the kFavoritesSaveLoad rows the favorite
// information.
CFavoriteDataCache* FavoriteCache(const SpecificMakeArgs& a) { return static_cast<CFavoriteDataCache*>(a.context); }

// The favorite information of the PostScript save and load dialogs.
CDspFavoriteInfo* FavoriteInfo(const SpecificMakeArgs& a) { return static_cast<CDspFavoriteInfo*>(a.context); }

// (common arguments)
template <class T>
CCtrlBase* Ctl(const SpecificMakeArgs& a, const SpecificRow&)
{
    // The row is unnamed because nothing in it is used: a number, page or text added to a Ctl row
    // would have no effect. The parameter stays so that every maker has the same signature and
    // fits the same function pointer field of the table.
    return new T(a.owner, a.dataMgr, a.window, a.name);
}
// (common arguments, text kind | fraction digits | scale)
template <class T>
CCtrlBase* Num(const SpecificMakeArgs& a, const SpecificRow& r)
{
    // The number goes through unchanged and the class gives it its meaning.
    // SPN_D024_LeftRightShift with 1 becomes new CSpinEditBox_Decimal(owner, dataMgr, window,
    // name, 1), a box with one fraction digit, while SPN_T005_MarginWidth uses the same class with
    // 0 and so has none.
    return new T(a.owner, a.dataMgr, a.window, a.name, r.number);
}
// (common arguments, page name)
template <class T>
CCtrlBase* Page(const SpecificMakeArgs& a, const SpecificRow& r)
{
    // The row's number is not passed on. A class whose constructor also wants a number needs
    // PageNum, and one that wants an anchor node needs Anchored; the wrong template fails to
    // compile only if the constructor cannot take the arguments.
    return new T(a.owner, a.dataMgr, a.window, a.name, RowPage(a, r));
}
// (common arguments, page name, text kind | direction)
template <class T>
CCtrlBase* PageNum(const SpecificMakeArgs& a, const SpecificRow& r)
{
    // The two move buttons of the special pages show the use of the number: IncreasePageOrder and
    // DecreasePageOrder are both CButton_SP_Move, and only the 0 or 1 in the row tells them apart.
    // Swapping the two numbers would swap the buttons. Rows that give no number pass on the row
    // type's default.
    return new T(a.owner, a.dataMgr, a.window, a.name, RowPage(a, r), r.number);
}
// (common arguments, page name, anchor node)
template <class T>
CCtrlBase* Anchored(const SpecificMakeArgs& a, const SpecificRow& r)
{
    // The text names another control, the anchor: BTN_T003_SelectPaper passes
    // "EDT_T003_PaperSummary". It must be spelled exactly like that control's own name, since
    // nothing here checks it. These rows write a 0 only to reach the page and text fields behind
    // the number; the 0 itself is not passed on.
    return new T(a.owner, a.dataMgr, a.window, a.name, RowPage(a, r), std::string(r.text));
}
// (common arguments, fraction digits, orientation)
template <class T>
CCtrlBase* NumText(const SpecificMakeArgs& a, const SpecificRow& r)
{
    // Serves the four margin boxes, whose rows read 1, {}, "Portrait" or 1, {}, "Landscape". The
    // {} holds the place of the page, which this maker does not pass on, so that the orientation
    // lands in the text field. Left and right carry "Portrait", top and bottom "Landscape".
    return new T(a.owner, a.dataMgr, a.window, a.name, r.number, std::string(r.text));
}
// (common arguments, text kind | fraction digits, custom-form manager)
template <class T>
CCtrlBase* NumForms(const SpecificMakeArgs& a, const SpecificRow& r)
{
    // As Num, with the custom-form manager looked up at the time the control is made. The number
    // again depends on the class: the D052 width and length boxes give 1 as fraction digits, the
    // form list gives kKind3 as its text kind, and the two check boxes leave it at the default.
    return new T(a.owner, a.dataMgr, a.window, a.name, r.number, CustomForms(a));
}
// (common arguments, page name, custom-form manager)
template <class T>
CCtrlBase* PageForms(const SpecificMakeArgs& a, const SpecificRow& r)
{
    // Used by the save and delete buttons of the custom-form dialog. They get their manager from
    // the same lookup as the list and the size boxes, so with one data manager all of them work on
    // the same set of forms.
    return new T(a.owner, a.dataMgr, a.window, a.name, RowPage(a, r), CustomForms(a));
}
// (common arguments, page name, text kind, custom-form manager)
template <class T>
CCtrlBase* PageNumForms(const SpecificMakeArgs& a, const SpecificRow& r)
{
    // Used by TXT_D052_CustomFormSizeInfo. Its row names neither page nor number, so the page is
    // the caller's and the text kind is the default of the row type.
    return new T(a.owner, a.dataMgr, a.window, a.name, RowPage(a, r), r.number, CustomForms(a));
}
// (common arguments, favorites data cache)
template <class T>
CCtrlBase* Cache(const SpecificMakeArgs& a, const SpecificRow&)
{
    // The control gets the dialog's cache as a pointer and not a copy, so the name and comment
    // boxes made here work on the same data as the list and buttons made by NumCache and
    // PageCache. The cache belongs to the caller and must outlive the controls that keep the
    // pointer.
    return new T(a.owner, a.dataMgr, a.window, a.name, FavoriteCache(a));
}
// (common arguments, text kind, favorites data cache)
template <class T>
CCtrlBase* NumCache(const SpecificMakeArgs& a, const SpecificRow& r)
{
    // Makes the favorites list and the favorites tree over the shared cache. The tree's row gives
    // kKind3; the list's row gives no number.
    return new T(a.owner, a.dataMgr, a.window, a.name, r.number, FavoriteCache(a));
}
// (common arguments, page name, favorites data cache)
template <class T>
CCtrlBase* PageCache(const SpecificMakeArgs& a, const SpecificRow& r)
{
    // Makes the read, save, up, down and delete buttons of the favorites editing dialog. As in the
    // other cache makers the context is passed on untested, so these rows belong in a step that is
    // marked as needing a context.
    return new T(a.owner, a.dataMgr, a.window, a.name, RowPage(a, r), FavoriteCache(a));
}

// (common arguments, favorite information of the dialog)
template <class T>
CCtrlBase* FavInfo(const SpecificMakeArgs& a, const SpecificRow&)
{
    // Makes the name boxes of the save dialog (D018) and the load dialog (D019). Here the context
    // is read as CDspFavoriteInfo and not as the cache, so an FavInfo row moved into
    // kEditFavorites would compile and then work on an object of the wrong type.
    return new T(a.owner, a.dataMgr, a.window, a.name, FavoriteInfo(a));
}
// (common arguments, page name, favorite information of the dialog)
template <class T>
CCtrlBase* PageFavInfo(const SpecificMakeArgs& a, const SpecificRow& r)
{
    // Both delete buttons use CButton_DeleteSetting. What tells the save dialog's button from the
    // load dialog's is the control name, the page and the favorite information of the dialog that
    // is being built.
    return new T(a.owner, a.dataMgr, a.window, a.name, RowPage(a, r), FavoriteInfo(a));
}

// The mixed-size preview: the finishing picture's variant when "PDLKind"
// reads exactly "PLW", else the plain one with its picture table loaded.
CCtrlBase* MixBitmap(const SpecificMakeArgs& a, const SpecificRow& r)
{
    std::string kind;
    // The tests run from left to right, so the option is read only with a data manager and
    // compared only after a successful read. The comparison is exact: "plw" or "PLW " takes the
    // plain picture, as does a missing manager or a failed read.
    if (a.dataMgr != nullptr && a.dataMgr->GetOptionA("PDLKind", kind) == S_OK && kind == "PLW")
        return new CBitmapCtrl_MixBitmap_PLW(a.owner, a.dataMgr, a.window, a.name, r.number);
    // The pointer keeps the concrete type because LoadPictureTable is called through it; the
    // caller sees only a CCtrlBase.
    auto* control = new CBitmapCtrl_MixBitmap(a.owner, a.dataMgr, a.window, a.name, r.number);
    // Done before the control is handed out, so that its pictures are known by the time it is
    // first shown. The PLW variant above is returned without this step.
    control->LoadPictureTable();
    return control;
}

// The About box's logo with the comment drawn over it.
CCtrlBase* CorporationLogo(const SpecificMakeArgs& a, const SpecificRow& r)
{
    // A maker of its own and not Num, because the control needs a second step after construction.
    // The concrete type is kept for the call to Comment().
    auto* control = new CBitmapCtrl_CorporationLogo(a.owner, a.dataMgr, a.window, a.name, r.number);
    // Hands over the control's own Comment(), so the text ends up in the control and need not be
    // kept here. It has to happen before the return, after which the caller holds only the base
    // type.
    GetAdditionalVersionComment(a.dataMgr, control->Comment());
    return control;
}

// Makes the preview for both BMP_T009_ImageTypePreview and BMP_T011_ImageTypePreview. The two rows
// differ in name only, and the name is passed to the constructor. Num would make the same object
// but leave out the two map set-ups, so these rows must keep this maker.
CCtrlBase* ImageTypePreview(const SpecificMakeArgs& a, const SpecificRow& r)
{
    auto* control = new CBitmapCtrl_ImageTypePreview(a.owner, a.dataMgr, a.window, a.name, r.number);
    // Both maps are set up on the finished object and not by its constructor call, so every place
    // that makes this class has to make these two calls before it uses the control.
    control->InitPictureMap();
    control->InitOptionCodeMap();
    return control;
}

// 1. Accounting and user details.
constexpr SpecificRow kAccounting[] = {
    {"CMB_D001_AccountingSystem", Ctl<CComboBox_AccountingSystem>},
    {"CMB_D001_SpecifyJobOwnerName", Ctl<CComboBox_SpecifyJobOwnerName>},
    {"EDT_D001_JobOwnerName", Ctl<CEditBox_JobOwnerName_Init>},
    {"EDT_D001_JobOwnerNamePassword", Ctl<CEditBox_JobOwnerNamePassword>},
    {"EDT_D030_JobOwnerNamePassword_Popup", Ctl<CEditBox_JobOwnerNamePassword>},
    {"EDT_D001_AccountID", Ctl<CEditBoxSBCS>},
    {"EDT_D001_BillingID", Ctl<CEditBox_BillingID>},
    {"EDT_D001_BillingIDPassword", Ctl<CEditBox_BillingIDPassword>},
    {"EDT_D030_BillingIDPassword_Popup", Ctl<CEditBox_BillingIDPassword>},
    {"EDT_D030_JobOwnerName_Popup", Ctl<CEditBox_JobOwnerName_Popup>},
    {"EDT_D030_AccountID_Popup", Ctl<CEditBox_AccountID_Popup>},
    {"EDT_D030_BillingID_Popup", Ctl<CEditBox_BillingID_Popup>},
    {"BTN_D030_OK", Page<CButton_EnterUserDetailsOk>},
    {"BTN_D001_Defaults", Page<CButton_DefaultAccounting>},
};

// 2. Secure print, sample print, D004 and mailbox.
constexpr SpecificRow kJobStorage[] = {
    {"EDT_D002_SecurePrintUserID", Ctl<CEditBox_SecurePrintUserID>},
    {"EDT_D003_SecurePrintUserID", Ctl<CEditBox_SecurePrintUserID>},
    {"EDT_D002_SecurePrintPasscode", Ctl<CEditBox_SecurePrintPasscode>},
    {"EDT_D002_RetrieveDocName", Ctl<CEditBoxMBCS_DocName>},
    {"EDT_D003_RetrieveDocName", Ctl<CEditBoxMBCS_DocName>},
    {"EDT_D004_RetrieveDocName", Ctl<CEditBoxMBCS_DocName>},
    {"EDT_D005_RetrieveDocName", Ctl<CEditBoxMBCS_DocName>},
    {"EDT_D005_MailboxNumber", Num<CEditBox_MailBoxNumber>, 1},
    {"EDT_D005_MailboxPassword", Ctl<CEditBoxSBCS>},
};

// 3. Paper summaries (CEditBox_PaperSummary, with the summary boxes).
constexpr SpecificRow kPaperSummaries[] = {
    {"EDT_D007_PaperSummary", Ctl<CEditBox_PaperSummary>},
    {"EDT_D009_PaperSummary", Ctl<CEditBox_PaperSummary>},
    {"EDT_T003_PaperSummary", Ctl<CEditBox_PaperSummary>},
};

// 4. Separators and covers (the trays: CComboBox_InputBinAndPaperInfo).
constexpr SpecificRow kSeparatorsCovers[] = {
    {"EDT_D008_SeparatorLocations", Ctl<CEditBox_SeparatorLocations>},
    {"CMB_D008_FrontCoverTray", Ctl<CComboBox_InputBinAndPaperInfo>},
    {"CMB_D008_BackCoverTray", Ctl<CComboBox_InputBinAndPaperInfo>},
    {"CMB_D008_SeparatorTray", Ctl<CComboBox_InputBinAndPaperInfo>},
};

// 5. Mixed sizes.
constexpr SpecificRow kMixedSizes[] = {
    {"TXT_D010_MixPageSize", PageNum<CStaticText_MixPageSize>, kKind3},
    {"TXT_D010_MixSizeInfo", PageNum<CStaticText_MixPageInfo>},
    {"BMP_D010_MixBitmap", MixBitmap},
};

// 6. Booklet creation and booklet finishing.
constexpr SpecificRow kBooklet[] = {
    {"EDT_D016_SheetsPerSubsets", Num<CEditBox_SheetsPerSubsets>, 1},
    {"EDT_D025_SheetsPerSubsets", Num<CEditBox_SheetsPerSubsets>, 1},
    {"RBN_D016_Units", Num<CRadioButtons_BookletCreationUnits>, kKind3},
    {"RBN_D025_Units", Num<CRadioButtons_BookletFinishingUnits>, kKind3},
    {"RBN_D016_Divide", Num<CRadioButtons_Divide>, kKind3},
    {"RBN_D025_Divide", Num<CRadioButtons_Divide>, kKind3},
    {"RBN_D016_BookletFinishing", Num<CRadioButtons_BookletFinishing>, kKind3},
    {"RBN_D025_BookletFinishing", Num<CRadioButtons_BookletFinishing>, kKind3},
    {"TXT_D016_CenterMarginsUnit", PageNum<CStaticText_BookletCreationUnits>},
    {"TXT_D025_CenterMarginsUnit", PageNum<CStaticText_BookletFinishingUnits>},
};

// 7. Density.
constexpr SpecificRow kDensity[] = {
    {"BMP_D023_INDICATOR", Num<CBitmapCtrl_Indicator>},
    {"SPN_D023_LowDensity", Ctl<CSpinEditBox_Density>},
    {"SPN_D023_MiddleDensity", Ctl<CSpinEditBox_Density>},
    {"SPN_D023_HighDensity", Ctl<CSpinEditBox_Density>},
};

// 8. Print position and its defaults.
constexpr SpecificRow kPrintPosition[] = {
    {"SPN_D024_LeftRightShift", Num<CSpinEditBox_Decimal>, 1},
    {"SPN_D024_UpDownShift", Num<CSpinEditBox_Decimal>, 1},
    {"TXT_D024_LeftRightShift", PageNum<CStaticText_PrintPositionUnits>},
    {"TXT_D024_UpDownShift", PageNum<CStaticText_PrintPositionUnits>},
    {"RBN_D024_Units", Num<CRadioButtons_PrintPositionUnits>, kKind3},
    {"BTN_C006_Defaults", Page<CButton_PrintPosition_Default>},
    {"BTN_D024_Defaults", Page<CButton_PrintPosition_Default>},
    {"BMP_D024_PrintPositionPicture", Num<CBitmapCtrl_PrintPosition>},
    {"BTN_T005_Defaults", Page<CButton_PrintPosition_Default>},
};

// 9. E-mail job confirmation.
constexpr SpecificRow kEmail[] = {
    {"EDT_D027_EMailAddress", Ctl<CEditBox_EmailAddress>},
    {"BTN_D027_OK", Page<CButton_EmailAddressOk>},
};

// 10. Margin shift, and the front's width on the Layout tab.
constexpr SpecificRow kMarginShift[] = {
    {"SPN_T005_MarginWidth", Num<CSpinEditBox_Decimal>, 0},
    {"TXT_T005_MarginWidth_Units", PageNum<CStaticText_Units>},
    {"SPN_D028_MarginShiftSide1", Num<CSpinEditBox_Decimal>, 0},
    {"SPN_D028_MarginShiftSide2", Num<CSpinEditBox_Decimal>, 0},
    {"TXT_D028_MarginShiftSide1_Units", PageNum<CStaticText_Units>},
    {"TXT_D028_MarginShiftSide2_Units", PageNum<CStaticText_Units>},
    {"RBN_D028_Units", Num<CRadioButtons_Units>, kKind3},
};

// 11. About box.
constexpr SpecificRow kAbout[] = {
    {"TXT_D029_AboutModelName", PageNum<CStaticText_VersionInfo>},
    {"TXT_D029_VersionInfo", PageNum<CStaticText_VersionInfo>},
    {"TXT_D029_CommentInfo", PageNum<CStaticText_VersionInfo>},
    {"TXT_D029_CopyRightInfo", PageNum<CStaticText_VersionInfo>},
    {"BTN_D029_ExecuteWebSite", Page<CButton_ExecuteWebSite>},
    {"BMP_D029_CORPORATELOGO", CorporationLogo},
};

// 12. Installable options.
constexpr SpecificRow kInstallableOptions[] = {
    {"LST_D032_InstallableOptionList", Num<CListBox_OptionList>},
    {"ST_D032_ProductName", PageNum<CStaticText_ProductName>},
    {"CMB_D032_SettingsToChange", Ctl<CComboBox_SettingsToChange>},
    {"BTN_D032_OptionsDefault", Page<CButton_DefaultOptions>},
    {"TRE_T101_Options", Num<CTreeView_Configuration>, kKind3},
};

// 13. Paper/output tab (the summary boxes and the favorites combo come with
// their pages).
constexpr SpecificRow kPaperOutputTab[] = {
    {"EDT_T003_FinishingSummary", Ctl<CEditBox_FinishingSummary>},
    {"BTN_T003_InvokeEWS", Page<CButton_PrinterStatus>},
    {"BTN_T003_LoadSetting", Page<CButton_OpenLoadSetting>},
    {"BTN_T003_SelectPaper", Anchored<CButton_SelectPaper>, 0, "TAB_T003_PaperOutput", "EDT_T003_PaperSummary"},
    {"BMP_T003_Corporation", Num<CActionBitmap_Corporation>},
    {"BMP_T003_BidiLink", Num<CActionBitmap_BidiLink>},
    {"CMB_T003_OutputMethod", Ctl<CComboBox_OutputMethod>},
    {"CMB_T003_OutputColor", Ctl<CComboBox_OutputColor>},
    {"BMP_T003_OutputColor", Num<CBitmapCtrl_OutputColor>},
    {"BMP_T003_Favorites", Num<CBitmapCtrl_Favorites>},
    {"TXT_T003_Favorites", PageNum<CStaticText_Favorites>, kKind3},
    {"CMB_T003_SelectFavoriteName", Ctl<CComboBox_SelectFavoriteName>},
    {"BTN_T003_SaveSetting", Page<CButton_OpenSaveSetting>},
    {"BTN_T003_EditSetting", Page<CButton_OpenEditSetting>},
    {"BMP_T003_SelectFinishingA", Num<CBitmapCtrl_FinisherSummaryA>},
    {"BMP_T003_SelectFinishingB", Num<CBitmapCtrl_FinisherSummaryB>},
    {"BTN_T003_SelectFinishing", Anchored<CButtonSummary>, 0, "TAB_T003_PaperOutput", "EDT_T003_FinishingSummary"},
    {"BTN_PaperOutputDefaults", Page<CButton_DefaultPaperOutput>},
    {"BTN_T003_JobTypeSetup", Page<CButton_DOT>},
};

// 14. Image shift, brightness, zoom, toner saving.
constexpr SpecificRow kImageTab[] = {
    {"EDT_T005_ImageShiftSummary", Num<CEditBox_ImageShiftSummary>, 1},
    {"SPN_T005_Brightness", Ctl<CSpinEditBox_Density>},
    {"SLD_T005_AppZoomValue", Num<CSliderCtrl_AppZoomValue>, kKind3},
    {"CHK_T005_TonerSave", Num<CCheckBox_TonerSave>},
    {"CMB_T005_TonerSave", Ctl<CComboBox_TonerSave>},
};

// 15. Layout/watermark tab.
constexpr SpecificRow kLayoutWatermarkTab[] = {
    {"CMB_T006_ImageOrder", Ctl<CComboBox_ImageOrder>},
    {"BMP_T006_BookletFinishingBitmap", Num<CBitmapCtrl_NupBooklet>},
    {"EDT_T006_Watermark", Ctl<CEditBox_WatermarkSummary>},
    {"BTN_T006_Watermark", Anchored<CButtonSummary>, 0, "TAB_T006_LayoutWatermark", "EDT_T006_Watermark"},
    {"RBN_T006_PageLayout", Num<CRadioButtons_PageLayout>, kKind3},
};

// 16. Favorites save and load dialogs (the name boxes and the delete
// buttons take the dialog's favorites information).
constexpr SpecificRow kFavoritesSaveLoad[] = {
    {"CMB_D018_SaveSettingName", FavInfo<CEditComboBox_Favorite_PS>},
    {"CMB_D019_LoadSettingName", FavInfo<CComboBox_Favorite_PS>},
    {"BTN_D018_DeleteSetting", PageFavInfo<CButton_DeleteSetting>},
    {"BTN_D019_DeleteSetting", PageFavInfo<CButton_DeleteSetting>},
    {"BTN_D018_SaveSetting", Page<CButton_FavoriteOk_PS>},
};

// 17. Colour correction.
constexpr SpecificRow kColorCorrection[] = {
    {"CMB_D022_RGBColorCorrection", Ctl<CComboBox_RGBColorCorrection>},
    {"CMB_D022_CMYKColorCorrection", Ctl<CComboBox_RGBColorCorrection>},
};

// 18. Watermark editing (the defaults button takes the watermark list, with
// the watermarks).
constexpr SpecificRow kEditWatermark[] = {
    {"BTN_D026_wmOpenStampColor", Page<CButton_OpenStampColor>},
    {"BTN_D026_wmOpenStampFont", Page<CButton_OpenStampFont>},
    {"BTN_D026_wmOpenSelectBitmap", Page<CButton_OpenSelectBitmap>},
    {"BMP_D026_wmPreviewBitmap", Num<CBitmapCtrl_WatermarkPreview>},
    {"SPN_D026_wmHorizontal", Num<CSpinEditBox_Decimal>, 0},
    {"SPN_D026_wmVertical", Num<CSpinEditBox_Decimal>, 0},
    {"RBN_D026_wmPosition", Num<CRadioButtons_WmPosition>, kKind3},
    {"EDT_D026_wmName", Ctl<CEditBox_WmName>},
    {"EDT_D026_wmText", Ctl<CEditBox_WmName>},
    {"BTN_D026_Defaults", Page<CButton_DefaultWatermark>},
    {"RBN_D026_wmUnits", Num<CRadioButtons_Units>, kKind3},
};

// 19. Device information.
constexpr SpecificRow kDeviceInformation[] = {
    {"BTN_D038_GetPrinterInfomation", Page<CButton_GetprinterInfomation>},
    {"RBN_D038_BiDirectionalCommunication", Num<CRadioButtons_BiDirectionalCommunication>, kKind3},
    {"EDT_D038_ADCResult", Ctl<CEdit_ADCResult>},
};

// 20. Special-pages tab (the summary list comes with the special pages).
constexpr SpecificRow kSpecialPagesTab[] = {
    {"LST_T010_SpecialPagesSummary", Ctl<CListView_SP_Summary>},
    {"BTN_T010_SpecialPagesEdit", Page<CButton_SP_Edit>},
    {"BTN_T010_SpecialPagesDelete", Page<CButton_SP_Delete>},
    {"BTN_T010_SpecialPagesDeleteAll", Page<CButton_SP_DeleteAll>},
    {"BTN_T010_IncreasePageOrder", PageNum<CButton_SP_Move>, 0},
    {"BTN_T010_DecreasePageOrder", PageNum<CButton_SP_Move>, 1},
    {"BTN_T010_SpecialPagesUndo", Page<CButton_SP_Undo>},
    {"BTN_T010_AddCovers", Page<CButton_SP_AddCovers>},
    {"BTN_T010_AddInserts", Page<CButton_SP_AddInserts>},
    {"BTN_T010_AddExceptions", Page<CButton_SP_AddExceptions>},
    {"BMP_T010_AddCovers", Num<CActionBitmap_Covers>},
    {"BMP_T010_AddInserts", Num<CActionBitmap_Inserts>},
    {"BMP_T010_AddExceptions", Num<CActionBitmap_Exceptions>},
    {"BTN_T010_SpecialPagesHelp", Page<CButton_SP_Help>},
};

// 21. Add covers.
constexpr SpecificRow kAddCovers[] = {
    {"EDT_D035_CoverPaperSummary", Ctl<CEditBox_SPPaperSummary>},
    {"EDT_D035_JobSettingReferenceSummary", Ctl<CEditBox_SPPaperSummary>},
    {"EDT_D035_BackCoverPaperSummary", Ctl<CEditBox_SPPaperSummary>},
    {"BTN_D035_CoverSelectPaper", Anchored<CButton_SPSelectPaper>, 0, "DLG_D035_AddCovers",
     "EDT_D035_CoverPaperSummary"},
    {"BTN_D035_BackCoverSelectPaper", Anchored<CButton_SPSelectPaper>, 0, "DLG_D035_AddCovers",
     "EDT_D035_BackCoverPaperSummary"},
    {"BTN_D035_Defaults", Page<CButton_DefaultSPPaper>},
    {"CMB_D035_CoverOptions", Ctl<CComboBox_CoverOptions>},
};

// 22. Add inserts.
constexpr SpecificRow kAddInserts[] = {
    {"EDT_D036_InsertPaperSummary", Ctl<CEditBox_SPPaperSummary>},
    {"EDT_D036_JobSettingReferenceSummary", Ctl<CEditBox_SPPaperSummary>},
    {"CMB_D036_InsertOptions", Ctl<CComboBox_InsertOptions>},
    {"EDT_D036_InsertPages", Ctl<CEditBox_Pages>},
    {"BTN_D036_InsertSelectPaper", Anchored<CButton_SPSelectPaper>, 0, {}, "EDT_D036_InsertPaperSummary"},
    {"BTN_D036_OK", Page<CButton_AddSPPages>},
    {"BTN_D036_Defaults", Page<CButton_DefaultSPPaper>},
};

// 23. Add exceptions (the duplex picture comes with the "no change"
// pictures).
constexpr SpecificRow kAddExceptions[] = {
    {"EDT_D037_ExceptionPaperSummary", Ctl<CEditBox_SPPaperSummary>},
    {"EDT_D037_JobSettingReferenceSummary", Ctl<CEditBox_SPPaperSummary>},
    {"EDT_D037_ExceptionPages", Ctl<CEditBox_Pages>},
    {"BTN_D037_ExceptionSelectPaper", Anchored<CButton_SPSelectPaper>, 0, "DLG_D037_AddExceptions",
     "EDT_D037_ExceptionPaperSummary"},
    {"BMP_D037_ExceptionDuplex", Num<CSelectOptionBitmap_NoChange>},
    {"CMB_D037_ExceptionDuplex", Ctl<CComboBox_NoChange>},
    {"BTN_D037_OK", Page<CButton_AddSPPages>},
    {"BTN_D037_Defaults", Page<CButton_DefaultSPPaper>},
};

// 24. Image-type and colour tabs.
constexpr SpecificRow kImageTypeTabs[] = {
    {"BMP_T009_ImageTypePreview", ImageTypePreview},
    {"BMP_T011_ImageTypePreview", ImageTypePreview},
    {"LST_T009_RGBColorCorrection", Num<CListBox_GraphicsMode>},
    {"LST_T009_CMYKColorCorrection", Num<CListBox_GraphicsMode>},
    {"BTN_T011_Defaults", Page<CButton_DefaultColor>},
};

// 25. Advanced paper selection.
constexpr SpecificRow kAdvancedPaper[] = {
    {"CMB_D007_PaperSize", Ctl<CComboBox_PaperSize>},
    {"TXT_D007_ZoomInfo", PageNum<CStaticText_ZoomInfo_AdvancePaperSelection>},
};

// 26. Custom paper size.
constexpr SpecificRow kCustomPaperSize[] = {
    {"SPN_D034_CustomPageWidth", Num<CSpinEditBox_Decimal>, 1},
    {"SPN_D034_CustomPageLength", Num<CSpinEditBox_Decimal>, 1},
    {"TXT_D034_UNITCUSTOMPAGEWIDTH", PageNum<CStaticText_Units>},
    {"TXT_D034_UNITCUSTOMPAGELENGTH", PageNum<CStaticText_Units>},
    {"RBN_D034_CustomPageUnits", Num<CRadioButtons_Units>, kKind3},
};

// 27. Special-pages paper, first and second sheet.
constexpr SpecificRow kSPPaper[] = {
    {"CMB_D039_SPPaperSize", Ctl<CComboBox_NoChange>},
    {"CMB_D039_SPPaperSize2nd", Ctl<CComboBox_NoChange>},
    {"CMB_D039_SPPaperColor", Ctl<CComboBox_NoChange>},
    {"CMB_D039_SPPaperColor2nd", Ctl<CComboBox_NoChange>},
    {"CMB_D039_SPPaperType", Ctl<CComboBox_NoChange>},
    {"CMB_D039_SPPaperType2nd", Ctl<CComboBox_NoChange>},
    {"EDT_D039_SPPaperSummary", Ctl<CEditBox_SPPaperSummary>},
    {"EDT_D039_SPPaperSummary2nd", Ctl<CEditBox_SPPaperSummary>},
    {"BTN_D039_Defaults", Page<CButton_DefaultSPPaper>},
    {"BTN_D039_Defaults2nd", Page<CButton_DefaultSPPaper>},
};

// 28. Special-pages custom size.
constexpr SpecificRow kSPCustomSize[] = {
    {"SPN_D040_CustomPageWidth", Num<CSpinEditBox_Decimal>, 1},
    {"SPN_D040_CustomPageWidth2nd", Num<CSpinEditBox_Decimal>, 1},
    {"SPN_D040_CustomPageLength", Num<CSpinEditBox_Decimal>, 1},
    {"SPN_D040_CustomPageLength2nd", Num<CSpinEditBox_Decimal>, 1},
    {"TXT_D040_CustomPageWidth_Unit", PageNum<CStaticText_Units>},
    {"TXT_D040_CustomPageWidth_Unit2nd", PageNum<CStaticText_Units>},
    {"TXT_D040_CustomPageLength_Unit", PageNum<CStaticText_Units>},
    {"TXT_D040_CustomPageLength_Unit2nd", PageNum<CStaticText_Units>},
    {"RBN_D040_CustomPageUnits", Num<CRadioButtons_Units>, kKind3},
    {"RBN_D040_CustomPageUnits2nd", Num<CRadioButtons_Units>, kKind3},
};

// 29. Tab margin shift.
constexpr SpecificRow kTabMarginShift[] = {
    {"SPN_D046_TabMarginShiftValue", Num<CSpinEditBox_TabMarginShiftValue>, 1},
    {"RBN_D046_Units", Num<CRadioButtons_TabMarginShiftUnits>, kKind3},
    {"CMB_D046_TabMarginShift", Ctl<CComboBox_TabMarginShift>},
    {"TXT_D046_TabMarginShiftUnit", PageNum<CStaticText_TabMarginShiftUnitsText>},
};

// 30. Font set-up (CEditComboBox_FontSize, with the editable combo boxes).
constexpr SpecificRow kFontSetup[] = {
    {"CMB_D054_FontSetupNotAppFontSize", Ctl<CEditComboBox_FontSize>},
};

// 31. Booklet creation pictures and centre margin.
constexpr SpecificRow kBookletCreationPictures[] = {
    {"BMP_D016_BookletFinishingBitmap", Num<CBitmapCtrl_NupBooklet>},
    {"SPN_D016_CenterMarginWidth", Num<CSpinEditBox_CenterMarginWidth>, 0},
};

// 32. Booklet finishing pictures and centre margin.
constexpr SpecificRow kBookletFinishingPictures[] = {
    {"BMP_D025_BookletFinishingBitmap", Num<CBitmapCtrl_NupBooklet>},
    {"SPN_D025_CenterMarginWidth", Num<CSpinEditBox_CenterMarginWidth>, 0},
};

// 33. Special-pages dialog (the summary list comes with the special pages).
constexpr SpecificRow kSpecialPagesDialog[] = {
    {"LST_D045_SpecialPagesSummary", Ctl<CListView_SP_Summary>},
    {"BTN_D045_SpecialPagesEdit", Page<CButton_SP_Edit>},
    {"BTN_D045_SpecialPagesDelete", Page<CButton_SP_Delete>},
    {"BTN_D045_SpecialPagesDeleteAll", Page<CButton_SP_DeleteAll>},
    {"BTN_D045_IncreasePageOrder", PageNum<CButton_SP_Move>, 0},
    {"BTN_D045_DecreasePageOrder", PageNum<CButton_SP_Move>, 1},
    {"BTN_D045_SpecialPagesUndo", Page<CButton_SP_Undo>},
    {"BTN_D045_AddCovers", Page<CButton_SP_AddCovers>},
    {"BTN_D045_AddInserts", Page<CButton_SP_AddInserts>},
    {"BTN_D045_AddExceptions", Page<CButton_SP_AddExceptions>},
    {"BMP_D045_AddCovers", Num<CActionBitmap_Covers>},
    {"BMP_D045_AddInserts", Num<CActionBitmap_Inserts>},
    {"BMP_D045_AddExceptions", Num<CActionBitmap_Exceptions>},
    {"BTN_D045_SpecialPagesHelp", Page<CButton_SP_Help>},
};

// 34. Background form and form overlay.
constexpr SpecificRow kForms[] = {
    {"BTN_D047_Browse", Page<CButton_BrowseForm>},
    {"BTN_D053_Browse", Page<CButton_BrowseForm>},
    {"EDT_D047_FormName", Ctl<CEditBox_FormName>},
    {"EDT_D053_FormOverlayName", Ctl<CEditBox_FormOverlayName>},
    {"EDT_D047_Folder", Ctl<CEditBox_FormFolder>},
    {"EDT_D053_Folder", Ctl<CEditBox_FormFolder>},
};

// 35. Custom forms.
constexpr SpecificRow kCustomForms[] = {
    {"SPN_D052_CustomFormWidth", NumForms<CSpinEditBox_Decimal_CustomForm>, 1},
    {"SPN_D052_CustomFormLength", NumForms<CSpinEditBox_Decimal_CustomForm>, 1},
    {"TXT_D052_UNITCUSTOMFORMWIDTH", PageNum<CStaticText_Units>},
    {"TXT_D052_UNITCUSTOMFORMLENGTH", PageNum<CStaticText_Units>},
    {"TXT_D052_CustomFormSizeInfo", PageNumForms<CStaticText_FormSizeInfo>},
    {"RBN_D052_CustomFormUnits", Num<CRadioButtons_Units>, kKind3},
    {"LST_D052_CustomFormListView", NumForms<CListView_FormList>, kKind3},
    {"BTN_D052_SaveCustomForm", PageForms<CButton_SaveCustomForm>},
    {"BTN_D052_DeleteCustomForm", PageForms<CButton_DeleteCustomForm>},
    {"TXT_D052_CustomFormInfo", PageNum<CStaticText_FormInfo>},
    {"BTN_D052_OK", Page<CButton_CustomFormOK>},
    {"BTN_D052_Cancel", Page<CButton_CustomFormCancel>},
    {"CHK_D052_AddCustomForm", NumForms<CCheckBox_AddCustomForm>},
    {"CHK_D052_ShareCustomForm", NumForms<CCheckBox_ShareCustomForm>},
    {"EDT_D052_CustomFormName", Ctl<CEditBox_CustomFormName>},
    {"BMP_D052_CustomFormPreview", Num<CBitmapCtrl_CustomFormPreview>},
};

// 36. Header and footer (the font-size combo comes with the editable combo
// boxes).
constexpr SpecificRow kHeaderFooter[] = {
    {"LST_D056_HFPrintedItems", Num<CListBox_HFPrintedItems>},
    {"CMB_D056_HFFont", Ctl<CComboBox_HFFont>},
    {"CMB_D056_HFFontSize", Ctl<CEditComboBox_HFFontSize>},
    {"CHK_D056_HFFontBold", Num<CCheckBox_HFFontBoldItalic>},
    {"CHK_D056_HFFontItalic", Num<CCheckBox_HFFontBoldItalic>},
    {"CMB_D056_HFFontColor", Ctl<CComboBox_HFFontColor>},
};

// 37. Colour profile settings.
constexpr SpecificRow kColorProfiles[] = {
    {"BTN_C002_Pro_BrowseMonitor", Page<CButton_BrowseProFile>},
    {"BTN_C002_InputImage", Page<CButton_BrowseProFile>},
    {"CMB_C002_PRO_MONITOR", Ctl<CComboBox_ProFile>},
    {"CMB_C002_PRO_INPUTIMAGE", Ctl<CComboBox_ProFile>},
    {"RBN_C002_ProFileSettings", Num<CRadioButtons_ProFileSettings>, kKind3},
    {"BTN_C002_Defaults", Page<CButton_DefaultProFile>},
};

// 38. Image settings and the lightness pictures.
constexpr SpecificRow kImageSettings[] = {
    {"BMP_D049_ImageSettingsPreview", Num<CBitmapCtrl_ImageSettingsPreview>},
    {"SPN_D049_Lightness", Ctl<CSpinEditBox_Density>},
    {"SPN_D049_Contrast", Ctl<CSpinEditBox_Density>},
    {"SPN_D049_Saturation", Ctl<CSpinEditBox_Density>},
    {"BMP_D049_Lightness", Num<CBitmapCtrl_Lightness>},
    {"BMP_D049_Contrast", Num<CBitmapCtrl_Lightness>},
    {"BMP_D049_Saturation", Num<CBitmapCtrl_Lightness>},
    {"BMP_T009_Brightness", Num<CBitmapCtrl_Lightness>},
    {"BMP_T017_Lightness", Num<CBitmapCtrl_Lightness>},
    {"BMP_T017_Contrast", Num<CBitmapCtrl_Lightness>},
};

// 39. Favorites editing: every class works on the dialog's data cache, so
// the step makes nothing without it.
constexpr SpecificRow kEditFavorites[] = {
    {"BTN_D048_FavoriteFileRead", PageCache<CButton_FavoriteFileRead>},
    {"BTN_D048_FavoriteFileSave", PageCache<CButton_OpenFavoriteFileSave>},
    {"LST_D048_FavoriteList", NumCache<CListBox_FavoriteList>},
    {"EDT_D048_FavoriteNameEdit", Cache<CEditBox_SettingName>},
    {"EDT_D048_FavoriteCommentEdit", Cache<CEditBox_CommentEdit>},
    {"BTN_D048_FavoriteUp", PageCache<CButton_FavoriteUp>},
    {"BTN_D048_FavoriteDown", PageCache<CButton_FavoriteDown>},
    {"BTN_D048_FavoriteDelete", PageCache<CButton_FavoriteDelete>},
    {"TV_D048_FavoriteTreeView", NumCache<CTreeView_Favorite>, kKind3},
};

// 40. Favorites saving of the PCL/PLW interface.
constexpr SpecificRow kSaveFavorite[] = {
    {"CMB_D058_SaveSettingName", Ctl<CEditComboBox_Favoriate_PCLPLW>},
    {"EDT_D058_FavoriteCommentSave", Ctl<CEditBox_CommentSave>},
};

// 41. Trimmer and square fold.
constexpr SpecificRow kTrimmer[] = {
    {"CHK_D059_BookletTrim", Num<CCheckBox_TrimWidth>},
    {"SPN_D059_TrimWidth", Num<CSpinEditBox_TrimWidth>, 1},
    {"TXT_D059_DisplayTrimWidth", PageNum<CStaticText_DisplayTrimWidth>},
    {"TXT_D059_UnitTrimWidth", PageNum<CStaticText_Units>},
    {"RBN_D059_Units", Num<CRadioButtons_Units>, kKind3},
};

// 42. Basic tab and the zoom texts of D060 and D061 (the favorites combo
// comes with the favorites).
constexpr SpecificRow kBasicTab[] = {
    {"CMB_T013_SelectFavoriteName", Ctl<CComboBox_SelectFavoriteName>},
    {"CMB_T013_ImageOrder", Ctl<CIconicComboBox_ImageOrder>},
    {"BTN_T013_InvokeEWS", Page<CButton_PrinterStatus>},
    {"TXT_T013_PaperSizeZoomInfo", PageNum<CStaticText_ZoomInfo_AdvancePaperSelection>},
    {"TXT_D060_PaperSizeZoomInfo", PageNum<CStaticText_ZoomInfo_AdvancePaperSelection>},
    {"TXT_D061_PaperSizeZoomInfo", PageNum<CStaticText_ZoomInfo_AdvancePaperSelection>},
    {"BTN_T013_Defaults", Page<CButton_DefaultPaperOutput>},
    {"BMP_T013_FinishingBitmap", Num<CFinishingBitmap>},
    {"CHK_T013_ApplicationZoom", Num<CCheckBox_ApplicationZoom>},
    {"CMB_T013_PaperSize", Ctl<CComboBox_PaperSizePLW>},
    {"CMB_T013_OutputPaperSize", Ctl<CComboBox_PaperSizePLW>},
    {"EDT_T013_SpecifyZoomValue", Num<CEditBox_ApplicationZoom>, 1},
    {"BTN_T013_JobTypeSetup", Page<CButton_JobType>},
    {"CMB_T013_JobType", Ctl<CComboBox_JobType>},
    {"SPN_T013_Copies", Ctl<CSpinEditBox_Copies>},
};

// 43. Watermark/form tab (the new and delete buttons take the watermark
// list, the security-marking button its link handler: with those).
constexpr SpecificRow kWatermarkFormTab[] = {
    {"BTN_T014_NewWatermark", Page<CButton_NewWM>},
    {"BTN_T014_EditWatermark", Page<CButton_EditWM>},
    {"BTN_T014_DeleteWatermark", Page<CButton_DelWM>},
    {"BTN_T014_Defaults", Page<CButton_DefaultT014>},
    {"LST_T014_Watermark", Ctl<CListBox_WaterMark>},
    {"BMP_T014_wmPreviewBitmap", Num<CBitmapCtrl_WatermarkPreview>},
    {"EDT_T014_FormOverlayName", Ctl<CEditBox_FormOverlayName>},
    {"BTN_T014_RegisterForm", Page<CButton_OpenRegisterForm>},
    {"BTN_T014_OpenGlimsureSettings", Page<CButton_OpenGlimsureSettings>},
};

// 44. Tray/output tab.
constexpr SpecificRow kTrayOutputTab[] = {
    {"BTN_T016_InvokeEWS", Page<CButton_PrinterStatus>},
    {"TXT_T016_PaperSizeZoomInfo", PageNum<CStaticText_ZoomInfo_AdvancePaperSelection>},
    {"CMB_T016_InputBin", Ctl<CComboBox_InputBinAndPaperInfo>},
    {"BMP_T016_FinishingBitmap", Num<CFinishingBitmap>},
    {"TXT_T016_OutputBin", PageNum<CStaticText_OutputBin>},
    {"BTN_T016_OpenStapleOrPunch", Page<CButton_DOT>},
};

// 45. Advanced tray selection.
constexpr SpecificRow kAdvancedTray[] = {
    {"CMB_D066_InputBin", Ctl<CComboBox_InputBinAndPaperInfo>},
};

// 46. Folding.
constexpr SpecificRow kFolding[] = {
    {"SPN_D014_TrimWidth", Num<CSpinEditBox_TrimWidth>, 1},
    {"TXT_D014_TrimmingSize", PageNum<CStaticText_TrimmingSize>},
    {"TXT_D014_UnitTrimWidth", PageNum<CStaticText_Units>},
    {"RBN_D014_Units", Num<CRadioButtons_Units>, kKind3},
    {"RBN_D014_FoldingType", Num<CRadioButtons_FoldingType>, kKind3},
    {"TXT_D014_BIFOLDSINGLETITLE", PageNum<CStaticTextTitle_FoldingType>, kKind3},
    {"TXT_D014_BIFOLDMULTIPLETITLE", PageNum<CStaticTextTitle_FoldingType>, kKind3},
    {"TXT_D014_CTRIFOLDSINGLETITLE", PageNum<CStaticTextTitle_FoldingType>, kKind3},
    {"TXT_D014_ZTRIFOLDSINGLETITLE", PageNum<CStaticTextTitle_FoldingType>, kKind3},
};

// 47. Fax tab.
constexpr SpecificRow kFaxTab[] = {
    {"BTN_T012_FaxExeTool", Page<CButton_FaxExeTool>},
};

// 48. Image settings tab.
constexpr SpecificRow kImageSettingsTab[] = {
    {"BMP_T017_ImageSettingsPreview", Num<CBitmapCtrl_ImageSettingsPreview>},
    {"SPN_T017_Lightness", Ctl<CSpinEditBox_Density>},
    {"SPN_T017_Contrast", Ctl<CSpinEditBox_Density>},
    {"SPN_T017_Saturation", Ctl<CSpinEditBox_Density>},
    {"LST_T017_ImageType", Num<CListBox_ImageType>},
};

// 49. Poster and booklet.
constexpr SpecificRow kPosterBooklet[] = {
    {"TXT_D061_CenterMarginInfo", PageNum<CStaticText_CenterMarginInfo>},
    {"SPN_D061_CenterMarginWidth", Num<CSpinEditBox_Decimal>, 0},
    {"SPN_D061_TrimWidth", Num<CSpinEditBox_TrimWidth>, 1},
    {"TXT_D061_TrimmingSize", PageNum<CStaticText_TrimmingSize>},
    {"TXT_D061_UnitTrimWidth", PageNum<CStaticText_Units>},
    {"TXT_D061_CenterMarginsUnit", PageNum<CStaticText_Units>},
    {"RBN_D061_Units", Num<CRadioButtons_Units>, kKind3},
    {"BMP_D061_FinishingBitmap", Num<CFinishingBitmap>},
    {"RBN_D061_PageLayout", Num<CRadioButtons_PageLayoutPLW>, kKind3},
    {"CMB_D061_PosterMode", Ctl<CIconicComboBox_PosterMode>},
    {"RBN_D061_Divide", Num<CRadioButtons_Divide>, kKind3},
    {"SPN_D061_SheetsPerSubsets", Ctl<CSpinEditBox_SheetsPerSubsets>},
};

// 50. Transparency separators and D009.
constexpr SpecificRow kTransparencySeparators[] = {
    {"BMP_D060_FinishingBitmap", Num<CFinishingBitmap>},
    {"CMB_D060_OHPPaperTray", Ctl<CComboBox_InputBinAndPaperInfo>},
    {"CMB_D009_OHPPaperTray", Ctl<CComboBox_InputBinAndPaperInfo>},
};

// 51. Margins.
constexpr SpecificRow kMargins[] = {
    {"SPN_D071_MarginsEntry_Left", NumText<CSpinEditBox_MarginLeft>, 1, {}, "Portrait"},
    {"SPN_D071_MarginsEntry_Right", NumText<CSpinEditBox_MarginRight>, 1, {}, "Portrait"},
    {"SPN_D071_MarginsEntry_Top", NumText<CSpinEditBox_MarginTop>, 1, {}, "Landscape"},
    {"SPN_D071_MarginsEntry_Bottom", NumText<CSpinEditBox_MarginBottom>, 1, {}, "Landscape"},
    {"TXT_D071_UnitMargins_Left", PageNum<CStaticText_Units>},
    {"TXT_D071_UnitMargins_Right", PageNum<CStaticText_Units>},
    {"TXT_D071_UnitMargins_Top", PageNum<CStaticText_Units>},
    {"TXT_D071_UnitMargins_Bottom", PageNum<CStaticText_Units>},
    {"RBN_D071_Units", Num<CRadioButtons_Units>, kKind3},
    {"LST_D071_MarginsEntryList", Num<CListBox_MarginsEntry>},
    {"CMB_D071_MarginsPaperSize", Ctl<CComboBox_MarginsPaperSize>},
};

// 52. Configuration tab.
constexpr SpecificRow kConfigurationTab[] = {
    {"TXT_T001_BiDiSetupInfo", PageNum<CStaticText_Info>},
    {"TXT_T001_InstallableOptionsInfo", PageNum<CStaticText_Info>},
    {"TXT_T001_AccountingInfo", PageNum<CStaticText_Info>},
};

// 53. Web address.
constexpr SpecificRow kEnterUrl[] = {
    {"EDT_D075_SpecifyURL", Ctl<CEditBox_URL>},
    {"BTN_D075_OK", Page<CButton_URLOk>},
};

// 54. Finishing tab: the staple and punch pictures by the staple position,
// the picture of the fold.
constexpr SpecificRow kFinishingTabPictures[] = {
    {"CBM_T004_Finishing", Num<CClickBitmap_FinishingStaple>},
    {"BMP_T004_Punch", Num<CBitmapCtrl_FinishingPunch>},
    {"BMP_T004_Fold", Num<CBitmapCtrl_FinishingFold>},
};

// Lists the tables that are installed; a row table that is not named here has no effect. Each
// position matches the number in the heading comment of its table, so kEditFavorites, headed 39,
// is the 39th entry; keep the two in step when adding one. The second field is true for
// kFavoritesSaveLoad and kEditFavorites, the two tables with makers that cast the context pointer.
// A new table with Cache or FavInfo makers needs the same mark. kSaveFavorite goes without it,
// since its Ctl makers never touch the context.
constexpr SpecificStep kSteps[] = {
    {kAccounting},
    {kJobStorage},
    {kPaperSummaries},
    {kSeparatorsCovers},
    {kMixedSizes},
    {kBooklet},
    {kDensity},
    {kPrintPosition},
    {kEmail},
    {kMarginShift},
    {kAbout},
    {kInstallableOptions},
    {kPaperOutputTab},
    {kImageTab},
    {kLayoutWatermarkTab},
    {kFavoritesSaveLoad, true},
    {kColorCorrection},
    {kEditWatermark},
    {kDeviceInformation},
    {kSpecialPagesTab},
    {kAddCovers},
    {kAddInserts},
    {kAddExceptions},
    {kImageTypeTabs},
    {kAdvancedPaper},
    {kCustomPaperSize},
    {kSPPaper},
    {kSPCustomSize},
    {kTabMarginShift},
    {kFontSetup},
    {kBookletCreationPictures},
    {kBookletFinishingPictures},
    {kSpecialPagesDialog},
    {kForms},
    {kCustomForms},
    {kHeaderFooter},
    {kColorProfiles},
    {kImageSettings},
    {kEditFavorites, true},
    {kSaveFavorite},
    {kTrimmer},
    {kBasicTab},
    {kWatermarkFormTab},
    {kTrayOutputTab},
    {kAdvancedTray},
    {kFolding},
    {kFaxTab},
    {kImageSettingsTab},
    {kPosterBooklet},
    {kTransparencySeparators},
    {kMargins},
    {kConfigurationTab},
    {kEnterUrl},
    {kFinishingTabPictures},
};

// The menu counterpart of the control makers. Each class named in kNamedMenus gives one function
// with this same signature, so the table can hold plain function pointers. Unlike the control
// makers it gets its arguments one by one and sees no row: nothing but the name and the command id
// can tell two entries of one class apart.
template <class T>
CMenuEntry* MenuEntry(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND window, const std::string& name, WORD commandId)
{
    // The name matters where a class serves several rows: MI_CoverPaperSize and MI_InsertPaperType
    // are both CMenuItems_SPPaper, and MI_SPTray8Inserter shares its class with
    // MI_SPTray8Inserter2nd. The caller takes over the new entry and picks the command id.
    return new T(owner, dataMgr, window, name, commandId);
}

// The kind given in the MN_ rows, each of which makes a CMenu_SPSelectPaper. The kind stands next
// to the maker in the row and nothing here compares the two, so a new row must give the kind that
// fits its class.
constexpr int kMenu = 24;
// The kind given in the MI_ rows, for the CMenuAction_ classes as well as the CMenuItems_ classes.
constexpr int kMenuItem = 25;

// The paper, special-pages and watermark entries (the tray lists come with
// the tray menus).
constexpr NamedMenuRow kNamedMenus[] = {
    {"MI_DeleteWatermark", kMenuItem, MenuEntry<CMenuAction_DelWM>},
    {"MI_EditWatermark", kMenuItem, MenuEntry<CMenuAction_EditWM>},
    {"MI_MixedSizeSettings", kMenuItem, MenuEntry<CMenuAction_MixedSizeSettings>},
    {"MI_NewWatermark", kMenuItem, MenuEntry<CMenuAction_NewWM>},
    {"MI_SPNoChange", kMenuItem, MenuEntry<CMenuAction_SPNoChange>},
    {"MI_SPTray8Inserter", kMenuItem, MenuEntry<CMenuAction_SPTray8Inserter>},
    {"MI_SPTray8Inserter2nd", kMenuItem, MenuEntry<CMenuAction_SPTray8Inserter>},
    {"MI_SeparatorsCovers", kMenuItem, MenuEntry<CMenuAction_SeparatorsCovers>},
    {"MI_TransparencySeparators", kMenuItem, MenuEntry<CMenuAction_TransparencySeparators>},
    {"MI_InputBin", kMenuItem, MenuEntry<CMenuItems_InputBin>},
    {"MI_PaperInDevice", kMenuItem, MenuEntry<CMenuItems_PaperInDevice>},
    {"MI_PaperSize", kMenuItem, MenuEntry<CMenuItems_PaperSize>},
    {"MI_CoverPaperSize", kMenuItem, MenuEntry<CMenuItems_SPPaper>},
    {"MI_CoverPaperColor", kMenuItem, MenuEntry<CMenuItems_SPPaper>},
    {"MI_CoverPaperType", kMenuItem, MenuEntry<CMenuItems_SPPaper>},
    {"MI_BackCoverPaperSize", kMenuItem, MenuEntry<CMenuItems_SPPaper>},
    {"MI_BackCoverPaperColor", kMenuItem, MenuEntry<CMenuItems_SPPaper>},
    {"MI_BackCoverPaperType", kMenuItem, MenuEntry<CMenuItems_SPPaper>},
    {"MI_InsertPaperSize", kMenuItem, MenuEntry<CMenuItems_SPPaper>},
    {"MI_InsertPaperColor", kMenuItem, MenuEntry<CMenuItems_SPPaper>},
    {"MI_InsertPaperType", kMenuItem, MenuEntry<CMenuItems_SPPaper>},
    {"MI_ExceptionPaperSize", kMenuItem, MenuEntry<CMenuItems_SPPaper>},
    {"MI_ExceptionPaperColor", kMenuItem, MenuEntry<CMenuItems_SPPaper>},
    {"MI_ExceptionPaperType", kMenuItem, MenuEntry<CMenuItems_SPPaper>},
    {"MI_SPPaperInDevice", kMenuItem, MenuEntry<CMenuItems_SPPaperInDevice>},
    {"MI_SPPaperInDevice2nd", kMenuItem, MenuEntry<CMenuItems_SPPaperInDevice>},
    {"MI_Watermark", kMenuItem, MenuEntry<CMenuItems_Watermark>},
    {"MN_CoverSelectPaper", kMenu, MenuEntry<CMenu_SPSelectPaper>},
    {"MN_BackCoverSelectPaper", kMenu, MenuEntry<CMenu_SPSelectPaper>},
    {"MN_InsertSelectPaper", kMenu, MenuEntry<CMenu_SPSelectPaper>},
    {"MN_ExceptionSelectPaper", kMenu, MenuEntry<CMenu_SPSelectPaper>},
};

}  // namespace

// The one way in from outside: the tables and makers above are in an unnamed namespace, so no
// other code can name them. Until this has run, InstallControlRows has not been given these rows,
// so call it before the first control or menu of these names is to be made.
void InstallControlRowTables()
{
    // Both arrays are constexpr at namespace scope and last as long as the program, so references
    // to their rows stay valid after this call returns. Tables built as local variables here would
    // not give that.
    InstallControlRows(kSteps, kNamedMenus);
}

}  // namespace Kvpf
