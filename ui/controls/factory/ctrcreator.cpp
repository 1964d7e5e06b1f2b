/*
 * Turns layout nodes and menu entries into control objects. Controls and menu entries take the
 * same two-stage path: a table of rows matched by name comes first, then a switch on the layout
 * type. The tables are shared by all creators and stay empty until InstallControlRows sets them,
 * so before that only the generic stage produces anything. Null means that neither stage made an
 * object; otherwise the caller receives a raw pointer that the creator does not keep.
 */
#include "controls/factory/ctrcreator.h"

#include <span>
#include <string_view>
#include <vector>

#include "controls/bitmapctrl.h"
#include "controls/button.h"
#include "controls/checkbox.h"
#include "controls/combobox.h"
#include "controls/editbox.h"
#include "controls/editcombobox.h"
#include "controls/factory/dlgclassrows.h"
#include "controls/listbox.h"
#include "controls/menu.h"
#include "controls/menu_paperindevice.h"
#include "controls/radiobutton.h"
#include "controls/slider.h"
#include "controls/spinedit.h"
#include "controls/statictext.h"
#include "controls/timectrl.h"
#include "controls/treeview.h"
#include "idatamgr.h"

namespace Kvpf {

namespace {

// Empty until the creators install their rows.
constinit std::span<const SpecificStep> g_specificSteps;
// Both spans only refer to the installed rows, so the arrays behind them must live as long as
// controls or menus are created. Constant initialisation means that no later start-up step can
// reset rows already installed.
constinit std::span<const NamedMenuRow> g_namedMenus;

// The node's feature; empty when it has none (the attribute look-ups then
// fail and the fallbacks apply).
std::string NodeFeature(IDataMgr& dataMgr, const std::string& name)
{
    // The name is cleared on failure so that nothing a failed look-up wrote into it is taken for a
    // feature.
    std::string feature;
    if (!dataMgr.GetLayoutFeature(name, feature)) feature.clear();
    return feature;
}

// The constraint action now in force hides the menu-entry node's feature.
bool IsMenuFeatureHidden(IDataMgr& dataMgr, const std::string& name)
{
    constexpr std::int32_t kConstraintHidden = 9;
    return dataMgr.CollectSolutions(NodeFeature(dataMgr, name)) == kConstraintHidden;
}

// A clickable picture: an action picture when the feature's "*Action:"
// has an action and its target, else an option picture when the feature has
// options, else a plain clickable one.
CCtrlBase* CreateClickBitmap(CSystemUIInfo* owner, IDataMgr& dataMgr, HWND window, const std::string& name)
{
    const std::string feature = NodeFeature(dataMgr, name);
    std::vector<std::string> values;
    // Exactly two values are required, the action and its target. An action listed alone falls
    // through to the option test.
    if (dataMgr.GetFeatureAttributeList(feature, "*Action:", values) == S_OK && values.size() == 2)
        return new CActionBitmap(owner, &dataMgr, window, name, kTextKindTitle);
    // Entries left by the action look-up must not count as options in the test below.
    values.clear();
    if (dataMgr.EnumOptionsToVector(feature, values, 0) == S_OK && !values.empty())
        return new CSelectOptionBitmap(owner, &dataMgr, window, name, kTextKindTitle);
    return new CClickBitmap(owner, &dataMgr, window, name, kTextKindTitle);
}

}  // namespace

std::span<const SpecificStep> DialogSpecificSteps()
{
    return g_specificSteps;
}

std::span<const NamedMenuRow> NamedMenuRows()
{
    return g_namedMenus;
}

// Replaces both tables as a whole; a second call does not add to the rows of the first.
void InstallControlRows(std::span<const SpecificStep> steps, std::span<const NamedMenuRow> menus)
{
    g_specificSteps = steps;
    g_namedMenus = menus;
}

// A null from the first stage always leads to the generic one, whether no row matched or the
// matching row has no make function. A row without one therefore leaves the node to its layout
// type.
CCtrlBase* CCtrCreator::CreateControl(const std::string& name, HWND window, const std::string& pageName,
                                      void* creationContext)
{
    if (CCtrlBase* control = CreateDialogSpecificControl(name, window, pageName, creationContext)) return control;
    return CreateGenericControl(name, window, pageName);
}

CCtrlBase* CCtrCreator::CreateDialogSpecificControl(const std::string& name, HWND window, const std::string& pageName,
                                                    void* creationContext)
{
    const SpecificMakeArgs args{owner_, dataMgr_, window, name, pageName, creationContext};
    for (const SpecificStep& step : DialogSpecificSteps()) {
        // Skips the whole step, so a name listed only there is treated as unmatched and gets a
        // generic control.
        if (step.needsContext && creationContext == nullptr) continue;
        for (const SpecificRow& row : step.rows) {
            if (row.id != name) continue;
            // Ids are distinct across the steps: the first match decides.
            return row.make != nullptr ? row.make(args, row) : nullptr;
        }
    }
    return nullptr;
}

CCtrlBase* CCtrCreator::CreateGenericControl(const std::string& name, HWND window, const std::string& pageName)
{
    if (dataMgr_ == nullptr) return nullptr;
    // The layout type alone picks the class here, except for edit boxes and clickable pictures,
    // which also depend on attributes of the node's feature. The page name reaches only the static
    // texts and the push button.
    switch (dataMgr_->GetLayoutTypeID(name)) {
    case kLayoutStaticText:
        return new CStaticText(owner_, dataMgr_, window, name, pageName, kTextKindNone);
    case kLayoutStaticTextWithGroup:
        return new CStaticTextWithGroup(owner_, dataMgr_, window, name, pageName, kTextKindNone);
    case kLayoutStaticTextTitle:
        return new CStaticTextTitle(owner_, dataMgr_, window, name, pageName, kTextKindTitle);
    case kLayoutStaticTextDescription:
        return new CStaticTextDescription(owner_, dataMgr_, window, name, pageName, kTextKindNone);
    case kLayoutComboBox:
        return new CComboBox(owner_, dataMgr_, window, name);
    case kLayoutIconicComboBox:
        return new CIconicComboBox(owner_, dataMgr_, window, name);
    case kLayoutEditComboBox:
        return new CEditComboBox(owner_, dataMgr_, window, name);
    case kLayoutPushButton:
        return new CButton(owner_, dataMgr_, window, name, pageName);
    case kLayoutEditBox:
        return CreateEditBoxByInputType(name, window);
    case kLayoutRadioButtons:
        return new CRadioButtons(owner_, dataMgr_, window, name, kTextKindTitle);
    case kLayoutRadioButtonsWithGroup:
        return new CRadioButtons_withGroupBox(owner_, dataMgr_, window, name, kTextKindNone);
    case kLayoutCheckBox:
        return new CCheckBox(owner_, dataMgr_, window, name, kTextKindNone);
    case kLayoutSpinEditBox:
        return new CSpinEditBox(owner_, dataMgr_, window, name);
    case kLayoutStaticControl:
        return new CStaticControl(owner_, dataMgr_, window, name, kTextKindTitle);
    case kLayoutListBox:
        return new CListBox(owner_, dataMgr_, window, name, kTextKindTitle);
    case kLayoutBitmap:
        return new CBitmapCtrl(owner_, dataMgr_, window, name, kTextKindTitle);
    case kLayoutClickBitmap:
        return CreateClickBitmap(owner_, *dataMgr_, window, name);
    case kLayoutDateTime:
        return new CTimeCtrl(owner_, dataMgr_, window, name, kTextKindTitle);
    case kLayoutSlider:
        return new CSliderCtrl(owner_, dataMgr_, window, name, kTextKindTitle);
    case kLayoutTree:
        return new CTreeView(owner_, dataMgr_, window, name, kTextKindTitle);
    default:
        // Single radio buttons belong to their group, tree nodes to their
        // tree; menus are built only through CreateMenu.
        return nullptr;
    }
}

// Only the first value of "*InputType:" counts. "Text" gives the plain edit box and "Integer" the
// whole-number box with a scale factor of 1; any other type, a missing attribute or an empty list
// gives no control.
CCtrlBase* CCtrCreator::CreateEditBoxByInputType(const std::string& name, HWND window)
{
    std::string feature;
    if (dataMgr_ == nullptr || !dataMgr_->GetLayoutFeature(name, feature)) feature.clear();
    std::vector<std::string> inputType;
    // The null test comes first, so the attribute is not requested without a data manager.
    if (dataMgr_ == nullptr || dataMgr_->GetFeatureAttributeList(feature, "*InputType:", inputType) != S_OK ||
        inputType.empty())
        return nullptr;
    if (inputType.front() == "Text") return new CEditBox(owner_, dataMgr_, window, name);
    if (inputType.front() == "Integer") return new CEditBox_Value(owner_, dataMgr_, window, name, 1);
    return nullptr;
}

CMenuEntry* CCtrCreator::CreateMenu(HWND window, int typeCode, const std::string& name, WORD commandId)
{
    CMenuEntry* entry = CreateNamedMenuItem(window, typeCode, name, commandId);
    // A named stage that declines, for instance because the feature is hidden, still leads here,
    // so the generic stage has to make its own hidden test.
    if (entry == nullptr) entry = CreateGenericMenuItem(window, typeCode, name, commandId);
    // Build runs once on the finished object, whichever stage made it; the creation functions
    // themselves do not call it.
    if (entry != nullptr) entry->Build();
    return entry;
}

CMenuEntry* CCtrCreator::CreateGenericMenuItem(HWND window, int typeCode, const std::string& name, WORD commandId)
{
    if (dataMgr_ == nullptr) return nullptr;
    switch (typeCode) {
    case kLayoutMenu:
        return new CMenu(owner_, dataMgr_, window, name, commandId);
    case kLayoutMenuItem: {
        // Repeats the test of CreateNamedMenuItem, whose null does not say why it declined.
        // Without it a hidden item would come back as a generic one.
        if (IsMenuFeatureHidden(*dataMgr_, name)) return nullptr;
        std::vector<std::string> action;
        // Success of the look-up is enough to make an action item; unlike CreateClickBitmap, the
        // number of values is not examined.
        if (dataMgr_->GetFeatureAttributeList(NodeFeature(*dataMgr_, name), "*Action:", action) == S_OK)
            return new CMenuAction(owner_, dataMgr_, window, name, commandId);
        return new CMenuItems(owner_, dataMgr_, window, name, commandId);
    }
    case kLayoutMenuSeparator:
        return new CMenuSeparator(owner_, dataMgr_, window, name, commandId, 0);
    default:
        return nullptr;
    }
}

CMenuEntry* CCtrCreator::CreateNamedMenuItem(HWND window, int typeCode, const std::string& name, WORD commandId)
{
    if (dataMgr_ == nullptr) return nullptr;
    // Only items and menus can have named rows; separators go straight to the generic stage.
    if (typeCode != kLayoutMenuItem && typeCode != kLayoutMenu) return nullptr;
    // A hidden feature makes no item whatever the name.
    if (typeCode == kLayoutMenuItem && IsMenuFeatureHidden(*dataMgr_, name)) return nullptr;
    // Type code and name must both match, so a menu and an item may share a name and still have
    // separate rows. The first match decides, and one without a make function ends the search with
    // null, which sends CreateMenu to the generic stage.
    for (const NamedMenuRow& row : NamedMenuRows())
        if (row.typeCode == typeCode && row.name == name)
            return row.make != nullptr ? row.make(owner_, dataMgr_, window, name, commandId) : nullptr;
    return nullptr;
}

}  // namespace Kvpf
