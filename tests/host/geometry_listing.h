// The rectangles `drvhost sheet --geometry` lists, read back by host tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "machine/machine.h"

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

// The client area the listing gives the titled dialog (its first line).
inline std::optional<Box> DialogAreaOf(const std::string& listing, const std::string& title)
{
    const std::string key = "dialog \"" + title + "\" @";
    const std::size_t at = listing.find(key);
    Box box;
    if (at == std::string::npos ||
        std::sscanf(listing.c_str() + at + key.size(), "%d,%d,%d,%d", &box.x, &box.y, &box.w, &box.h) != 4)
        return std::nullopt;
    return box;
}

// A dialog's picture as `drvhost sheet --png` writes it, read in the
// dialog's client pixels: the client area is centred in the frame and
// ends the frame's border above its bottom.
class DialogPicture {
public:
    bool Read(const std::string& path, const Box& area)
    {
        if (!machine::ReadPng(path, image_)) return false;
        left_ = (image_.width - area.w) / 2;
        top_ = image_.height - area.h - left_;
        return true;
    }
    // The pixel as 0xBBGGRR; 0xFFFFFFFF outside the picture.
    std::uint32_t At(int x, int y) const
    {
        const int px = left_ + x, py = top_ + y;
        if (px < 0 || py < 0 || px >= image_.width || py >= image_.height) return 0xFFFFFFFFu;
        return image_.pixels[static_cast<std::size_t>(py) * image_.width + px] & 0xFFFFFFu;
    }
    // The pixels of the box for which `test` holds.
    template <typename Test>
    int Count(const Box& box, Test test) const
    {
        int count = 0;
        for (int y = box.y; y < box.y + box.h; ++y)
            for (int x = box.x; x < box.x + box.w; ++x)
                if (test(At(x, y))) ++count;
        return count;
    }

private:
    machine::PngImage image_;
    int left_ = 0, top_ = 0;
};

}  // namespace hosttest
