#include "dxd/dxdlexer.h"

#include <algorithm>
#include <stdexcept>

#include "support/convert.h"
#include "win/files.h"
#include "win/scoped.h"

namespace Kvpf {

namespace {

// Bytes that the lexer step of a state would only append (inside a bare token
// or inside quotes) or only skip (blanks between tokens), and that no comment
// can start with. Runs of them are taken in one go; every other byte goes
// through the steps one by one. The zero byte is never plain: it is an error
// wherever it stands, and one follows the text in the lexer's buffer.
struct PlainBytes {
    bool token[256] = {};
    bool quoted[256] = {};
    bool blank[256] = {};
    bool parens[256] = {};
    constexpr PlainBytes()
    {
        for (int b = 1; b < 256; ++b) {
            token[b] = b != '"' && b != '(' && b != '{' && b != '}' && b != ' ' && b != '\t' && b != '\r' &&
                       b != '\n' && b != '*' && b != '/';
            quoted[b] = b != '%' && b != '"';
            // Inside parentheses quotes and braces are kept like any byte;
            // parentheses change the depth and blanks are dropped.
            parens[b] = b != '(' && b != ')' && b != ' ' && b != '\t' && b != '\r' && b != '\n' && b != '*' &&
                        b != '/';
        }
        blank[static_cast<unsigned char>(' ')] = blank[static_cast<unsigned char>('\t')] = true;
    }
};
constexpr PlainBytes kPlain;

}  // namespace

CDxdLexer::CDxdLexer(std::uint64_t maxFileBytes) : maxFileBytes_(maxFileBytes) {}

CDxdLexer::~CDxdLexer() = default;

bool CDxdLexer::OpenFile(const std::u16string& path)
{
    CloseFile();
    path_ = path;
    line_ = 1;
    statementLine_ = 1;
    const win::ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_READONLY | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return false;
    open_ = true;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) {
        failed_ = true;
        return true;
    }
    // A file too large is refused before a byte of it is read; one that
    // grows while it is read is read up to the size it had here.
    if (static_cast<std::uint64_t>(size.QuadPart) > maxFileBytes_) {
        open_ = false;
        throw std::invalid_argument(WideToUtf8(path_) + " is larger than " + std::to_string(maxFileBytes_ >> 20) +
                                    " MB");
    }
    const auto want = static_cast<DWORD>(size.QuadPart);
    // One byte more for a zero byte after the text: no byte is plain, so
    // the scan of a plain run stops there without a check of the end.
    text_ = std::make_unique_for_overwrite<BYTE[]>(std::uint64_t{want} + 1);
    DWORD done = 0;
    while (done < want) {
        DWORD got = 0;
        if (!ReadFile(file.get(), text_.get() + done, want - done, &got, nullptr)) {
            // No byte of a file that cannot be read passes for its content.
            failed_ = true;
            done = 0;
            break;
        }
        if (got == 0) break;  // cut short while being read: its end is here
        done += got;
    }
    text_[done] = 0;
    next_ = text_.get();
    end_ = next_ + done;
    return true;
}

void CDxdLexer::CloseFile()
{
    // The tokens may be views of the text.
    for (TokenText& token : tokens_) token.Clear();
    text_.reset();
    next_ = end_ = nullptr;
    open_ = false;
    failed_ = false;
}

std::string CDxdLexer::StatementPosition() const
{
    return WideToUtf8(path_) + ":" + std::to_string(statementLine_);
}

bool CDxdLexer::ReadStatement()
{
    for (TokenText& token : tokens_) token.Clear();
    tokenIndex_ = 0;
    parenDepth_ = 0;
    escape_ = false;
    statementLine_ = line_;
    if (IsEndOfFile()) return false;
    int state = kStateBetween;
    while (state != kStateDone) {
        if (TakePlainRun(state)) {
            if (IsEndOfFile()) break;
            continue;
        }
        const int ch = state == kStateQuotes ? GetChar() : SkipComment(GetChar(), state);
        if (ClassifyChar(ch) == kClassLineEnd && (state != kStateQuotes || tokenIndex_ >= 3)) break;
        if (tokenIndex_ < 3) {
            switch (state) {
            case kStateBetween: state = StepBetweenTokens(ch); break;
            case kStateToken: state = StepInToken(ch); break;
            case kStateParens: state = StepInParentheses(ch); break;
            default: state = StepInQuotes(ch); break;
            }
        }
        if (IsEndOfFile()) break;
    }
    return true;
}

// Takes a run of plain bytes (see PlainBytes) straight from the buffer, with
// the effect the steps would have had byte by byte. False when there is no
// such run at the current position.
bool CDxdLexer::TakePlainRun(int state)
{
    if (pushback_ >= 0 || tokenIndex_ >= 3) return false;
    const bool* plain = nullptr;
    if (state == kStateToken) plain = kPlain.token;
    else if (state == kStateQuotes && !escape_) plain = kPlain.quoted;
    else if (state == kStateBetween) plain = kPlain.blank;
    else if (state == kStateParens) plain = kPlain.parens;
    else return false;
    if (next_ == end_) return false;
    // The zero byte after the text ends every run.
    const BYTE* stop = next_;
    while (plain[stop[0]] && plain[stop[1]] && plain[stop[2]] && plain[stop[3]]) stop += 4;
    while (plain[*stop]) ++stop;
    if (stop == next_) return false;
    const auto run = static_cast<std::size_t>(stop - next_);
    if (state != kStateBetween) {
        if (tokenIndex_ == 0 && tokens_[0].Empty()) MarkTokenStart();
        tokens_[tokenIndex_].Append(reinterpret_cast<const char*>(next_), run, end_);
        // Only a quoted token holds line ends.
        if (state == kStateQuotes) line_ += static_cast<int>(std::count(next_, stop, BYTE{'\n'}));
    }
    next_ = stop;
    return true;
}

int CDxdLexer::SkipCommentAfter(int ch)
{
    // A key's "*" is followed by an ordinary byte: it stays in the buffer,
    // where a plain run can take it, instead of in the pushback slot. (A line
    // end or a zero byte goes the long way: taking it counts the line or
    // raises the error now.)
    if (pushback_ < 0 && next_ != end_) {
        const BYTE peek = *next_;
        if (peek != 0 && peek != '\n' && peek != (ch == '*' ? '%' : '/')) return ch;
    }
    const int next = GetChar();
    if ((ch == '*' && next == '%') || (ch == '/' && next == '/')) {
        GetChar();
        while (!IsEndOfFile())
            if (ClassifyChar(GetChar()) == kClassLineEnd) break;
        return GetChar();
    }
    UngetChar(next);
    return ch;
}

void CDxdLexer::ThrowNulByte() const
{
    throw std::invalid_argument(WideToUtf8(path_) + ":" + std::to_string(line_) + ": NUL byte at offset " +
                                std::to_string(Offset()));
}

int CDxdLexer::UngetChar(int ch)
{
    if (pushback_ >= 0) return -1;
    pushback_ = ch;
    return ch;
}

int CDxdLexer::StepInToken(int ch)
{
    switch (ClassifyChar(ch)) {
    case kClassQuote:
        ++tokenIndex_;
        parenDepth_ = 0;
        return kStateQuotes;
    case kClassOpenParen:
        AppendChar(tokenIndex_, ch);
        parenDepth_ = 1;
        return kStateParens;
    case kClassOpenBrace:
    case kClassCloseBrace:
        UngetChar(ch);
        return kStateDone;
    case kClassBlank:
        ++tokenIndex_;
        parenDepth_ = 0;
        return kStateBetween;
    default:
        AppendChar(tokenIndex_, ch);
        return kStateToken;
    }
}

int CDxdLexer::StepBetweenTokens(int ch)
{
    switch (ClassifyChar(ch)) {
    case kClassQuote:
        return kStateQuotes;
    case kClassOpenParen:
        AppendChar(tokenIndex_, ch);
        parenDepth_ = 1;
        return kStateParens;
    case kClassOpenBrace:
    case kClassCloseBrace:
        if (tokenIndex_ == 0) AppendChar(tokenIndex_, ch);
        else UngetChar(ch);
        return kStateDone;
    case kClassBlank:
    case kClassLineEnd:
        return kStateBetween;
    default:
        AppendChar(tokenIndex_, ch);
        return kStateToken;
    }
}

int CDxdLexer::StepInQuotes(int ch)
{
    if (!escape_ && ch == '%') {
        escape_ = true;
        return kStateQuotes;
    }
    if (!escape_ && ch == '"') {
        ++tokenIndex_;
        return kStateBetween;
    }
    AppendChar(tokenIndex_, ch);
    escape_ = false;
    return kStateQuotes;
}

int CDxdLexer::StepInParentheses(int ch)
{
    switch (ClassifyChar(ch)) {
    case kClassOpenParen:
        AppendChar(tokenIndex_, ch);
        ++parenDepth_;
        return kStateParens;
    case kClassCloseParen:
        AppendChar(tokenIndex_, ch);
        if (--parenDepth_ <= 0) {
            ++tokenIndex_;
            return kStateBetween;
        }
        return kStateParens;
    case kClassBlank:
        return kStateParens;
    default:
        AppendChar(tokenIndex_, ch);
        return kStateParens;
    }
}

int CDxdLexer::ClassifyChar(int ch)
{
    switch (ch) {
    case '"': return kClassQuote;
    case '(': return kClassOpenParen;
    case ')': return kClassCloseParen;
    case '{': return kClassOpenBrace;
    case '}': return kClassCloseBrace;
    case ' ':
    case '\t': return kClassBlank;
    case '\r':
    case '\n': return kClassLineEnd;
    case '%': return kClassPercent;
    default: return kClassOrdinary;
    }
}

}  // namespace Kvpf
