// show-devmode: a devmode file as the plug-ins see it: the private block's
// header, every value of the block read through the devmode accessor (no
// settings model), and the public devmode's fields.
#include <cstdio>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "devmodehandler.h"
#include "dmliteaccess.h"
#include "host/commands.h"
#include "host/delayed_print.h"
#include "host/devmode_file.h"
#include "host/host_error.h"
#include "host/printer_handle.h"
#include "host/utf8_text.h"
#include "privatedevmode.h"
#include "spooler/printercontext.h"
#include "support/debuglog.h"

namespace host {
namespace {

// One line in the debug log's dump format.
template <typename Value>
void Line(std::ostream& out, const char* name, Value value)
{
    // The value is turned into text first, so numbers and strings take the same path into the
    // log's field writer. A stream prints a byte-sized value as a character, so a field meant as a
    // number is widened by the caller, as int{...} does.
    std::ostringstream text;
    text << value;
    Kvpf::WriteLogField(out, name, text.str());
}

std::string Hex(DWORD value)
{
    // "0x" and eight digits take 10 characters and the terminating null, so 16 are enough for any
    // DWORD.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

}  // namespace

int RunShowDevmode(const Arguments& args, std::ostream& out)
{
    CheckPrinterName(args[0]);
    std::vector<BYTE> bytes = ReadDevmodeFile(args[1]);
    // The handle has to stay open until the end: the context and the accessor below are both given
    // it.
    win::ScopedPrinter printer = OpenPrinterOrThrow(args[0], PRINTER_ACCESS_USE);
    std::unique_ptr<Kvpf::CPrinterContext> context = Kvpf::CPrinterContext::Bind(printer.get());
    if (!context || context->Description() == nullptr)
        throw HostError(ShownText(args[0]) + " has no device description");
    // The host's devmodes are the PostScript core's.
    context->SetCore(Kvpf::CoreKind::PostScript);
    // devmode and block point into bytes, so the vector must not be resized or released while
    // either is used.
    auto* devmode = reinterpret_cast<DEVMODEW*>(bytes.data());
    Kvpf::OemPrivateDevmode* block =
        Kvpf::GetOemPrivateDevmode(devmode, Kvpf::StoredKindOf(context->Core()));

    out << "<PrivateDevmodeHeader>\n";
    if (block == nullptr) {
        out << "no plug-in block (no \"KVPF\" block behind the core's data)\n";
    } else {
        Line(out, "size", block->size);
        Line(out, "signature", Hex(block->signature));
        Line(out, "version", Hex(block->version));
        Line(out, "sizeCopy", block->sizeCopy);
        Line(out, "signatureCopy", Hex(block->signatureCopy));
        Line(out, "versionCopy", Hex(block->versionCopy));
        Line(out, "initialDefaultsPending", int{block->initialDefaultsPending});
        Line(out, "usMeasure", int{block->usMeasure});
        const auto* start = reinterpret_cast<const BYTE*>(block);
        // The bytes from the block's start to the end of the file's data, whatever size the
        // block's own header gives: with 1000 bytes read and the block at offset 300, this is 700.
        const DWORD inside = static_cast<DWORD>(bytes.data() + bytes.size() - start);

        Kvpf::CDMLiteAccess lite(printer.get(), *context, devmode, block, nullptr);
        lite.LoadFeatureDataCache();
        // The constructor was not told how many bytes the block may span; this call passes the
        // count worked out from the file.
        lite.Rebind(devmode, block, inside);
        out << "<PrivateValues>\n";
        // A value that cannot be read still gets its line, so the listing shows every record. The
        // protected test comes before TimeNote, so a masked value gets no note that could tell
        // something of it.
        for (const Kvpf::FeatureDataRecord& record : lite.DevmodeList()) {
            std::string value;
            if (lite.GetOptionValue(record.keyword, value) != S_OK)
                value = "(no value)";
            else if (Kvpf::IsProtectedFeature(*context->Description(), record.keyword))
                value = "****";
            else
                value += TimeNote(record.keyword, value);
            Line(out, record.keyword.c_str(), value);
        }
    }
    // Runs without a plug-in block too, since the public fields do not depend on one.
    Kvpf::DumpPublicDevmode(out, devmode);
    return kExitOk;
}

}  // namespace host
