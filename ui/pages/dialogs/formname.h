// The form file names of the background-form dialog
// ("DLG_D047_CreateBackgroundForm", the form to create) and the form-overlay
// dialog (the form to print with), also on the watermark tab. A name is
// kept as two settings: "FormFolder" (drive and folder with the closing
// separator) and the file name without its extension ("FormName" or
// "FormOverlayName"). The browse buttons fill both from the Open dialog
// and ask again while the chosen path breaks the description's length or
// character limits (message 48); a refused path stores nothing.
//
// Error style: Booleans; nothing throws.
#pragma once

#include <string>

#include "controls/button.h"
#include "controls/editbox.h"

namespace Kvpf {

// The text before the last "." (the whole text when it has none).
std::u16string WithoutExtension(const std::u16string& fileName);

class CButton_BrowseForm : public CButton {
public:
    using CButton::CButton;

    // A click browses, then the dialog refreshes.
    LRESULT OnCommand(CMsgInfo& msg) override;
    virtual void Browse(CMsgInfo& msg);
    // Folder within "FormFolder"'s "*MaxLength:", name within its feature's
    // "*MaxLength:" and character rules; both empty passes.
    virtual bool IsPathLengthValid(const std::u16string& folder, const std::u16string& name);

    // "FormName" for "BTN_D047_Browse", "FormOverlayName" for
    // "BTN_D053_Browse", empty for any other entry.
    std::string GetNameFeature();
};

// The name of the form to create: empty is accepted whatever the minimum
// length; a refused text shows message 41.
class CEditBox_FormName : public CEditBoxSBCS {
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    bool IsValidText(const std::u16string& text) override;
    void ShowInputError() override;
};

// The name of the form to print with: stored as typed when the box loses
// the focus; the length rule applies when the dialog is confirmed
// (message 05).
class CEditBox_FormOverlayName : public CEditBoxSBCS {
public:
    using CEditBoxSBCS::CEditBoxSBCS;
    bool OnKillFocus(CMsgInfo& msg) override;
    void ShowInputError() override;
};

}  // namespace Kvpf
