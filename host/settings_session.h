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

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cstrecords.h"
#include "host/commands.h"
#include "datamgr.h"
#include "host/coredriver/corepublicdevmode.h"
#include "routines/featurestorage.h"
#include "settingsrules.h"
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

namespace host {

// The items in a row, with the separator between them.
std::string Join(const std::vector<std::string>& items, const char* separator = " ");

// Commits FEATURE=OPTION pairs through the manager, as a user who set them
// one after another without constraint checks; raises HostError naming a
// pair the manager does not take.
void CommitSettings(Kvpf::IDeviceModelMgr& manager, const std::vector<std::pair<std::string, std::string>>& sets);

// Commits FEATURE=OPTION pairs as CommitSettings does, each first held to
// what `set` refuses of one value before the constraints are asked
// (RequireSettableOption, over every option the description gives the
// feature): a text longer than the feature takes, Sample Print at one copy.
void ArrangeSettings(SettingsSession& session, const std::string& printer,
                     const std::vector<std::pair<std::string, std::string>>& sets);

// The text of the constraint message that the action (code) shows for
// FEATURE=OPTION, as its box shows it (shown to no one: the box is answered
// at once and forgotten); empty for no message or one without a box.
std::string ConstraintMessageText(SettingsSession& session, std::int32_t action, const std::string& messageName,
                                  const std::string& feature, const std::string& option,
                                  const Kvpf::CstEntryList& causes);

// Applies the rules (Kvpf::SettingsRule flags) to the session's settings,
// as a sheet opening over them or a job's start does; what they changed.
Kvpf::RuleChanges ApplyRules(SettingsSession& session, unsigned rules);

// How a road tells a change of what a person set.
struct ChangeTelling {
    // The change follows a choice the person just made (a value set, a
    // favorite loaded): what changed to match it (a setting its constraints
    // changed, the tray following it) is told as the sheet tells it then,
    // with its message.
    bool afterChoice = false;
    // The tray moved was one chosen (the person's, a favorite's): the
    // message names it with the settings that overrule it.
    bool trayChosen = false;
};

// The one wording of a change every road says: what changed and why. What
// changed to match a choice is the sheet's message, `message "CAPTION":
// TEXT` on one line (Kvpf::ShowOutputBinMove); any other change (a setting
// the printer's options or the job's start no longer allow) the sentence of
// the sheet's texts, in the settings' display names (Kvpf::RuleChangeText).
std::string SaidChange(SettingsSession& session, const Kvpf::RuleChange& change, ChangeTelling telling = {});

// Writes on the error stream, after "drvhost COMMAND: ", each setting the
// rules of a job's start would change when the sheet opens over the kept
// settings or drvhost print prints them, with why; nothing when they change
// none. The session's settings take the changes (it is not kept).
void WarnIfRulesChange(SettingsSession& session, const std::string& command);

// Sets FEATURE=OPTION as `set` does: the option must be settable
// (RequireSettableOption), the constraints must allow it, and the settings
// they resolve to are applied, the output tray following the rules as it
// does on a page; each is then read back. Raises HostError naming the
// refusal (code, message id and text, causes) or a setting the model did
// not take. Returns the settings applied; `changed` (when given) gets what
// changed besides the setting itself, for the road to say (SaidChange with
// `afterChoice`): each other setting the constraints' solution changed,
// then the tray's move by the rules.
Kvpf::CstEntryList SetUnderConstraints(SettingsSession& session, const std::string& printer,
                                       const std::string& feature, const std::string& option,
                                       Kvpf::RuleChanges* changed = nullptr);

// Why a watermark is refused by its name where a stored one is asked for,
// in the one wording of every road: no watermark is stored under the name,
// then the names there are (`stored`, said as `whose`) and where one is
// made.
std::string NoWatermarkText(const std::string& name, const std::vector<std::string>& stored,
                            const char* whose = "the watermarks");

// Chooses the watermark of that name (stored by the user or predefined) as
// the Watermark tab's list does: its stored values come with the name. An
// empty name chooses none; a name no store holds raises HostError naming
// the stored ones. (In the host program, which has the watermark stores.)
void SelectWatermarkByName(SettingsSession& session, const std::string& name);

// What a job takes of each setting whose kept value it does not use, from
// the changes the rules of a job's start made (ApplyRules with
// Kvpf::kRulesOfJobStart): the last value each changed setting takes, and
// every sentence that changed it, as `print` says them.
struct JobTake {
    std::string option;
    std::string sentences;
};
std::map<std::string, JobTake> JobTakes(SettingsSession& session, const Kvpf::RuleChanges& jobStart);

// Writes on the error stream, after "drvhost COMMAND: ", that the feature
// is dimmed (or hidden) by the settings it depends on when it is: its value
// is kept, and what a job takes of it by the changes of the job's start
// given (`jobStart`, as JobTakes reads them): the value as it is, or the
// value the rules give it, with why unless `saidAlready` (the road said
// those changes itself).
void WarnIfDimmed(SettingsSession& session, const std::string& printer, const std::string& feature,
                  const std::string& command, const Kvpf::RuleChanges& jobStart, bool saidAlready);

// Why a text is no value of the text feature, in the one wording of every
// road that sets one (set, set-value, change, print --set): longer than the
// feature takes (Kvpf::TextLengthLimit: `"TEXT" is no value of FEATURE: it
// has N characters, and FEATURE takes at most M`), or holding a character
// its codes refuse (RefusedTextReason); empty when it is one. A password's
// text is named "the text given" (GivenText), its character by its place.
std::string TextValueRefusal(Kvpf::IDeviceModelMgr& manager, const std::string& feature, const std::string& text);
// The length part of TextValueRefusal: its words for a text longer than the
// feature takes; empty for one that is not.
std::string TextLengthRefusal(Kvpf::IDeviceModelMgr& manager, const std::string& feature, const std::string& text);

// The refusal of a number outside the feature's range, in the one wording
// of every road: `"VALUE" is no value of FEATURE (a whole number from L to
// H)`, a time feature's range said as the time of day it takes.
std::string RangeRefusal(const std::string& feature, const std::string& value, std::int64_t lowest,
                         std::int64_t highest);

// A setting refused as the constraints refuse one: the action's code, the
// message's name and its text as its box shows it, the settings that cause
// it and, where the message names no rule, the rule that refuses it.
struct Refusal {
    std::int32_t code = 0;
    std::string message;
    std::string text;
    Kvpf::CstEntryList causes;
    std::string why;
};

// The refusal as `set` says it: "the constraints refuse FEATURE=OPTION:
// code N, message M "TEXT", causes A=B[: WHY]".
std::string RefusalText(const std::string& feature, const std::string& option, const Refusal& refusal);

// The refusal of FEATURE=OPTION by Sample Print's copies (Kvpf::
// RefusedForCopies) over the session's settings, as the sheet refuses it:
// message 106 of the job type list, or message 07 of the copies box; the
// other setting is named as the cause. None when the rule lets it through.
std::optional<Refusal> CopiesRuleRefusal(SettingsSession& session, const std::string& feature,
                                         const std::string& option);

// Raises HostError naming the refusal (RefusalText) when the settings'
// job type refuses their copies (CopiesRuleRefusal of the job type they
// hold): a devmode given that asks Sample Print at one copy.
void RequireJobTypeTakesCopies(SettingsSession& session);

// Why a text breaks the character codes the description allows for the
// feature (or, with an option, for that option): the one character rule
// (Kvpf::RefusedCharacterReason), "character N 'C' (U+XXXX) is not allowed
// for FEATURE" with a control character written out ("character N is not
// allowed for FEATURE" for a password's), or for the text as a whole; empty
// when the text keeps to them (and for a feature without code lists).
std::string RefusedTextReason(Kvpf::IDeviceModelMgr& manager, const std::string& feature, const std::string& text,
                              const std::string* option = nullptr);

// Which options of a list feature RequireSettableOption takes: those it
// offers now (a value to set), or every one the description gives it (a
// selection the constraints are asked about, which answer for a hidden one).
enum class OptionOffer { Now, Described };

// Raises HostError unless the printer has the feature, it is not a value a
// dialog keeps for itself, the driver's customization does not lock it at
// another option, a number is in its range (RangeRefusal), a list feature
// has the option (`offer`), a text keeps to the feature's length and
// character codes (TextValueRefusal) and the job type and its copies go
// together (CopiesRuleRefusal).
void RequireSettableOption(SettingsSession& session, const std::string& printer, const std::string& feature,
                           const std::string& option, OptionOffer offer = OptionOffer::Now);

// Raises HostError, naming why, when a job's devmode cannot carry the
// feature: a per-user setting lives in the user's store, which the job
// reads when it starts, and a temporary one only while a dialog is open.
void RequireJobSetting(SettingsSession& session, const std::string& feature);

// Saves the settings of the kind given with --kind (else 0 for a printer
// property, 1 for any other feature) and the devmode file; raises HostError
// when they cannot be saved.
void SaveChangedSettings(SettingsSession& session, const Arguments& args, const std::string& feature);

// Raises HostError naming each of the settings the next command would not
// find as set once SaveChangedSettings kept them, and why: a temporary
// setting away from its default lives only while a dialog shows it. Asked
// before anything is written, of the session's own settings: nothing is
// read back.
void RequireKeptWhereRead(SettingsSession& session, const Kvpf::CstEntryList& settings);

}  // namespace host
