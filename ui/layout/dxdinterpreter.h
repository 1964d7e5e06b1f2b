// The layout interpreters: the answers about one layout entry (its children,
// the feature it is bound to, its resource references, any attribute under
// the current settings, its depth) and, for the root, the tabs and top
// levels of a property sheet and the resource libraries. "*Switch:" blocks
// are evaluated on every query against the current option of their feature,
// so each answer follows the settings as they change.
//
// Error style: Booleans and texts; an unknown resource attribute or sheet
// kind raises std::invalid_argument naming the operation.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "layout/dxdlayoutaccess.h"
#include "layout/layoutinfo.h"

namespace Kvpf {

class IDeviceModelMgr;

class CDXDInterpreter {
public:
    CDXDInterpreter(CDXDLayoutAccess* access, IDeviceModelMgr* deviceModelMgr)
        : access_(access), deviceModelMgr_(deviceModelMgr)
    {
    }
    CDXDInterpreter(const CDXDInterpreter&) = delete;
    CDXDInterpreter& operator=(const CDXDInterpreter&) = delete;
    virtual ~CDXDInterpreter() = default;

    // The names of the entry's groups and controls (levels 2 and 3).
    virtual bool EnumChildren(const CLayoutInfo& entry, std::list<std::string>& names, bool inFileOrder);
    // Attribute "Resource", "Title", "Name", "SubResource" or "FavoriteName":
    // the library file named by the reference's "RESDLL" option and the id.
    virtual bool GetResource(const CLayoutInfo& entry, const std::string& attribute, std::u16string& dllName,
                             DWORD& id);
    // "*Feature:" under the current settings.
    virtual bool GetFeature(const CLayoutInfo& entry, std::string& feature);
    // Every "*Feature:" of every branch, sorted, each once.
    virtual bool GetFeatures(const CLayoutInfo& entry, std::vector<std::string>& features);
    // The key's value under the current settings; empty when there is none.
    virtual std::string GetAttribute(const std::string& key, const CLayoutInfo& entry);
    virtual bool IsMine(const CLayoutInfo& entry) const;
    // 1 for an entry at the top of the description, one more per enclosing
    // entry.
    virtual int GetLevel(const CLayoutInfo& entry);

protected:
    bool GetAttributeValue(const DxdNodeHandle& node, const std::string& key, std::string& value);
    bool SelectCase(const DxdNodeHandle& switchNode, DxdNodeHandle& caseNode);
    bool CollectAllValues(const DxdNodeHandle& node, const std::string& key, std::vector<std::string>& values);

    CDXDLayoutAccess* access_;
    IDeviceModelMgr* deviceModelMgr_;
};

class CRootInterpreter : public CDXDInterpreter {
public:
    using CDXDInterpreter::CDXDInterpreter;

    bool IsMine(const CLayoutInfo& entry) const override;
    // The "*Name:" of every "RESDLL" option, sorted, each once.
    virtual bool EnumResourceDlls(std::list<std::string>& names);
    // Kind "String" or "Layout".
    virtual bool GetResourceDllName(const std::string& kind, std::u16string& name);
    // Every container name of the sheet's hierarchy ("DOCPROP" or
    // "DEVPROP"), sorted, each once.
    virtual bool EnumTopLevels(const std::string& sheetKind, std::list<std::string>& names);
    // The sheet's tabs in page order.
    virtual bool EnumTabs(const std::string& sheetKind, std::list<std::string>& names);

private:
    bool FindHierarchy(const std::string& sheetKind, const char* operation, DxdNodeHandle& node);
};

class CDlgInterpreter : public CDXDInterpreter {
public:
    using CDXDInterpreter::CDXDInterpreter;
    bool IsMine(const CLayoutInfo& entry) const override;
};

class CCtrlInterpreter : public CDXDInterpreter {
public:
    using CDXDInterpreter::CDXDInterpreter;
    bool IsMine(const CLayoutInfo& entry) const override;
};

}  // namespace Kvpf
