/*
 * Refreshes captions, group boxes, unit and description texts, and plain static controls.
 * CStaticText::Refresh rewrites its caption only when GetDisplayState reports a change, and
 * derived classes alter either that report or the refresh itself. Every refresh ends in Update.
 */
#include "controls/statictext.h"

#include <string_view>
#include <vector>

#include "controls/dspinfo.h"
#include "idatamgr.h"
#include "support/convert.h"
#include "win/user.h"

namespace Kvpf {

int CStaticText::Refresh()
{
    if (GetDisplayState() != 0) SetTitleText();
    Update();
    return 1;
}

bool CStaticTextWithGroup::IsOwnFrame()
{
    std::string feature;
    // A missing data manager, a node without a feature and an empty feature name all count as an
    // own frame.
    return dataMgr_ == nullptr || !dataMgr_->GetLayoutFeature(name_, feature) || feature.empty();
}

int CStaticTextWithGroup::Refresh()
{
    if (!IsOwnFrame()) return CStaticText::Refresh();
    SetTitleFont();
    Update();
    return 1;
}

bool CStaticTextWithGroup::IsFeatureAvailable() { return IsOwnFrame() || CStaticText::IsFeatureAvailable(); }

int CStaticTextDescription::GetDisplayState()
{
    int bits = CStaticText::GetDisplayState();
    std::string option;
    if (dataMgr_ == nullptr || dataMgr_->GetOptionA(GetFeatureName(), option) != S_OK) return bits;
    std::vector<std::string> values;
    std::u16string description;
    if (dataMgr_->GetOptionAttributeList(GetFeatureName(), option, "*Description:", values) == S_OK &&
        !values.empty())
        description = Utf8ToWide(values.front());
    // The added bit makes CStaticText::Refresh write the text even when nothing else changed. An
    // option without a description clears the old one; an option that cannot be read returned
    // earlier and keeps it.
    if (description != toolTipText_) {
        toolTipText_ = description;
        bits |= kDisplayBinding;
    }
    return bits;
}

namespace {

struct UnitTextRow {
    std::string_view unit;
    DWORD stringId;
};

constexpr UnitTextRow kUnitTexts[] = {
    {"Millimeter", 13093},
    {"Inches", 13094},
    {"Point", 35235},
};

}  // namespace

std::u16string UnitDisplayText(IDataMgr* dataMgr, const std::string& unit)
{
    std::u16string text;
    if (dataMgr == nullptr) return text;
    // A failed load clears the text, so nothing partial is returned.
    for (const UnitTextRow& row : kUnitTexts)
        if (row.unit == unit && !dataMgr->LoadDescriptionString(row.stringId, text)) text.clear();
    return text;
}

int CStaticText_Units::Refresh()
{
    GetDisplayState();
    std::u16string text;
    std::string unit;
    if (dataMgr_ != nullptr && dataMgr_->GetOptionA("Units", unit) == S_OK) text = UnitDisplayText(dataMgr_, unit);
    // Written on every refresh; an unreadable unit empties the item.
    if (ctrlId_ != 0) SetDlgItemTextW(dialog_, ctrlId_, text.c_str());
    Update();
    return 1;
}

int CStaticControl::Refresh()
{
    GetDisplayState();
    if (dspInfo_ != nullptr) dspInfo_->UpdateState();
    Update();
    return 1;
}

}  // namespace Kvpf
