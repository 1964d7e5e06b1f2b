// Reader of resource scripts (".rc"): a small preprocessor, a tokeniser and
// a statement parser that turns the script into the resources a library
// holds, in the binary forms Windows keeps them in. The syntax read is
// described in win/resources.h.
//
// Statements are dispatched on their type keyword; the template statements
// (DIALOG, DIALOGEX, MENU, ...) are kept as their preprocessed tokens so that
// a compiler for them can be added without touching the rest.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "win/types.h"

namespace platform {

// A resource type or name: an integer id, or a text kept in upper case.
struct ResourceId {
    WORD number = 0;
    std::u16string text;  // empty for an integer id

    bool IsNumber() const { return text.empty(); }
    static ResourceId Number(WORD value);
    static ResourceId Text(std::u16string_view value);
    bool operator==(const ResourceId& other) const { return number == other.number && text == other.text; }
};

struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    LANGID language = 0;
    std::vector<BYTE> data;
};

enum class TokenKind { Number, String, Name, Punct };

struct ScriptToken {
    TokenKind kind = TokenKind::Punct;
    std::string text;     // Name and Punct: the spelling
    DWORD value = 0;      // Number
    bool isLong = false;  // Number with an L suffix
    bool wide = false;    // String written L"..."
    std::string bytes;    // String: the narrow form (UTF-8 text, escapes as bytes)
    std::u16string chars; // String: the wide form
    int file = 0;         // index into ResourceScript::files
    int line = 0;
};

// A statement kept unparsed: its type keyword (upper case), name, language
// and the tokens from the keyword to its closing END.
struct ResourceTemplate {
    std::string kind;
    ResourceId name;
    LANGID language = 0;
    std::vector<ScriptToken> tokens;
};

struct ResourceScript {
    std::vector<std::u16string> files;  // the script and what it included (Windows paths)
    std::vector<ResourceEntry> resources;
    std::vector<ResourceTemplate> templates;
};

// A script that does not parse: what() is "<file>(<line>): <what>".
class ResourceScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the script at the Windows path. Throws ResourceScriptError.
ResourceScript ParseResourceScript(const std::u16string& windowsPath);

}  // namespace platform
