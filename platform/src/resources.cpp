// Finding and reading the resources of loaded libraries.
#include "win/resources.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "module_table.h"
#include "win/littleendian.h"

namespace {

// Answers the Win32 resource calls from tables of entries kept per module. A find call turns type
// and name into ids, lets the module's ResourceTable pick the best language and hands back the
// entry's own address as the HRSRC. The load and size calls check that address against a table
// before reading through it, so a handle is good only while its table exists. The string calls
// look up a block in the same way and walk it to one string.
thread_local std::string t_lastResourceError;
std::atomic<bool> g_echoResourceErrors{true};

constexpr size_t kStringsPerBlock = 16;
constexpr LANGID kEnglishUs = 0x0409;

// A type or name argument: an integer id, "#123" (an integer id written as
// text, as Windows reads it) or a text compared without regard to case.
platform::ResourceId IdOf(LPCWSTR value)
{
    // An integer id travels in the pointer itself, so test for it before reading any text.
    if (IS_INTRESOURCE(value)) return platform::ResourceId::Number(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(value)));
    std::u16string_view text(value);
    if (text.size() > 1 && text[0] == u'#') {
        DWORD number = 0;
        bool digits = true;
        for (char16_t c : text.substr(1)) {
            // Once the value passes 0xFFFF no more digits are added, so a long run cannot wrap the
            // DWORD. "#123" goes 1, 12, 123 and becomes an id; "#65536" stays a text.
            if (c < u'0' || c > u'9' || number > 0xFFFF) digits = false;
            else number = number * 10 + static_cast<DWORD>(c - u'0');
        }
        if (digits && number <= 0xFFFF) return platform::ResourceId::Number(static_cast<WORD>(number));
    }
    return platform::ResourceId::Text(text);
}

const platform::ResourceEntry* EntryOf(HRSRC resource) { return reinterpret_cast<const platform::ResourceEntry*>(resource); }

// The table that holds the entry: the module's when one is given.
std::shared_ptr<const platform::ResourceTable> TableHolding(HMODULE module, HRSRC resource)
{
    if (!resource) return nullptr;
    // With a module given, only its own table counts, so a handle found in another module is
    // refused.
    std::shared_ptr<const platform::ResourceTable> table =
        module ? platform::ModuleResources(module) : platform::ResourcesHolding(resource);
    return table && table->Holds(resource) ? table : nullptr;
}

HRSRC FindIn(HMODULE module, LPCWSTR type, LPCWSTR name, LANGID language)
{
    if (!type || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<const platform::ResourceTable> table = platform::ModuleResources(module);
    if (!table) return nullptr;
    const platform::ResourceEntry* entry = table->Find(IdOf(type), IdOf(name), language);
    return reinterpret_cast<HRSRC>(const_cast<platform::ResourceEntry*>(entry));
}

}  // namespace

namespace platform {

namespace {

// An id as part of a lookup key: a number as one unit after '#', a text
// (which holds no 0 unit) after '$' and ended by a 0 unit.
void AppendKey(std::u16string& key, const ResourceId& id)
{
    // The fixed width or the closing 0 shows where the type ends and the name begins. Type 6, name
    // 7 gives '#', 6, '#', 7; type "AB" gives '$', 'A', 'B', 0 first.
    if (id.IsNumber()) {
        key += u'#';
        key += static_cast<char16_t>(id.number);
    } else {
        key += u'$';
        key += id.text;
        key += u'\0';
    }
}

std::u16string KeyOf(const ResourceId& type)
{
    std::u16string key;
    AppendKey(key, type);
    return key;
}

std::u16string KeyOf(const ResourceId& type, const ResourceId& name)
{
    std::u16string key = KeyOf(type);
    AppendKey(key, name);
    return key;
}

}  // namespace

ResourceTable::ResourceTable(std::vector<ResourceEntry> entries, std::shared_ptr<const void> bytes)
    : bytes_(std::move(bytes)), entries_(std::move(entries))
{
    for (const ResourceEntry& e : entries_) {
        types_.insert(KeyOf(e.type));
        // The index points into entries_, which must not grow or be reordered afterwards. Order
        // within a group is kept and decides ties in Find.
        byTypeAndName_[KeyOf(e.type, e.name)].push_back(&e);
    }
}

const ResourceEntry* ResourceTable::Find(const ResourceId& type, const ResourceId& name, LANGID language) const
{
    const auto group = byTypeAndName_.find(KeyOf(type, name));
    if (group == byTypeAndName_.end()) {
        SetLastError(types_.count(KeyOf(type)) != 0 ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    const std::vector<const ResourceEntry*>& candidates = group->second;
    // The only entry of its type and name is found whatever the languages.
    if (candidates.size() == 1) return candidates.front();
    // The order Windows searches in: the language asked for (exactly, then
    // its primary language), a neutral entry, the user's UI language
    // (exactly, then its primary language), US English, then any entry.
    // The user's language is looked up only when the first ones find none.
    auto first = [&](LANGID wanted, bool primaryOnly) -> const ResourceEntry* {
        for (const ResourceEntry* e : candidates)
            if (primaryOnly ? PRIMARYLANGID(e->language) == PRIMARYLANGID(wanted) : e->language == wanted) return e;
        return nullptr;
    };
    // Language 0 states no preference. Asking for 0x0C07 among 0x0407 and 0x0409 fails the exact
    // pass, then takes 0x0407, which shares primary language 0x07.
    if (language != 0) {
        if (const ResourceEntry* e = first(language, false)) return e;
        if (const ResourceEntry* e = first(language, true)) return e;
    }
    if (const ResourceEntry* e = first(LANG_NEUTRAL, true)) return e;
    const LANGID ui = GetUserDefaultUILanguage();
    if (const ResourceEntry* e = first(ui, false)) return e;
    if (const ResourceEntry* e = first(ui, true)) return e;
    if (const ResourceEntry* e = first(kEnglishUs, false)) return e;
    return candidates.front();
}

bool ResourceTable::Holds(const void* entry) const
{
    if (entries_.empty()) return false;
    // Integers are compared because ordering pointers to unrelated objects is unspecified. The
    // remainder test refuses an address inside the array that is not the start of an entry.
    auto at = reinterpret_cast<std::uintptr_t>(entry);
    auto begin = reinterpret_cast<std::uintptr_t>(entries_.data());
    auto end = reinterpret_cast<std::uintptr_t>(entries_.data() + entries_.size());
    return at >= begin && at < end && (at - begin) % sizeof(ResourceEntry) == 0;
}

void RecordResourceError(const std::string& message)
{
    t_lastResourceError = message;
    if (g_echoResourceErrors.load(std::memory_order_relaxed)) std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace platform

namespace machine {

std::string LastResourceError() { return t_lastResourceError; }

void EchoResourceErrors(bool on) { g_echoResourceErrors.store(on, std::memory_order_relaxed); }

}  // namespace machine

extern "C" {

PLATFORM_API HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType)
{
    // The name comes before the type here, the reverse of FindResourceExW and FindIn.
    return FindIn(hModule, lpType, lpName, 0);
}

PLATFORM_API HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage)
{
    return FindIn(hModule, lpType, lpName, wLanguage);
}

PLATFORM_API HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo)
{
    if (!TableHolding(hModule, hResInfo)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // An empty resource still loads: its pointer is valid but holds nothing.
    static const BYTE kEmpty = 0;
    const std::span<const BYTE> data = EntryOf(hResInfo)->data;
    return const_cast<BYTE*>(data.empty() ? &kEmpty : data.data());
}

// The HGLOBAL from LoadResource is already the data pointer, so locking has nothing to do.
PLATFORM_API LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

PLATFORM_API BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }

PLATFORM_API DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo)
{
    if (!TableHolding(hModule, hResInfo)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return static_cast<DWORD>(EntryOf(hResInfo)->data.size());
}

PLATFORM_API int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax)
{
    if (!lpBuffer || cchBufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Later failures then leave an empty string. With size 0 the buffer is a place for a pointer
    // and stays untouched until a string is found.
    if (cchBufferMax > 0) lpBuffer[0] = 0;
    if (uID > 0xFFFF) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    std::shared_ptr<const platform::ResourceTable> table = platform::ModuleResources(hInstance);
    if (!table) return 0;
    // Ids are grouped 16 to a block, blocks counted from 1: id 100 is in block 100 / 16 + 1 = 7,
    // at index 4. The largest id, 65535, gives 4096, which fits a WORD.
    const platform::ResourceEntry* block =
        table->Find(platform::ResourceId::Number(6), platform::ResourceId::Number(static_cast<WORD>(uID / kStringsPerBlock + 1)), 0);
    if (!block) return 0;
    // Walk the counted strings of the block up to the one asked for.
    const std::span<const BYTE> d = block->data;
    size_t at = 0;
    size_t length = 0;
    // Each string is a 16-bit count and then that many 16-bit units. Count and text are both
    // checked against the block's end. After the break, at stands on the first unit of the wanted
    // string.
    for (size_t k = 0;; ++k) {
        if (at + 2 > d.size()) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return 0;
        }
        length = win::LoadLe16(d, at);
        at += 2;
        if (at + 2 * length > d.size()) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return 0;
        }
        if (k == uID % kStringsPerBlock) break;
        at += 2 * length;
    }
    // An empty string and an unused slot look the same, so both are reported as not found.
    if (length == 0) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    const auto* text = reinterpret_cast<const WCHAR*>(d.data() + at);
    // Size 0 asks for a pointer into the block instead of a copy. No terminator is added there, so
    // the caller must go by the returned length.
    if (cchBufferMax == 0) {
        *reinterpret_cast<const WCHAR**>(lpBuffer) = text;
        return static_cast<int>(length);
    }
    // One unit is kept for the terminator: size 5 and a string of 9 copies 4 units and returns 4.
    size_t n = length < static_cast<size_t>(cchBufferMax - 1) ? length : static_cast<size_t>(cchBufferMax - 1);
    for (size_t k = 0; k < n; ++k) lpBuffer[k] = static_cast<WCHAR>(win::LoadLe16(d, at + 2 * k));
    lpBuffer[n] = 0;
    return static_cast<int>(n);
}

PLATFORM_API int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax)
{
    if (!lpBuffer || cchBufferMax <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    lpBuffer[0] = '\0';
    const WCHAR* text = nullptr;
    // Size 0 makes LoadStringW store the address of the text in the local pointer, so no trial
    // buffer is needed.
    int length = LoadStringW(hInstance, uID, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0) return 0;
    // This call only measures. The whole text is converted before cutting because
    // WideCharToMultiByte fails on a short buffer instead of truncating.
    int bytes = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return 0;
    std::string narrow(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, length, narrow.data(), bytes, nullptr, nullptr);
    size_t n = narrow.size() < static_cast<size_t>(cchBufferMax - 1) ? narrow.size() : static_cast<size_t>(cchBufferMax - 1);
    narrow.copy(lpBuffer, n);
    lpBuffer[n] = '\0';
    return static_cast<int>(n);
}

}  // extern "C"
