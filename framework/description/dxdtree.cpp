/*
 * Builds one tree of key/value nodes from description files, either by parsing text or by merging
 * a compiled image. Load picks the route, and both routes add their nodes through AddNode,
 * OpenBlock and CloseBlock, so a second file merges into what the tree already holds. Text passes
 * from GetChar through a small state machine that gathers up to three tokens per statement, and
 * ParseStatements acts on them. current_ is the position in the tree and groupHead_ the first node
 * of its sibling group; the two must move together, since searches walk from one and consult the
 * index kept on the other.
 */
#include "framework/description/dxdtree.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "framework/description/convert.h"
#include "framework/description/dxdimage.h"

namespace Kvpf {

using namespace std::string_view_literals;

namespace {

// A group is searched linearly until a search has walked this many nodes;
// from then on its leading node keeps a hash index.
constexpr std::size_t kIndexAfter = 32;

// Bytes that the lexer step of a state would only append (inside a bare token
// or inside quotes) or only skip (blanks between tokens), and that no comment
// can start with. Runs of them are taken in one go; every other byte goes
// through the steps one by one.
struct PlainBytes {
    bool token[256] = {};
    bool quoted[256] = {};
    bool blank[256] = {};
    constexpr PlainBytes()
    {
        // Starts at 1 because AppendChar drops zero bytes, while a run is appended whole.
        for (int b = 1; b < 256; ++b) {
            token[b] = b != '"' && b != '(' && b != '{' && b != '}' && b != ' ' && b != '\t' && b != '\r' &&
                       b != '\n' && b != '*' && b != '/';
            // Line ends are plain here: inside quotes they belong to the text and do not end the
            // statement.
            quoted[b] = b != '%' && b != '"';
        }
        blank[static_cast<unsigned char>(' ')] = blank[static_cast<unsigned char>('\t')] = true;
    }
};
constexpr PlainBytes kPlain;

std::uint64_t KeyHash(std::string_view key) { return std::hash<std::string_view>{}(key); }

// Multiplying only the key's hash makes the pair ordered, so swapping key and value gives a
// different input to the mix. Two pairs may still share a hash; that costs a needless walk in
// FindNode, which compares the real strings, but never a wrong match.
std::uint64_t PairHash(std::string_view key, std::string_view value)
{
    return (KeyHash(key) * 0x9E3779B97F4A7C15ull) ^ std::hash<std::string_view>{}(value) ^ 0x5bd1e995ull;
}

// The same file may be named with other letter case or slashes; the include
// depth limit catches every other spelling.
bool SamePath(std::u16string a, std::u16string b)
{
    std::replace(a.begin(), a.end(), u'/', u'\\');
    std::replace(b.begin(), b.end(), u'/', u'\\');
    return EqualNoCase(a, b);
}

[[noreturn]] void ThrowNotFound(const std::u16string& path)
{
    throw std::invalid_argument(WideToUtf8(path) + " is not found");
}

}  // namespace

CDxdTree::CDxdTree(const std::u16string& path) : root_(std::make_unique<CParseNode>())
{
    Load(path);
}

CDxdTree::~CDxdTree()
{
    CloseFile();
    macros_.clear();
}

// Nodes from earlier loads stay, and the new file is merged over them. Macros last for one load
// and are shared with the files it includes.
void CDxdTree::Load(const std::u16string& path)
{
    // Every file starts at the root. The block state is reset as well, so that
    // a file that failed half-way cannot leave the next one inside its blocks.
    current_ = root_.get();
    groupHead_ = root_.get();
    openHeads_.clear();
    blockDepth_ = 0;
    macros_.clear();
    openFiles_.clear();
    pushback_ = -1;
    CloseFile();
    if (IsCompiledFile(path)) {
        const CDxdImage image(path);
        MergeImage(image, 0);
    } else {
        Parse(path);
    }
}

CParseNode* CDxdTree::GetRoot() const { return root_.get(); }

void CDxdTree::VisitNodes(const CParseNode* first) const
{
    std::vector<const CParseNode*> work;
    if (first != nullptr) work.push_back(first);
    while (!work.empty()) {
        const CParseNode* node = work.back();
        work.pop_back();
        if (node->GetNext() != nullptr) work.push_back(node->GetNext());
        if (node->GetFirstChild() != nullptr) work.push_back(node->GetFirstChild());
    }
}

void CDxdTree::Parse(const std::u16string& path)
{
    const std::u16string file(path);
    for (const std::u16string& open : openFiles_)
        if (SamePath(open, file))
            throw std::invalid_argument(WideToUtf8(file) + " is included recursively");
    // Tested before this file is added to the list, so at most kMaxIncludeDepth files are open at
    // once, counting the outermost.
    if (openFiles_.size() >= static_cast<std::size_t>(kMaxIncludeDepth))
        throw std::invalid_argument(WideToUtf8(file) + " is nested too deeply");
    if (!OpenFile(file)) ThrowNotFound(file);

    struct OpenFileEntry {
        CDxdTree& tree;
        ~OpenFileEntry()
        {
            tree.openFiles_.pop_back();
            tree.CloseFile();
        }
    };
    // The entry must be in the list before the guard exists, because the guard's destructor pops
    // one unconditionally, on return and on an exception alike.
    openFiles_.push_back(file);
    const OpenFileEntry entry{*this};
    ParseStatements(file);
}

// Statements that match no case, such as blank lines, are passed over. tokens_ is shared with
// nested files, so after IncludeFile returns neither command nor tokens_ still holds the include
// statement.
void CDxdTree::ParseStatements(const std::u16string& path)
{
    while (ReadStatement()) {
        const std::string& command = tokens_[0];
        // Has to come before the IsKeyToken test: "*INCLUDE:" also ends in a colon and would
        // otherwise become a node.
        if (IsIncludeKey(command)) {
            IncludeFile(path, tokens_[1]);
        } else if (IsDefineKey(command)) {
            // try_emplace keeps the first definition of a name; a later #DEFINE of the same name
            // has no effect. The text is stored as written, without expanding macros in it.
            macros_.try_emplace(tokens_[1], tokens_[2]);
        } else if (IsKeyToken(command)) {
            AddNode(command, ExpandMacros(tokens_[1]));
        } else if (IsOpenBrace(command)) {
            OpenBlock();
        } else if (IsCloseBrace(command)) {
            if (!CloseBlock()) throw std::invalid_argument("too many close braces");
        }
    }
    // A read that failed half-way must not pass for the end of the file.
    if (reader_ && reader_->HasFailed()) throw std::invalid_argument(WideToUtf8(path) + " cannot be read");
    // The depth is counted across includes rather than restarted for each file, so an included
    // file too has to end with no block open.
    if (blockDepth_ > 0) throw std::invalid_argument("lack of close brace");
}

void CDxdTree::IncludeFile(const std::u16string& including, const std::string& name)
{
    // name refers to tokens_[1], which the nested parse overwrites, so it is converted to a local
    // string before Parse runs.
    const std::u16string wideName = Utf8ToWide(name);
    const std::u16string path = GetDirectoryOf(including) + wideName;
    // Included files live beside the including one: a name that is rooted,
    // names a drive or climbs out with ".." could reach any file.
    bool climbs = !wideName.empty() && (wideName.front() == u'\\' || wideName.front() == u'/' ||
                                        wideName.find(u':') != std::u16string::npos);
    // Checks each path component on its own: "sub\..\x" is refused at its second component, while
    // "a..b" passes because the component merely contains the dots.
    for (std::size_t start = 0; !climbs && start <= wideName.size();) {
        const std::size_t end = std::min(wideName.find_first_of(u"\\/", start), wideName.size());
        climbs = wideName.compare(start, end - start, u"..") == 0;
        start = end + 1;
    }
    if (climbs) throw std::invalid_argument(WideToUtf8(path) + " is outside the description folder");
    // The including file's reader and its pending character wait while the
    // included file is read with a reader of its own.
    struct SetAside {
        CDxdTree& tree;
        std::unique_ptr<CKvFile> reader;
        int pushback;
        ~SetAside()
        {
            tree.reader_ = std::move(reader);
            tree.pushback_ = pushback;
        }
    };
    // The reader has to be moved out first, since OpenFile replaces reader_ and would destroy the
    // including file's position. The destructor puts it back after Parse has closed the included
    // file, also when Parse throws.
    const SetAside outer{*this, std::move(reader_), pushback_};
    pushback_ = -1;
    Parse(path);
}

// In the image a sibling group is a run of consecutive entries ended by one whose keyId is 0.
// Entry 0 holds no node, which lets a firstChild of 0 mean "no children"; an index of 0 starts at
// entry 1.
void CDxdTree::MergeImage(const CDxdImage& image, DWORD index)
{
    const DWORD count = image.NodeCount();
    const DxdImageNode* nodes = image.Nodes();
    if (count < 2) return;
    if (index == 0) index = 1;
    if (index >= count || nodes[index].keyId == 0) return;

    // Depth-first over the groups with an explicit stack of the entries to
    // continue with after each child group.
    std::vector<DWORD> resume;
    DWORD entry = index;
    for (;;) {
        while (entry < count && nodes[entry].keyId != 0) {
            const DxdImageNode& node = nodes[entry];
            AddNode(std::string(image.String(node.keyId)), std::string(image.String(node.valueId)));
            // AddNode has left current_ on this entry's node, so OpenBlock opens the block under
            // it. If entry 1 has firstChild 5, 2 is pushed, the group at 5 is read to its end, and
            // the walk resumes at 2.
            if (node.firstChild != 0 && node.firstChild < count) {
                OpenBlock();
                resume.push_back(entry + 1);
                entry = node.firstChild;
            } else {
                ++entry;
            }
        }
        if (resume.empty()) break;
        // Each pushed entry matches one OpenBlock, so the blocks opened here are balanced when the
        // stack runs empty.
        CloseBlock();
        entry = resume.back();
        resume.pop_back();
    }
}

// Leaves current_ on the node that stands for the statement, whether found or new, so that a
// following block opens under it. Keys that may repeat get one node per distinct value; for other
// keys an existing node may be reused.
void CDxdTree::AddNode(const std::string& key, const std::string& value)
{
    if (IsMultiNodeKey(key)) {
        if (FindNode(key, value)) return;
    } else if (FindKey(key)) {
        // A plain setting without children is overwritten, so the later value wins: "*X: 1"
        // followed by "*X: 2" leaves one node holding 2. A node with children, or a block key, is
        // not overwritten by a different value; that gets a node of its own.
        if (current_->firstChild_ == nullptr && !IsBlockKey(key)) {
            SetValue(value);
            return;
        }
        if (FindNode(key, value)) {
            delete current_->firstChild_;
            return;
        }
    }
    AppendSibling();
    SetKeyValue(key, value);
}

// Two leading zero bytes mark a compiled file. Anything no longer than the header is taken as text
// without being opened here.
bool CDxdTree::IsCompiledFile(const std::u16string& path)
{
    if (GetFileSizeByName(path) <= CDxdImage::kHeaderSize) return false;
    CKvFile file;
    if (!file.Open(path, CKvFile::kRead)) ThrowNotFound(path);
    BYTE header[CDxdImage::kHeaderSize] = {};
    return file.Read(header, sizeof header) == sizeof header && header[0] == 0 && header[1] == 0;
}

int CDxdTree::GetDepth() const { return blockDepth_; }

// Only the head of a group carries a parent link, so the way up goes through groupHead_. current_
// returns to the node that owns the block, and false means that no block was open.
bool CDxdTree::CloseBlock()
{
    if (blockDepth_ <= 0 || openHeads_.empty() || groupHead_->parent_ == nullptr) return false;
    current_ = groupHead_->parent_;
    groupHead_ = openHeads_.back();
    openHeads_.pop_back();
    --blockDepth_;
    return true;
}

// Reopening a block that already has children continues at its last child, so new nodes follow the
// old ones. The enclosing group's head is saved for CloseBlock.
void CDxdTree::OpenBlock()
{
    openHeads_.push_back(groupHead_);
    if (current_->firstChild_ != nullptr) {
        groupHead_ = current_->firstChild_;
        CParseNode* last = groupHead_;
        while (last->next_ != nullptr) last = last->next_;
        current_ = last;
    } else {
        // The head of a new group is a placeholder without key or value; real nodes follow it as
        // siblings, and searches skip it.
        auto* head = new CParseNode;
        head->parent_ = current_;
        current_->firstChild_ = head;
        groupHead_ = current_ = head;
    }
    ++blockDepth_;
}

void CDxdTree::AppendSibling()
{
    while (current_->next_ != nullptr) current_ = current_->next_;
    auto* node = new CParseNode;
    node->previous_ = current_;
    current_->next_ = node;
    current_ = node;
}

void CDxdTree::SetKeyValue(const std::string& key, const std::string& value)
{
    current_->key_ = key;
    current_->value_ = value;
    IndexCurrentNode();
}

// The group index keeps the pair with the old value as well. This is harmless, because the index
// may claim too much but not too little.
void CDxdTree::SetValue(const std::string& value)
{
    current_->value_ = value;
    IndexCurrentNode();
}

// Searches backwards from current_, then forwards, so a match near the last position is found
// quickly. current_ moves only on success; on failure the caller's position is unchanged.
bool CDxdTree::FindNode(const std::string& key, const std::string& value)
{
    if (!GroupMayHold(PairHash(key, value), true)) return false;
    std::size_t walked = 0;
    for (CParseNode* node = current_; node != nullptr; node = node->previous_, ++walked) {
        // Only the group's head has no previous node, so this test keeps the placeholder from
        // matching.
        if (node->previous_ != nullptr && node->key_ == key && node->value_ == value) {
            current_ = node;
            return true;
        }
    }
    for (CParseNode* node = current_->next_; node != nullptr; node = node->next_, ++walked) {
        if (node->key_ == key && node->value_ == value) {
            current_ = node;
            return true;
        }
    }
    // Only a failed search builds the index. The head is counted too, so a group with 32 real
    // nodes gives 33 and is indexed, while one with 31 is not. A failed walk despite an index
    // rebuilds it, which drops outdated pairs.
    if (walked > kIndexAfter) BuildGroupIndex();
    return false;
}

bool CDxdTree::FindKey(const std::string& key)
{
    if (!GroupMayHold(KeyHash(key), false)) return false;
    std::size_t walked = 0;
    for (CParseNode* node = current_; node != nullptr; node = node->previous_, ++walked) {
        if (node->previous_ != nullptr && node->key_ == key) {
            current_ = node;
            return true;
        }
    }
    for (CParseNode* node = current_->next_; node != nullptr; node = node->next_, ++walked) {
        if (node->key_ == key) {
            current_ = node;
            return true;
        }
    }
    if (walked > kIndexAfter) BuildGroupIndex();
    return false;
}

// False is certain, true only means that the group must be walked. Without an index the answer is
// true.
bool CDxdTree::GroupMayHold(std::uint64_t hash, bool pair) const
{
    const CParseNode::GroupIndex* index = groupHead_->groupIndex_.get();
    if (index == nullptr) return true;
    return pair ? index->pairs.count(hash) != 0 : index->keys.count(hash) != 0;
}

// Every change to a node's key or value must be followed by this call; a missing hash would make
// the searches report an existing node as absent and lead to duplicates.
void CDxdTree::IndexCurrentNode()
{
    CParseNode::GroupIndex* index = groupHead_->groupIndex_.get();
    if (index == nullptr) return;
    index->keys.insert(KeyHash(current_->key_));
    index->pairs.insert(PairHash(current_->key_, current_->value_));
}

void CDxdTree::BuildGroupIndex()
{
    auto index = std::make_unique<CParseNode::GroupIndex>();
    for (const CParseNode* node = groupHead_->next_; node != nullptr; node = node->next_) {
        index->keys.insert(KeyHash(node->key_));
        index->pairs.insert(PairHash(node->key_, node->value_));
    }
    groupHead_->groupIndex_ = std::move(index);
}

bool CDxdTree::IsMultiNodeKey(const std::string& key) const
{
    const std::string_view k(key);
    return k == "*Feature:"sv || k == "*Option:"sv || k == "*MinMaxSb:"sv || k == "*MinMaxDb:"sv ||
           k == "*InhibitCharsSb:"sv || k == "*InhibitCharsDb:"sv;
}

// Repeating one of these keys with another value adds a node even when the first has no children
// yet: "*Tab: A" and "*Tab: B" give two nodes.
bool CDxdTree::IsBlockKey(const std::string& key) const
{
    const std::string_view k(key);
    return k == "*Tab:"sv || k == "*Dialog:"sv || k == "*PropSheet:"sv || k == "*PropPage:"sv ||
           k == "*Menu:"sv || k == "*Constraint:"sv || k == "*MenuSeparator:"sv;
}

bool CDxdTree::IsOpenBrace(const std::string& token) const { return token.size() == 1 && token[0] == '{'; }
bool CDxdTree::IsCloseBrace(const std::string& token) const { return token.size() == 1 && token[0] == '}'; }
bool CDxdTree::IsKeyToken(const std::string& token) const { return !token.empty() && token.back() == ':'; }

// Reads one statement into tokens_ and returns false only when nothing is left to read. A blank
// line gives true with empty tokens. Text that ends without a line end still counts, as the loop
// stops at the end of the file and keeps what was gathered.
bool CDxdTree::ReadStatement()
{
    for (std::string& token : tokens_) token.clear();
    tokenIndex_ = 0;
    parenDepth_ = 0;
    escape_ = false;
    if (IsEndOfFile()) return false;
    int state = kStateBetween;
    while (state != kStateDone) {
        if (TakePlainRun(state)) {
            if (IsEndOfFile()) break;
            continue;
        }
        const int ch = state == kStateQuotes ? GetChar() : SkipComment(GetChar(), state);
        // A line end inside quotes is text, except once three tokens are complete: a quote
        // directly after the third token enters the quotes state with tokenIndex_ at 3, and the
        // line must still end there.
        if (ClassifyChar(ch) == kClassLineEnd && (state != kStateQuotes || tokenIndex_ >= 3)) break;
        // After the third token the rest of the line is read but dropped.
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
bool CDxdTree::TakePlainRun(int state)
{
    // A pushed-back character comes before the read-ahead and has to be taken first, and with
    // tokenIndex_ at 3 there is no token to append to. Below, a pending escape also rules out a
    // run: only StepInQuotes clears escape_, and leaving it set would turn a later closing quote
    // into text.
    if (pushback_ >= 0 || !reader_ || tokenIndex_ >= 3) return false;
    const bool* plain = nullptr;
    if (state == kStateToken) plain = kPlain.token;
    else if (state == kStateQuotes && !escape_) plain = kPlain.quoted;
    else if (state == kStateBetween) plain = kPlain.blank;
    else return false;
    DWORD count = 0;
    const BYTE* bytes = reader_->PeekReadAhead(count);
    DWORD run = 0;
    while (run < count && plain[bytes[run]]) ++run;
    if (run == 0) return false;
    if (state != kStateBetween) tokens_[tokenIndex_].append(reinterpret_cast<const char*>(bytes), run);
    reader_->SkipReadAhead(run);
    return true;
}

// Inside quotes "//" and "*%" are ordinary text. Elsewhere one character of lookahead decides, and
// it is pushed back when no comment starts. In "*Key: val // note" ended by CR LF, the CR stops
// the skipping and the LF is returned, which ends the statement.
int CDxdTree::SkipComment(int ch, int state)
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

bool CDxdTree::IsIncludeKey(const std::string& token) const
{
    return std::string_view(token) == "*INCLUDE:"sv || std::string_view(token) == "#INCLUDE"sv;
}

bool CDxdTree::IsDefineKey(const std::string& token) const { return std::string_view(token) == "#DEFINE"sv; }

// Replaces whole dot-separated components only, and does not look up macros again in the inserted
// text. With SIZE defined as A4, "Opt.SIZE.x" copies "Opt." when the match is found, adds "A4",
// and then carries over ".x"; "Opt.SIZE2" stays as it is.
std::string CDxdTree::ExpandMacros(const std::string& value) const
{
    if (macros_.empty()) return value;
    // Components are looked up in place; a new string is built only when one
    // of them names a macro.
    std::string result;
    bool replaced = false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = value.find('.', start);
        const std::size_t length = (dot == std::string::npos ? value.size() : dot) - start;
        const std::string_view component(value.data() + start, length);
        const auto macro = macros_.find(component);
        if (macro != macros_.end() && IsWholeComponent(value, start, length)) {
            if (!replaced) result.assign(value, 0, start);
            replaced = true;
            result += macro->second;
        } else if (replaced) {
            result += component;
        }
        if (dot == std::string::npos) break;
        if (replaced) result += '.';
        start = dot + 1;
    }
    return replaced ? result : value;
}

bool CDxdTree::IsWholeComponent(const std::string& text, std::size_t pos, std::size_t length) const
{
    // Compares by subtraction because pos + length could wrap around for large values.
    if (pos > text.size() || length > text.size() - pos) return false;
    return (pos == 0 || text[pos - 1] == '.') && (pos + length == text.size() || text[pos + length] == '.');
}

// Empty parts are kept: "a..b" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string> CDxdTree::SplitAtDots(const std::string& text) const
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t dot = text.find('.'); dot != std::string::npos; dot = text.find('.', start)) {
        parts.emplace_back(text, start, dot - start);
        start = dot + 1;
    }
    parts.emplace_back(text, start);
    return parts;
}

// Replaces the current reader, so a caller still needing it must set it aside first. On failure no
// reader is left, which GetChar and IsEndOfFile treat as the end of the file.
bool CDxdTree::OpenFile(const std::u16string& path)
{
    reader_ = std::make_unique<CKvFile>();
    if (reader_->Open(path, CKvFile::kRead)) return true;
    reader_.reset();
    return false;
}

void CDxdTree::CloseFile() { reader_.reset(); }

int CDxdTree::GetChar()
{
    if (pushback_ >= 0) {
        const int ch = pushback_;
        pushback_ = -1;
        return ch;
    }
    if (!reader_) return -1;
    // The reader is always a plain CKvFile made by OpenFile.
    return reader_->HasReadAhead() ? reader_->TakeReadAhead() : reader_->ReadByte();
}

// The slot holds one character; a second one before the next GetChar is refused with -1. Pushing
// back the end mark -1 leaves the slot empty, since that is also its empty value.
int CDxdTree::UngetChar(int ch)
{
    if (pushback_ >= 0) return -1;
    pushback_ = ch;
    return ch;
}

bool CDxdTree::IsEndOfFile()
{
    // A character waiting in the pushback slot is still to be read: a brace
    // right before the end of the file must not be lost.
    if (pushback_ >= 0) return false;
    if (!reader_) return true;
    return !reader_->HasReadAhead() && reader_->IsEndOfFile();
}

// Keeps the trailing backslash so that a file name can be appended directly; a path without one
// gives an empty folder.
std::u16string CDxdTree::GetDirectoryOf(const std::u16string& path) const
{
    const auto slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

int CDxdTree::StepInToken(int ch)
{
    switch (ClassifyChar(ch)) {
    case kClassQuote:
        // A quote ends the token and opens the next one without a blank between them: *Key:"abc"
        // gives the tokens *Key: and abc.
        ++tokenIndex_;
        parenDepth_ = 0;
        return kStateQuotes;
    case kClassOpenParen:
        AppendChar(tokenIndex_, ch);
        parenDepth_ = 1;
        return kStateParens;
    case kClassOpenBrace:
    case kClassCloseBrace:
        // The brace is left for the next ReadStatement, where it becomes a statement of its own.
        // "*Feature: X {" is therefore read as the feature first and the open brace second.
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

int CDxdTree::StepBetweenTokens(int ch)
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
        // A brace is a token only at the start of a statement; after other tokens it is pushed
        // back and ends the statement.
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

// '%' makes the next character literal and is itself dropped: 50%% is stored as 50%, and %" stores
// a quote without closing the text.
int CDxdTree::StepInQuotes(int ch)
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

// Keeps a parenthesised expression in one token, without its blanks, until the parentheses
// balance: "f(a (b) c)" becomes "f(a(b)c)". Quotes and braces are ordinary characters here, but a
// line end still ends the statement in ReadStatement.
int CDxdTree::StepInParentheses(int ch)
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

int CDxdTree::ClassifyChar(int ch) const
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

void CDxdTree::AppendChar(int tokenIndex, int ch)
{
    // Zero bytes and the end-of-file mark (-1) are never part of a token.
    if (ch <= 0 || tokenIndex < 0 || tokenIndex > 2) return;
    tokens_[tokenIndex].push_back(static_cast<char>(ch));
}

}  // namespace Kvpf
