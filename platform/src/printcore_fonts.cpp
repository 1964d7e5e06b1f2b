// The device fonts of a PostScript printer data file: every "*Font NAME:"
// line gives one, named up to its colon.
#include <fstream>
#include <string>

#include "machine/machine.h"
#include "machine/printcore.h"

namespace machine {

std::vector<PrinterDeviceFont> PostScriptDataFileFonts(const std::u16string& dataFile)
{
    std::vector<PrinterDeviceFont> fonts;
    std::ifstream in(HostPath(dataFile), std::ios::binary);
    std::string line;
    constexpr std::string_view kKey = "*Font ";
    while (std::getline(in, line)) {
        if (line.compare(0, kKey.size(), kKey) != 0) continue;
        const std::size_t colon = line.find(':', kKey.size());
        if (colon == std::string::npos || colon == kKey.size()) continue;
        const std::string name = line.substr(kKey.size(), colon - kKey.size());
        fonts.push_back(PrinterDeviceFont{std::u16string(name.begin(), name.end()), 0});
    }
    return fonts;
}

}  // namespace machine
