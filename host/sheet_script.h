// The sheet's script words, for the usage and for dialogs that other
// commands open: `print` runs the job with a script answering the dialogs
// the user-interface plug-in opens at print time (the same words as `sheet
// --script`).
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace host {

// The script's words with their arguments and what each does, a word a
// line and its meaning indented under it: the usage lists them from the
// table that runs them.
std::string ScriptWordsUsage();

// Runs `body` with every dialog and message box it opens handled as `sheet`
// handles them: dialogs listed and driven by the script's steps, message
// boxes answered by `answers` in turn while any are left, then by the
// script's `answer` steps. A refused step raises HostError naming its line
// once `body` returned.
void RunWithDialogScript(std::ostream& out, const std::string& printer, const std::string& scriptFile,
                         const std::vector<machine::MessageBoxAnswer>& answers, const std::function<void()>& body);

}  // namespace host
