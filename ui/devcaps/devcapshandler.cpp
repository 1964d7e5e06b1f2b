/*
 * Routes a capability query or refresh to the object that handles its index, making that object
 * from a table on first use and keeping it for later calls. Each query or refresh opens one cache
 * Request, so its entries are checked against a single settings state. A refresh of changed
 * settings ends by turning off the change flags, except those whose refresh failed. The device
 * variant can replace the manager with its own, built from the printer's stored devmode. A last
 * function tells whether a refresh is due.
 */
#include "devcaps/devcapshandler.h"

#include <algorithm>
#include <cstring>

#include "devcaps/devcap_inputbin.h"
#include "devcaps/devcap_others.h"
#include "devcaps/devcap_paper.h"
#include "devicemodelmgr.h"
#include "privatedevmode.h"
#include "spooler/infobuffers.h"
#include "support/oshelpers.h"
#include "win/devmode.h"
#include "win/spooler.h"

namespace Kvpf {

namespace {

// CreateCap fills this by position, so the field order and its initializer must change together.
struct CapsMakerArgs {
    IDeviceModelMgr* manager;
    CDevCapsCache* cache;  // null for the classes without a result cache
    HANDLE printer;
    bool postScript;
};

using CapsMaker = std::unique_ptr<CDevCaps> (*)(const CapsMakerArgs&);

template <class T>
std::unique_ptr<CDevCaps> MakeCaps(const CapsMakerArgs& args)
{
    return std::make_unique<T>(args.manager, args.cache);
}

std::unique_ptr<CDevCaps> MakePaperCaps(const CapsMakerArgs& args)
{
    if (args.postScript) return std::make_unique<CDevCap_PaperCaps_PS>(args.manager, args.cache, args.printer);
    return std::make_unique<CDevCap_PaperCaps_Uni>(args.manager, args.cache);
}

std::unique_ptr<CDevCaps> MakeInputBinCaps(const CapsMakerArgs& args)
{
    // The PostScript core's numbers are not stored beside the Unidrv core's.
    if (args.postScript) return std::make_unique<CDevCap_InputBinCaps_PS>(args.manager, nullptr);
    return std::make_unique<CDevCap_InputBinCaps>(args.manager, args.cache);
}

std::unique_ptr<CDevCaps> MakeCollateCaps(const CapsMakerArgs& args)
{
    if (args.postScript) return std::make_unique<CDevCap_CollateCaps_PS>(args.manager, args.cache);
    return std::make_unique<CDevCap_CollateCaps>(args.manager, args.cache);
}

struct CapsFactoryRow {
    WORD index;
    // False makes CreateCap pass a null cache, which turns the base IsCacheOnly false on both
    // attempts. True does not guarantee a cache, since the maker may still pass null, as for
    // PostScript input bins.
    bool cached;
    CapsMaker make;
};

// One row per capability index the dispatcher knows.
constexpr CapsFactoryRow kCapsFactory[] = {
    {2, true, MakePaperCaps},
    {3, true, MakePaperCaps},
    {16, true, MakePaperCaps},
    {4, true, MakeCaps<CDevCap_xxxExtentCaps>},
    {5, true, MakeCaps<CDevCap_xxxExtentCaps>},
    {6, true, MakeInputBinCaps},
    {12, true, MakeInputBinCaps},
    {7, true, MakeCaps<CDevCap_Duplex>},
    {13, true, MakeCaps<CDevCap_EnumResolutions>},
    {15, false, MakeCaps<CDevCap_TrueType>},
    {17, false, MakeCaps<CDevCap_OrientationCaps>},
    {22, false, MakeCollateCaps},
    {30, true, MakeCaps<CDevCap_Staple>},
    {33, false, MakeCaps<CDevCap_NupCaps>},
};

}  // namespace

CDevCaps_Handler::CDevCaps_Handler(IDeviceModelMgr* manager, bool postScript, HANDLE printer, bool printerTime)
    : manager_(manager), postScript_(postScript), printer_(printer),
      cache_(std::make_unique<CDevCapsCache>(printer, printerTime))
{
}

CDevCaps_Handler::~CDevCaps_Handler()
{
    // The objects hold the raw cache pointer, so they go before the cache.
    caps_.clear();
    cache_.reset();
}

bool CDevCaps_Handler::DeviceCapabilities(bool compute, WORD index, void* output, DWORD oldResult, DWORD* result)
{
    const CDevCapsCache::Request request(cache_.get());
    CDevCaps* caps = FindOrCreateCap(index);
    return caps != nullptr && caps->GetCapability(index, compute, output, oldResult, result);
}

CDevCaps* CDevCaps_Handler::FindOrCreateCap(WORD index)
{
    // Objects already made are asked first, so one that accepts several indexes serves them all
    // and keeps its state between calls. An index without a table row gives null, and
    // DeviceCapabilities then answers false.
    for (const auto& caps : caps_)
        if (caps->Handles(index)) return caps.get();
    std::unique_ptr<CDevCaps> made = CreateCap(index);
    if (!made) return nullptr;
    caps_.push_back(std::move(made));
    return caps_.back().get();
}

std::unique_ptr<CDevCaps> CDevCaps_Handler::CreateCap(WORD index)
{
    for (const CapsFactoryRow& row : kCapsFactory)
        if (row.index == index)
            return row.make({manager_, row.cached ? cache_.get() : nullptr, printer_, postScript_});
    return nullptr;
}

void CDevCaps_Handler::Invalidate(const WORD* indexes, std::size_t count, int store, bool onlyChanged)
{
    const CDevCapsCache::Request request(cache_.get());
    std::vector<const char*> failed;
    for (std::size_t i = 0; indexes != nullptr && i < count; ++i) {
        if (!IsHandledDeviceCapability(indexes[i], postScript_)) continue;
        CDevCaps* caps = FindOrCreateCap(indexes[i]);
        if (caps == nullptr) continue;
        // Capabilities can share a flag, and one failure holds it for all of them: if two
        // refreshes report CapsOtherChanged and only the second succeeds, the flag stays On.
        if (!caps->RefreshCache(indexes[i], store, onlyChanged)) failed.push_back(caps->GetChangeFlag());
    }
    if (onlyChanged) ResetCapsChangedFlags(failed);
}

void CDevCaps_Handler::ResetCapsChangedFlags()
{
    ResetCapsChangedFlags({});
}

void CDevCaps_Handler::ResetCapsChangedFlags(const std::vector<const char*>& failed)
{
    if (manager_ == nullptr) return;
    for (const char* flag : kCapsChangedFlags) {
        // A flag whose refresh could not store its answers keeps the news.
        const bool keep = std::any_of(failed.begin(), failed.end(),
                                      [flag](const char* other) { return std::strcmp(flag, other) == 0; });
        if (!keep) manager_->SetOptionA(flag, "Off");
    }
}

CDevCaps_HandlerForDevice::CDevCaps_HandlerForDevice(IDeviceModelMgr* manager, bool postScript, HANDLE printer)
    : CDevCaps_Handler(manager, postScript, printer, true)
{
    // manager_ is replaced only at the very end, so each early return leaves the live manager in
    // use.
    CPrinterInfoBuffer info(printer, 8);
    if (manager == nullptr || !info.LoadPrinterInfo()) return;
    const DEVMODEW* stored = reinterpret_cast<const PRINTER_INFO_8W*>(info.Get())->pDevMode;
    if (stored == nullptr) return;
    // The private bytes follow the public part: a dmSize of 220 and a dmDriverExtra of 1000 give
    // 1220 bytes. They are copied into a member because info's buffer ends with this constructor.
    const std::size_t total = std::size_t{stored->dmSize} + stored->dmDriverExtra;
    if (total == 0 || stored->dmSize < sizeof(DEVMODEW)) return;
    devmode_.assign(reinterpret_cast<const BYTE*>(stored), reinterpret_cast<const BYTE*>(stored) + total);
    auto* copy = reinterpret_cast<DEVMODEW*>(devmode_.data());
    const std::int32_t kind = postScript ? kCorePostScript : kCoreUnidrv;
    // The block is used only when its header lies within the copy and its
    // size does too; otherwise the refresh works from the live manager.
    OemPrivateDevmode* block = GetOemPrivateDevmode(copy, kind);
    // With the block at offset 300 and a size of 1000, the end at 1300 lies past a total of 1220
    // and the block is refused.
    if (block == nullptr ||
        static_cast<std::size_t>(reinterpret_cast<BYTE*>(block) - devmode_.data()) + block->size > total) {
        devmode_.clear();
        return;
    }
    auto* live = dynamic_cast<CDeviceModelMgr*>(manager);
    auto own = std::make_unique<CDeviceModelMgr>();
    own->SetPrinterHandle(manager->GetPrinterHandle() != nullptr ? manager->GetPrinterHandle() : printer);
    // This pointer and the next lead into devmode_, so that vector must not be resized while the
    // manager is in use.
    own->SetOemDevmode(block);
    own->SetPublicDevmode(copy);
    own->SetCoreDriverKind(kind);
    if (live != nullptr && postScript && live->GetCoreHelperPS() != nullptr)
        own->SetCoreHelperPS(live->GetCoreHelperPS());
    if (live != nullptr && !postScript && live->GetCoreHelperUni() != nullptr)
        own->SetCoreHelperUni(live->GetCoreHelperUni());
    own->SetDeviceDescription(manager->GetDeviceDescription());
    if (manager->GetDeviceDescription() == nullptr || own->Initialize(1) != S_OK) {
        devmode_.clear();
        return;
    }
    own->LoadSettings(printer, 0, false, false);
    // The live manager's change flags are laid over the loaded settings, so the new manager
    // carries the pending changes; a flag that cannot be read stays as loaded.
    for (const char* flag : kCapsChangedFlags) {
        std::string value;
        if (manager->GetOptionA(flag, value) == S_OK) own->SetOptionA(flag, value);
    }
    ownManager_ = std::move(own);
    manager_ = ownManager_.get();
}

CDevCaps_HandlerForDevice::~CDevCaps_HandlerForDevice()
{
    // The capability objects use the manager this dispatcher built.
    caps_.clear();
    // Waiting for the base destructor would be too late, as it runs after ownManager_ is gone.
    cache_.reset();
    ownManager_.reset();
}

bool IsDevCapsRefreshNeeded(HANDLE printer, IDeviceModelMgr* manager)
{
    if (manager != nullptr) {
        for (const char* flag : kCapsChangedFlags) {
            std::string value;
            if (manager->GetOptionA(flag, value) == S_OK && value == "On") return true;
        }
    }
    // Reached when no flag is On or there is no manager. A forms time that cannot be read, or is
    // not yet past, also asks for a refresh.
    CDevCapsCache cache(printer, true);
    return !cache.IsFormDBCurrent();
}



}  // namespace Kvpf
