// The receiving end of the private escapes. Every handler checks the sizes
// it was given before it reads or writes a byte of the caller's buffers.
#include "escape.h"

#include <cstring>

#include "ddihook.h"
#include "devicemodelmgrps.h"
#include "devmodehandler.h"
#include "documentinfo.h"
#include "handoverfile.h"
#include "jobinforecord.h"
#include "privatedevmode.h"
#include "win/gdi.h"
#include "win/littleendian.h"

namespace Kvpf {

namespace {

// As a ULONG this is 0xFFFFFFFF, distinct from the 0 that DoEscape gives for an unknown code and
// from the sizes the queries answer.
constexpr ULONG kRefused = static_cast<ULONG>(-1);

// The private codes of the base; 'FPDo' is answered by the PostScript side.
constexpr DWORD kBaseCodes[] = {kEscapeSettings, kEscapeJobData, kEscapeQuery, kEscapeAnnounce, kEscapeStreamFile,
                                0};
// The closing 0 ends the list for IsInList, so 0 itself can never be a listed code.
constexpr DWORD kPostScriptCodes[] = {kEscapeInjectionText, 0};

// The caller sends one of these as the first DWORD of a query, so the numbers must match on both
// sides.
enum QueryCode : DWORD {
    kQueryHandshake = 2,
    kQueryDevmode = 3,
    kQueryDevmodeWithCore = 4,
    kQueryOemData = 5,
    kQueryStartDocSeen = 6,
};

// The bytes an escape carried.
std::span<const BYTE> InputBytes(const void* input, ULONG inputSize)
{
    return {static_cast<const BYTE*>(input), inputSize};
}

COemPDEVPS* PdevOfSurface(SURFOBJ* surface)
{
    return PdevOf(DevobjOf(surface));
}

// The 8-byte answer of the handshake and start-of-document queries.
ULONG AnswerFlag(DWORD value, ULONG outputSize, void* output)
{
    if (output == nullptr || outputSize != 8) return kRefused;
    // The value fills the first four of the eight bytes; the other four stay as the caller had
    // them.
    std::memcpy(output, &value, sizeof(value));
    return 8;
}

// 'FPDm' 3 and 4: the public devmode with the core's private part and the
// plug-in's private block behind it.
ULONG AnswerDevmodeCopy(PDEVOBJ devobj, COemPDEVPS& pdev, DWORD code, ULONG outputSize, void* output)
{
    const DEVMODEW* devmode = devobj->pPublicDM;
    if (devmode == nullptr) return kRefused;
    const auto* publicBytes = reinterpret_cast<const BYTE*>(devmode);
    const DWORD e = devmode->dmSize;
    const DWORD x = devmode->dmDriverExtra;
    // The length l is how much of the driver extra is copied, e being the public part and x the
    // whole extra. It is read from a 16-bit field at offset 8 or 114 of the extra, and the tests
    // on x keep that read inside it. With a smaller extra l stays 0 and only the public part is
    // answered.
    DWORD l = 0;
    if (code == kQueryDevmode && x > 10)
        l = win::LoadLe16({publicBytes, e + x}, e + 8);
    else if (code == kQueryDevmodeWithCore && x > 116)
        l = win::LoadLe16({publicBytes, e + x}, e + 114);
    // The core's part the devmode claims must lie inside its driver extra.
    if (l > x) return kRefused;

    // The device's own private block goes before the one attached to the devmode.
    const void* block = pdev.privateDevmode_ != nullptr ? pdev.privateDevmode_ : devobj->pOEMDM;
    DWORD n = 0;
    if (block != nullptr) {
        // The block's first DWORD is its size in bytes, which the tests below check before it is
        // used as a copy length.
        n = win::LoadLe32({static_cast<const BYTE*>(block), sizeof(DWORD)});
        // A block inside the devmode must end inside it; a block of its own
        // must carry a header that agrees with its size.
        const DWORD inside = OemBlockBytesInside(devmode, block);
        // A nonzero count means that the block lies within the devmode, with that many bytes left
        // to its end.
        if (inside != 0) {
            if (n > inside) return kRefused;
        } else if (n != 0 &&
                   (n < kOemDevmodeHeaderSize || win::LoadLe32({static_cast<const BYTE*>(block), kOemDevmodeHeaderSize},
                                                               offsetof(OemPrivateDevmode, sizeCopy)) != n)) {
            return kRefused;
        }
    }
    // Added in 64 bits so that a large n cannot wrap the sum, and the limit below keeps the answer
    // apart from kRefused.
    const std::uint64_t needed = static_cast<std::uint64_t>(e) + l + n;
    if (needed > 0x7FFFFFFF) return kRefused;
    // The size needed is answered whether or not anything is copied. With e 220, l 100 and n 500
    // the answer is 820; a buffer of 800 bytes is left untouched, and the caller can ask again
    // with a larger one.
    if (output != nullptr && outputSize >= needed) {
        auto* out = static_cast<BYTE*>(output);
        std::memcpy(out, publicBytes, e + l);
        if (n != 0) std::memcpy(out + e + l, block, n);
    }
    return static_cast<ULONG>(needed);
}

}  // namespace

ULONG CEscapeBase::DoEscape(SURFOBJ* surface, ULONG escape, ULONG inputSize, PVOID input, ULONG outputSize,
                            PVOID output)
{
    // Surface, device object and device data are all checked here, which is why the handlers use
    // them without a test of their own.
    if (surface == nullptr || DevobjOf(surface) == nullptr || PdevOfSurface(surface) == nullptr) return 0;
    switch (escape) {
    case QUERYESCSUPPORT:
        return IsEscapeSupported(inputSize, input);
    case kEscapeSettings:
        return OnSettingsEscape(surface, inputSize, input);
    case kEscapeJobData:
        return OnJobData(surface, inputSize, input);
    case kEscapeQuery:
        return OnQuery(surface, inputSize, input, outputSize, output);
    case kEscapeAnnounce:
        return OnAnnounce(surface, inputSize, input);
    case kEscapeStreamFile:
        return OnOpenStreamFile(surface, inputSize, input);
    case kEscapeInjectionText:
        return OnInjectionText(surface, inputSize, input);
    default:
        return 0;
    }
}

ULONG CEscapeBase::IsEscapeSupported(ULONG inputSize, const void* input)
{
    // A question too short to hold a code is answered as not supported, not as refused.
    if (input == nullptr || inputSize < sizeof(DWORD)) return 0;
    return IsInList(kBaseCodes, win::LoadLe32(InputBytes(input, inputSize))) != 0 ? 1 : 0;
}

ULONG CEscapeBase::OnSettingsEscape(SURFOBJ* surface, ULONG inputSize, const void* input)
{
    if (input == nullptr || inputSize < sizeof(DWORD)) return kRefused;
    DocumentInfoPS* document = PdevOfSurface(surface)->GetDocumentInfo();
    // A record of another kind, or one that does not read whole, is refused
    // and the caller told so.
    if (win::LoadLe32(InputBytes(input, inputSize)) != kSerializedRecordMagic) return kRefused;
    // Without a document there is nowhere to keep the settings, so a record of the right kind is
    // accepted and dropped.
    if (document == nullptr) return 1;
    JobInfoRecord& record = document->jobSettings.record;
    // The record needs its storage before the deserializer fills it; the leading magic is stepped
    // over.
    if (!record.data) JobInfoCreate(record);
    return JobInfoDeserialize(record, static_cast<const BYTE*>(input) + sizeof(DWORD), inputSize - sizeof(DWORD))
               ? 1
               : kRefused;
}

ULONG CEscapeBase::OnJobData(SURFOBJ* surface, ULONG inputSize, const void* input)
{
    // An empty block may come without a pointer, but a size without one is refused.
    if (input == nullptr && inputSize != 0) return kRefused;
    COemPDEVPS* pdev = PdevOfSurface(surface);
    // While a stream file is pending for a job the UI plug-in created, the block is the file's
    // content and is not parsed as job data.
    if (pdev->uiCreatedJob_ != 0 && pdev->pendingStreamFile_) {
        if (inputSize != 0 && pdev->pendingStreamFile_->Write(input, inputSize) != inputSize) return kRefused;
        // The file gets the job's name only now that it is whole.
        const bool kept = pdev->pendingStreamFile_->Commit();
        // The writer is let go whether or not the commit succeeded, so one block completes the
        // file and the next goes to the document.
        pdev->pendingStreamFile_.reset();
        return kept ? 1 : kRefused;
    }
    DocumentInfoPS* document = pdev->GetDocumentInfo();
    if (document == nullptr) return 1;
    const std::int32_t taken =
        document->ParseJobData(pdev->GetSettingsAccessor(), inputSize, static_cast<const BYTE*>(input), surface);
    // The sign is tested before the cast, since -1 would turn into 0xFFFFFFFF. A block taken only
    // in part is refused.
    return taken >= 0 && static_cast<ULONG>(taken) == inputSize ? 1 : kRefused;
}

ULONG CEscapeBase::OnQuery(SURFOBJ* surface, ULONG inputSize, const void* input, ULONG outputSize, void* output)
{
    if (input == nullptr || inputSize != 8) return kRefused;
    PDEVOBJ devobj = DevobjOf(surface);
    COemPDEVPS* pdev = PdevOf(devobj);
    switch (win::LoadLe32(InputBytes(input, inputSize))) {
    case kQueryHandshake:
        return AnswerFlag(pdev->announcement_ == kAnnounceHeard ? 2 : 0, outputSize, output);
    case kQueryDevmode:
    case kQueryDevmodeWithCore:
        return AnswerDevmodeCopy(devobj, *pdev, win::LoadLe32(InputBytes(input, inputSize)), outputSize, output);
    case kQueryOemData: {
        DocumentInfoPS* document = pdev->GetDocumentInfo();
        if (document == nullptr) return kRefused;
        const std::vector<BYTE>& data = document->jobSettings.oemData;
        // The bytes are copied only when all of them fit, but the size is always answered, so a
        // call without a buffer serves to ask for it; 0 means that no data was received.
        if (output != nullptr && outputSize >= data.size() && !data.empty())
            std::memcpy(output, data.data(), data.size());
        return static_cast<ULONG>(data.size());
    }
    case kQueryStartDocSeen: {
        // Both states count as seen; kAnnounceHeard does not, and is what the handshake query
        // reports as 2.
        const bool seen = pdev->announcement_ == kAnnounceProcessed || pdev->announcement_ == kAnnounceNotHeard;
        return AnswerFlag(seen ? 1 : 0, outputSize, output);
    }
    default:
        return kRefused;
    }
}

ULONG CEscapeBase::OnAnnounce(SURFOBJ* surface, ULONG inputSize, const void* input)
{
    if (input == nullptr || inputSize < 8 || win::LoadLe32(InputBytes(input, inputSize)) != 1) return kRefused;
    // From here on the handshake query answers 2, until the state is changed again.
    PdevOfSurface(surface)->announcement_ = kAnnounceHeard;
    return 1;
}

ULONG CEscapeBase::OnOpenStreamFile(SURFOBJ* surface, ULONG inputSize, const void* input)
{
    COemPDEVPS* pdev = PdevOfSurface(surface);
    // Outside a job created by the UI plug-in, or without a name, the call succeeds and opens
    // nothing.
    if (pdev->uiCreatedJob_ == 0 || inputSize == 0 || input == nullptr) return 1;
    // Only the job's own file name, as both plug-ins make it: a name with a
    // folder, a link or anything else never chooses where a file is written.
    if (inputSize % sizeof(WCHAR) != 0) return kRefused;
    // The bytes are copied into a string of its own, so the caller's buffer need not be aligned
    // for wide characters.
    std::u16string name(inputSize / sizeof(WCHAR), u'\0');
    std::memcpy(name.data(), input, inputSize);
    const std::size_t end = name.find(u'\0');
    // The name must carry its own NUL; anything behind the first one is cut off before the name is
    // checked.
    if (end == std::u16string::npos) return kRefused;
    name.resize(end);
    if (!IsHandOverFileName(name)) return kRefused;

    std::u16string folder;
    if (!GetHandOverFolder(folder)) return 1;
    auto writer = std::make_unique<CHandOverFileWriter>();
    // Only a writer that opened is kept, and OnJobData then writes the next block to it.
    if (writer->Open(folder + name, CKvFile::kWrite)) pdev->pendingStreamFile_ = std::move(writer);
    return 1;
}

int CEscapeBase::IsInList(const DWORD* codes, DWORD code)
{
    // A null list counts as empty.
    for (; codes != nullptr && *codes != 0; ++codes)
        if (*codes == code) return 1;
    return 0;
}

ULONG CEscapePS::IsEscapeSupported(ULONG inputSize, const void* input)
{
    // The PostScript codes are tried first and the base list answers for the rest, so both sets
    // are reported as supported.
    if (input != nullptr && inputSize >= sizeof(DWORD) &&
        IsInList(kPostScriptCodes, win::LoadLe32(InputBytes(input, inputSize))) != 0)
        return 1;
    return CEscapeBase::IsEscapeSupported(inputSize, input);
}

ULONG CEscapePS::OnInjectionText(SURFOBJ* surface, ULONG inputSize, const void* input)
{
    if (input == nullptr || inputSize < sizeof(EscapeChunkHeader)) return kRefused;
    EscapeChunkHeader header{};
    // The header is copied out because the caller's buffer may not be aligned for it.
    std::memcpy(&header, input, sizeof(header));
    const char* text = static_cast<const char*>(input) + sizeof(header);
    const std::size_t room = inputSize - sizeof(header);
    // The search stops at the end of the input. With 6 bytes of room, "abcde" and its NUL give 5
    // and pass; six characters without a NUL give 6 and are refused, as is a header with nothing
    // behind it.
    const std::size_t length = strnlen(text, room);
    // The text must end inside what was sent.
    if (length == room) return kRefused;

    COemPDEVPS* pdev = PdevOfSurface(surface);
    std::string* target = nullptr;
    switch (header.injectionIndex) {
    case PSINJECT_SHOWPAGE:
        target = &pdev->showPageText_;
        break;
    case PSINJECT_ENDPAGESETUP:
        target = &pdev->endPageSetupText_;
        break;
    case PSINJECT_ENDSETUP:
        target = &pdev->endSetupText_;
        break;
    default:
        // An index with no text to collect for is accepted, and its text is dropped.
        return 1;
    }
    // A chunk with continuation 0 starts the text afresh and the others add to it: "ab" with 0 and
    // then "cd" with 1 leave "abcd". Chunks must therefore arrive in order.
    if (header.continuation == 0) target->clear();
    target->append(text, length);
    return 1;
}

}  // namespace Kvpf
