// The booklet creation and booklet finishing dialogs ("DLG_D016_BookletCreation",
// "DLG_D025_BookletFinishing"): a folded and stapled booklet divided into
// custom subsets may not have more sheets per subset than the device's
// maximum ("MaxBookletNumber"). Choosing custom subsets (or, on PostScript,
// fold and staple) above the maximum brings the number down to it; leaving
// the number entry above it switches the finishing off instead.
#pragma once

#include <string>

#include "controls/editbox.h"
#include "controls/radiobutton.h"
#include "controls/dlgclasses/ownedparts.h"
#include "csthandler_override.h"
#include "pages/pageclasses.h"

namespace Kvpf {

class IDataMgr;

// The number after the last "_" of "MaxBookletNumber"; 0 when it cannot be
// read.
int GetMaxSheetsPerSubset(IDataMgr& dataMgr);
// The current settings break the subset limit: "PageLayout" is "Booklet",
// "Divide" "CustomSubsets", "BookletFinishing" "FoldAndStaple" and
// "SheetsPerSubsets" greater than the maximum.
bool IsSubsetAboveFoldStapleMax(IDataMgr& dataMgr);
bool IsSheetsPerSubsetsEnabled(IDataMgr& dataMgr);
// Choosing the option would break the limit.
bool IsCustomSubsetsOverLimit(IDataMgr& dataMgr, const std::string& feature, const std::string& option);
bool IsFoldAndStapleOverLimit(IDataMgr& dataMgr, const std::string& feature, const std::string& option);

// Both layouts: "IsOpenBookletCreationDialog" is "True" from initialisation
// until the dialog object goes.
class CDlgBookletCreation : public CDspDlgWithOpenState {
public:
    CDlgBookletCreation(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange)
        : CDspDlgWithOpenState(owner, dataMgr, name, canChange, "IsOpenBookletCreationDialog")
    {
    }
    LRESULT OnInitDialog(CMsgInfo& msg) override
    {
        SetOpenState("True");
        return CDspDlg::OnInitDialog(msg);
    }
};

class CCstHandler_Divide : public CCstHandler_Override {
public:
    CCstHandler_Divide(ICstHandler* wrapped, IDataMgr* dataMgr) : CCstHandler_Override(wrapped), dataMgr_(dataMgr) {}
    bool CheckSelectionFlagged(const std::string& feature, const std::string& option, CWhyCstInfo& result) override;
    bool ApplySolutions(const std::string& feature, const std::string& option,
                        CFinalSolutionsInfo& solutions) override;

private:
    IDataMgr* dataMgr_;
};

class CCstHandler_BookletFinishing : public CCstHandler_Override {
public:
    CCstHandler_BookletFinishing(ICstHandler* wrapped, IDataMgr* dataMgr)
        : CCstHandler_Override(wrapped), dataMgr_(dataMgr)
    {
    }
    bool CheckSelectionFlagged(const std::string& feature, const std::string& option, CWhyCstInfo& result) override;
    bool ApplySolutions(const std::string& feature, const std::string& option,
                        CFinalSolutionsInfo& solutions) override;

private:
    IDataMgr* dataMgr_;
};

// Radio buttons whose choices run through their own handler.
template <class Handler>
class CBookletRadioButtons : public CRadioButtons, public COwnedCstHandler {
public:
    using CRadioButtons::CRadioButtons;
    bool Initialize(CToolTip* toolTip) override;
};

class CRadioButtons_Divide : public CBookletRadioButtons<CCstHandler_Divide> {
public:
    using CBookletRadioButtons::CBookletRadioButtons;
};

class CRadioButtons_BookletFinishing : public CBookletRadioButtons<CCstHandler_BookletFinishing> {
public:
    using CBookletRadioButtons::CBookletRadioButtons;
};

class CEditBox_SheetsPerSubsets : public CEditBox_Value {
public:
    using CEditBox_Value::CEditBox_Value;
    // Above the maximum the finishing and the folding go off.
    bool OnKillFocus(CMsgInfo& msg) override;
};

}  // namespace Kvpf
