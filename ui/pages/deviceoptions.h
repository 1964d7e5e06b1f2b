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
