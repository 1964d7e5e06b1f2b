// Reader of the device-description text files ("*Key: value" statements
// nested by braces, "#DEFINE" macros, "*INCLUDE:"/"#INCLUDE" files, comments
// "*%" and "//") into one tree of CParseNode. Several files (and compiled
// images) added with Load build one description; the image compiler walks the
// result from GetRoot.
//
// Errors are raised as std::invalid_argument. A message starts with the
// position of the statement at fault, "<file>:<line>: ", naming the file that
// holds it (an included file, not the one including it); then comes the text:
// - "<path> is not found" (a file that cannot be opened; the first file of a
//   Load has no position), "too many close braces", "lack of close brace"
//   (at the "{" left open, or at the end of a file that leaves open a block
//   of the file including it);
// - "<path> is included recursively" (an include cycle);
// - "<path> is nested too deeply" (include depth above kMaxIncludeDepth);
// - "<path> is outside the description folder" (an include name that is
//   rooted, names a drive or climbs with "..");
// - "nesting deeper than 1024 levels" (blocks, see kMaxBlockDepth);
// - "NUL byte at offset <n>" (a text file holding a zero byte);
// - "more than 256 MB of description from one file" (see kMaxLoadBytes);
// and without a position: "<path> cannot be read" (a read failed before the
// end of the file), "<path> is larger than 16 MB" (see
// kMaxFileBytes). <path> and <file> are Windows paths in UTF-8.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dxd/parsenode.h"
#include "win/types.h"

namespace Kvpf {

class CDxdImage;
class CDxdLexer;

// Nothing derives from the tree. The character-level operations (slots 20,
// 21 and 27-38) hand over to the lexer of the file being read, which does the
// reading itself; overriding them would change nothing.
class CDxdTree final {
public:
    // Deepest chain of nested includes accepted (the top file counts as 1).
    static constexpr int kMaxIncludeDepth = 32;
    // Longest text file read: far above any real description (a few hundred
    // kilobytes), low enough that a runaway file fails before its tokens fill
    // the memory.
    static constexpr std::uint64_t kMaxFileBytes = 16ull << 20;
    // Deepest nesting of blocks a text file may open; real descriptions stay
    // below ten levels.
    static constexpr int kMaxBlockDepth = 1024;
    // What one Load (a file with the files it includes) may add to the tree
    // and the macro table, counted as the bytes of keys, values and macros
    // plus a fixed cost per node. Real descriptions take a few megabytes; the
    // limit stops inputs whose tree (or macro expansion) would grow without
    // bound.
    static constexpr std::uint64_t kMaxLoadBytes = 256ull << 20;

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
    virtual bool IsMultiNodeKey(std::string_view key) const;               // 15
    virtual bool IsBlockKey(std::string_view key) const;                   // 16
    virtual bool IsOpenBrace(std::string_view token) const;                // 17
    virtual bool IsCloseBrace(std::string_view token) const;               // 18
    virtual bool IsKeyToken(std::string_view token) const;                 // 19
    virtual bool ReadStatement();                                          // 20
    virtual int SkipComment(int ch, int state);                            // 21
    virtual bool IsIncludeKey(std::string_view token) const;               // 22
    virtual bool IsDefineKey(std::string_view token) const;                // 23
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

    // The tokens of the last statement read (index 0-2), valid until the
    // next statement is read.
    std::string_view Token(int index) const;
    // How many distinct keys and values the tree has held (those of dropped
    // groups included); their numbers (DxdInternedText) run below it.
    std::size_t InternedCount() const { return strings_.size(); }
    // How many nodes the tree has made (those of dropped groups and the
    // leading nodes included): a bound for a walk over the tree.
    std::size_t NodesMade() const { return arena_.empty() ? 0 : (arena_.size() - 1) * kArenaChunk + arenaUsed_; }
    // The interned string of a number below InternedCount.
    const DxdInternedText& Interned(std::size_t number) const { return strings_[number]; }

private:
    // Where a "{" opened a block: the include depth of its file and its line.
    struct OpenBrace {
        std::size_t fileDepth;
        int line;
    };

    void ParseStatements(const std::u16string& path);
    void IncludeFile(const std::u16string& including, std::string_view name);
    // "<file>:<line>" of the statement being read, or the path of the Load
    // when no text file is being read.
    std::string ErrorPosition() const;
    [[noreturn]] void ThrowAt(const std::string& text) const;
    // Counts bytes against kMaxLoadBytes.
    void Charge(std::uint64_t bytes);
    [[noreturn]] void ThrowLoadLimit() const;
    // Runs the destructor of every node made and frees the arena.
    void DestroyNodes();
    // A new empty node in the arena.
    CParseNode* NewNode();
    // The tree's one copy of a string; Find only looks (null when absent).
    // InternKey first asks a small cache of recent keys (a description uses
    // a few dozen), which stays in the processor's cache.
    const DxdInternedText* Intern(std::string_view text);
    const DxdInternedText* InternKey(std::string_view text);
    // Makes room in the table of interned strings for the distinct strings
    // a text of `bytes` may bring, so that it is not rebuilt while it fills.
    void ReserveInterned(std::uint64_t bytes);
    // Puts the interned strings into a table of `slots` entries (a power of 2).
    void RehashInterned(std::size_t slots);
    const DxdInternedText* FindInterned(std::string_view text) const;
    // The slot of the table that holds `text` (its hash given), or the empty
    // slot where it would go.
    std::size_t InternSlotOf(std::string_view text, std::uint32_t hash) const;
    // The value with its macros expanded: the value itself when no macro
    // applies, else a view of a buffer valid until the next call.
    std::string_view Expand(std::string_view value) const;
    // AddNode and its searches over interned strings (a null value: FindKey).
    void AddInterned(const DxdInternedText* key, const DxdInternedText* value);
    bool FindInGroup(const DxdInternedText* key, const DxdInternedText* value);
    // Group lookup aid (see CParseNode::GroupIndex).
    bool GroupMayHold(std::uint64_t hash, bool pair) const;
    void IndexCurrentNode();
    void BuildGroupIndex();

    // The lexer of the file being read; the lexers of the files that include
    // it wait, innermost last.
    std::unique_ptr<CDxdLexer> lexer_;
    std::vector<std::unique_ptr<CDxdLexer>> waiting_;
    std::map<std::string, std::string, std::less<>> macros_;
    // The lengths of the macro names, one bit each (see MacroLengthBit).
    std::uint64_t macroLengths_ = 0;
    // Every node lives in the arena, in chunks of kArenaChunk, and goes with
    // the tree (see parsenode.h).
    static constexpr std::size_t kArenaChunk = 1024;
    struct ArenaChunk;
    std::vector<std::unique_ptr<ArenaChunk>> arena_;
    std::size_t arenaUsed_ = kArenaChunk;  // nodes made in the last chunk
    // The interned keys and values: the strings (stable addresses) and an
    // open-addressing table over them, doubled at three quarters full (eight
    // slots share a cache line, so the longer runs cost little). A slot holds
    // 32 bits of the string's hash and its number plus 1 (0: empty), eight
    // bytes: in a large description the table outgrows the processor's
    // caches, and every token looks it up.
    struct InternSlot {
        std::uint32_t hash = 0;
        std::uint32_t numberPlusOne = 0;
    };
    std::deque<DxdInternedText> strings_;
    // The bytes of the interned strings, packed into chunks that go with the
    // tree (a description has thousands of distinct strings).
    static constexpr std::size_t kTextChunk = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> textChunks_;
    char* textFree_ = nullptr;
    std::size_t textLeft_ = 0;
    std::string_view KeepText(std::string_view text);
    std::vector<InternSlot> internSlots_ = std::vector<InternSlot>(8192);
    static constexpr std::size_t kKeyCache = 64;
    const DxdInternedText* keyCache_[kKeyCache] = {};
    const DxdInternedText* empty_ = nullptr;
    mutable std::string expanded_;
    CParseNode* root_ = nullptr;
    int blockDepth_ = 0;
    CParseNode* current_ = nullptr;
    // Leading node of the current node's group, and those of the enclosing
    // groups (one per open block).
    CParseNode* groupHead_ = nullptr;
    std::vector<CParseNode*> openHeads_;
    std::vector<OpenBrace> openBraces_;
    std::u16string loadPath_;
    std::uint64_t loadBytes_ = 0;
    // Files being parsed, outermost first (include-cycle detection).
    std::vector<std::u16string> openFiles_;
};

}  // namespace Kvpf
