/*
 * Reads environment variables to make chosen platform calls fail, cut writes short, refuse escapes
 * or kill the process at a named point. The Arm functions set their faults up in advance and so
 * must run before the calls they are to affect, while the kill points compare a name each time
 * they are reached. Without the build switch the same functions exist with empty bodies, so
 * callers need no conditional code.
 */
#include "host/test_points.h"

#ifdef KVPF_HOST_TEST_POINTS
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sstream>

#include "host/host_error.h"
#include "machine/machine.h"
#endif

namespace host::testpoints {

#ifdef KVPF_HOST_TEST_POINTS

void ArmFaults()
{
    const char* faults = std::getenv("KVPF_HOST_FAULTS");
    std::istringstream list(faults != nullptr ? faults : "");
    std::string item;
    while (std::getline(list, item, ',')) {
        const size_t eq = item.find('=');
        // An item without "=" is passed over and the rest of the list still counts.
        if (eq == std::string::npos) continue;
        machine::SetFault(item.substr(0, eq), static_cast<DWORD>(std::strtoul(item.c_str() + eq + 1, nullptr, 10)), 1);
    }
    const char* shortWrites = std::getenv("KVPF_HOST_SHORT_WRITES");
    // The faults above are already armed by now, so a missing short-write list does not undo them.
    if (shortWrites == nullptr) return;
    std::istringstream writes(shortWrites);
    while (std::getline(writes, item, ',')) {
        const size_t eq = item.find('=');
        if (eq == std::string::npos) continue;
        machine::SetShortWrite(item.substr(0, eq), static_cast<DWORD>(std::strtoul(item.c_str() + eq + 1, nullptr, 10)));
    }
}

std::vector<DWORD> RefusedEscapes()
{
    std::vector<DWORD> codes;
    const char* list = std::getenv("KVPF_HOST_REFUSED_ESCAPES");
    if (list == nullptr) return codes;
    std::istringstream items(list);
    std::string item;
    while (std::getline(items, item, ',')) {
        // A renderer's escape by its number ("0x5007").
        if (item.rfind("0x", 0) == 0 && item.size() > 2) {
            // Skips the "0x" and reads the rest as hexadecimal: "0x5007" gives 20487. This form is
            // tested first, so "0x12" is a number although it has four characters.
            codes.push_back(static_cast<DWORD>(std::strtoul(item.c_str() + 2, nullptr, 16)));
            continue;
        }
        if (item.size() != 4) continue;
        DWORD code = 0;
        // The first letter ends up in the highest byte: "FPDj" becomes 0x4650446A. The cast to
        // unsigned char keeps a byte above 0x7F from setting the bits of the letters before it.
        for (char c : item) code = (code << 8) | static_cast<unsigned char>(c);
        codes.push_back(code);
    }
    return codes;
}

void PartWritten(const std::string& fileName)
{
    const char* target = std::getenv("KVPF_HOST_KILL_AT_WRITE");
    // SIGKILL cannot be caught, so no destructor or handler tidies up, and the files stay as a
    // sudden stop leaves them.
    if (target != nullptr && fileName == target) std::raise(SIGKILL);
}

void FavoriteValueWritten(const std::string& feature)
{
    const char* target = std::getenv("KVPF_HOST_KILL_AT_FAVORITE_VALUE");
    if (target != nullptr && feature == target) std::raise(SIGKILL);
}

void PageListed(const std::string& title)
{
    const char* target = std::getenv("KVPF_HOST_KILL_AT_PAGE");
    if (target != nullptr && title == target) std::raise(SIGKILL);
}

void ArmOutputFaults()
{
    // The variable is read at every check, not when the check is set. 0 lets the write go on.
    host::SetOutputWriteCheck([](const std::string& file) {
        const char* name = std::getenv("KVPF_HOST_FULL_AT_OUTPUT");
        if (name == nullptr) return 0;
        const std::size_t slash = file.rfind('/');
        // Only the last path part is compared: "out/a.png" is matched by "a.png", and a path
        // without a slash is compared whole.
        return file.substr(slash == std::string::npos ? 0 : slash + 1) == name ? ENOSPC : 0;
    });
}

#else

// The test build's signatures with nothing behind them; the environment is not read at all.
void ArmFaults() {}
std::vector<DWORD> RefusedEscapes() { return {}; }
void PartWritten(const std::string&) {}
void FavoriteValueWritten(const std::string&) {}
void PageListed(const std::string&) {}
void ArmOutputFaults() {}

#endif

}  // namespace host::testpoints
