// Radio-button groups: the options of a pick-one feature, one button per
// option node of the group in layout order (record n belongs to option n).
// The group's own "Resource" item (its box or caption) is the control
// window; each button has its own help topic, falling back to the group's.
#pragma once

#include <string>
#include <vector>

#include "controls/ctrlbase.h"

namespace Kvpf {

class CRadioButtons : public CCtrlBase {
public:
    struct RadioRecord {
        HWND window = nullptr;
        int id = 0;
        std::string helpTopic;
    };

    using CCtrlBase::CCtrlBase;

    bool Initialize(CToolTip* toolTip) override;
    void Update() override;
    bool IsCtrlID(int id) override;
    bool IsCtrlWindow(HWND window) override;
    int EndUpdate() override { return Refresh(); }
    LRESULT OnCommand(CMsgInfo& msg) override;
    LRESULT OnToolTipText(CMsgInfo& msg) override;
    void InitCtrl(int bits, bool valueChanged) override;
    void ShowValue() override;
    void GetHelpTopic(std::string& topic, CMsgInfo* msg) override;

    const std::vector<RadioRecord>& GetRadioList() const { return radios_; }

protected:
    // The button window of each option node (null where a node has none).
    std::vector<HWND> FindButtons();
    // The state of record n from the feature's and option n's states.
    DWORD GetRadioState(std::size_t index);
    // Each button as a tool of the tip, and its area of the dialog too,
    // which answers while the button is dimmed.
    void AddButtonTools(CToolTip* toolTip);
    void HideAllButtons();

    std::vector<RadioRecord> radios_;
};

class CRadioButtons_withGroupBox : public CRadioButtons {
public:
    using CRadioButtons::CRadioButtons;
};

// The unit selector of a page: "Units" starts at the description's default
// each time the page is built, and every refresh shows the value.
class CRadioButtons_Units : public CRadioButtons {
public:
    using CRadioButtons::CRadioButtons;

    bool Initialize(CToolTip* toolTip) override;
    void OnUpdate(int bits, bool valueChanged) override;
};

}  // namespace Kvpf
