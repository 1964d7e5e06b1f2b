// Keeps the settings that exist twice, once as a plug-in feature and once
// as a public devmode field (shown as the public model's pseudo-features),
// in step in both directions: plug-in -> public when the property sheet's
// OK hands its result to the core driver (ApplyToDevmode, with the
// manager) and while the devmode handler converts a merged devmode (single
// rules, with the accessor); public -> plug-in when a tab or dialog
// initialises (ApplyFromDevmode, with the manager), so that what an
// application put into the devmode shows in the dialogs; and an
// application's document properties take its TrueType choice, paper
// source and paper (ApplyTrueTypeBinPaperFromDevmode). The rules depend on
// the core driver the printer runs under (the kind of the manager or the
// accessor).
//
// Built on the caller's stack over a manager or a devmode accessor (not
// owned); every rule answers a Boolean, runs all its steps and leaves what
// it changed as it is when a later step fails. A feature the description
// lacks counts as unreadable.
#pragma once

#include <cstdint>
#include <string>

#include "win/printcore.h"
#include "win/types.h"

namespace Kvpf {

class CDeviceModelMgr;
class CDMLiteAccess;

class CModifyDevmode {
public:
    explicit CModifyDevmode(CDeviceModelMgr* manager) : manager_(manager) {}
    explicit CModifyDevmode(CDMLiteAccess* lite) : lite_(lite) {}
    virtual ~CModifyDevmode() = default;

    bool ApplyToDevmode();
    bool ApplyFromDevmode();
    // Target "TTOption" (public) or "TrueTypeFont" (plug-in).
    bool SyncTrueTypeFont(const std::string& target);
    // Target "DefaultSource" (public) or "InputBin" (plug-in). The public
    // paper source is the number of dmDefaultSource; a bin stands for the
    // number of its "*DdmMap:" attribute, and 15 (the application's form
    // source) for "FormSource". A description that declares "DefaultSource"
    // itself answers option keywords, which are compared as they are.
    bool SyncInputBin(const std::string& target);
    bool ApplyIcmMethod();
    bool ApplyColorMode();
    bool ApplyColorFromDevmode();
    bool IsSetByPrintTicket();
    bool ApplyZoomToApplication();
    // With the PostScript core's interface the spooling question goes to the
    // core ("%MetafileSpooling"), else to the feature "MetafileSpool".
    bool ApplyCollate(IPrintCoreHelperPS* core);
    // Under the PostScript core a description that offers the TrueType
    // choice as its own "TTOption" keeps it in the private block, where the
    // core never looks: the public dmTTOption, which decides whether the
    // core substitutes device fonts, takes the choice and is marked, so that
    // the devmode says what the job does. The feature's options carry the
    // public field's option names. True with nothing to do for a
    // description without the feature.
    bool ApplyTrueTypeChoice();
    bool CopyCustomPageSize();
    // The "PaperSize" option whose form number and size match the public
    // devmode's paper (needs the manager).
    bool FindPaperSizeOption(WORD paperSize, std::string& option);
    bool RefreshPaperSize();
    bool RefreshPaperSizeWithFields();

    HRESULT GetFeatureText(const std::string& feature, std::string& text);
    HRESULT GetFeatureNumber(const std::string& feature, std::int32_t& number);
    HRESULT SetFeatureText(const std::string& feature, const std::string& text);
    HRESULT SetFeatureNumber(const std::string& feature, std::int32_t number);

private:
    // The core driver kind of the manager or the accessor.
    std::int32_t CoreDriverKind() const;
    // The text, or empty when it cannot be read.
    std::string TextOrEmpty(const std::string& feature);
    // The public paper source's number of the "InputBin" option.
    bool BinNumber(const std::string& bin, std::int32_t& number);
    // The "InputBin" option standing for the public paper source's number:
    // `current` when it does, else the first that does.
    bool BinOfNumber(std::int32_t number, const std::string& current, std::string& bin);

    CDeviceModelMgr* manager_ = nullptr;
    CDMLiteAccess* lite_ = nullptr;
};

// An application's document properties: the public devmode's TrueType
// choice, paper source and paper size reach the plug-in's features.
bool ApplyTrueTypeBinPaperFromDevmode(CDeviceModelMgr* manager);

}  // namespace Kvpf
