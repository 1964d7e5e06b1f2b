// The character level of the description text parser: reads one text file
// into memory with one read, steps over its bytes (with one pushback
// character), drops comments and cuts the bytes into statements of up to
// three tokens. The tree (CDxdTree) gives the
// statements their meaning; it keeps one lexer per open file, so that an
// included file is read by a lexer of its own while the including file's
// lexer waits with its pending character and position.
//
// Private to the parser: only dxdtree.cpp includes this header.
//
// The lexer counts lines and bytes of its file, so that errors can name
// where they are. It raises std::invalid_argument for a zero byte in the file
// ("<path>:<line>: NUL byte at offset <n>") and for a file longer than the
// limit it was made with ("<path> is larger than <n> MB"); the limit is
// checked before the file is read.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "win/types.h"

namespace Kvpf {

class CDxdLexer {
public:
    // Lexer states of ReadStatement.
    enum LexState : int { kStateDone = 0, kStateBetween = 1, kStateToken = 2, kStateParens = 3, kStateQuotes = 5 };
    // Character classes of ClassifyChar.
    enum CharClass : int {
        kClassQuote = 0, kClassOpenParen = 1, kClassCloseParen = 2, kClassOpenBrace = 3,
        kClassCloseBrace = 4, kClassOrdinary = 5, kClassBlank = 6, kClassLineEnd = 7, kClassPercent = 8
    };

    // maxFileBytes: the longest file read.
    explicit CDxdLexer(std::uint64_t maxFileBytes);
    CDxdLexer(const CDxdLexer&) = delete;
    CDxdLexer& operator=(const CDxdLexer&) = delete;
    ~CDxdLexer();

    // Reads the whole file into the lexer's buffer; false (nothing open)
    // when it cannot be opened. The position starts at line 1, byte 0. A
    // read that fails leaves the file open with no bytes and HasFailed set.
    bool OpenFile(const std::u16string& path);
    // Drops the file's bytes; the pushback slot and the position stay.
    void CloseFile();
    bool IsOpen() const { return open_; }
    // True once the read of the open file failed before its end.
    bool HasFailed() const { return open_ && failed_; }

    // Reads one statement; false only when the file was already at its end.
    bool ReadStatement();
    // A token of the last statement (index 0-2), valid until the next
    // ReadStatement or CloseFile. Most tokens are a view of the file's text;
    // one whose bytes are not one run of the text (an escape in quotes,
    // blanks dropped in parentheses, a comment inside) is built in a buffer.
    std::string_view Token(int index) const { return tokens_[index].View(); }

    // The byte steps below run for every byte outside a plain run: the
    // common cases are inline, the rare ones out of line.
    int SkipComment(int ch, int state)
    {
        if (state == kStateQuotes || (ch != '*' && ch != '/')) return ch;
        return SkipCommentAfter(ch);
    }
    int GetChar()
    {
        if (pushback_ >= 0) {
            const int ch = pushback_;
            pushback_ = -1;
            return ch;
        }
        if (next_ == end_) return -1;
        const int ch = *next_;
        // A text description never holds a zero byte: such a file is
        // damaged or not text at all, and dropping the byte would hide that.
        if (ch == 0) ThrowNulByte();
        ++next_;
        if (ch == '\n') ++line_;
        return ch;
    }
    // Stores ch in the pushback slot if it is empty; ch, or -1 when the slot
    // was taken.
    int UngetChar(int ch);
    bool IsEndOfFile()
    {
        // A character waiting in the pushback slot is still to be read: a
        // brace right before the end of the file must not be lost.
        return pushback_ < 0 && next_ == end_;
    }
    int StepInToken(int ch);
    int StepBetweenTokens(int ch);
    int StepInQuotes(int ch);
    int StepInParentheses(int ch);
    static int ClassifyChar(int ch);
    void AppendChar(int tokenIndex, int ch)
    {
        // Zero bytes and the end-of-file mark (-1) are never part of a token.
        if (ch <= 0 || tokenIndex < 0 || tokenIndex > 2) return;
        TokenText& token = tokens_[tokenIndex];
        if (tokenIndex == 0 && token.Empty()) MarkTokenStart();
        // The byte just taken normally stands right after the view (or, for
        // a new token, right before the next byte): the view grows over it.
        const char c = static_cast<char>(ch);
        const auto* last = reinterpret_cast<const char*>(next_) - 1;
        if (!token.Empty()) token.Append(&c, 1, end_);
        else if (next_ != nullptr && next_ > text_.get() && *last == c) token.Start(last);
        else token.Copy(&c, 1);
    }

    // The file being read (as given to OpenFile) and the line the reading
    // has reached; the line on which the last statement's first token began.
    const std::u16string& Path() const { return path_; }
    // Bytes of the text of the open file.
    std::uint64_t TextBytes() const { return static_cast<std::uint64_t>(end_ - text_.get()); }
    int Line() const { return line_; }
    int StatementLine() const { return statementLine_; }
    // "<path>:<line>" of the last statement, for error messages.
    std::string StatementPosition() const;

private:
    // The common statement read straight from the buffer; the state the
    // byte steps go on with (kStateDone when the statement is complete).
    int ScanStatement();
    bool TakePlainRun(int state);
    // The comment that ch (a "*" or "/") may start, skipped.
    int SkipCommentAfter(int ch);
    // Raises the error of a zero byte at the current position.
    [[noreturn]] void ThrowNulByte() const;
    void MarkTokenStart() { statementLine_ = line_; }
    // Bytes of the file taken so far.
    std::uint64_t Offset() const { return static_cast<std::uint64_t>(next_ - text_.get()); }

    // One token: a view [begin, begin + size) of the text while its bytes
    // are the text's bytes, else the buffer. Growing the view by a byte only
    // when the text holds that very byte next keeps the view's content
    // exactly the token, wherever the byte was taken from.
    class TokenText {
    public:
        bool Empty() const { return size_ == 0; }
        void Clear()
        {
            begin_ = nullptr;
            size_ = 0;
            owned_ = false;
        }
        void Start(const char* at)
        {
            begin_ = at;
            size_ = 1;
        }
        // Adds bytes of the text; end is the end of the text (a view never
        // passes it).
        void Append(const char* bytes, std::size_t count, const BYTE* end)
        {
            if (!owned_) {
                if (size_ == 0) {
                    begin_ = bytes;
                    size_ = count;
                    return;
                }
                const char* after = begin_ + size_;
                if (after == bytes ||
                    (static_cast<std::size_t>(reinterpret_cast<const char*>(end) - after) >= count &&
                     std::memcmp(after, bytes, count) == 0)) {
                    size_ += count;
                    return;
                }
                buffer_.assign(begin_, size_);
                owned_ = true;
            }
            buffer_.append(bytes, count);
            size_ = buffer_.size();
        }
        // Adds bytes from outside the text: the token is built in the buffer.
        void Copy(const char* bytes, std::size_t count)
        {
            if (!owned_) {
                buffer_.assign(begin_ == nullptr ? "" : begin_, size_);
                owned_ = true;
            }
            buffer_.append(bytes, count);
            size_ = buffer_.size();
        }
        std::string_view View() const
        {
            return owned_ ? std::string_view(buffer_) : std::string_view(begin_, size_);
        }

    private:
        const char* begin_ = nullptr;
        std::size_t size_ = 0;
        bool owned_ = false;
        std::string buffer_;
    };

    TokenText tokens_[3];
    int tokenIndex_ = 0;
    int parenDepth_ = 0;
    int pushback_ = -1;
    bool escape_ = false;
    // The file's bytes; next_ is the first not yet taken, end_ is past the
    // last one.
    std::unique_ptr<BYTE[]> text_;
    const BYTE* next_ = nullptr;
    const BYTE* end_ = nullptr;
    bool open_ = false;
    bool failed_ = false;
    std::uint64_t maxFileBytes_;
    std::u16string path_;
    int line_ = 1;
    int statementLine_ = 1;
};

}  // namespace Kvpf
