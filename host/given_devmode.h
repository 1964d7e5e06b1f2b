// A devmode an application gives (a devmode file, the user's default
// devmode) as the printer's drivers take it before a plug-in's settings are
// read from it: the core driver lays it out again (its own data, where it
// cannot read the devmode's, at its defaults), finds the plug-in's block
// behind its data by the block's header, and validates the public fields
// (host/coredriver/corepublicdevmode.h). Every road that reads such a devmode
// (the settings commands, print, the sheet) reads it here, so each says the
// same of it, before anything is kept.
#pragma once

#include <string>
#include <vector>

#include "win/printcore.h"
#include "win/types.h"

namespace host {

struct GivenDevmode {
    // What the plug-in's block behind the core's data is.
    enum class Block {
        None,          // no block, or one the plug-in cannot use (said): a new one starts from the defaults
        Current,       // this driver version's block of the printer's description
        OtherLayout,   // this version's block of an earlier description: carried over by keyword
        OtherVersion,  // another driver version's or header's: carried over by the plug-in's conversion (said)
    };

    // The devmode laid out by the core, its public fields validated; it
    // keeps the plug-in's block only when it is this plug-in's whole block.
    std::vector<BYTE> bytes;
    Block block = Block::None;
    // What the drivers do not take as the devmode holds it, one sentence
    // each: core data they cannot read, a block of another plug-in, cut
    // short or of another version, a public field's value no setting has.
    std::vector<std::string> notes;
};

// Takes the devmode (its dmSize + dmDriverExtra bytes, dmSize that of a
// DEVMODEW) as the core over the printer's data file and the plug-in's merge
// take it; the core's current settings become the devmode's. Raises
// HostError when the core cannot lay it out.
GivenDevmode TakeGivenDevmode(HANDLE printer, IPrintCoreHelperPS* core, std::vector<BYTE> devmode);

}  // namespace host
