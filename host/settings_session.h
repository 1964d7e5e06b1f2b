// One printer's settings as the plug-ins see them, for the commands that
// read and change settings: the printer bound once (description, profile,
// password key), this program playing the PostScript core driver over the
// printer's data file, a devmode (from a file when one is given, else new at
// the defaults) with the plug-in's private block, the device-model manager
// initialised over all of it, and a data manager wired to the manager, its
// constraint handler, the core driver's user interface and the resource
// libraries beside the description.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "datamgr.h"
#include "devicemodelmgr.h"
#include "spooler/printercontext.h"
#include "win/printcore.h"
#include "win/scoped.h"

namespace host {

class SettingsSession {
public:
    // Raises HostError when the printer, its description, its data file or
    // the devmode file cannot be had, or the manager does not initialise.
    // A manager given (of a class that reports more) is used in place of a
    // plain one.
    SettingsSession(const std::string& printerName, const std::string& devmodeFile,
                    std::unique_ptr<Kvpf::CDeviceModelMgr> manager = nullptr);
    SettingsSession(const SettingsSession&) = delete;
    SettingsSession& operator=(const SettingsSession&) = delete;
    ~SettingsSession();

    Kvpf::CDeviceModelMgr& Manager() { return *manager_; }
    Kvpf::CDataMgr& Data() { return data_; }
    // The comma-separated names of the description's text libraries
    // ("String"), from which messages take their texts; empty when the
    // description names none.
    std::u16string StringLibraries();
    IPrintCoreUI2* CoreUI() { return coreUI_.get(); }
    HANDLE Printer() const { return printer_.get(); }
    const Kvpf::CPrinterContext& Context() const { return *context_; }
    // Where the settings come from, for the report's first line.
    const std::string& Source() const { return source_; }
    // The manager's settings go back into the devmode file (when one was
    // given); raises HostError when it cannot be written.
    void Keep();
    // The devmode with the manager's settings, the core driver's included,
    // as an application hands it to a printer context.
    std::vector<BYTE> Devmode();

private:
    void BindDevmode(const std::string& devmodeFile);
    // The core driver's settings follow the devmode: its private data
    // becomes the core's current settings, and back into the devmode.
    void CopyCoreSettings(bool intoDevmode);

    win::ScopedPrinter printer_;
    std::unique_ptr<Kvpf::CPrinterContext> context_;
    win::ScopedInterface<IPrintCoreHelperPS> core_;
    win::ScopedInterface<IPrintCoreUI2> coreUI_;
    std::vector<BYTE> devmode_;
    std::string devmodeFile_;
    bool newDevmode_ = false;
    // The devmode file as read when its block follows another layout of the
    // description: its values are carried over into the new block.
    std::vector<BYTE> otherLayout_;
    std::string source_;
    std::unique_ptr<Kvpf::CDeviceModelMgr> manager_;
    std::unique_ptr<Kvpf::CResourceHandler> resources_;
    Kvpf::CDataMgr data_;
};

}  // namespace host

namespace host {

// The command line of a settings command: its positional arguments and the
// options it accepts (--devmode FILE, --kind K, --set FEATURE=OPTION, which
// may repeat).
struct SettingsArguments {
    std::vector<std::string> positional;
    std::string devmodeFile;
    DWORD kind = 1;
    bool kindGiven = false;
    std::vector<std::pair<std::string, std::string>> sets;
};

struct SettingsOptions {
    std::size_t minPositional;
    std::size_t maxPositional;
    bool devmode = false;
    bool kind = false;
    bool set = false;
};

// Raises UsageError (naming the usage) for anything else.
SettingsArguments ParseSettingsArguments(const std::vector<std::string>& args, const SettingsOptions& accepted,
                                         const char* usage);

// Commits FEATURE=OPTION pairs through the manager, as a user who set them
// one after another without constraint checks; raises HostError naming a
// pair the manager does not take.
void CommitSettings(Kvpf::IDeviceModelMgr& manager, const std::vector<std::pair<std::string, std::string>>& sets);

// Raises HostError unless the printer has the feature, the driver's
// customization does not lock it at another option, and a list feature
// offers the option now.
void RequireSettableOption(SettingsSession& session, const std::string& printer, const std::string& feature,
                           const std::string& option);

// Saves the settings of the kind given with --kind (else 0 for a printer
// property, 1 for any other feature) and the devmode file; raises HostError
// when they cannot be saved.
void SaveChangedSettings(SettingsSession& session, const SettingsArguments& parsed, const std::string& feature);

}  // namespace host
