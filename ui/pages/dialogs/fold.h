// The folding dialog ("DLG_D014_Folding", "DLG_D014_FoldingWithTrimmer"):
// the fold-type radio buttons and the four group titles above them ask a
// folding handler over the description's constraints. A group title is
// dimmed when both fold types under it are dimmed; choosing
// "BiFoldAndStapleMultiple" for a PostScript booklet in custom subsets above
// the device's maximum is a silent change that also brings
// "SheetsPerSubsets" down to the maximum.
//
// Error style: Booleans as ICstHandler; a failed check or resolution of the
// wrapped handler is passed on and the folding rules are not applied.
#pragma once

#include <string>

#include "controls/radiobutton.h"
#include "controls/dlgclasses/ownedparts.h"
#include "controls/statictext.h"
#include "csthandler_override.h"
#include "pages/pageclasses.h"

namespace Kvpf {

class IDataMgr;

// "IsOpenFoldingDialog" is "True" from initialisation until the dialog goes.
class CDlgFolding : public CDspDlgWithOpenState {
public:
    CDlgFolding(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange)
        : CDspDlgWithOpenState(owner, dataMgr, name, canChange, "IsOpenFoldingDialog")
    {
    }
    LRESULT OnInitDialog(CMsgInfo& msg) override;
};

class CCstHandler_FoldingType : public CCstHandler_Override {
public:
    CCstHandler_FoldingType(ICstHandler* wrapped, IDataMgr* dataMgr) : CCstHandler_Override(wrapped), dataMgr_(dataMgr)
    {
    }
    bool CheckSelectionFlagged(const std::string& feature, const std::string& option, CWhyCstInfo& result) override;
    bool ApplySolutions(const std::string& feature, const std::string& option,
                        CFinalSolutionsInfo& solutions) override;
    // A title item: 8 when both its fold types are dimmed (8), else 0; any
    // other name: the wrapped handler's answer.
    std::int32_t GetFeatureConstraint(const std::string& feature) override;

    // A PostScript booklet in custom subsets above the maximum, choosing
    // "BiFoldAndStapleMultiple".
    bool IsSubsetLimitExceeded(const std::string& feature, const std::string& option);

private:
    IDataMgr* dataMgr_;
};

class CRadioButtons_FoldingType : public CRadioButtons, public COwnedCstHandler {
public:
    using CRadioButtons::CRadioButtons;
    bool Initialize(CToolTip* toolTip) override;
};

class CStaticTextTitle_FoldingType : public CStaticTextTitle, public COwnedCstHandler {
public:
    using CStaticTextTitle::CStaticTextTitle;
    bool Initialize(CToolTip* toolTip) override;
};

}  // namespace Kvpf
