/*
 * Turns a devmode from outside into bytes the plug-in's settings can be read from, and collects a
 * sentence for what could not be taken over. TakeGivenDevmode has the core read the bytes and lays
 * them out anew if that fails; FindBlock then judges what lies behind the core's data, and an
 * unusable block is dropped before the public fields are validated. The order matters, because
 * FindBlock looks at dmSize plus the core's size, where a block lies only once the core's part is
 * in place. One byte vector passes through all steps and may be replaced on the way.
 */
#include "host/given_devmode.h"

#include <span>

#include "devmodehandler.h"
#include "host/coredriver/corepublicdevmode.h"
#include "host/devmode_file.h"
#include "host/utf8_text.h"
#include "machine/printcore.h"
#include "oemblockheader.h"
#include "privatedevmode.h"

namespace host {
namespace {

// Always eight digits, the highest first, so two versions in one note line up: 0x501 is written as
// 0x00000501.
std::string Hex(DWORD value)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
    return text;
}

// Ends the notes that go with Block::None; it brings its own colon, so it is appended directly.
const char* const kDefaultsTaken = ": the plug-in's settings start from their defaults";

// What the bytes behind the core's data are, as the plug-in's merge finds
// its block there; a note says why a block cannot be used.
GivenDevmode::Block FindBlock(HANDLE printer, IPrintCoreHelperPS* core, const std::vector<BYTE>& devmode,
                              std::vector<std::string>& notes)
{
    const auto* given = reinterpret_cast<const DEVMODEW*>(devmode.data());
    const std::size_t coreSize = machine::CoreDevmodeSize(core);
    const std::size_t extra = given->dmDriverExtra;
    // No note is made here, as having no block is no fault of the devmode. The return also keeps
    // the unsigned subtraction below from wrapping.
    if (extra <= coreSize) return GivenDevmode::Block::None;
    const std::size_t behind = extra - coreSize;
    // The caller must give a vector that really holds dmSize + dmDriverExtra bytes. With a dmSize
    // of 220, a core size of 600 and a dmDriverExtra of 1000, the span is the 400 bytes from
    // offset 820.
    const std::span<const BYTE> block(devmode.data() + given->dmSize + coreSize, behind);
    Kvpf::OemBlockHeader header;
    if (!Kvpf::ReadOemBlockHeader(block, header)) {
        notes.push_back("the " + std::to_string(behind) + " bytes behind the core driver's data hold no plug-in block" +
                        kDefaultsTaken);
        return GivenDevmode::Block::None;
    }
    const DWORD signature = header.signature;
    if (signature != Kvpf::kOemDevmodeSignature) {
        // Named as a four-character code, its first character the highest byte.
        const std::string tag{static_cast<char>(signature >> 24), static_cast<char>((signature >> 16) & 0xFF),
                              static_cast<char>((signature >> 8) & 0xFF), static_cast<char>(signature & 0xFF)};
        notes.push_back("the private block behind the core driver's data is another plug-in's (signature " +
                        ShownText(tag) + "), not this driver's plug-in's" + kDefaultsTaken);
        return GivenDevmode::Block::None;
    }
    const DWORD size = header.size;
    // The size must at least cover the header itself and agree with its copy; the later comparison
    // with the bytes present relies on it.
    if (size < header.HeaderSize() || header.sizeCopy != size) {
        notes.push_back("the plug-in's block has a damaged size field (" + std::to_string(size) + " bytes" +
                        (header.copied ? ", its copy " + std::to_string(header.sizeCopy) : std::string()) + ")" +
                        kDefaultsTaken);
        return GivenDevmode::Block::None;
    }
    // Only a block longer than the room is refused: with 400 bytes behind the core's data, a size
    // of 300 passes and one of 500 does not.
    if (size > behind) {
        notes.push_back("the plug-in's block is cut short: its header gives " + std::to_string(size) +
                        " bytes, and dmDriverExtra leaves " + std::to_string(behind) +
                        " behind the core driver's data" + kDefaultsTaken);
        return GivenDevmode::Block::None;
    }
    const DWORD version = header.version;
    const DWORD driverVersion = Kvpf::CDevmodeHandler::GetDriverVersion();
    // All three must hold before the layout is even asked about; a matching version in a header
    // without the copy still counts as another version. Neither result here adds a note.
    if (header.copied && version == header.effectiveVersion && version == driverVersion)
        return HasOtherLayout(printer, devmode) ? GivenDevmode::Block::OtherLayout : GivenDevmode::Block::Current;
    // Unlike the cases above, this one keeps the block for the conversion. CarriesValues changes
    // only the wording, not the answer.
    notes.push_back("the plug-in's block is of another driver version or header (version " + Hex(version) +
                    ", this driver's " + Hex(driverVersion) + "): " +
                    (header.CarriesValues()
                         ? "its settings are what the plug-in's conversion carries over, the others their defaults"
                         : "the plug-in's conversion carries none of its settings over, every one takes its default"));
    return GivenDevmode::Block::OtherVersion;
}

}  // namespace

GivenDevmode TakeGivenDevmode(HANDLE printer, IPrintCoreHelperPS* core, std::vector<BYTE> devmode)
{
    GivenDevmode taken;
    // Points into the vector's buffer, so it must not be used once devmode is assigned a new
    // layout below.
    auto* given = reinterpret_cast<DEVMODEW*>(devmode.data());
    if (ReadCoreOptions(core, given, static_cast<DWORD>(devmode.size())).empty()) {
        // The core's data cannot be read: the core lays the devmode out
        // again with its data at the defaults, which then follow the public
        // fields the devmode marks; the bytes behind the core's data stay
        // where the block's size field says they lie.
        const std::size_t coreSize = machine::CoreDevmodeSize(core);
        const bool publicOnly = given->dmDriverExtra == 0;
        // FindBlock stays silent when nothing lies behind the core's data, so in that case this
        // note speaks for the plug-in's settings as well.
        taken.notes.push_back(
            std::string(publicOnly ? "it holds only the public part (dmDriverExtra 0), no core driver's data"
                                   : "the core driver's data in it cannot be read") +
            ": the core's settings start from their defaults and the public fields it marks" +
            (given->dmDriverExtra > coreSize ? "" : ", and the plug-in's settings from theirs"));
        // Copied out before devmode is replaced. The smaller of the two sizes keeps the start
        // inside the vector: with a core size of 600 and a dmDriverExtra of 200 it falls on the
        // end, and the copy is empty.
        const std::vector<BYTE> behind(devmode.begin() + given->dmSize + std::min<std::size_t>(coreSize, given->dmDriverExtra),
                                       devmode.end());
        devmode = WithPluginBlock(core, devmode, behind.empty() ? nullptr : behind.data(),
                                  static_cast<DWORD>(behind.size()));
    }
    taken.block = FindBlock(printer, core, devmode, taken.notes);
    // A block that cannot be used is removed here, so that no later reader takes it for the
    // plug-in's.
    if (taken.block == GivenDevmode::Block::None) devmode = WithPluginBlock(core, devmode, nullptr, 0);
    // The address is taken afresh from devmode, whose buffer may have changed twice by now.
    const std::vector<std::string> fields = TakeApplicationDevmode(
        printer, core, reinterpret_cast<DEVMODEW*>(devmode.data()), static_cast<DWORD>(devmode.size()));
    taken.notes.insert(taken.notes.end(), fields.begin(), fields.end());
    taken.bytes = std::move(devmode);
    return taken;
}

}  // namespace host
