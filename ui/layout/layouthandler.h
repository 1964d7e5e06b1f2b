// The index of the description's layout part: every named tab, dialog,
// property sheet and page, menu, tree, group and control, and the hierarchy
// of the two property sheets ("DOCPROP", "DEVPROP"). Every question the user
// interface asks about the layout is answered here, through the interpreter
// that takes the entry's kind.
//
// Error style: as ILayoutHandler: Booleans and values; a name that is not in
// the index raises std::invalid_argument naming the operation. Built and used
// on one thread; read-only after Initialize.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "ilayouthandler.h"
#include "layout/dxdinterpreter.h"
#include "layout/dxdlayoutaccess.h"
#include "layout/layoutinfo.h"

namespace Kvpf {

struct LayoutHierarchyEntry {
    std::string name;
    std::string parentName;  // "Root" for the first level
    std::int32_t sheetKind;  // 1 "DOCPROP", 2 "DEVPROP"
};

class CLayoutHandler : public ILayoutHandler {
public:
    CLayoutHandler();
    CLayoutHandler(const CLayoutHandler&) = delete;
    CLayoutHandler& operator=(const CLayoutHandler&) = delete;
    ~CLayoutHandler() override;

    bool Initialize(CDeviceDescription_PlugIn* description, IDeviceModelMgr* deviceModelMgr) override;
    bool EnumResourceDlls(std::list<std::string>& names) override;
    bool GetResourceDllName(const std::string& kind, std::u16string& libraryName) override;
    bool EnumTopLevels(const std::string& sheetKind, std::list<std::string>& names) override;
    bool EnumTabs(const std::string& sheetKind, std::list<std::string>& names) override;
    // The names below the name in the sheets' hierarchy, each parent before
    // its children; with sort the whole list is then sorted and made unique.
    bool EnumLayoutUnique(const std::string& name, std::list<std::string>& names, bool sort) override;
    bool EnumLayout(const std::string& name, std::list<std::string>& names, bool inFileOrder) override;
    bool GetResource(const std::string& name, const std::string& attribute, std::u16string& libraryName,
                     DWORD& id) override;
    bool GetFeature(const std::string& name, std::string& feature) override;
    bool GetFeatures(const std::string& name, std::vector<std::string>& features) override;
    int GetLayoutTypeID(const std::string& name) override;
    std::string GetLayoutAttrID(const std::string& attribute, const std::string& name) override;
    int GetLayoutLevel(const std::string& name) override;
    // Depth-first descendants of the name in the hierarchy. A name is
    // expanded once, so a layout that names itself (or an ancestor) as its
    // parent ends.
    bool FindLayoutsByName(const std::string& name, std::list<std::string>& names);

    const std::vector<LayoutHierarchyEntry>& GetHierarchy() const { return hierarchy_; }
    // The names of the entries of the first level (tabs, dialogs, sheets),
    // those outside the hierarchy included, in name order.
    std::vector<std::string> GetTopLevelNames() const;

private:
    struct Interpreted {
        CDXDInterpreter* interpreter;
        const CLayoutInfo* entry;
    };
    Interpreted GetInterpreter(const std::string& name);
    void CreateLayoutInfos(const CLayoutInfo* parent, int level, std::vector<std::unique_ptr<CLayoutInfo>>& work);
    void BuildLayoutMap();
    void LoadHierarchy();
    void LoadHierarchyLevel(const DxdNodeHandle& node, const char* sheetName, std::int32_t sheetKind,
                            const std::string& parentName, std::unordered_set<std::uint64_t>& loaded);
    void FindLayoutsByName(const std::string& name, std::list<std::string>& names, std::set<std::string>& expanded);

    std::unique_ptr<CDXDLayoutAccess> access_;
    std::unique_ptr<CRootInterpreter> rootInterpreter_;
    std::unique_ptr<CDlgInterpreter> dlgInterpreter_;
    std::unique_ptr<CCtrlInterpreter> ctrlInterpreter_;
    // Every entry made, the first of each name in the map. An entry whose
    // name came earlier is kept too: entries indexed below it point to it
    // as their parent.
    std::vector<std::unique_ptr<CLayoutInfo>> entries_;
    std::map<std::string, const CLayoutInfo*> layoutMap_;
    std::vector<LayoutHierarchyEntry> hierarchy_;
};

}  // namespace Kvpf
