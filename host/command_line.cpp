// drvhost's command line, read by one parser (CLI11) from the commands'
// declarations.
#include "host/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>

#include "host/host_error.h"

namespace host {

namespace {

// The name of the positional words in the parser; the synopsis shows them
// as the command declares them.
constexpr const char* kWords = "WORDS";

// A command's own help: its summary, its synopsis and its options.
class CommandHelp : public CLI::Formatter {
public:
    explicit CommandHelp(std::string synopsis) : synopsis_(std::move(synopsis)) {}
    std::string make_usage(const CLI::App*, std::string) const override
    {
        return "Usage: drvhost " + synopsis_ + "\n";
    }
    // The synopsis names them.
    std::string make_positionals(const CLI::App*) const override { return {}; }

private:
    std::string synopsis_;
};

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

}  // namespace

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

CommandLine ReadCommandLine(const std::vector<CommandDeclaration>& commands, int argc, char** argv,
                            const CommandDeclaration*& command)
{
    command = nullptr;
    const std::string name = argc > 1 ? argv[1] : "";
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&name](const CommandDeclaration& c) { return name == c.name; });
    if (found == commands.end()) throw UsageError("unknown command \"" + name + "\"");
    command = &*found;

    CLI::App app("drvhost", "drvhost");
    app.require_subcommand(1, 1);
    struct Declared {
        const OptionDeclaration* declaration;
        CLI::Option* option;
    };
    std::vector<Declared> declared;
    CLI::App* chosen = nullptr;
    std::vector<std::string> words;
    for (const CommandDeclaration& c : commands) {
        CLI::App* sub = app.add_subcommand(c.name, c.summary);
        sub->formatter(std::make_shared<CommandHelp>(Synopsis(c)));
        if (&c != command) continue;
        chosen = sub;
        sub->add_option(kWords, words);
        for (const OptionDeclaration& o : c.options) {
            CLI::Option* option = nullptr;
            if (o.value == nullptr) {
                option = sub->add_flag(o.name);
            } else {
                option = sub->add_option(o.name)->type_name(o.value)->expected(1)->allow_extra_args(false);
                if (o.repeated) option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
            }
            declared.push_back({&o, option});
        }
    }
    CommandLine line;
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        line.help = chosen->help();
        return line;
    } catch (const CLI::ExtrasError&) {
        // The positional words take every word that is no option.
        const std::vector<std::string> extras = chosen->remaining();
        throw UsageError("unknown option \"" + (extras.empty() ? std::string() : extras.front()) + "\"");
    } catch (const CLI::ArgumentMismatch& e) {
        // "--devmode: ..." names the option whose values do not fit.
        const std::string what = e.what();
        const std::string option = what.substr(0, what.find(':'));
        throw UsageError(option + (what.find("At Most") != std::string::npos ? " is given twice" : " needs a value"));
    } catch (const CLI::ParseError& e) {
        throw UsageError(e.what());
    }
    ExpectArgumentCount(words, command->minWords, command->maxWords);
    line.arguments.assign(words.begin(), words.end());
    for (const Declared& d : declared) {
        std::vector<std::string> values =
            d.declaration->value == nullptr ? std::vector<std::string>(d.option->count()) : d.option->results();
        if (!values.empty()) line.arguments.options[d.declaration->name] = std::move(values);
    }
    return line;
}

}  // namespace host
