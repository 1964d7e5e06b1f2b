// The layout of tabs and dialogs as the data manager reaches it: the
// resource libraries the layout offers, the top levels and tabs of the
// property sheets, the layout entries by name with their features, types,
// attribute ids and levels. The user-interface host implements it over the
// description's layout part.
//
// Error style: Booleans and values. An operation given a layout name that no
// layout entry bears raises std::invalid_argument whose text names the
// operation ("CLayoutHandler::GetInterpreter()",
// "CLayoutHandler::GetLayoutTypeID()"); so does a sheet kind other than
// "DOCPROP" or "DEVPROP" and an unknown resource attribute.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "win/types.h"

namespace Kvpf {

class CDeviceDescription_PlugIn;
class IDeviceModelMgr;

class ILayoutHandler {
public:
    virtual ~ILayoutHandler() = default;

    // Indexes the description's layout part; before any other call.
    virtual bool Initialize(CDeviceDescription_PlugIn* description, IDeviceModelMgr* deviceModelMgr) = 0;
    // The "*Name:" values of the resource-library options, sorted, unique.
    virtual bool EnumResourceDlls(std::list<std::string>& names) = 0;
    // The resource-library name of the kind ("String" or "Layout").
    virtual bool GetResourceDllName(const std::string& kind, std::u16string& libraryName) = 0;
    // The entries of the top level ("DOCPROP" or "DEVPROP").
    virtual bool EnumTopLevels(const std::string& sheetKind, std::list<std::string>& names) = 0;
    virtual bool EnumTabs(const std::string& sheetKind, std::list<std::string>& names) = 0;
    // The entries that bear the name; sorted and unique when asked.
    virtual bool EnumLayoutUnique(const std::string& name, std::list<std::string>& names, bool removeDuplicates) = 0;
    // The child layouts of the named node.
    virtual bool EnumLayout(const std::string& name, std::list<std::string>& names, bool inFileOrder) = 0;
    virtual bool GetResource(const std::string& name, const std::string& attribute, std::u16string& libraryName,
                             DWORD& id) = 0;
    // The "*Feature:" value under the current settings.
    virtual bool GetFeature(const std::string& name, std::string& feature) = 0;
    // Every feature the entry may be bound to in any branch, sorted, unique.
    virtual bool GetFeatures(const std::string& name, std::vector<std::string>& features) = 0;
    virtual int GetLayoutTypeID(const std::string& name) = 0;
    virtual std::string GetLayoutAttrID(const std::string& attribute, const std::string& name) = 0;
    virtual int GetLayoutLevel(const std::string& name) = 0;
};

}  // namespace Kvpf
