// Which core driver the plug-ins run under. The UI host sets it when the core
// driver publishes its helper interface, the device-model manager when it
// initialises; the devmode rules, the place of the private block, the
// keyword-map key and the public-devmode table follow it. Written and read
// without a lock: it is one atomic word.
#pragma once

#include <atomic>
#include <cstdint>

namespace Kvpf {

inline constexpr std::int32_t kCoreDriverUnidrv = 0;
inline constexpr std::int32_t kCoreDriverPostScript = 1;
// From load until the core driver publishes its helper interface.
inline constexpr std::int32_t kCoreDriverNotPublished = 2;

extern std::atomic<std::int32_t> CoreDriverKind;

}  // namespace Kvpf
