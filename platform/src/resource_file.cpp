// Reading compiled resource files; see resource_file.h for the layout.
#include "resource_file.h"

#include "widetext.h"
#include "win/littleendian.h"

namespace platform {

// The text stays empty, which is what marks the id as a number.
ResourceId ResourceId::Number(WORD value)
{
    ResourceId id;
    id.number = value;
    return id;
}

// The text is folded here, once, so that the plain comparison of two ids also matches names
// written in different case: "Dialog" and "DIALOG" give the same id.
ResourceId ResourceId::Text(std::u16string_view value)
{
    ResourceId id;
    id.text.assign(value.begin(), value.end());
    for (char16_t& c : id.text) c = UpperCase(c);
    return id;
}

namespace {

// A cursor over the bytes that refuses to step past their end.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    size_t At() const { return at_; }
    // This cannot wrap while the cursor stays inside the bytes: Word and Dword check it before
    // they step, and a caller of Seek must pass an offset no larger than the size.
    size_t Left() const { return bytes_.size() - at_; }

    bool Word(WORD& value)
    {
        if (Left() < 2) return false;
        value = win::LoadLe16(bytes_, at_);
        at_ += 2;
        return true;
    }

    bool Dword(DWORD& value)
    {
        if (Left() < 4) return false;
        value = win::LoadLe32(bytes_, at_);
        at_ += 4;
        return true;
    }

    // An id by number (0xFFFF, WORD) or a text ending in 0, read no further
    // than `end`.
    bool Id(size_t end, ResourceId& id)
    {
        WORD first = 0;
        // Two limits hold here: `end` keeps the id inside its header even when the file goes on,
        // and Word keeps it inside the file.
        if (at_ + 2 > end || !Word(first)) return false;
        if (first == 0xFFFF) {
            WORD number = 0;
            if (at_ + 2 > end || !Word(number)) return false;
            id = ResourceId::Number(number);
            return true;
        }
        std::u16string text;
        for (WORD unit = first; unit != 0;) {
            text += static_cast<char16_t>(unit);
            if (at_ + 2 > end || !Word(unit)) return false;
        }
        // An empty text would look like the number 0 to a lookup; Windows
        // never writes one.
        if (text.empty()) return false;
        id = ResourceId::Text(text);
        return true;
    }

    void Seek(size_t at) { at_ = at; }

private:
    std::span<const std::uint8_t> bytes_;
    size_t at_ = 0;
};

// Rounds up to a multiple of 4: 18 gives 21 with the low two bits cleared, 20, while 20 stays 20.
constexpr size_t AlignUp(size_t value) { return (value + 3) & ~static_cast<size_t>(3); }

}  // namespace

bool ReadResourceFile(std::span<const std::uint8_t> bytes, std::vector<ResourceEntry>& entries, std::string& error)
{
    entries.clear();
    Reader r(bytes);
    bool first = true;
    // Entries read before the bad one are dropped as well, so a failure never leaves a partial
    // list.
    auto fail = [&](size_t at, const char* what) {
        error = "offset " + std::to_string(at) + ": " + what;
        entries.clear();
        return false;
    };
    if (bytes.empty()) return fail(0, "the file is empty");
    while (r.Left() > 0) {
        const size_t start = r.At();
        DWORD dataSize = 0, headerSize = 0;
        if (!r.Dword(dataSize) || !r.Dword(headerSize)) return fail(start, "the entry's sizes are cut off");
        // The size is compared with what is left after `start`, not added to it, so a huge value
        // cannot overflow. A multiple of 4 keeps the end of the header aligned.
        if (headerSize < kResourceMinimumHeaderSize || headerSize % 4 != 0 || headerSize > bytes.size() - start)
            return fail(start, "the header size does not fit the file");
        const size_t headerEnd = start + headerSize;
        if (dataSize > bytes.size() - headerEnd) return fail(start, "the data size runs past the end of the file");

        ResourceEntry entry;
        if (!r.Id(headerEnd, entry.type)) return fail(r.At(), "the type runs past the header");
        if (!r.Id(headerEnd, entry.name)) return fail(r.At(), "the name runs past the header");
        const size_t fixed = AlignUp(r.At());
        // Two number ids at offset 0 end at 8 + 4 + 4 = 16, and 16 more make the smallest header,
        // 32. Since the sizes agree exactly, the reads of the fixed fields below cannot fail and
        // their results are not looked at.
        if (fixed + kResourceFixedHeaderSize != headerEnd)
            return fail(start, "the header size does not match its type and name");
        r.Seek(fixed);
        DWORD dataVersion = 0, version = 0, characteristics = 0;
        WORD memoryFlags = 0, language = 0;
        r.Dword(dataVersion);
        r.Word(memoryFlags);
        r.Word(language);
        r.Dword(version);
        r.Dword(characteristics);
        entry.language = language;

        if (first) {
            // The marker of the 32-bit format: no data, type and name 0.
            if (dataSize != 0 || !entry.type.IsNumber() || entry.type.number != 0 || !entry.name.IsNumber() ||
                entry.name.number != 0)
                return fail(start, "the file does not start with the empty entry of a resource file");
            first = false;
        } else {
            entry.data = bytes.subspan(headerEnd, dataSize);
            entries.push_back(std::move(entry));
        }
        // Padding after the data may be missing at the very end only.
        const size_t next = AlignUp(headerEnd + dataSize);
        // In a file of 70 bytes whose data end at 70, the aligned offset would be 72; stopping at
        // 70 leaves nothing to read and ends the loop.
        r.Seek(next < bytes.size() ? next : bytes.size());
    }
    error.clear();
    return true;
}

}  // namespace platform
