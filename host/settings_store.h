// Settings committed to the manager, and kept where the next command reads them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cstrecords.h"
#include "idevicemodelmgr.h"

namespace host {

struct Arguments;
class SettingsSession;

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
