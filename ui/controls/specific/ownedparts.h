// Parts a dialog-specific control owns beyond its generic base. Many of
// these controls make a constraint handler for their own feature when they
// initialise; the holder below starts empty, so a control whose
// initialisation failed or never ran releases nothing but its base parts,
// and one that made a handler releases it exactly once, before its base.
#pragma once

#include <memory>
#include <utility>

#include "icsthandler.h"

namespace Kvpf {

class COwnedCstHandler {
public:
    ICstHandler* GetOwnedCstHandler() const { return cstHandler_.get(); }
    // Replaces (and releases) any handler held before.
    void SetOwnedCstHandler(std::unique_ptr<ICstHandler> handler) { cstHandler_ = std::move(handler); }

protected:
    std::unique_ptr<ICstHandler> cstHandler_;
};

}  // namespace Kvpf
