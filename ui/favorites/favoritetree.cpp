/*
 * Shows the selected favorite as a tree of its settings, one branch for each document property tab
 * the layout knows and one line for each setting. Rebuild writes the favorite's values into the
 * data manager for a while, makes the nodes, inserts them into the window and then restores the
 * user's own settings. Each branch reads its layout entry into records, and the factory turns a
 * record into a special, a number, a choice, a text or a plain branch node. The nodes share the
 * edit cache, which supplies the favorite's values and remembers which settings the tree already
 * shows. That set must be emptied before each build, and a node needs its parent before it is
 * initialized.
 */
#include "favorites/favoritetree.h"

#include <list>
#include <set>
#include <stdexcept>
#include <typeinfo>

#include "display/uicommand.h"
#include "devinfo/docmon.h"
#include "favorites/favoriteeditdlg.h"
#include "favorites/favoritenodes.h"
#include "idatamgr.h"
#include "layout/layoutkinds.h"
#include "routines/featurestorage.h"
#include "support/accesskeys.h"
#include "support/convert.h"
#include "support/oshelpers.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace Kvpf {

namespace {

// Compared with a record's target, not its name: an entry that opens one of these dialogs gets no
// node, so nothing below the dialog is walked either.
constexpr const char* kTreeSkippedTargets[] = {"DLG_D018_SaveSetting", "DLG_D019_LoadSetting",
                                               "DLG_D048_EditSetting", "DLG_D058_SaveSetting"};
constexpr const char* kTreeMarginEntries[] = {"MarginsEntry1_PaperSize", "MarginsEntry2_PaperSize",
                                              "MarginsEntry3_PaperSize", "MarginsEntry4_PaperSize",
                                              "MarginsEntry5_PaperSize", "MarginsEntry6_PaperSize"};

bool IsSpecialPagesTarget(const std::string& target)
{
    return target == "TAB_T010_SpecialPages" || target == "DLG_D045_SpecialPages";
}

// Layout kinds that may appear in more than one place without being
// duplicates: containers and the tree's own entries.
bool IsContainerKind(std::int32_t type)
{
    return type == kLayoutTab || type == kLayoutDialog || type == kLayoutPropSheet || type == kLayoutPropPage ||
           type == kLayoutMenu || type == kLayoutTree || type == kLayoutNode;
}

}  // namespace

// Decides whether a setting may have a line at all. The three features named first are accepted
// before the data manager is looked at, so they pass even when it is null; any other feature then
// fails.
bool IsFavoriteTreeFeature(IDataMgr* dataMgr, const std::string& feature)
{
    if (feature == "SeparatorLocations" || feature == "MixPageSize" || feature == "WarningDisplaying") return true;
    if (dataMgr == nullptr) return false;
    // On PostScript the bypass tray feeds the job's own paper type (the
    // line "Paper Type"): the bypass tray's type is in force in no job.
    std::string pdl;
    // PDLKind is read only for this one feature. When the option cannot be read, the feature is
    // judged by IsKeptSetting like the rest.
    if (feature == "BypassPaperType" && dataMgr->GetOptionA("PDLKind", pdl) == S_OK && pdl == "PS") return false;
    return IsKeptSetting(*dataMgr, feature);
}

// --- Branch nodes

CNodeItem_Favorite::CNodeItem_Favorite(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                       HWND treeWindow, CFavoriteDataCache* cache)
    : CNodeItem(owner, dataMgr, dialog, name, kTextKindTitle), cache_(cache)
{
    treeWindow_ = treeWindow;
}

CNodeItem_Favorite::~CNodeItem_Favorite() = default;

CFavoriteEditCache* CNodeItem_Favorite::Cache() const { return EditCacheOf(cache_); }

// The feature the layout binds to this node's entry. No name, no data manager, no binding and a
// name the layout rejects with an exception all give an empty string, so callers test for that one
// case.
std::string CNodeItem_Favorite::GetFeatureName()
{
    std::string feature;
    try {
        if (name_.empty() || dataMgr_ == nullptr || !dataMgr_->GetLayoutFeature(name_, feature)) feature.clear();
    } catch (const std::invalid_argument&) {
        feature.clear();
    }
    return feature;
}

// Labels from the layout and display names from the features both pass through here, which is what
// lets NamesOwnSetting compare them with a plain equality.
std::u16string CNodeItem_Favorite::CleanText(const std::u16string& text)
{
    std::u16string part;
    ExtractCtrlText(part, text);
    return StripAccessKeys(part);
}

// Two lookups in a row: the attribute gives a library and a string id, then the string is loaded
// from that library. A failure of either gives an empty text, which callers use to try the next
// source.
std::u16string CNodeItem_Favorite::LayoutString(const std::string& name, const char* attribute)
{
    std::u16string library;
    std::u16string text;
    DWORD id = 0;
    try {
        if (name.empty() || dataMgr_ == nullptr || !dataMgr_->GetLayoutResource(name, attribute, library, id) ||
            !dataMgr_->LoadString(library, id, text))
            text.clear();
    } catch (const std::invalid_argument&) {
        text.clear();
    }
    return text;
}

std::u16string CNodeItem_Favorite::DescriptionString(DWORD id)
{
    std::u16string text;
    if (dataMgr_ == nullptr || id == 0 || !dataMgr_->LoadDescriptionString(id, text)) text.clear();
    return text;
}

std::u16string CNodeItem_Favorite::FeatureDisplayName(const std::string& feature)
{
    std::u16string text;
    if (dataMgr_ == nullptr || !dataMgr_->GetFeatureDisplayNameW(feature, text)) text.clear();
    return CleanText(text);
}

// A "FavoriteName" on the layout entry wins over the feature's display name, so the same feature
// can be labelled differently by two entries.
std::u16string CNodeItem_Favorite::FeatureLabel(const std::string& feature)
{
    const std::u16string named = LayoutString(name_, "FavoriteName");
    if (!named.empty()) return CleanText(named);
    return FeatureDisplayName(feature);
}

// The comparison with "unknown" is made after cleaning and is exact, so access keys do not hide a
// match but another letter case does.
std::u16string CNodeItem_Favorite::OptionLabel(const std::string& feature, const std::string& option,
                                               bool hideUnknown)
{
    std::u16string text;
    if (dataMgr_ == nullptr || !dataMgr_->GetOptionDisplayNameW(feature, option, text)) text.clear();
    text = CleanText(text);
    if (hideUnknown && text == u"unknown") text.clear();
    return text;
}

// The flag starts as true, so without a cache the caller gets an empty value that counts as
// default and sets no change mark.
std::u16string CNodeItem_Favorite::Value(const std::string& feature, bool& isDefault)
{
    std::u16string value;
    isDefault = true;
    CFavoriteEditCache* cache = Cache();
    if (cache == nullptr || !cache->GetSelectedValue(feature, value, isDefault)) value.clear();
    return value;
}

std::string CNodeItem_Favorite::ValueA(const std::string& feature, bool& isDefault)
{
    return WideToUtf8(Value(feature, isDefault));
}

std::int32_t CNodeItem_Favorite::ValueInt(const std::string& feature, bool& isDefault)
{
    // Lenient: a setting's stored text.
    return StringToInt(ValueA(feature, isDefault));
}

// Fetches the feature and its name for a line. On false the label has been cleared, and
// MakeChildren drops a setting whose label is empty, so the caller can simply return.
bool CNodeItem_Favorite::BeginLine(std::string& feature, std::u16string& name, std::u16string& label,
                                   bool displayNameOnly)
{
    feature = GetFeatureName();
    name = displayNameOnly ? FeatureDisplayName(feature) : FeatureLabel(feature);
    if (!name.empty()) return true;
    label.clear();
    return false;
}

// Not a pure text helper: a changed value also marks this node, and the parent's InsertIntoTree
// reads that mark to open the branch.
std::u16string CNodeItem_Favorite::Mark(bool changed)
{
    if (!changed) return std::u16string();
    MarkExpand();
    return u"*";
}

// The label of a plain branch. When both attributes give nothing it stays empty, and MakeChildren
// then puts the branch's lines in its parent instead.
void CNodeItem_Favorite::GetLabel(std::u16string& label)
{
    std::u16string text = LayoutString(name_, "FavoriteName");
    if (text.empty()) text = LayoutString(name_, "Name");
    label = CleanText(text);
}

// The children's marks are looked at after the base class has inserted this item, because the
// expand message needs its handle. A branch with a marked child marks itself too, so its own
// parent finds the mark in turn and the way down to a changed setting is open.
bool CNodeItem_Favorite::InsertIntoTree(HTREEITEM parent)
{
    if (!CNodeItem::InsertIntoTree(parent)) return false;
    bool open = false;
    for (const auto& child : children_) {
        const auto* node = dynamic_cast<const CNodeItem_Favorite*>(child.get());
        if (node != nullptr && node->IsExpandMarked()) open = true;
    }
    if (open) {
        SendMessageW(treeWindow_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(treeItem_));
        MarkExpand();
    }
    return true;
}

// Makes a node of each record and keeps those with something to show. With no extra, settings are
// checked against the tree's shared set; with an extra, the records are the parts of one setting
// and no such check applies.
void CNodeItem_Favorite::MakeChildren(const std::vector<FavoriteNodeRecord>& records, const FavoriteNodeExtra* extra)
{
    CFavNodeCreator creator(owner_, dataMgr_, cache_);
    // A setting laid out on several pages and dialogs (the units, the paper
    // size) shows once in the whole tree, not once in each; the lines a
    // branch makes of one setting (colour, font, special pages) are its own.
    CFavoriteEditCache* cache = Cache();
    std::set<std::string>* shown = extra == nullptr && cache != nullptr ? &cache->TreeShownFeatures() : nullptr;
    for (const FavoriteNodeRecord& record : records) {
        // An entry that opens a dialog or menu has a target and is not counted as a setting here,
        // so it does not take the feature away from a line that shows its value. Of the container
        // kinds only a node bound to a feature counts.
        const bool setting = !record.feature.empty() && record.target.empty() &&
                             (record.type == kLayoutNode || !IsContainerKind(record.type));
        if (shown != nullptr && setting && shown->count(record.feature) != 0) continue;
        try {
            std::unique_ptr<CNodeItem_Favorite> node = creator.CreateNode(dialog_, record, treeWindow_, extra);
            if (node == nullptr) continue;
            // A dialog or menu that opens itself again further down (a
            // layout cycle) is shown once: the walk would never end.
            const CNodeItem_Favorite& made = *node;
            // typeid asks for exactly the plain branch class; a dynamic_cast would match the
            // derived setting nodes as well. The search starts at this node, so the new one needs
            // no parent yet.
            if (typeid(made) == typeid(CNodeItem_Favorite) && IsOnPath(node->GetName())) continue;
            // Must come before Initialize: nodes made further down climb these parent links in
            // IsOnPath to notice a cycle.
            node->SetParentNode(this);
            // The setting is taken before the lines below it are made, since
            // a dialog it opens shows it again (the margins' switch). A
            // setting without a value goes with the lines below it (the
            // first page only of no watermark): what they took is shown
            // where the tree meets it next.
            std::set<std::string> before;
            if (shown != nullptr && setting) {
                before = *shown;
                shown->insert(record.feature);
            }
            if (!node->Initialize(nullptr) || (setting && ShowsNoValue(*node))) {
                // The whole set goes back, not just this feature. If the set held A, this node
                // added B and a line below it added C, it is {A} again, and both B and C can still
                // appear later in the tree.
                if (shown != nullptr && setting) *shown = std::move(before);
                continue;
            }
            // A branch without a name of its own (a menu the layout names
            // nothing) would be a line without a text, and one named as the
            // setting it hangs under (the dialog the setting's button opens)
            // would say that setting's name twice: its lines stand here.
            std::u16string label;
            node->GetLabel(label);
            if (typeid(made) == typeid(CNodeItem_Favorite) && (label.empty() || NamesOwnSetting(label))) {
                // The lines get this node as parent before they move, since their branch is
                // destroyed at the end of this pass and their parent link would otherwise point to
                // freed memory.
                for (std::unique_ptr<CNodeItem>& child : node->GetChildren()) {
                    if (auto* favorite = dynamic_cast<CNodeItem_Favorite*>(child.get())) favorite->SetParentNode(this);
                    children_.push_back(std::move(child));
                }
                continue;
            }
            children_.push_back(std::move(node));
        } catch (const std::invalid_argument&) {
            // A name the layout does not know: the node is left out.
        }
    }
}

// The feature is that of the node making the children, not of the child whose label is passed.
// Both forms of its name are tried, as the line may use the layout's label while the dialog is
// titled with the display name.
bool CNodeItem_Favorite::NamesOwnSetting(const std::u16string& label)
{
    const std::string feature = GetFeatureName();
    return !feature.empty() && (label == FeatureLabel(feature) || label == FeatureDisplayName(feature));
}

// Works on the finished label. "Text : " counts as no value, "*Text : " does not because the
// emptiness is itself a change, and "Copies : 2" does not because something follows the separator.
bool CNodeItem_Favorite::ShowsNoValue(CNodeItem_Favorite& node)
{
    // "name : " with nothing after it and no change mark: the favorite
    // holds no value to show (an empty text, no watermark).
    std::u16string label;
    node.GetLabel(label);
    const std::u16string separator = u" : ";
    return label.empty() || (label.front() != u'*' && label.size() >= separator.size() &&
                             label.compare(label.size() - separator.size(), separator.size(), separator) == 0);
}

// Includes this node itself, so a dialog that lists itself directly is caught as well as one
// reached through several levels.
bool CNodeItem_Favorite::IsOnPath(const std::string& name) const
{
    for (const CNodeItem_Favorite* node = this; node != nullptr; node = node->parent_)
        if (node->name_ == name) return true;
    return false;
}

void CNodeItem_Favorite::CreateChildNodes()
{
    std::vector<FavoriteNodeRecord> records;
    CollectChildRecords(records);
    MakeChildren(records, nullptr);
}

// Reads the layout entries below this node in two passes: the first describes each entry and drops
// what the tree cannot show, the second drops repeats among the siblings. Repeats elsewhere in the
// tree are left to MakeChildren.
void CNodeItem_Favorite::CollectChildRecords(std::vector<FavoriteNodeRecord>& records)
{
    if (dataMgr_ == nullptr || name_.empty()) return;
    std::list<std::string> names;
    // The pages of a property sheet are opened as a whole, so each becomes its own target; in
    // other entries a target comes only from the feature's action.
    const bool sheet = dataMgr_->GetLayoutTypeID(name_) == kLayoutPropSheet;
    if (sheet)
        dataMgr_->EnumLayoutUnique(name_, names, false);
    else
        dataMgr_->EnumLayout(name_, names, true);
    std::vector<FavoriteNodeRecord> all;
    for (const std::string& child : names) {
        FavoriteNodeRecord record;
        record.name = child;
        try {
            record.type = dataMgr_->GetLayoutTypeID(child);
            if (!dataMgr_->GetLayoutFeature(child, record.feature)) record.feature.clear();
        } catch (const std::invalid_argument&) {
            continue;
        }
        if (sheet) {
            record.target = child;
        } else if (!record.feature.empty()) {
            std::vector<std::string> action;
            // An action needs both a verb and a name: {"OpenDialog", "X"} gives the target X,
            // while a list of one item or another verb leaves the record without a target.
            if (dataMgr_->GetFeatureAttributeList(record.feature, "*Action:", action) == S_OK && action.size() >= 2 &&
                (action[0] == "OpenDialog" || action[0] == "OpenMenu") && !action[1].empty())
                record.target = action[1];
        }
        if (record.type == kLayoutBitmap || record.type == kLayoutClickBitmap) continue;
        // Only an entry that would show a value is filtered. One with a target stays even if its
        // feature is not kept with a favorite, because the dialog behind it may hold settings that
        // are.
        if (record.target.empty() && !record.feature.empty() && !IsFavoriteTreeFeature(dataMgr_, record.feature))
            continue;
        all.push_back(std::move(record));
    }
    // A node that shows a setting already says it: its children bound to
    // the same feature (a group's radio buttons) would repeat its line.
    std::set<std::string> seenFeatures;
    if (const std::string own = GetFeatureName(); !own.empty()) seenFeatures.insert(own);
    std::set<std::string> seenTargets;
    for (FavoriteNodeRecord& record : all) {
        // Containers pass unchecked, including layout nodes; a node that shows a setting is still
        // checked against the tree's set in MakeChildren.
        if (!IsContainerKind(record.type)) {
            // Both tests come before either insertion, so a record dropped for a repeated target
            // does not also claim its feature and hide a later sibling bound to it.
            if (!record.feature.empty() && seenFeatures.count(record.feature) != 0) continue;
            if (!record.target.empty() && seenTargets.count(record.target) != 0) continue;
            if (!record.feature.empty()) seenFeatures.insert(record.feature);
            if (!record.target.empty()) seenTargets.insert(record.target);
        }
        records.push_back(std::move(record));
    }
}

// --- The factory

std::unique_ptr<CNodeItem_Favorite> CFavNodeCreator::CreateNode(HWND dialog, const FavoriteNodeRecord& record,
                                                                HWND treeWindow, const FavoriteNodeExtra* extra)
{
    const std::string& name = record.name;
    const std::string& feature = record.feature;
    const std::string& target = record.target;
    // A null result here and below means that the entry is left out on purpose; MakeChildren and
    // the tree control both skip it.
    for (const char* skipped : kTreeSkippedTargets)
        if (target == skipped) return nullptr;
    if (name == "CMB_T003_SelectFavoriteName" || name == "TXT_T016_OutputBin") return nullptr;
    // The watermark's settings only while one is chosen: the menu, the node
    // that opens its edit dialog, and the dialog the Watermark tab's Edit
    // button opens.
    if (target == "MN_SelectWatermark" || name == "ND_T014_OpenEditWatermark" || target == "DLG_D026_EditWatermark") {
        // During a rebuild the data manager holds the favorite's values, so this asks about the
        // favorite's watermark and not the one the user has set now.
        std::string watermark;
        if (dataMgr_ == nullptr || dataMgr_->GetOptionA("wmName", watermark) != S_OK || watermark.empty())
            return nullptr;
    }
    if (name == "ND_T007_UseDocumentMonitor_Favorite" && feature == "UseDocumentMonitor") {
        // The monitor is opened only to learn whether it can be; the handle is closed at once and
        // the node does not use it.
        HANDLE monitor = OpenDocMon(0);
        if (monitor == nullptr) return nullptr;
        CloseDocMon(monitor);
    }
    if (name == "ND_T007_CheckBufferSize_Favorite" && feature == "CheckBufferSize" && IsWindowsVistaOrLater())
        return nullptr;
    // The special nodes are tried first. The generic factory would also accept their records, by
    // target or input type, and would show them as ordinary lines or branches.
    std::unique_ptr<CNodeItem_Favorite> node = CreateSpecialNode(dialog, record, treeWindow, extra);
    if (node == nullptr) node = CreateGenericNode(dialog, record, treeWindow);
    return node;
}

// Picks a node class by feature, target or entry name; the first match wins, and null hands the
// record on to the generic factory. The extra carries which component or element of one setting a
// line stands for.
std::unique_ptr<CNodeItem_Favorite> CFavNodeCreator::CreateSpecialNode(HWND dialog, const FavoriteNodeRecord& record,
                                                                       HWND treeWindow,
                                                                       const FavoriteNodeExtra* extra)
{
    const std::string& feature = record.feature;
    const std::int32_t component = extra != nullptr ? extra->component : 0;
    const auto make = [&](auto* node) { return std::unique_ptr<CNodeItem_Favorite>(node); };
    if (feature == "wmColor")
        return make(new CNodeItem_Favorite_Color(owner_, dataMgr_, dialog, record.name, treeWindow, cache_, component));
    if (feature == "wmLogfont")
        return make(new CNodeItem_Favorite_Font(owner_, dataMgr_, dialog, record.name, treeWindow, cache_, component));
    if (feature == "DelayedPrintTime")
        return make(new CNodeItem_Favorite_DelayedPrintTime(owner_, dataMgr_, dialog, record.name, treeWindow, cache_));
    if (feature == "SeparatorLocations")
        return make(
            new CNodeItem_Favorite_SeparatorLocations(owner_, dataMgr_, dialog, record.name, treeWindow, cache_));
    if (feature == "OutputPaperSize")
        return make(new CNodeItem_Favorite_PickOne(owner_, dataMgr_, dialog, record.name, treeWindow, cache_));
    // The target is passed as the node's name because a record for a tab has no name of its own.
    // The flag is true for the node met on the normal walk and false for one made with an extra,
    // which also gets its element.
    if (IsSpecialPagesTarget(record.target))
        return make(new CNodeItem_Favorite_SpecialPages(owner_, dataMgr_, dialog, record.target, treeWindow, cache_,
                                                        extra == nullptr,
                                                        extra != nullptr ? extra->element : nullptr));
    if (feature == "MixPageSize")
        return make(new CNodeItem_Favorite_MixPageSize(owner_, dataMgr_, dialog, record.name, treeWindow, cache_));
    for (const char* entry : kTreeMarginEntries)
        if (feature == entry)
            return make(new CNodeItem_Favorite_MarginsEntry(owner_, dataMgr_, dialog, record.name, treeWindow, cache_));
    if (record.name == "ND_D071_Margins_PaperSize")
        return make(
            new CNodeItem_Favorite_MarginsEntryOtherSize(owner_, dataMgr_, dialog, record.name, treeWindow, cache_));
    if (feature == "ProfileInputImage" || feature == "ProfileMonitor")
        return make(new CNodeItem_Favorite_ProfileName(owner_, dataMgr_, dialog, record.name, treeWindow, cache_));
    if (feature == "ImageOrder")
        return make(new CNodeItem_Favorite_ImageOrder(owner_, dataMgr_, dialog, record.name, treeWindow, cache_));
    if (feature == "HFFont")
        return make(new CNodeItem_Favorite_HFFont(owner_, dataMgr_, dialog, record.name, treeWindow, cache_));
    return nullptr;
}

std::unique_ptr<CNodeItem_Favorite> CFavNodeCreator::CreateGenericNode(HWND dialog, const FavoriteNodeRecord& record,
                                                                       HWND treeWindow)
{
    if (!record.target.empty()) {
        // The target may name another layout entry to stand for it in this tree. The node carries
        // the resulting name, and that is the name IsOnPath compares when it looks for a cycle.
        std::string name = dataMgr_ != nullptr ? dataMgr_->GetLayoutAttrID("*FavoriteID:", record.target) : "";
        if (name.empty()) name = record.target;
        return std::make_unique<CNodeItem_Favorite>(owner_, dataMgr_, dialog, name, treeWindow, cache_);
    }
    // With neither target nor feature the entry only groups others, so it becomes a plain branch
    // under its own name.
    if (record.feature.empty())
        return std::make_unique<CNodeItem_Favorite>(owner_, dataMgr_, dialog, record.name, treeWindow, cache_);
    std::vector<std::string> input;
    // Only the first word of the input type decides. A feature without the attribute, or with a
    // type other than the two below, is shown as text.
    if (dataMgr_ == nullptr || dataMgr_->GetFeatureAttributeList(record.feature, "*InputType:", input) != S_OK)
        input.clear();
    if (!input.empty() && input.front() == "Integer")
        return std::make_unique<CNodeItem_Favorite_Number>(owner_, dataMgr_, dialog, record.name, treeWindow, cache_);
    if (!input.empty() && input.front() == "PickOne")
        return std::make_unique<CNodeItem_Favorite_PickOne>(owner_, dataMgr_, dialog, record.name, treeWindow, cache_);
    return std::make_unique<CNodeItem_Favorite_Text>(owner_, dataMgr_, dialog, record.name, treeWindow, cache_);
}

// --- The tree control

CTreeView_Favorite::~CTreeView_Favorite() = default;

void CTreeView_Favorite::CreateChildNodes()
{
    if (dataMgr_ == nullptr) return;
    // Without this the settings shown by the previous build would still count as shown, and their
    // lines would be missing from the new tree.
    if (CFavoriteEditCache* cache = EditCacheOf(cache_)) cache->TreeShownFeatures().clear();
    std::list<std::string> tabs;
    dataMgr_->EnumTabs("DOCPROP", tabs);
    CFavNodeCreator creator(owner_, dataMgr_, cache_);
    for (const std::string& tab : tabs) {
        // The name stays empty: a tab is described by its target alone, so the factory makes
        // either the special pages node or a plain branch for it.
        FavoriteNodeRecord record;
        record.type = kLayoutTab;
        record.target = tab;
        try {
            std::unique_ptr<CNodeItem_Favorite> node = creator.CreateNode(dialog_, record, treeWindow_, nullptr);
            if (node != nullptr && node->Initialize(nullptr)) children_.push_back(std::move(node));
        } catch (const std::invalid_argument&) {
            // A tab the layout does not describe: left out.
        }
    }
}

bool CTreeView_Favorite::Initialize(CToolTip* toolTip)
{
    // The nodes get their window from this member, so it must be set before a build. No nodes are
    // made here; that waits for the first Refresh.
    treeWindow_ = ctrlWindow_;
    if (toolTip != nullptr && ctrlWindow_ != nullptr) toolTip->AddTool(ctrlWindow_);
    return true;
}

int CTreeView_Favorite::EndUpdate()
{
    SetTitleText();
    return Refresh();
}

// Asking changes the answer: a 1 records the selection as shown, so a second call for the same
// selection gives 0. Call it only when a rebuild follows.
int CTreeView_Favorite::GetDisplayState()
{
    CFavoriteEditCache* cache = EditCacheOf(cache_);
    const CFavoriteEntry* entry = cache != nullptr ? cache->Selected() : nullptr;
    const std::u16string name = entry != nullptr ? entry->storedName : std::u16string();
    // The entry as well as its stored name: an imported favorite may carry
    // the stored name of another one and still has settings of its own.
    if (shownOnce_ && entry == shownEntry_ && name == shownName_) return 0;
    // Makes the first call count even when nothing is selected; the null entry and empty name
    // would otherwise equal the starting state, and the control would not be brought to its hidden
    // state.
    shownOnce_ = true;
    shownEntry_ = entry;
    shownName_ = name;
    return 1;
}

int CTreeView_Favorite::Refresh()
{
    if (GetDisplayState() == 0) return 0;
    Rebuild();
    return 0;
}

// The nodes and the factory read settings from the data manager as well as from the cache, so the
// favorite's values stand in for the user's settings while the tree is made. Backup, overwrite,
// build and restore must keep this order.
void CTreeView_Favorite::Rebuild()
{
    CFavoriteEditCache* cache = EditCacheOf(cache_);
    CUICmd_SettingsBackup backup(dataMgr_);
    backup.Execute();
    if (cache != nullptr && cache->Selected() != nullptr) {
        for (const std::string& feature : cache->Command().GetFavoriteFeatureList()) {
            std::u16string value;
            bool isDefault = true;
            // A feature the favorite gives no value for is not written and keeps the value it has
            // in the current settings.
            if (cache->GetSelectedValue(feature, value, isDefault)) dataMgr_->SetOptionW(feature, value);
        }
    }
    // Both halves of the old tree go, the node objects and the window's items, before new ones are
    // made; the new items would otherwise be added after the old.
    DeleteChildren();
    SendMessageW(treeWindow_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    if (cache != nullptr && cache->Selected() != nullptr) CreateChildNodes();
    // With no favorite selected no nodes are made, so the same test hides the control for that
    // case and for a favorite without any line.
    SetCtrlState(children_.empty() ? kCtrlStateHidden : kCtrlStateNormal, nullptr);
    for (const auto& child : children_) child->InsertIntoTree(TVI_ROOT);
    const auto first = static_cast<LPARAM>(SendMessageW(treeWindow_, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    // Expanding branches during insertion can scroll the window. TVGN_FIRSTVISIBLE scrolls back to
    // the first item without selecting it.
    if (first != 0) SendMessageW(treeWindow_, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, first);
    // Comes last because nodes may read settings until they are inserted; whatever makes or labels
    // nodes belongs above this line.
    backup.Restore();
}

// The returned reference is to a member that the next call overwrites, so a caller that needs the
// text longer must copy it. The suffix for the text kind is loaded from the same library as the
// name, and one that cannot be loaded is left off.
const std::u16string& CTreeView_Favorite::GetValueText()
{
    std::u16string library;
    std::u16string text;
    DWORD id = 0;
    if (dataMgr_ == nullptr || !dataMgr_->GetLayoutResource(name_, "Name", library, id) ||
        !dataMgr_->LoadString(library, id, text))
        text.clear();
    std::u16string part;
    ExtractCtrlText(part, text);
    std::u16string suffix;
    if (textKind_ != kTextKindNone && !dataMgr_->LoadString(library, static_cast<DWORD>(textKind_), suffix))
        suffix.clear();
    toolTipText_ = part + suffix;
    return toolTipText_;
}

}  // namespace Kvpf
