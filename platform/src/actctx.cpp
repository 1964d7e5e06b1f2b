// Activation contexts from manifest resources: checked, counted and pushed
// per thread; what the manifest asks for is not acted on (the one set of
// common controls serves every context).
#include "win/actctx.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "api_call.h"
#include "machine/ui.h"
#include "win/modules.h"
#include "win/resources.h"

namespace {

// Shared by all threads; each function here that touches the map or the next handle value holds
// the lock. A handle is only a key into the map, so looking up a stale or made-up value finds
// nothing and never dereferences it.
struct ContextTable {
    std::mutex lock;
    std::map<HANDLE, LONG> references;  // live contexts and their counts
    ULONG_PTR next = 0x7AC0010;         // handle values step by 4, never reused
};

ContextTable& Contexts()
{
    static auto* table = new ContextTable;  // contexts may be released during exit
    return *table;
}

// One entry of a thread's stack of activations. The cookie, not the context, identifies the entry,
// because the same context can be activated several times.
struct Activation {
    HANDLE context;
    ULONG_PTR cookie;
};
thread_local std::vector<Activation> t_activations;
// Counts per thread, so equal cookies can exist on two threads; a cookie has meaning only on the
// thread that activated.
thread_local ULONG_PTR t_nextCookie = 1;

// True for a well-formed manifest whose root element is "assembly".
bool IsAssemblyManifest(const void* data, DWORD size)
{
    if (data == nullptr || size == 0) return false;
    xmlDocPtr document = xmlReadMemory(static_cast<const char*>(data), static_cast<int>(size), "manifest.xml",
                                       nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (document == nullptr) return false;
    const xmlNode* root = xmlDocGetRootElement(document);
    // The parser keeps a namespace prefix apart from the name, so only the local name is compared
    // and the namespace is not checked.
    const bool assembly = root != nullptr && xmlStrcmp(root->name, reinterpret_cast<const xmlChar*>("assembly")) == 0;
    xmlFreeDoc(document);
    return assembly;
}

// A library loaded as data for the call.
struct DataModule {
    // Stays null when the caller supplied the module, so that the destructor frees only what
    // CreateActCtxW loaded itself.
    HMODULE module = nullptr;
    ~DataModule()
    {
        if (module != nullptr) FreeLibrary(module);
    }
};

// The answer holds only for the moment of the call, since the lock is gone on return and another
// thread may release the context.
bool IsLive(HANDLE context)
{
    ContextTable& table = Contexts();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.references.count(context) != 0;
}

}  // namespace

extern "C" {

HANDLE WINAPI CreateActCtxW(PCACTCTXW pActCtx)
{
    return platform::LastErrorCall("CreateActCtxW", INVALID_HANDLE_VALUE, [&]() -> HANDLE {
        // The size must reach through hModule, so a structure cut off before that field is refused
        // while a larger one passes.
        if (pActCtx == nullptr || pActCtx->cbSize < offsetof(ACTCTXW, hModule) + sizeof(HMODULE)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        // Declared ahead of the resource lookups so the library stays loaded while its manifest is
        // parsed. The context keeps nothing from the module, which can therefore go on return.
        DataModule loaded;
        HMODULE module = nullptr;
        if (pActCtx->dwFlags & ACTCTX_FLAG_HMODULE_VALID) {
            // The module flag wins over lpSource, which is then not looked at.
            module = pActCtx->hModule;
        } else if (pActCtx->lpSource != nullptr && *pActCtx->lpSource != u'\0') {
            loaded.module = LoadLibraryExW(pActCtx->lpSource, nullptr, LOAD_LIBRARY_AS_DATAFILE);
            if (loaded.module == nullptr) return INVALID_HANDLE_VALUE;
            module = loaded.module;
        } else {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        const LPCWSTR name = (pActCtx->dwFlags & ACTCTX_FLAG_RESOURCE_NAME_VALID)
                                 ? pActCtx->lpResourceName
                                 : MAKEINTRESOURCEW(CREATEPROCESS_MANIFEST_RESOURCE_ID);
        HRSRC found = FindResourceW(module, name, RT_MANIFEST);
        if (found == nullptr) {
            // A library without resources has no manifest type either.
            if (GetLastError() == ERROR_RESOURCE_DATA_NOT_FOUND) SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        HGLOBAL data = LoadResource(module, found);
        if (!IsAssemblyManifest(LockResource(data), SizeofResource(module, found))) {
            SetLastError(ERROR_SXS_CANT_GEN_ACTCTX);
            return INVALID_HANDLE_VALUE;
        }
        ContextTable& table = Contexts();
        std::lock_guard<std::mutex> guard(table.lock);
        HANDLE context = reinterpret_cast<HANDLE>(table.next);
        table.next += 4;
        // The creator owns this first reference and gives it up with ReleaseActCtx.
        table.references[context] = 1;
        return context;
    });
}

void WINAPI AddRefActCtx(HANDLE hActCtx)
{
    ContextTable& table = Contexts();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.references.find(hActCtx);
    if (it != table.references.end()) ++it->second;
}

// The entry goes when the count reaches zero, after which the handle is no longer live; an unknown
// handle is ignored.
void WINAPI ReleaseActCtx(HANDLE hActCtx)
{
    ContextTable& table = Contexts();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.references.find(hActCtx);
    if (it != table.references.end() && --it->second == 0) table.references.erase(it);
}

BOOL WINAPI ActivateActCtx(HANDLE hActCtx, ULONG_PTR* lpCookie)
{
    if (lpCookie == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A null context is accepted and pushed like any other, so it needs its own deactivation.
    if (hActCtx != nullptr && !IsLive(hActCtx)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *lpCookie = t_nextCookie++;
    // The entry adds no reference to the context's count.
    t_activations.push_back({hActCtx, *lpCookie});
    return TRUE;
}

BOOL WINAPI DeactivateActCtx(DWORD, ULONG_PTR ulCookie)
{
    // Only the newest activation can be undone: after cookies 1 and 2, passing 1 fails and leaves
    // the stack as it was, while 2 and then 1 succeeds.
    if (t_activations.empty() || t_activations.back().cookie != ulCookie) {
        SetLastError(ERROR_SXS_INVALID_DEACTIVATION);
        return FALSE;
    }
    t_activations.pop_back();
    return TRUE;
}

}  // extern "C"

namespace machine::ui {

bool ActivationContextLive(HANDLE context) { return context != nullptr && IsLive(context); }

}  // namespace machine::ui
