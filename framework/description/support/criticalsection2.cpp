/*
 * Each method forwards to the Win32 call on section_, so an Enter needs its Leave on the same
 * thread.
 */
#include "support/criticalsection2.h"

namespace Kvpf {

CCriticalSection2::CCriticalSection2() { InitializeCriticalSection(&section_); }

CCriticalSection2::~CCriticalSection2() { DeleteCriticalSection(&section_); }

void CCriticalSection2::Enter() { EnterCriticalSection(&section_); }

void CCriticalSection2::Leave() { LeaveCriticalSection(&section_); }

}  // namespace Kvpf
