// The per-device record of the rendering plug-in (the OEM PDEV the core
// driver keeps in the DEVOBJ) and the four hooked graphics entry points:
// start of document, send page, escape, end of document.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "handoverfile.h"
#include "win/printoem.h"

namespace Kvpf {

class CDeviceModelMgrPS;
class CFunctionContainer;
class DocumentInfoPS;
class IKvpsRenderingSystem;
class PluginRenderingSystem;

// Announcement states of the UI plug-in's start of document.
enum AnnouncementState : std::int32_t {
    kAnnounceNone = 0,
    kAnnounceHeard = 1,         // 'FPDl' received
    kAnnounceProcessed = 2,     // start of document after an announcement
    kAnnounceNotHeard = 3,      // start of document without one
};

class COemPDEVBase {
public:
    COemPDEVBase() = default;
    COemPDEVBase(const COemPDEVBase&) = delete;
    COemPDEVBase& operator=(const COemPDEVBase&) = delete;
    virtual ~COemPDEVBase();

    virtual void* GetPrivateDevmode() { return privateDevmode_; }
    virtual DocumentInfoPS* GetDocumentInfo() { return documentInfo_.get(); }
    virtual bool ResetFrom(COemPDEVBase* old);
    virtual bool SetPrivateDevmode(const void* oemDevmode);
    virtual CDeviceModelMgrPS* GetSettingsAccessor() = 0;
    virtual bool TakeOver(COemPDEVBase* old) = 0;
    virtual bool CopyPrivateDevmode(const void* oemDevmode);

    std::unique_ptr<DocumentInfoPS> documentInfo_;
    std::unique_ptr<CHandOverFileWriter> pendingStreamFile_;
    std::int32_t announcement_ = kAnnounceNone;
    std::int32_t uiCreatedJob_ = 0;
    HANDLE printer_ = nullptr;
    void* privateDevmode_ = nullptr;  // malloc-owned copy
    DWORD privateDevmodeSize_ = 0;    // bytes of the copy
    PFN_DrvSendPage drvSendPage_ = nullptr;
    PFN_DrvEscape drvEscape_ = nullptr;
    PFN_DrvStartDoc drvStartDoc_ = nullptr;
    PFN_DrvEndDoc drvEndDoc_ = nullptr;
};

class COemPDEVPS : public COemPDEVBase {
public:
    COemPDEVPS() = default;
    ~COemPDEVPS() override;

    // The record of a new device: the DEVOBJ's printer handle and private
    // devmode, the core driver's four entry points; null without enable data
    // or memory.
    static COemPDEVPS* Create(PDEVOBJ devobj, const DRVENABLEDATA* coreEntries);

    CDeviceModelMgrPS* GetSettingsAccessor() override;
    bool TakeOver(COemPDEVBase*) override { return true; }
    using COemPDEVBase::ResetFrom;
    bool ResetFrom(COemPDEVPS* old, IKvpsRenderingSystem* system);

    // Owned reference (released, not deleted).
    CFunctionContainer* functions_ = nullptr;
    IKvpsRenderingSystem* system_ = nullptr;
    std::string showPageText_;
    std::string endPageSetupText_;
    std::string endSetupText_;
    RECTL paperMargin_{0, 0, 0, 0};
};

// The OEM PDEV of a DEVOBJ (null for a null DEVOBJ or none).
COemPDEVPS* PdevOf(PDEVOBJ devobj);
// The DEVOBJ of a surface (null for a null surface).
PDEVOBJ DevobjOf(SURFOBJ* surface);

BOOL HookDrvStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId);
BOOL HookDrvSendPage(SURFOBJ* surface);
ULONG HookDrvEscape(SURFOBJ* surface, ULONG escape, ULONG inputSize, PVOID input, ULONG outputSize, PVOID output);
BOOL HookDrvEndDoc(SURFOBJ* surface, ULONG flags);

// The four hooks in table order: DrvSendPage, DrvEscape, DrvStartDoc,
// DrvEndDoc.
extern DRVFN g_hookTable[4];

}  // namespace Kvpf
