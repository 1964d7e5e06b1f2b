// One printer's settings as the plug-ins see them, for the commands that
// read and change settings: the printer bound once (description, profile,
// password key), this program playing the PostScript core driver over the
// printer's data file, a devmode (from a file when one is given, else the
// user's own default devmode of the printer, else new at the defaults) with
// the plug-in's private block, the device-model manager
// initialised over all of it, and a data manager wired to the manager, its
// constraint handler, the core driver's user interface and the resource
// libraries beside the description.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "datamgr.h"
#include "host/coredriver/corepublicdevmode.h"
#include "devicemodelmgr.h"
#include "spooler/printercontext.h"
#include "win/printcore.h"
#include "win/scoped.h"

namespace host {

class SettingsSession {
public:
    // Where a session without a devmode file starts: the user's own default
    // devmode of the printer, as an application gets it, or the defaults.
    enum class Start { UserDefault, Defaults };
    // Whether the session says its notes on the error stream as it finds
    // them, or only keeps them (Notes): a command that reads the same
    // devmode again says them once, with its first session.
    enum class NotesTold { Said, Kept };

    // Raises HostError when the printer, its description, its data file or
    // the devmode file cannot be had, or the manager does not initialise.
    // A manager given (of a class that reports more) is used in place of a
    // plain one.
    SettingsSession(const std::string& printerName, const std::string& devmodeFile,
                    std::unique_ptr<Kvpf::CDeviceModelMgr> manager = nullptr, Start start = Start::UserDefault,
                    NotesTold notes = NotesTold::Said);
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
    // The core driver played here; its current settings are the devmode's.
    IPrintCoreHelperPS* Core() { return core_.get(); }
    HANDLE Printer() const { return printer_.get(); }
    const Kvpf::CPrinterContext& Context() const { return *context_; }
    // Where the settings come from, for the report's first line.
    const std::string& Source() const { return source_; }
    // What the devmode asked that the settings did not take as it was (a
    // value outside a setting's range, a block that cannot be read), one
    // sentence each; each was said on the error stream when it was found.
    const std::vector<std::string>& Notes() const { return notes_; }
    // The manager's settings go back into the devmode file, or without one
    // into the user's own default devmode of the printer; raises HostError
    // when they cannot be written.
    void Keep();
    // The devmode with the manager's settings, the core driver's included,
    // as an application hands it to a printer context.
    std::vector<BYTE> Devmode();
    // The core driver takes the settings the devmode's public fields name
    // (after they were loaded into the devmode).
    void CoreFollowsPublicFields();
    // An application's own setting of the job (copies, orientation,
    // collation, scale...): the public devmode's field of that name takes
    // the option, as the application's print dialog sets it. False when no
    // public field has the name or it does not take the option.
    bool SetPublicField(const std::string& field, const std::string& option);

private:
    void BindDevmode(const std::string& printerName, const std::string& devmodeFile, Start start);
    // The core driver's settings follow the devmode: its private data
    // becomes the core's current settings, and back into the devmode.
    void CopyCoreSettings(bool intoDevmode);
    // The devmode takes the core's settings, and its public fields follow
    // the features that changed since it was read.
    void SyncDevmode();
    // Keeps the note and says it on the error stream, naming the devmode,
    // unless the session only keeps its notes.
    void Say(const std::string& note);

    win::ScopedPrinter printer_;
    std::unique_ptr<Kvpf::CPrinterContext> context_;
    win::ScopedInterface<IPrintCoreHelperPS> core_;
    win::ScopedInterface<IPrintCoreUI2> coreUI_;
    std::vector<BYTE> devmode_;
    CoreOptions coreBefore_;
    // The public fields as the session found them: a field set since then
    // carries its dmFields bit.
    DEVMODEW publicBefore_{};
    std::string devmodeFile_;
    bool newDevmode_ = false;
    // The devmode came from a file or the user's default, not made here.
    bool givenDevmode_ = false;
    // The devmode file as read when its block follows another layout of the
    // description: its values are carried over into the new block.
    std::vector<BYTE> otherLayout_;
    // otherLayout_ holds a block of another driver version or header, not
    // one of another layout.
    bool otherVersion_ = false;
    std::string source_;
    std::vector<std::string> notes_;
    bool sayNotes_ = true;
    std::unique_ptr<Kvpf::CDeviceModelMgr> manager_;
    std::unique_ptr<Kvpf::CResourceHandler> resources_;
    Kvpf::CDataMgr data_;
};

}  // namespace host
