// The fax tab's phone-book button: it opens the fax helper library's phone
// book for the user's own phone-book folder. Without the library, its help
// file or a folder the click does nothing beyond the ordinary button.
#pragma once

#include <memory>
#include <string>

#include "controls/button.h"
#include "devinfo/faxproxy.h"

namespace Kvpf {

class CButton_FaxExeTool : public CButton_DOT {
public:
    CButton_FaxExeTool(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                       const std::string& pageName);
    ~CButton_FaxExeTool() override;

    LRESULT OnCommand(CMsgInfo& msg) override;

private:
    // Loaded with the button, freed with it.
    std::unique_ptr<CDFaxHandlerProxy> proxy_;
};

}  // namespace Kvpf
