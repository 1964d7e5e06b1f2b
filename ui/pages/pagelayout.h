// The page-order and page-layout choices of the layout and basic tabs:
// the page-order combo boxes show, for 2-up printing, their own texts
// (13423, 13424) for the two horizontal orders; the layout tab's page-layout
// buttons never offer "Booklet" themselves (the booklet has its own
// setting) and list the remaining options last first, and while
// "BookletLayout" is "On" applying them forces "Booklet".
//
// Error style: Booleans as CDspInfo_Select (true: something changed); a
// setting that cannot be read counts as empty.
#pragma once

#include <string>

#include "controls/dspinfo.h"

namespace Kvpf {

class IDataMgr;

// The 2-up texts of the horizontal orders.
inline constexpr DWORD kImageOrderRegularHorz2UpText = 13423;
inline constexpr DWORD kImageOrderConverseHorz2UpText = 13424;

class CDspInfo_ImageOrder : public CDspInfo_Select {
public:
    CDspInfo_ImageOrder(IDataMgr* dataMgr, const std::u16string& regularHorz, const std::u16string& converseHorz);

    // The 2-up text for "Regular_Horz" and "Converse_Horz" while
    // "MultipleUp" is "2Up"; the option's own text otherwise.
    const std::u16string& GetOptionDisplayName(DWORD index) const override;

private:
    std::u16string regularHorz_;
    std::u16string converseHorz_;
};

class CDspInfo_PageLayout : public CDspInfo_Select {
public:
    explicit CDspInfo_PageLayout(IDataMgr* dataMgr);

    // A new binding lists the feature's options last first, "Booklet" left
    // out; false (list kept) when the feature was already bound.
    bool Initialize(const std::string& feature) override;
    // The first option equal to the value, else none (an index past the
    // list: no button ticked, as for "Booklet" and while "BookletLayout" is
    // "On", whose booklet no button stands for).
    bool UpdateValue() override;
    // "BookletLayout" "On" writes "Booklet" (true even when it already is);
    // otherwise writes the current option when it differs.
    bool ApplyValue() override;
    // A button chosen while "BookletLayout" is "On" applies as above (the
    // layout stays "Booklet"); otherwise the choice goes through the
    // constraints as any option's.
    bool SelectOption(CCstMessageCreator* messages, DWORD position) override;
};

}  // namespace Kvpf
