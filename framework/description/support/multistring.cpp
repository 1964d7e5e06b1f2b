// Multi-string lists and key/value pair lists.
#include "support/multistring.h"

#include <cstring>

namespace Kvps {

void CMultiSzA::Clear()
{
    buffer_.fill('\0');
    count_ = 0;
    cursor_ = 0;
    end_ = 0;
}

std::size_t CMultiSzA::After(std::size_t position) const
{
    return position + std::strlen(At(position)) + 1;
}

void CMultiSzA::Assign(const char* multiString)
{
    Clear();
    if (!multiString || multiString[0] == '\0') return;
    // Measure without reading past the largest input that fits.
    std::size_t length = 0;
    std::int32_t strings = 0;
    while (multiString[length] != '\0') {
        while (multiString[length] != '\0') {
            if (++length > kCapacity - 1) return;
        }
        ++length;  // the string's terminator
        ++strings;
        if (length > kCapacity - 1) return;
    }
    std::memcpy(buffer_.data(), multiString, length);
    end_ = length;
    count_ = strings * entriesPerString_;
}

bool CMultiSzA::Add(const char* text)
{
    if (!text || text[0] == '\0') return false;
    const std::size_t length = std::strlen(text);
    if (end_ + length + 2 > kCapacity) return false;
    std::memcpy(buffer_.data() + end_, text, length + 1);
    end_ += length + 1;
    buffer_[end_] = '\0';
    ++count_;
    return true;
}

bool CMultiSzA::Append(const char* multiString)
{
    if (!multiString) return false;
    std::size_t length = 0;
    std::int32_t strings = 0;
    while (multiString[length] != '\0') {
        while (multiString[length] != '\0') {
            if (end_ + ++length + 1 > kCapacity) return false;
        }
        ++length;
        ++strings;
        if (end_ + length + 1 > kCapacity) return false;
    }
    std::memcpy(buffer_.data() + end_, multiString, length);
    end_ += length;
    buffer_[end_] = '\0';
    count_ += strings;
    return true;
}

const char* CMultiSzA::Next()
{
    if (*At(cursor_) == '\0') return nullptr;
    const std::size_t next = After(cursor_);
    if (next >= end_ || *At(next) == '\0') return nullptr;
    cursor_ = next;
    return At(cursor_);
}

const char* CMultiSzA::GetAt(std::int32_t index) const
{
    if (index < 0 || index >= count_) return nullptr;
    std::size_t position = 0;
    for (std::int32_t i = 0; i < index; ++i) position = After(position);
    return position < end_ ? At(position) : nullptr;
}

bool CMultiSzA::Contains(const char* text) const
{
    if (!text) return false;
    for (std::size_t position = 0; position < end_; position = After(position))
        if (std::strcmp(At(position), text) == 0) return true;
    return false;
}

bool CMultiSzPairA::Add(const char*)
{
    return false;
}

bool CMultiSzPairA::Append(const char*)
{
    return false;
}

const char* CMultiSzPairA::Next()
{
    if (separator_ != '\0') return CMultiSzA::Next();
    // Without a separator the current key's value string is skipped as well.
    if (*At(Cursor()) == '\0') return nullptr;
    const std::size_t value = After(Cursor());
    if (value >= End() || *At(value) == '\0') return nullptr;
    const std::size_t next = After(value);
    if (next >= End() || *At(next) == '\0') return nullptr;
    SetCursor(next);
    return At(next);
}

const char* CMultiSzPairA::GetAt(std::int32_t pairIndex) const
{
    if (pairIndex >= Count() / 2) return nullptr;
    std::size_t position = 0;
    const std::int32_t stringsPerPair = separator_ != '\0' ? 1 : 2;
    for (std::int32_t pair = 0; pair < pairIndex; ++pair)
        for (std::int32_t s = 0; s < stringsPerPair; ++s) position = After(position);
    return position < End() ? At(position) : nullptr;
}

// Without a separator: the first string equal to the key (a key or a value
// position). With separator c: each entry is searched in segments (its start
// and the text after each c); a segment that begins with the key followed by
// c or by the end of the entry matches.
const char* CMultiSzPairA::FindKey(const char* key) const
{
    if (!key) return nullptr;
    const std::size_t keyLength = std::strlen(key);
    for (std::size_t position = 0; position < End(); position = After(position)) {
        const char* entry = At(position);
        if (separator_ == '\0') {
            if (std::strcmp(entry, key) == 0) return entry;
            continue;
        }
        for (const char* segment = entry; segment; ) {
            if (std::strncmp(segment, key, keyLength) == 0 &&
                (segment[keyLength] == separator_ || segment[keyLength] == '\0'))
                return segment;
            segment = std::strchr(segment, separator_);
            if (segment) ++segment;
        }
    }
    return nullptr;
}

const char* CMultiSzPairA::GetValue(const char* key) const
{
    const char* found = FindKey(key);
    if (!found) return nullptr;
    const std::size_t keyLength = std::strlen(key);
    if (separator_ != '\0')
        return found[keyLength] == separator_ ? found + keyLength + 1 : nullptr;
    // The key must stand at an even string position (0, 2, 4 ...).
    std::int32_t index = 0;
    for (std::size_t position = 0; At(position) != found; position = After(position)) ++index;
    if (index % 2 != 0) return nullptr;
    // The value is the string after the key; a key that ends the list has the
    // final empty string as its value.
    return At(After(static_cast<std::size_t>(found - At(0))));
}

bool CMultiSzPairA::Contains(const char* key) const
{
    return key && FindKey(key) != nullptr;
}

}  // namespace Kvps
