/*
 * Checks and shortens text for job-control lines, and keeps a growable, zero-terminated byte
 * buffer. ValidatePjlString works in stages (empty, length only, cut, maximum, blank, minimum) and
 * the first failure decides the status. The buffer functions are separate from the checks and
 * expect InitCharBuffer before the first append.
 */
#include "pjlstring.h"

#include <cstring>
#include <stdexcept>

#include "win/nls.h"

namespace Kvpf {

namespace {

// The lead bytes of the ANSI code page, asked for once per text.
class LeadBytes {
public:
    LeadBytes() : codePage_(GetACP()) {}
    bool operator()(BYTE byte) const { return IsDBCSLeadByteEx(codePage_, byte) != FALSE; }

private:
    UINT codePage_;
};

}  // namespace

// Asks for the code page on every call; the loops below keep one LeadBytes object instead.
bool IsPjlLeadByte(BYTE byte)
{
    return LeadBytes()(byte);
}

std::uint32_t IsBlankPjlString(const char* text, std::uint32_t flags)
{
    if (text == nullptr || *text == 0) return 0;
    const bool doubleBytes = (flags & kPjlCheckSingleBytesOnly) == 0;
    const LeadBytes isLead;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        if (doubleBytes && isLead(*p)) {
            // Without this test the step of two bytes would jump over the terminating zero and
            // read past the text.
            if (p[1] == 0) return 0;
            if (p[0] != 0x81 || p[1] != 0x40) return 0;
            p += 2;
            continue;
        }
        if (*p != 0x20) return 0;
        ++p;
    }
    return kPjlBlank;
}

int ValidatePjlString(char* text, std::uint32_t flags, std::uint16_t minimum, std::uint16_t maximum,
                      std::uint16_t& status)
{
    // Stays at this value on success too, so the status means something only when 0 is returned.
    status = kPjlStringEmpty;
    if (text == nullptr || *text == 0) return 0;
    std::size_t length = std::strlen(text);
    // The cut, blank and minimum checks are all skipped here. A maximum of 0 refuses any text,
    // while the later length test takes 0 as no limit.
    if ((flags & kPjlCheckLengthOnly) != 0) {
        if (length <= maximum) return 1;
        status = kPjlStringTooLong;
        return 0;
    }
    if ((flags & kPjlCheckCut) != 0 && length > maximum) {
        length = maximum;
        if ((flags & kPjlCheckDoubleByteCut) != 0) {
            // Walk the kept bytes character by character: a lead byte as the
            // last kept byte would leave half a character, so it goes too.
            const LeadBytes isLead;
            std::size_t i = 0;
            while (i < length) {
                if (isLead(static_cast<BYTE>(text[i]))) {
                    // With maximum 4 and the bytes a, b, c, lead, trail, the walk meets the lead
                    // byte at i = 3, the last kept place, and length drops to 3.
                    if (i + 1 == length) {
                        length = i;
                        break;
                    }
                    i += 2;
                } else {
                    ++i;
                }
            }
        }
        text[length] = 0;
        // A maximum of 0, or of 1 with a lead byte in front, leaves nothing; the status is still
        // kPjlStringEmpty.
        if (length == 0) return 0;
    }
    if (maximum > 0 && length > maximum) {
        status = kPjlStringTooLong;
        return 0;
    }
    if ((flags & 0xFFFFu) != 0 && (flags & kPjlCheckRejectBlank) != 0 && IsBlankPjlString(text, flags) == kPjlBlank) {
        status = kPjlStringBlank;
        return 0;
    }
    // Counts bytes after any cut, so a text shortened to 3 fails a minimum of 4.
    if (minimum > 0 && length < minimum) {
        status = kPjlStringTooShort;
        return 0;
    }
    return 1;
}

void InitCharBuffer(std::unique_ptr<CharBuffer>& buffer)
{
    if (buffer) return;
    buffer = std::make_unique<CharBuffer>();
    buffer->capacity = 1024;
    buffer->bytes = std::make_unique<char[]>(buffer->capacity);
    buffer->bytes[0] = 0;
}

void AppendCharBuffer(std::unique_ptr<CharBuffer>& buffer, const char* bytes, std::uint32_t length)
{
    if (length == 0) return;
    if (!buffer) throw std::logic_error("AppendCharBuffer needs a created buffer");
    // The <= keeps a place for the zero byte: with 1000 of 1024 used, 23 bytes fit and 24 make it
    // grow.
    if (buffer->capacity - buffer->used <= length) {
        // Computed in 64 bits so it cannot wrap. From 1024, an append of 3000 gives 4096; from
        // 4096, a short append gives 5120 and doubling raises it to 8192.
        std::uint64_t grown = std::uint64_t{buffer->capacity} + (std::uint64_t{length} / 1024 + 1) * 1024;
        // Whole kilobytes, doubling where it can: a buffer that takes many
        // small appends (a watermark's tiles) is copied a few times, not at
        // every one.
        const std::uint64_t doubled = std::uint64_t{buffer->capacity} * 2;
        if (doubled > grown && doubled <= 0xFFFFFC00u) grown = doubled;
        // Thrown before anything changes, so the old contents survive.
        if (grown > 0xFFFFFFFFu) throw std::length_error("character buffer too large");
        auto bigger = std::make_unique<char[]>(static_cast<std::size_t>(grown));
        std::memcpy(bigger.get(), buffer->bytes.get(), buffer->used);
        // Releases the old block, so the bytes to append must not lie inside this buffer.
        buffer->bytes = std::move(bigger);
        buffer->capacity = static_cast<std::uint32_t>(grown);
    }
    std::memcpy(buffer->bytes.get() + buffer->used, bytes, length);
    buffer->used += length;
    buffer->bytes[buffer->used] = 0;
}

void FreeCharBuffer(std::unique_ptr<CharBuffer>& buffer)
{
    buffer.reset();
}

}  // namespace Kvpf
