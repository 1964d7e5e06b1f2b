// Where the build found the resource compiler and the folder of the header
// resource scripts include. These absolute paths differ between checkouts, so
// they are compiled into this file alone: every other source compiles to the
// same bytes in any clone and is served by the compiler cache.
#include "machine/machine.h"

#ifndef KVPF_LLVM_RC
#define KVPF_LLVM_RC "llvm-rc"
#endif
#ifndef KVPF_RC_INCLUDE_DIR
#define KVPF_RC_INCLUDE_DIR "."
#endif

namespace machine {

std::string ResourceCompilerPath() { return KVPF_LLVM_RC; }

std::string ResourceIncludeFolder() { return KVPF_RC_INCLUDE_DIR; }

}  // namespace machine
