// The user-interface plug-in's process-wide objects: the locks that
// serialise work across every IOemUI object of the process, and the
// constant tables other folders read.
//
// The locks live from the library's load to its unload; they are made in a
// fixed order (devmode, special pages, document events) and destroyed in
// the reverse order. The framework's own caches (descriptions, attributes,
// resource libraries, custom forms) keep their locks inside the framework.
//
// The devmode lock is always the outer lock: IOemUI::DevMode holds it for
// the whole call while the framework takes its own.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "support/criticalsection2.h"

namespace Kvpf {

// Every IOemUI::DevMode call of the process, whole method.
CCriticalSection2& DevmodeLock();
// The special-pages display information and its clean-up at unload.
CCriticalSection2& SpecialPagesLock();
// The map from printer handle to document-event handler.
CCriticalSection2& DocumentEventLock();

// One part of the mixed-size preview: the picture of the resource library
// and its position in the preview's 154 x 143 design space.
struct MixBitmapPart {
    std::string_view key;
    std::int32_t pictureId;
    std::int32_t x;
    std::int32_t y;
    std::int32_t kind;  // 3 in every row
};

inline constexpr std::size_t kMixBitmapPartCount = 105;
// The 105 parts in table order.
const std::array<MixBitmapPart, kMixBitmapPartCount>& MixBitmapParts();

}  // namespace Kvpf
