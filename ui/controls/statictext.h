// Static texts and static controls. A static text shows its feature's
// display name (its variant for the node) in the text item itself; the unit
// text shows the unit of "Units"; the description text the "*Description:"
// of the feature's current option. A static control (a picture or frame)
// only follows its feature's state.
#pragma once

#include <string>

#include "controls/ctrlbase.h"

namespace Kvpf {

class CStaticText : public CCtrlBase {
public:
    CStaticText(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                const std::string& pageName, int textKind)
        : CCtrlBase(owner, dataMgr, dialog, name, textKind), pageName_(pageName)
    {
    }

    int EndUpdate() override { return Refresh(); }
    int Refresh() override;
    int GetTitleID() override { return ctrlId_; }
    int SetTitleFont() override { return 0; }
    const std::string& GetPageName() const { return pageName_; }

protected:
    std::string pageName_;
};

// Captions in the bold title font, applied to the text itself.
class CStaticTextTitle : public CStaticText {
public:
    using CStaticText::CStaticText;
    int SetTitleFont() override { return CCtrlBase::SetTitleFont(); }
};

// A group box. One bound to no feature is the template's own frame around
// the controls it holds: it keeps the template's caption and stays shown
// (hiding it would leave its lists without a caption).
class CStaticTextWithGroup : public CStaticText {
public:
    using CStaticText::CStaticText;
    int SetTitleFont() override { return CCtrlBase::SetTitleFont(); }
    int Refresh() override;
    bool IsFeatureAvailable() override;

private:
    bool IsOwnFrame();
};

class CStaticTextDescription : public CStaticText {
public:
    using CStaticText::CStaticText;
    int GetDisplayState() override;
    const std::u16string& GetValueText() override { return toolTipText_; }
};

// The text of a "Units" option as the library names it: strings 13093
// "Millimeter", 13094 "Inches", 35235 "Point"; empty for another option or
// a string the library lacks.
std::u16string UnitDisplayText(IDataMgr* dataMgr, const std::string& unit);

// The unit of "Units" (UnitDisplayText).
class CStaticText_Units : public CStaticText {
public:
    using CStaticText::CStaticText;
    int Refresh() override;
};

class CStaticControl : public CCtrlBase {
public:
    using CCtrlBase::CCtrlBase;
    int EndUpdate() override { return Refresh(); }
    int Refresh() override;
    LRESULT OnContextMenu(CMsgInfo&) override { return 0; }
};

}  // namespace Kvpf
