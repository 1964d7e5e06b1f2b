// Owner-drawn drop-down lists of a pick-one feature's options. Each item
// shows the option's text for this control, an information or warning icon
// when the constraints mark the option, grey text when it is disabled and,
// in the iconic list, the option's own picture. Choosing an item selects
// the option through the display info under the constraints and runs its
// "*Action:".
#pragma once

#include <string>

#include "controls/ctrlbase.h"

namespace Kvpf {

class CComboBox : public CCtrlBase {
public:
    CComboBox(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);
    ~CComboBox() override;

    bool Initialize(CToolTip* toolTip) override;
    // The combo window and its drop-down list.
    bool IsCtrlWindow(HWND window) override;
    int EndUpdate() override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    LRESULT OnDrawItem(CMsgInfo& msg) override;
    void OnUpdate(int bits, bool valueChanged) override;

    virtual void OnSelChange(CMsgInfo& msg);
    virtual void SetItemTextColor(DRAWITEMSTRUCT& item);
    virtual void FillItemBackground(DRAWITEMSTRUCT& item);
    virtual void DrawItemIcons(DRAWITEMSTRUCT& item, DWORD option);
    // The constraint mark: information (option states 2, 3) or warning (4).
    virtual void DrawItemIcon(DRAWITEMSTRUCT& item, DWORD option);
    virtual void DrawOptionIcon(DRAWITEMSTRUCT&, DWORD) {}
    virtual void DrawItemText(DRAWITEMSTRUCT& item, DWORD option);
    virtual void SetItemHeights();
    virtual void AdjustConstraintIconRect(RECT&) {}
    virtual void AdjustOptionIconRect(RECT&) {}
    virtual void AdjustTextRect(RECT& rect);
    virtual int GetListItemHeight();
    // The text height at the screen's resolution; 0 without a context.
    virtual int GetItemHeight(HDC dc);
    virtual void SetToolTip(CToolTip* toolTip) { toolTip_ = toolTip; }
    virtual CToolTip* GetToolTip() { return toolTip_; }
    virtual void AddToolTip();
    virtual void UpdateToolTip();
    // The system icon, loaded once per control.
    virtual HICON LoadItemIcon(bool warning, int size);
    virtual int AdjustIconSize(int size, int itemHeight);

protected:
    // The option's display text reduced to this control's part.
    std::u16string OptionText(DWORD option);
    // The list emptied and every option not hidden added, in option order.
    void FillOptionList();
    // The tip of the box: its caption, or, while a rule overrides every
    // choice the list offers, why (OverruledChoicesReason).
    virtual std::u16string TipText();
    // Whether the list holds every option not hidden with its present text.
    bool ListTextsCurrent();
    // The selected list position's option; false for none.
    bool ItemOption(UINT itemId, DWORD& option);

    HICON warningIcon_ = nullptr;
    HICON infoIcon_ = nullptr;
    CToolTip* toolTip_ = nullptr;
    COLORREF savedText_ = 0;
    COLORREF savedBack_ = 0;
};

// The options' own pictures ("*Icon:") beside their texts, in taller items.
class CIconicComboBox : public CComboBox {
public:
    using CComboBox::CComboBox;

    void OnUpdate(int bits, bool valueChanged) override;
    void DrawItemIcons(DRAWITEMSTRUCT& item, DWORD option) override;
    void DrawOptionIcon(DRAWITEMSTRUCT& item, DWORD option) override;
    void AdjustConstraintIconRect(RECT& rect) override;
    void AdjustOptionIconRect(RECT& rect) override;
    void AdjustTextRect(RECT& rect) override;
    int GetListItemHeight() override;
};

// Stores the last child window it is given in *(HWND*)lParam and goes on,
// so EnumChildWindows leaves the last child there.
BOOL CALLBACK EnumLastChildProc(HWND window, LPARAM lParam);

}  // namespace Kvpf
