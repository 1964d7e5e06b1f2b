#include "display/dspcreator.h"

#include <memory>
#include <new>

#include "display/dspclasses.h"
#include "pages/pageclasses.h"
#include "pages/tabhooks.h"
#include "sppages/spclasses.h"
#include "watermark/wmclasses.h"
#include "favorites/favoriteeditdlg.h"
#include "favorites/favoritesavedlg.h"
#include "favorites/favoritesaveload.h"
#include "idatamgr.h"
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

struct DisplayArgs {
    CSystemUIInfo* owner;
    IDataMgr* dataMgr;
    const std::string& name;
    BYTE canChange;
};

template <typename Display>
Display* Make(const DisplayArgs& args)
{
    return new (std::nothrow) Display(args.owner, args.dataMgr, args.name, args.canChange);
}

template <typename Base, typename Display>
Base* MakeAs(const DisplayArgs& args)
{
    return Make<Display>(args);
}

template <typename Base>
struct DisplayRow {
    const char* name;
    Base* (*make)(const DisplayArgs&);
};

// A tree tab finishes its construction with its own initialisation.
template <typename Tree>
CDspBase* MakeTreeTab(const DisplayArgs& args)
{
    Tree* tab = Make<Tree>(args);
    if (tab != nullptr) tab->Initialize();
    return tab;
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

constexpr DisplayRow<CDspPropPage> kPageRows[] = {
    {"CTAB_C002_ProFileSettings", MakeAs<CDspPropPage, CDlgProFileSettings>},
    {"CTAB_C004_EdgeErase", MakeAs<CDspPropPage, CPropPageEdgeErase>},
};

template <typename Base, std::size_t N>
Base* MakeByName(const DisplayRow<Base> (&rows)[N], const DisplayArgs& args)
{
    for (const DisplayRow<Base>& row : rows)
        if (args.name == row.name) return row.make(args);
    return nullptr;
}

}  // namespace

CDspBase* CDspCreator::CreateTab(CSystemUIInfo* owner, IDataMgr* dataMgr, BYTE canChange, const std::string& name)
{
    const DisplayArgs args{owner, dataMgr, name, canChange};
    if (CDspBase* tree = MakeByName(kTreeTabRows, args)) return tree;
    if (CDspTab* tab = MakeByName(kTabRows, args)) return tab;
    if (dataMgr->GetLayoutTypeID(name) == kLayoutTab) return Make<CDspTab>(args);
    return nullptr;
}

CDspDlg* CDspCreator::CreateDlg(CSystemUIInfo* owner, IDataMgr* dataMgr, BYTE canChange, const std::string& name)
{
    const DisplayArgs args{owner, dataMgr, name, canChange};
    if (CDspDlg* dialog = MakeByName(kDialogRows, args)) return dialog;
    const int type = dataMgr->GetLayoutTypeID(name);
    if (type == kLayoutPropSheet) {
        CDspPropSheet* sheet = Make<CDspPropSheet>(args);
        if (sheet != nullptr) sheet->CreatePages();
        return sheet;
    }
    if (type == kLayoutDialog) return Make<CDspDlg>(args);
    return nullptr;
}

CDspPropPage* CreatePropPageByName(CSystemUIInfo* owner, IDataMgr* dataMgr, BYTE canChange,
                                   const std::string& name)
{
    const DisplayArgs args{owner, dataMgr, name, canChange};
    const int type = dataMgr->GetLayoutTypeID(name);
    if (CDspPropPage* page = MakeByName(kPageRows, args)) return page;
    return type == kLayoutPropPage ? Make<CDspPropPage>(args) : nullptr;
}

}  // namespace Kvpf
