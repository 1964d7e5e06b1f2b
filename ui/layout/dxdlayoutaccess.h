// The description access that knows the layout key table: the child entries
// of a layout node by grammar level, as nodes or as names.
#pragma once

#include <list>
#include <string>

#include "dxd/dxdaccess.h"

namespace Kvpf {

class CDXDLayoutAccess : public CDXDAccess {
public:
    using CDXDAccess::CDXDAccess;

    // Appends the nodes of the child lines whose key is that of a table row
    // of the level (or, with deeper, of a deeper level), rows in table order.
    // Returns the number appended.
    virtual DWORD CollectChildNodes(const DxdNodeHandle* node, int level, std::list<DxdNodeHandle>& nodes,
                                    bool deeper);
    // The same as names. In file order, the names keep the order in which
    // their lines are written; otherwise they come grouped by row.
    virtual bool CollectChildNames(const DxdNodeHandle* node, int level, std::list<std::string>& names, bool deeper,
                                   bool inFileOrder);
};

}  // namespace Kvpf
