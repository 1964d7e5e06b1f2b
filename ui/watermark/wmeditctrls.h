// The controls of the watermark edit dialog ("DLG_D026_EditWatermark"):
// the name and text boxes, the anchor radio buttons, the colour, font and
// bitmap buttons that open the common dialogs, and the Defaults button.
// Every control writes its setting at once, so the other controls and the
// preview follow each change.
//
// Error style: as their bases (Booleans, LRESULT of the message handlers);
// a cancelled or failed common dialog changes nothing.
#pragma once

#include <memory>
#include <string>

#include "controls/button.h"
#include "controls/editbox.h"
#include "controls/radiobutton.h"

namespace Kvpf {

class CWaterMarkList;
class GDIInfo;

// Set by the bitmap button after its file dialog: the next press or move
// of the mouse over the preview is the end of the dialog's double click,
// not the start of a drag.
extern bool g_skipNextPreviewPress;

// The name and text boxes: every text is stored as typed; on leaving the
// box and on OK a text outside the length limits, or one made only of white
// space, is refused with message 96.
class CEditBox_WmName : public CEditBoxMBCS {
public:
    using CEditBoxMBCS::CEditBoxMBCS;

    bool OnChange(CMsgInfo& msg) override;
    bool OnKillFocus(CMsgInfo& msg) override;
    bool IsValidText(const std::u16string& text) override;
    // No character-code check: any character may name a watermark.
    bool IsValidChars(const std::u16string&) override { return true; }
    void ShowInputError() override;
};

// Choosing another anchor starts from zero offsets.
class CRadioButtons_WmPosition : public CRadioButtons {
public:
    using CRadioButtons::CRadioButtons;

    LRESULT OnCommand(CMsgInfo& msg) override;
};

// The buttons that run a common dialog for their setting, then refresh the
// dialog.
class CButton_WatermarkChooser : public CButton {
public:
    using CButton::CButton;

    LRESULT OnCommand(CMsgInfo& msg) override;
    const std::u16string& GetValueText() override;
    virtual void RunCommonDialog() = 0;
};

// "wmColor" through the colour dialog.
class CButton_OpenStampColor : public CButton_WatermarkChooser {
public:
    using CButton_WatermarkChooser::CButton_WatermarkChooser;

    void RunCommonDialog() override;
};

// "wmLogfont" through the font dialog: sizes in points in the setting, in
// screen pixels in the dialog.
class CButton_OpenStampFont : public CButton_WatermarkChooser {
public:
    CButton_OpenStampFont(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                          const std::string& pageName);
    ~CButton_OpenStampFont() override;

    void RunCommonDialog() override;
    // The stored font with its sizes in screen pixels; false when unreadable.
    virtual bool ReadLogFont(LOGFONTW& font);
    // The font with its sizes back in points.
    virtual bool StoreLogFont(LOGFONTW font);

private:
    std::unique_ptr<GDIInfo> screen_;
};

// "wmBitmap" through the open-file dialog.
class CButton_OpenSelectBitmap : public CButton_WatermarkChooser {
public:
    using CButton_WatermarkChooser::CButton_WatermarkChooser;

    LRESULT OnCommand(CMsgInfo& msg) override;
    void RunCommonDialog() override;
};

// Defaults of the edit dialog: a new watermark (or one edited from a
// user watermark) returns to the default settings named "WATERMARK"; an
// edited predefined watermark is loaded again.
class CButton_DefaultWatermark : public CButton {
public:
    CButton_DefaultWatermark(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                             const std::string& pageName);

    void ExecuteDefaultCommand() override;

private:
    CWaterMarkList* list_;
};

// Text of a string resource of the layout's "String" library; empty when
// it cannot be loaded.
std::u16string WatermarkResourceString(IDataMgr* dataMgr, DWORD id);

}  // namespace Kvpf
