// The header of the plug-in's private block as a devmode carries it, read
// once for every reader of a given devmode (the devmode handler's
// conversion, and a program that says what a devmode's block is): which of
// the two header layouts it has, the version its values were written by and
// whether the conversion carries them over.
//
// Two layouts: the current one copies size, signature and version behind
// them (24 bytes, then the two flags: 28), the earlier one has size,
// signature and version alone (12 bytes) and its values right behind them.
// A block whose copy of the signature differs from its signature is of the
// earlier layout, and counts as written by kOemOldHeaderVersion.
//
// Inside the framework: a bool result, no exceptions.
#pragma once

#include <span>

#include "win/types.h"

namespace Kvpf {

// The earlier header: size, signature and version.
inline constexpr DWORD kOemOldHeaderSize = 12;
// The current header's fields up to the end of their copies.
inline constexpr DWORD kOemCopiedHeaderSize = 24;
// The version a block of the earlier header counts as written by.
inline constexpr DWORD kOemOldHeaderVersion = 0x50000000;
// The lowest version whose values the conversion carries over; of an
// older block it keeps only the two flags behind the header.
inline constexpr DWORD kOemLowestCarriedVersion = 0x10000000;
// Blocks of a version below this one (and another version or size than
// the current one) have their values right behind the earlier header.
inline constexpr DWORD kOemLowestCopiedHeaderVersion = 0x60000000;

struct OemBlockHeader {
    DWORD size = 0;
    DWORD signature = 0;
    DWORD version = 0;
    // The copies of the current layout are there and its signature's copy
    // is the signature.
    bool copied = false;
    // The size's copy (the size itself in the earlier layout).
    DWORD sizeCopy = 0;
    // The version's copy; kOemOldHeaderVersion in the earlier layout.
    DWORD effectiveVersion = 0;

    // The conversion carries the block's values over, not only its flags.
    bool CarriesValues() const { return effectiveVersion >= kOemLowestCarriedVersion; }
    // The size the header itself takes in its layout.
    DWORD HeaderSize() const;
};

// Reads the header from the block's bytes inside the devmode (never past
// them); false when they are fewer than the earlier header's 12.
bool ReadOemBlockHeader(std::span<const BYTE> bytes, OemBlockHeader& header);

}  // namespace Kvpf
