// The constraint-message creator a control hands to its display info when
// it changes a feature: messages come from the layout's "String" library
// and are owned by the control's dialog.
#pragma once

#include <memory>

#include "cstmessage.h"
#include "idatamgr.h"
#include "win/types.h"

namespace Kvpf {

inline std::unique_ptr<CCstMessageCreator> NewCtrlMessageCreator(IDataMgr& dataMgr, HWND dialog)
{
    std::u16string library;
    if (!dataMgr.LoadStringResource("String", library)) library.clear();
    return std::make_unique<CCstMessageCreator>(dataMgr, library, dialog);
}

}  // namespace Kvpf
