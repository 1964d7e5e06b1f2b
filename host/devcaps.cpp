// devcaps: an application's device-capability query on the printer (count,
// then buffer) through the host's core driver and the printer's
// user-interface plug-in; prints the result, who answered and the entries.
#include <cstring>
#include <string>
#include <vector>

#include "host/commands.h"
#include "host/coredriver/devicecaps.h"
#include "host/devmode_file.h"
#include "host/host_error.h"
#include "host/printer_handle.h"
#include "machine/machine.h"
#include "win/devcaps.h"

namespace host {
namespace {

struct CapabilityName {
    const char* name;
    WORD index;
};

// ParseCapability compares these names exactly, upper case included. An index without an entry
// here can still be asked for by its number.
constexpr CapabilityName kCapabilityNames[] = {
    {"DC_FIELDS", DC_FIELDS},
    {"DC_PAPERS", DC_PAPERS},
    {"DC_PAPERSIZE", DC_PAPERSIZE},
    {"DC_MINEXTENT", DC_MINEXTENT},
    {"DC_MAXEXTENT", DC_MAXEXTENT},
    {"DC_BINS", DC_BINS},
    {"DC_DUPLEX", DC_DUPLEX},
    {"DC_SIZE", DC_SIZE},
    {"DC_EXTRA", DC_EXTRA},
    {"DC_VERSION", DC_VERSION},
    {"DC_DRIVER", DC_DRIVER},
    {"DC_BINNAMES", DC_BINNAMES},
    {"DC_ENUMRESOLUTIONS", DC_ENUMRESOLUTIONS},
    {"DC_FILEDEPENDENCIES", DC_FILEDEPENDENCIES},
    {"DC_TRUETYPE", DC_TRUETYPE},
    {"DC_PAPERNAMES", DC_PAPERNAMES},
    {"DC_ORIENTATION", DC_ORIENTATION},
    {"DC_COPIES", DC_COPIES},
    {"DC_BINADJUST", DC_BINADJUST},
    {"DC_EMF_COMPLIANT", DC_EMF_COMPLIANT},
    {"DC_DATATYPE_PRODUCED", DC_DATATYPE_PRODUCED},
    {"DC_COLLATE", DC_COLLATE},
    {"DC_MANUFACTURER", DC_MANUFACTURER},
    {"DC_MODEL", DC_MODEL},
    {"DC_PERSONALITY", DC_PERSONALITY},
    {"DC_PRINTRATE", DC_PRINTRATE},
    {"DC_PRINTRATEUNIT", DC_PRINTRATEUNIT},
    {"DC_PRINTERMEM", DC_PRINTERMEM},
    {"DC_MEDIAREADY", DC_MEDIAREADY},
    {"DC_STAPLE", DC_STAPLE},
    {"DC_PRINTRATEPPM", DC_PRINTRATEPPM},
    {"DC_COLORDEVICE", DC_COLORDEVICE},
    {"DC_NUP", DC_NUP},
    {"DC_MEDIATYPENAMES", DC_MEDIATYPENAMES},
    {"DC_MEDIATYPES", DC_MEDIATYPES},
};

WORD ParseCapability(const std::string& text)
{
    for (const CapabilityName& named : kCapabilityNames)
        if (text == named.name) return named.index;
    // The bounds handed over match what a WORD can hold above zero, so the cast drops no bits.
    return static_cast<WORD>(WholeNumber(text, "CAPABILITY (a DC_ name or a number)", 1, 65535));
}

// Reads one fixed-width name. A name that fills its whole slot has no terminating zero, so the
// character count ends the loop as well; without it the text would run on into the next slot.
std::string WideSlot(const BYTE* slot, std::size_t characters)
{
    std::u16string text;
    for (std::size_t i = 0; i < characters; ++i) {
        char16_t c = 0;
        std::memcpy(&c, slot + 2 * i, 2);
        if (c == 0) break;
        text.push_back(c);
    }
    return machine::ToUtf8(text);
}

// Copies the bytes out instead of casting the pointer, so the offset needs no alignment. Nothing
// is checked here: the caller must make sure that offset plus the size of T lies within the
// buffer.
template <class T>
T ReadAt(const std::vector<BYTE>& bytes, std::size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// One line per entry of the buffer, as the capability lays it out.
void PrintEntries(WORD capability, const std::vector<BYTE>& output, DWORD count, std::ostream& out)
{
    const DWORD element = coredriver::CapsElementSize(capability);
    // Prints nothing when the capability has no entry size or the buffer is shorter than the count
    // claims. This also stops a result of -1, which arrives here as a count of 4294967295. The
    // count is widened before the multiplication so that a 64-bit build does not wrap the product
    // at 32 bits.
    if (element == 0 || output.size() < std::size_t{count} * element) return;
    for (DWORD i = 0; i < count; ++i) {
        const std::size_t at = std::size_t{i} * element;
        out << "  " << i + 1 << "  ";
        switch (capability) {
        case DC_PAPERS:
        case DC_BINS: out << ReadAt<WORD>(output, at); break;
        case DC_PAPERSIZE:
            // An entry is two LONGs, width then height, the second 4 bytes in: A4 reads as 2100 x
            // 2970.
            out << ReadAt<LONG>(output, at) << " x " << ReadAt<LONG>(output, at + 4) << " (0.1 mm)";
            break;
        case DC_ENUMRESOLUTIONS:
            out << ReadAt<LONG>(output, at) << " x " << ReadAt<LONG>(output, at + 4) << " dpi";
            break;
        // Paper names take 64 UTF-16 characters each, 128 bytes, so the third name starts at byte
        // 256; bin names below take 24 characters.
        case DC_PAPERNAMES: out << '"' << WideSlot(output.data() + at, 64) << '"'; break;
        case DC_BINNAMES: out << '"' << WideSlot(output.data() + at, 24) << '"'; break;
        default: out << ReadAt<DWORD>(output, at); break;
        }
        out << '\n';
    }
}

}  // namespace

int RunDevcaps(const Arguments& args, std::ostream& out)
{
    const std::vector<std::string>& positional = args;
    coredriver::CoreKind core = coredriver::CoreKind::PostScript;
    if (args.core == "unidrv") core = coredriver::CoreKind::Unidrv;
    // Parsed before the printer is opened, so a capability that is refused never gets as far as a
    // handle.
    const WORD capability = ParseCapability(positional[1]);
    win::ScopedPrinter printer = OpenPrinterOrThrow(positional[0], PRINTER_ACCESS_USE);
    // Stays empty without a devmode file, and the query then gets a null devmode. The query is
    // given a pointer into this vector, so it must stay alive and unchanged until the call
    // returns.
    std::vector<BYTE> devmode;
    if (!args.devmodeFile.empty()) devmode = ReadDevmodeFile(args.devmodeFile);
    const coredriver::DeviceCapsAnswer answer = coredriver::DeviceCapabilitiesW(
        printer.get(), positional[0], core, capability,
        devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data()));
    // Shown as signed, so that a failure reads as -1 and not as 4294967295.
    out << "result " << static_cast<std::int32_t>(answer.result) << '\n';
    out << "answered by " << coredriver::CapsSourceName(answer.source) << '\n';
    PrintEntries(capability, answer.output, answer.result, out);
    return kExitOk;
}

}  // namespace host
