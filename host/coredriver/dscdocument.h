// A PostScript document that keeps the document structuring conventions, as
// an application hands it to the core driver: its title, the body of its
// prolog and of its setup, and the body of each page. The core driver writes
// its own comments, prolog and page frames around these pieces.
//
// A document read from a file keeps only its header parts in memory; each
// page's body is read again from the file when the page prints, so a job of
// any length is printed in a bounded amount of memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host::coredriver {

struct DscDocument {
    std::string title;
    std::string prolog;  // between %%BeginProlog and %%EndProlog
    std::string setup;   // between %%BeginSetup and %%EndSetup
    // What follows each %%Page: comment up to the next page or the trailer,
    // without the page's own setup comments and its closing showpage (the
    // core driver ends every page itself). Lines end in CR LF. Held here for
    // a document given as text; empty for one read from a file.
    std::vector<std::string> pages;
    std::string trailer;  // between %%Trailer and %%EOF
    // The fonts the header's %%DocumentNeededResources: comment (and its
    // %%+ lines) names, in its order.
    std::vector<std::string> neededFonts;

    // Where each page's lines lie in `file` (from the line after its %%Page:
    // comment to the end of its last kept line), for a document read from a
    // file.
    struct PageSpan {
        std::uint64_t begin = 0;
        std::uint64_t end = 0;
    };
    std::string file;
    std::vector<PageSpan> pageSpans;

    std::size_t PageCount() const { return file.empty() ? pages.size() : pageSpans.size(); }
    // Hands the body of page `index` (from 0) to `write` in pieces of a
    // bounded size, as `pages` would hold it. False when `write` refuses a
    // piece or the file cannot be read again (the reason in `error`).
    bool WritePage(std::size_t index, const std::function<bool(std::string_view)>& write,
                   std::string& error) const;
};

// Reads a document that begins with "%!PS-Adobe-". Raises std::runtime_error
// naming the fault for anything else, or for a document without a page whose
// prolog or setup is left open.
DscDocument ParseDscDocument(const std::string& text);

// The same for the document in the file `path`, whose pages stay in the file.
// Raises host::HostError when the file cannot be opened or is no regular
// file (a FIFO, a device), std::system_error with the system's reason when
// it cannot be read, std::runtime_error as ParseDscDocument does.
DscDocument ReadDscDocument(const std::string& path);

}  // namespace host::coredriver
