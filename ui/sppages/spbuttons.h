// The buttons and pictures around the special-pages summary list: Edit,
// Delete, Delete All, the two move buttons, Undo, the three Add buttons and
// pictures, and Help. Each enables itself from a question to the model of
// key 0, acts through the model, records the operation code, writes the
// changed list back to "SpecialPagesSummary" at once (the store step) and
// asks the page for a refresh so that the list and every button follow.
#pragma once

#include <string>

#include "controls/bitmapctrl.h"
#include "controls/button.h"

namespace Kvpf {

class CButton_SP_Edit : public CButton_DOT {
public:
    using CButton_DOT::CButton_DOT;
    LRESULT OnCommand(CMsgInfo& msg) override;
    void OpenDialogAction(const std::string& dialogName) override;
    // Why the list leaves the button nothing to act on.
    DWORD OwnDimming() override;
};

class CButton_SP_Delete : public CButton {
public:
    using CButton::CButton;
    LRESULT OnCommand(CMsgInfo& msg) override;
    // Why the list leaves the button nothing to act on.
    DWORD OwnDimming() override;
};

class CButton_SP_DeleteAll : public CButton {
public:
    using CButton::CButton;
    LRESULT OnCommand(CMsgInfo& msg) override;
    // Why the list leaves the button nothing to act on.
    DWORD OwnDimming() override;
};

class CButton_SP_Undo : public CButton {
public:
    using CButton::CButton;
    void Update() override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    // Dimmed while there is nothing to undo.
    DWORD OwnDimming() override;
};

// Opens its own Add dialog and records add code 1, 2 or 3.
class CButton_SP_Add : public CButton {
public:
    CButton_SP_Add(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                   const std::string& pageName, std::int32_t operation);
    void OpenDialogAction(const std::string& dialogName) override;

protected:
    std::int32_t operation_;
};

class CButton_SP_AddCovers : public CButton_SP_Add {
public:
    CButton_SP_AddCovers(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                         const std::string& pageName);
};

class CButton_SP_AddInserts : public CButton_SP_Add {
public:
    CButton_SP_AddInserts(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                          const std::string& pageName);
    // Dimmed while the list holds as many as a job takes.
    DWORD OwnDimming() override;
};

class CButton_SP_AddExceptions : public CButton_SP_Add {
public:
    CButton_SP_AddExceptions(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                             const std::string& pageName);
    // Dimmed while the list holds as many as a job takes.
    DWORD OwnDimming() override;
};

// Takes the focus once after an undo; never changes its state.
class CButton_SP_Help : public CButton {
public:
    using CButton::CButton;
    void Update() override;

private:
    bool focusTaken_ = false;
};

// Moves the marked inserts one place toward the front (direction 0) or the
// end (1) of the list, and carries a picture with magenta transparent.
class CButton_SP_Move : public CButton {
public:
    CButton_SP_Move(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                    const std::string& pageName, int direction);

    void Update() override;
    int Refresh() override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    LRESULT WindowProc(CMsgInfo& msg) override;

    virtual LRESULT CallPreviousWindowProc(CMsgInfo& msg);
    virtual LRESULT OnPaintPicture();
    virtual void Redraw();
    virtual bool NeedsRedraw(int bits, bool valueChanged) { return bits != 0 || valueChanged; }
    virtual RECT GetRectInParent();
    virtual bool CanMove();
    virtual bool Move();
    // Draws the bitmap centred on the button, magenta transparent.
    virtual void DrawPicture(HMODULE module, int number);

    // Up is 0, down 1.
    int GetDirection() const { return direction_; }
    // Why the marks leave nothing to move.
    DWORD OwnDimming() override;
    // The picture last drawn (0 before the first).
    int LastPicture() const { return lastPicture_; }
    // The hand-over of the focus between the move buttons.
    static bool& FocusHandOver();

private:
    int direction_;
    int lastPicture_ = 0;
};

// The Add pictures: what each adds among the job's pages. Their print is
// grey while the job prints in black and white; the paper of the covers,
// inserts and exception pages keeps its colour.
class CActionBitmap_SpecialPage : public CActionBitmap {
public:
    using CActionBitmap::CActionBitmap;
    bool DrawsInGrey() override;
    bool InkInPalette() override { return true; }
};

// They open their dialog on a click (Inserts and Exceptions only while one
// more may be added).
class CActionBitmap_Covers : public CActionBitmap_SpecialPage {
public:
    using CActionBitmap_SpecialPage::CActionBitmap_SpecialPage;
    virtual void OpenDialogAction(const std::string& dialogName);
};

class CActionBitmap_Inserts : public CActionBitmap_SpecialPage {
public:
    using CActionBitmap_SpecialPage::CActionBitmap_SpecialPage;
    LRESULT OnSetCursor(CMsgInfo& msg) override;
    bool OnClickAction(CMsgInfo& msg) override;
    virtual void OpenDialogAction(const std::string& dialogName);
};

class CActionBitmap_Exceptions : public CActionBitmap_SpecialPage {
public:
    using CActionBitmap_SpecialPage::CActionBitmap_SpecialPage;
    LRESULT OnSetCursor(CMsgInfo& msg) override;
    bool OnClickAction(CMsgInfo& msg) override;
    virtual void OpenDialogAction(const std::string& dialogName);
};

}  // namespace Kvpf
