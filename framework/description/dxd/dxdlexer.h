// The character level of the description text parser: reads one text file
// byte by byte (with one pushback character), drops comments and cuts the
// bytes into statements of up to three tokens. The tree (CDxdTree) gives the
// statements their meaning; it keeps one lexer per open file, so that an
// included file is read by a lexer of its own while the including file's
// lexer waits with its pending character and position.
//
// Private to the parser: only dxdtree.cpp includes this header.
//
// The lexer counts lines and bytes of its file, so that errors can name
// where they are. It raises std::invalid_argument for a zero byte in the file
// ("<path>:<line>: NUL byte at offset <n>") and for a file longer than the
// limit it was made with ("<path> is larger than <n> MB").
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "support/kvfile.h"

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

    // Creates the reader on the file; false (no reader) when it cannot be
    // opened. The position starts at line 1, byte 0.
    bool OpenFile(const std::u16string& path);
    // Deletes the reader; the pushback slot and the position stay.
    void CloseFile();
    bool IsOpen() const { return reader_ != nullptr; }
    // True once a read of the open file failed before its end.
    bool HasFailed() const { return reader_ != nullptr && reader_->HasFailed(); }

    // Reads one statement into the token buffers; false only when the file
    // was already at its end.
    bool ReadStatement();
    const std::string& Token(int index) const { return tokens_[index]; }

    int SkipComment(int ch, int state);
    int GetChar();
    // Stores ch in the pushback slot if it is empty; ch, or -1 when the slot
    // was taken.
    int UngetChar(int ch);
    bool IsEndOfFile();
    int StepInToken(int ch);
    int StepBetweenTokens(int ch);
    int StepInQuotes(int ch);
    int StepInParentheses(int ch);
    static int ClassifyChar(int ch);
    void AppendChar(int tokenIndex, int ch);

    // The file being read (as given to OpenFile) and the line the reading
    // has reached; the line on which the last statement's first token began.
    const std::u16string& Path() const { return path_; }
    int Line() const { return line_; }
    int StatementLine() const { return statementLine_; }
    // "<path>:<line>" of the last statement, for error messages.
    std::string StatementPosition() const;

private:
    bool TakePlainRun(int state);
    // Counts a byte taken from the reader; raises the errors of the file's
    // content (a zero byte, a file above the size limit).
    void CountByte(int byte);
    void MarkTokenStart();

    std::string tokens_[3];
    int tokenIndex_ = 0;
    int parenDepth_ = 0;
    int pushback_ = -1;
    bool escape_ = false;
    std::unique_ptr<CKvFile> reader_;
    std::uint64_t maxFileBytes_;
    std::u16string path_;
    int line_ = 1;
    int statementLine_ = 1;
    // Bytes taken from the reader so far.
    std::uint64_t offset_ = 0;
};

}  // namespace Kvpf
