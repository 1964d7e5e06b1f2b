// The special-paper choices of the Add dialogs: the paper display infos
// (with the custom size in the "SpecifySize" text, and the "NoChange"
// entry in front while several inserts or exception pages are edited), the
// combo box that picks between them and keeps both covers on one paper
// while "CoverOptions" is "Both".
//
// Error style: Booleans; nothing throws.
#pragma once

#include <string>

#include "controls/bitmapctrl.h"
#include "controls/combobox.h"
#include "controls/dspinfo.h"

namespace Kvpf {

// The "SpecifySize" text with the first set's custom width and length (in
// whole units of the tenths stored) put in place of "%1" and "%2"; the
// option text is used as plain text, never as a format.
std::u16string SpecifySizeText(IDataMgr* dataMgr, const std::u16string& optionText);

class CDspInfo_SPPaper : public CDspInfo_Select {
public:
    explicit CDspInfo_SPPaper(IDataMgr* dataMgr) : CDspInfo_Select(dataMgr, nullptr) {}
    const std::u16string& GetOptionDisplayName(DWORD index) const override;

private:
    mutable std::u16string displayText_;
};

// A paper choice with "NoChange" (string 54210) in front: choosing it turns
// the feature's no-change flag ("<feature>NoChange") on instead of changing
// the feature.
class CDspInfo_NoChange : public CDspInfo_Select {
public:
    explicit CDspInfo_NoChange(IDataMgr* dataMgr) : CDspInfo_Select(dataMgr, nullptr) {}
    bool Initialize(const std::string& feature) override;
    bool UpdateValue() override;
    bool ApplyValue() override;
    bool SelectOption(CCstMessageCreator* messages, DWORD position) override;
    const std::u16string& GetOptionDisplayName(DWORD index) const override;
    bool LoadOptionList(std::vector<DspOption>& options) override;
    virtual const std::string& GetNoChangeFeature() const { return noChangeFeature_; }

private:
    std::string noChangeFeature_;
    mutable std::u16string displayText_;
};

class CComboBox_NoChange : public CComboBox {
public:
    using CComboBox::CComboBox;
    bool Initialize(CToolTip* toolTip) override;
    void OnSelChange(CMsgInfo& msg) override;
    virtual bool IsEditingSeveral();
};

// The picture of a choice that may offer "NoChange": the current option's
// picture, or for "NoChange" the no-change picture 54227 when the first
// real option has a picture of its own.
class CSelectOptionBitmap_NoChange : public CSelectOptionBitmap {
public:
    using CSelectOptionBitmap::CSelectOptionBitmap;
    bool Initialize(CToolTip* toolTip) override;
    // The printed sheets are grey while the job prints in black and white.
    bool DrawsInGrey() override;
    int GetPictureID() override;
    virtual bool IsEditingSeveral();
};

// Copies one special-paper set to the other (with "CoverOptions" "Both").
void CopyFirstPaperSetToSecond(IDataMgr* dataMgr);
void CopySecondPaperSetToFirst(IDataMgr* dataMgr);
// Switches both tray-8 inserters off.
void SwitchInsertersOff(IDataMgr* dataMgr);

}  // namespace Kvpf
