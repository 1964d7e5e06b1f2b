/*
 * Stands in for a rendering driver that draws nothing: it writes the calls it receives to the
 * printer as lines of readable text and answers the plug-in's escapes from fixed values and a
 * script. Page and document calls become lines straight away, while an escape is first answered,
 * then described to the driver's notes and to the job. Lines made before a document starts wait in
 * a queue, which the start of the document empties into the job behind its own heading lines. One
 * flag, cleared by a failed write, decides what the page and document calls return.
 */
#include "host/coredriver/pclrenderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "machine/machine.h"
#include "win/littleendian.h"
#include "win/spooler.h"

namespace host::coredriver {
namespace {

constexpr DWORD kAnnounce = 0x4650446C;  // 'FPDl'
constexpr DWORD kJobData = 0x4650446A;   // 'FPDj'
constexpr DWORD kOverlayRequest = 0x5001;
constexpr DWORD kWatermarkBracket = 0x5003;
constexpr DWORD kOverlayOffset = 0x5004;
constexpr DWORD kRendererBlock = 0x5006;
constexpr DWORD kHeaderFooterRecord = 0x5007;
constexpr DWORD kOverlayDrawing = 0x5008;
constexpr DWORD kPageNumber = 0x500D;
constexpr DWORD kJobQuery = 0x5028;
constexpr DWORD kFormJob = 0x502B;
constexpr DWORD kMarkingData = 0x502E;
constexpr DWORD kJobId = 0x5043;
constexpr DWORD kOverlayPage = 0x5044;

constexpr std::size_t kHeaderFooterRecordSize = 768;
constexpr std::size_t kJobQuerySize = 12;
constexpr std::size_t kOverlayRequestSize = 44;
// The renderer's own security-marking data, handed out by 0x502E.
constexpr char kRendererMarks[] = "marks-v1";

// An A4 sheet at 600 dpi, printable to its edges.
constexpr machine::PrinterSurface kA4At600{600, 600, 4961, 7016, 0, 0, 4961, 7016, 1};

// Null or short input reads as 0, so a caller cannot tell a missing number from a zero one: a
// 3-byte input gives 0 as well.
std::int32_t Int32At(const void* input, DWORD size, DWORD offset)
{
    if (input == nullptr || size < offset + sizeof(std::int32_t)) return 0;
    return static_cast<std::int32_t>(win::LoadLe32({static_cast<const BYTE*>(input), size}, offset));
}

// Writes the value at the start of the output; false without room.
template <typename T>
bool Answer(void* output, DWORD outputSize, const T& value)
{
    // Copies the value's raw bytes, so the type passed in fixes the size of the answer; callers
    // spell out std::int32_t or an array of DWORD for that reason. Without room the output stays
    // untouched.
    if (output == nullptr || outputSize < sizeof value) return false;
    std::memcpy(output, &value, sizeof value);
    return true;
}

class PclRendererDevice final : public machine::PrinterDevice {
public:
    PclRendererDevice(PostScriptCoreDriver& driver, const PclRendererScript& script, HANDLE printer,
                      const DEVMODEW* devmode)
        : driver_(driver), script_(script), printer_(printer)
    {
        KeepDevmode(devmode);
    }

    // The surface is the same whatever the devmode asks; the job query and the overlay areas
    // answer from the same constant, so that they agree with it.
    machine::PrinterSurface Surface() const override { return kA4At600; }

    bool StartDoc(const std::u16string& documentName, DWORD jobId) override
    {
        // The flag has to be set before the first Line call below, or the heading lines would join
        // the queue instead of the job.
        jobId_ = jobId;
        started_ = true;
        pages_ = 0;
        // What came before the job existed goes first.
        std::vector<std::string> early;
        // Taking the queue out leaves it empty, so a second document on this device does not
        // repeat these lines.
        early.swap(pending_);
        Line("PDL " + script_.pdl);
        Line("document \"" + machine::ToUtf8(documentName) + "\" job " + std::to_string(jobId));
        for (std::string& line : early) Line(std::move(line));
        // A failed write clears this flag and nothing sets it again, so later page and document
        // calls return false too.
        return writable_;
    }
    bool StartPage() override
    {
        ++pages_;
        Line("page " + std::to_string(pages_));
        return writable_;
    }
    bool SendPage() override
    {
        Line("end of page " + std::to_string(pages_));
        return writable_;
    }
    bool EndDoc(bool aborted) override
    {
        // Written while the job still counts as started; afterwards lines are queued for the next
        // StartDoc.
        Line(aborted ? "document aborted" : "end of document");
        started_ = false;
        return writable_;
    }
    bool Reset(const DEVMODEW* devmode) override
    {
        // A null devmode keeps the one held before.
        KeepDevmode(devmode);
        Line("reset");
        return true;
    }

    int Escape(DWORD escape, const void* input, DWORD inputSize, void* output, DWORD outputSize) override
    {
        // A refused escape gets -1 without reaching Answered, so neither its output nor the
        // overlay page state changes.
        const bool refused = std::find(script_.refusedEscapes.begin(), script_.refusedEscapes.end(), escape) !=
                             script_.refusedEscapes.end();
        std::string detail;
        const int answer = refused ? -1 : Answered(escape, input, inputSize, output, outputSize, detail);
        std::string line;
        if ((escape >> 8) == kPrivateEscapePrefix) {
            // Described after the answer, so the output buffer already holds what was filled in.
            line = DescribePrivateEscape(escape, input, inputSize, output, outputSize, answer);
        } else {
            line = EscapeName(escape);
            // Four bytes or more show their first number, exactly two show a WORD, and other sizes
            // show none. An accepted 0x5044 with the 4-byte number 1 reads "0x5044 {1}, 4 bytes ->
            // 1".
            if (inputSize >= sizeof(std::int32_t))
                line += " {" + std::to_string(Int32At(input, inputSize, 0)) + "}";
            else if (inputSize == sizeof(WORD))
                line += " {" + std::to_string(win::LoadLe16({static_cast<const BYTE*>(input), inputSize})) + "}";
            line += ", " + std::to_string(inputSize) + " bytes -> " + std::to_string(answer) + detail;
        }
        driver_.NoteEscape(printer_, line);
        Line("escape " + line);
        if (escape == kJobData && answer > 0)
            for (const JobDataRecordSize& record : JobDataRecords(input, inputSize))
                Line("  record " + EscapeName(static_cast<DWORD>(record.tag)) + " " + std::to_string(record.length) +
                     " bytes");
        return answer;
    }

private:
    void KeepDevmode(const DEVMODEW* devmode)
    {
        if (devmode == nullptr) return;
        const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
        // The copy takes in the private part behind the public one, so both size fields must be
        // right in the devmode given.
        devmode_.assign(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
    }

    // A line of the job; before the job exists it waits for StartDoc.
    void Line(std::string line)
    {
        if (!started_) {
            pending_.push_back(std::move(line));
            return;
        }
        line += "\r\n";
        DWORD written = 0;
        // A short write counts as a failure. Only the first failure is noted, though later lines
        // are still tried.
        if (!WritePrinter(printer_, line.data(), static_cast<DWORD>(line.size()), &written) || written != line.size()) {
            if (writable_) driver_.Note("WritePrinter of the renderer failed: " + std::to_string(GetLastError()));
            writable_ = false;
        }
    }

    int Answered(DWORD escape, const void* input, DWORD inputSize, void* output, DWORD outputSize,
                 std::string& detail)
    {
        // A positive result means answered, 0 not supported, and -1 bad input or too little room.
        switch (escape) {
        case kAnnounce:
        case kJobData:
        case kFormJob:
        case kOverlayDrawing:
        case kOverlayOffset: return 1;
        case kRenderQueryEscape: return RenderQuery(Int32At(input, inputSize, 0), output, outputSize);
        case kJobQuery: {
            const std::array<std::int32_t, 3> job{1, kA4At600.dpiX, 0};
            if (output == nullptr || outputSize < kJobQuerySize) return -1;
            std::memcpy(output, job.data(), kJobQuerySize);
            return 1;
        }
        case kMarkingData: {
            if (inputSize < sizeof(WORD)) return -1;
            // Leaves out the closing null, so the size is 8. A first input byte of 0 asks for this
            // size, any other value for the bytes themselves.
            const DWORD size = sizeof kRendererMarks - 1;
            if (static_cast<const BYTE*>(input)[0] == 0) return Answer(output, outputSize, size) ? 1 : -1;
            if (output == nullptr || outputSize < size) return -1;
            std::memcpy(output, kRendererMarks, size);
            return 1;
        }
        case kHeaderFooterRecord: return inputSize == kHeaderFooterRecordSize ? 1 : -1;
        case kWatermarkBracket: return Answer(output, outputSize, std::int32_t{1}) ? 1 : -1;
        case kOverlayPage:
            // Kept until the next such escape; while it is set, OverlayRequest answers 0.
            overlayPageOpen_ = Int32At(input, inputSize, 0) != 0;
            return 1;
        case kOverlayRequest: return OverlayRequest(Int32At(input, inputSize, 0), output, outputSize, detail);
        case kPageNumber: return Answer(output, outputSize, std::int32_t{pages_}) ? 1 : -1;
        case kJobId: return Answer(output, outputSize, jobId_) ? 1 : -1;
        case kRendererBlock:
        default: return 0;
        }
    }

    int RenderQuery(std::int32_t request, void* output, DWORD outputSize)
    {
        switch (request) {
        case 2: return Answer(output, outputSize, std::array<DWORD, 2>{1, 0}) ? 1 : -1;
        case 6: return Answer(output, outputSize, std::array<DWORD, 2>{started_ ? 1u : 0u, 0}) ? 1 : -1;
        case 3: {
            const auto size = static_cast<int>(devmode_.size());
            // Null output asks for the size, so a caller can make room and ask again. Without a
            // devmode the size is 0.
            if (output == nullptr) return size;
            if (outputSize < devmode_.size()) return -1;
            std::memcpy(output, devmode_.data(), devmode_.size());
            return size;
        }
        default: return 0;
        }
    }

    int OverlayRequest(std::int32_t pass, void* output, DWORD outputSize, std::string& detail)
    {
        // An overlay page asks for no overlays of its own.
        if (overlayPageOpen_) return 0;
        const auto scripted = script_.overlay.find(pass);
        if (scripted == script_.overlay.end()) return 0;
        if (output == nullptr || outputSize < kOverlayRequestSize) return -1;
        const OverlayFlags& flags = scripted->second;
        const std::int32_t area[4] = {0, 0, kA4At600.printableWidth, kA4At600.printableHeight};
        auto* bytes = static_cast<BYTE*>(output);
        // The flags come first, then the same area twice: 12 + 16 = 28 and 28 + 16 = 44, the full
        // request size. Clearing first leaves no stale bytes.
        std::memset(bytes, 0, kOverlayRequestSize);
        std::memcpy(bytes, flags.data(), sizeof flags);
        std::memcpy(bytes + 12, area, sizeof area);
        std::memcpy(bytes + 28, area, sizeof area);
        detail = " {" + std::to_string(flags[0]) + "," + std::to_string(flags[1]) + "," + std::to_string(flags[2]) + "}";
        return 1;
    }

    PostScriptCoreDriver& driver_;
    // Borrowed, like the driver above, so both must outlive the device.
    const PclRendererScript& script_;
    HANDLE printer_;
    std::vector<BYTE> devmode_;
    std::vector<std::string> pending_;
    bool started_ = false;
    bool writable_ = true;
    bool overlayPageOpen_ = false;
    DWORD jobId_ = 0;
    std::int32_t pages_ = 0;
};

}  // namespace

std::string EscapeName(DWORD escape)
{
    // Unpacks the letters from the high byte down: 0x4650446C becomes 'FPDl', quotes included,
    // while 0x5001 stays a hexadecimal number.
    if ((escape >> 8) == kPrivateEscapePrefix) {
        std::string text = "'";
        for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((escape >> shift) & 0xFF);
        return text + "'";
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(escape));
    return text;
}

std::unique_ptr<machine::PrinterDevice> UnidrvCoreDriver::Open(HANDLE printer, const std::u16string&,
                                                               const DEVMODEW* devmode)
{
    // The device refers back to this driver and its script, so it must be destroyed before them.
    return std::make_unique<PclRendererDevice>(*this, script_, printer, devmode);
}

}  // namespace host::coredriver
