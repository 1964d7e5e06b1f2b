// check-text: whether a text keeps to the length and the character codes the
// printer's description allows for a feature (or one of its options), as the
// edit boxes, the settings commands and the job header check what users
// type.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/commands.h"
#include "host/host_error.h"
#include "host/joined_text.h"
#include "host/secret_values.h"
#include "host/setting_refusals.h"
#include "host/settings_session.h"
#include "host/utf8_text.h"
#include "support/convert.h"

namespace host {

int RunCheckText(const Arguments& args, std::ostream& out)
{
    const std::string& printer = args[0];
    const std::string& feature = args[1];
    const bool optionForm = args.size() == 4;
    const std::string& text = args.back();
    // The text is read as UTF-8: a byte that is none is named, not replaced.
    if (const std::size_t bad = InvalidUtf8Offset(text); bad != std::string::npos) {
        static const char kDigits[] = "0123456789ABCDEF";
        const auto byte = static_cast<unsigned char>(text[bad]);
        throw UsageError(std::string("the text is not valid UTF-8: the byte 0x") + kDigits[byte >> 4] +
                         kDigits[byte & 0xF] + " at byte offset " + std::to_string(bad) + " begins no character");
    }
    SettingsSession session(printer, std::string());
    std::string current;
    if (session.Manager().GetOptionA(feature, current) != S_OK)
        throw HostError(ShownText(printer) + " has no feature " + ShownText(feature));
    if (optionForm) {
        std::vector<std::string> options;
        session.Manager().EnumOptionsToVector(feature, options, 0);
        if (std::find(options.begin(), options.end(), args[2]) == options.end())
            throw HostError(feature + " has no option " + ShownText(args[2]) + " (options: " + Join(options) +
                            ")");
    }

    // A text longer than the feature takes is refused whole on every road
    // that sets one, in their words.
    if (const std::string tooLong = TextLengthRefusal(session.Manager(), feature, text); !tooLong.empty()) {
        out << tooLong << "\n";
        return kExitFailed;
    }
    const std::string why = RefusedTextReason(session.Manager(), feature, text, optionForm ? &args[2] : nullptr);
    // A password's text is not repeated, nor its refused character.
    const std::string given = GivenText(session.Manager(), feature, text);
    if (why.empty()) {
        out << given << " passes\n";
        return kExitOk;
    }
    out << given << " is refused" << (why.starts_with("character") ? ": " + why : " for " + feature) << "\n";
    return kExitFailed;
}

}  // namespace host
