#include "dxd/dxdlexer.h"

#include <algorithm>
#include <stdexcept>

#include "support/convert.h"

namespace Kvpf {

namespace {

// Bytes that the lexer step of a state would only append (inside a bare token
// or inside quotes) or only skip (blanks between tokens), and that no comment
// can start with. Runs of them are taken in one go; every other byte goes
// through the steps one by one. The zero byte is never plain: it is an error
// wherever it stands.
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
    path_ = path;
    line_ = 1;
    statementLine_ = 1;
    offset_ = 0;
    reader_ = std::make_unique<CKvFile>();
    if (!reader_->Open(path, CKvFile::kRead)) {
        reader_.reset();
        return false;
    }
    // A file known to be too large is refused before a byte of it is read;
    // the count of bytes read still stops one that grows while it is read.
    if (reader_->GetSize() > maxFileBytes_) {
        reader_.reset();
        throw std::invalid_argument(WideToUtf8(path_) + " is larger than " + std::to_string(maxFileBytes_ >> 20) +
                                    " MB");
    }
    return true;
}

void CDxdLexer::CloseFile() { reader_.reset(); }

std::string CDxdLexer::StatementPosition() const
{
    return WideToUtf8(path_) + ":" + std::to_string(statementLine_);
}

bool CDxdLexer::ReadStatement()
{
    for (std::string& token : tokens_) token.clear();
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

// Takes a run of plain bytes (see PlainBytes) straight from the reader's
// read-ahead, with the effect the steps would have had byte by byte. False
// when there is no such run at the current position.
bool CDxdLexer::TakePlainRun(int state)
{
    if (pushback_ >= 0 || !reader_ || tokenIndex_ >= 3) return false;
    const bool* plain = nullptr;
    if (state == kStateToken) plain = kPlain.token;
    else if (state == kStateQuotes && !escape_) plain = kPlain.quoted;
    else if (state == kStateBetween) plain = kPlain.blank;
    else if (state == kStateParens) plain = kPlain.parens;
    else return false;
    DWORD count = 0;
    const BYTE* bytes = reader_->PeekReadAhead(count);
    DWORD run = 0;
    while (run < count && plain[bytes[run]]) ++run;
    if (run == 0) return false;
    if (offset_ + run > maxFileBytes_) {
        // Byte by byte from here: the step that crosses the limit reports it.
        run = static_cast<DWORD>(maxFileBytes_ - std::min<std::uint64_t>(offset_, maxFileBytes_));
        if (run == 0) return false;
    }
    if (state != kStateBetween) {
        if (tokenIndex_ == 0 && tokens_[0].empty()) MarkTokenStart();
        tokens_[tokenIndex_].append(reinterpret_cast<const char*>(bytes), run);
        // Only a quoted token holds line ends.
        if (state == kStateQuotes) line_ += static_cast<int>(std::count(bytes, bytes + run, BYTE{'\n'}));
    }
    offset_ += run;
    reader_->SkipReadAhead(run);
    return true;
}

int CDxdLexer::SkipComment(int ch, int state)
{
    if (state == kStateQuotes || (ch != '*' && ch != '/')) return ch;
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

int CDxdLexer::GetChar()
{
    if (pushback_ >= 0) {
        const int ch = pushback_;
        pushback_ = -1;
        return ch;
    }
    if (!reader_) return -1;
    // The reader is always a plain CKvFile made by OpenFile.
    const int ch = reader_->HasReadAhead() ? reader_->TakeReadAhead() : reader_->ReadByte();
    if (ch >= 0) CountByte(ch);
    return ch;
}

void CDxdLexer::CountByte(int byte)
{
    // A text description never holds a zero byte: such a file is damaged or
    // not text at all, and dropping the byte would hide that.
    if (byte == 0)
        throw std::invalid_argument(WideToUtf8(path_) + ":" + std::to_string(line_) + ": NUL byte at offset " +
                                    std::to_string(offset_));
    if (++offset_ > maxFileBytes_)
        throw std::invalid_argument(WideToUtf8(path_) + " is larger than " + std::to_string(maxFileBytes_ >> 20) +
                                    " MB");
    if (byte == '\n') ++line_;
}

int CDxdLexer::UngetChar(int ch)
{
    if (pushback_ >= 0) return -1;
    pushback_ = ch;
    return ch;
}

bool CDxdLexer::IsEndOfFile()
{
    // A character waiting in the pushback slot is still to be read: a brace
    // right before the end of the file must not be lost.
    if (pushback_ >= 0) return false;
    if (!reader_) return true;
    return !reader_->HasReadAhead() && reader_->IsEndOfFile();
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

void CDxdLexer::AppendChar(int tokenIndex, int ch)
{
    // Zero bytes and the end-of-file mark (-1) are never part of a token.
    if (ch <= 0 || tokenIndex < 0 || tokenIndex > 2) return;
    if (tokenIndex == 0 && tokens_[0].empty()) MarkTokenStart();
    tokens_[tokenIndex].push_back(static_cast<char>(ch));
}

void CDxdLexer::MarkTokenStart() { statementLine_ = line_; }

}  // namespace Kvpf
