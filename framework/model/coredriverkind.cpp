/*
 * Defines the core-driver word, constant-initialised, so static constructors already read 2.
 */
#include "coredriverkind.h"

namespace Kvpf {

std::atomic<std::int32_t> CoreDriverKind{kCoreDriverNotPublished};

}  // namespace Kvpf
