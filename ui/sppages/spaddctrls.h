// The controls of the Add Covers and Add Inserts dialogs: the cover choice
// that keeps the back cover's paper equal to the front's when both share
// it, the insert position and page list that a multiple edit disables, the
// OK button that waits for pages, the special-paper summaries and the
// Defaults buttons of the special papers.
//
// Error style: Booleans and the display framework's codes; nothing throws.
#pragma once

#include <cstdint>
#include <string>

#include "controls/button.h"
#include "controls/combobox.h"
#include "controls/editbox.h"
#include "controls/dlgclasses/ownedparts.h"
#include "controls/summaryeditbox.h"
#include "csthandler_override.h"
#include "controls/dspinfo.h"
#include "display/uicommand.h"

namespace Kvpf {

// Switching "CoverOptions" from "FrontOnly" or "BothDifferent" to "Both"
// copies the front cover's paper to the back cover without asking.
class CCstHandler_CoverOptions : public CCstHandler_Override {
public:
    CCstHandler_CoverOptions(ICstHandler* wrapped, IDataMgr* dataMgr);
    bool CheckSelectionFlagged(const std::string& feature, const std::string& option, CWhyCstInfo& result) override;
    bool ApplySolutions(const std::string& feature, const std::string& option,
                        CFinalSolutionsInfo& solutions) override;
    bool IsSwitchToBoth(const std::string& feature, const std::string& option);

private:
    IDataMgr* dataMgr_;
};

// Dims its feature (action 8) while several elements are edited at once.
class CCstHandler_InsertOptions : public CCstHandler_Override {
public:
    CCstHandler_InsertOptions(ICstHandler* wrapped, IDataMgr* dataMgr);
    std::int32_t GetFeatureConstraint(const std::string& feature) override;

private:
    IDataMgr* dataMgr_;
};

class CComboBox_CoverOptions : public CComboBox, public COwnedCstHandler {
public:
    using CComboBox::CComboBox;
    bool Initialize(CToolTip* toolTip) override;
};

class CComboBox_InsertOptions : public CComboBox, public COwnedCstHandler {
public:
    using CComboBox::CComboBox;
    bool Initialize(CToolTip* toolTip) override;
};

// The text info of a page list with its lowest and highest page
// ("*MinValue:", "*MaxValue:"; no "*MaxValue:" means no upper limit).
class CDspInfo_Pages : public CDspInfo_Text {
public:
    using CDspInfo_Text::CDspInfo_Text;
    bool Initialize(const std::string& feature) override;
    std::int32_t GetMaxValue() const override { return highest_; }
    std::int32_t GetMinValue() const override { return lowest_; }

private:
    std::int32_t highest_ = 0;
    std::int32_t lowest_ = 0;
};

// The page list of inserts or exception pages: checked when it loses the
// focus and when the dialog's OK asks, refused texts replaced by the stored
// value with message 90.
class CEditBox_Pages : public CEditBox, public COwnedCstHandler {
public:
    using CEditBox::CEditBox;
    bool Initialize(CToolTip* toolTip) override;
    void Update() override;
    bool Validate() override;
    bool OnChange(CMsgInfo& msg) override;
    bool OnKillFocus(CMsgInfo& msg) override;
    // A code of PageListCode (sppageranges.h).
    virtual int ValidatePages(const std::u16string& text);
    virtual void ShowPagesError(int code);

private:
    // Applies a valid text, or restores the stored one and says why; the
    // code.
    int CheckAndApply();
};

// OK of the Add dialogs: disabled while a needed page list is empty.
class CButton_AddSPPages : public CButton {
public:
    using CButton::CButton;
    // Dimmed until the pages are typed: typing them enables it.
    DWORD OwnDimming() override;
};

// The read-only summary of a special paper (or of the job's own paper).
class CEditBox_SPPaperSummary : public CEditBox_Summary {
public:
    using CEditBox_Summary::CEditBox_Summary;
    int Refresh() override;
    std::string GetSummaryMenuName() override;

    void AppendSettingLine(const std::string& feature, std::u16string& text);
    void BuildPaperText(bool secondSet, std::u16string& text);
    void BuildJobPaperText(std::u16string& text);
};

// The defaults of a special-paper group: the base command's features
// without the advanced paper selection (and without the page lists in a
// multiple edit), header and footer included.
class CUICmd_Default_SP : public CUICmd_Default {
public:
    using CUICmd_Default::CUICmd_Default;
    void CollectFeaturesToReset(FeatureList& features) override;
};

class CButton_DefaultSPPaper : public CButton {
public:
    using CButton::CButton;
    void ExecuteDefaultCommand() override;
};

// The model of key 0 is in a multiple edit.
bool IsEditingSeveralSP();

// The first value of a feature's attribute ("*MinValue:" and the like) as a
// number; false without one.
bool FeatureAttributeNumber(IDataMgr* dataMgr, const std::string& feature, const char* attribute,
                            std::int32_t& number);

}  // namespace Kvpf
