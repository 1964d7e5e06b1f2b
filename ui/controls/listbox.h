// The owner-drawn list box of a pick-one feature: the options not hidden,
// in option order, each with its display text and, for an option the
// constraints mark with a warning (state 4), the small warning icon.
// Choosing a line selects its option under the constraints.
#pragma once

#include "controls/ctrlbase.h"
#include "win/gdi.h"

namespace Kvpf {

class CListBox : public CCtrlBase {
public:
    CListBox(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int textKind);

    int EndUpdate() override { return Refresh(); }
    LRESULT OnCommand(CMsgInfo& msg) override;
    LRESULT OnDrawItem(CMsgInfo& msg) override;
    void ShowValue() override;
    void OnUpdate(int bits, bool valueChanged) override;

    virtual LRESULT OnSelChange(CMsgInfo& msg);
    // Selected lines in the highlight colours; the previous text and
    // background colours are returned through the arguments.
    virtual void SetItemTextColor(const DRAWITEMSTRUCT& item, COLORREF& oldText, COLORREF& oldBack);
    virtual void FillItemBackground(const DRAWITEMSTRUCT& item);
    virtual void DrawItemIcon(const DRAWITEMSTRUCT& item, DWORD option);
    virtual void DrawItemText(const DRAWITEMSTRUCT& item, DWORD option);
    virtual void SetItemHeight();

private:
    std::u16string LineText(DWORD option);

    HICON warningIcon_ = nullptr;
};

}  // namespace Kvpf
