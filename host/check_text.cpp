// check-text: whether a text keeps to the character codes the printer's
// description allows for a feature (or one of its options), as the edit boxes
// and the job header check what users type.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "checkstringcode.h"
#include "host/commands.h"
#include "host/host_error.h"
#include "host/settings_session.h"
#include "host/utf8_text.h"
#include "support/convert.h"

namespace host {
namespace {

std::string CodePointText(char16_t c)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text = "U+";
    for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(c >> shift) & 0xF];
    return text;
}

}  // namespace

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
        throw HostError("\"" + printer + "\" has no feature \"" + feature + "\"");
    if (optionForm) {
        std::vector<std::string> options;
        session.Manager().EnumOptionsToVector(feature, options, 0);
        if (std::find(options.begin(), options.end(), args[2]) == options.end())
            throw HostError(feature + " has no option \"" + args[2] + "\" (options: " + Join(options) +
                            ")");
    }

    const auto check = optionForm
                           ? std::make_unique<Kvpf::CCheckStringCode>(&session.Manager(), feature, args[2])
                           : std::make_unique<Kvpf::CCheckStringCode>(&session.Manager(), feature);
    const std::u16string wide = Kvpf::Utf8ToWide(text);
    if (check->CheckWideString(wide.c_str(), false)) {
        out << "\"" << text << "\" passes\n";
        return kExitOk;
    }
    // The first character that fails on its own, or the text as a whole.
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const std::u16string one(1, wide[i]);
        if (!check->CheckWideString(one.c_str(), false)) {
            out << "\"" << text << "\" is refused: character " << i + 1 << " '" << Kvpf::WideToUtf8(one) << "' ("
                << CodePointText(wide[i]) << ") is not allowed for " << feature << "\n";
            return kExitFailed;
        }
    }
    out << "\"" << text << "\" is refused for " << feature << "\n";
    return kExitFailed;
}

}  // namespace host
