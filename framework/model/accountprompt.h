// The account-prompt component: a COM class, installed apart from the
// driver, that asks the user for accounting details when a job starts. The
// driver only needs to know whether it can be created on this machine; its
// inner working is its own.
//
// Error style: a Boolean; every failure (no thread, no COM, class not
// registered, too slow) answers false.
#pragma once

#include "win/com.h"

namespace Kvpf {

// {5E0C7A31-94B2-4D6F-A1C8-3B7E2F90D4A6}
inline constexpr CLSID CLSID_AccountPrompt = {0x5E0C7A31, 0x94B2, 0x4D6F, {0xA1, 0xC8, 0x3B, 0x7E, 0x2F, 0x90, 0xD4, 0xA6}};
// {5E0C7A32-94B2-4D6F-A1C8-3B7E2F90D4A6}
inline constexpr IID IID_IAccountPrompt = {0x5E0C7A32, 0x94B2, 0x4D6F, {0xA1, 0xC8, 0x3B, 0x7E, 0x2F, 0x90, 0xD4, 0xA6}};

// The component's interface as far as the driver relies on it, in the
// component's slot order after IUnknown. Results: 0 accepted or answered.
struct IAccountPrompt : IUnknown {
    // A number the component interprets itself (the printer library's
    // string 8308).
    virtual HRESULT STDMETHODCALLTYPE SetResourceValue(int value) = 0;
    // Not used by the driver; kept for the slot order.
    virtual HRESULT STDMETHODCALLTYPE Reserved() = 0;
    // The rules of one field as a narrow multi-string ("CodeRange=...",
    // "ValidLength=min-max", "NullValid=True|False").
    virtual HRESULT STDMETHODCALLTYPE SetFieldRules(const char* field, const char* rules) = 0;
    // Asks the fields of the multi-string; on 0 the buffer holds the answers
    // as a multi-string of key=value entries.
    virtual HRESULT STDMETHODCALLTYPE Prompt(HWND parent, const char* fields, char* answers, DWORD size) = 0;

protected:
    ~IAccountPrompt() = default;
};

// True when the account-prompt component can be created. One worker thread
// per process initialises COM for itself and creates the component; its
// answer is kept for the process. The caller waits for the worker at most the
// machine's component wait limit (GetComponentWaitLimit, 60,000 ms unless
// configured); a worker still running then answers false for this call, and
// a later call waits on the same worker again.
bool IsAccountingServerAvailable();

// Forgets the kept answer, so the next call starts a new worker: for a
// program that installs or removes the component while it runs. A worker
// still running finishes into its own storage.
void ForgetAccountingServerAnswer();

}  // namespace Kvpf
