// zoom: the scale percent that fits the printable area of one paper size to
// that of the output paper size, under the printer's current settings (and
// any given with --set).
#include <string>

#include "host/commands.h"
#include "host/host_error.h"
#include "host/settings_session.h"
#include "host/settings_store.h"
#include "host/utf8_text.h"
#include "papergeometry.h"

namespace host {

int RunZoom(const Arguments& args, std::ostream& out)
{
    SettingsSession session(args[0], std::string());
    CommitSettings(session.Manager(), args.sets);
    const std::string& paper = args[1];
    const std::string& output = args[2];
    const std::int32_t percent = Kvpf::CPaperInfo::GetScalePercent(&session.Manager(), paper, output);
    if (percent == 0)
        throw HostError("no scale from " + ShownText(paper) + " to " + ShownText(output) +
                        ": a paper size that the printer does not describe, or one without a printable area");
    out << paper << " -> " << output << ": " << percent << "%\n";
    return kExitOk;
}

}  // namespace host
