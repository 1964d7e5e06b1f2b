/*
 * Indexes the named layout lines of a device description and answers questions about them by name.
 * Initialize creates the access object and three interpreters, fills the name index, then records
 * which container lists which in the two property sheets; the queries only read what it left
 * behind. Most queries look a name up in the index and pass the entry to the first interpreter
 * that claims it. The descendant searches use the flat list of name and parent pairs instead, so
 * they also accept names that the index lacks.
 */
#include "layout/layouthandler.h"

#include <cstring>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "support/convert.h"
#include "win/debugapi.h"

namespace Kvpf {

namespace {

// Parent name recorded for the first level of both sheets, so a descendant search from this name
// covers the two together.
constexpr const char* kRootName = "Root";

struct SheetRow {
    const char* value;
    std::int32_t kind;
};
// The order here puts the "DOCPROP" pairs ahead of the "DEVPROP" pairs in hierarchy_, and searches
// return them in that order.
constexpr SheetRow kSheets[] = {{"DOCPROP", 1}, {"DEVPROP", 2}};

}  // namespace

CLayoutHandler::CLayoutHandler() = default;
CLayoutHandler::~CLayoutHandler() = default;

bool CLayoutHandler::Initialize(CDeviceDescription_PlugIn* description, IDeviceModelMgr* deviceModelMgr)
{
    // The interpreters hold the bare pointer to this object, so it is made before them, and as the
    // earlier member it is destroyed after them.
    access_ = std::make_unique<CDXDLayoutAccess>(description);
    rootInterpreter_ = std::make_unique<CRootInterpreter>(access_.get(), deviceModelMgr);
    dlgInterpreter_ = std::make_unique<CDlgInterpreter>(access_.get(), deviceModelMgr);
    ctrlInterpreter_ = std::make_unique<CCtrlInterpreter>(access_.get(), deviceModelMgr);
    // The map has to be complete before the hierarchy is read, because LoadHierarchyLevel looks
    // each listed name up in it and would otherwise report them all as laid out nowhere.
    BuildLayoutMap();
    LoadHierarchy();
    return true;
}

// Appends one entry per matching line, grouped by table row and in line order within a row; a null
// parent means the top of the description. Entries keep the parent pointer, which stays valid
// while work grows because the vector moves only the owning pointers, not the entries.
void CLayoutHandler::CreateLayoutInfos(const CLayoutInfo* parent, int level,
                                       std::vector<std::unique_ptr<CLayoutInfo>>& work)
{
    CDeviceDescription_PlugIn* description = access_->GetDescription();
    if (description == nullptr) return;
    const DxdNodeHandle* parentNode = parent != nullptr ? &parent->GetNode() : nullptr;
    // The parent's lines are read once; each row then takes its own.
    std::vector<DxdChild> children;
    description->ListChildren(parentNode, children);
    if (children.empty()) return;
    std::unordered_map<std::string_view, DxdNodeHandle> firstOfValue;
    for (const LayoutKindRow& row : LayoutKindTable) {
        // A key can stand on two levels: "*Menu:" has a row for level 1 and one for level 2, both
        // with type id 24. The level decides which row the entry refers to.
        if (row.level != level) continue;
        // Cleared per row, since the same name under two different keys means two different
        // entries.
        firstOfValue.clear();
        for (const DxdChild& line : children) {
            if (line.key == nullptr || std::strcmp(line.key, row.key) != 0) continue;
            const char* text = description->GetValueText(&line.node);
            const std::string_view value = text != nullptr ? text : "";
            // A name written on two lines of the row stands for the first
            // of them, as a search by key and name finds it.
            const DxdNodeHandle node = firstOfValue.try_emplace(value, line.node).first->second;
            work.push_back(std::make_unique<CLayoutInfo>(node, parent, &row, std::string(value)));
        }
    }
}

// Level 1 entries are indexed before nested ones, so a name used in both places counts as
// top-level here. The order is that of the map.
std::vector<std::string> CLayoutHandler::GetTopLevelNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, entry] : layoutMap_)
        if (entry->GetParent() == nullptr) names.push_back(name);
    return names;
}

void CLayoutHandler::BuildLayoutMap()
{
    std::vector<std::unique_ptr<CLayoutInfo>> work;
    CreateLayoutInfos(nullptr, 1, work);
    // A line written twice in one block is found twice as the same node: its
    // children are made once per pass. The later copies' children would all
    // lose to the earlier ones' names, and making them grows with the power
    // of the nesting depth.
    for (int level = 2; level <= 3; ++level) {
        std::unordered_set<std::uint64_t> expanded;
        // The size is read again on each turn, so entries added during a pass are searched in that
        // same pass. A "*Node:" inside a "*Node:" is thus found while level 2 runs, and the level
        // 3 pass then visits containers and groups alike.
        for (std::size_t i = 0; i < work.size(); ++i) {
            const CLayoutInfo* entry = work[i].get();
            // A node index of 0 is exempt from the duplicate check and is expanded each time.
            if (entry->GetNode().index != 0 && !expanded.insert(entry->GetNode().index).second) continue;
            CreateLayoutInfos(entry, level, work);
        }
    }
    for (std::unique_ptr<CLayoutInfo>& entry : work) {
        // emplace keeps an existing name, so the earliest entry wins: level 1 before level 2
        // before level 3. The pointer must be taken before the next line moves the ownership away.
        layoutMap_.emplace(entry->GetName(), entry.get());
        entries_.push_back(std::move(entry));
    }
}

void CLayoutHandler::LoadHierarchy()
{
    if (!hierarchy_.empty()) return;
    for (const SheetRow& sheet : kSheets) {
        DxdNodeHandle node;
        // A description without a hierarchy for this sheet simply contributes no pairs.
        if (!access_->FindChild(nullptr, "*LayoutHierarchy:", sheet.value, &node)) continue;
        std::unordered_set<std::uint64_t> loaded;
        LoadHierarchyLevel(node, sheet.value, sheet.kind, kRootName, loaded);
    }
}

// Records each container before descending into it. A "*Tab:" A that holds a "*Dialog:" B under
// "DOCPROP" gives {A, Root, 1} and then {B, A, 1}. Siblings come in table order, so tabs precede
// dialogs whatever their order in the file.
void CLayoutHandler::LoadHierarchyLevel(const DxdNodeHandle& node, const char* sheetName, std::int32_t sheetKind,
                                        const std::string& parentName, std::unordered_set<std::uint64_t>& loaded)
{
    std::list<DxdNodeHandle> children;
    access_->CollectChildNodes(&node, 1, children, false);
    for (const DxdNodeHandle& child : children) {
        std::string name;
        // A line without a readable value is skipped together with everything below it.
        if (!access_->GetValueString(&child, name)) continue;
        // A tab or dialog the hierarchy lists but the description never lays
        // out cannot be shown: said here with where it is listed, as the
        // sheet that then fails at it knows only its name.
        if (layoutMap_.find(name) == layoutMap_.end())
            OutputDebugStringW(Utf8ToWide("Layout hierarchy " + std::string(sheetName) + ": \"" + parentName +
                                          "\" lists \"" + name + "\", which the description lays out nowhere\n")
                                   .c_str());
        hierarchy_.push_back({name, parentName, sheetKind});
        // A line written twice in one block is the same node: its own
        // level is loaded once.
        if (loaded.insert(child.index).second) LoadHierarchyLevel(child, sheetName, sheetKind, name, loaded);
    }
}

// This and the next three questions concern the description as a whole, so no name is looked up
// and the root interpreter's answer is returned as it is.
bool CLayoutHandler::EnumResourceDlls(std::list<std::string>& names)
{
    return rootInterpreter_->EnumResourceDlls(names);
}

bool CLayoutHandler::GetResourceDllName(const std::string& kind, std::u16string& libraryName)
{
    return rootInterpreter_->GetResourceDllName(kind, libraryName);
}

bool CLayoutHandler::EnumTopLevels(const std::string& sheetKind, std::list<std::string>& names)
{
    return rootInterpreter_->EnumTopLevels(sheetKind, names);
}

bool CLayoutHandler::EnumTabs(const std::string& sheetKind, std::list<std::string>& names)
{
    return rootInterpreter_->EnumTabs(sheetKind, names);
}

bool CLayoutHandler::EnumLayoutUnique(const std::string& name, std::list<std::string>& names, bool sort)
{
    FindLayoutsByName(name, names);
    if (sort) {
        // unique() drops only neighbouring duplicates, so the sort has to come first.
        names.sort();
        names.unique();
    }
    return true;
}

bool CLayoutHandler::FindLayoutsByName(const std::string& name, std::list<std::string>& names)
{
    std::set<std::string> expanded;
    FindLayoutsByName(name, names, expanded);
    return true;
}

// Rescans the whole list for each name it expands. With the pairs (A, Root), (B, A) and (A, B), a
// search from Root yields A, B, A and stops there: the set limits expansion, not how often a name
// is reported.
void CLayoutHandler::FindLayoutsByName(const std::string& name, std::list<std::string>& names,
                                       std::set<std::string>& expanded)
{
    if (!expanded.insert(name).second) return;
    for (const LayoutHierarchyEntry& entry : hierarchy_) {
        if (entry.parentName != name) continue;
        names.push_back(entry.name);
        FindLayoutsByName(entry.name, names, expanded);
    }
}

// Throws rather than returning null, so callers use both pointers unchecked. The entry belongs to
// entries_ and must not be deleted.
CLayoutHandler::Interpreted CLayoutHandler::GetInterpreter(const std::string& name)
{
    const auto found = layoutMap_.find(name);
    if (found == layoutMap_.end())
        throw std::invalid_argument("the description lays out no tab, dialog or control \"" + name + "\"");
    const CLayoutInfo* entry = found->second;
    CDXDInterpreter* interpreters[] = {rootInterpreter_.get(), dlgInterpreter_.get(), ctrlInterpreter_.get()};
    for (CDXDInterpreter* interpreter : interpreters)
        if (interpreter->IsMine(*entry)) return {interpreter, entry};
    // Every key row is taken by one of the three.
    throw std::invalid_argument("CLayoutHandler::GetInterpreter()");
}

// The interpreter's own result is dropped: once the name is found the answer is true, even if no
// names were added.
bool CLayoutHandler::EnumLayout(const std::string& name, std::list<std::string>& names, bool inFileOrder)
{
    const Interpreted at = GetInterpreter(name);
    at.interpreter->EnumChildren(*at.entry, names, inFileOrder);
    return true;
}

bool CLayoutHandler::GetResource(const std::string& name, const std::string& attribute,
                                 std::u16string& libraryName, DWORD& id)
{
    const Interpreted at = GetInterpreter(name);
    return at.interpreter->GetResource(*at.entry, attribute, libraryName, id);
}

bool CLayoutHandler::GetFeature(const std::string& name, std::string& feature)
{
    const Interpreted at = GetInterpreter(name);
    return at.interpreter->GetFeature(*at.entry, feature);
}

bool CLayoutHandler::GetFeatures(const std::string& name, std::vector<std::string>& features)
{
    const Interpreted at = GetInterpreter(name);
    return at.interpreter->GetFeatures(*at.entry, features);
}

// Reads the key row directly and needs no interpreter. Entries are made for levels 1 to 3 only, so
// the root's id 0 is never returned.
int CLayoutHandler::GetLayoutTypeID(const std::string& name)
{
    const auto found = layoutMap_.find(name);
    if (found == layoutMap_.end()) throw std::invalid_argument("CLayoutHandler::GetLayoutTypeID()");
    return found->second->GetKind()->typeId;
}

// The attribute comes first and the layout name second, the reverse of GetResource; both are
// strings, so the compiler does not catch a swap.
std::string CLayoutHandler::GetLayoutAttrID(const std::string& attribute, const std::string& name)
{
    const Interpreted at = GetInterpreter(name);
    return at.interpreter->GetAttribute(attribute, *at.entry);
}

int CLayoutHandler::GetLayoutLevel(const std::string& name)
{
    const Interpreted at = GetInterpreter(name);
    return at.interpreter->GetLevel(*at.entry);
}

}  // namespace Kvpf
