// The static texts of particular tabs and dialogs: unit texts, information
// and size texts, titles. The titles, the favorites caption and the mixed
// page-size caption use the shared bold title font where the plain text
// does nothing.
#pragma once

#include <string>

#include "controls/dlgclasses/dlgclass.h"
#include "controls/statictext.h"
#include "win/gdi.h"

namespace Kvpf {

class CForm;


// One text of the About dialog, chosen by its layout name when the control
// is made ("TXT_D029_AboutModelName", "TXT_D029_VersionInfo",
// "TXT_D029_CommentInfo", "TXT_D029_CopyRightInfo"; see pages/about.h), in
// its own font. In the new corporate style it is drawn transparently in the
// logo's text colour. Its state is its display info's, without the rules of
// availability and restriction.
class CStaticText_VersionInfo : public CStaticText {
public:
    CStaticText_VersionInfo(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                            const std::string& pageName, int textKind);
    ~CStaticText_VersionInfo() override;

    int Refresh() override;
    LRESULT OnCtlColorStatic(CMsgInfo& msg) override;
    DWORD GetCtrlState() override { return GetDspState(); }

    const std::u16string& GetShownText() const { return text_; }
    const LOGFONTW& GetFontDescription() const { return font_; }

private:
    std::u16string text_;
    LOGFONTW font_{};
    HFONT fontHandle_ = nullptr;
};
// The device's maximum sheets per subset in the "CenterMarginInfo" text
// (pages/posterbooklet.cpp); empty when the maximum cannot be read.
class CStaticText_CenterMarginInfo : public CStaticText {
public:
    using CStaticText::CStaticText;
    int Refresh() override;
};

// The centre-margin unit labels of the booklet dialogs
// (pages/posterbooklet.cpp): dimmed without a centre margin.
class CStaticText_BookletCreationUnits : public CStaticText_Units, public Kvpf::COwnedCstHandler {
public:
    using CStaticText_Units::CStaticText_Units;
    bool Initialize(CToolTip* toolTip) override;
    // Dimmed without a centre margin: turning it on enables it.
    DWORD OwnDimming() override;
};
class CStaticText_BookletFinishingUnits : public CStaticText_Units, public Kvpf::COwnedCstHandler {
public:
    using CStaticText_Units::CStaticText_Units;
    bool Initialize(CToolTip* toolTip) override;
    // Dimmed without a centre margin: turning it on enables it.
    DWORD OwnDimming() override;
};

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
