// The custom paper form dialog "DLG_D052_CustomForm": the user names paper
// sizes, keeps them in the common table (the spooler's forms, seen by every
// user) or the local table (the user's registry), deletes them and picks one
// as the document's paper. The dialog never writes a form itself: adding,
// replacing, deleting and listing are operations of the process-wide form
// registry CForm. What the user edits lives in pseudo-features of the data
// manager ("CustomFormName", "CustomFormWidth", "CustomFormLength",
// "ShareCustomForm", "AddCustomForm", "CustomFormListView",
// "CustomFormSizeInfo", "SaveCustomForm"); the controls read and write
// them, the constraint handlers below decide which controls are usable and
// the buttons turn them into registry operations.
//
// Sizes: tenths of a millimetre in the settings, micrometres in the records.
// Error style: Booleans and the controls' LRESULTs; failures are shown to
// the user as numbered messages, nothing throws.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/button.h"
#include "controls/checkbox.h"
#include "controls/editbox.h"
#include "controls/listview.h"
#include "controls/dlgclasses/ownedparts.h"
#include "controls/statictext.h"
#include "csthandler_override.h"
#include "cstmessage.h"
#include "display/dspdlg.h"
#include "forms.h"
#include "win/commctrl.h"

namespace Kvpf {

class IDataMgr;

// The text of the new form's name.
inline constexpr DWORD kNewFormNameText = 20504;
// The name box, which a refused replacement gives the focus.
inline constexpr char kFormNameEntry[] = "EDT_D052_CustomFormName";

// A text of the layout's string library ("String"), else of the description.
std::u16string LoadFormText(IDataMgr& dataMgr, DWORD id);
// The record a save makes from the pseudo-features: the whole sheet
// printable, the common table when "ShareCustomForm" is "On".
FormRecord BuildRecordFromSettings(IDataMgr& dataMgr);
// The pseudo-features of a stored form.
void SetFormSettingsFromRecord(IDataMgr& dataMgr, const FormRecord& record);
// The pseudo-features of a new form (2100 x 2970); "AddCustomForm" stays.
void ResetFormSettingsToNewForm(IDataMgr& dataMgr);
// False when a size cannot be read, and after message 87 when the width is
// greater than the length; the two sizes are then swapped, so that a second
// attempt passes.
bool CheckFormOrientation(IDataMgr& dataMgr, HWND owner);

class CDlgCustomForm : public CDspDlg {
public:
    CDlgCustomForm(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange);

    LRESULT OnInitDialog(CMsgInfo& msg) override;
    LRESULT OnOK(CMsgInfo& msg) override;
    // The pseudo-features of a dialog opened on a paper that is no stored
    // form: a new form of the custom page size or 2100 x 2970.
    virtual void InitFormSettings();

private:
    std::int32_t UiMode() const;

    CForm* forms_;
};

// The stored forms: common ones first, then local ones.
class CListView_FormList : public CListView {
public:
    CListView_FormList(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int textKind,
                       CForm* forms);
    ~CListView_FormList() override;

    bool Initialize(CToolTip* toolTip) override;
    int EndUpdate() override;
    int Refresh() override;
    LRESULT OnItemChanged(CMsgInfo& msg) override;

    CForm* GetForms() const { return forms_; }
    const std::vector<FormRecord>& GetRecords() const { return records_; }
    // Column 0 a tenth of the client width, column 1 a half, column 2 the
    // rest but a tenth.
    static void ColumnWidths(int clientWidth, int widths[3]);
    // The size part of a form's display text: after its last "(", without
    // its last character.
    static std::u16string SizeColumnText(const std::u16string& sizeText);

private:
    bool IsFormListChanged(const std::vector<FormRecord>& records) const;
    void FillItems();
    void SetColumnWidths();

    CForm* forms_;
    std::vector<FormRecord> records_;
    HIMAGELIST images_ = nullptr;
    bool filling_ = false;
};

class CButton_SaveCustomForm : public CButton {
public:
    CButton_SaveCustomForm(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                           const std::string& pageName, CForm* forms)
        : CButton(owner, dataMgr, dialog, name, pageName), forms_(forms)
    {
    }
    LRESULT OnCommand(CMsgInfo& msg) override;
    CForm* GetForms() const { return forms_; }

private:
    // `refused`: the user or a rule said no (a message was shown), as
    // against a registry that failed to write.
    bool ConfirmReplaceForm(const FormRecord& record, bool& refused);
    // A new form needs room in its table: message 99 moves it to the local
    // table on consent (the record's kind changes), message 100 refuses.
    bool ConfirmTableRoom(FormRecord& record);
    // Message 51 when the print margins of the form's paper entry (else the
    // general margins) leave no printable width or length.
    bool HasMarginConflict(const FormRecord& record);

    CForm* forms_;
};

// The constraint handlers of the dialog's controls: the data manager's own,
// with the custom-form rules laid over it.
class CCstHandler_CustomForm : public CCstHandler_Override {
public:
    CCstHandler_CustomForm(ICstHandler* wrapped, IDataMgr* dataMgr, CForm* forms)
        : CCstHandler_Override(wrapped), dataMgr_(dataMgr), forms_(forms)
    {
    }

protected:
    // The stored form selected in the list; false for none.
    bool SelectedRecord(FormRecord& record);
    std::int32_t Access() { return forms_ != nullptr ? forms_->GetDatabaseAccess() : kFormAccessNone; }

    IDataMgr* dataMgr_;
    CForm* forms_;
};

// Delete dims for a common form the user may not delete.
class CCstHandler_DeleteCustomForm : public CCstHandler_CustomForm {
public:
    using CCstHandler_CustomForm::CCstHandler_CustomForm;
    std::int32_t GetFeatureConstraint(const std::string& feature) override;
};

// Sharing dims when the spooler takes no forms, or when only the local table
// has room for a new form.
class CCstHandler_ShareCustomForm : public CCstHandler_CustomForm {
public:
    using CCstHandler_CustomForm::CCstHandler_CustomForm;
    std::int32_t GetFeatureConstraint(const std::string& feature) override;
};

// Ticking the new-form box: message 99 proposes the local table when only
// the common one is full, message 100 refuses when the target is full.
class CCstHandler_AddCustomForm : public CCstHandler_CustomForm {
public:
    using CCstHandler_CustomForm::CCstHandler_CustomForm;
    bool CheckSelectionFlagged(const std::string& feature, const std::string& option, CWhyCstInfo& result) override;
    bool ApplySolutions(const std::string& feature, const std::string& option,
                        CFinalSolutionsInfo& solutions) override;
};

// Messages 99 and 100 by their names; the others as the base makes them.
class CCstMessageCreator_AddCustomForm : public CCstMessageCreator {
public:
    using CCstMessageCreator::CCstMessageCreator;
    std::unique_ptr<CCstMessage> CreateByType(std::int32_t kind, const std::string& name) override;
};

// The Delete button and both check boxes make their handler on
// initialisation; Handler is the handler's class.
template <class Base, class Handler>
class CCustomFormCtrl : public Base, public COwnedCstHandler {
public:
    template <class... Args>
    CCustomFormCtrl(CForm* forms, Args&&... args) : Base(std::forward<Args>(args)...), forms_(forms)
    {
    }
    bool Initialize(CToolTip* toolTip) override;
    CForm* GetForms() const { return forms_; }

protected:
    CForm* forms_;
};

class CButton_DeleteCustomForm : public CCustomFormCtrl<CButton, CCstHandler_DeleteCustomForm> {
public:
    CButton_DeleteCustomForm(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                             const std::string& pageName, CForm* forms)
        : CCustomFormCtrl(forms, owner, dataMgr, dialog, name, pageName)
    {
    }
    LRESULT OnCommand(CMsgInfo& msg) override;
};

class CCheckBox_AddCustomForm : public CCustomFormCtrl<CCheckBox, CCstHandler_AddCustomForm> {
public:
    CCheckBox_AddCustomForm(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                            int textKind, CForm* forms)
        : CCustomFormCtrl(forms, owner, dataMgr, dialog, name, textKind)
    {
    }
    LRESULT OnCommand(CMsgInfo& msg) override;
};

class CCheckBox_ShareCustomForm : public CCustomFormCtrl<CCheckBox, CCstHandler_ShareCustomForm> {
public:
    CCheckBox_ShareCustomForm(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                              int textKind, CForm* forms)
        : CCustomFormCtrl(forms, owner, dataMgr, dialog, name, textKind)
    {
    }
};

// The form's name: not empty, within the feature's length limits, not
// beginning with a space and without a backslash (a local form is one
// registry key per name); message 96 otherwise.
class CEditBox_CustomFormName : public CEditBoxMBCS {
public:
    using CEditBoxMBCS::CEditBoxMBCS;
    LRESULT OnCommand(CMsgInfo& msg) override;
    // Every change of the text reaches "CustomFormName" at once.
    bool OnChange(CMsgInfo& msg) override;
    // What the user is typing is not overwritten by a refresh.
    void ShowValue() override;
    bool IsValidText(const std::u16string& text) override;
    void ShowInputError() override;
    static bool IsValidFormName(const std::u16string& name);
};

// The size text of the selected form ("CustomFormSizeInfo").
class CStaticText_FormSizeInfo : public CStaticText {
public:
    CStaticText_FormSizeInfo(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                             const std::string& pageName, int textKind, CForm* forms)
        : CStaticText(owner, dataMgr, dialog, name, pageName, textKind), forms_(forms)
    {
    }
    int Refresh() override;
    CForm* GetForms() const { return forms_; }

private:
    CForm* forms_;
};

// Printer properties show no OK button and a Cancel captioned by text 4008.
class CButton_CustomFormOK : public CButton {
public:
    using CButton::CButton;
    bool Initialize(CToolTip* toolTip) override;
};

class CButton_CustomFormCancel : public CButton {
public:
    using CButton::CButton;
    const std::u16string& GetValueText() override;

private:
    std::u16string savedText_;
};

}  // namespace Kvpf
