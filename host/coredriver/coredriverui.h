// The user-interface half of the host's core PostScript driver: for one
// printer it loads the driver's user-interface plug-in ("uiplugin.dll" in
// the printer's driver folder), asks its class factory for IPrintOemUI2,
// checks the plug-in's signature (GetInfo), publishes the PostScript core
// helper and then the core's IPrintCoreUI2, and makes devmodes through the
// plug-in's DevMode as the core driver's user interface does.
//
// Error style: HostError (naming the plug-in's failing call) from the
// constructor and JobDevmode; DevMode answers the plug-in's HRESULT.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "win/printcore.h"
#include "win/printoem.h"
#include "win/scoped.h"
#include "win/types.h"

namespace host::coredriver {

// The name of the user-interface plug-in in the printer's driver folder.
inline constexpr char16_t kUiPluginName[] = u"uiplugin.dll";

// Loads the printer's user-interface plug-in from the folder of the driver's
// data file. Raises HostError saying why it does not load.
win::ScopedModule LoadUiPlugin(HANDLE printer, const std::string& printerName);

// Asks the plug-in's class factory of the class for an object with the
// interface, as the core driver does. Raises HostError naming the failing
// call and its HRESULT.
void CreateUiPluginObject(HMODULE module, REFCLSID classId, REFIID interfaceId, const char* interfaceName,
                          void** object);

// The signature the driver's plug-ins give for their private devmode block:
// the four characters "KVPF" as one number.
inline constexpr DWORD kPluginSignature = 0x4B565046;

// Which core driver publishes its helper to the plug-in: the PostScript core
// over the printer's data file, or the Unidrv core over its fixed catalogue.
enum class CoreKind { PostScript, Unidrv };

class CoreDriverUI {
public:
    CoreDriverUI(HANDLE printer, const std::string& printerName, CoreKind core = CoreKind::PostScript);
    // The plug-in is given the PostScript core the caller already opened on
    // the printer, which the object holds a reference to while it lives.
    CoreDriverUI(HANDLE printer, const std::string& printerName, IPrintCoreHelperPS* core);
    CoreDriverUI(const CoreDriverUI&) = delete;
    CoreDriverUI& operator=(const CoreDriverUI&) = delete;
    ~CoreDriverUI();

    IPrintOemUI2* Plugin() const { return plugin_.get(); }
    // The PostScript core's helper; null under the Unidrv core.
    IPrintCoreHelperPS* Helper() const { return helper_.get(); }
    // The helper the plug-in was given, of either core.
    IPrintCoreHelper* CoreHelper() const
    {
        return helper_ ? static_cast<IPrintCoreHelper*>(helper_.get()) : uniHelper_.get();
    }
    IPrintCoreUI2* CoreUI() const { return coreUI_.get(); }
    HMODULE Module() const { return module_.get(); }
    HANDLE Printer() const { return printer_; }

    // One request of the plug-in's DevMode; the printer and module are
    // filled in.
    HRESULT DevMode(DWORD mode, OEMDMPARAM& param);
    // The plug-in's block size (OEMDM_SIZE); raises HostError on failure.
    DWORD BlockSize();
    // The job's devmode: the core's layout of `from` (the defaults when
    // null) with the plug-in's default block, into which the plug-in merges
    // the block `from` carries. Raises HostError on failure.
    std::vector<BYTE> JobDevmode(const DEVMODEW* from);
    // A new devmode as the core driver makes it for a user who has none:
    // `from` (a devmode at the defaults, without a plug-in block) with the
    // plug-in's default block, which then goes through the plug-in's merge
    // of its own block, so that the block's first settings (the paper of the
    // user's measure, the profile's duplex) are applied to the core's
    // settings in it. Raises HostError on failure.
    std::vector<BYTE> FreshDevmode(const DEVMODEW* from);

    // A sheet edits a devmode as the core driver's user interface does: the
    // core's current settings, which the plug-in reads and changes through
    // the helper, start as the devmode's, and on OK they are written back
    // into its core data with the public fields that follow them.
    // The devmode of a sheet opened over `from`; `fresh` when `from` is a
    // new devmode at the defaults, which then goes through the plug-in's
    // merge of its own block. The core's current settings become the
    // devmode's settings. Raises HostError on failure.
    std::vector<BYTE> BeginSheetDevmode(const DEVMODEW* from, bool fresh);
    // The core's current settings (and the public fields of its features,
    // the paper's where the sheet changed it) written into the devmode
    // BeginSheetDevmode made; the
    // plug-in wrote its own side of the public fields at OK.
    void EndSheetDevmode(std::vector<BYTE>& devmode);
    // The plug-in's block in a devmode this core laid out; null when it has
    // none.
    BYTE* PluginBlock(const DEVMODEW* devmode) const;

private:
    // Makes the plug-in's object and checks its signature; raises HostError.
    void CreatePlugin();
    // Publishes the core's helper, then its user interface, to the plug-in;
    // raises HostError.
    void PublishCore();

    // A new devmode goes through the plug-in's merge of its own block, as
    // every devmode the core hands on does: the block's first settings (the
    // paper of the user's measure, the profile's duplex) are then applied
    // before a sheet shows it.
    void MergeOwnBlock(std::vector<BYTE>& devmode);

    HANDLE printer_;
    win::ScopedModule module_;
    win::ScopedInterface<IPrintOemUI2> plugin_;
    win::ScopedInterface<IPrintCoreHelperPS> helper_;
    win::ScopedInterface<IPrintCoreHelperUni> uniHelper_;
    win::ScopedInterface<IPrintCoreUI2> coreUI_;
    // The core's current settings when the sheet opened.
    std::map<std::string, std::string> sheetStart_;
    // The signature the plug-in gave (GetInfo), which tags its block.
    DWORD signature_ = 0;
};

}  // namespace host::coredriver
