/*
 * Maps layout names to functions that build the matching tab, dialog or property page object. Each
 * table serves one base class, so its functions return a pointer of that base type whatever class
 * they build. Rows for the tree tabs also run the tab's own initialisation before handing it out,
 * while the other rows only construct the object. InstallDisplayRowTables passes the four tables
 * on together, and has to run before a layout name can be looked up in them.
 */
#include "display/dspcreator.h"

#include <memory>

#include "creators/install.h"
#include "display/dspclasses.h"
#include "pages/pageclasses.h"
#include "pages/tabbasic.h"
#include "sppages/spclasses.h"
#include "watermark/wmclasses.h"
#include "favorites/favoriteeditdlg.h"
#include "favorites/favoritesavedlg.h"
#include "favorites/favoritesaveload.h"
#include "display/advancedconfigtab.h"
#include "display/advancedtab.h"
#include "layout/layoutkinds.h"
#include "pages/booklet.h"
#include "pages/customform.h"
#include "pages/dialogs/fold.h"
#include "pages/dialogs/trim.h"
#include "pages/mixedsize.h"

namespace Kvpf {

namespace {

// Gives the constructors of different classes one function type, which a table row needs. The
// return converts Display* to Base*, so a row whose class does not derive from its table's base
// does not compile.
template <typename Base, typename Display>
Base* MakeAs(const DisplayArgs& args)
{
    return Make<Display>(args);
}

// A tree tab finishes its construction with its own initialisation; one
// whose initialisation fails (a layout the description lacks) is deleted,
// with all it had built, before the failure goes on.
template <typename Tree>
CDspBase* MakeTreeTab(const DisplayArgs& args)
{
    // The unique_ptr owns the tab while Initialize runs; an exception from there deletes the tab
    // as it passes through.
    std::unique_ptr<Tree> tab(Make<Tree>(args));
    if (tab != nullptr) tab->Initialize();
    // From here the caller owns the tab. A null from Make skips the initialisation and is returned
    // as null.
    return tab.release();
}

// The tree tabs, whose pages are the common property sheet's tree page.
constexpr DisplayRow<CDspBase> kTreeTabRows[] = {
    {"TAB_T007_Advanced", MakeTreeTab<CDspAdvanced>},
    {"TAB_T008_AdvancedConfiguration", MakeTreeTab<CDspAdvancedConfiguration>},
};

// The tabs with a class of their own, in the order their names are
// compared.
constexpr DisplayRow<CDspTab> kTabRows[] = {
    {"TAB_T003_PaperOutput", MakeAs<CDspTab, CTabPaperOutput>},
    {"TAB_T010_SpecialPages", MakeAs<CDspTab, CTabSepcialPage>},
    {"TAB_T006_LayoutWatermark", MakeAs<CDspTab, CTabLayoutWatermark>},
    {"TAB_T013_Basic", MakeAs<CDspTab, CTabBasic>},
    {"TAB_T014_WatermarkForm", MakeAs<CDspTab, CTabWatermarkForm>},
    {"TAB_T012_Fax", MakeAs<CDspTab, CTabFax>},
    {"TAB_T001_Configuration", MakeAs<CDspTab, CTabConfiguration>},
    {"TAB_T016_TrayOutput", MakeAs<CDspTab, CTabTrayOutput>},
};

// Several layouts may share one class: DLG_D016_BookletCreation and DLG_D025_BookletFinishing both
// build CDlgBookletCreation, and both DLG_D014 names build CDlgFolding. A change to such a class
// therefore shows in more than one dialog.
constexpr DisplayRow<CDspDlg> kDialogRows[] = {
    {"DLG_D066_AdvancedTraySelection", MakeAs<CDspDlg, CDlgAdvancedTraySelection>},
    {"DLG_D008_SeparatorsCovers", MakeAs<CDspDlg, CDlgSeparatorsCovers>},
    {"DLG_D009_TransparencySeparators", MakeAs<CDspDlg, CDlgTransparencySeparators>},
    {"DLG_D060_TransparencySeparators", MakeAs<CDspDlg, CDlgTransparencySeparators>},
    {"DLG_D018_SaveSetting", MakeAs<CDspDlg, CDlgSaveSetting>},
    {"DLG_D019_LoadSetting", MakeAs<CDspDlg, CDlgLoadSetting>},
    {"DLG_D026_EditWatermark", MakeAs<CDspDlg, CDlgEditWatermark>},
    {"DLG_D029_About", MakeAs<CDspDlg, CDlgAbout>},
    {"DLG_D030_EnterUserDetails", MakeAs<CDspDlg, CDlgEnterUserDetails>},
    {"DLG_D035_AddCovers", MakeAs<CDspDlg, CDlgAddCovers>},
    {"DLG_D036_AddInserts", MakeAs<CDspDlg, CDlgAddInserts>},
    {"DLG_D037_AddExceptions", MakeAs<CDspDlg, CDlgAddExceptions>},
    {"DLG_D034_SpecifyPaperSize", MakeAs<CDspDlg, CDlgSpecifyPaperSize>},
    {"DLG_D010_MixedSizeSettings", MakeAs<CDspDlg, CDlgMixedSizeSettings>},
    // Written without the "DLG_" prefix; kept as the description names it.
    {"D032_InstallableOptions", MakeAs<CDspDlg, CDlgSpecifyPaperSize>},
    {"DLG_D045_SpecialPages", MakeAs<CDspDlg, CDlgSepcialPage>},
    {"DLG_D040_SPSpecifyPaperSize", MakeAs<CDspDlg, CDlgSPSpecifyPaperSize>},
    {"DLG_D040_SPSpecifyPaperSize2nd", MakeAs<CDspDlg, CDlgSPSpecifyPaperSize2nd>},
    {"DLG_D052_CustomForm", MakeAs<CDspDlg, CDlgCustomForm>},
    {"DLG_D016_BookletCreation", MakeAs<CDspDlg, CDlgBookletCreation>},
    {"DLG_D025_BookletFinishing", MakeAs<CDspDlg, CDlgBookletCreation>},
    {"DLG_D048_EditSetting", MakeAs<CDspDlg, CDlgEditSetting>},
    {"DLG_D058_SaveSetting", MakeAs<CDspDlg, CDlgFavoriteSaveSetting>},
    {"DLG_D059_TrimmerSquareFold", MakeAs<CDspDlg, CDlgTrimmerSquareFold>},
    {"DLG_D014_Folding", MakeAs<CDspDlg, CDlgFolding>},
    {"DLG_D014_FoldingWithTrimmer", MakeAs<CDspDlg, CDlgFolding>},
    {"DLG_D061_PosterBooklet", MakeAs<CDspDlg, CDlgPosterBooklet>},
    {"DLG_D061_PosterBookletWithTrimmer", MakeAs<CDspDlg, CDlgPosterBooklet>},
    {"DLG_D001_Accounting", MakeAs<CDspDlg, CDlgAccounting>},
    {"DLG_D002_SecurePrint", MakeAs<CDspDlg, CDlgSecurePrint>},
    {"DLG_D003_SamplePrint", MakeAs<CDspDlg, CDlgSamplePrint>},
};

// These rows build property pages, so their classes must derive from CDspPropPage; a dialog class
// belongs in the table above.
constexpr DisplayRow<CDspPropPage> kPageRows[] = {
    {"CTAB_C002_ProFileSettings", MakeAs<CDspPropPage, CDlgProFileSettings>},
    {"CTAB_C004_EdgeErase", MakeAs<CDspPropPage, CPropPageEdgeErase>},
};

}  // namespace

void InstallDisplayRowTables()
{
    // The tables are constexpr at namespace scope: they are ready before any code runs and live as
    // long as the module, so passing them on without a copy leaves nothing dangling.
    InstallDisplayRows({kTreeTabRows, kTabRows, kDialogRows, kPageRows});
}

}  // namespace Kvpf
