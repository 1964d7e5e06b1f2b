// The device-option controls: the installable-options group of the
// Configuration tab (the list of installed options, the product name, the
// settings-to-change combo box and the defaults button) and the
// bidirectional-communication dialog (the button and the "On" radio button
// that read the configuration from the device, and the box that shows the
// outcome). A change made by hand clears "NetworkAddress": the settings no
// longer claim to come from a device.
#pragma once

#include <string>

#include "controls/button.h"
#include "controls/combobox.h"
#include "controls/editbox.h"
#include "controls/listbox.h"
#include "controls/radiobutton.h"
#include "controls/dlgclasses/buttons.h"
#include "controls/dlgclasses/radios.h"
#include "controls/statictext.h"

namespace Kvpf {

class CSystemUIInfo;

// The item id of the "On" button of the bidirectional-communication group.
inline constexpr int kBiDirectionalOnItem = 30096;

class CListBox_OptionList : public CListBox {
public:
    using CListBox::CListBox;

    LRESULT OnCommand(CMsgInfo& msg) override;
    // Two columns: the installable option's name in the left half, the
    // current option of the feature it names in the right half, each on one
    // line, vertically centred and cut with an ellipsis.
    void DrawItemText(const DRAWITEMSTRUCT& item, DWORD option) override;
    // Steps the selected row's option to the next one the constraints allow.
    virtual void OnDoubleClick(CMsgInfo& msg);
    // The row's texts: the option's display name without surrounding blanks,
    // and the display name of the current option of the feature it names.
    virtual void GetItemTexts(DWORD option, std::u16string& left, std::u16string& right);
    // The selected row's tip: what its note says, else its two texts.
    LRESULT OnToolTipText(CMsgInfo& msg) override;

    // What a row says of its setting beyond its value: why it cannot be
    // changed here (the printer's profile or the administrator locks it, or
    // the other installed options dim it), with the caption of the box a
    // double-click shows; or, without a caption, the description of an
    // option that no setting depends on. Empty when there is nothing to say.
    struct RowNote {
        std::u16string text;
        DWORD caption = 0;
    };
    virtual RowNote GetRowNote(const std::string& option, const std::u16string& name);

private:
    // The option keyword of the selected row (the feature it names); false
    // when no row is selected.
    bool SelectedRow(std::string& option, DWORD& index);
};

class CStaticText_ProductName : public CStaticText {
public:
    using CStaticText::CStaticText;

    // The printer's driver name, not the description's model name.
    int Refresh() override;
};

class CComboBox_SettingsToChange : public CComboBox {
public:
    using CComboBox::CComboBox;

    LRESULT OnCommand(CMsgInfo& msg) override;
    void OnUpdate(int bits, bool valueChanged) override;
};

class CButton_DefaultOptions : public CButton {
public:
    using CButton::CButton;

    void ExecuteDefaultCommand() override;
};

class CButton_GetprinterInfomation : public CButton_KeepsStateUnrestricted {
public:
    using CButton_KeepsStateUnrestricted::CButton_KeepsStateUnrestricted;

    LRESULT OnCommand(CMsgInfo& msg) override;
};

class CRadioButtons_BiDirectionalCommunication : public CRadioButtons_Option {
public:
    using CRadioButtons_Option::CRadioButtons_Option;

    LRESULT OnCommand(CMsgInfo& msg) override;
    virtual bool IsButtonChecked(const std::string& entry);
    virtual void RetrieveDeviceInformation();
};

// The result of a retrieval from the device: it keeps its state on a
// display whose user may not change settings, since it changes none.
class CEdit_ADCResult : public CEditBox {
public:
    using CEditBox::CEditBox;
    DWORD GetRestrictedState(DWORD state) override { return state; }

    // An outcome is never shown from an earlier visit.
    int EndUpdate() override;
};


}  // namespace Kvpf
