// The layout of tabs and dialogs as the data manager reaches it: the
// resource libraries the layout offers, the top levels and tabs of the
// property sheets, the layout entries by name with their features, types,
// attribute ids and levels. The user-interface host implements it over the
// description's layout part.
//
// Error style: Booleans and values. An operation given a layout name that no
// layout node bears raises std::invalid_argument whose text names the
// operation (such as "CLayoutHandler::GetResource()"), except
// EnumLayoutFeatures, which answers false.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "win/types.h"

namespace Kvpf {

class ILayoutHandler {
public:
    virtual ~ILayoutHandler() = default;

    // The "*Name:" values of the resource-library options, sorted, unique.
    virtual bool EnumResourceDllNames(std::list<std::string>& names) = 0;
    // The resource-library name of the key ("String").
    virtual bool LoadStringResource(const std::string& kind, std::u16string& libraryName) = 0;
    // The entries of the top level ("DOCPROP" or "DEVPROP").
    virtual bool EnumTopLevels(const std::string& sheetKind, std::list<std::string>& names) = 0;
    virtual bool EnumTabs(const std::string& sheetKind, std::list<std::string>& names) = 0;
    // The entries that bear the name; sorted and unique when asked.
    virtual bool EnumLayoutUnique(const std::string& name, std::list<std::string>& names, bool removeDuplicates) = 0;
    // The child layouts of the named node.
    virtual bool EnumLayout(const std::string& name, std::list<std::string>& names, bool inFileOrder) = 0;
    virtual bool GetLayoutResource(const std::string& name, const std::string& attribute,
                                   std::u16string& libraryName, DWORD& id) = 0;
    virtual bool GetLayoutFeature(const std::string& name, std::string& feature) = 0;
    // The "*Feature:" values of the node and its descendants, sorted, unique.
    virtual bool EnumLayoutFeatures(const std::string& name, std::vector<std::string>& features) = 0;
    virtual int GetLayoutTypeID(const std::string& name) = 0;
    virtual std::string GetLayoutAttrID(const std::string& attribute, const std::string& name) = 0;
    virtual int GetLayoutLevel(const std::string& name) = 0;
};

}  // namespace Kvpf
