// The controls of the image-quality settings: the toner-save check box and
// combo box, which carry the separate title text "TXT_T005_TonerSave" along
// when the description binds it to their title feature; the colour-correction
// lists, hidden while "GraphicsMode" is "General", and combo boxes, shown
// but disabled then; and the image-type list, which draws each option's icon
// beside its text.
#pragma once

#include <string>

#include "controls/checkbox.h"
#include "controls/combobox.h"
#include "controls/listbox.h"
#include "controls/dlgclasses/ownedparts.h"
#include "csthandler_override.h"

namespace Kvpf {

class IDataMgr;

class CCheckBox_TonerSave : public CCheckBox {
public:
    using CCheckBox::CCheckBox;
    void Update() override;
};

class CComboBox_TonerSave : public CComboBox {
public:
    using CComboBox::CComboBox;
    void Update() override;
};

// Every feature is hidden (9) while "GraphicsMode" is "General".
class CCstHandler_GraphicsMode : public CCstHandler_Override {
public:
    CCstHandler_GraphicsMode(ICstHandler* wrapped, IDataMgr* dataMgr) : CCstHandler_Override(wrapped), dataMgr_(dataMgr)
    {
    }
    std::int32_t GetFeatureConstraint(const std::string& feature) override;

private:
    IDataMgr* dataMgr_;
};

class CListBox_GraphicsMode : public CListBox, public COwnedCstHandler {
public:
    using CListBox::CListBox;
    bool Initialize(CToolTip* toolTip) override;
};

class CComboBox_RGBColorCorrection : public CComboBox {
public:
    using CComboBox::CComboBox;
    void Update() override;
};

// Rows 38 pixels high; the option's icon ("*Icon:", else 22142) 36 x 36 at
// x 18 and its text from x 57 (at 96 dots per inch).
class CListBox_ImageType : public CListBox {
public:
    using CListBox::CListBox;
    void DrawItemIcon(const DRAWITEMSTRUCT& item, DWORD option) override;
    void DrawItemText(const DRAWITEMSTRUCT& item, DWORD option) override;
    void SetItemHeight() override;

    // The icon id of an option (22142 without an "*Icon:" value).
    int IconId(DWORD option);
};

// True when "GraphicsMode" reads exactly "General".
bool IsGeneralGraphicsMode(IDataMgr* dataMgr);

}  // namespace Kvpf
