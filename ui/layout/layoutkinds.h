// The keys of the description's layout part: which line key makes which kind
// of layout entry (its type id, the code the control factory dispatches on)
// and at which place of the nesting grammar it stands (1 top-level
// containers, 2 groups, 3 single controls). Every walk visits the rows in
// table order; row 0 only gives the root its type id.
#pragma once

#include <array>
#include <cstdint>

namespace Kvpf {

struct LayoutKindRow {
    std::int32_t typeId;
    std::int32_t level;
    const char* key;
};

inline constexpr std::array<LayoutKindRow, 33> LayoutKindTable{{
    {0, 0, "Root"},
    {1, 1, "*Tab:"},
    {2, 1, "*Dialog:"},
    {3, 1, "*PropSheet:"},
    {4, 1, "*PropPage:"},
    {24, 1, "*Menu:"},
    {27, 1, "*Tree:"},
    {24, 2, "*Menu:"},
    {25, 2, "*MenuItem:"},
    {26, 2, "*MenuSeparator:"},
    {27, 2, "*Tree:"},
    {28, 2, "*Node:"},
    {15, 2, "*RadioButtons:"},
    {16, 2, "*RadioButtonsWithGroup:"},
    {6, 2, "*StaticTextWithGroup:"},
    {5, 3, "*StaticText:"},
    {7, 3, "*StaticTextTitle:"},
    {8, 3, "*StaticTextDescription:"},
    {9, 3, "*ComboBox:"},
    {10, 3, "*IconicComboBox:"},
    {11, 3, "*ListBox:"},
    {12, 3, "*EditBox:"},
    {13, 3, "*EditComboBox:"},
    {14, 3, "*PushButton:"},
    {17, 3, "*RadioButton:"},
    {18, 3, "*CheckBox:"},
    {19, 3, "*SpinEditBox:"},
    {20, 3, "*Bitmap:"},
    {21, 3, "*ClickBitmap:"},
    {22, 3, "*DateTime:"},
    {23, 3, "*Slider:"},
    {29, 3, "*SubNode:"},
    {30, 3, "*StaticControl:"},
}};

// Type ids the rest of the interface names.
enum LayoutTypeId : std::int32_t {
    kLayoutRoot = 0,
    kLayoutTab = 1,
    kLayoutDialog = 2,
    kLayoutPropSheet = 3,
    kLayoutPropPage = 4,
    kLayoutStaticText = 5,
    kLayoutStaticTextWithGroup = 6,
    kLayoutStaticTextTitle = 7,
    kLayoutStaticTextDescription = 8,
    kLayoutComboBox = 9,
    kLayoutIconicComboBox = 10,
    kLayoutListBox = 11,
    kLayoutEditBox = 12,
    kLayoutEditComboBox = 13,
    kLayoutPushButton = 14,
    kLayoutRadioButtons = 15,
    kLayoutRadioButtonsWithGroup = 16,
    kLayoutRadioButton = 17,
    kLayoutCheckBox = 18,
    kLayoutSpinEditBox = 19,
    kLayoutBitmap = 20,
    kLayoutClickBitmap = 21,
    kLayoutDateTime = 22,
    kLayoutSlider = 23,
    kLayoutMenu = 24,
    kLayoutMenuItem = 25,
    kLayoutMenuSeparator = 26,
    kLayoutTree = 27,
    kLayoutNode = 28,
    kLayoutSubNode = 29,
    kLayoutStaticControl = 30,
};

}  // namespace Kvpf
