#include "host/coredriver/dscdocument.h"

#include <stdexcept>

namespace host::coredriver {
namespace {

bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// The lines of the text without their ends (LF, CR LF or a lone CR).
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string Trimmed(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// Removes the page's last "showpage" line and anything blank behind it.
void DropClosingShowpage(std::vector<std::string>& lines)
{
    while (!lines.empty() && Trimmed(lines.back()).empty()) lines.pop_back();
    if (!lines.empty() && Trimmed(lines.back()) == "showpage") lines.pop_back();
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text.append(line).append("\r\n");
    return text;
}

}  // namespace

DscDocument ParseDscDocument(const std::string& text)
{
    if (!StartsWith(text, "%!PS-Adobe-")) throw std::runtime_error("it does not begin with \"%!PS-Adobe-\"");
    enum class Part { Header, Prolog, Setup, Page, Trailer, Between };
    DscDocument document;
    Part part = Part::Header;
    std::vector<std::string> page;
    auto endPage = [&] {
        if (part != Part::Page) return;
        DropClosingShowpage(page);
        document.pages.push_back(Joined(page));
        page.clear();
    };
    const std::vector<std::string> lines = Lines(text);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (part == Part::Header && StartsWith(line, "%%Title:")) {
            const std::size_t at = line.find_first_not_of(" \t", 8);
            document.title = at == std::string::npos ? "" : line.substr(at);
            continue;
        }
        if (StartsWith(line, "%%BeginProlog") && (part == Part::Header || part == Part::Between)) {
            part = Part::Prolog;
        } else if (StartsWith(line, "%%EndProlog") && part == Part::Prolog) {
            part = Part::Between;
        } else if (StartsWith(line, "%%BeginSetup") && (part == Part::Header || part == Part::Between)) {
            part = Part::Setup;
        } else if (StartsWith(line, "%%EndSetup") && part == Part::Setup) {
            part = Part::Between;
        } else if (StartsWith(line, "%%Page:") && part != Part::Prolog && part != Part::Setup &&
                   part != Part::Trailer) {
            endPage();
            part = Part::Page;
        } else if (StartsWith(line, "%%EOF") && part != Part::Prolog && part != Part::Setup) {
            endPage();
            part = Part::Trailer;
            break;
        } else if (StartsWith(line, "%%Trailer") && part != Part::Prolog && part != Part::Setup) {
            endPage();
            part = Part::Trailer;
        } else if (part == Part::Trailer) {
            document.trailer.append(line).append("\r\n");
        } else if (part == Part::Prolog) {
            document.prolog.append(line).append("\r\n");
        } else if (part == Part::Setup) {
            document.setup.append(line).append("\r\n");
        } else if (part == Part::Page && !StartsWith(line, "%%BeginPageSetup") &&
                   !StartsWith(line, "%%EndPageSetup") && !StartsWith(line, "%%PageTrailer") &&
                   !StartsWith(line, "%%PageBoundingBox:") && !StartsWith(line, "%%PageOrientation:")) {
            page.push_back(line);
        }
    }
    if (part == Part::Prolog) throw std::runtime_error("its prolog has no %%EndProlog");
    if (part == Part::Setup) throw std::runtime_error("its setup has no %%EndSetup");
    endPage();
    return document;
}

}  // namespace host::coredriver
