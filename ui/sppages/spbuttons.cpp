/*
 * Turns clicks on the buttons and pictures of the special-pages list into actions on the shared
 * model from SPModel(). The dimming methods ask that model whether an action is possible and
 * answer with 0 or a tip id. Dialog actions announce a pending operation, run the dialog, settle
 * the last operation and withdraw the pending one. Deletes, moves and undo change the model
 * directly and, on success, pass it to StoreSpecialPages with an operation code. The last
 * operation also steers the focus to Undo or Help, while the move buttons hand it over through a
 * flag of their own.
 */
#include "sppages/spbuttons.h"

#include <cstdlib>
#include <vector>

#include "cstmessages.h"
#include "controls/dspinfo.h"
#include "controls/printcolour.h"
#include "idatamgr.h"
#include "sppages/spdisplayinfo.h"
#include "sppages/spsummarylist.h"
#include "support/convert.h"
#include "win/gdi.h"
#include "win/images.h"
#include "win/resources.h"
#include "win/window.h"

namespace Kvpf {

namespace {

// The pictures of the disabled move buttons.
constexpr int kMoveUpDisabledPicture = 54448;
constexpr int kMoveDownDisabledPicture = 54449;

// The tips of the list's buttons where the list leaves them nothing to act
// on: an empty list, nothing marked, marks of several kinds (Edit), marks
// that cannot change places (the move buttons), nothing to undo.
constexpr DWORD kEmptyListTip = 4202;
constexpr DWORD kNothingMarkedTip = 4203;
constexpr DWORD kMixedMarksTip = 4204;
constexpr DWORD kNoMoveTip = 4205;
constexpr DWORD kNothingToUndoTip = 4206;
// The tips of the Add buttons while the list holds as many inserts, or
// exception pages, as a job takes.
constexpr DWORD kInsertsFullTip = 4213;
constexpr DWORD kExceptionsFullTip = 4214;

// Why a button that acts on the list's marks is dimmed while the model does
// not allow its action: the list is empty, nothing is marked, or the
// button's own reason; 0 while it allows it.
DWORD ListButtonDimming(bool allowed, DWORD ownTip)
{
    // The order of the tests matters: an empty list has nothing marked either, so it is asked
    // about first. When elements are marked but CanEditSelection refuses them, Edit ends up with
    // its own kMixedMarksTip.
    if (allowed) return 0;
    const CSP_ListViewDisplayInfo& model = SPModel();
    if (!model.HasElements()) return kEmptyListTip;
    return model.HasMarkedElement() ? ownTip : kNothingMarkedTip;
}

// Delete and Delete All: the Yes/No confirmation, then the model's action
// and the store step.
template <typename Action>
void ConfirmAndRun(IDataMgr* dataMgr, HWND dialog, DWORD captionId, DWORD textId, Action action)
{
    // The action runs before this function returns, so the callers' lambdas can capture msg by
    // reference.
    if (dataMgr == nullptr) return;
    CCstMessage_94 message(*dataMgr, StringLibraryOf(dataMgr), dialog);
    if (message.Show(captionId, textId) != IDYES) return;
    action();
}

// Opens an Add dialog from a button or picture and records its add code.
void RunAddDialog(CCtrlBase& control, const std::string& ownDialog, const std::string& dialogName,
                  std::int32_t operation, bool onlyWhenChanged)
{
    // A control answers for its own dialog alone; another name opens nothing and leaves both
    // operations untouched.
    if (dialogName != ownDialog) return;
    CSP_ListViewDisplayInfo& model = SPModel();
    // Remembered because the last operation may change while the dialog runs. It is put back on
    // Cancel, and on an OK without changes if onlyWhenChanged is set: cancelling an Add after a
    // move still leaves the move as the last operation.
    const std::int32_t remembered = model.GetLastOperation();
    const std::int32_t none = kSPOpNone;
    model.SetPendingOperation(&operation);
    const INT_PTR result =
        RunSPDialog(control.GetOwner(), control.GetDataMgr(), control.GetDialogWindow(), dialogName);
    if (result == IDOK && (!onlyWhenChanged || model.IsChanged()))
        model.SetLastOperation(&operation);
    else
        model.SetLastOperation(&remembered);
    model.SetPendingOperation(&none);
}

LRESULT SetHandCursorWhen(CCtrlBase& control, bool allowed)
{
    // The hand shows just where a click can work: allowed, enabled and visible. The result is 1 in
    // either case.
    HWND window = control.GetCtrlWindow();
    if (allowed && IsWindowEnabled(window) && IsWindowVisible(window)) SetCursor(LoadCursorW(nullptr, IDC_HAND));
    return 1;
}

}  // namespace

// --- Edit.

DWORD CButton_SP_Edit::OwnDimming() { return ListButtonDimming(SPModel().CanEditSelection(), kMixedMarksTip); }

LRESULT CButton_SP_Edit::OnCommand(CMsgInfo& msg)
{
    if (HIWORD(msg.wParam) != BN_CLICKED) return 0;
    std::int32_t count = 0;
    // The kind of the marked elements picks the dialog; count is needed for the call but not used.
    // An empty name opens nothing, yet the update is still posted.
    OpenDialogAction(SPEditDialogName(SPModel().GetSelectionKind(&count)));
    msg.PostUpdateMessage();
    return 1;
}

void CButton_SP_Edit::OpenDialogAction(const std::string& dialogName)
{
    if (dialogName.empty()) return;
    CSP_ListViewDisplayInfo& model = SPModel();
    const std::int32_t remembered = model.GetLastOperation();
    const std::int32_t edit = kSPOpEdit, none = kSPOpNone;
    model.SetPendingOperation(&edit);
    if (RunSPDialog(owner_, dataMgr_, dialog_, dialogName) == IDOK) {
        // An OK that changed nothing keeps the last operation.
        if (model.IsChanged()) model.SetLastOperation(&edit);
    } else {
        model.SetLastOperation(&remembered);
    }
    // Withdrawn after OK and Cancel alike: CDlgAddInserts takes a pending kSPOpEdit as the sign of
    // an edit, so the code must not outlive the dialog.
    model.SetPendingOperation(&none);
}

// --- Delete, Delete All, Undo.

DWORD CButton_SP_Delete::OwnDimming() { return ListButtonDimming(SPModel().HasMarkedElement(), kNothingMarkedTip); }

// Dimmed just for an empty list, so the tip comes from the first test in ListButtonDimming and the
// marks play no part.
DWORD CButton_SP_DeleteAll::OwnDimming() { return ListButtonDimming(SPModel().HasElements(), kEmptyListTip); }

// Does not go through ListButtonDimming, because undo can have work on an empty list, such as
// after Delete All.
DWORD CButton_SP_Undo::OwnDimming() { return SPModel().CanUndo(dataMgr_) ? 0 : kNothingToUndoTip; }

LRESULT CButton_SP_Delete::OnCommand(CMsgInfo& msg)
{
    if (HIWORD(msg.wParam) != BN_CLICKED) return 0;
    ConfirmAndRun(dataMgr_, dialog_, 4057, 4058, [&] {
        CSP_ListViewDisplayInfo& model = SPModel();
        // Nothing is stored unless the model reports a deletion. While elements remain, the focus
        // returns to this button after the confirmation box; on an emptied list it is left to
        // CButton_SP_Undo::Update, since Delete is then dimmed.
        if (model.DeleteSelectedAndSync(dataMgr_)) {
            StoreSpecialPages(model, dataMgr_, kSPOpDelete);
            if (model.HasElements()) SetFocus(ctrlWindow_);
        }
        msg.PostUpdateMessage();
    });
    return 1;
}

LRESULT CButton_SP_DeleteAll::OnCommand(CMsgInfo& msg)
{
    if (HIWORD(msg.wParam) != BN_CLICKED) return 0;
    ConfirmAndRun(dataMgr_, dialog_, 4059, 4060, [&] {
        CSP_ListViewDisplayInfo& model = SPModel();
        if (model.DeleteAllAndSync(dataMgr_)) StoreSpecialPages(model, dataMgr_, kSPOpDeleteAll);
        msg.PostUpdateMessage();
    });
    return 1;
}

// Catches the focus after a deletion that leaves the delete buttons nothing to do: a Delete that
// emptied the list, or Delete All. SetCtrlState comes first, because a window that is still
// disabled gets no keyboard input.
void CButton_SP_Undo::Update()
{
    CSP_ListViewDisplayInfo& model = SPModel();
    const DWORD state = GetCtrlState();
    SetCtrlState(state, nullptr);
    const std::int32_t last = model.GetLastOperation();
    if (state == kCtrlStateNormal &&
        ((last == kSPOpDelete && !model.HasElements()) || last == kSPOpDeleteAll))
        SetFocus(ctrlWindow_);
}

LRESULT CButton_SP_Undo::OnCommand(CMsgInfo& msg)
{
    if (HIWORD(msg.wParam) != BN_CLICKED) return 0;
    CSP_ListViewDisplayInfo& model = SPModel();
    // A successful undo is stored with kSPOpUndoDone, the code on which CButton_SP_Help::Update
    // takes the focus.
    if (model.Undo(dataMgr_)) StoreSpecialPages(model, dataMgr_, kSPOpUndoDone);
    msg.PostUpdateMessage();
    return 0;
}

// --- Add.

CButton_SP_Add::CButton_SP_Add(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                               const std::string& pageName, std::int32_t operation)
    : CButton(owner, dataMgr, dialog, name, pageName), operation_(operation)
{
}

// Ties the operation given to the constructor to its dialog. Covers pass true, so an OK that
// changes nothing is not recorded as the last operation; inserts and exceptions record every OK.
void CButton_SP_Add::OpenDialogAction(const std::string& dialogName)
{
    switch (operation_) {
    case kSPOpAddCovers: RunAddDialog(*this, "DLG_D035_AddCovers", dialogName, operation_, true); break;
    case kSPOpAddInserts: RunAddDialog(*this, "DLG_D036_AddInserts", dialogName, operation_, false); break;
    case kSPOpAddExceptions: RunAddDialog(*this, "DLG_D037_AddExceptions", dialogName, operation_, false); break;
    default: break;
    }
}

CButton_SP_AddCovers::CButton_SP_AddCovers(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                           const std::string& name, const std::string& pageName)
    : CButton_SP_Add(owner, dataMgr, dialog, name, pageName, kSPOpAddCovers)
{
}

CButton_SP_AddInserts::CButton_SP_AddInserts(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                             const std::string& name, const std::string& pageName)
    : CButton_SP_Add(owner, dataMgr, dialog, name, pageName, kSPOpAddInserts)
{
}

DWORD CButton_SP_AddInserts::OwnDimming() { return SPModel().CanAddInsert() ? 0 : kInsertsFullTip; }

CButton_SP_AddExceptions::CButton_SP_AddExceptions(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                                   const std::string& name, const std::string& pageName)
    : CButton_SP_Add(owner, dataMgr, dialog, name, pageName, kSPOpAddExceptions)
{
}

DWORD CButton_SP_AddExceptions::OwnDimming() { return SPModel().CanAddException() ? 0 : kExceptionsFullTip; }

// --- Help.

void CButton_SP_Help::Update()
{
    // focusTaken_ keeps later updates from grabbing the focus again after the same undo; a
    // different last operation resets it.
    if (SPModel().GetLastOperation() != kSPOpUndoDone) {
        focusTaken_ = false;
        return;
    }
    if (focusTaken_) return;
    SetFocus(ctrlWindow_);
    focusTaken_ = true;
}

// --- Move.

CButton_SP_Move::CButton_SP_Move(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                 const std::string& pageName, int direction)
    : CButton(owner, dataMgr, dialog, name, pageName), direction_(direction)
{
}

bool& CButton_SP_Move::FocusHandOver()
{
    // One flag shared by all move buttons: the button that can go no further sets it in OnCommand,
    // and the next usable one to run Update clears it.
    static bool handOver = false;
    return handOver;
}

bool CButton_SP_Move::CanMove()
{
    CSP_ListViewDisplayInfo& model = SPModel();
    // Direction 0 is up and 1 is down; with another value the button can never move anything and
    // stays dimmed.
    if (direction_ == 0) return model.CanMoveUp(dataMgr_);
    if (direction_ == 1) return model.CanMoveDown(dataMgr_);
    return false;
}

DWORD CButton_SP_Move::OwnDimming() { return ListButtonDimming(CanMove(), kNoMoveTip); }

bool CButton_SP_Move::Move()
{
    CSP_ListViewDisplayInfo& model = SPModel();
    if (direction_ == 0) return model.MoveSelectedUp();
    if (direction_ == 1) return model.MoveSelectedDown();
    return false;
}

void CButton_SP_Move::Update()
{
    // The two values of "*Bitmap:" are the resource module and the picture number. Without them
    // the method leaves before SetCtrlState, so neither state nor picture changes.
    const DWORD state = GetCtrlState();
    std::vector<std::string> picture;
    if (dataMgr_ == nullptr || dataMgr_->GetFeatureAttributeList(GetFeatureName(), "*Bitmap:", picture) != S_OK ||
        picture.size() < 2)
        return;
    SetCtrlState(state, nullptr);
    // Starts from the disabled picture, 54448 for up and 54449 otherwise; a usable button replaces
    // it with the number in picture[1].
    int number = direction_ == 0 ? kMoveUpDisabledPicture : kMoveDownDisabledPicture;
    if (state != kCtrlStateDisabled && state != kCtrlStateHidden) {
        // The focus passes here when the other move button can go no further.
        if (FocusHandOver()) {
            SetFocus(ctrlWindow_);
            // Cleared at once, or later updates would keep pulling the focus back here.
            FocusHandOver() = false;
        }
        // A picture number that is no whole number shows no picture.
        if (!ParseWholeNumber(picture[1], number)) number = 0;
    }
    const std::u16string module(picture[0].begin(), picture[0].end());
    DrawPicture(dataMgr_->LoadResource(module, static_cast<DWORD>(number), RT_BITMAP), number);
}

void CButton_SP_Move::DrawPicture(HMODULE module, int number)
{
    // Noted before the checks, so lastPicture_ holds the number asked for even if nothing is
    // drawn.
    lastPicture_ = number;
    if (module == nullptr || ctrlWindow_ == nullptr) return;
    LoadedBitmapLayer layer;
    if (!BuildMaskedLayer(static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(number), IMAGE_BITMAP, 0, 0, 0)),
                          layer))
        return;
    RECT client{0, 0, 0, 0};
    GetClientRect(ctrlWindow_, &client);
    // Centres the picture: a client width of 40 and a picture width of 24 give x = 8. A picture
    // wider than the button starts at a negative x and is cut on both sides.
    const int x = (client.right - client.left - layer.width) / 2;
    const int y = (client.bottom - client.top - layer.height) / 2;
    if (HDC dc = GetDC(ctrlWindow_)) {
        // The order of the two steps makes the transparency. Where the mask is white, the OR turns
        // a pixel to 0xFF and the AND leaves the image's value, say 0x80. Where the mask is black
        // and the image white, a background of 0x40 passes both steps unchanged. Swapped, the OR
        // would whiten the picture.
        BitBlt(dc, x, y, layer.width, layer.height, layer.maskDc, 0, 0, SRCPAINT);
        BitBlt(dc, x, y, layer.width, layer.height, layer.imageDc, 0, 0, SRCAND);
        ReleaseDC(ctrlWindow_, dc);
    }
    FreeMaskedLayer(layer);
}

// The picture is not drawn here: Redraw invalidates the area, and the WM_PAINT that follows
// reaches Update by way of OnPaintPicture. Without dspInfo_ the value counts as unchanged.
int CButton_SP_Move::Refresh()
{
    const int bits = GetDisplayState();
    const bool valueChanged = dspInfo_ != nullptr && dspInfo_->UpdateValue();
    CButton::OnUpdate(bits, valueChanged);
    if (NeedsRedraw(bits, valueChanged)) Redraw();
    return 0;
}

LRESULT CButton_SP_Move::OnCommand(CMsgInfo& msg)
{
    if (HIWORD(msg.wParam) != BN_CLICKED) return 0;
    // Asked again at the click, since the list may have changed after the button was last updated.
    if (!CanMove()) return 0;
    if (Move()) {
        StoreSpecialPages(SPModel(), dataMgr_, kSPOpMove);
        // Asked on the new order, after the move. If this button can go no further and holds the
        // focus, the other one takes it in its next Update; a focus that lies elsewhere is not
        // pulled away.
        if (!CanMove() && GetFocus() == ctrlWindow_) FocusHandOver() = true;
    }
    msg.PostUpdateMessage();
    return 0;
}

LRESULT CButton_SP_Move::CallPreviousWindowProc(CMsgInfo& msg)
{
    if (savedProc_ == nullptr) return E_FAIL;
    return CallWindowProcW(savedProc_, ctrlWindow_, msg.message, msg.wParam, msg.lParam);
}

LRESULT CButton_SP_Move::WindowProc(CMsgInfo& msg)
{
    // The previous procedure goes first, so the button paints itself and the picture lands on top;
    // drawn earlier, the picture would be painted over.
    const LRESULT result = CallPreviousWindowProc(msg);
    if (msg.message == WM_PAINT) OnPaintPicture();
    return result;
}

LRESULT CButton_SP_Move::OnPaintPicture()
{
    std::vector<std::string> picture;
    const std::string feature = GetFeatureName();
    bool found = dataMgr_ != nullptr && dataMgr_->GetFeatureAttributeList(feature, "*Bitmap:", picture) == S_OK;
    if (!found && dataMgr_ != nullptr) {
        std::string option;
        found = dataMgr_->GetOptionA(feature, option) == S_OK &&
                dataMgr_->GetOptionAttributeList(feature, option, "*Bitmap:", picture) == S_OK;
    }
    if (!found) return 0;
    // Painting goes through Update, so the state is worked out afresh and a waiting focus
    // hand-over can be taken during WM_PAINT.
    Update();
    return 1;
}

RECT CButton_SP_Move::GetRectInParent()
{
    // GetWindowRect answers in screen coordinates, while RedrawWindow on the dialog expects the
    // dialog's client coordinates.
    RECT rect{0, 0, 0, 0};
    GetWindowRect(ctrlWindow_, &rect);
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ScreenToClient(dialog_, &corners[0]);
    ScreenToClient(dialog_, &corners[1]);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void CButton_SP_Move::Redraw()
{
    const RECT rect = GetRectInParent();
    // The dialog's area is erased, not just the button redrawn: the picture is combined with the
    // pixels already there, so an old one has to be wiped first.
    RedrawWindow(dialog_, &rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

// --- Pictures.

bool CActionBitmap_SpecialPage::DrawsInGrey() { return !PrintsInColour(dataMgr_); }

// Runs the same sequence as CButton_SP_AddCovers, so picture and button record the operation
// alike.
void CActionBitmap_Covers::OpenDialogAction(const std::string& dialogName)
{
    RunAddDialog(*this, "DLG_D035_AddCovers", dialogName, kSPOpAddCovers, true);
}

LRESULT CActionBitmap_Inserts::OnSetCursor(CMsgInfo&)
{
    // A full list withholds the hand cursor, matching the refusal in OnClickAction.
    return SetHandCursorWhen(*this, SPModel().CanAddInsert());
}

bool CActionBitmap_Inserts::OnClickAction(CMsgInfo& msg)
{
    // Asks the same question that dims CButton_SP_AddInserts, so picture and button stop taking
    // inserts together. The false ends the click before the base sees it.
    if (!SPModel().CanAddInsert()) return false;
    return CActionBitmap::OnClickAction(msg);
}

void CActionBitmap_Inserts::OpenDialogAction(const std::string& dialogName)
{
    RunAddDialog(*this, "DLG_D036_AddInserts", dialogName, kSPOpAddInserts, false);
}

LRESULT CActionBitmap_Exceptions::OnSetCursor(CMsgInfo&)
{
    return SetHandCursorWhen(*this, SPModel().CanAddException());
}

bool CActionBitmap_Exceptions::OnClickAction(CMsgInfo& msg)
{
    // The limit here is that of the exception pages, so a list full of inserts does not by itself
    // block this picture.
    if (!SPModel().CanAddException()) return false;
    return CActionBitmap::OnClickAction(msg);
}

void CActionBitmap_Exceptions::OpenDialogAction(const std::string& dialogName)
{
    // With false, an OK becomes the last operation even when the model reports no change, as with
    // the button.
    RunAddDialog(*this, "DLG_D037_AddExceptions", dialogName, kSPOpAddExceptions, false);
}

}  // namespace Kvpf
