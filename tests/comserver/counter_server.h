// A small in-process server for the tests of the COM library: one class
// whose objects count, built by a class factory, in a library that can tell
// when it may be unloaded.
#pragma once

#include "win/com.h"

// {6B1F3C2A-5D4E-4F60-8A71-92B3C4D5E6F7}
inline constexpr CLSID CLSID_CounterServer = {0x6B1F3C2A, 0x5D4E, 0x4F60, {0x8A, 0x71, 0x92, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7}};
// {6B1F3C2B-5D4E-4F60-8A71-92B3C4D5E6F7}
inline constexpr IID IID_ICounter = {0x6B1F3C2B, 0x5D4E, 0x4F60, {0x8A, 0x71, 0x92, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7}};

struct ICounter : IUnknown {
    // Adds one and returns the new value.
    virtual LONG STDMETHODCALLTYPE Next() = 0;
    // The objects of the class alive in the server.
    virtual LONG STDMETHODCALLTYPE LiveObjects() = 0;

protected:
    ~ICounter() = default;
};
