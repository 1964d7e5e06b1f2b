#include "host/constraint_messages.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cstmessage.h"
#include "host/settings_session.h"
#include "host/utf8_text.h"
#include "machine/machine.h"
#include "support/convert.h"
#include "win/msgbox.h"

namespace host {

namespace {

// A line that ends a sentence or leads into what follows (its last
// character . ! ? or :), as against an item of a list ("Staple: Off").
bool EndsSentence(const std::string& line)
{
    return !line.empty() && std::string_view(".!?:").find(line.back()) != std::string_view::npos;
}

// The box's text on one line, read as its lines read: a sentence goes on
// after a blank, items of a list are joined by ", ", and the list ends in
// ". " before the sentence after it (or the next paragraph), so that no two
// sentences run together.
std::string OneLineText(const std::string& box)
{
    std::vector<std::string> lines;
    std::vector<bool> paragraphBefore;
    bool blank = false;
    std::size_t start = 0;
    while (start <= box.size()) {
        std::size_t end = box.find('\n', start);
        if (end == std::string::npos) end = box.size();
        std::string line = box.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty()) {
            blank = true;
        } else {
            lines.push_back(line);
            paragraphBefore.push_back(blank);
            blank = false;
        }
        start = end + 1;
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += EndsSentence(lines[i - 1])                            ? " "
                    : paragraphBefore[i] || EndsSentence(lines[i])         ? ". "
                                                                           : ", ";
        text += lines[i];
    }
    return text;
}

}  // namespace

ShownBox CaptureBox(const std::function<void()>& show)
{
    machine::ResetMessageBoxes();
    machine::QueueMessageBoxAnswer(IDOK);
    show();
    const std::vector<machine::MessageBoxRecord> boxes = machine::MessageBoxLog();
    machine::ResetMessageBoxes();
    if (boxes.empty()) return {};
    const std::string text = OneLineText(Kvpf::WideToUtf8(boxes.front().text));
    // A value the box inserts (a name given) is outside text.
    return {ControlBytesShown(Kvpf::WideToUtf8(boxes.front().caption)), ControlBytesShown(text)};
}

std::string ConstraintMessageText(SettingsSession& session, std::int32_t action, const std::string& messageName,
                                  const std::string& feature, const std::string& option,
                                  const Kvpf::CstEntryList& causes)
{
    if (messageName.empty()) return {};
    Kvpf::CCstMessageCreator creator(session.Data(), session.StringLibraries(), nullptr);
    std::unique_ptr<Kvpf::CCstMessage> message = creator.CreateByType(action, messageName);
    if (!message) return {};
    return CaptureBox([&] { message->ShowForFeature(feature, option, Kvpf::FeatureOptionRefList(causes)); }).text;
}

}  // namespace host
