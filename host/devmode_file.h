// Devmode files of drvhost, which plays the PostScript core driver: a file
// holds one devmode as the core lays it out (public part, the core's private
// data and, behind it, the plug-in's private block when there is one).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devicemodel.h"
#include "win/printcore.h"
#include "win/types.h"

namespace host {

namespace coredriver {
class CoreDriverUI;
}

// A devmode of the core's defaults, with the public fields that have an
// option list, a number or a form name as their default set to it, the
// printer's initial paper (ResolveInitialDefaults), the colour mode the
// printer's profile pre-configures, and the first settings the plug-in's
// merge of its default block gives a new user (the two-sided printing the
// profile pre-configures among them), as the core driver makes a user's
// first devmode. It holds no plug-in block.
std::vector<BYTE> NewCoreDevmode(coredriver::CoreDriverUI& ui, Kvpf::CDeviceModel& publicModel);
// The same over a public model of its own, at its defaults.
std::vector<BYTE> NewCoreDevmode(coredriver::CoreDriverUI& ui);

// The devmode laid out again by the core with a new plug-in block of
// blockSize bytes (rounded up to whole 32-bit words, as the plug-ins' devmode
// handler sizes it) behind the core's data (header: sizes, signatures and the
// driver's version; values zero), in place of any block it had. Raises
// HostError when the block does not fit a devmode.
std::vector<BYTE> WithNewPluginBlock(IPrintCoreHelper* core, const std::vector<BYTE>& devmode, DWORD blockSize);
// The devmode laid out again by the core with the given plug-in block.
std::vector<BYTE> WithPluginBlock(IPrintCoreHelper* core, const std::vector<BYTE>& devmode, const void* block,
                                  DWORD blockSize);

// Whether the devmode's plug-in block follows a layout other than the one
// the printer's description gives it now (a block written before the
// description was updated).
bool HasOtherLayout(HANDLE printer, const std::vector<BYTE>& devmode);
// Carries the values of `from`'s plug-in block (of another layout) into
// `to`'s block (the current layout, at the defaults) through the plug-in's
// conversion: by keyword where the earlier layout is known, else `to` keeps
// the defaults. Says which. Raises HostError when the conversion fails.
std::string CarryOverBlock(HANDLE printer, std::vector<BYTE>& from, std::vector<BYTE>& to);
// Writes the current layout's identity into the devmode's plug-in block.
void MarkCurrentLayout(HANDLE printer, std::vector<BYTE>& devmode);

// The user's own default devmode of the printer (the spooler's per-user
// devmode, level 9); empty while the user has none or the one kept holds no
// devmode whose stated sizes fit. Raises HostError when the spooler fails.
std::vector<BYTE> ReadUserDevmode(HANDLE printer);
// Keeps the devmode as the user's own default of the printer; raises
// HostError when the spooler refuses it.
void WriteUserDevmode(HANDLE printer, const std::vector<BYTE>& devmode);

// The most bytes a devmode file may hold: the largest devmode, whose public
// size (dmSize) and driver-extra size (dmDriverExtra) are 16-bit numbers.
inline constexpr std::uint64_t kMaxDevmodeFileBytes = 2 * std::uint64_t{0xFFFF};

// The devmode a file holds: its dmSize + dmDriverExtra bytes, read and
// nothing more; bytes behind them are left unread and play no part. Raises
// HostError when the file cannot be read, is no regular file (read without
// blocking: a FIFO never stalls it), is larger than kMaxDevmodeFileBytes
// (said by its size, before any of it is read) or holds no devmode whose
// stated sizes fit its bytes.
std::vector<BYTE> ReadDevmodeFile(const std::string& path);
// Written as every output is (WriteOutputFile): only over a regular file or
// where nothing is, whole, so a failed write leaves the old file as it was.
void WriteDevmodeFile(const std::string& path, const std::vector<BYTE>& bytes);

}  // namespace host
