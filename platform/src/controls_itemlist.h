// The item list behind list boxes and combo boxes: texts (or, for an
// owner-drawn list without strings, the values given in their place), item
// data, sorted insertion and the searches of LB_FINDSTRING / CB_FINDSTRING.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "win/types.h"

namespace platform::controls {

class ItemList {
public:
    struct Item {
        std::u16string text;
        ULONG_PTR data = 0;
    };

    // hasStrings false: the lParam of an add is the item's data, as for an
    // owner-drawn list without LBS_HASSTRINGS / CBS_HASSTRINGS.
    void Configure(bool hasStrings, bool sorted)
    {
        hasStrings_ = hasStrings;
        sorted_ = sorted;
    }
    bool HasStrings() const { return hasStrings_; }

    int Count() const { return static_cast<int>(items_.size()); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    const Item& At(int index) const { return items_[static_cast<std::size_t>(index)]; }
    Item& At(int index) { return items_[static_cast<std::size_t>(index)]; }

    // The new item's index; sorted lists place it by text (case ignored).
    int Add(LPARAM value)
    {
        Item item = Make(value);
        std::size_t at = items_.size();
        if (sorted_ && hasStrings_) {
            at = 0;
            while (at < items_.size() && Compare(items_[at].text, item.text) <= 0) ++at;
        }
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
        return static_cast<int>(at);
    }
    // At index (-1: the end); -1 for an index beyond the end.
    int Insert(int index, LPARAM value)
    {
        if (index == -1) index = Count();
        if (index < 0 || index > Count()) return -1;
        items_.insert(items_.begin() + index, Make(value));
        return index;
    }
    bool Remove(int index)
    {
        if (!Valid(index)) return false;
        items_.erase(items_.begin() + index);
        return true;
    }
    void Clear() { items_.clear(); }

    // The first item after start (wrapping round; -1 searches from the top)
    // whose text begins with (or, exact, equals) the text, case ignored;
    // without strings, whose data equals the value. -1 when none.
    int Find(int start, LPARAM value, bool exact) const
    {
        const int n = Count();
        if (n == 0) return -1;
        const std::u16string text = hasStrings_ ? TextOf(value) : std::u16string();
        const int first = (start < -1 || start >= n) ? 0 : start + 1;
        for (int k = 0; k < n; ++k) {
            const int i = (first + k) % n;
            const Item& item = items_[static_cast<std::size_t>(i)];
            if (!hasStrings_) {
                if (item.data == static_cast<ULONG_PTR>(value)) return i;
                continue;
            }
            if (exact ? Compare(item.text, text) == 0
                      : item.text.size() >= text.size() && Compare(item.text.substr(0, text.size()), text) == 0)
                return i;
        }
        return -1;
    }

    // LB_GETTEXT / CB_GETLBTEXT: the item's text and a terminator (the
    // caller sized the buffer by the text length), or for a list without
    // strings the bytes of its data. The characters (bytes) copied, -1 for a
    // bad index.
    LRESULT CopyText(int index, void* buffer) const
    {
        if (!Valid(index) || !buffer) return -1;
        const Item& item = At(index);
        if (!hasStrings_) {
            std::memcpy(buffer, &item.data, sizeof(item.data));
            return sizeof(item.data);
        }
        auto* out = static_cast<WCHAR*>(buffer);
        item.text.copy(out, item.text.size());
        out[item.text.size()] = 0;
        return static_cast<LRESULT>(item.text.size());
    }
    // LB_/CB_GETITEMDATA and SETITEMDATA: -1 (LB_ERR, CB_ERR) for a bad index.
    LRESULT DataOf(int index) const { return Valid(index) ? static_cast<LRESULT>(At(index).data) : -1; }
    LRESULT SetData(int index, LPARAM value)
    {
        if (!Valid(index)) return -1;
        At(index).data = static_cast<ULONG_PTR>(value);
        return TRUE;
    }
    LRESULT TextLength(int index) const
    {
        if (!Valid(index)) return -1;
        return hasStrings_ ? static_cast<LRESULT>(At(index).text.size()) : static_cast<LRESULT>(sizeof(ULONG_PTR));
    }

private:
    static std::u16string TextOf(LPARAM value)
    {
        const auto* p = reinterpret_cast<LPCWSTR>(value);
        return p ? std::u16string(p) : std::u16string();
    }
    Item Make(LPARAM value) const
    {
        Item item;
        if (hasStrings_) item.text = TextOf(value);
        else item.data = static_cast<ULONG_PTR>(value);
        return item;
    }
    static char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }
    static int Compare(const std::u16string& a, const std::u16string& b)
    {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            const char16_t x = Fold(a[i]), y = Fold(b[i]);
            if (x != y) return x < y ? -1 : 1;
        }
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    }

    std::vector<Item> items_;
    bool hasStrings_ = true;
    bool sorted_ = false;
};

}  // namespace platform::controls
