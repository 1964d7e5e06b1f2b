// The display for a layout name: the class of its own that a known tab,
// dialog or page name selects, otherwise the generic display of the kind the
// layout gives the name, otherwise none. The new display belongs to the
// caller.
#pragma once

#include <string>

#include "win/types.h"

namespace Kvpf {

class CDspBase;
class CDspDlg;
class CDspPropPage;
class CDspTab;
class CSystemUIInfo;
class IDataMgr;

class CDspCreator {
public:
    virtual ~CDspCreator() = default;

    // A tab: a CDspTab, or one of the tree tabs (initialised already).
    CDspBase* CreateTab(CSystemUIInfo* owner, IDataMgr* dataMgr, BYTE canChange, const std::string& name);
    CDspDlg* CreateDlg(CSystemUIInfo* owner, IDataMgr* dataMgr, BYTE canChange, const std::string& name);
};

CDspPropPage* CreatePropPageByName(CSystemUIInfo* owner, IDataMgr* dataMgr, BYTE canChange,
                                   const std::string& name);

}  // namespace Kvpf
