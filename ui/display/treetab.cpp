/*
 * Builds a tree-view page for the common property sheet from a layout tree and keeps its items in
 * step with the settings. Initialize finds the tree, loads the settings and builds the items;
 * CreatePage then hands the finished item array to the sheet. An item carries the address of its
 * TreeItemRecord, which names the feature and its options, while texts, option types and extra
 * controls are kept in member containers because the sheet's structures hold bare pointers.
 * RefreshItems copies settings and constraints into the items, and the sheet's events come back
 * through TreeTabPropSheetCallback.
 */
#include "display/treetab.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string_view>
#include <unordered_map>

#include "controls/menu.h"
#include "base/guardedcall.h"
#include "base/settingscommands.h"
#include "display/dspcreator.h"
#include "display/dspdlg.h"
#include "display/uicommand.h"
#include "devicemodelmgr.h"
#include "base/systemuiinfo.h"
#include "base/uimodule.h"
#include "ilayouthandler.h"
#include "icsthandler.h"
#include "idatamgr.h"
#include "layout/layoutkinds.h"
#include "routines/customization.h"
#include "routines/queryroutines.h"
#include "spooler/printercontext.h"
#include "support/accesskeys.h"
#include "support/convert.h"
#include "support/oshelpers.h"
#include "win/images.h"
#include "win/modules.h"
#include "win/propsheet.h"
#include "win/resources.h"
#include "win/user.h"

namespace Kvpf {
namespace {

// The range an up-down item gets when its feature does not give both ends.
constexpr LONG kDefaultRangeLow = 0;
constexpr LONG kDefaultRangeHigh = 0x7FFF;

// The page's editing controls of the focused item, which show its tip.
constexpr int kEditorIds[] = {CPSUI_TV_COMBOBOX_ID, CPSUI_TV_EDIT_ID, CPSUI_TV_UPDOWN_ID, CPSUI_TV_EXTCHKBOX_ID};
// Why an item is read-only (NotKeptReason), from the description's texts.
constexpr DWORD kTextNotKept = 35240;
constexpr DWORD kTextPrinterSetting = 35241;
constexpr DWORD kTextKeptByDialog = 35242;

// Both spellings count as switched on. Another value, the empty string included, counts as off and
// clears the check box in RefreshItems.
bool IsOn(const std::string& option) { return option == "On" || option == "True"; }

// A display name as the tree shows it: the part before the variants of
// single controls (which follow a line feed).
std::u16string CommonPart(const std::u16string& display) { return display.substr(0, display.find(u'\n')); }

// The plug-in's module; the process's when the code runs linked into a
// program rather than loaded as the plug-in.
HINSTANCE ThisModule()
{
    HINSTANCE module = UIModuleHandle();
    return module != nullptr ? module : GetModuleHandleW(nullptr);
}

}  // namespace

// The constraint handler may be null, so the methods that use it test it first and then treat the
// features as unconstrained.
CDspTreeTab::CDspTreeTab(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange)
    : CDspBase(owner, dataMgr, name, canChange),
      cstHandler_(dataMgr != nullptr ? dataMgr->GetCstHandler() : nullptr)
{
}

CDspTreeTab::~CDspTreeTab()
{
    // The page window gets its own procedure back before its hook goes.
    if (tabSubClass_) tabSubClass_->Release();
    tabSubClass_.reset();
    treeViewSubClass_.Unsubclass();
}

// The returned pointer goes into structures that the sheet reads later. texts_ must therefore keep
// earlier strings in place while it grows, and a kept text must not be changed or removed while an
// item uses it.
LPWSTR CDspTreeTab::KeepText(const std::u16string& text)
{
    texts_.push_back(text);
    return texts_.back().data();
}

std::u16string CDspTreeTab::LayoutNameText(const std::string& name)
{
    std::u16string library, text;
    DWORD id = 0;
    // A missing name resource and a string that fails to load both give an empty text; the clear
    // drops whatever a failed load may have left.
    if (!dataMgr_->GetLayoutResource(name, "Name", library, id) || !dataMgr_->LoadString(library, id, text))
        text.clear();
    return text;
}

INT_PTR CDspTreeTab::CreatePage()
{
    sheet_ = COMPROPSHEETUI{};
    sheet_.cbSize = sizeof(COMPROPSHEETUI);
    sheet_.Flags = 5;
    sheet_.hInstCaller = ThisModule();
    sheet_.pCallerName = callerName_.data();
    sheet_.UserData = reinterpret_cast<ULONG_PTR>(this);
    sheet_.pHelpFile = nullptr;
    sheet_.pfnCallBack = &TreeTabPropSheetCallback;
    // The sheet gets the address of the vector's own array, not a copy, so items_ must not grow or
    // be rebuilt while the page exists.
    sheet_.pOptItem = items_.empty() ? nullptr : items_.data();
    // The field is a WORD: without the cap 65536 items would wrap round to a count of 0.
    sheet_.cOptItem = static_cast<WORD>(std::min<std::size_t>(items_.size(), 0xFFFF));
    page_ = DLGPAGE{};
    page_.cbSize = sizeof(DLGPAGE);
    page_.Flags = 0;
    page_.pTabName = pageTitle_.data();
    page_.DlgTemplateID = DP_STD_TREEVIEWPAGE;
    // page_ is a member rather than a local because sheet_ still holds its address after this
    // method returns.
    sheet_.pDlgPage = &page_;
    sheet_.cDlgPage = 1;
    sheet_.IconID = kIconPage;
    sheet_.pOptItemName = itemsTitle_.data();
    sheet_.CallerVersion = 0x0100;
    sheet_.OptItemVersion = 0x0100;
    // Without an owner or its callback no page is added and the handle stays 0.
    INT_PTR handle = 0;
    if (owner_ != nullptr && owner_->GetSheetCallback() != nullptr) {
        LONG result = 0;
        handle = owner_->GetSheetCallback()(owner_->GetSheetHandle(), CPSFUNC_ADD_PCOMPROPSHEETUIW,
                                            reinterpret_cast<LPARAM>(&sheet_), reinterpret_cast<LPARAM>(&result));
    }
    SetPageHandle(handle);
    return handle;
}

// Returns true even when the layout holds no tree; the page then simply has no items.
bool CDspTreeTab::Initialize()
{
    // The tree's name is needed first, both for the title of the items and by BuildItems.
    FindTree();
    pageTitle_ = LayoutNameText(name_);
    callerName_.clear();
    if (!treeName_.empty()) itemsTitle_ = LayoutNameText(treeName_);
    // The settings must be loaded before BuildItems, which ends in a refresh that copies their
    // current values into the items.
    dataMgr_->LoadSettings(dataMgr_->GetPrinterHandle(), 0, false, true);
    BuildItems();
    return true;
}

bool CDspTreeTab::FindTree()
{
    std::list<std::string> children;
    if (!dataMgr_->EnumLayout(name_, children, false)) return false;
    for (const std::string& child : children) {
        // The first child of the tree kind wins; a second tree under the same tab would be
        // ignored.
        if (dataMgr_->GetLayoutTypeID(child) == kLayoutTree) {
            treeName_ = child;
            return true;
        }
    }
    return false;
}

void CDspTreeTab::BuildItems()
{
    std::list<std::string> children;
    if (!treeName_.empty() && dataMgr_->EnumLayout(treeName_, children, true))
        for (const std::string& child : children) AddLayoutItem(child, false);
    // New items start without a selection or constraint flags; this first refresh fills in both.
    RefreshItems();
}

OPTITEM CDspTreeTab::MakeItem(int level, TreeItemRecord* record)
{
    OPTITEM item{};
    item.cbSize = sizeof(OPTITEM);
    // Level is a BYTE. The clamp turns -1 into 0, where a plain cast would give 255.
    item.Level = static_cast<BYTE>(std::clamp(level, 0, 0xFF));
    // OPTIF_CALLBACK makes the sheet report changes of this item to the callback given in
    // CreatePage.
    item.Flags = OPTIF_CALLBACK;
    item.UserData = reinterpret_cast<ULONG_PTR>(record);
    item.pName = record != nullptr ? KeepText(record->displayName) : nullptr;
    return item;
}

// Adds one node and then, recursively, its children. With everyKind false, entries of a kind other
// than kLayoutNode are refused. A false result means that no item was added and that the children
// were not visited either.
bool CDspTreeTab::AddLayoutItem(const std::string& name, bool everyKind)
{
    if (!everyKind && dataMgr_->GetLayoutTypeID(name) != kLayoutNode) return false;
    TreeItemRecord* record = CreateItemRecord(name);
    // Layout levels are counted from further up than tree levels: layout level 2 becomes tree
    // level 0, and 3 becomes 1.
    OPTITEM item = MakeItem(dataMgr_->GetLayoutLevel(name) - 2, record);
    std::string feature;
    if (!dataMgr_->GetLayoutFeature(name, feature)) {
        // A node without a feature is a heading. Its pOptType stays null, and for such an item the
        // sheet takes Sel as an icon id, not as a choice.
        item.Sel = static_cast<LONG>(kIconHeading);
    } else {
        // The model's keyword array is searched in place, not copied.
        const char* const* features = nullptr;
        DWORD count = 0;
        // A failed enumeration sets the count to 0, which switches off the test below: the node is
        // kept when the model's list is not available.
        if (dataMgr_->EnumFeatures(&features, &count) != S_OK || features == nullptr) count = 0;
        // The record dropped here is the one pushed last by CreateItemRecord. Its item has not
        // been added yet, so no stored item is left pointing at it.
        if (count != 0 && std::find(features, features + count, feature) == features + count) {
            // A feature the model does not list drops the node and its children.
            records_.pop_back();
            return false;
        }
        item.pOptType = CreateOptType(feature);
        if (!record->subFeature.empty()) {
            std::vector<std::string> action;
            // A sub-feature that has an action becomes a push button beside the item; one without
            // becomes a check box.
            if (SUCCEEDED(dataMgr_->GetFeatureAttributeList(record->subFeature, "*Action:", action))) {
                if (IsNotChangeable(*dataMgr_->GetDeviceModelMgr(), feature)) {
                    // No button is made for a feature that cannot be changed. Instead the whole
                    // branch below is shown, because everyKind is passed down to the children.
                    everyKind = true;
                } else {
                    // The button and the check box share one pointer field in OPTITEM; the flag
                    // tells the sheet which of the two it finds there.
                    item.Flags = OPTIF_CALLBACK | OPTIF_EXT_IS_EXTPUSH;
                    item.pExtPush = CreateExtPush(*record);
                }
            } else {
                item.pExtChkBox = CreateExtCheckBox(*record);
            }
        }
    }
    // The parent goes in before its children because the tree is read from the order of the array:
    // an item belongs to the nearest earlier item of a lower level.
    AddItem(item);
    std::list<std::string> children;
    if (dataMgr_->EnumLayout(name, children, true))
        for (const std::string& child : children) AddLayoutItem(child, everyKind);
    return true;
}

TreeItemRecord* CDspTreeTab::CreateItemRecord(const std::string& name)
{
    auto record = std::make_unique<TreeItemRecord>();
    std::string feature;
    if (!dataMgr_->GetLayoutFeature(name, feature)) {
        record->displayName = LayoutNameText(name);
    } else {
        record->feature = feature;
        record->displayName = PersonName(feature);
        // The order of this list matters. An option's index in it is the item's Sel and also the
        // index of its OPTPARAM, so CreateListOptType has to enumerate the options with the same
        // arguments.
        dataMgr_->EnumOptionsToVector(feature, record->options, 0);
        // Children come grouped by kind in key-table order: a "*SubNode:"
        // counts only when it comes first.
        std::list<std::string> children;
        if (dataMgr_->EnumLayout(name, children, false) && !children.empty() &&
            dataMgr_->GetLayoutTypeID(children.front()) == kLayoutSubNode &&
            dataMgr_->GetLayoutFeature(children.front(), record->subFeature)) {
            dataMgr_->GetFeatureDisplayNameW(record->subFeature, record->subDisplayName);
            record->subDisplayName = CommonPart(record->subDisplayName);
        }
    }
    // The items keep the bare address of the record. The record itself is on the heap, so it stays
    // where it is while records_ grows.
    records_.push_back(std::move(record));
    return records_.back().get();
}

// The type and its parameters live together in one heap object, so their addresses stay good while
// types_ grows. The parameter vector gets its final size here and must not be resized, since
// pOptParam points into it. The count has to fit a WORD.
OPTTYPE* CDspTreeTab::NewOptType(BYTE type, std::size_t count)
{
    auto owned = std::make_unique<OwnedOptType>();
    owned->params.assign(count, OPTPARAM{});
    for (OPTPARAM& param : owned->params) param.cbSize = sizeof(OPTPARAM);
    owned->type.cbSize = sizeof(OPTTYPE);
    owned->type.Type = type;
    owned->type.Count = static_cast<WORD>(count);
    owned->type.pOptParam = owned->params.empty() ? nullptr : owned->params.data();
    types_.push_back(std::move(owned));
    return &types_.back()->type;
}

OPTTYPE* CDspTreeTab::CreateOptType(const std::string& feature)
{
    switch (dataMgr_->GetInputTypeA(feature)) {
    case TVOT_UDARROW: return CreateRangeOptType(feature);
    case TVOT_COMBOBOX: return CreateListOptType(feature);
    case TVOT_PUSHBUTTON: return CreatePushButtonOptType(feature);
    // An item without an option type has no selection: ReadSelection returns false for it, and the
    // read-only rules in UpdateItemState pass it by.
    default: return nullptr;
    }
}

OPTTYPE* CDspTreeTab::CreateListOptType(const std::string& feature)
{
    std::vector<std::string> options;
    // The parameter count is a WORD, so a list of more than 65535 options gets no combo box, and
    // neither does an empty one.
    if (FAILED(dataMgr_->EnumOptionsToVector(feature, options, 0)) || options.empty() || options.size() > 0xFFFF)
        return nullptr;
    OPTTYPE* type = NewOptType(TVOT_COMBOBOX, options.size());
    for (std::size_t i = 0; i < options.size(); ++i) {
        std::u16string text;
        dataMgr_->GetOptionDisplayNameW(feature, options[i], text);
        // An option keeps its entry whatever its display name turns out to be, so that index i
        // goes on meaning options[i].
        type->pOptParam[i].pData = KeepText(text);
    }
    return type;
}

OPTTYPE* CDspTreeTab::CreateRangeOptType(const std::string& feature)
{
    OPTTYPE* type = NewOptType(TVOT_UDARROW, 2);
    std::vector<std::string> bounds, maximum;
    dataMgr_->GetFeatureAttributeList(feature, "*MinValue:", bounds);
    dataMgr_->GetFeatureAttributeList(feature, "*MaxValue:", maximum);
    // Joins both lists into one. A minimum of "1" and a maximum of "99" give {"1", "99"} and so
    // the range 1 to 99; a minimum alone leaves one entry and the default range of 0 to 32767. A
    // "*MinValue:" list that holds two values supplies both ends by itself.
    bounds.insert(bounds.end(), maximum.begin(), maximum.end());
    LONG low = kDefaultRangeLow, high = kDefaultRangeHigh;
    // Both ends or neither: a list of fewer than two values gives the
    // page's own range, and so does a bound that is no whole number.
    std::int32_t first = 0, second = 0;
    if (bounds.size() >= 2 && ParseWholeNumber(bounds[0], first) && ParseWholeNumber(bounds[1], second)) {
        low = first;
        high = second;
    }
    // For an up-down item the sheet reads the low end from IconID and the high end from lParam of
    // the second parameter. Going through LONG_PTR extends the sign, so that a low end of -5 is
    // still -5 when read back as a signed value.
    type->pOptParam[1].IconID = static_cast<ULONG_PTR>(static_cast<LONG_PTR>(low));
    type->pOptParam[1].lParam = high;
    return type;
}

OPTTYPE* CDspTreeTab::CreatePushButtonOptType(const std::string&)
{
    OPTTYPE* type = NewOptType(TVOT_PUSHBUTTON, 1);
    type->pOptParam[0].Style = PUSHBUTTON_TYPE_CALLBACK;
    // With PUSHBUTTON_TYPE_CALLBACK the sheet takes pData as the function to call, not as a text,
    // hence the cast.
    type->pOptParam[0].pData = reinterpret_cast<LPWSTR>(reinterpret_cast<std::uintptr_t>(&TreeTabPropSheetCallback));
    return type;
}

EXTCHKBOX* CDspTreeTab::CreateExtCheckBox(const TreeItemRecord& record)
{
    auto box = std::make_unique<EXTCHKBOX>();
    *box = EXTCHKBOX{};
    box->cbSize = sizeof(EXTCHKBOX);
    box->pTitle = KeepText(record.subDisplayName);
    box->pCheckedName = box->pTitle;
    box->pSeparator = reinterpret_cast<LPWSTR>(kStockSeparator);
    // checkBoxes_ owns the box while the item holds its bare address, which stays the same when
    // the container grows.
    checkBoxes_.push_back(std::move(box));
    return checkBoxes_.back().get();
}

EXTPUSH* CDspTreeTab::CreateExtPush(const TreeItemRecord& record)
{
    auto push = std::make_unique<EXTPUSH>();
    *push = EXTPUSH{};
    push->cbSize = sizeof(EXTPUSH);
    push->pTitle = KeepText(record.subDisplayName);
    pushes_.push_back(std::move(push));
    return pushes_.back().get();
}

// Walks the layout below the name, depth first, and appends the features it finds. A feature met
// twice is appended twice, and CollectUnplacedFeatures relies on that count. A name without
// children is just the end of a branch, so the result is true there as well.
bool CDspTreeTab::CollectLayoutFeatures(const std::string& name, std::vector<std::string>& features)
{
    // A dialog that sets features through one of its entries (the separator
    // pages through the separator box) places those features as well.
    const FeatureList written = FeaturesSetByNode(name);
    features.insert(features.end(), written.begin(), written.end());
    std::list<std::string> children;
    if (!dataMgr_->EnumLayout(name, children, false)) return true;
    std::vector<std::string> branches;
    for (const std::string& child : children) {
        std::string feature;
        if (dataMgr_->GetLayoutFeature(child, feature)) features.push_back(std::move(feature));
        // The entry's other branches (a switch's cases) are set in the same
        // place under other settings: those settings are placed as well.
        branches.clear();
        if (dataMgr_->EnumLayoutFeatures(child, branches))
            features.insert(features.end(), std::make_move_iterator(branches.begin()),
                            std::make_move_iterator(branches.end()));
        CollectLayoutFeatures(child, features);
    }
    return true;
}

// Works by removal. It starts from the data manager's full list of features, takes out those that
// the layouts of this kind of sheet place, then those that belong to the other kind of sheet, and
// last those that are no person's setting or would repeat a name.
bool CDspTreeTab::CollectUnplacedFeatures(std::list<std::string>& features)
{
    const std::int32_t mode = owner_ != nullptr ? owner_->GetMode() : kModeDocumentProperties;
    std::list<std::string> tops;
    std::vector<std::string> placed;
    dataMgr_->EnumTopLevels(mode == kModeDocumentProperties ? "DOCPROP" : "DEVPROP", tops);
    for (const std::string& top : tops) CollectLayoutFeatures(top, placed);
    std::list<std::string> all;
    dataMgr_->EnumFeaturesToList(all);
    // Entries the caller already had stay in front and go through the same filters as the new
    // ones.
    features.splice(features.end(), all);
    // Each placed line takes out the first listing of its feature still
    // there.
    std::unordered_map<std::string_view, std::size_t> placedLines;
    // The keys are views into the strings of placed, so that vector must not change while the map
    // is in use.
    for (const std::string& feature : placed) ++placedLines[feature];
    for (auto at = features.begin(); at != features.end();) {
        // A feature listed twice but placed once loses one entry: its count drops from 1 to 0, and
        // the second listing stays.
        const auto found = placedLines.find(*at);
        if (found != placedLines.end() && found->second > 0) {
            --found->second;
            at = features.erase(at);
        } else {
            ++at;
        }
    }
    features.remove_if([this, mode](const std::string& feature) {
        // The result is compared with the sheet's mode number: a printer property stays when the
        // mode is 2, another feature when it is 1.
        return (dataMgr_->IsPrinterPropertyA(feature) ? 2 : 1) != mode;
    });
    // Of the rest only the settings a person makes, each once by its name:
    // the sheet's own temporary values, texts it composes (formats, units,
    // file patterns) and values named by their keyword are no settings.
    std::set<std::u16string> names;
    // The names of placed features go in first, so an unplaced feature with the same visible name
    // is dropped too. The counts may be down to 0 by now, but the keys are all still there.
    for (const auto& line : placedLines) names.insert(PersonName(std::string(line.first)));
    features.remove_if([this, &names](const std::string& feature) {
        std::u16string name;
        if (!IsPersonSetting(feature, name)) return true;
        // insert reports false for a name already in the set, so of several features with one name
        // the first is kept.
        return !names.insert(std::move(name)).second;
    });
    return true;
}

std::u16string CDspTreeTab::PersonName(const std::string& feature)
{
    std::u16string display;
    dataMgr_->GetFeatureDisplayNameW(feature, display);
    // For a display text of "Staple\nPosition", with a line feed at the \n, CommonPart keeps
    // "Staple". A text without a line feed passes whole.
    return StripAccessKeys(CommonPart(display));
}

bool CDspTreeTab::IsPersonSetting(const std::string& feature)
{
    std::u16string name;
    return IsPersonSetting(feature, name);
}

// The tests run from the feature's storage to its input type and then to its name. The name is set
// once the other tests have passed; after an earlier false it is unchanged and must not be used.
bool CDspTreeTab::IsPersonSetting(const std::string& feature, std::u16string& name)
{
    if (IsPseudoSetting(feature)) return false;
    const FeatureStorage storage = dataMgr_->Context().Storage(feature);
    if (storage.IsTemporary()) return false;
    // The driver's own state is no one's choice either: the answers it
    // keeps of its pop-ups, and the previews' papers, which every load of
    // a document's settings starts from their defaults.
    if (storage.IsPopup()) return false;
    if (IsPreviewPaperFeature(feature)) return false;
    // Values the driver sets for itself when the sheet or a job is opened,
    // or a paper is chosen, are no one's choice.
    std::vector<std::string> invocation;
    if (SUCCEEDED(dataMgr_->GetFeatureAttributeList(feature, "*InvocationFeature:", invocation)) &&
        !invocation.empty() && invocation.front() == "True")
        return false;
    const int input = dataMgr_->GetInputTypeA(feature);
    // A choice from a list and a number are the two kinds of value accepted; a push button, for
    // instance, holds none.
    if (input != TVOT_COMBOBOX && input != TVOT_UDARROW) return false;
    name = PersonName(feature);
    // An empty name, or one that merely repeats the keyword, disqualifies the feature.
    return !name.empty() && name != Utf8ToWide(feature);
}

bool CDspTreeTab::AddFeatureItems(const std::list<std::string>& features)
{
    // AddLayoutItem puts a layout entry at its layout level minus 2, so minus 1 is one step below
    // ND_T007_Detail. If that entry has layout level 2, it stands at tree level 0 and these items
    // at 1, as its children when they follow it in the array.
    const int level = dataMgr_->GetLayoutLevel("ND_T007_Detail") - 1;
    for (const std::string& feature : features) {
        auto record = std::make_unique<TreeItemRecord>();
        record->feature = feature;
        dataMgr_->GetFeatureDisplayNameW(feature, record->displayName);
        record->displayName = CommonPart(record->displayName);
        dataMgr_->EnumOptionsToVector(feature, record->options, 0);
        records_.push_back(std::move(record));
        OPTITEM item = MakeItem(level, records_.back().get());
        item.pOptType = CreateOptType(feature);
        AddItem(item);
    }
    return true;
}

// Translates the stored setting into the number the sheet uses. For an up-down item that is the
// value itself; for a combo box it is the index among the record's options, so with options A, B
// and C the value C gives 2. Headings, push buttons and values that cannot be read or found give
// false and leave the selection argument alone.
bool CDspTreeTab::ReadSelection(const OPTITEM& item, LONG& selection)
{
    const TreeItemRecord* record = RecordOf(item);
    if (record == nullptr || item.pOptType == nullptr) return false;
    if (item.pOptType->Type == TVOT_UDARROW) {
        std::int32_t value = 0;
        if (FAILED(dataMgr_->GetOptionInt(record->feature, value))) return false;
        selection = value;
        return true;
    }
    if (item.pOptType->Type != TVOT_COMBOBOX) return false;
    std::string option;
    if (FAILED(dataMgr_->GetOptionA(record->feature, option))) return false;
    auto found = std::find(record->options.begin(), record->options.end(), option);
    if (found == record->options.end()) return false;
    selection = static_cast<LONG>(found - record->options.begin());
    return true;
}

bool CDspTreeTab::SyncSelection(OPTITEM& item)
{
    LONG selection = 0;
    // An equal selection is left alone, so that OPTIF_CHANGED is not set for an item that already
    // shows the right value.
    if (!ReadSelection(item, selection) || selection == item.Sel) return false;
    item.Sel = selection;
    item.Flags |= OPTIF_CHANGED;
    return true;
}

bool CDspTreeTab::RefreshItems()
{
    // Every option list asks whether warnings are shown: read once a refresh.
    WarningDisplayScope warnings;
    // The constraints are brought up to date once, before the loop, because the state methods
    // called for the items ask the same handler.
    if (cstHandler_ != nullptr) cstHandler_->RefreshConstrainedFeatures();
    bool changed = false;
    for (OPTITEM& item : items_) {
        // The two calls stay separate statements: joined with || the selection would not be
        // synchronised for an item whose state had changed.
        if (UpdateItemState(item)) changed = true;
        if (SyncSelection(item)) changed = true;
        const TreeItemRecord* record = RecordOf(item);
        if (record != nullptr && !record->subFeature.empty() && item.pExtChkBox != nullptr) {
            std::string option;
            dataMgr_->GetOptionA(record->subFeature, option);
            if (IsOn(option)) {
                if ((item.Flags & OPTIF_ECB_CHECKED) == 0) changed = true;
                // The item is marked for redrawing whenever the box is on, while the method's
                // result reports just the switch from off to on.
                item.Flags |= OPTIF_ECB_CHECKED | OPTIF_CHANGED;
            } else if ((item.Flags & OPTIF_ECB_CHECKED) != 0) {
                item.Flags = (item.Flags & ~static_cast<DWORD>(OPTIF_ECB_CHECKED)) | OPTIF_CHANGED;
                changed = true;
            }
            if (UpdateExtState(item)) changed = true;
        }
    }
    return changed;
}

bool CDspTreeTab::UpdateItemState(OPTITEM& item)
{
    bool changed = false;
    const TreeItemRecord* record = RecordOf(item);
    std::int32_t code = 0;
    if (record != nullptr) {
        code = cstHandler_ != nullptr ? cstHandler_->GetFeatureConstraint(record->feature) : 0;
        // The flags are compared after both steps below. An item that code 0 enables and
        // NotKeptReason disables again therefore ends as it began and does not count as changed.
        const DWORD before = item.Flags;
        // Code 0 is what takes the flags away again. A code that is neither 0, dim-out nor hide
        // leaves them as the last refresh set them.
        if (code == kCstActionDimOut) item.Flags |= OPTIF_DISABLED;
        else if (code == kCstActionHide) item.Flags |= OPTIF_HIDE;
        else if (code == 0) item.Flags &= ~static_cast<DWORD>(OPTIF_DISABLED | OPTIF_HIDE);
        // Read-only rather than take a value the sheet's OK would drop.
        if (item.pOptType != nullptr && item.pOptType->Type != TVOT_PUSHBUTTON &&
            !NotKeptReason(record->feature).empty())
            item.Flags |= OPTIF_DISABLED;
        if (item.Flags != before) {
            item.Flags |= OPTIF_CHANGED;
            changed = true;
        }
        if (item.pOptType != nullptr && item.pOptType->Type == TVOT_COMBOBOX && UpdateOptionStates(item)) {
            item.Flags |= OPTIF_CHANGED;
            changed = true;
        }
    }
    // Comes after the constraints and just adds flags, so a constraint result that enables the
    // item cannot make it editable where the owner gives no permission.
    if (!OwnerAllowsChange() && item.pOptType != nullptr)
        item.Flags |= GetReadOnlyFlags(record != nullptr ? record->feature : std::string(), code, item.pOptType->Type);
    return changed;
}

// An empty result means that the item may be edited. A text is the reason why it may not, and
// UpdateItemState disables the item on it.
std::u16string CDspTreeTab::NotKeptReason(const std::string& feature)
{
    // The core driver's features are kept in its own part of the devmode.
    if (dataMgr_->IsCoreMappedFeature(feature)) return {};
    // Only what the description says is dropped, or is the printer's, has a
    // reason: a feature it gives no storage (a button, a public devmode
    // field) stays as editable as its constraints leave it.
    const FeatureStorage storage = dataMgr_->Context().Storage(feature);
    if (!storage.IsDescribed()) return {};
    DWORD id = 0;
    // The dialog-kept test comes first, so that its text wins where the storage is temporary as
    // well. A value in the printer's data is a reason on a document sheet but not on another
    // sheet, nor without an owner.
    if (IsDialogKeptFeature(feature)) id = kTextKeptByDialog;
    else if (storage.IsTemporary()) id = kTextNotKept;
    else if (storage.InPrinterData() && owner_ != nullptr && owner_->GetMode() == kModeDocumentProperties)
        id = kTextPrinterSetting;
    std::u16string text;
    // Callers take an empty text as "editable", so a reason whose text cannot be loaded becomes
    // "-" and still keeps the item read-only.
    if (id != 0 && !dataMgr_->LoadDescriptionString(id, text)) text = u"-";
    return text;
}

void CDspTreeTab::ShowEditorTip(HWND page, const std::u16string& text)
{
    if (page == nullptr) return;
    // One tip serves a page window for as long as it is the same window. Another page gets a new
    // tip that replaces the old one; on the same page just the texts are exchanged.
    if (!editorTip_ || editorTip_->GetParentWindow() != page) {
        editorTip_ = std::make_unique<CToolTip>();
        if (!editorTip_->Create(page, 0)) return;
        for (int id : kEditorIds) {
            HWND control = GetDlgItem(page, id);
            // GetWindowRect answers in screen coordinates. MapWindowPoints is given the rectangle
            // as two points and turns both corners into coordinates of the page.
            RECT area{};
            if (control == nullptr || !GetWindowRect(control, &area)) continue;
            // A dimmed control takes no mouse input: the page's area over it
            // answers for it.
            MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&area), 2);
            editorTip_->AddToolText(control, text);
            // The area is registered under the control's id, and the reuse path below updates it
            // under that same id.
            editorTip_->AddToolRect(static_cast<UINT_PTR>(id), area, text);
        }
        return;
    }
    for (int id : kEditorIds) {
        if (HWND control = GetDlgItem(page, id)) editorTip_->UpdateToolText(control, text);
        editorTip_->UpdateTipText(static_cast<UINT_PTR>(id), text);
    }
}

// Picks what stays usable when the settings may not be changed: the "Help" button and buttons that
// open a dialog. Other items with a code below 7 are disabled.
DWORD CDspTreeTab::GetReadOnlyFlags(const std::string& feature, std::int32_t code, BYTE type)
{
    if (code >= 7) return 0;
    if (feature.empty() || type != TVOT_PUSHBUTTON) return OPTIF_DISABLED;
    if (feature == "Help") return 0;
    std::string dialog;
    // The dialog's name is not needed here; it is enough that the feature has such an action.
    if (ReadOpenDialogAction(feature, dialog)) return 0;
    return OPTIF_DISABLED;
}

bool CDspTreeTab::UpdateExtState(OPTITEM& item)
{
    const TreeItemRecord* record = RecordOf(item);
    if (record == nullptr || record->subFeature.empty() || cstHandler_ == nullptr) return false;
    const std::int32_t code = cstHandler_->GetFeatureConstraint(record->subFeature);
    // Follows UpdateItemState, with the flags of the extra control. A code outside these three
    // returns before the item is marked and leaves its flags as they were.
    if (code == kCstActionDimOut) item.Flags |= OPTIF_EXT_DISABLED;
    else if (code == kCstActionHide) item.Flags |= OPTIF_EXT_HIDE;
    else if (code == 0) item.Flags &= ~static_cast<DWORD>(OPTIF_EXT_DISABLED | OPTIF_EXT_HIDE);
    else return false;
    item.Flags |= OPTIF_CHANGED;
    return true;
}

bool CDspTreeTab::UpdateOptionStates(OPTITEM& item)
{
    const TreeItemRecord* record = RecordOf(item);
    if (record == nullptr || item.pOptType == nullptr || item.pOptType->Count == 0) return false;
    CCstOptionsInfo constrained;
    if (cstHandler_ != nullptr) cstHandler_->CollectConstrainedOptions(record->feature, constrained);
    const bool warnings = IsWarningDisplayEnabled(*dataMgr_->GetDeviceModelMgr());
    // Taking the smaller count keeps the index inside both the parameters and the option list.
    const std::size_t count = std::min<std::size_t>(item.pOptType->Count, record->options.size());
    for (std::size_t i = 0; i < count; ++i) {
        OPTPARAM& param = item.pOptType->pOptParam[i];
        // The icon is reset on each refresh, or a warning from an earlier one would stay after its
        // cause had gone.
        param.IconID = kIconOption;
        bool stated = false;
        for (const CCstOptionsInfo::Item& entry : constrained.GetItems()) {
            if (entry.option != record->options[i]) continue;
            // The flags start from 0 at each matching entry, so if an option has several entries,
            // the last one decides whether it is hidden or dimmed.
            param.Flags = 0;
            switch (entry.code) {
            case kCstActionHide: param.Flags = OPTPF_HIDE; stated = true; break;
            case kCstActionDimOut: param.Flags = OPTPF_DISABLED; stated = true; break;
            case kCstActionNotAllowed: param.IconID = kIconNotAllowed; stated = true; break;
            case kCstActionSelection: SetWarningIcon(param); stated = true; break;
            case kCstActionChange:
            case kCstActionSelectionChange:
                // With warnings switched off these two codes leave the option unstated, and it is
                // treated like an option without a constraint.
                if (warnings) {
                    SetWarningIcon(param);
                    stated = true;
                }
                break;
            default: break;
            }
        }
        // Clears the low four bits, hide and disabled among them, so that an option whose
        // constraint has gone can be chosen again.
        if (!stated) param.Flags &= static_cast<BYTE>(~0x0Fu);
    }
    return true;
}

void CDspTreeTab::SetWarningIcon(OPTPARAM& param)
{
    param.Flags |= OPTPF_ICONID_AS_HICON;
    std::u16string library;
    ILayoutHandler* layout = dataMgr_->GetLayoutHandler();
    if (layout == nullptr || !layout->GetResourceDllName("Layout", library)) return;
    const DWORD id = IsWindowsVistaOrLater() ? kWarningIcon : kWarningIconOld;
    HMODULE module = dataMgr_->LoadResource(library, id, MAKEINTRESOURCEW(14));
    if (module == nullptr) return;
    // With LR_SHARED the system owns the icon and hands out the same one on later calls. It must
    // not be destroyed here, and repeated refreshes do not pile up handles.
    HANDLE icon = LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
    if (icon != nullptr) param.IconID = reinterpret_cast<ULONG_PTR>(icon);
}

// Resets the settings behind the items rather than the items themselves, which then follow in the
// refresh. Features without an item on this page keep their values.
bool CDspTreeTab::RestoreDefaults()
{
    auto restore = [this](const std::string& feature) {
        std::vector<std::string> value;
        // A feature that gives no default keeps its current value.
        if (SUCCEEDED(dataMgr_->GetFeatureAttributeList(feature, "DefaultOption", value)) && !value.empty())
            dataMgr_->SetOptionA(feature, value.front());
    };
    for (const OPTITEM& item : items_) {
        const TreeItemRecord* record = RecordOf(item);
        if (record == nullptr || record->feature.empty()) continue;
        restore(record->feature);
        // The sub-feature is a setting of its own, with its own default.
        if (item.pExtChkBox != nullptr && !record->subFeature.empty()) restore(record->subFeature);
    }
    // One refresh after the whole loop, so that constraints are worked out on the complete set of
    // defaults and not on a mixture of old and new values.
    RefreshItems();
    return true;
}

// The attribute holds the kind of action first and the dialog second: {"OpenDialog", "X"} gives X.
// An "OpenDialog" without a second value still returns true, with an empty dialog name, so callers
// that need the name must test it.
bool CDspTreeTab::ReadOpenDialogAction(const std::string& feature, std::string& dialog)
{
    std::vector<std::string> action;
    if (FAILED(dataMgr_->GetFeatureAttributeList(feature, "*Action:", action)) || action.empty() ||
        action.front() != "OpenDialog")
        return false;
    dialog = action.size() > 1 ? action[1] : std::string();
    return true;
}

// The same reading for an action attached to a single option of the feature.
bool CDspTreeTab::ReadOpenDialogAction(const std::string& feature, const std::string& option, std::string& dialog)
{
    std::vector<std::string> action;
    if (FAILED(dataMgr_->GetOptionAttributeList(feature, option, "*Action:", action)) || action.empty() ||
        action.front() != "OpenDialog")
        return false;
    dialog = action.size() > 1 ? action[1] : std::string();
    return true;
}

bool CDspTreeTab::OwnerAllowsChange() const
{
    // The owner's permission takes precedence; the flag given at construction counts when there is
    // no owner.
    return owner_ != nullptr ? owner_->GetPermission() != 0 : canChange_ != 0;
}

void CDspTreeTab::MarkPageChanged(HWND page)
{
    // The message goes to the sheet, the parent of the page window, and enables its Apply button.
    // A null page is ignored.
    if (page != nullptr) SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

LONG CALLBACK TreeTabPropSheetCallback(PCPSUICBPARAM param)
{
    if (param == nullptr || param->UserData == 0) return CPSUICB_ACTION_NONE;
    return GuardedCall<LONG>("TreeTabPropSheetCallback", CPSUICB_ACTION_NONE, [param]() -> LONG {
        // UserData here is the value CreatePage stored in the sheet's structure, so it is the tab.
        // The UserData of a single item is something else: the address of its record.
        return reinterpret_cast<CDspTreeTab*>(param->UserData)->OnCallback(*param);
    });
}

}  // namespace Kvpf
