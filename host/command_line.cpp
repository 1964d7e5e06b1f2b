// drvhost's command line, read by one parser (CLI11) from the commands'
// declarations.
#include "host/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>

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

std::size_t Characters(const std::string& text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char byte) { return !ContinuesCharacter(byte); }));
}

}  // namespace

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

    CLI::App app("drvhost", "drvhost");
    struct Declared {
        const OptionDeclaration* declaration;
        CLI::Option* option;
    };
    std::vector<Declared> declared;
    std::vector<std::string> words;
    app.add_option(kWords, words);
    for (const OptionDeclaration& o : command->options) {
        CLI::Option* option = nullptr;
        if (o.value == nullptr) {
            option = app.add_flag(o.name);
        } else {
            option = app.add_option(o.name)->type_name(o.value)->expected(1)->allow_extra_args(false);
            if (o.repeated) option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        }
        declared.push_back({&o, option});
    }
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
    } catch (const CLI::ArgumentMismatch& e) {
        // "--devmode: ..." names the option whose values do not fit.
        const std::string what = e.what();
        const std::string option = what.substr(0, what.find(':'));
        throw UsageError(option + (what.find("At Most") != std::string::npos ? " is given twice" : " needs a value"));
    } catch (const CLI::ParseError& e) {
        throw UsageError(e.what());
    }
    words.insert(words.end(), afterMark.begin(), afterMark.end());
    ExpectArgumentCount(words, command->minWords, command->maxWords);
    line.arguments.assign(words.begin(), words.end());
    for (const Declared& d : declared) {
        std::vector<std::string> values =
            d.declaration->value == nullptr ? std::vector<std::string>(d.option->count()) : d.option->results();
        if (values.empty()) continue;
        if (const std::optional<NumberRange>& range = d.declaration->numbers)
            line.arguments.numbers[d.declaration->name] =
                WholeNumber(values.front(), d.declaration->name, static_cast<int>(range->least),
                            static_cast<int>(range->most));
        line.arguments.options[d.declaration->name] = std::move(values);
    }
    return line;
}

}  // namespace host
