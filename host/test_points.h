// Points where the host program's own tests stop or fail a run on purpose:
// killed half-way through writing a driver file, or a spooler call made to
// fail. They act only in the test build of the program (drvhost_testpoints,
// compiled with KVPF_HOST_TEST_POINTS); in drvhost they do nothing, whatever
// the environment holds.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace host::testpoints {

// KVPF_HOST_FAULTS="Call=code[,Call=code...]": arms the platform's fault
// switch of each call (its next call fails with the code).
// KVPF_HOST_SHORT_WRITES="Call=limit[,...]": each call's writes take at
// most `limit` bytes (machine::SetShortWrite).
void ArmFaults();

// KVPF_HOST_REFUSED_ESCAPES="FPDj[,FPDn...]": the private escapes (by their
// four letters, or a renderer's escape by its number, "0x5007") that the
// printer devices of print answer -1 to, as a rendering plug-in refusing
// them would, whoever sends them.
std::vector<DWORD> RefusedEscapes();

// Called once part of a driver file is in its temporary file: the process
// kills itself (SIGKILL) when KVPF_HOST_KILL_AT_WRITE names the file.
void PartWritten(const std::string& fileName);

// Called once a favorite's value is written (by a save, an import, a rename
// or a delete), before the change is committed: the process kills itself
// (SIGKILL) when KVPF_HOST_KILL_AT_FAVORITE_VALUE names the value.
void FavoriteValueWritten(const std::string& feature);

// Called as the sheet lists a page, before its line is written: the
// process kills itself (SIGKILL) when KVPF_HOST_KILL_AT_PAGE names the
// page's title.
void PageListed(const std::string& title);

// KVPF_HOST_FULL_AT_OUTPUT="NAME": the write of an output file whose name
// (its last path part) is NAME fails as on a full disk, after its new bytes
// are written and before they take the output's name.
void ArmOutputFaults();

}  // namespace host::testpoints
