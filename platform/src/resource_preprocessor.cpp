/*
 * Turns a resource script and the files it includes into one flat list of tokens, with comments
 * dropped, conditional parts chosen and defined names replaced. ReadText walks a text, gives '#'
 * lines to Directive and passes everything else through LexToken to Emit, which appends the
 * expansion; an #include enters ReadText again at that point. Definitions, open conditions and the
 * file list are shared by all levels, so what an included file defines holds for the lines after
 * the include. A bad script ends the reading with a ResourceScriptError.
 */
#include "resource_preprocessor.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>

#include "machine/machine.h"

namespace platform {

namespace {

// The script itself is at depth 0, so sixteen levels of includes below it are read and the
// seventeenth fails. This also stops a file that includes itself.
constexpr int kMaxIncludeDepth = 16;
// Bounds the recursion of Emit through a long chain of different names; a name that leads back to
// itself is stopped earlier, by the list of names being expanded.
constexpr int kMaxExpansionDepth = 64;
// Bounds the work of a script whose files include each other repeatedly.
constexpr size_t kMaxFilesRead = 1000;
// Bounds the work of names whose definitions double at every level ("#define
// B A A", "#define C B B", ...): far more tokens than any real script holds.
constexpr size_t kMaxEmitted = 1000000;

// The character functions are undefined for negative values, which bytes of UTF-8 text can be
// where char is signed; hence the casts.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
// The newline is not a blank, because ReadText counts lines by it. The carriage return is one, so
// both kinds of line ending read alike.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Names the system headers define that scripts commonly use; the headers
// themselves are not read.
const std::map<std::string, DWORD>& PredefinedNames()
{
    // The constructor turns these into ordinary definitions of one number each, so #ifdef sees
    // them and a script may redefine or #undef them.
    static const std::map<std::string, DWORD> names = {
        {"LANG_NEUTRAL", 0x00},   {"LANG_ENGLISH", 0x09},        {"LANG_JAPANESE", 0x11},
        {"LANG_GERMAN", 0x07},    {"LANG_FRENCH", 0x0c},         {"LANG_ITALIAN", 0x10},
        {"LANG_SPANISH", 0x0a},   {"LANG_CHINESE", 0x04},        {"LANG_KOREAN", 0x12},
        {"SUBLANG_NEUTRAL", 0},   {"SUBLANG_DEFAULT", 1},        {"SUBLANG_SYS_DEFAULT", 2},
        {"SUBLANG_ENGLISH_US", 1}, {"SUBLANG_ENGLISH_UK", 2},    {"SUBLANG_JAPANESE_JAPAN", 1},
        {"SUBLANG_GERMAN", 1},    {"SUBLANG_FRENCH", 1},         {"SUBLANG_ITALIAN", 1},
        {"SUBLANG_SPANISH", 1},   {"SUBLANG_CHINESE_TRADITIONAL", 1}, {"SUBLANG_CHINESE_SIMPLIFIED", 2},
        {"SUBLANG_KOREAN", 1},    {"RT_MANIFEST", 24},           {"CREATEPROCESS_MANIFEST_RESOURCE_ID", 1},
        {"IDOK", 1},              {"IDCANCEL", 2},               {"IDC_STATIC", 0xFFFFFFFFu},
    };
    return names;
}

bool IsSystemHeader(const std::string& name)
{
    static const std::set<std::string> headers = {
        "windows.h", "winres.h", "winresrc.h", "winuser.h", "winnt.h",   "winver.h",
        "commctrl.h", "afxres.h", "dlgs.h",    "richedit.h", "prsht.h",   "winuser.rh",
        "commctrl.rh", "winnt.rh", "winver.rh", "ntverp.h",  "common.ver",
    };
    // Case and folder do not matter to the lookup: "Include\Windows.h" is looked up as
    // "windows.h".
    std::string lower = Lower(name);
    size_t slash = lower.find_last_of("\\/");
    if (slash != std::string::npos) lower.erase(0, slash + 1);
    return headers.count(lower) != 0;
}

// The script's bytes as UTF-8: a UTF-8 mark is dropped, a UTF-16LE script
// (with its mark) is converted.
bool LoadText(const std::u16string& windowsPath, std::string& text)
{
    std::ifstream in(machine::HostPath(windowsPath), std::ios::binary);
    if (!in) return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text = bytes.substr(3);
    } else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
               static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string wide;
        // Each unit is two bytes, low byte first: 0x41 0x00 gives 'A'. An odd byte at the very end
        // is dropped.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            wide += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
        text = machine::ToUtf8(wide);
    } else {
        // Without a mark the bytes are taken as UTF-8 as they stand.
        text = std::move(bytes);
    }
    return true;
}

// Recursive-descent evaluation with the C operators and their precedence,
// in 32-bit arithmetic.
class ExpressionParser {
public:
    // The position belongs to the caller: after Parse it stands on the first token that is not
    // part of the expression, and the caller decides whether more may follow. In condition mode a
    // name counts as 0 instead of being an error.
    ExpressionParser(const std::vector<ScriptToken>& tokens, size_t& pos, bool conditionMode,
                     const ResourcePreprocessor& where)
        : t_(tokens), pos_(pos), condition_(conditionMode), where_(where)
    {
    }

    ExpressionValue Parse() { return Binary(0); }

private:
    struct Op {
        const char* text;
        int level;
    };

    // Gives errors a token to point at even past the end of the list: the last one, or an empty
    // one when there are none.
    const ScriptToken& Here() const
    {
        static const ScriptToken none{};
        if (pos_ < t_.size()) return t_[pos_];
        return t_.empty() ? none : t_.back();
    }
    bool IsPunct(const char* p) const
    {
        return pos_ < t_.size() && t_[pos_].kind == TokenKind::Punct && t_[pos_].text == p;
    }

    // A higher level binds tighter. Any other sign, such as ',' or ')', gives -1 and so ends the
    // expression.
    static int Level(const std::string& op)
    {
        static const Op ops[] = {{"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4},  {"&", 5},  {"==", 6},
                                 {"!=", 6}, {"<", 7},  {">", 7},  {"<=", 7}, {">=", 7}, {"<<", 8},
                                 {">>", 8}, {"+", 9},  {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10}};
        for (const Op& o : ops)
            if (op == o.text) return o.level;
        return -1;
    }

    // Reads one operand, then takes operators of at least `minLevel`. The right side is read one
    // level higher, which makes equal operators group from the left: in 10 - 4 - 3 the right side
    // of the first '-' stops at 4, giving 6 and then 3. In 2 + 3 * 4 the right side takes 3 * 4
    // first, giving 14.
    ExpressionValue Binary(int minLevel)
    {
        ExpressionValue left = Unary();
        while (pos_ < t_.size() && t_[pos_].kind == TokenKind::Punct) {
            std::string op = t_[pos_].text;
            int level = Level(op);
            if (level < 0 || level < minLevel) break;
            // Kept so that a division by zero is reported at its operator.
            const ScriptToken& at = t_[pos_];
            ++pos_;
            ExpressionValue right = Binary(level + 1);
            left = Apply(op, left, right, at);
        }
        return left;
    }

    ExpressionValue Apply(const std::string& op, ExpressionValue a, ExpressionValue b, const ScriptToken& at) const
    {
        // Values are held unsigned, so sums and products wrap without undefined behaviour.
        // Comparisons and division use these signed views: -1 is held as 0xFFFFFFFF, yet -1 < 1 is
        // true.
        auto sa = static_cast<std::int32_t>(a.value);
        auto sb = static_cast<std::int32_t>(b.value);
        // One long operand makes the result long.
        ExpressionValue r{0, a.isLong || b.isLong};
        if (op == "||") r.value = (a.value || b.value) ? 1 : 0;
        else if (op == "&&") r.value = (a.value && b.value) ? 1 : 0;
        else if (op == "|") r.value = a.value | b.value;
        else if (op == "^") r.value = a.value ^ b.value;
        else if (op == "&") r.value = a.value & b.value;
        else if (op == "==") r.value = a.value == b.value;
        else if (op == "!=") r.value = a.value != b.value;
        else if (op == "<") r.value = sa < sb;
        else if (op == ">") r.value = sa > sb;
        else if (op == "<=") r.value = sa <= sb;
        else if (op == ">=") r.value = sa >= sb;
        else if (op == "<<") r.value = b.value >= 32 ? 0 : a.value << b.value;
        else if (op == ">>") r.value = b.value >= 32 ? 0 : a.value >> b.value;
        else if (op == "+") r.value = a.value + b.value;
        else if (op == "-") r.value = a.value - b.value;
        else if (op == "*") r.value = a.value * b.value;
        else {
            // Fail throws, so the division below is not reached with 0.
            if (b.value == 0) where_.Fail(at, "division by zero");
            if (sa == INT32_MIN && sb == -1) r.value = a.value;
            else r.value = static_cast<DWORD>(op == "/" ? sa / sb : sa % sb);
        }
        return r;
    }

    ExpressionValue Unary()
    {
        if (pos_ >= t_.size()) where_.Fail(Here(), "expected a number");
        const ScriptToken& tok = t_[pos_];
        // Operators and parentheses recurse: their nesting is bounded so that
        // a hostile script cannot exhaust the stack.
        if (++nesting_ > kMaxExpressionNesting) where_.Fail(tok, "expression nested too deeply");
        // Takes the count back on every way out, so the limit is on depth and not on the number of
        // operands in a long expression.
        struct Leave {
            int& n;
            ~Leave() { --n; }
        } leave{nesting_};
        if (tok.kind == TokenKind::Punct) {
            if (tok.text == "-" || tok.text == "~" || tok.text == "!" || tok.text == "+") {
                ++pos_;
                // The operand is read by Unary and not by Binary, so a sign binds tighter than any
                // operator between two values: -2 + 3 is 1.
                ExpressionValue v = Unary();
                if (tok.text == "-") v.value = 0u - v.value;
                else if (tok.text == "~") v.value = ~v.value;
                else if (tok.text == "!") v.value = v.value ? 0 : 1;
                return v;
            }
            if (tok.text == "(") {
                ++pos_;
                // Inside parentheses the levels start again from the lowest, so any operator may
                // appear there.
                ExpressionValue v = Binary(0);
                if (!IsPunct(")")) where_.Fail(Here(), "expected ')'");
                ++pos_;
                return v;
            }
        }
        if (tok.kind == TokenKind::Number) {
            ++pos_;
            return {tok.value, tok.isLong};
        }
        // As in C, a name that is still a name after expansion counts as 0 in a condition: "#if
        // FOO == 0" holds when FOO is not defined.
        if (tok.kind == TokenKind::Name && condition_) {
            ++pos_;
            return {0, false};
        }
        if (tok.kind == TokenKind::Name) where_.Fail(tok, "'" + tok.text + "' is not defined");
        where_.Fail(tok, "expected a number");
    }

    static constexpr int kMaxExpressionNesting = 256;

    const std::vector<ScriptToken>& t_;
    size_t& pos_;
    bool condition_;
    const ResourcePreprocessor& where_;
    int nesting_ = 0;
};

}  // namespace

ExpressionValue EvaluateExpression(const std::vector<ScriptToken>& tokens, size_t& pos, bool conditionMode,
                                   const ResourcePreprocessor& where)
{
    return ExpressionParser(tokens, pos, conditionMode, where).Parse();
}

// Builds the path of an included file from the folder of the file that names it: "res/b.rc" named
// in "C:\app\a.rc" gives "C:\app\res\b.rc". Names that would lead out of that folder give false
// and leave `path` unchanged. The check is on the text alone; nothing is looked up on disk.
bool ScriptRelativePath(const std::u16string& baseFile, const std::u16string& name, std::u16string& path)
{
    std::u16string relative = name;
    for (char16_t& c : relative)
        if (c == u'/') c = u'\\';
    // A leading '\' would start at the root of a drive or name a share, and a ':' would name a
    // drive.
    if (relative.empty() || relative[0] == u'\\' || relative.find(u':') != std::u16string::npos) return false;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find(u'\\', start);
        if (end == std::u16string::npos) end = relative.size();
        // Only a whole component ".." is refused, wherever it stands; "a..b" is an ordinary name.
        if (relative.compare(start, end - start, u"..") == 0) return false;
        start = end + 1;
    }
    size_t slash = baseFile.find_last_of(u"\\/");
    // A base file without a folder adds nothing, and the name is used alone.
    path = (slash == std::u16string::npos ? std::u16string() : baseFile.substr(0, slash + 1)) + relative;
    return true;
}

// A name does not start an expression, so a word of the script that was not replaced is not taken
// for a number.
bool StartsExpression(const ScriptToken& token)
{
    if (token.kind == TokenKind::Number) return true;
    return token.kind == TokenKind::Punct &&
           (token.text == "(" || token.text == "-" || token.text == "~" || token.text == "+" || token.text == "!");
}

ResourcePreprocessor::ResourcePreprocessor(std::vector<std::u16string>& files) : files_(files)
{
    for (const auto& [name, value] : PredefinedNames()) {
        ScriptToken number;
        number.kind = TokenKind::Number;
        number.value = value;
        macros_[name].body.push_back(number);
    }
}

// A token carries its file as an index into the file list; an index outside the list is shown as
// "(script)".
std::string ResourcePreprocessor::Where(const ScriptToken& at) const
{
    std::string file = at.file >= 0 && static_cast<size_t>(at.file) < files_.size()
                           ? machine::ToUtf8(files_[static_cast<size_t>(at.file)])
                           : std::string("(script)");
    return file + "(" + std::to_string(at.line) + ")";
}

// Never returns: callers go on as if the condition they tested cannot hold afterwards.
void ResourcePreprocessor::Fail(const ScriptToken& at, const std::string& what) const
{
    throw ResourceScriptError(Where(at) + ": " + what);
}

// The path joins the list only after the file could be read, and before its text is, because
// tokens, messages and nested includes refer to the file by its index there.
void ResourcePreprocessor::ReadFile(const std::u16string& windowsPath)
{
    std::string text;
    if (!LoadText(windowsPath, text))
        throw ResourceScriptError(machine::ToUtf8(windowsPath) + ": cannot open the file");
    files_.push_back(windowsPath);
    ReadText(text, static_cast<int>(files_.size() - 1), 0);
}

// Reads the one token that starts at `i` and leaves `i` behind it. The caller must have skipped
// blanks and comments and `i` must be inside the text. The token keeps the line it starts on,
// while `line` moves on when a string continues over a line end.
void ResourcePreprocessor::LexToken(const std::string& s, size_t& i, int& line, int file, ScriptToken& out) const
{
    out = ScriptToken{};
    out.file = file;
    out.line = line;
    char c = s[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
        out.kind = TokenKind::Number;
        // Cut to 32 bits after every digit, so a number of any length wraps instead of
        // overflowing: 4294967297 becomes 1.
        std::uint64_t value = 0;
        if (c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
            i += 2;
            if (i >= s.size() || HexDigit(s[i]) < 0) Fail(out, "bad hexadecimal number");
            while (i < s.size() && HexDigit(s[i]) >= 0) value = (value << 4 | static_cast<unsigned>(HexDigit(s[i++]))) & 0xFFFFFFFFu;
        } else {
            // A leading 0 does not mean octal here: 010 is 10.
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
                value = (value * 10 + static_cast<unsigned>(s[i++] - '0')) & 0xFFFFFFFFu;
        }
        // Suffixes may come in any order and number, but only an L changes the token.
        while (i < s.size() && (s[i] == 'L' || s[i] == 'l' || s[i] == 'U' || s[i] == 'u')) {
            if (s[i] == 'L' || s[i] == 'l') out.isLong = true;
            ++i;
        }
        // Without this "12ab" would silently become a number and a name.
        if (i < s.size() && IsNameChar(s[i])) Fail(out, "bad number");
        out.value = static_cast<DWORD>(value);
        return;
    }
    // An L belongs to the string only when the quote follows at once; otherwise it begins an
    // ordinary name.
    bool wide = (c == 'L' || c == 'l') && i + 1 < s.size() && s[i + 1] == '"';
    if (IsNameStart(c) && !wide) {
        out.kind = TokenKind::Name;
        size_t start = i;
        while (i < s.size() && IsNameChar(s[i])) ++i;
        out.text = s.substr(start, i - start);
        return;
    }
    if (c == '"' || wide) {
        out.kind = TokenKind::String;
        out.wide = wide;
        i += wide ? 2 : 1;
        std::string run;  // source text not yet decoded
        // A string is kept both as bytes and as UTF-16. Source text is gathered first and decoded
        // in one piece, since a character may take several UTF-8 bytes that cannot be decoded one
        // by one.
        auto flush = [&]() {
            out.bytes += run;
            out.chars += machine::FromUtf8(run);
            run.clear();
        };
        // An escape names a code unit and must not pass through the UTF-8 decoding. The text
        // before it is flushed first to keep the order. In L"\x3042" the UTF-16 form gets 0x3042
        // and the byte form its low byte, 0x42.
        auto unit = [&](DWORD v) {
            flush();
            out.bytes += static_cast<char>(v & 0xFF);
            out.chars += static_cast<char16_t>(v & 0xFFFF);
        };
        for (;;) {
            // A bare line end inside a string is an error; only a backslash before it lets the
            // string go on.
            if (i >= s.size() || s[i] == '\n') Fail(out, "unterminated string");
            char ch = s[i];
            if (ch == '"') {
                // Two quotes in a row stand for one quote inside the string: "a""b" holds a"b.
                if (i + 1 < s.size() && s[i + 1] == '"') {
                    run += '"';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            if (ch != '\\') {
                run += ch;
                ++i;
                continue;
            }
            ++i;
            if (i >= s.size()) Fail(out, "unterminated string");
            char e = s[i];
            // A backslash at the end of a line joins the next line to the string. Neither
            // character is kept, but the line is counted so that later tokens report the right
            // one.
            if (e == '\n' || (e == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) {
                i += e == '\r' ? 2 : 1;
                ++line;
                continue;
            }
            ++i;
            switch (e) {
            case 'n': unit('\n'); break;
            case 't': unit('\t'); break;
            case 'r': unit('\r'); break;
            case 'a': unit('\a'); break;
            case 'b': unit('\b'); break;
            case 'f': unit('\f'); break;
            case 'v': unit('\v'); break;
            case '\\': unit('\\'); break;
            case '"': unit('"'); break;
            case '\'': unit('\''); break;
            case '?': unit('?'); break;
            case 'x':
            case 'X': {
                DWORD v = 0;
                int digits = 0;
                // The limit decides where the escape ends: "\x414" is 0x41 followed by the
                // character 4, while L"\x0414" is one unit.
                int limit = wide ? 4 : 2;
                while (digits < limit && i < s.size() && HexDigit(s[i]) >= 0) {
                    v = v << 4 | static_cast<DWORD>(HexDigit(s[i++]));
                    ++digits;
                }
                if (digits == 0) Fail(out, "\\x without hexadecimal digits");
                unit(v);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    DWORD v = static_cast<DWORD>(e - '0');
                    // Up to three octal digits in all, the first being read already: \101 gives 1
                    // * 64 + 0 * 8 + 1 = 65.
                    for (int k = 0; k < 2 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++k)
                        v = v << 3 | static_cast<DWORD>(s[i++] - '0');
                    unit(v);
                } else {
                    // Unknown escapes keep both characters, as the resource compiler does.
                    run += '\\';
                    run += e;
                }
            }
        }
        // The text after the last escape is still waiting here.
        flush();
        return;
    }
    out.kind = TokenKind::Punct;
    static const char* twoChar[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>"};
    // The longer signs are tried first, otherwise "<<" would come out as two "<" and no shift
    // could be recognised.
    for (const char* op : twoChar) {
        if (s.compare(i, 2, op) == 0) {
            out.text = op;
            i += 2;
            return;
        }
    }
    if (std::string(",()+-*/%|&^~!<>{}=").find(c) == std::string::npos) {
        // Control characters and bytes beyond ASCII are named by their number, to keep them out of
        // the message as they are.
        std::string shown = (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
                                ? "character " + std::to_string(static_cast<unsigned char>(c))
                                : std::string("'") + c + "'";
        Fail(out, "unexpected " + shown);
    }
    out.text = std::string(1, c);
    ++i;
}

// Takes the text of one directive, whose continued lines are already joined. Names are left as
// they are, so a definition is expanded where it is used, with the values its parts have at that
// point.
std::vector<ScriptToken> ResourcePreprocessor::LexLine(const std::string& s, int file, int line) const
{
    std::vector<ScriptToken> out;
    size_t i = 0;
    while (i < s.size()) {
        if (IsBlank(s[i])) {
            ++i;
            continue;
        }
        if (s.compare(i, 2, "//") == 0) break;
        if (s.compare(i, 2, "/*") == 0) {
            size_t e = s.find("*/", i + 2);
            if (e == std::string::npos) {
                ScriptToken at;
                at.file = file;
                at.line = line;
                Fail(at, "unterminated comment in a directive");
            }
            i = e + 2;
            continue;
        }
        ScriptToken t;
        LexToken(s, i, line, file, t);
        out.push_back(std::move(t));
    }
    return out;
}

void ResourcePreprocessor::ReadText(const std::string& s, int file, int depth)
{
    size_t i = 0;
    int line = 1;
    bool lineStart = true;
    // A file must close the conditions it opens: the count at its end has to equal this one, which
    // includes those still open in the files that include it.
    const size_t conditionBase = conditions_.size();
    while (i < s.size()) {
        char c = s[i];
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        if (s.compare(i, 2, "//") == 0) {
            while (i < s.size() && s[i] != '\n') ++i;
            continue;
        }
        if (s.compare(i, 2, "/*") == 0) {
            // A comment leaves `lineStart` as it was, so a directive may follow one on the same
            // line.
            size_t e = s.find("*/", i + 2);
            if (e == std::string::npos) {
                ScriptToken at;
                at.file = file;
                at.line = line;
                Fail(at, "unterminated comment");
            }
            for (size_t k = i; k < e; ++k)
                if (s[k] == '\n') ++line;
            i = e + 2;
            continue;
        }
        // A '#' after other text on its line is no directive; it goes to LexToken, which rejects
        // it.
        if (c == '#' && lineStart) {
            std::string text;
            // Errors in a continued directive are reported at its first line, while `line` goes on
            // counting.
            int startLine = line;
            ++i;
            while (i < s.size() && s[i] != '\n') {
                if (s[i] == '\\' && (s.compare(i, 2, "\\\n") == 0 || s.compare(i, 3, "\\\r\n") == 0)) {
                    i += s[i + 1] == '\r' ? 3 : 2;
                    ++line;
                    continue;
                }
                text += s[i++];
            }
            // The closing newline is left to the loop, which counts it and allows the next
            // directive. Directives are passed on in skipped parts too, since nested conditions
            // have to be followed there.
            Directive(text, file, startLine, depth);
            continue;
        }
        // Skipped lines are not split into tokens, so they may hold text that would otherwise be
        // an error.
        if (!Active()) {
            while (i < s.size() && s[i] != '\n') ++i;
            continue;
        }
        lineStart = false;
        ScriptToken token;
        LexToken(s, i, line, file, token);
        // Starts empty for every token of the script: a name is barred only inside its own
        // expansion and can be replaced again the next time it appears.
        std::vector<std::string> expanding;
        Emit(token, 0, expanding, tokens_);
    }
    if (conditions_.size() != conditionBase) {
        ScriptToken at;
        at.file = file;
        at.line = line;
        Fail(at, "missing #endif");
    }
}

void ResourcePreprocessor::Emit(const ScriptToken& token, int depth, std::vector<std::string>& expanding,
                                std::vector<ScriptToken>& out) const
{
    // Counts the calls over the whole script, conditions included. Twenty levels of doubling
    // already give 1048576 tokens and pass the limit.
    if (++emitted_ > kMaxEmitted) Fail(token, "the defined names expand to too much text");
    if (token.kind == TokenKind::Name) {
        auto it = macros_.find(token.text);
        bool active = false;
        // A name met inside its own expansion is kept as it is, so "#define A A" yields A and does
        // not recurse for ever.
        for (const std::string& name : expanding) active = active || name == token.text;
        if (it != macros_.end() && !active) {
            // Only a use fails; a script may define such a macro and leave it alone.
            if (it->second.functionLike) Fail(token, "macro '" + token.text + "' with arguments is not supported");
            if (depth >= kMaxExpansionDepth) Fail(token, "names defined too deeply");
            expanding.push_back(token.text);
            // Works on a copy: each part takes the place of the name in the script, so errors
            // point to the use and not to the definition.
            for (ScriptToken part : it->second.body) {
                part.file = token.file;
                part.line = token.line;
                Emit(part, depth + 1, expanding, out);
            }
            expanding.pop_back();
            return;
        }
    }
    out.push_back(token);
}

DWORD ResourcePreprocessor::EvaluateCondition(std::vector<ScriptToken> tokens, const ScriptToken& at) const
{
    std::vector<ScriptToken> resolved;
    for (size_t k = 0; k < tokens.size(); ++k) {
        // This has to come before the expansion, or the name asked about would be replaced by its
        // value: with "#define FOO 3", "defined(FOO)" becomes 1 and not "defined(3)".
        if (tokens[k].kind == TokenKind::Name && tokens[k].text == "defined") {
            size_t n = k + 1;
            bool paren = n < tokens.size() && tokens[n].kind == TokenKind::Punct && tokens[n].text == "(";
            if (paren) ++n;
            if (n >= tokens.size() || tokens[n].kind != TokenKind::Name) Fail(at, "expected a name after 'defined'");
            ScriptToken v = tokens[n];
            v.kind = TokenKind::Number;
            v.value = macros_.count(tokens[n].text) ? 1 : 0;
            if (paren) {
                ++n;
                if (n >= tokens.size() || tokens[n].text != ")") Fail(at, "expected ')' after 'defined'");
            }
            resolved.push_back(v);
            // Stands on the name or the closing ')', and the loop steps past it.
            k = n;
            continue;
        }
        std::vector<std::string> expanding;
        Emit(tokens[k], 0, expanding, resolved);
    }
    if (resolved.empty()) Fail(at, "#if without a condition");
    size_t pos = 0;
    ExpressionValue v = EvaluateExpression(resolved, pos, true, *this);
    // The expression ends at the first token it cannot use, so in "1 2" the 2 is reported here.
    if (pos != resolved.size()) Fail(resolved[pos], "unexpected '" + resolved[pos].text + "' in the condition");
    return v.value;
}

// Receives the text after the '#', with continued lines joined. The conditional directives come
// first because they must be followed in skipped parts too; the others take effect only where the
// script is active.
void ResourcePreprocessor::Directive(const std::string& text, int file, int lineNo, int depth)
{
    ScriptToken at;
    at.file = file;
    at.line = lineNo;
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && IsNameChar(text[i])) ++i;
    std::string name = text.substr(start, i - start);
    std::string rest = text.substr(i);

    if (name == "ifdef" || name == "ifndef" || name == "if") {
        bool value = false;
        // In a skipped part the condition is not even read, so it may use anything.
        if (Active()) {
            std::vector<ScriptToken> tokens = LexLine(rest, file, lineNo);
            if (name == "if") {
                value = EvaluateCondition(tokens, at) != 0;
            } else {
                if (tokens.empty() || tokens[0].kind != TokenKind::Name) Fail(at, "expected a name after #" + name);
                value = (macros_.count(tokens[0].text) != 0) == (name == "ifdef");
            }
        }
        // Active() still speaks of the surrounding conditions here, as the new one is not on the
        // stack yet.
        conditions_.push_back({value, value, Active(), false});
        return;
    }
    if (name == "elif" || name == "else") {
        if (conditions_.empty()) Fail(at, "#" + name + " without #if");
        if (conditions_.back().sawElse) Fail(at, "#" + name + " after #else");
        Condition& c = conditions_.back();
        bool value = false;
        // At most one branch is chosen: after "#if 1" both "#elif 1" and "#else" stay off. An
        // #elif condition is evaluated only when it can matter, and inside a skipped part no
        // branch becomes active.
        if (c.parentActive && !c.taken)
            value = name == "else" || EvaluateCondition(LexLine(rest, file, lineNo), at) != 0;
        c.active = value;
        c.taken = c.taken || value;
        c.sawElse = name == "else";
        return;
    }
    if (name == "endif") {
        if (conditions_.empty()) Fail(at, "#endif without #if");
        conditions_.pop_back();
        return;
    }
    if (!Active()) return;

    // A '#' alone on its line is allowed and does nothing.
    if (name.empty() && rest.find_first_not_of(" \t\r") == std::string::npos) return;
    if (name == "define") {
        size_t n = 0;
        while (n < rest.size() && IsBlank(rest[n])) ++n;
        size_t nameStart = n;
        while (n < rest.size() && IsNameChar(rest[n])) ++n;
        if (n == nameStart || !IsNameStart(rest[nameStart])) Fail(at, "expected a name after #define");
        Macro macro;
        // Only a '(' directly behind the name makes a macro with arguments; "#define A (1)"
        // defines A as a plain expression. The body of one with arguments is not read, since every
        // use of it fails.
        macro.functionLike = n < rest.size() && rest[n] == '(';
        if (!macro.functionLike) macro.body = LexLine(rest.substr(n), file, lineNo);
        // A second definition replaces the first without a message.
        macros_[rest.substr(nameStart, n - nameStart)] = std::move(macro);
        return;
    }
    if (name == "undef") {
        std::vector<ScriptToken> tokens = LexLine(rest, file, lineNo);
        if (tokens.empty() || tokens[0].kind != TokenKind::Name) Fail(at, "expected a name after #undef");
        // Removing a name that is not defined is no error.
        macros_.erase(tokens[0].text);
        return;
    }
    if (name == "include") {
        size_t n = rest.find_first_not_of(" \t\r");
        if (n == std::string::npos) Fail(at, "expected a file name after #include");
        char open = rest[n];
        // Both forms are looked up the same way afterwards; the sign only decides where the name
        // ends.
        char close = open == '"' ? '"' : open == '<' ? '>' : 0;
        size_t end = close ? rest.find(close, n + 1) : std::string::npos;
        if (!close || end == std::string::npos) Fail(at, "expected \"file\" or <file> after #include");
        Include(at, rest.substr(n + 1, end - n - 1), depth);
        return;
    }
    if (name == "pragma") return;
    if (name == "error") Fail(at, "#error" + rest);
    Fail(at, "unknown directive #" + name);
}

void ResourcePreprocessor::Include(const ScriptToken& at, const std::string& name, int depth)
{
    if (depth + 1 > kMaxIncludeDepth) Fail(at, "includes nested too deeply");
    if (files_.size() >= kMaxFilesRead) Fail(at, "too many included files");
    std::u16string path;
    // The name is resolved against the file that holds the #include, which need not be the main
    // script.
    if (!ScriptRelativePath(files_[static_cast<size_t>(at.file)], machine::FromUtf8(name), path)) {
        if (IsSystemHeader(name)) return;
        Fail(at, "the include file '" + name + "' is outside the script's folder");
    }
    std::string text;
    // The file is tried before the list of system headers, so a script's own file called
    // "winres.h" is read when it exists.
    if (!LoadText(path, text)) {
        // The system headers are not installed here; the names scripts take
        // from them are predefined.
        if (IsSystemHeader(name)) return;
        Fail(at, "cannot open the include file '" + name + "'");
    }
    // Every include adds an entry, even for a file read before, so the limit above counts readings
    // and not different files.
    files_.push_back(path);
    ReadText(text, static_cast<int>(files_.size() - 1), depth + 1);
}

}  // namespace platform
