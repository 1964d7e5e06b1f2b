// The build's absolute folder differs between checkouts, so only this file
// is compiled with it: every other source of the host compiles to the same
// bytes in any clone and is served by the compiler cache.
#include "host/build_folders.h"

namespace host {

const char* BuildSamplesFolder()
{
#ifdef KVPF_BUILD_SAMPLES_DIR
    return KVPF_BUILD_SAMPLES_DIR;
#else
    return "";
#endif
}

}  // namespace host
