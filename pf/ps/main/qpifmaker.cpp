/*
 * Turns the binary special-pages summary into an XML ticket and appends it to the job header text.
 * MakeSpecialPages reads the setting and hands its bytes to BuildSpecialPagesTicket, which calls
 * Load to parse the records and then WriteQpifDocument. That fills maps from option id to ticket
 * text out of the device description before WriteElements walks the records. The element writers
 * look ids up in those maps and return false at the first one missing. They append to a string
 * local to WriteQpifDocument, so a failure discards all of it at once.
 */
#include "qpifmaker.h"

#include <cstdlib>
#include <list>

#include "spooler/spoolerblock.h"

namespace Kvpf {
namespace {

constexpr const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr const char kRootStart[] = "<qpif version=\"1.0\" cpss-version=\"2.06\" xml:lang=\"en-US\">";
constexpr const char kTemplateAttributes[] = "job-template-attributes";

// Every element starts on its own line, indented by its level.
void NewLine(int level, std::string& out)
{
    out += "\r\n";
    out.append(static_cast<std::size_t>(level), '\t');
}

void Open(const char* name, const char* syntax, int level, std::string& out)
{
    // The syntax attribute tells the reader how to take the content. Containers pass "collection"
    // or "1setOf", while leaf elements pass their own type through Value.
    NewLine(level, out);
    out += '<';
    out += name;
    out += " syntax=\"";
    out += syntax;
    out += "\">";
}

void Close(const char* name, int level, std::string& out)
{
    NewLine(level, out);
    out += "</";
    out += name;
    out += '>';
}

void Value(const char* name, const std::string& syntax, const std::string& value, int level, std::string& out)
{
    // The end tag follows the text directly instead of going through Close, which would add a line
    // break and tabs to the value.
    Open(name, syntax.c_str(), level, out);
    out += value;
    out += "</";
    out += name;
    out += '>';
}

void Integer(const char* name, unsigned value, int level, std::string& out)
{
    Value(name, "integer", std::to_string(value), level, out);
}

// A whole decimal number that fits an option id.
bool ParseId(const std::string& text, std::uint16_t& id)
{
    // The five-digit limit keeps the sum at 99999 or less, so it cannot overflow before the range
    // test. "65535" passes; "65536", "000001" and "-1" fail, and id is then left unchanged.
    if (text.empty() || text.size() > 5) return false;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFF) return false;
    id = static_cast<std::uint16_t>(value);
    return true;
}

// "(X,Y)" into X and Y; nothing else passes.
bool SplitDimensions(const std::string& text, std::string& x, std::string& y)
{
    // Five characters is the shortest valid form, as in "(1,2)". "(21000,29700)" gives "21000" and
    // "29700"; an empty side or a second comma is refused. The parts are not checked for being
    // numbers.
    if (text.size() < 5 || text.front() != '(' || text.back() != ')') return false;
    const std::string inner = text.substr(1, text.size() - 2);
    const std::size_t comma = inner.find(',');
    if (comma == std::string::npos || comma == 0 || comma + 1 == inner.size()) return false;
    if (inner.find(',', comma + 1) != std::string::npos) return false;
    x = inner.substr(0, comma);
    y = inner.substr(comma + 1);
    return true;
}

bool ReadsAs(IDeviceModelMgr& accessor, const char* feature, const char* option)
{
    // Only S_OK counts as a read, and the comparison is exact and case-sensitive. An unreadable
    // setting therefore acts like one that holds another option.
    std::string value;
    return accessor.GetOptionA(feature, value) == S_OK && value == option;
}

const char* GroupName(std::uint8_t kind)
{
    switch (kind) {
    case kSpecialPagesFrontCover: return "cover-front";
    case kSpecialPagesBackCover: return "cover-back";
    case kSpecialPagesInsert: return "insert-sheet";
    default: return "page-overrides";
    }
}

const char* GroupSyntax(std::uint8_t kind)
{
    // A cover element holds its members directly, so it is a collection. Inserts and exceptions
    // are lists whose entries are "value" elements, which WriteInsert and WriteException open
    // themselves.
    return kind == kSpecialPagesFrontCover || kind == kSpecialPagesBackCover ? "collection" : "1setOf";
}

}  // namespace

// --- SpecialPagesTicket.

SpecialPagesTicket::SpecialPagesTicket(IDeviceModelMgr& accessor) : accessor_(accessor)
{
    InitListViewDisplayInfo(pages_);
}

bool SpecialPagesTicket::Load(const std::uint8_t* summary, std::size_t size)
{
    // Either setting alone makes the job a booklet. WriteElements uses the flag to leave out back
    // covers.
    booklet_ = ReadsAs(accessor_, "BookletLayout", "On") || ReadsAs(accessor_, "BookletFinishing", "FoldAndStaple");
    // The summary's first four bytes are its element count: a summary of no
    // more than those holds no page.
    if (summary == nullptr || size <= 4) return false;
    // The count is kept because WriteElements later checks that it walked exactly this many
    // records.
    pageCount_ = ParseListViewDisplayInfo(pages_, summary, size);
    return pageCount_ > 0;
}

bool SpecialPagesTicket::FirstOptionAttribute(const std::string& feature, const std::string& option,
                                              const char* attribute, std::string& value)
{
    std::vector<std::string> values;
    // An attribute can have several values and only the first is used. On failure the output keeps
    // its old content.
    if (accessor_.GetOptionAttributeList(feature, option, attribute, values) != S_OK || values.empty()) return false;
    value = values.front();
    return true;
}

bool SpecialPagesTicket::ReadOptionId(const std::string& feature, const std::string& option, std::uint16_t& id)
{
    std::string text;
    return FirstOptionAttribute(feature, option, "*Value:", text) && ParseId(text, id);
}

void SpecialPagesTicket::FillValueMap(ValueMap& map, const char* mainFeature, const char* specialFeature)
{
    // Joins two features by option name: the id comes from the special feature, the syntax and
    // value from the main one. If SPPaperType gives an option "*Value:" 3, the PaperType text of
    // the same option is stored under 3. An option lacking any of the three is skipped, which does
    // harm only if a record asks for its id.
    std::list<std::string> options;
    if (FAILED(accessor_.EnumOptionsToList(mainFeature, options, 0))) return;
    for (const std::string& option : options) {
        std::uint16_t id = 0;
        QpifValue entry;
        if (!ReadOptionId(specialFeature, option, id)) continue;
        if (!FirstOptionAttribute(mainFeature, option, "*QPIFSyntax:", entry.syntax)) continue;
        if (!FirstOptionAttribute(mainFeature, option, "*QPIFValue:", entry.value)) continue;
        // emplace keeps the first entry when two options share an id, so the order of enumeration
        // decides.
        map.emplace(id, std::move(entry));
    }
}

void SpecialPagesTicket::FillNameMap(NameMap& map, const char* feature)
{
    // Keeps the option's name instead of ticket text, because the writers test names such as "On",
    // "Before" and "SpecifySize", or use the name to look up attributes later.
    std::list<std::string> options;
    if (FAILED(accessor_.EnumOptionsToList(feature, options, 0))) return;
    for (const std::string& option : options) {
        std::uint16_t id = 0;
        if (ReadOptionId(feature, option, id)) map.emplace(id, option);
    }
}

bool SpecialPagesTicket::WriteQpifDocument(std::string& out)
{
    // The maps must be complete before WriteElements runs, since an id without an entry fails the
    // document. Duplex and CoverPrintingOptions stand on both sides because they carry their ids
    // themselves.
    FillValueMap(paperTypes_, "PaperType", "SPPaperType");
    FillValueMap(paperColors_, "PaperColor", "SPPaperColor");
    FillValueMap(duplexModes_, "Duplex", "Duplex");
    FillValueMap(coverOptions_, "CoverPrintingOptions", "CoverPrintingOptions");
    FillNameMap(paperSizes_, "SPPaperSize");
    FillNameMap(inserters_, "SPTray8Inserter");
    FillNameMap(insertPositions_, "InsertOptions");

    std::string text = kDeclaration;
    NewLine(0, text);
    text += kRootStart;
    NewLine(1, text);
    text += '<';
    text += kTemplateAttributes;
    text += '>';
    if (!WriteElements(text)) return false;
    Close(kTemplateAttributes, 1, text);
    Close("qpif", 0, text);
    // Handed over only now, after every element succeeded, which is what leaves the caller's
    // string untouched on failure.
    out = std::move(text);
    return true;
}

bool SpecialPagesTicket::WriteElements(std::string& out)
{
    constexpr int kLevel = 2;
    // kSpecialPagesEnd doubles as "no group is open", since a record of that kind ends the loop
    // before it could open one.
    std::uint8_t open = kSpecialPagesEnd;
    std::int32_t walked = 0;
    for (const SpecialPagesRecord& record : pages_.records) {
        if (record.kind == kSpecialPagesEnd) break;
        // A booklet has one cover sheet, folded: a back cover after any
        // other page has no sheet of its own.
        if (booklet_ && record.kind == kSpecialPagesBackCover && walked > 0) {
            // A skipped cover still counts as walked; otherwise the final comparison with
            // pageCount_ would reject the booklet's ticket.
            ++walked;
            continue;
        }
        ++walked;
        // Only neighbouring inserts or exceptions share a group; covers each get their own
        // element. Insert, insert, exception gives an "insert-sheet" with two values and then a
        // "page-overrides", while insert, exception, insert gives three groups, so the record
        // order is preserved.
        const bool joins = open == record.kind &&
                           (record.kind == kSpecialPagesInsert || record.kind == kSpecialPagesException);
        if (!joins) {
            if (open != kSpecialPagesEnd) Close(GroupName(open), kLevel, out);
            Open(GroupName(record.kind), GroupSyntax(record.kind), kLevel, out);
            open = record.kind;
        }
        bool written = false;
        switch (record.kind) {
        case kSpecialPagesFrontCover:
        case kSpecialPagesBackCover: written = WriteCover(record, kLevel + 1, out); break;
        case kSpecialPagesInsert: written = WriteInsert(record, kLevel + 1, out); break;
        case kSpecialPagesException: written = WriteException(record, kLevel + 1, out); break;
        default: break;
        }
        // A kind the switch does not know leaves written false and so fails the document too.
        if (!written) return false;
    }
    if (open != kSpecialPagesEnd) Close(GroupName(open), kLevel, out);
    // Fails when the records ended before reaching the parsed count, so a shortened list yields no
    // ticket instead of a partial one.
    return walked == pageCount_;
}

bool SpecialPagesTicket::WriteMapped(const char* name, const ValueMap& map, std::uint16_t id, int level,
                                     std::string& out)
{
    auto found = map.find(id);
    if (found == map.end()) return false;
    Value(name, found->second.syntax, found->second.value, level, out);
    return true;
}

bool SpecialPagesTicket::WriteCover(const SpecialPagesRecord& record, int level, std::string& out)
{
    // The operands run left to right, so "cover-type" always precedes "media-col", and a missing
    // cover option stops before the media is looked up.
    return WriteMapped("cover-type", coverOptions_, record.printingOptionsIndex, level, out) &&
           WriteMediaCol(record, level, out);
}

bool SpecialPagesTicket::WriteInsert(const SpecialPagesRecord& record, int level, std::string& out)
{
    // The position option decides how the page number is used: with "Before" it is ignored and 0
    // is written, otherwise secondInsertNumber goes out as it is. An id without an option fails
    // the ticket.
    auto position = insertPositions_.find(record.insertOptionsIndex);
    if (position == insertPositions_.end()) return false;
    Open("value", "collection", level, out);
    // Bytes 9-10 of an insert hold its count, 11-12 the page it follows.
    Integer("insert-after-page-number", position->second == "Before" ? 0u : record.secondInsertNumber, level + 1,
            out);
    Integer("insert-count", record.firstInsertNumber, level + 1, out);
    if (!WriteMediaCol(record, level + 1, out)) return false;
    Close("value", level, out);
    return true;
}

bool SpecialPagesTicket::WriteException(const SpecialPagesRecord& record, int level, std::string& out)
{
    // Writes a list with a single range in it. First page 3 and last page 5 give the bounds 3 and
    // 5; a single page has equal bounds. The nested levels must match between Open and Close,
    // since the indentation is computed from them alone.
    auto range = [&](const char* name, unsigned lower, unsigned upper) {
        Open(name, "1setOf", level + 1, out);
        Open("value", "rangeOfInteger", level + 2, out);
        Integer("lower-bound", lower, level + 3, out);
        Integer("upper-bound", upper, level + 3, out);
        Close("value", level + 2, out);
        Close(name, level + 1, out);
    };
    Open("value", "collection", level, out);
    range("input-documents", 1, 1);
    range("pages", record.firstPage, record.lastPage);
    if (!WriteMapped("sides", duplexModes_, record.exceptionDuplexIndex, level + 1, out)) return false;
    if (!WriteMediaCol(record, level + 1, out)) return false;
    Close("value", level, out);
    return true;
}

bool SpecialPagesTicket::WriteMediaCol(const SpecialPagesRecord& record, int level, std::string& out)
{
    Open("media-col", "collection", level, out);
    // An unknown inserter id is no error, unlike the other ids: the sheet is then described by
    // type, colour and size. Exception pages ignore the inserter altogether.
    auto inserter = inserters_.find(record.inserterTrayIndex);
    const bool fromInserter = record.kind != kSpecialPagesException && inserter != inserters_.end() &&
                              inserter->second == "On";
    if (fromInserter) {
        // A sheet from the inserter is not printed: its paper is whatever
        // lies there.
        Value("media-type", "name", "interposer", level + 1, out);
    } else {
        if (!WriteMapped("media-type", paperTypes_, record.paperTypeIndex, level + 1, out)) return false;
        if (!WriteMapped("media-color", paperColors_, record.paperColorIndex, level + 1, out)) return false;
        if (!WriteMediaSize(record, level + 1, out)) return false;
    }
    Close("media-col", level, out);
    return true;
}

bool SpecialPagesTicket::WriteMediaSize(const SpecialPagesRecord& record, int level, std::string& out)
{
    // The custom size takes x from the second number and y from the first: 2970 and 2100 become x
    // 21000 and y 29700. Other sizes get both from one "*QPIFValue:" pair, and the syntax read
    // beside it is applied to each half.
    auto size = paperSizes_.find(record.paperSizeIndex);
    if (size == paperSizes_.end()) return false;
    std::string syntax = "integer";
    std::string x;
    std::string y;
    if (size->second == "SpecifySize") {
        // The custom size is kept in tenths of a millimetre; the ticket
        // counts hundredths.
        x = std::to_string(10u * record.secondCommonNumber);
        y = std::to_string(10u * record.firstCommonNumber);
    } else {
        std::string dimensions;
        if (!FirstOptionAttribute("SPPaperSize", size->second, "*QPIFSyntax:", syntax)) return false;
        if (!FirstOptionAttribute("SPPaperSize", size->second, "*QPIFValue:", dimensions)) return false;
        if (!SplitDimensions(dimensions, x, y)) return false;
    }
    Open("media-size", "collection", level, out);
    Value("x-dimension", syntax, x, level + 1, out);
    Value("y-dimension", syntax, y, level + 1, out);
    Close("media-size", level, out);
    return true;
}

bool BuildSpecialPagesTicket(IDeviceModelMgr& accessor, std::string& out, const std::uint8_t* summary,
                             std::size_t size)
{
    // A fresh ticket for every call, so no records or map entries carry over from an earlier
    // summary.
    SpecialPagesTicket ticket(accessor);
    if (!ticket.Load(summary, size)) return false;
    return ticket.WriteQpifDocument(out);
}

// --- CQPIFMaker.

CQPIFMaker::CQPIFMaker(IDeviceModelMgr& accessor, JobSettings*) : accessor_(accessor) {}

CQPIFMaker::~CQPIFMaker() = default;

bool CQPIFMaker::IsSpecialPagesEnabled()
{
    // MakeSpecialPages does not consult this switch itself, so a caller that wants to honour it
    // has to ask first.
    return ReadsAs(accessor_, "pfsst_QPIF_SpecialPages", "ON");
}

bool CQPIFMaker::MakeSpecialPages(std::string& header)
{
    const SpoolerBlock summary = ReadOptionString(accessor_, "SpecialPagesSummary");
    // An absent or empty summary is the normal case of a job without special pages, so the header
    // stays as it is.
    if (!summary || summary.size == 0) return true;

    std::string text;
    // The bytes are passed as a plain pointer, so the summary block has to stay alive until the
    // build returns.
    if (BuildSpecialPagesTicket(accessor_, text, summary.data.get(), summary.size)) header += text;
    return true;
}

}  // namespace Kvpf
