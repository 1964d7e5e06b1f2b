/*
 * Builds a tree of node objects from the layout and copies it into a tree-view control. CTreeView
 * is the root: Initialize makes the nodes through CreateChildren, which recurses through each
 * node's own Initialize and keeps only nodes that return true. EndUpdate then empties the control,
 * inserts the nodes depth first and opens the branches. The node objects outlast the control's
 * items, so the items can be filled again from the same nodes.
 */
#include "controls/treeview.h"

#include <list>

#include "controls/tooltip.h"
#include "controls/dspinfo.h"
#include "idatamgr.h"
#include "layout/layoutkinds.h"
#include "support/accesskeys.h"
#include "win/user.h"

namespace Kvpf {

CNodeItem::CNodeItem(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name, int textKind)
    : CCtrlBase(owner, dataMgr, dialog, name, textKind)
{
}

CNodeItem::~CNodeItem()
{
    DeleteChildren();
}

std::string CNodeItem::GetFeatureName()
{
    std::string feature;
    // A failed lookup is turned into an empty name, which the callers read as "folder".
    if (dataMgr_ == nullptr || !dataMgr_->GetLayoutFeature(name_, feature)) feature.clear();
    return feature;
}

void CNodeItem::GetNodeText(std::u16string& text)
{
    text.clear();
    if (dataMgr_ == nullptr) return;
    std::u16string source;
    const std::string feature = GetFeatureName();
    if (!feature.empty()) {
        if (!dataMgr_->GetFeatureDisplayNameW(feature, source)) return;
    } else {
        std::u16string library;
        DWORD id = 0;
        if (!dataMgr_->GetLayoutResource(name_, "Name", library, id) || !dataMgr_->LoadString(library, id, source))
            return;
    }
    std::u16string variant;
    ExtractCtrlText(variant, source);
    text = StripAccessKeys(variant);
    // A leaf shows its setting's current option, so that what is installed
    // can be read from the tree.
    std::string option;
    std::u16string optionName, optionText;
    // The option is added only when there are no children, so children_ must be filled before the
    // text is taken. A leaf "Duplex" with option text "On" reads "Duplex: On"; if a lookup fails,
    // the plain name stays.
    if (!feature.empty() && children_.empty() && dataMgr_->GetOptionA(feature, option) == S_OK &&
        dataMgr_->GetOptionDisplayNameW(feature, option, optionName)) {
        ExtractCtrlText(optionText, optionName);
        optionText = StripAccessKeys(optionText);
        if (!optionText.empty()) text += u": " + optionText;
    }
}

bool CNodeItem::Initialize(CToolTip*)
{
    const bool hasFeature = !GetFeatureName().empty();
    // A folder always looks for children, but a feature that is not available skips its whole
    // subtree.
    if (!hasFeature || IsFeatureAvailable()) CreateChildren();
    GetNodeText(text_);
    // An available feature is kept even without children; a folder needs at least one child that
    // was kept.
    return (hasFeature && IsFeatureAvailable()) || !children_.empty();
}

void CNodeItem::CreateChildren()
{
    if (dataMgr_ == nullptr) return;
    std::list<std::string> names;
    dataMgr_->EnumLayout(name_, names, true);
    for (const std::string& name : names) {
        if (dataMgr_->GetLayoutTypeID(name) != kLayoutNode) continue;
        auto child = std::make_unique<CNodeItem>(owner_, dataMgr_, dialog_, name, kTextKindTitle);
        // Must come before Initialize, which makes the grandchildren and hands them this same
        // window.
        child->SetTreeWindow(treeWindow_);
        // A child that is not kept is destroyed here at the end of the loop pass, with its
        // subtree.
        if (child->Initialize(nullptr)) children_.push_back(std::move(child));
    }
}

bool CNodeItem::InsertIntoTree(HTREEITEM parent)
{
    // Taken again at each insertion, so the option shown is the current one and not that of
    // Initialize.
    GetNodeText(text_);
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = text_.data();
    insert.item.cchTextMax = static_cast<int>(text_.size());
    treeItem_ = reinterpret_cast<HTREEITEM>(
        SendMessageW(treeWindow_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    // Without an item there is no parent handle to hang the children on, so the subtree is
    // skipped.
    if (treeItem_ == nullptr) return false;
    for (const auto& child : children_) child->InsertIntoTree(treeItem_);
    return true;
}

bool CTreeView::Initialize(CToolTip* toolTip)
{
    // Set before CreateChildren, which copies it into every node; the root's own control is the
    // tree window.
    treeWindow_ = ctrlWindow_;
    if (toolTip != nullptr && !GetFeatureName().empty()) toolTip->AddTool(ctrlWindow_);
    CreateChildren();
    if (!children_.empty()) return true;
    SetCtrlState(kCtrlStateHidden, nullptr);
    return false;
}

namespace {

// Opens every branch below the nodes, so that each leaf's setting is read
// without a click.
void ExpandBranches(HWND tree, CNodeItem::Children& nodes)
{
    for (const auto& node : nodes) {
        // Leaves have nothing to open, and a node whose insertion failed has no item to send.
        if (node->GetChildren().empty() || node->GetTreeItem() == nullptr) continue;
        SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(node->GetTreeItem()));
        ExpandBranches(tree, node->GetChildren());
    }
}

}  // namespace

int CTreeView::EndUpdate()
{
    // The page fills its tree each time it is shown: what was there goes.
    SendMessageW(treeWindow_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    for (const auto& child : children_) child->InsertIntoTree(TVI_ROOT);
    // Done after all insertions, since an item can be expanded only once it has children.
    ExpandBranches(treeWindow_, children_);
    return 1;
}

int CTreeView::Refresh()
{
    // CTreeView itself reports 0, so the rebuild below runs only for a derived class that
    // overrides GetDisplayState.
    if (GetDisplayState() == 0) return 0;
    // The item handles go with the nodes; EndUpdate below removes the old items and gives the new
    // nodes theirs.
    DeleteChildren();
    CreateChildren();
    if (children_.empty()) SetCtrlState(kCtrlStateHidden, nullptr);
    EndUpdate();
    return 0;
}

LRESULT CTreeView::OnToolTipText(CMsgInfo& msg)
{
    if (msg.lParam == 0) return 0;
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(msg.lParam);
    // An empty string in the record's own buffer means that no tip is shown.
    info->szText[0] = u'\0';
    info->lpszText = info->szText;
    return 0;
}

}  // namespace Kvpf
