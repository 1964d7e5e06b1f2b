// The poster and booklet dialog of the "PLW" language ("DLG_D061_PosterBooklet"
// and "...WithTrimmer"): it keeps "IsOpenPosterBookletDialog" "True" while
// open and always shows its tool tips; its centre-margin information names
// the device's maximum sheets per subset, and a number of sheets per subset
// above that maximum for a folded and stapled booklet asks (message 08)
// whether the finishing and the folding go off. The unit buttons and the
// centre-margin unit label of the booklet dialogs are dimmed while they do
// not apply: the buttons outside a booklet, the label without a centre
// margin.
//
// Error style: Booleans as ICstHandler and the controls; a setting that
// cannot be read leaves the wrapped handler's answer in force.
#pragma once

#include <cstdint>
#include <string>

#include "csthandler_override.h"

namespace Kvpf {

class IDataMgr;

// The unit buttons: dimmed (8) unless "PageLayout" is "Booklet" or cannot be
// read.
class CCstHandler_BookletUnitsRule : public CCstHandler_Override {
public:
    CCstHandler_BookletUnitsRule(ICstHandler* wrapped, IDataMgr* dataMgr)
        : CCstHandler_Override(wrapped), dataMgr_(dataMgr)
    {
    }
    std::int32_t GetFeatureConstraint(const std::string& feature) override;

private:
    IDataMgr* dataMgr_;
};

// The centre-margin unit label: dimmed (8) while "CenterMargin" is "Off".
class CCstHandler_BookletUnitsTextRule : public CCstHandler_Override {
public:
    CCstHandler_BookletUnitsTextRule(ICstHandler* wrapped, IDataMgr* dataMgr)
        : CCstHandler_Override(wrapped), dataMgr_(dataMgr)
    {
    }
    std::int32_t GetFeatureConstraint(const std::string& feature) override;

private:
    IDataMgr* dataMgr_;
};

// One class per dialog, as the controls of each dialog make their own.
class CCstHandler_BookletFinishingUnits : public CCstHandler_BookletUnitsRule {
public:
    using CCstHandler_BookletUnitsRule::CCstHandler_BookletUnitsRule;
};
class CCstHandler_BookletCreationUnits : public CCstHandler_BookletUnitsRule {
public:
    using CCstHandler_BookletUnitsRule::CCstHandler_BookletUnitsRule;
};
class CCstHandler_BookletFinishingUnitsText : public CCstHandler_BookletUnitsTextRule {
public:
    using CCstHandler_BookletUnitsTextRule::CCstHandler_BookletUnitsTextRule;
};
class CCstHandler_BookletCreationUnitsText : public CCstHandler_BookletUnitsTextRule {
public:
    using CCstHandler_BookletUnitsTextRule::CCstHandler_BookletUnitsTextRule;
};

}  // namespace Kvpf
