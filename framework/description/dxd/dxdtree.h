// Reader of the device-description text files ("*Key: value" statements
// nested by braces, "#DEFINE" macros, "*INCLUDE:"/"#INCLUDE" files, comments
// "*%" and "//") into one tree of CParseNode. Several files (and compiled
// images) added with Load build one description; the image compiler walks the
// result from GetRoot.
//
// Errors are raised as std::invalid_argument with the message text:
// - "<path> is not found" (a file that cannot be opened), "too many close
//   braces", "lack of close brace";
// - "<path> is included recursively" (an include cycle);
// - "<path> is nested too deeply" (include depth above kMaxIncludeDepth);
// - "<path> is outside the description folder" (an include name that is
//   rooted, names a drive or climbs with "..");
// - "<path> cannot be read" (a read failed before the end of the file).
// <path> is the Windows path in UTF-8.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dxd/parsenode.h"
#include "support/kvfile.h"
#include "win/types.h"

namespace Kvpf {

class CDxdImage;

// Nothing derives from the tree; being final lets the lexer's calls among its
// own operations go direct.
class CDxdTree final {
public:
    // Deepest chain of nested includes accepted (the top file counts as 1).
    static constexpr int kMaxIncludeDepth = 32;

    // Lexer states of ReadStatement.
    enum LexState : int { kStateDone = 0, kStateBetween = 1, kStateToken = 2, kStateParens = 3, kStateQuotes = 5 };
    // Character classes of ClassifyChar.
    enum CharClass : int {
        kClassQuote = 0, kClassOpenParen = 1, kClassCloseParen = 2, kClassOpenBrace = 3,
        kClassCloseBrace = 4, kClassOrdinary = 5, kClassBlank = 6, kClassLineEnd = 7, kClassPercent = 8
    };

    // Creates the root and loads the first file; errors of Load propagate.
    explicit CDxdTree(const std::u16string& path);
    CDxdTree(const CDxdTree&) = delete;
    CDxdTree& operator=(const CDxdTree&) = delete;

    // Adds one more file (text or compiled image) to the tree, starting at
    // the root with an empty macro table.
    void Load(const std::u16string& path);

    virtual ~CDxdTree();                                                   // 0
    virtual CParseNode* GetRoot() const;                                   // 1
    virtual void VisitNodes(const CParseNode* first) const;                // 2
    virtual void Parse(const std::u16string& path);                        // 3
    // Adds group `index` of the image (0: the top level) with its descendants.
    virtual void MergeImage(const CDxdImage& image, DWORD index);          // 4
    virtual void AddNode(const std::string& key, const std::string& value);  // 5
    virtual bool IsCompiledFile(const std::u16string& path);               // 6
    virtual int GetDepth() const;                                          // 7
    virtual bool CloseBlock();                                             // 8
    virtual void OpenBlock();                                              // 9
    virtual void AppendSibling();                                          // 10
    virtual void SetKeyValue(const std::string& key, const std::string& value);  // 11
    virtual void SetValue(const std::string& value);                       // 12
    virtual bool FindNode(const std::string& key, const std::string& value);  // 13
    virtual bool FindKey(const std::string& key);                          // 14
    virtual bool IsMultiNodeKey(const std::string& key) const;             // 15
    virtual bool IsBlockKey(const std::string& key) const;                 // 16
    virtual bool IsOpenBrace(const std::string& token) const;              // 17
    virtual bool IsCloseBrace(const std::string& token) const;             // 18
    virtual bool IsKeyToken(const std::string& token) const;               // 19
    virtual bool ReadStatement();                                          // 20
    virtual int SkipComment(int ch, int state);                            // 21
    virtual bool IsIncludeKey(const std::string& token) const;             // 22
    virtual bool IsDefineKey(const std::string& token) const;              // 23
    virtual std::string ExpandMacros(const std::string& value) const;      // 24
    virtual bool IsWholeComponent(const std::string& text, std::size_t pos, std::size_t length) const;  // 25
    virtual std::vector<std::string> SplitAtDots(const std::string& text) const;  // 26
    virtual bool OpenFile(const std::u16string& path);                     // 27
    virtual void CloseFile();                                              // 28
    virtual int GetChar();                                                 // 29
    virtual int UngetChar(int ch);                                         // 30
    virtual bool IsEndOfFile();                                            // 31
    virtual std::u16string GetDirectoryOf(const std::u16string& path) const;  // 32
    virtual int StepInToken(int ch);                                       // 33
    virtual int StepBetweenTokens(int ch);                                 // 34
    virtual int StepInQuotes(int ch);                                      // 35
    virtual int StepInParentheses(int ch);                                 // 36
    virtual int ClassifyChar(int ch) const;                                // 37
    virtual void AppendChar(int tokenIndex, int ch);                       // 38

    // The tokens of the last statement read (index 0-2).
    const std::string& Token(int index) const { return tokens_[index]; }

private:
    void ParseStatements(const std::u16string& path);
    bool TakePlainRun(int state);
    void IncludeFile(const std::u16string& including, const std::string& name);
    // Group lookup aid (see CParseNode::GroupIndex).
    bool GroupMayHold(std::uint64_t hash, bool pair) const;
    void IndexCurrentNode();
    void BuildGroupIndex();

    std::string tokens_[3];
    int tokenIndex_ = 0;
    int parenDepth_ = 0;
    int pushback_ = -1;
    std::unique_ptr<CKvFile> reader_;
    std::map<std::string, std::string, std::less<>> macros_;
    std::unique_ptr<CParseNode> root_;
    int blockDepth_ = 0;
    CParseNode* current_ = nullptr;
    // Leading node of the current node's group, and those of the enclosing
    // groups (one per open block).
    CParseNode* groupHead_ = nullptr;
    std::vector<CParseNode*> openHeads_;
    bool escape_ = false;
    // Files being parsed, outermost first (include-cycle detection).
    std::vector<std::u16string> openFiles_;
};

}  // namespace Kvpf
