// A PostScript document that keeps the document structuring conventions, as
// an application hands it to the core driver: its title, the body of its
// prolog and of its setup, and the body of each page. The core driver writes
// its own comments, prolog and page frames around these pieces.
#pragma once

#include <string>
#include <vector>

namespace host::coredriver {

struct DscDocument {
    std::string title;
    std::string prolog;  // between %%BeginProlog and %%EndProlog
    std::string setup;   // between %%BeginSetup and %%EndSetup
    // What follows each %%Page: comment up to the next page or the trailer,
    // without the page's own setup comments and its closing showpage (the
    // core driver ends every page itself). Lines end in CR LF.
    std::vector<std::string> pages;
    std::string trailer;  // between %%Trailer and %%EOF
};

// Reads a document that begins with "%!PS-Adobe-". Raises std::runtime_error
// naming the fault for anything else, or for a document without a page whose
// prolog or setup is left open.
DscDocument ParseDscDocument(const std::string& text);

}  // namespace host::coredriver
