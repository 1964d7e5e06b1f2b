/*
 * Turns the text of a driver folder's manifest into a DriverManifest, one line at a time. The
 * bytes are read whole under a size limit, and the current section name then decides which entries
 * a line may hold. Values are trimmed, and those that name files must pass IsBareFileName before
 * they are stored. The first bad line ends the read with a HostError, so a caller gets a complete
 * manifest or none.
 */
#include "host/driver_manifest.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>

#include "support/convert.h"
#include "host/host_error.h"
#include "host/utf8_text.h"

namespace host {
namespace {

// For a blank string b runs up to e and the result is empty. The casts are needed because isspace
// is undefined for negative values, which UTF-8 bytes are where char is signed.
std::string Trim(const std::string& s)
{
    size_t b = 0;
    size_t e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// The longest manifest read: the sample's is under a kilobyte.
constexpr std::size_t kMaxManifestBytes = 1024 * 1024;

}  // namespace

// The lambda takes unsigned char so that bytes from 0x80 up, as in UTF-8 names, do not compare as
// below 0x20 and get refused.
bool IsBareFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](unsigned char c) {
        return c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7f;
    });
}

DriverManifest ReadDriverManifest(const std::string& hostFolder)
{
    const std::string path = hostFolder + "/" + kManifestName;
    const std::string shown = ShownPath(path);
    // A few lines of text: anything longer is no manifest, and a FIFO or a
    // device is refused before it can keep the install waiting or growing.
    std::istringstream in(ReadRegularHostFileBytes(
        path, "the install manifest", "the install manifest " + shown + " is ", ", not a regular file",
        kMaxManifestBytes, "the install manifest " + shown + " is larger than " + std::to_string(kMaxManifestBytes) +
                               " bytes"));

    DriverManifest m;
    bool haveName = false;
    bool haveData = false;
    std::string section;
    std::string line;
    int lineNo = 0;
    // Captures lineNo by reference, so the message names the line being read at that moment.
    auto fail = [&](const std::string& why) {
        throw HostError(shown + ":" + std::to_string(lineNo) + ": " + why);
    };
    auto fileEntry = [&](const std::string& value) {
        if (!IsBareFileName(value)) fail(ShownText(value) + " is not a file name inside the driver folder");
        return value;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // Has to come before the trim and the section test: with the mark still in front, a first
        // line "[Driver]" would not start with '['.
        if (lineNo == 1) DropByteOrderMark(line);
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            // A lone "[" fails here, so the substr below has at least two characters to work on.
            // Any section name is accepted; an unknown one is refused at its first entry.
            if (line.back() != ']') fail("unclosed section name");
            section = Trim(line.substr(1, line.size() - 2));
            continue;
        }
        // Only the first '=' splits the line: "Name=A=B" gives the key "Name" and the value "A=B".
        size_t eq = line.find('=');
        if (eq == std::string::npos) fail("expected name=value");
        const std::string key = Trim(line.substr(0, eq));
        auto is = [&key](std::string_view name) { return Kvpf::EqualNoCase(key, name); };
        std::string value = Trim(line.substr(eq + 1));
        if (Kvpf::EqualNoCase(section, "driver")) {
            if (is("name")) {
                if (value.empty()) fail("empty driver name");
                m.name = value;
                haveName = true;
            } else if (is("datafile")) {
                m.dataFile = fileEntry(value);
                haveData = true;
            } else if (is("driverpath")) {
                m.driverPath = fileEntry(value);
            } else if (is("configfile")) {
                m.configFile = fileEntry(value);
            } else if (is("helpfile")) {
                // An empty value is refused by IsBareFileName, so "HelpFile=" is an error and not
                // a way to say there is none. A repeated entry overwrites the earlier one, except
                // Dependent, which adds to the list.
                m.helpFile = fileEntry(value);
            } else if (is("dependent")) {
                m.dependentFiles.push_back(fileEntry(value));
            } else {
                fail("unknown entry " + ShownText(key) + " in [Driver]");
            }
        } else if (Kvpf::EqualNoCase(section, "printer")) {
            if (!is("port")) fail("unknown entry " + ShownText(key) + " in [Printer]");
            if (value.empty()) fail("empty port name");
            m.port = value;
        } else {
            // Also reached by entries above the first section header, while section is still
            // empty.
            fail("entry outside the [Driver] and [Printer] sections");
        }
    }
    // Can be decided only after the last line, so these two messages carry no line number.
    if (!haveName) throw HostError(shown + ": the [Driver] section has no Name");
    if (!haveData) throw HostError(shown + ": the [Driver] section has no DataFile");
    return m;
}

}  // namespace host
