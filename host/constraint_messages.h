// The texts of the constraints' messages as their boxes show them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "cstrecords.h"

namespace host {

class SettingsSession;

// What the message box `show` shows says, as the box shows it (shown to no
// one: the box is answered at once and forgotten): its caption, and its
// text on one line; both empty when no box was shown.
struct ShownBox {
    std::string caption;
    std::string text;
};
ShownBox CaptureBox(const std::function<void()>& show);

// The text of the constraint message that the action (code) shows for
// FEATURE=OPTION, as its box shows it (shown to no one: the box is answered
// at once and forgotten); empty for no message or one without a box.
std::string ConstraintMessageText(SettingsSession& session, std::int32_t action, const std::string& messageName,
                                  const std::string& feature, const std::string& option,
                                  const Kvpf::CstEntryList& causes);

}  // namespace host
