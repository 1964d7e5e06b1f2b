// Preprocessor and tokeniser of resource scripts: reads a script and the
// files it includes into one list of tokens, with #define names replaced,
// conditional parts dropped and every token marked with its file and line.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "resource_script.h"

namespace platform {

class ResourcePreprocessor {
public:
    explicit ResourcePreprocessor(std::vector<std::u16string>& files);

    // Reads the file (Windows path) and appends its tokens. Throws
    // ResourceScriptError naming the file and line of a fault.
    void ReadFile(const std::u16string& windowsPath);

    std::vector<ScriptToken>& Tokens() { return tokens_; }

    // "<file>(<line>): <what>" for the token's place.
    std::string Where(const ScriptToken& at) const;
    [[noreturn]] void Fail(const ScriptToken& at, const std::string& what) const;

private:
    struct Macro {
        std::vector<ScriptToken> body;
        bool functionLike = false;
    };
    struct Condition {
        bool active;      // this branch is being read
        bool taken;       // some branch of this #if was taken
        bool parentActive;
        bool sawElse;
    };

    void ReadText(const std::string& text, int file, int depth);
    // Lexes one token at text[pos] (pos at its first character); advances
    // pos and, over continued lines, line.
    void LexToken(const std::string& text, size_t& pos, int& line, int file, ScriptToken& out) const;
    std::vector<ScriptToken> LexLine(const std::string& text, int file, int line) const;
    void Directive(const std::string& line, int file, int lineNo, int depth);
    void Include(const ScriptToken& at, const std::string& name, int depth);
    void Emit(const ScriptToken& token, int depth, std::vector<std::string>& expanding,
              std::vector<ScriptToken>& out) const;
    bool Active() const { return conditions_.empty() || conditions_.back().active; }
    DWORD EvaluateCondition(std::vector<ScriptToken> tokens, const ScriptToken& at) const;

    std::vector<std::u16string>& files_;
    std::vector<ScriptToken> tokens_;
    std::map<std::string, Macro> macros_;
    std::vector<Condition> conditions_;
    mutable size_t emitted_ = 0;  // tokens and expansions emitted so far (bounded)
};

// Evaluates an integer expression at tokens[pos]; advances pos past it.
// In #if mode unknown names are 0, otherwise they are a fault.
struct ExpressionValue {
    DWORD value = 0;
    bool isLong = false;
};
ExpressionValue EvaluateExpression(const std::vector<ScriptToken>& tokens, size_t& pos, bool conditionMode,
                                   const ResourcePreprocessor& where);

// A file that a script names: relative to the script's folder and inside it
// (no drive, no rooted path, no ".." step). False for any other name.
bool ScriptRelativePath(const std::u16string& baseFile, const std::u16string& name, std::u16string& path);

// True when the token can begin an integer expression.
bool StartsExpression(const ScriptToken& token);

}  // namespace platform
