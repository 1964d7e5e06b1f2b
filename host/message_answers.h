// The message boxes of a command that runs checks with questions: the
// answers given on its command line (--answer ok|cancel|yes|no[,tick], in
// the order the boxes come) and the report of each box shown.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "host/commands.h"
#include "machine/machine.h"

namespace host {

// "yes" or "yes,tick" as a queued answer; a usage error for anything else.
machine::MessageBoxAnswer ParseAnswer(const std::string& text);
// The values of the --answer options, in order.
std::vector<machine::MessageBoxAnswer> ReadAnswers(const Arguments& args);
// `box N: style S, caption "C", ..., answer A (WORD)` and the text's lines.
void PrintBox(std::size_t number, const machine::MessageBoxRecord& box, std::ostream& out);

}  // namespace host
