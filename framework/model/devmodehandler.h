// Answers the core driver's requests about the plug-in's private devmode
// block: its size, its default (served from the printer data or the
// driver's ".dxdm" file, else built from the description's defaults and
// stored in both), the conversion of a block another driver version wrote,
// and the merge of a block into a new devmode. After a merge the public
// devmode receives the plug-in's rules (ConvertPublicDevmode and its
// companions, in devmodehandler_public.cpp).
//
// Outside bytes are checked before use: a stored default counts only when
// its size field lies between 29 and the bytes read; a block to convert or
// merge is read only inside the driver-extra area of the devmode that
// carries it, and the block written never passes the output buffer.
//
// Error style: COM codes (S_OK, E_FAIL, E_OUTOFMEMORY) for requests,
// Booleans for the rest. One handler serves one thread; the host serialises
// its requests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spooler/printercontext.h"
#include "devmodelayout.h"
#include "dmliteaccess.h"
#include "idevicemodelmgr.h"
#include "privatedevmode.h"
#include "profile/dmeprofile.h"
#include "stores.h"
#include "win/printcore.h"
#include "win/printoem.h"
#include "win/types.h"

namespace Kvpf {

// Largest default block read from a store.
inline constexpr DWORD kMaxDefaultDevmodeSize = 0x10000;
// A stored default needs its header and at least one value byte.
inline constexpr DWORD kMinStoredDefaultSize = kOemDevmodeHeaderSize + 1;

class CDevmodeHandler {
public:
    // Host kind: 1 for the rendering plug-in's own handler, 2 otherwise
    // (read only by the paper reconciliation of a merge). The context is the
    // one the entry point bound for the printer (the caller keeps it): its
    // description and its core (where the block lies behind the core's data,
    // which features the block leaves to the core, and the rules of the
    // public devmode) are the handler's.
    CDevmodeHandler(CPrinterContext& context, HANDLE printer, std::int32_t hostKind);
    // A handler of a devmode read outside a bound printer: a context of its
    // own, of the printer's description from the process-wide cache (looked
    // up on first need) and the core kind given.
    CDevmodeHandler(HANDLE printer, std::int32_t hostKind, std::int32_t coreKind);
    CDevmodeHandler(const CDevmodeHandler&) = delete;
    CDevmodeHandler& operator=(const CDevmodeHandler&) = delete;
    virtual ~CDevmodeHandler();

    virtual DWORD GetOemDevmodeSize();
    // Hands out the stored default; with the measure test, E_FAIL when the
    // default was made for another measurement system and this user may
    // build a new one.
    virtual HRESULT PrepareDefaultDevmode(OEMDMPARAM* param, bool measureTest);
    // A new default from the description's defaults through the manager,
    // kept and stored in the printer data and the ".dxdm" file.
    virtual HRESULT BuildDefaultDevmode(OEMDMPARAM* param, IDeviceModelMgr* manager);
    virtual HRESULT ConvertDevmode(OEMDMPARAM* param);
    virtual HRESULT MergeDevmode(OEMDMPARAM* param);
    virtual HRESULT ApplyDevmodeEmulation(OEMDMPARAM* param);
    // After a merge: the initial settings of a fresh default (once), a
    // customized driver's settings and the conversion rules.
    virtual void ConvertPublicDevmode(DEVMODEW* devmode, OemPrivateDevmode* block, IPrintCoreHelper* core);
    virtual bool UpdateDefaultDevmodeStore();
    virtual bool ApplyCustomizedDriverSettings(DEVMODEW* devmode, OemPrivateDevmode* block, IPrintCoreHelper* core);
    // The job's merge under the PostScript core: the description's own
    // TrueType choice into the public devmode, unless the devmode marks one
    // the description offers.
    void ApplyTrueTypeChoiceToJob(DEVMODEW* devmode, OemPrivateDevmode* block, IPrintCoreHelper* core);
    virtual bool ApplyCustomizedDefaults(IDeviceModelMgr* manager);
    virtual const OemPrivateDevmode* ReadDefaultDevmodeFromPrinterData();

    const OemPrivateDevmode* ReadDefaultDevmodeFromFile();
    bool WriteDefaultDevmodeToPrinterData(const OemPrivateDevmode* block);
    bool WriteDefaultDevmodeToFile(const OemPrivateDevmode* block);
    // The 1-based spooler form's sides in tenths of a millimetre.
    bool GetFormSize(DWORD position, std::int32_t& shortSide, std::int32_t& longSide);
    // The lite accessor of the last bound call (null before one).
    CDMLiteAccess* LiteAccess() const { return lite_.get(); }

    // How the last conversion treated the layout of the input block: the
    // current one; an earlier one whose values were carried over by keyword
    // (LastCarriedCount of them); or an unknown one, whose values were
    // dropped for the defaults.
    enum class LayoutConversion { kSameLayout, kCarriedByKeyword, kUnknownLayout };
    LayoutConversion LastLayoutConversion() const { return lastConversion_; }
    std::size_t LastCarriedCount() const { return lastCarried_; }
    // The block's values follow the current layout (a block without a
    // description to compare with counts as current).
    bool IsCurrentLayout(const OemPrivateDevmode* block, DWORD bytes)
    {
        return bytes < kOemDevmodeHeaderSize ||
               HasCurrentLayout(reinterpret_cast<const BYTE*>(block), bytes, block->size);
    }
    // The layout the description gives the block now (empty without one).
    const DevmodeLayout& CurrentLayout();
    // The earlier layouts kept beside the stored default, most recent first.
    const std::vector<DevmodeLayout>& KnownLayouts();

    // The core the context named when the handler was made (a handler made
    // before the core was known is made again under it).
    std::int32_t GetCoreDriverKind() const { return madeUnder_; }

    static DWORD GetDriverVersion();
    // The ".cfg" profile of the first handler of the process (empty before
    // one); the debug log keeps it and reads its mask from it.
    static std::u16string GetProcessProfilePath();

private:
    // Binds the store to the context and opens the printer's DME profile.
    void OpenProfile();
    bool EnsureDescription();
    bool EnsureDescriptionAndStore();
    // 28 plus the store's byte count, raised to a multiple of 4.
    DWORD StoreBlockSize();
    // The block's values are laid out as the description lays them out now:
    // its identity is the current one, or it has none (written before blocks
    // carried one) and the current size.
    bool HasCurrentLayout(const BYTE* block, DWORD bytes, DWORD blockSize);
    // The layouts to store beside a new default: the current one first.
    std::vector<BYTE> LayoutsToStore();
    // A block of another layout of the same driver: its values carried over
    // by keyword where its layout is known, else the output's defaults kept.
    void ConvertLayout(const BYTE* in, DWORD inBytes, BYTE* out, DWORD outSize);
    void WriteHeader(OemPrivateDevmode* block, DWORD size, bool fresh);
    bool NeedsLocaleRebuild(const OemPrivateDevmode* block);
    bool ApplyDefaultOptions(DEVMODEW* devmode, IDeviceModelMgr* manager);
    // A stored block read into the default buffer when valid.
    const OemPrivateDevmode* AcceptStoredDefault(const std::vector<BYTE>& bytes);
    // The conversion of a request's block, shared by convert and merge.
    HRESULT ConvertBlock(OEMDMPARAM* param);
    // With `requestBit` in the debug log's mask: the line `title`, then the
    // public devmode and the block's main settings under their own bits.
    // `blockBytes` bounds what is read of the block.
    void LogDevmode(std::int32_t requestBit, const char* title, const DEVMODEW* devmode, void* block,
                    DWORD blockBytes);
    void MergePaperInfo(OEMDMPARAM* param);
    void MatchFormSize(const DEVMODEW* in, DEVMODEW* out);
    void BindLiteAccess(DEVMODEW* devmode, OemPrivateDevmode* block, DWORD blockBytes, IPrintCoreHelper* core);

    // The rules of the public devmode.
    // A new user's first devmode starts from the profile's two-sided
    // printing and colour mode, set in the core's options they map onto.
    void ApplyPreConfiguredCoreOptions(DEVMODEW* devmode, IPrintCoreHelper* core);
    void ApplyPclTrueTypeDefault(bool pending);
    void ApplyPlugInTrueTypeChoice(bool freshDefaults);
    bool IsCustomizedFeature(const std::string& feature, bool pending);
    bool ApplyCustomizePass(IPrintCoreHelper* core, bool pending);
    bool ApplyCustomizedOption(const std::string& feature, IPrintCoreHelper* core, bool pending, bool postScriptList);
    bool ApplyCustomizedResolution(bool pending);
    bool ApplyCustomizedTraySelection(DEVMODEW* devmode, IPrintCoreHelper* core, bool pending);
    // One pair through the core driver; a fault inside it is a failure.
    HRESULT SetCoreOption(IPrintCoreHelper* core, DEVMODEW* devmode, const std::string& feature,
                          const std::string& option);

    // The core kind of the context, as the stored kinds are written.
    std::int32_t Core() const { return StoredKindOf(context_->Core()); }

    HANDLE printer_;
    // The handler's own context, when none was handed to it.
    std::unique_ptr<CPrinterContext> ownContext_;
    CPrinterContext* context_;
    CPreservation_Devmode store_;
    bool storeReady_ = false;
    bool defaultValid_ = false;
    std::vector<BYTE> defaultBuffer_;
    std::int32_t hostKind_;
    std::int32_t madeUnder_;
    ScopedDmeProfile dme_;
    std::unique_ptr<CDMLiteAccess> lite_;
    DevmodeLayout layout_;
    std::vector<DevmodeLayout> knownLayouts_;
    bool knownLayoutsRead_ = false;
    LayoutConversion lastConversion_ = LayoutConversion::kSameLayout;
    std::size_t lastCarried_ = 0;
};

// The feature's description protects its value ("*Security:" "Encrypt"):
// the one test of a password's or passcode's setting. Its text is never
// shown, logged or stored as it is: logs and listings show it as "****", a
// refusal names its length or a character's place, never the text.
bool IsProtectedFeature(CDeviceDescription_PlugIn& description, const std::string& feature);
// The same over the description the manager reads (false without one).
bool IsProtectedFeature(IDeviceModelMgr& manager, const std::string& feature);

// The bytes of the block that may be read: from the block to the end of the
// devmode's driver-extra area when the block lies inside it, else 0.
DWORD OemBlockBytesInside(const DEVMODEW* devmode, const void* block);

}  // namespace Kvpf
