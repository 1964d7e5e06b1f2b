// The static texts of particular tabs and dialogs: unit texts, information
// and size texts, titles. The titles, the favorites caption and the mixed
// page-size caption use the shared bold title font where the plain text
// does nothing.
#pragma once

#include <string>

#include "controls/dlgclasses/dlgclass.h"
#include "controls/statictext.h"

namespace Kvpf {

class CForm;

KVPF_SPECIFIC_CONTROL(CStaticText_CenterMarginInfo, CStaticText);
KVPF_SPECIFIC_CONTROL(CStaticText_VersionInfo, CStaticText);

KVPF_SPECIFIC_CONTROL_WITH_CST(CStaticText_BookletCreationUnits, CStaticText_Units);
KVPF_SPECIFIC_CONTROL_WITH_CST(CStaticText_BookletFinishingUnits, CStaticText_Units);

// An information text of the configuration tab: it keeps the state its
// display info gives it on a display whose user may not change settings.
class CStaticText_Info : public CStaticText {
public:
    using CStaticText::CStaticText;
    DWORD GetRestrictedState(DWORD state) override { return state; }
};

// Texts that compose and keep the text they show.
class CStaticText_KeptText : public CStaticText {
public:
    using CStaticText::CStaticText;
    std::u16string& KeptText() { return keptText_; }

private:
    std::u16string keptText_;
};


}  // namespace Kvpf
