// The rectangles `drvhost sheet --geometry` lists, read back by host tests.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace hosttest {

// A control's rectangle in its page's or dialog's client pixels.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// The rectangle the listing gives the control with the id (its first line
// in the listing); empty when the control is not listed with one.
inline std::optional<Box> GeometryOf(const std::string& listing, int id)
{
    const std::string key = "\n  " + std::to_string(id) + " ";
    const std::size_t line = listing.find(key);
    if (line == std::string::npos) return std::nullopt;
    const std::string text = listing.substr(line + 1, listing.find('\n', line + 1) - line - 1);
    const std::size_t at = text.rfind(" @");
    Box box;
    if (at == std::string::npos ||
        std::sscanf(text.c_str() + at, " @%d,%d,%d,%d", &box.x, &box.y, &box.w, &box.h) != 4)
        return std::nullopt;
    return box;
}

}  // namespace hosttest
