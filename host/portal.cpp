// portal: the printer's account values as the device portal keeps them for
// other readers, "OEMJobAccountMode" and the "OEMJobAccountInfo" lines.
// Passwords are never shown: their values print as ****.
#include <string>
#include <vector>

#include "deviceportal.h"
#include "host/commands.h"
#include "host/host_error.h"
#include "host/printer_handle.h"
#include "spooler/printerdata.h"
#include "support/convert.h"

namespace host {
namespace {

bool IsPasswordKey(const std::u16string& key)
{
    for (const Kvpf::AccountValue& row : Kvpf::AccountValueTable)
        if (row.password && key == row.key) return true;
    return false;
}

// A line as it may be shown: a password's value masked.
std::string ShownLine(const std::u16string& line)
{
    const std::size_t equals = line.find(u'=');
    if (equals != std::u16string::npos && IsPasswordKey(line.substr(0, equals)) && equals + 1 < line.size())
        return Kvpf::WideToUtf8(line.substr(0, equals + 1)) + "****";
    return Kvpf::WideToUtf8(line);
}

}  // namespace

int RunPortal(const Arguments& args, std::ostream& out)
{
    win::ScopedPrinter printer = OpenPrinterOrThrow(args[0], PRINTER_ACCESS_USE);
    DWORD mode = 0;
    const bool hasMode = Kvpf::GetPrinterDataDword(printer.get(), u"", Kvpf::kAccountModeValue, mode);
    std::vector<std::u16string> lines;
    const bool hasInfo = Kvpf::GetPrinterDataMultiSz(printer.get(), u"", Kvpf::kAccountInfoValue, lines);
    if (!hasMode && !hasInfo) {
        out << "\"" << args[0] << "\" has no account values yet (they are written when its printer settings are "
            << "saved)\n";
        return kExitOk;
    }
    out << "OEMJobAccountMode  ";
    if (hasMode)
        out << mode << (mode == 1 ? " (accounts set by the user)" : " (accounts set by the administrator)") << '\n';
    else
        out << "(not stored)\n";
    out << "OEMJobAccountInfo" << (hasInfo ? "" : "  (not stored)") << '\n';
    for (const std::u16string& line : lines) out << "  " << ShownLine(line) << '\n';
    return kExitOk;
}

}  // namespace host
