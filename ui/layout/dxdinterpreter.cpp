/*
 * Answers questions about layout entries by reading nodes of the device description through
 * access_. Attribute lookups try the entry's own node first and then its "*Switch:" blocks:
 * GetAttributeValue follows the branch that the current option selects, while CollectAllValues
 * gathers from the branches whatever is selected. Resource references are resolved through the
 * "RESDLL" feature to a library name and an id. The derived interpreters claim entries by their
 * kind in IsMine, and the root one also walks the layout hierarchy and lists the resource
 * libraries.
 */
#include "layout/dxdinterpreter.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "idevicemodelmgr.h"
#include "resources/resourcedllname.h"
#include "support/convert.h"

namespace Kvpf {

namespace {

constexpr const char* kSwitchKey = "*Switch:";
constexpr const char* kResourcePrefix = "RESDLL.";

// The layout's resource attributes and the keys that hold them.
struct ResourceAttributeRow {
    const char* attribute;
    const char* key;
};
constexpr ResourceAttributeRow kResourceAttributes[] = {
    {"Resource", "*Resource:"}, {"Title", "*Title:"},           {"Name", "*rcNameID:"},
    {"SubResource", "*SubResource:"}, {"FavoriteName", "*FavoriteName:"},
};

// "RESDLL.<option>.<id>": the option keyword and the id text.
bool ParseResourceReference(const std::string& value, std::string& option, std::string& idText)
{
    // The prefix may stand anywhere in the value. For "RESDLL.Main.120" start is 7 and the next
    // dot is at 11, which gives the option "Main" and the id text "120"; further dots would stay
    // in the id text.
    const std::size_t prefix = value.find(kResourcePrefix);
    if (prefix == std::string::npos) return false;
    const std::size_t start = prefix + std::char_traits<char>::length(kResourcePrefix);
    const std::size_t dot = value.find('.', start);
    if (dot == std::string::npos) return false;
    option = value.substr(start, dot - start);
    idText = value.substr(dot + 1);
    return true;
}

// Two "*Switch:" lines on one feature in one block are both found as the
// first block: it is asked once.
template <typename Container>
void DropRepeatedNodes(Container& nodes)
{
    // Nodes are told apart by their index. The first occurrence stays in its place, because
    // GetAttributeValue takes the first switch that yields a value.
    std::unordered_set<std::uint64_t> seen;
    for (auto at = nodes.begin(); at != nodes.end();) {
        if (seen.insert(at->index).second)
            ++at;
        else
            at = nodes.erase(at);
    }
}

void SortUnique(std::list<std::string>& names)
{
    // unique drops only neighbouring duplicates, so the list has to be sorted first.
    names.sort();
    names.unique();
}

}  // namespace

bool CDXDInterpreter::EnumChildren(const CLayoutInfo& entry, std::list<std::string>& names, bool inFileOrder)
{
    return access_->CollectChildNames(&entry.GetNode(), 2, names, true, inFileOrder);
}

bool CDXDInterpreter::GetResource(const CLayoutInfo& entry, const std::string& attribute, std::u16string& dllName,
                                  DWORD& id)
{
    id = 0;
    const char* key = nullptr;
    for (const ResourceAttributeRow& row : kResourceAttributes)
        if (attribute == row.attribute) key = row.key;
    // An attribute outside the table is a caller's mistake and throws, whereas absent or malformed
    // data in the description returns false.
    if (key == nullptr) throw std::invalid_argument("CDXDInterpreter::GetResource");

    std::string value;
    // This reads the entry's own node and does not go through the "*Switch:" fallback of
    // GetAttributeValue.
    if (!access_->GetChildValue(&entry.GetNode(), key, 0, value)) return false;
    std::string option;
    std::string idText;
    if (!ParseResourceReference(value, option, idText)) return false;

    DxdNodeHandle feature;
    DxdNodeHandle optionNode;
    if (!access_->FindChild(nullptr, "*Feature:", "RESDLL", &feature)) return false;
    if (!access_->FindChild(&feature, "*Option:", option, &optionNode)) return false;
    std::string fileName;
    if (access_->GetChildValue(&optionNode, "*Name:", 0, fileName)) {
        // The library is opened from the driver folder by this name: a name
        // that leaves the folder names no library of the driver.
        std::u16string wide = Utf8ToWide(fileName);
        if (!IsPlainLibraryFileName(wide)) return false;
        dllName = std::move(wide);
    }
    std::uint32_t number = 0;
    // "RESDLL.option." without digits names resource 0.
    if (!idText.empty() && !ParseWholeNumber(idText, number)) return false;
    // The id is written only once its text has parsed, so it is 0 after every failing return.
    // dllName may already have been replaced by then, so callers must go by the return value.
    id = number;
    return true;
}

bool CDXDInterpreter::GetFeature(const CLayoutInfo& entry, std::string& feature)
{
    return GetAttributeValue(entry.GetNode(), "*Feature:", feature);
}

bool CDXDInterpreter::GetFeatures(const CLayoutInfo& entry, std::vector<std::string>& features)
{
    const bool result = CollectAllValues(entry.GetNode(), "*Feature:", features);
    // Sorting brings equal names together for unique, for instance a feature named in two branches
    // of one switch. The whole vector is sorted, so the result says nothing about the order in the
    // description.
    std::sort(features.begin(), features.end());
    features.erase(std::unique(features.begin(), features.end()), features.end());
    return result;
}

std::string CDXDInterpreter::GetAttribute(const std::string& key, const CLayoutInfo& entry)
{
    std::string value;
    // A missing attribute and an empty one both come back as an empty string; callers that must
    // tell them apart need GetAttributeValue.
    if (!GetAttributeValue(entry.GetNode(), key, value)) value.clear();
    return value;
}

bool CDXDInterpreter::IsMine(const CLayoutInfo&) const
{
    // The base class claims no entry; the derived interpreters decide by kind.
    return false;
}

int CDXDInterpreter::GetLevel(const CLayoutInfo& entry)
{
    // The entry itself counts, so one without a parent is level 1 and its grandchild is level 3.
    int level = 0;
    for (const CLayoutInfo* at = &entry; at != nullptr; at = at->GetParent()) ++level;
    return level;
}

bool CDXDInterpreter::GetAttributeValue(const DxdNodeHandle& node, const std::string& key, std::string& value)
{
    // A value on the node itself wins over any switch. Otherwise the switches are tried in turn,
    // and the recursion lets a selected case hold further switches. A switch whose selected branch
    // lacks the key does not end the search; the next one is tried.
    if (access_->GetChildValue(&node, key, 0, value)) return true;
    std::list<DxdNodeHandle> switches;
    access_->FindChildNodeList(&node, kSwitchKey, switches);
    DropRepeatedNodes(switches);
    for (const DxdNodeHandle& switchNode : switches) {
        DxdNodeHandle caseNode;
        if (SelectCase(switchNode, caseNode) && GetAttributeValue(caseNode, key, value)) return true;
    }
    return false;
}

bool CDXDInterpreter::SelectCase(const DxdNodeHandle& switchNode, DxdNodeHandle& caseNode)
{
    std::string feature;
    if (deviceModelMgr_ == nullptr || !access_->GetValueString(&switchNode, feature)) return false;
    std::string option;
    // Only S_OK counts as knowing the option. Without a known option neither a case nor the
    // default is chosen, and the caller moves on to its next switch.
    if (deviceModelMgr_->GetOptionA(feature, option) != S_OK) return false;
    if (access_->FindChild(&switchNode, "*Case:", option, &caseNode)) return true;
    // The default is used only when no case names the current option: with option "B" and cases
    // "A" and "C", the "*Default:" branch is taken.
    return access_->FindKey(&switchNode, "*Default:", 0, &caseNode);
}

bool CDXDInterpreter::CollectAllValues(const DxdNodeHandle& node, const std::string& key,
                                       std::vector<std::string>& values)
{
    // The vector may already hold values from other branches, so growth beyond this size shows
    // that this node added some. If it did, its switches are not visited.
    const std::size_t before = values.size();
    if (access_->GetValuesToVector(&node, key, values) && values.size() > before) return true;
    std::vector<DxdNodeHandle> switches;
    access_->FindChildNodes(&node, kSwitchKey, switches);
    DropRepeatedNodes(switches);
    CDeviceDescription_PlugIn* description = access_->GetDescription();
    for (const DxdNodeHandle& switchNode : switches) {
        std::vector<DxdNodeHandle> branches;
        description->FindNode(&switchNode, "*Case:", branches);
        // The default joins the cases in the same vector, so values are collected from both
        // without asking for the current option.
        description->FindNode(&switchNode, "*Default:", branches);
        for (const DxdNodeHandle& branch : branches) CollectAllValues(branch, key, values);
    }
    // The result is true even when nothing was found; callers have to look at the vector.
    return true;
}

bool CRootInterpreter::IsMine(const CLayoutInfo& entry) const
{
    return entry.GetKind()->typeId == kLayoutRoot;
}

bool CRootInterpreter::EnumResourceDlls(std::list<std::string>& names)
{
    DxdNodeHandle feature;
    if (!access_->FindChild(nullptr, "*Feature:", "RESDLL", &feature)) return false;
    std::list<std::string> options;
    access_->GetValuesToList(&feature, "*Option:", options);
    std::string name;
    for (const std::string& option : options) {
        DxdNodeHandle optionNode;
        if (access_->FindChild(&feature, "*Option:", option, &optionNode))
            access_->GetChildValue(&optionNode, "*Name:", 0, name);
        names.push_back(name);
    }
    // Several options may name the same library, and each adds its name above; one of each
    // remains.
    SortUnique(names);
    return true;
}

bool CRootInterpreter::GetResourceDllName(const std::string& kind, std::u16string& name)
{
    return ResolveResourceDllName(*access_, kind, name);
}

bool CRootInterpreter::FindHierarchy(const std::string& sheetKind, const char* operation, DxdNodeHandle& node)
{
    // Only these two sheet kinds are accepted. The operation is the calling method's name and
    // becomes the exception's text; a hierarchy missing from the description just returns false.
    if (sheetKind != "DOCPROP" && sheetKind != "DEVPROP") throw std::invalid_argument(operation);
    return access_->FindChild(nullptr, "*LayoutHierarchy:", sheetKind, &node);
}

bool CRootInterpreter::EnumTopLevels(const std::string& sheetKind, std::list<std::string>& names)
{
    DxdNodeHandle hierarchy;
    if (!FindHierarchy(sheetKind, "CRootInterpreter::EnumTopLevels", hierarchy)) return false;
    std::list<DxdNodeHandle> nodes;
    access_->CollectChildNodes(&hierarchy, 1, nodes, false);
    // A line written twice in one block is found twice as the same node; its
    // children are listed once, which the sorted result cannot tell apart
    // and which keeps the walk linear in the description's size.
    std::unordered_set<std::uint64_t> expanded;
    // The list grows while it is walked: children are added to the same list and reached later, so
    // values from every depth end up in names. This relies on std::list keeping its iterators
    // valid on insertion; a vector would not.
    for (auto at = nodes.begin(); at != nodes.end(); ++at) {
        if (expanded.insert(at->index).second) access_->CollectChildNodes(&*at, 1, nodes, false);
        std::string value;
        if (access_->GetValueString(&*at, value)) names.push_back(value);
    }
    SortUnique(names);
    return true;
}

bool CRootInterpreter::EnumTabs(const std::string& sheetKind, std::list<std::string>& names)
{
    DxdNodeHandle hierarchy;
    if (!FindHierarchy(sheetKind, "CRootInterpreter::EnumTabs", hierarchy)) return false;
    std::list<DxdNodeHandle> tabs;
    // Unlike EnumTopLevels, this keeps the tabs in the order found and leaves repeated names in.
    access_->FindChildNodeList(&hierarchy, "*Tab:", tabs);
    for (const DxdNodeHandle& tab : tabs) {
        std::string value;
        if (access_->GetValueString(&tab, value)) names.push_back(value);
    }
    return true;
}

bool CDlgInterpreter::IsMine(const CLayoutInfo& entry) const
{
    const std::int32_t type = entry.GetKind()->typeId;
    // The range test relies on the numeric order of the kinds: any kind numbered between
    // kLayoutTab and kLayoutPropPage is claimed as a dialog.
    return type >= kLayoutTab && type <= kLayoutPropPage;
}

bool CCtrlInterpreter::IsMine(const CLayoutInfo& entry) const
{
    const std::int32_t type = entry.GetKind()->typeId;
    // Menus and trees are claimed at any level, other kinds only when their level is above 1.
    return type == kLayoutMenu || type == kLayoutTree || entry.GetKind()->level > 1;
}

}  // namespace Kvpf
