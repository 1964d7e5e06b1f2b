// Checks of the machine's state that the host reports as warnings.
#pragma once

#include <ostream>

namespace host {

// Warns on `err` when the machine database holds no printers and no drivers
// while the printer-driver folder holds files: the state was lost (a database
// copied without its log, a damaged log, a replaced file) rather than never
// made. Says nothing when the spooler cannot be asked; the command reports
// that failure itself.
void WarnIfDatabaseLostItsDrivers(std::ostream& err);

// Makes the machine ready for a command: its standard folders (the root
// among them when it is not made yet) and, as a plug-in does at process
// attach, the levelled log that follows the machine's "DebugLevel", named
// after this program; for a command that reads the printers, the warning
// above first.
void PrepareMachine(bool readsPrinters, std::ostream& err);

}  // namespace host
