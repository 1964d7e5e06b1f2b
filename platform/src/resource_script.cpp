/*
 * Turns a resource script into resource entries with finished bytes plus templates kept as tokens.
 * The preprocessor first reads the whole script into one token list, then ScriptParser walks that
 * list with a single cursor, choosing a handler by the type keyword of each statement. Handlers
 * take what follows the keyword, load any file it names and append to the shared ResourceScript.
 * Strings are gathered in blocks across all string tables and become resources only when the last
 * statement is done. Any fault goes to the preprocessor's Fail, which throws with the file and
 * line of a token.
 */
#include "resource_script.h"

#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "machine/machine.h"
#include "resource_preprocessor.h"
#include "widetext.h"

namespace platform {

ResourceId ResourceId::Number(WORD value)
{
    ResourceId id;
    id.number = value;
    return id;
}

// The text is stored in upper case, so two names that differ only in case end up with the same
// text.
ResourceId ResourceId::Text(std::u16string_view value)
{
    ResourceId id;
    id.text.assign(value.begin(), value.end());
    for (char16_t& c : id.text) c = platform::UpperCase(c);
    return id;
}

namespace {

// Sublanguage 1 shifted left by 10, or'ed with primary language 9: US English. It holds until the
// first LANGUAGE statement.
constexpr LANGID kDefaultLanguage = 0x0409;
constexpr size_t kStringsPerBlock = 16;
constexpr size_t kBitmapFileHeaderSize = 14;
constexpr size_t kIconDirSize = 6;
// A file entry ends with a 4-byte offset of the image, a group entry with the 2-byte id that
// replaces it, hence 16 and 14 bytes.
constexpr size_t kIconDirEntrySize = 16;
constexpr size_t kGroupEntrySize = 14;

std::string Upper(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void PutWord(std::vector<BYTE>& out, DWORD v)
{
    out.push_back(static_cast<BYTE>(v & 0xFF));
    out.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
}

// Low word first and low byte first within it, so 0x12345678 is stored as 78 56 34 12.
void PutDword(std::vector<BYTE>& out, DWORD v)
{
    PutWord(out, v & 0xFFFF);
    PutWord(out, v >> 16);
}

// Reads a little-endian word. The casts to unsigned char keep a byte such as 0xFF from being
// sign-extended over the upper bits where char is signed. There is no bounds check, so callers
// must compare the size first.
DWORD GetWord(const std::string& b, size_t at)
{
    return static_cast<DWORD>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

DWORD GetDword(const std::string& b, size_t at) { return GetWord(b, at) | (GetWord(b, at + 2) << 16); }

class ScriptParser {
public:
    ScriptParser(ResourcePreprocessor& pp, ResourceScript& out) : pp_(pp), t_(pp.Tokens()), out_(out) {}

    void Run()
    {
        while (pos_ < t_.size()) Statement();
        // This has to wait for the last statement, because a later STRINGTABLE may still fill
        // slots of a block that an earlier one began.
        FinishStringTables();
    }

private:
    using Handler = void (ScriptParser::*)(const ResourceId& name, const ScriptToken& type);

    // The statement kinds, by their type keyword. A type that is not here
    // is a user type.
    static const std::map<std::string, Handler>& Handlers()
    {
        static const std::map<std::string, Handler> handlers = {
            {"BITMAP", &ScriptParser::Bitmap},
            {"ICON", &ScriptParser::IconOrCursor},
            {"CURSOR", &ScriptParser::IconOrCursor},
            {"RCDATA", &ScriptParser::Data},
            {"FONT", &ScriptParser::Data},
            {"HTML", &ScriptParser::Data},
            {"MESSAGETABLE", &ScriptParser::Data},
            {"DIALOG", &ScriptParser::Template},
            {"DIALOGEX", &ScriptParser::Template},
            {"MENU", &ScriptParser::Template},
            {"MENUEX", &ScriptParser::Template},
            {"ACCELERATORS", &ScriptParser::Template},
            {"VERSIONINFO", &ScriptParser::Template},
            {"TOOLBAR", &ScriptParser::Template},
            {"DLGINIT", &ScriptParser::Template},
        };
        return handlers;
    }

    // Maps the keywords that Handlers sends to Data. Anything unlisted becomes 10, so a further
    // keyword routed there needs its own branch here.
    static WORD NumericTypeOf(const std::string& keyword)
    {
        if (keyword == "FONT") return 8;
        if (keyword == "HTML") return 23;
        if (keyword == "MESSAGETABLE") return 11;
        return 10;  // RCDATA
    }

    // The token at the cursor; past the end, the last one (for messages).
    const ScriptToken& Here() const
    {
        // Gives Fail a token to refer to even when the script has no tokens at all.
        static const ScriptToken none{};
        if (pos_ < t_.size()) return t_[pos_];
        return t_.empty() ? none : t_.back();
    }
    const ScriptToken& Next()
    {
        if (pos_ >= t_.size()) pp_.Fail(Here(), "unexpected end of the script");
        return t_[pos_++];
    }
    // Compares without regard to case by raising the token's text, so the argument must be given
    // in upper case. Quoted strings do not match, since only Name tokens count.
    bool IsWord(const char* upperWord) const
    {
        return pos_ < t_.size() && t_[pos_].kind == TokenKind::Name && Upper(t_[pos_].text) == upperWord;
    }
    bool IsPunct(const char* p) const
    {
        return pos_ < t_.size() && t_[pos_].kind == TokenKind::Punct && t_[pos_].text == p;
    }
    bool IsBegin() const { return IsWord("BEGIN") || IsPunct("{"); }
    bool IsEnd() const { return IsWord("END") || IsPunct("}"); }

    // Evaluates at the cursor and leaves it after the expression. The false argument turns
    // condition mode off, so an undefined name is a fault here rather than 0.
    DWORD Expression(bool* isLong = nullptr)
    {
        if (pos_ >= t_.size()) pp_.Fail(Here(), "expected a number");
        ExpressionValue v = EvaluateExpression(t_, pos_, false, pp_);
        if (isLong) *isLong = v.isLong;
        return v.value;
    }

    // Accepts 0 to 0xFFFF and, as 32-bit values, -32768 to -1. So -32768, held as 0xFFFF8000,
    // becomes 0x8000, while 70000 fails.
    WORD Word(const ScriptToken& at, DWORD value, const char* what) const
    {
        // A negative id such as -1 is kept in 16 bits as the compiler does.
        if (value > 0xFFFF && value < 0xFFFF8000u)
            pp_.Fail(at, std::string(what) + " " + std::to_string(value) + " does not fit in 16 bits");
        return static_cast<WORD>(value & 0xFFFF);
    }

    void SkipMemoryOptions()
    {
        static const char* options[] = {"PRELOAD", "LOADONCALL", "FIXED",  "MOVEABLE", "DISCARDABLE",
                                        "PURE",    "IMPURE",     "SHARED", "NONSHARED"};
        // One pass tests the options in list order, so for DISCARDABLE PRELOAD the first pass
        // takes only DISCARDABLE. Passes repeat until one takes nothing, which allows any order
        // and repeats.
        for (;;) {
            bool skipped = false;
            for (const char* o : options)
                if (IsWord(o)) {
                    ++pos_;
                    skipped = true;
                }
            if (!skipped) return;
        }
    }

    LANGID Language()
    {
        const ScriptToken& at = Here();
        DWORD primary = Expression();
        if (!IsPunct(",")) pp_.Fail(Here(), "expected ',' in LANGUAGE");
        ++pos_;
        DWORD sub = Expression();
        // The primary language has 10 bits and the sublanguage 6. A larger value would spill into
        // the other field or out of the 16-bit result: 9 and 1 give 0x0409.
        if (primary > 0x3FF || sub > 0x3F) pp_.Fail(at, "language out of range");
        return static_cast<LANGID>(sub << 10 | primary);
    }

    void Statement()
    {
        if (IsWord("LANGUAGE")) {
            ++pos_;
            // Changes the default for the statements that follow. A LANGUAGE inside a data
            // statement or a string table applies to that one alone.
            language_ = Language();
            return;
        }
        if (IsWord("STRINGTABLE")) {
            StringTable();
            return;
        }
        // The value is evaluated only to move the cursor past it, then dropped.
        if (IsWord("VERSION") || IsWord("CHARACTERISTICS")) {
            ++pos_;
            Expression();
            return;
        }
        const ScriptToken& nameToken = Here();
        ResourceId name = NameOrId("resource name");
        if (pos_ >= t_.size()) pp_.Fail(nameToken, "expected a resource type after the name");
        const ScriptToken& type = Next();
        // Only an unquoted word is looked up among the keywords, so a type written as a quoted
        // string is a user type even if it spells one of them.
        if (type.kind == TokenKind::Name) {
            auto it = Handlers().find(Upper(type.text));
            if (it != Handlers().end()) {
                (this->*(it->second))(name, type);
                return;
            }
        }
        UserType(name, type);
    }

    ResourceId NameOrId(const char* what)
    {
        // Taken before the cursor moves, so that a fault in the id is reported at its first token.
        const ScriptToken& at = Here();
        if (at.kind == TokenKind::Name) {
            ++pos_;
            return ResourceId::Text(machine::FromUtf8(at.text));
        }
        if (at.kind == TokenKind::String) {
            ++pos_;
            if (at.chars.empty()) pp_.Fail(at, std::string("empty ") + what);
            return ResourceId::Text(at.chars);
        }
        if (!StartsExpression(at)) pp_.Fail(at, std::string("expected a ") + what);
        return ResourceId::Number(Word(at, Expression(), what));
    }

    // The same type and name may occur once per language, so a second language is accepted and an
    // exact repeat is a fault. Each call scans the whole list.
    void Add(ResourceEntry entry, const ScriptToken& at)
    {
        for (const ResourceEntry& e : out_.resources)
            if (e.type == entry.type && e.name == entry.name && e.language == entry.language)
                pp_.Fail(at, "resource defined twice");
        out_.resources.push_back(std::move(entry));
    }

    std::string FileData(const ScriptToken& statement)
    {
        SkipMemoryOptions();
        const ScriptToken& file = Here();
        if (file.kind != TokenKind::String) pp_.Fail(file, "expected a file name in quotes");
        ++pos_;
        std::u16string path;
        // The token's file index picks the script that holds the name, so a name in an included
        // script is resolved against that script's folder, not the main one.
        if (!ScriptRelativePath(out_.files[static_cast<size_t>(file.file)], file.chars, path))
            pp_.Fail(statement, "the file '" + file.bytes + "' is outside the script's folder");
        std::ifstream in(machine::HostPath(path), std::ios::binary);
        if (!in) pp_.Fail(statement, "cannot open the file '" + file.bytes + "'");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    void Bitmap(const ResourceId& name, const ScriptToken& type)
    {
        std::string bytes = FileData(type);
        // The size is tested first, so the two signature bytes exist when they are read. A file
        // that holds nothing beyond its 14-byte header is refused as well.
        if (bytes.size() <= kBitmapFileHeaderSize || bytes[0] != 'B' || bytes[1] != 'M')
            pp_.Fail(type, "the bitmap file is not a bitmap");
        ResourceEntry e{ResourceId::Number(2), name, language_, {}};
        // The resource leaves out the file header and starts at the bitmap's info header.
        e.data.assign(bytes.begin() + kBitmapFileHeaderSize, bytes.end());
        Add(std::move(e), type);
    }

    // An icon or cursor file becomes one resource per image and a group
    // resource whose entries name the images by their ids.
    void IconOrCursor(const ResourceId& name, const ScriptToken& type)
    {
        const bool cursor = Upper(type.text) == "CURSOR";
        std::string b = FileData(type);
        if (b.size() < kIconDirSize || GetWord(b, 0) != 0 || GetWord(b, 2) != (cursor ? 2u : 1u))
            pp_.Fail(type, cursor ? "the cursor file is not a cursor" : "the icon file is not an icon");
        const size_t count = GetWord(b, 4);
        // Two images, for example, need 6 + 2 * 16 = 38 bytes. This check makes every directory
        // read in the loop below stay inside the file.
        if (count == 0 || kIconDirSize + count * kIconDirEntrySize > b.size())
            pp_.Fail(type, "the image directory of the file is damaged");
        ResourceEntry group{ResourceId::Number(cursor ? 12 : 14), name, language_, {}};
        PutWord(group.data, 0);
        PutWord(group.data, cursor ? 2 : 1);
        PutWord(group.data, static_cast<DWORD>(count));
        for (size_t k = 0; k < count; ++k) {
            const size_t d = kIconDirSize + k * kIconDirEntrySize;
            // Held in 64 bits so that offset + size cannot wrap. In 32 bits, offset 0xFFFFFFFF and
            // size 2 would add up to 1 and pass the test below.
            const std::uint64_t size = GetDword(b, d + 8);
            const std::uint64_t offset = GetDword(b, d + 12);
            if (size == 0 || offset + size > b.size()) pp_.Fail(type, "an image of the file lies outside it");
            // A reference, so the increment reaches the member and numbering runs on from one file
            // to the next: after a first icon file with three images, the second starts at 4.
            WORD& nextId = cursor ? nextCursor_ : nextIcon_;
            const WORD id = nextId++;
            ResourceEntry image{ResourceId::Number(cursor ? 1 : 3), ResourceId::Number(id), language_, {}};
            // The directory has one byte for each dimension, and 0 there stands for 256.
            const DWORD width = static_cast<unsigned char>(b[d]) ? static_cast<unsigned char>(b[d]) : 256;
            const DWORD height = static_cast<unsigned char>(b[d + 1]) ? static_cast<unsigned char>(b[d + 1]) : 256;
            if (cursor) {
                // In a cursor file these two words of the entry are the hot spot. The resource
                // carries them in front of the image bytes, which is why the size written to the
                // group is size + 4.
                PutWord(image.data, GetWord(b, d + 4));  // hot spot
                PutWord(image.data, GetWord(b, d + 6));
                PutWord(group.data, width);
                // The group entry gives a cursor's height doubled, as its image holds two masks
                // one above the other: 32 becomes 64.
                PutWord(group.data, height * 2);
                PutWord(group.data, 1);
                // 40 is the size of a BITMAPINFOHEADER, whose bit count lies at offset 14. The
                // test for 16 bytes keeps that read within the image. An image in another form
                // gets a bit count of 0.
                const bool dib = size >= 16 && GetDword(b, static_cast<size_t>(offset)) == 40;
                PutWord(group.data, dib ? GetWord(b, static_cast<size_t>(offset) + 14) : 0);
                PutDword(group.data, static_cast<DWORD>(size + 4));
            } else {
                // The first 8 bytes of an icon entry, from width to bit count, are the same in
                // file and group. With the 4-byte size and the 2-byte id they make up the 14
                // bytes.
                group.data.insert(group.data.end(), b.begin() + static_cast<std::ptrdiff_t>(d),
                                  b.begin() + static_cast<std::ptrdiff_t>(d) + 8);
                PutDword(group.data, static_cast<DWORD>(size));
            }
            PutWord(group.data, id);
            image.data.insert(image.data.end(), b.begin() + static_cast<std::ptrdiff_t>(offset),
                              b.begin() + static_cast<std::ptrdiff_t>(offset + size));
            Add(std::move(image), type);
        }
        static_assert(kGroupEntrySize == 14);
        // The group goes in last, when the ids of all its images are known. It may have the same
        // id as an image, because their types differ.
        Add(std::move(group), type);
    }

    // Raw data: a file, or BEGIN items END.
    void DataOfType(const ResourceId& name, const ResourceId& typeId, const ScriptToken& type)
    {
        SkipMemoryOptions();
        ResourceEntry e{typeId, name, language_, {}};
        // These attributes stand between the type and the data. LANGUAGE changes only this entry
        // and leaves language_ as it was.
        while (IsWord("LANGUAGE") || IsWord("VERSION") || IsWord("CHARACTERISTICS")) {
            bool lang = IsWord("LANGUAGE");
            ++pos_;
            if (lang) e.language = Language();
            else Expression();
        }
        if (!IsBegin()) {
            std::string bytes = FileData(type);
            e.data.assign(bytes.begin(), bytes.end());
            Add(std::move(e), type);
            return;
        }
        ++pos_;
        for (;;) {
            if (pos_ >= t_.size()) pp_.Fail(type, "missing END of the data block");
            if (IsEnd()) {
                ++pos_;
                break;
            }
            // Commas are skipped wherever they occur, so items may be separated by one, several or
            // none.
            if (IsPunct(",")) {
                ++pos_;
                continue;
            }
            const ScriptToken& item = Here();
            if (item.kind == TokenKind::String) {
                ++pos_;
                // Wide strings are stored as 16-bit units and others as their bytes. No terminator
                // is added, so a script that needs one must write it.
                if (item.wide) {
                    for (char16_t c : item.chars) PutWord(e.data, c);
                } else {
                    e.data.insert(e.data.end(), item.bytes.begin(), item.bytes.end());
                }
                continue;
            }
            if (!StartsExpression(item)) pp_.Fail(item, "expected a number or a string in the data block");
            bool isLong = false;
            DWORD v = Expression(&isLong);
            // The width follows the expression, not the size of the value: 1 and then a long 2
            // give 01 00 02 00 00 00, and 0x12345 that is not long is cut to 0x2345.
            if (isLong) PutDword(e.data, v);
            else PutWord(e.data, v & 0xFFFF);
        }
        Add(std::move(e), type);
    }

    void Data(const ResourceId& name, const ScriptToken& type)
    {
        DataOfType(name, ResourceId::Number(NumericTypeOf(Upper(type.text))), type);
    }

    void UserType(const ResourceId& name, const ScriptToken& type)
    {
        ResourceId typeId;
        if (type.kind == TokenKind::Name) {
            typeId = ResourceId::Text(machine::FromUtf8(type.text));
        } else if (type.kind == TokenKind::String && !type.chars.empty()) {
            typeId = ResourceId::Text(type.chars);
        } else if (StartsExpression(type)) {
            // Statement has already consumed the type token, so the cursor steps back to let the
            // expression start with it.
            --pos_;
            typeId = ResourceId::Number(Word(type, Expression(), "resource type"));
        } else {
            pp_.Fail(type, "expected a resource type");
        }
        DataOfType(name, typeId, type);
    }

    // Kept as tokens from the keyword to the END that closes its block.
    void Template(const ResourceId& name, const ScriptToken& type)
    {
        // The keyword is put in by hand because the cursor is already past it.
        ResourceTemplate kept{Upper(type.text), name, language_, {type}};
        int depth = 0;
        for (;;) {
            if (pos_ >= t_.size()) pp_.Fail(type, "missing END of " + kept.kind);
            bool begin = IsBegin();
            bool end = IsEnd();
            kept.tokens.push_back(t_[pos_++]);
            if (begin) ++depth;
            // Tokens before the first BEGIN leave depth at 0 without ending the loop, since only
            // an END can stop it. BEGIN BEGIN END END runs 1, 2, 1, 0 and stops there. An END that
            // comes first takes depth to -1 and is a fault.
            if (end && --depth < 0) pp_.Fail(kept.tokens.back(), "END without BEGIN");
            if (end && depth == 0) break;
        }
        out_.templates.push_back(std::move(kept));
    }

    void StringTable()
    {
        const ScriptToken& start = Next();
        // A copy, so a LANGUAGE between the keyword and BEGIN does not affect later statements.
        LANGID language = language_;
        for (;;) {
            SkipMemoryOptions();
            if (IsWord("LANGUAGE")) {
                ++pos_;
                language = Language();
            } else if (IsWord("VERSION") || IsWord("CHARACTERISTICS")) {
                ++pos_;
                Expression();
            } else {
                break;
            }
        }
        if (!IsBegin()) pp_.Fail(Here(), "expected BEGIN after STRINGTABLE");
        ++pos_;
        for (;;) {
            if (pos_ >= t_.size()) pp_.Fail(start, "missing END of STRINGTABLE");
            if (IsEnd()) {
                ++pos_;
                return;
            }
            const ScriptToken& at = Here();
            if (!StartsExpression(at)) {
                if (at.kind == TokenKind::Name) pp_.Fail(at, "'" + at.text + "' is not defined");
                pp_.Fail(at, "expected a string id");
            }
            const WORD id = Word(at, Expression(), "string id");
            if (IsPunct(",")) ++pos_;
            if (pos_ >= t_.size() || Here().kind != TokenKind::String)
                pp_.Fail(pos_ < t_.size() ? Here() : at, "expected a string after id " + std::to_string(id));
            std::u16string text;
            while (pos_ < t_.size() && Here().kind == TokenKind::String) text += t_[pos_++].chars;
            // The length is written as 16 bits, so a longer string could not be stored with its
            // true length.
            if (text.size() > 0xFFFF) pp_.Fail(at, "string " + std::to_string(id) + " is too long");
            // The block index counts from 0: id 35 gives block 2 and slot 3, which is later
            // written as resource id 3.
            const std::pair<LANGID, WORD> key{language, static_cast<WORD>(id / kStringsPerBlock)};
            // Must come before strings_[key], which creates the block; after that the count would
            // no longer be 0 and the block would never be written.
            if (!strings_.count(key)) blockOrder_.push_back(key);
            auto& slot = strings_[key][id % kStringsPerBlock];
            // The slot is optional, so a string defined as empty still counts as defined and its
            // id cannot be used again.
            if (slot) pp_.Fail(at, "string id " + std::to_string(id) + " defined twice");
            slot = std::move(text);
        }
    }

    // Block n of a language holds the strings 16(n-1) to 16n-1, each as a
    // 16-bit length and its characters; the block's resource id is n.
    void FinishStringTables()
    {
        for (const auto& key : blockOrder_) {
            const auto& block = strings_[key];
            ResourceEntry e{ResourceId::Number(6), ResourceId::Number(static_cast<WORD>(key.second + 1)), key.first, {}};
            for (const auto& text : block) {
                // A block always has 16 entries. An id without a string is written as length 0,
                // just like an empty string, so that later strings keep their place.
                PutWord(e.data, text ? static_cast<DWORD>(text->size()) : 0);
                if (text)
                    for (char16_t c : *text) PutWord(e.data, c);
            }
            out_.resources.push_back(std::move(e));
        }
    }

    ResourcePreprocessor& pp_;
    // Handlers hold references to its elements while they parse, so the list must not grow or
    // shrink during Run.
    std::vector<ScriptToken>& t_;
    ResourceScript& out_;
    // Index of the next token to be consumed; it equals the size of the list when the script is
    // used up.
    size_t pos_ = 0;
    LANGID language_ = kDefaultLanguage;
    // Icon and cursor images are numbered separately, which does not clash because they have
    // different types, 3 and 1.
    WORD nextIcon_ = 1;
    WORD nextCursor_ = 1;
    // Keyed by language and zero-based block index, so one id can have a string in each language.
    // The map is sorted by key, so blockOrder_ is needed to keep the script's order.
    std::map<std::pair<LANGID, WORD>, std::array<std::optional<std::u16string>, kStringsPerBlock>> strings_;
    std::vector<std::pair<LANGID, WORD>> blockOrder_;  // blocks in the order the script begins them
};

}  // namespace

ResourceScript ParseResourceScript(const std::u16string& windowsPath)
{
    // Declared before the preprocessor, which keeps a reference to script.files and fills it while
    // reading. The parser then uses the file indexes of the tokens to look up paths there, so
    // ReadFile must finish before Run. A fault in either leaves by exception and no partial script
    // is returned.
    ResourceScript script;
    ResourcePreprocessor pp(script.files);
    pp.ReadFile(windowsPath);
    ScriptParser(pp, script).Run();
    return script;
}

}  // namespace platform
