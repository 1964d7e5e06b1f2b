// drvhost's command line, read by one parser (CLI11) from the commands'
// declarations.
#include "host/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>
#include <string_view>

#include "support/wholenumber.h"
#include "host/host_error.h"
#include "host/utf8_text.h"

namespace host {

namespace {

// The name of the positional words in the parser; the synopsis shows them
// as the command declares them.
constexpr const char* kWords = "WORDS";

// The widest line of the help texts, in characters.
constexpr std::size_t kHelpWidth = 79;

std::string CountText(std::size_t count) { return count == 1 ? "1 argument" : std::to_string(count) + " arguments"; }

// Raises UsageError unless args holds between min and max positional words.
void ExpectArgumentCount(const std::vector<std::string>& args, size_t min, size_t max)
{
    if (args.size() >= min && args.size() <= max) return;
    const std::string wanted = min == max           ? CountText(min)
                               : max == SIZE_MAX    ? "at least " + CountText(min)
                                                    : std::to_string(min) + " to " + CountText(max);
    throw UsageError("takes " + wanted + " besides its options, not " + std::to_string(args.size()));
}

// The parser gives an option that takes a value the next word whatever it
// is, so `--png --geometry` would make a folder named "--geometry": a value
// word that begins with "--" means the option's value was left out, and is
// refused. A value that really begins with "--" is joined to its option by
// "=", and words after a lone "--" are positional words.
void RefuseOptionsTakenAsValues(const CommandDeclaration& command, const std::vector<std::string>& words)
{
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        const auto declared = std::find_if(command.options.begin(), command.options.end(),
                                           [&](const OptionDeclaration& o) { return words[i] == o.name; });
        if (declared == command.options.end() || declared->value == nullptr) continue;
        const std::string& next = words[i + 1];
        if (next.rfind("--", 0) == 0)
            throw UsageError(words[i] + " needs a value, not the option " + ShownText(next) + " (a value that begins "
                             "with \"--\" is written " + words[i] + "=VALUE)");
        ++i;  // the value
    }
}

// A flag is given or not: "--commit=no" would read as given, so a flag
// given a value is refused, whatever the value.
void RefuseFlagValues(const CommandDeclaration& command, const std::vector<std::string>& words)
{
    for (const std::string& word : words) {
        const std::size_t equals = word.find('=');
        if (word.rfind("--", 0) != 0 || equals == std::string::npos) continue;
        const std::string name = word.substr(0, equals);
        const auto declared = std::find_if(command.options.begin(), command.options.end(),
                                           [&](const OptionDeclaration& o) { return name == o.name; });
        if (declared != command.options.end() && declared->value == nullptr)
            throw UsageError(name + " is a flag and takes no value, not " + ShownText(word.substr(equals + 1)) +
                             " (leave it out to leave the flag off)");
    }
}

// The parser's own message with every value longer than a message quotes,
// or holding a control byte, shown as every other message shows it: its
// first 60 characters and its length, control bytes written out.
std::string WithValuesShortened(std::string message, const std::vector<std::string>& words)
{
    for (const std::string& word : words) {
        const std::size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
        const std::string value = equals == std::string::npos ? word : word.substr(equals + 1);
        if (value.empty() || ShownValue(value) == value) continue;
        const std::string shown = ShownText(value);
        for (std::size_t at = message.find(value); at != std::string::npos; at = message.find(value, at + shown.size()))
            message.replace(at, value.size(), shown);
    }
    return message;
}

std::size_t Characters(const std::string& text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char byte) { return !ContinuesCharacter(byte); }));
}

// The parser's own reading of a number takes other bases ("0x10", and "010"
// as eight) and a sign: a number option is written in decimal digits only,
// read here and handed on in its plain form, so "010" is ten.
CLI::Validator DecimalDigits()
{
    return CLI::Validator(
        [](std::string& input) {
            long number = 0;
            if (!Kvpf::ParseWholeNumber(input, -999999999999999999L, 999999999999999999L, number))
                return ShownText(input) + " is not a whole number of at most 18 decimal digits";
            input = std::to_string(number);
            return std::string();
        },
        "", "decimal digits");
}

}  // namespace

OptionDeclaration TextOption(const char* name, const char* value, std::optional<std::string> Arguments::*into,
                             const char* meaning)
{
    return {name, value, false, meaning,
            [name, value](CLI::App& app) { return app.add_option(name)->type_name(value); },
            [into](const CLI::Option& option, Arguments& args) { args.*into = option.as<std::string>(); }};
}

OptionDeclaration WordOption(const char* name, const char* value, std::string Arguments::*into, const char* meaning)
{
    return {name, value, false, meaning,
            [name, value](CLI::App& app) {
                return app.add_option(name)->type_name(value)->check(
                    [](const std::string& input) { return input.empty() ? std::string("the value is empty") : ""; });
            },
            [into](const CLI::Option& option, Arguments& args) { args.*into = option.as<std::string>(); }};
}

OptionDeclaration ChoiceOption(const char* name, const char* words, std::string Arguments::*into, const char* meaning)
{
    return {name, words, false, meaning,
            [name, words](CLI::App& app) {
                std::vector<std::string> choices;
                for (std::string_view rest = words; !rest.empty();) {
                    const std::size_t bar = std::min(rest.find('|'), rest.size());
                    choices.emplace_back(rest.substr(0, bar));
                    rest.remove_prefix(std::min(bar + 1, rest.size()));
                }
                return app.add_option(name)->type_name(words)->check(CLI::IsMember(choices));
            },
            [into](const CLI::Option& option, Arguments& args) { args.*into = option.as<std::string>(); }};
}

OptionDeclaration NumberOption(const char* name, const char* value, std::optional<int> Arguments::*into, int least,
                               int most, const char* meaning)
{
    return {name, value, false, meaning,
            [name, value, least, most](CLI::App& app) {
                return app.add_option(name)->type_name(value)->transform(DecimalDigits())->check(
                    CLI::Range(least, most));
            },
            [into](const CLI::Option& option, Arguments& args) { args.*into = option.as<int>(); }};
}

OptionDeclaration FlagOption(const char* name, bool Arguments::*into, const char* meaning)
{
    return {name, nullptr, false, meaning, [name](CLI::App& app) { return app.add_flag(name); },
            [into](const CLI::Option& option, Arguments& args) { args.*into = option.count() > 0; }};
}

OptionDeclaration RepeatedOption(const char* name, const char* value, std::vector<std::string> Arguments::*into,
                                 const char* meaning)
{
    return {name, value, true, meaning,
            [name, value](CLI::App& app) {
                return app.add_option(name)->type_name(value)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
            },
            [into](const CLI::Option& option, Arguments& args) { args.*into = option.results(); }};
}

OptionDeclaration SetOption()
{
    return {"--set", "FEATURE=OPTION", true, "first set FEATURE to OPTION under the constraints, in the order given",
            [](CLI::App& app) {
                return app.add_option("--set")
                    ->type_name("FEATURE=OPTION")
                    ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                    ->check([](const std::string& input) {
                        // "FEATURE=" sets an empty text, as `set FEATURE ""` does.
                        const std::size_t equals = input.find('=');
                        return equals == std::string::npos || equals == 0 ? ShownText(input) + " is no FEATURE=OPTION"
                                                                          : std::string();
                    });
            },
            [](const CLI::Option& option, Arguments& args) {
                for (const std::string& value : option.results()) {
                    const std::size_t equals = value.find('=');
                    args.sets.emplace_back(value.substr(0, equals), value.substr(equals + 1));
                }
            }};
}

std::string Wrapped(const std::string& text, std::size_t indent, std::size_t width, std::size_t start)
{
    std::string out;
    std::size_t column = start;  // of the line being filled
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t lineEnd = std::min(text.find('\n', from), text.size());
        const std::string line = text.substr(from, lineEnd - from);
        std::size_t at = 0;
        bool lineStarted = false;
        // A line that begins with a blank is laid out already.
        if (!line.empty() && line[0] == ' ') {
            out += line;
            at = line.size();
        }
        while (at < line.size()) {
            const std::size_t wordEnd = std::min(line.find(' ', at), line.size());
            const std::string word = line.substr(at, wordEnd - at);
            at = wordEnd + 1;
            if (word.empty()) continue;
            const std::size_t length = Characters(word);
            if (lineStarted && column + 1 + length > width) {
                out += "\n" + std::string(indent, ' ');
                column = indent;
                lineStarted = false;
            }
            if (lineStarted) {
                out += ' ';
                ++column;
            }
            out += word;
            column += length;
            lineStarted = true;
        }
        if (lineEnd == text.size()) break;
        out += "\n" + std::string(indent, ' ');
        column = indent;
        from = lineEnd + 1;
    }
    return out;
}

std::string Synopsis(const CommandDeclaration& command)
{
    std::string text = command.name;
    if (*command.words != '\0') text += std::string(" ") + command.words;
    for (const OptionDeclaration& option : command.options) {
        text += std::string(" [") + option.name + (option.value != nullptr ? std::string(" ") + option.value : "") +
                "]" + (option.repeated ? "..." : "");
    }
    return text;
}

std::string CommandHelp(const CommandDeclaration& command)
{
    const std::string usage = "Usage: drvhost ";
    std::string text = usage + Wrapped(Synopsis(command), 8, kHelpWidth, usage.size()) + "\n\n" +
                       Wrapped(command.details, 0, kHelpWidth) + "\n\nOptions:\n";
    struct Row {
        std::string left;
        std::string meaning;
    };
    std::vector<Row> rows;
    for (const OptionDeclaration& option : command.options)
        rows.push_back({std::string(option.name) + (option.value != nullptr ? std::string(" ") + option.value : ""),
                        // A declaration that leaves its meaning out shows none (the help test fails on it).
                        std::string(option.meaning != nullptr ? option.meaning : "") +
                            (option.repeated ? " (may be given again)" : "")});
    rows.push_back({"-h, --help", "print this help"});
    std::size_t column = 0;
    for (const Row& row : rows) column = std::max(column, Characters(row.left));
    // A long option leaves its meaning a narrow column: the meaning then
    // goes under it.
    column = std::min<std::size_t>(column, 24) + 4;
    for (const Row& row : rows) {
        const std::size_t left = Characters(row.left) + 2;
        text += "  " + row.left;
        text += left + 2 <= column ? std::string(column - left, ' ') : "\n" + std::string(column, ' ');
        text += Wrapped(row.meaning, column, kHelpWidth, column) + "\n";
    }
    return text;
}

CommandLine ReadCommandLine(const std::vector<CommandDeclaration>& commands, int argc, char** argv,
                            const CommandDeclaration*& command)
{
    command = nullptr;
    const std::string name = argc > 1 ? argv[1] : "";
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&name](const CommandDeclaration& c) { return name == c.name; });
    if (found == commands.end()) throw UsageError("unknown command " + ShownText(name));
    command = &*found;

    // The words after a lone "--" are positional words whatever they look
    // like; the parser reads the words before it.
    std::vector<std::string> given(argv + std::min(argc, 2), argv + argc);
    const auto mark = std::find(given.begin(), given.end(), std::string("--"));
    const std::vector<std::string> afterMark(mark == given.end() ? mark : mark + 1, given.end());
    given.erase(mark, given.end());
    RefuseOptionsTakenAsValues(*command, given);
    RefuseFlagValues(*command, given);

    CLI::App app("drvhost", "drvhost");
    std::vector<std::string> words;
    app.add_option(kWords, words);
    std::vector<CLI::Option*> declared;
    for (const OptionDeclaration& o : command->options)
        declared.push_back(o.declare(app)->expected(o.value != nullptr ? 1 : 0)->allow_extra_args(false));
    CommandLine line;
    try {
        // The parser reads its arguments from the back.
        std::vector<std::string> reversed(given.rbegin(), given.rend());
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        line.help = CommandHelp(*command);
        return line;
    } catch (const CLI::ExtrasError&) {
        // The positional words take every word that is no option.
        const std::vector<std::string> extras = app.remaining();
        throw UsageError("unknown option " + ShownText(extras.empty() ? std::string() : extras.front()));
    } catch (const CLI::ParseError& e) {
        // The parser's own words: "--kind: Value 9 not in range 0 to 8".
        throw UsageError(WithValuesShortened(e.what(), given));
    }
    words.insert(words.end(), afterMark.begin(), afterMark.end());
    ExpectArgumentCount(words, command->minWords, command->maxWords);
    line.arguments.assign(words.begin(), words.end());
    for (std::size_t i = 0; i < declared.size(); ++i)
        if (declared[i]->count() > 0) command->options[i].keep(*declared[i], line.arguments);
    return line;
}

}  // namespace host
