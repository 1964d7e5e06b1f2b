// The read-only summary boxes of the tabs (paper, finishing, watermark,
// image shift, special pages): another part of the user interface composes
// their text (its Refresh) and names the popup menu the box opens when it
// receives the focus (GetSummaryMenuName). The box never keeps the focus and
// never shows the edit control's own context menu.
#pragma once

#include <string>

#include "controls/ctrlbase.h"
#include "controls/editbox.h"

namespace Kvpf {

// Answers the right mouse button and the context-menu request itself, so
// the edit control's menu never opens.
class CSubClass_Summary : public CSubClassBase {
public:
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CEditBox_Summary : public CEditBox {
public:
    using CEditBox::CEditBox;
    ~CEditBox_Summary() override;

    int EndUpdate() override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    // Window text on the window colour, as an entry field looks.
    LRESULT OnCtlColorStatic(CMsgInfo& msg) override;
    bool Validate() override { return true; }

    // Opens the named menu at the box; nothing for an empty name. True when
    // a name was given (a refresh then follows, whatever the menu did).
    virtual bool OpenSummaryMenu(const std::string& menuName, CMsgInfo& msg);
    virtual std::string GetSummaryMenuName() { return {}; }

    // Every line feed becomes a carriage return and line feed.
    static std::u16string ConvertLineBreaks(const std::u16string& text);

protected:
    // The command id of the menu's first entry.
    WORD menuFirstId_ = 1;

private:
    CSubClass_Summary subclass_;
};

}  // namespace Kvpf
