// The paper-size and input-tray entries of the paper popup menus. The paper
// sizes are split by one separator between the device's own sizes and the
// forms after them; the custom size shows its current dimensions and opens
// its dialog instead of being selected. A numbered tray shows the paper the
// device reports in it.
#pragma once

#include <string>

#include "controls/menu.h"

namespace Kvpf {

// The custom-size caption: the display text of "SpecifySize" (a template
// with two string placeholders) filled with "CustomPageWidth" and
// "CustomPageLength" in whole millimetres, at most 255 characters. An
// unreadable dimension shows 0.
std::u16string CustomSizeCaption(IDataMgr* dataMgr, const std::u16string& format);

class CMenuItems_PaperSize : public CMenuItems {
public:
    using CMenuItems::CMenuItems;

    bool OnSelect(UINT id) override;
    void GetItemText(std::u16string& text, DWORD option) override;
    bool HasSeparatorAfter(DWORD option) override;
    DWORD IdToIndex(DWORD offset) override;

    WORD SeparatorId() const { return separatorId_; }

private:
    // The "FormType" of option i; false when it cannot be read.
    bool ReadFormType(DWORD option, std::int32_t& type);

    WORD separatorId_ = 0;
};

class CMenuItems_InputBin : public CMenuItems {
public:
    using CMenuItems::CMenuItems;

    void GetItemText(std::u16string& text, DWORD option) override;
    // The entry of the numbered tray at `option`: its name, then " - " and
    // the loaded paper's size, feed direction, type and colour.
    void GetTrayItemText(std::u16string& text, CDspInfo& info, DWORD option);
};

}  // namespace Kvpf
