// Fixed-capacity lists of narrow strings in the double-zero-terminated form,
// and the same read as key/value pairs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Kvps {

class CMultiSzA {
public:
    static constexpr std::size_t kCapacity = 3072;

    CMultiSzA() = default;
    virtual ~CMultiSzA() = default;
    CMultiSzA(const CMultiSzA&) = delete;
    CMultiSzA& operator=(const CMultiSzA&) = delete;

    // Moves the cursor to the string after the current one and returns it;
    // null (cursor unchanged) when the current string is empty or there is no
    // further non-empty string.
    virtual const char* Next();
    // Appends one non-empty string when it, its terminator and the final zero fit.
    virtual bool Add(const char* text);
    // Whether some entry equals the text byte for byte.
    virtual bool Contains(const char* text) const;
    // Appends every string of a multi-string when they and the final zero fit.
    virtual bool Append(const char* multiString);
    // The index-th string, or null.
    virtual const char* GetAt(std::int32_t index) const;

    // Replaces the list with a multi-string (null or empty clears it). An
    // input whose strings with their terminators take more than 3,071 bytes
    // leaves the list empty.
    void Assign(const char* multiString);

    std::int32_t Count() const { return count_; }
    // The list in its stored form (strings, then an empty string).
    const char* Data() const { return buffer_.data(); }

protected:
    // Entries each stored string counts for (2 for a list of key=value pairs).
    explicit CMultiSzA(std::int32_t entriesPerString) : entriesPerString_(entriesPerString) {}

    const char* At(std::size_t position) const { return buffer_.data() + position; }
    // Position of the string after the one at `position`.
    std::size_t After(std::size_t position) const;
    std::size_t Cursor() const { return cursor_; }
    std::size_t End() const { return end_; }
    void SetCursor(std::size_t position) { cursor_ = position; }

private:
    void Clear();

    std::array<char, kCapacity> buffer_{};
    std::int32_t count_ = 0;
    std::size_t cursor_ = 0;
    std::size_t end_ = 0;
    std::int32_t entriesPerString_ = 1;
};

class CMultiSzPairA : public CMultiSzA {
public:
    // '=' (or another character): each string is one pair key=value;
    // 0: keys and values are separate strings, alternating, the key first.
    explicit CMultiSzPairA(char separator) : CMultiSzA(separator != '\0' ? 2 : 1), separator_(separator) {}

    const char* Next() override;
    bool Add(const char* text) override;
    bool Contains(const char* key) const override;
    bool Append(const char* multiString) override;
    const char* GetAt(std::int32_t pairIndex) const override;
    // Position of the key in the list, or null (see the .cpp for the rule).
    virtual const char* FindKey(const char* key) const;

    // The value of the key, or null when the key is missing or not followed
    // by the separator (or, without a separator, not a key position).
    const char* GetValue(const char* key) const;

private:
    char separator_;
};

}  // namespace Kvps
