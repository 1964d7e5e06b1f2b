// The watermark tab's button that opens the security-marking product's
// settings dialog. It holds a link handler for the sheet's printer and
// device model while it lives, and is hidden when the link is not enabled.
#pragma once

#include <memory>
#include <string>

#include "controls/button.h"
#include "ddm/glbhandler.h"

namespace Kvpf {

class CButton_OpenGlimsureSettings : public CButton {
public:
    CButton_OpenGlimsureSettings(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                 const std::string& pageName);
    ~CButton_OpenGlimsureSettings() override;

    // Any state but hidden (7) becomes hidden when the link is not enabled.
    void SetCtrlState(DWORD state, HWND window) override;
    LRESULT OnCommand(CMsgInfo& msg) override;
    // The product's dialog; an accepted one posts the deferred refresh.
    // Always 1.
    virtual LRESULT OnClicked(CMsgInfo& msg);

    CGlbHandler* Handler() const { return handler_.get(); }

private:
    std::unique_ptr<CGlbHandler> handler_;
};

}  // namespace Kvpf
