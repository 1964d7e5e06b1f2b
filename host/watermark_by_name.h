// A stored watermark chosen by its name.
#pragma once

#include <string>
#include <vector>

namespace host {

class SettingsSession;

// Why a watermark is refused by its name where a stored one is asked for,
// in the one wording of every road: no watermark is stored under the name,
// then the names there are (`stored`, said as `whose`) and where one is
// made.
std::string NoWatermarkText(const std::string& name, const std::vector<std::string>& stored,
                            const char* whose = "the watermarks");

// Chooses the watermark of that name (stored by the user or predefined) as
// the Watermark tab's list does: its stored values come with the name. An
// empty name chooses none; a name no store holds raises HostError naming
// the stored ones. (In the host program, which has the watermark stores.)
void SelectWatermarkByName(SettingsSession& session, const std::string& name);

}  // namespace host
