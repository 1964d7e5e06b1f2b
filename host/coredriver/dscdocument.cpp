#include "host/coredriver/dscdocument.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "host/host_error.h"
#include "host/utf8_text.h"

namespace host::coredriver {
namespace {

// The size of the pieces a page is read and handed on in.
constexpr std::size_t kPieceSize = 64 * 1024;

bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// The lines of a stream without their ends (LF, CR LF or a lone CR), each
// with the offsets where it starts and where the next one starts.
class LineReader {
public:
    LineReader(std::istream& in, std::uint64_t offset) : in_(in), offset_(offset) {}

    bool Next(std::string& line)
    {
        line.clear();
        start_ = offset_;
        bool any = false;
        while (true) {
            if (at_ == size_ && !Fill()) return any;
            const char* from = buffer_ + at_;
            const char* to = buffer_ + size_;
            const char* stop = from;
            while (stop != to && *stop != '\r' && *stop != '\n') ++stop;
            line.append(from, stop);
            Advance(static_cast<std::size_t>(stop - from));
            any = true;
            if (stop == to) continue;
            const char end = *stop;
            Advance(1);
            // "\r\n" is one end, also when a piece of the file ends between them.
            if (end == '\r' && (at_ < size_ || Fill()) && buffer_[at_] == '\n') Advance(1);
            return true;
        }
    }
    std::uint64_t Start() const { return start_; }  // of the line Next gave last
    std::uint64_t End() const { return offset_; }   // after its line end

private:
    bool Fill()
    {
        in_.read(buffer_, sizeof buffer_);
        size_ = static_cast<std::size_t>(in_.gcount());
        at_ = 0;
        return size_ > 0;
    }
    void Advance(std::size_t count)
    {
        at_ += count;
        offset_ += count;
    }

    std::istream& in_;
    char buffer_[kPieceSize];
    std::size_t size_ = 0;
    std::size_t at_ = 0;
    std::uint64_t offset_;
    std::uint64_t start_ = 0;
};

std::string Trimmed(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// The page's own setup comments, which the core driver writes itself.
bool IsPageComment(const std::string& line)
{
    return StartsWith(line, "%%BeginPageSetup") || StartsWith(line, "%%EndPageSetup") ||
           StartsWith(line, "%%PageTrailer") || StartsWith(line, "%%PageBoundingBox:") ||
           StartsWith(line, "%%PageOrientation:");
}

// Takes the fonts of a header line that belongs to the needed-resources
// comment: "%%DocumentNeededResources: font A B" names a resource type and
// its resources, each "%%+" line after it goes on with the resources or
// names another type first. `type` carries the type from line to line (empty
// once another comment starts); "(atend)" names nothing.
void ReadNeededResources(const std::string& line, std::string& type, std::vector<std::string>& fonts)
{
    constexpr std::string_view kNeeded = "%%DocumentNeededResources:";
    std::string rest;
    if (StartsWith(line, kNeeded.data())) {
        rest = line.substr(kNeeded.size());
        type.clear();
    } else if (StartsWith(line, "%%+") && !type.empty()) {
        rest = line.substr(3);
    } else {
        if (StartsWith(line, "%%")) type.clear();
        return;
    }
    std::istringstream words(rest);
    std::string word;
    if (!(words >> word) || word == "(atend)") return;
    // A continuation line starts with a type of its own when it names one.
    constexpr const char* kTypes[] = {"font", "file", "procset", "pattern", "form", "encoding"};
    const bool isType = std::find_if(std::begin(kTypes), std::end(kTypes),
                                     [&](const char* t) { return word == t; }) != std::end(kTypes);
    if (isType) {
        type = word;
    } else if (type == "font") {
        fonts.push_back(word);
    }
    if (type.empty()) type.push_back('?');
    while (words >> word)
        if (type == "font") fonts.push_back(word);
}

// The document's file, refused unless it is a regular file: a FIFO would
// keep the job waiting and a device would feed it without end.
std::unique_ptr<std::istream> OpenDocumentFile(const std::string& path)
{
    return host::OpenRegularHostFile(path, "the document", "the document " + host::ShownPath(path) + " is ",
                                     ", not a regular file");
}

// Splits the document read from `in` into its parts; the pages are left in
// the stream as spans.
DscDocument Parse(std::istream& in)
{
    LineReader reader(in, 0);
    std::string line;
    if (!reader.Next(line) || !StartsWith(line, "%!PS-Adobe-"))
        throw std::runtime_error("it does not begin with \"%!PS-Adobe-\"");
    enum class Part { Header, Prolog, Setup, Page, Trailer, Between };
    DscDocument document;
    Part part = Part::Header;
    // The page being read: where it begins and its last line that is not
    // blank. Trailing blank lines and a closing "showpage" stay out of it.
    std::uint64_t pageBegin = 0;
    bool pageHasText = false;
    std::uint64_t lastStart = 0;
    std::uint64_t lastEnd = 0;
    bool lastIsShowpage = false;
    auto endPage = [&] {
        if (part != Part::Page) return;
        const std::uint64_t end = !pageHasText ? pageBegin : lastIsShowpage ? lastStart : lastEnd;
        document.pageSpans.push_back({pageBegin, end});
    };
    // The resource type of the needed-resources comment's last line, which
    // its %%+ lines go on with; empty outside that comment.
    std::string neededType;
    while (reader.Next(line)) {
        if (part == Part::Header) ReadNeededResources(line, neededType, document.neededFonts);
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
            pageBegin = reader.End();
            pageHasText = false;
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
        } else if (part == Part::Page && !IsPageComment(line)) {
            const std::string trimmed = Trimmed(line);
            if (!trimmed.empty()) {
                pageHasText = true;
                lastStart = reader.Start();
                lastEnd = reader.End();
                lastIsShowpage = trimmed == "showpage";
            }
        }
    }
    if (in.bad()) throw std::system_error(errno ? errno : EIO, std::generic_category());
    if (part == Part::Prolog) throw std::runtime_error("its prolog has no %%EndProlog");
    if (part == Part::Setup) throw std::runtime_error("its setup has no %%EndSetup");
    endPage();
    return document;
}

// The page's lines from `in`, with CR LF ends and without the page comments,
// in pieces.
bool WriteSpan(std::istream& in, const DscDocument::PageSpan& span,
               const std::function<bool(std::string_view)>& write)
{
    in.clear();
    in.seekg(static_cast<std::streamoff>(span.begin));
    if (!in) return false;
    LineReader reader(in, span.begin);
    std::string piece;
    std::string line;
    while (reader.End() < span.end && reader.Next(line)) {
        if (IsPageComment(line)) continue;
        piece.append(line).append("\r\n");
        if (piece.size() >= kPieceSize) {
            if (!write(piece)) return false;
            piece.clear();
        }
    }
    return !in.bad() && (piece.empty() || write(piece));
}

}  // namespace

bool DscDocument::WritePage(std::size_t index, const std::function<bool(std::string_view)>& write,
                            std::string& error) const
{
    error.clear();
    if (file.empty()) {
        if (index >= pages.size()) return true;
        return write(pages[index]);
    }
    if (index >= pageSpans.size()) return true;
    std::unique_ptr<std::istream> opened;
    try {
        opened = OpenDocumentFile(file);
    } catch (const host::HostError& e) {
        error = e.what();
        return false;
    }
    std::istream& in = *opened;
    if (WriteSpan(in, pageSpans[index], write)) return true;
    if (in.bad() || in.fail()) error = "cannot read page " + std::to_string(index + 1) + " of " + file;
    return false;
}

DscDocument ParseDscDocument(const std::string& text)
{
    std::istringstream in(text);
    DscDocument document = Parse(in);
    for (const DscDocument::PageSpan& span : document.pageSpans) {
        std::string page;
        WriteSpan(in, span, [&](std::string_view piece) {
            page.append(piece);
            return true;
        });
        document.pages.push_back(std::move(page));
    }
    document.pageSpans.clear();
    return document;
}

DscDocument ReadDscDocument(const std::string& path)
{
    const std::unique_ptr<std::istream> in = OpenDocumentFile(path);
    DscDocument document = Parse(*in);
    document.file = path;
    return document;
}

}  // namespace host::coredriver
