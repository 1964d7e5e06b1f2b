#include "dxd/dxdtree.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>

#include <xxhash.h>

#include "support/convert.h"
#include "dxd/dxdimage.h"
#include "dxd/dxdlexer.h"
#include "support/kvfile.h"

namespace Kvpf {

using namespace std::string_view_literals;

namespace {

// The table of interned strings is made ready in advance for at most this
// many entries (a larger text grows it as it fills).
constexpr std::uint64_t kMaxReservedSlots = std::uint64_t{1} << 19;

// A group is searched linearly until a search has walked this many nodes;
// from then on its leading node keeps a hash index.
constexpr std::size_t kIndexAfter = 32;

// What a node costs against the load limit besides its key and value: the
// node itself and its share of a group's lookup index.
constexpr std::uint64_t kNodeCost = sizeof(CParseNode) + 4 * sizeof(std::uint64_t);

// Keys and values are interned: their addresses tell them apart.
std::uint64_t Mix(std::uint64_t x)
{
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    return x ^ (x >> 33);
}

std::uint64_t KeyHash(const DxdInternedText* key) { return Mix(reinterpret_cast<std::uintptr_t>(key)) | 1; }

std::uint64_t PairHash(const DxdInternedText* key, const DxdInternedText* value)
{
    return Mix(reinterpret_cast<std::uintptr_t>(key) * 0x9E3779B97F4A7C15ull ^
               reinterpret_cast<std::uintptr_t>(value)) | 1;
}

// Open-addressing set of non-zero hashes (0 marks a free slot); the table
// doubles when it is half full.
bool HashSetHas(const std::vector<std::uint64_t>& slots, std::uint64_t hash)
{
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        if (slots[i] == hash) return true;
        if (slots[i] == 0) return false;
    }
}

void HashSetAdd(std::vector<std::uint64_t>& slots, std::size_t& count, std::uint64_t hash)
{
    if ((count + 1) * 2 > slots.size()) {
        std::vector<std::uint64_t> old(slots.size() * 2);
        old.swap(slots);
        count = 0;
        for (const std::uint64_t h : old)
            if (h != 0) HashSetAdd(slots, count, h);
    }
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        if (slots[i] == hash) return;
        if (slots[i] == 0) {
            slots[i] = hash;
            ++count;
            return;
        }
    }
}

// The bit of a macro name's length in CDxdTree::macroLengths_ (the last bit
// stands for every length from 63 on).
std::uint64_t MacroLengthBit(std::size_t length) { return std::uint64_t{1} << std::min<std::size_t>(length, 63); }

// Hash of an interned string: the fast library hash (a few cycles for the
// short keys and values of a description).
std::size_t InternHash(std::string_view text)
{
    return static_cast<std::size_t>(XXH3_64bits(text.data(), text.size()));
}

// Whether [pos, pos + length) of text is a whole dot-separated component.
bool IsWholeViewComponent(std::string_view text, std::size_t pos, std::size_t length)
{
    if (pos > text.size() || length > text.size() - pos) return false;
    return (pos == 0 || text[pos - 1] == '.') && (pos + length == text.size() || text[pos + length] == '.');
}

// The same file may be named with other letter case or slashes; the include
// depth limit catches every other spelling.
bool SamePath(std::u16string a, std::u16string b)
{
    std::replace(a.begin(), a.end(), u'/', u'\\');
    std::replace(b.begin(), b.end(), u'/', u'\\');
    return EqualNoCase(a, b);
}

// A file that could not be opened: "not found" only when it is not there;
// any other reason (no descriptor left, no access) is named by its code, so
// that a full process table never reads as a missing description.
[[noreturn]] void ThrowCannotOpen(const std::string& from, const std::u16string& path, DWORD error)
{
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        throw std::invalid_argument(from + WideToUtf8(path) + " is not found");
    throw std::invalid_argument(from + WideToUtf8(path) + " cannot be opened (error " + std::to_string(error) + ")");
}

}  // namespace

struct CDxdTree::ArenaChunk {
    alignas(CParseNode) unsigned char bytes[sizeof(CParseNode) * kArenaChunk];
};

CDxdTree::CDxdTree(const std::u16string& path) : lexer_(std::make_unique<CDxdLexer>(kMaxFileBytes))
{
    empty_ = Intern({});
    root_ = NewNode();
    try {
        Load(path);
    } catch (...) {
        // No destructor runs for an object whose constructor throws: the
        // nodes (and the group indexes they own) go here.
        DestroyNodes();
        throw;
    }
}

CDxdTree::~CDxdTree()
{
    CloseFile();
    macros_.clear();
    DestroyNodes();
}

void CDxdTree::DestroyNodes()
{
    for (std::size_t c = 0; c < arena_.size(); ++c) {
        const std::size_t made = c + 1 == arena_.size() ? arenaUsed_ : kArenaChunk;
        auto* nodes = reinterpret_cast<CParseNode*>(arena_[c]->bytes);
        for (std::size_t i = 0; i < made; ++i) nodes[i].~CParseNode();
    }
    arena_.clear();
    arenaUsed_ = kArenaChunk;
}

CParseNode* CDxdTree::NewNode()
{
    if (arenaUsed_ == kArenaChunk) {
        arena_.push_back(std::unique_ptr<ArenaChunk>(new ArenaChunk));
        arenaUsed_ = 0;
    }
    void* slot = arena_.back()->bytes + sizeof(CParseNode) * arenaUsed_;
    CParseNode* node = new (slot) CParseNode(empty_);
    ++arenaUsed_;
    return node;
}

std::size_t CDxdTree::InternSlotOf(std::string_view text, std::uint32_t hash) const
{
    const std::size_t mask = internSlots_.size() - 1;
    std::size_t i = hash & mask;
    for (; internSlots_[i].numberPlusOne != 0; i = (i + 1) & mask)
        if (internSlots_[i].hash == hash && strings_[internSlots_[i].numberPlusOne - 1].text == text) break;
    return i;
}

const DxdInternedText* CDxdTree::Intern(std::string_view text)
{
    const auto hash = static_cast<std::uint32_t>(InternHash(text));
    std::size_t i = InternSlotOf(text, hash);
    if (internSlots_[i].numberPlusOne != 0) return &strings_[internSlots_[i].numberPlusOne - 1];
    const DxdInternedText* added = &strings_.emplace_back(DxdInternedText{
        KeepText(text), static_cast<std::uint32_t>(strings_.size()), DxdNodeHash(text), DxdLeadingBytes(text)});
    if ((strings_.size() + 1) * 4 > internSlots_.size() * 3) {
        RehashInterned(internSlots_.size() * 2);
        i = InternSlotOf(text, hash);
    }
    internSlots_[i] = {hash, added->number + 1};
    return added;
}

std::string_view CDxdTree::KeepText(std::string_view text)
{
    // An empty text points at a terminator too, as a string's bytes do.
    if (text.empty()) return {"", 0};
    if (text.size() >= kTextChunk) {
        // A text of a chunk or more gets one of its own; the chunk being
        // filled stays the current one.
        char* bytes = textChunks_.emplace_back(std::make_unique_for_overwrite<char[]>(text.size())).get();
        std::memcpy(bytes, text.data(), text.size());
        return {bytes, text.size()};
    }
    if (text.size() > textLeft_) {
        textFree_ = textChunks_.emplace_back(std::make_unique_for_overwrite<char[]>(kTextChunk)).get();
        textLeft_ = kTextChunk;
    }
    char* bytes = textFree_;
    std::memcpy(bytes, text.data(), text.size());
    textFree_ += text.size();
    textLeft_ -= text.size();
    return {bytes, text.size()};
}

void CDxdTree::RehashInterned(std::size_t slots)
{
    std::vector<InternSlot> old(slots);
    old.swap(internSlots_);
    const std::size_t mask = internSlots_.size() - 1;
    for (const InternSlot& slot : old) {
        if (slot.numberPlusOne == 0) continue;
        std::size_t j = slot.hash & mask;
        while (internSlots_[j].numberPlusOne != 0) j = (j + 1) & mask;
        internSlots_[j] = slot;
    }
}

void CDxdTree::ReserveInterned(std::uint64_t bytes)
{
    // Descriptions hold about one new distinct string per 64 bytes of text;
    // the table is kept at most three quarters full.
    const std::uint64_t wanted = (strings_.size() + bytes / 64 + 1) * 4 / 3;
    if (wanted <= internSlots_.size() || wanted > kMaxReservedSlots) return;
    RehashInterned(std::bit_ceil(static_cast<std::size_t>(wanted)));
}

const DxdInternedText* CDxdTree::InternKey(std::string_view text)
{
    const std::size_t slot =
        text.empty() ? 0 : (text.size() * 31 + static_cast<unsigned char>(text[1 % text.size()]) * 7 +
                            static_cast<unsigned char>(text.back())) % kKeyCache;
    // Two entries per pair of slots, the one used last first: two keys that
    // alternate (an option's "*Value:" and "*Invocation:") keep their
    // entries even when they fall on the same slot.
    const DxdInternedText** pair = keyCache_ + (slot & ~std::size_t{1});
    if (pair[0] != nullptr && pair[0]->text == text) return pair[0];
    if (pair[1] != nullptr && pair[1]->text == text) {
        std::swap(pair[0], pair[1]);
        return pair[0];
    }
    pair[1] = pair[0];
    pair[0] = Intern(text);
    return pair[0];
}

const DxdInternedText* CDxdTree::FindInterned(std::string_view text) const
{
    const InternSlot& slot = internSlots_[InternSlotOf(text, static_cast<std::uint32_t>(InternHash(text)))];
    return slot.numberPlusOne != 0 ? &strings_[slot.numberPlusOne - 1] : nullptr;
}

void CDxdTree::Load(const std::u16string& path)
{
    // Every file starts at the root. The block state is reset as well, so that
    // a file that failed half-way cannot leave the next one inside its blocks.
    current_ = root_;
    groupHead_ = root_;
    openHeads_.clear();
    blockDepth_ = 0;
    openBraces_.clear();
    macros_.clear();
    macroLengths_ = 0;
    openFiles_.clear();
    waiting_.clear();
    lexer_ = std::make_unique<CDxdLexer>(kMaxFileBytes);
    loadPath_ = path;
    loadBytes_ = 0;
    if (IsCompiledFile(path)) {
        const CDxdImage image(path);
        MergeImage(image, 0);
    } else {
        Parse(path);
    }
}

CParseNode* CDxdTree::GetRoot() const { return root_; }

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
    // An included file's errors before it is open belong to the include
    // statement of the file waiting for it.
    const std::string from = waiting_.empty() ? std::string() : waiting_.back()->StatementPosition() + ": ";
    for (const std::u16string& open : openFiles_)
        if (SamePath(open, file))
            throw std::invalid_argument(from + WideToUtf8(file) + " is included recursively");
    if (openFiles_.size() >= static_cast<std::size_t>(kMaxIncludeDepth))
        throw std::invalid_argument(from + WideToUtf8(file) + " is nested too deeply");
    if (!OpenFile(file)) ThrowCannotOpen(from, file, GetLastError());

    struct OpenFileEntry {
        CDxdTree& tree;
        ~OpenFileEntry()
        {
            tree.openFiles_.pop_back();
            tree.CloseFile();
        }
    };
    openFiles_.push_back(file);
    const OpenFileEntry entry{*this};
    ReserveInterned(lexer_->TextBytes());
    ParseStatements(file);
}

void CDxdTree::ParseStatements(const std::u16string& path)
{
    while (lexer_->ReadStatement()) {
        const std::string_view command = lexer_->Token(0);
        // An empty statement (a blank line, the LF of a CR LF pair) does nothing.
        if (command.empty()) continue;
        if (IsIncludeKey(command)) {
            IncludeFile(path, lexer_->Token(1));
        } else if (IsDefineKey(command)) {
            const std::string_view name = lexer_->Token(1);
            const std::string_view body = lexer_->Token(2);
            if (macros_.try_emplace(std::string(name), body).second) {
                macroLengths_ |= MacroLengthBit(name.size());
                Charge(kNodeCost + name.size() + body.size());
            }
        } else if (IsKeyToken(command)) {
            AddInterned(InternKey(command), Intern(Expand(lexer_->Token(1))));
        } else if (IsOpenBrace(command)) {
            if (blockDepth_ >= kMaxBlockDepth)
                ThrowAt("nesting deeper than " + std::to_string(kMaxBlockDepth) + " levels");
            openBraces_.push_back({openFiles_.size(), lexer_->StatementLine()});
            OpenBlock();
        } else if (IsCloseBrace(command)) {
            if (!CloseBlock()) ThrowAt("too many close braces");
            if (!openBraces_.empty()) openBraces_.pop_back();
        }
    }
    // A read that failed half-way must not pass for the end of the file.
    if (lexer_->HasFailed()) throw std::invalid_argument(WideToUtf8(path) + " cannot be read");
    if (blockDepth_ > 0) {
        // Point at the "{" left open when this file opened it; a block of
        // the including file left open here is this file's fault at its end.
        const bool ownBlock = !openBraces_.empty() && openBraces_.back().fileDepth == openFiles_.size();
        const int line = ownBlock ? openBraces_.back().line : lexer_->Line();
        throw std::invalid_argument(WideToUtf8(path) + ":" + std::to_string(line) + ": lack of close brace");
    }
}

void CDxdTree::IncludeFile(const std::u16string& including, std::string_view name)
{
    const std::u16string wideName = Utf8ToWide(std::string(name));
    const std::u16string path = GetDirectoryOf(including) + wideName;
    // Included files live beside the including one: a name that is rooted,
    // names a drive or climbs out with ".." could reach any file.
    bool climbs = !wideName.empty() && (wideName.front() == u'\\' || wideName.front() == u'/' ||
                                        wideName.find(u':') != std::u16string::npos);
    for (std::size_t start = 0; !climbs && start <= wideName.size();) {
        const std::size_t end = std::min(wideName.find_first_of(u"\\/", start), wideName.size());
        climbs = wideName.compare(start, end - start, u"..") == 0;
        start = end + 1;
    }
    if (climbs) ThrowAt(WideToUtf8(path) + " is outside the description folder");
    // The including file's lexer, with its pending character and position,
    // waits while the included file is read by a lexer of its own.
    struct SetAside {
        CDxdTree& tree;
        ~SetAside()
        {
            tree.lexer_ = std::move(tree.waiting_.back());
            tree.waiting_.pop_back();
        }
    };
    waiting_.push_back(std::move(lexer_));
    lexer_ = std::make_unique<CDxdLexer>(kMaxFileBytes);
    const SetAside restore{*this};
    Parse(path);
}

std::string_view CDxdTree::Token(int index) const { return lexer_->Token(index); }

std::string CDxdTree::ErrorPosition() const
{
    if (lexer_->IsOpen()) return lexer_->StatementPosition();
    return WideToUtf8(loadPath_);
}

void CDxdTree::ThrowAt(const std::string& text) const
{
    throw std::invalid_argument(ErrorPosition() + ": " + text);
}

void CDxdTree::Charge(std::uint64_t bytes)
{
    loadBytes_ += bytes;
    if (loadBytes_ > kMaxLoadBytes) ThrowLoadLimit();
}

void CDxdTree::ThrowLoadLimit() const
{
    ThrowAt("more than " + std::to_string(kMaxLoadBytes >> 20) + " MB of description from one file");
}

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
            AddInterned(Intern(image.String(node.keyId)), Intern(image.String(node.valueId)));
            if (node.firstChild != 0 && node.firstChild < count) {
                OpenBlock();
                resume.push_back(entry + 1);
                entry = node.firstChild;
            } else {
                ++entry;
            }
        }
        if (resume.empty()) break;
        CloseBlock();
        entry = resume.back();
        resume.pop_back();
    }
}

void CDxdTree::AddNode(const std::string& key, const std::string& value)
{
    AddInterned(Intern(key), Intern(value));
}

void CDxdTree::AddInterned(const DxdInternedText* key, const DxdInternedText* value)
{
    if (IsMultiNodeKey(key->text)) {
        if (FindInGroup(key, value)) return;
    } else if (FindInGroup(key, nullptr)) {
        if (current_->firstChild_ == nullptr && !IsBlockKey(key->text)) {
            current_->SetValue(value);
            IndexCurrentNode();
            Charge(value->text.size());
            return;
        }
        if (FindInGroup(key, value)) {
            // The block is defined anew: its old group leaves the tree.
            current_->firstChild_ = nullptr;
            return;
        }
    }
    AppendSibling();
    current_->SetKey(key);
    current_->SetValue(value);
    IndexCurrentNode();
    Charge(key->text.size() + value->text.size());
}

bool CDxdTree::IsCompiledFile(const std::u16string& path)
{
    if (GetFileSizeByName(path) <= CDxdImage::kHeaderSize) return false;
    CKvFile file;
    if (!file.Open(path, CKvFile::kRead)) ThrowCannotOpen("", path, GetLastError());
    BYTE header[CDxdImage::kHeaderSize] = {};
    return file.Read(header, sizeof header) == sizeof header && header[0] == 0 && header[1] == 0;
}

int CDxdTree::GetDepth() const { return blockDepth_; }

bool CDxdTree::CloseBlock()
{
    if (blockDepth_ <= 0 || openHeads_.empty() || groupHead_->parent_ == nullptr) return false;
    current_ = groupHead_->parent_;
    groupHead_ = openHeads_.back();
    openHeads_.pop_back();
    --blockDepth_;
    return true;
}

void CDxdTree::OpenBlock()
{
    openHeads_.push_back(groupHead_);
    if (current_->firstChild_ != nullptr) {
        groupHead_ = current_->firstChild_;
        CParseNode* last = groupHead_;
        while (last->next_ != nullptr) last = last->next_;
        current_ = last;
    } else {
        CParseNode* head = NewNode();
        head->parent_ = current_;
        current_->firstChild_ = head;
        groupHead_ = current_ = head;
        Charge(kNodeCost);
    }
    ++blockDepth_;
}

void CDxdTree::AppendSibling()
{
    while (current_->next_ != nullptr) current_ = current_->next_;
    CParseNode* node = NewNode();
    node->previous_ = current_;
    current_->next_ = node;
    current_ = node;
    Charge(kNodeCost);
}

void CDxdTree::SetKeyValue(const std::string& key, const std::string& value)
{
    current_->SetKey(Intern(key));
    current_->SetValue(Intern(value));
    IndexCurrentNode();
    Charge(key.size() + value.size());
}

void CDxdTree::SetValue(const std::string& value)
{
    current_->SetValue(Intern(value));
    IndexCurrentNode();
    Charge(value.size());
}

bool CDxdTree::FindNode(const std::string& key, const std::string& value)
{
    const DxdInternedText* k = FindInterned(key);
    const DxdInternedText* v = FindInterned(value);
    return k != nullptr && v != nullptr && FindInGroup(k, v);
}

bool CDxdTree::FindKey(const std::string& key)
{
    const DxdInternedText* k = FindInterned(key);
    return k != nullptr && FindInGroup(k, nullptr);
}

bool CDxdTree::FindInGroup(const DxdInternedText* key, const DxdInternedText* value)
{
    const bool pair = value != nullptr;
    if (!GroupMayHold(pair ? PairHash(key, value) : KeyHash(key), pair)) return false;
    const auto matches = [&](const CParseNode* node) {
        return node->key_ == key && (!pair || node->value_ == value);
    };
    std::size_t walked = 0;
    for (CParseNode* node = current_; node != nullptr; node = node->previous_, ++walked) {
        if (node->previous_ != nullptr && matches(node)) {
            current_ = node;
            return true;
        }
    }
    for (CParseNode* node = current_->next_; node != nullptr; node = node->next_, ++walked) {
        if (matches(node)) {
            current_ = node;
            return true;
        }
    }
    if (walked > kIndexAfter && groupHead_->groupIndex_ == nullptr) BuildGroupIndex();
    return false;
}

bool CDxdTree::GroupMayHold(std::uint64_t hash, bool pair) const
{
    const CParseNode::GroupIndex* index = groupHead_->groupIndex_.get();
    if (index == nullptr) return true;
    return HashSetHas(pair ? index->pairs : index->keys, hash);
}

void CDxdTree::IndexCurrentNode()
{
    CParseNode::GroupIndex* index = groupHead_->groupIndex_.get();
    if (index == nullptr) return;
    HashSetAdd(index->keys, index->keyCount, KeyHash(current_->key_));
    HashSetAdd(index->pairs, index->pairCount, PairHash(current_->key_, current_->value_));
}

void CDxdTree::BuildGroupIndex()
{
    auto index = std::make_unique<CParseNode::GroupIndex>();
    for (const CParseNode* node = groupHead_->next_; node != nullptr; node = node->next_) {
        HashSetAdd(index->keys, index->keyCount, KeyHash(node->key_));
        HashSetAdd(index->pairs, index->pairCount, PairHash(node->key_, node->value_));
    }
    groupHead_->groupIndex_ = std::move(index);
}

bool CDxdTree::IsMultiNodeKey(std::string_view k) const
{
    return k == "*Feature:"sv || k == "*Option:"sv || k == "*MinMaxSb:"sv || k == "*MinMaxDb:"sv ||
           k == "*InhibitCharsSb:"sv || k == "*InhibitCharsDb:"sv;
}

bool CDxdTree::IsBlockKey(std::string_view k) const
{
    return k == "*Tab:"sv || k == "*Dialog:"sv || k == "*PropSheet:"sv || k == "*PropPage:"sv ||
           k == "*Menu:"sv || k == "*Constraint:"sv || k == "*MenuSeparator:"sv;
}

bool CDxdTree::IsOpenBrace(std::string_view token) const { return token.size() == 1 && token[0] == '{'; }
bool CDxdTree::IsCloseBrace(std::string_view token) const { return token.size() == 1 && token[0] == '}'; }
bool CDxdTree::IsKeyToken(std::string_view token) const { return !token.empty() && token.back() == ':'; }

bool CDxdTree::ReadStatement() { return lexer_->ReadStatement(); }

int CDxdTree::SkipComment(int ch, int state) { return lexer_->SkipComment(ch, state); }

bool CDxdTree::IsIncludeKey(std::string_view token) const { return token == "*INCLUDE:"sv || token == "#INCLUDE"sv; }

bool CDxdTree::IsDefineKey(std::string_view token) const { return token == "#DEFINE"sv; }

std::string CDxdTree::ExpandMacros(const std::string& value) const { return std::string(Expand(value)); }

std::string_view CDxdTree::Expand(std::string_view value) const
{
    if (macros_.empty()) return value;
    // Calls each(component, macro body or null, whether it is the last one)
    // for the components of the value, looked up in place.
    const auto walk = [&](auto&& each) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t dot = value.find('.', start);
            const std::size_t length = (dot == std::string_view::npos ? value.size() : dot) - start;
            const std::string_view component(value.data() + start, length);
            // Most components are longer than any macro name: no lookup.
            const auto macro =
                (macroLengths_ & MacroLengthBit(length)) != 0 ? macros_.find(component) : macros_.end();
            const bool whole = macro != macros_.end() && IsWholeViewComponent(value, start, length);
            each(component, whole ? &macro->second : nullptr, dot == std::string_view::npos);
            if (dot == std::string_view::npos) break;
            start = dot + 1;
        }
    };
    // The size comes first: a value naming a long macro many times would
    // otherwise be built in full before the load limit could see it.
    std::uint64_t size = 0;
    bool replaced = false;
    walk([&](std::string_view component, const std::string* body, bool last) {
        size += (body != nullptr ? body->size() : component.size()) + (last ? 0 : 1);
        replaced = replaced || body != nullptr;
    });
    if (!replaced) return value;
    if (size > kMaxLoadBytes - std::min(loadBytes_, kMaxLoadBytes)) ThrowLoadLimit();
    expanded_.clear();
    expanded_.reserve(static_cast<std::size_t>(size));
    walk([&](std::string_view component, const std::string* body, bool last) {
        if (body != nullptr) expanded_ += *body;
        else expanded_ += component;
        if (!last) expanded_ += '.';
    });
    return expanded_;
}

bool CDxdTree::IsWholeComponent(const std::string& text, std::size_t pos, std::size_t length) const
{
    return IsWholeViewComponent(text, pos, length);
}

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

bool CDxdTree::OpenFile(const std::u16string& path) { return lexer_->OpenFile(path); }

void CDxdTree::CloseFile()
{
    if (lexer_) lexer_->CloseFile();
}

int CDxdTree::GetChar() { return lexer_->GetChar(); }

int CDxdTree::UngetChar(int ch) { return lexer_->UngetChar(ch); }

bool CDxdTree::IsEndOfFile() { return lexer_->IsEndOfFile(); }

std::u16string CDxdTree::GetDirectoryOf(const std::u16string& path) const
{
    const auto slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

int CDxdTree::StepInToken(int ch) { return lexer_->StepInToken(ch); }

int CDxdTree::StepBetweenTokens(int ch) { return lexer_->StepBetweenTokens(ch); }

int CDxdTree::StepInQuotes(int ch) { return lexer_->StepInQuotes(ch); }

int CDxdTree::StepInParentheses(int ch) { return lexer_->StepInParentheses(ch); }

int CDxdTree::ClassifyChar(int ch) const { return CDxdLexer::ClassifyChar(ch); }

void CDxdTree::AppendChar(int tokenIndex, int ch) { lexer_->AppendChar(tokenIndex, ch); }

}  // namespace Kvpf
