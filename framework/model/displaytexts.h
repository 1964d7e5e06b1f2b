// The display names a model hands out: one wide text per keyword, kept for
// the model's life, so that asking again for the same name returns the same
// text instead of piling up copies.
#pragma once

#include <map>
#include <string>

#include "win/types.h"

namespace Kvpf {

class CDisplayTexts {
public:
    // The kept text of the keyword; `make` converts the keyword on first use.
    // Null when the conversion gives an empty text (nothing is kept then).
    template <class Convert>
    const std::u16string* Get(const std::string& keyword, Convert&& make)
    {
        auto it = texts_.find(keyword);
        if (it == texts_.end()) {
            std::u16string text = make(keyword);
            if (text.empty()) return nullptr;
            it = texts_.emplace(keyword, std::move(text)).first;
        }
        return &it->second;
    }

private:
    std::map<std::string, std::u16string> texts_;
};

}  // namespace Kvpf
