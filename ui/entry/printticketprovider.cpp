/*
 * Answers the core driver's print-ticket calls through a reference-counted COM object that
 * CreatePrintTicketProvider makes. The conversions depend on PublishPrintTicketHelperInterface
 * having come first: it stores the core's helper and notes whether the core is PostScript, and
 * until then they check their arguments, report success and change nothing. A ticket on its way to
 * a devmode ends in one option set through the helper. A devmode on its way to a ticket, and the
 * capabilities, pass through RemoveUnidrvFeatures unless the core is PostScript.
 */
#include "entry/printticketprovider.h"

#include <new>
#include <string_view>

#include "base/guardedcall.h"
#include "coreguard.h"
#include "entry/ticket/ptelements.h"
#include "win/threads.h"

namespace Kvpf {
namespace {

// The features that tickets and capabilities of the Unidrv core lose, in the
// order they are removed.
struct RemovedFeature {
    const WCHAR* ns;
    const WCHAR* name;
};
// Each row is handed to RemoveFeature as it stands, so a further feature to drop needs only a
// further row here.
constexpr RemovedFeature kUnidrvRemovedFeatures[] = {
    {kPskNamespace, u"JobNUpAllDocumentsContiguously"},
    {kPrivatePtNamespace, u"JobIsSetByPrintTicket"},
};

// The interface version the provider supports.
constexpr INT kProviderVersion = 1;

}  // namespace

CPrintTicketProvider::CPrintTicketProvider(LONG volatile* liveObjects) : liveObjects_(liveObjects)
{
    if (liveObjects_ != nullptr) InterlockedIncrement(liveObjects_);
}

CPrintTicketProvider::~CPrintTicketProvider()
{
    // The helper goes before the module's count falls: once that count reaches 0 the module may be
    // unloaded, and no release should still be running from it then.
    helper_.reset();
    if (liveObjects_ != nullptr) InterlockedDecrement(liveObjects_);
}

HRESULT CPrintTicketProvider::QueryInterface(REFIID riid, void** object)
{
    if (object == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPrintOemPrintTicketProvider) {
        *object = static_cast<IPrintOemPrintTicketProvider*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CPrintTicketProvider::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG CPrintTicketProvider::Release()
{
    // The new count is kept in a local because references_ no longer exists after the delete. Only
    // the value this decrement returned may decide on the delete; reading the member again could
    // see another thread's change.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT CPrintTicketProvider::GetSupportedVersions(HANDLE, INT* versions[], INT* count)
{
    return GuardedCall<HRESULT>("CPrintTicketProvider::GetSupportedVersions", E_FAIL, [&]() -> HRESULT {
        if (versions == nullptr || count == nullptr) return E_INVALIDARG;
        // The array comes from the COM task allocator because it passes to the caller, who frees
        // it with CoTaskMemFree.
        auto* list = static_cast<INT*>(CoTaskMemAlloc(sizeof(INT)));
        if (list == nullptr) return E_OUTOFMEMORY;
        list[0] = kProviderVersion;
        *versions = list;
        *count = 1;
        return S_OK;
    });
}

HRESULT CPrintTicketProvider::BindPrinter(HANDLE printer, INT version, POEMPTOPTS options, INT* namespaceCount,
                                          BSTR** namespaces)
{
    return GuardedCall<HRESULT>("CPrintTicketProvider::BindPrinter", E_FAIL, [&]() -> HRESULT {
        if (printer == nullptr || options == nullptr || namespaceCount == nullptr || namespaces == nullptr)
            return E_INVALIDARG;
        *namespaces = nullptr;
        *namespaceCount = 0;
        // The outputs are cleared before this test, so a refused version leaves a count of 0 and a
        // null array. The printer is noted only after it, so a refused bind keeps the earlier
        // handle.
        if (version != kProviderVersion) return E_VERSION_NOT_SUPPORTED;
        printer_ = printer;
        *options = OEMPT_DEFAULT;
        // Both allocations stay with scoped owners until both are known to have worked; if one
        // fails, the other is freed on return. After that the caller owns the array and the string
        // in it.
        win::ScopedTaskMem array(CoTaskMemAlloc(sizeof(BSTR)));
        win::ScopedBstr uri(SysAllocString(kPrivatePtNamespace));
        // The count stays 0 with the array pointer null, so that no caller walks
        // an array that is not there.
        if (!array || !uri) return E_OUTOFMEMORY;
        auto* list = static_cast<BSTR*>(array.release());
        list[0] = uri.release();
        *namespaces = list;
        *namespaceCount = 1;
        return S_OK;
    });
}

HRESULT CPrintTicketProvider::PublishPrintTicketHelperInterface(IUnknown* helper)
{
    return GuardedCall<HRESULT>("CPrintTicketProvider::PublishPrintTicketHelperInterface", E_FAIL, [&]() -> HRESULT {
        if (helper == nullptr) return E_INVALIDARG;
        // The first helper stays for the object's life. A later call succeeds without looking at
        // its argument's interfaces, so the core kind cannot change between two conversions.
        if (helper_) return S_OK;
        win::ScopedInterface<IPrintCoreHelperUni> unidrv;
        // The interface the helper answers to tells the core kind: Unidrv is asked for first,
        // PostScript second, and a helper with neither gives E_FAIL. The reference QueryInterface
        // returned moves into helper_, which holds it until destruction.
        if (SUCCEEDED(helper->QueryInterface(IID_IPrintCoreHelperUni, unidrv.outVoid())) && unidrv) {
            helper_.reset(unidrv.release());
            postScript_ = 0;
            return S_OK;
        }
        win::ScopedInterface<IPrintCoreHelperPS> postScript;
        if (SUCCEEDED(helper->QueryInterface(IID_IPrintCoreHelperPS, postScript.outVoid())) && postScript) {
            helper_.reset(postScript.release());
            postScript_ = 1;
            return S_OK;
        }
        return E_FAIL;
    });
}

HRESULT CPrintTicketProvider::QueryDeviceDefaultNamespace(BSTR* namespaceUri)
{
    return GuardedCall<HRESULT>("CPrintTicketProvider::QueryDeviceDefaultNamespace", E_FAIL, [&]() -> HRESULT {
        if (namespaceUri == nullptr) return E_INVALIDARG;
        *namespaceUri = SysAllocString(kPrivatePtNamespace);
        return *namespaceUri != nullptr ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT CPrintTicketProvider::ConvertPrintTicketToDevMode(IXMLDOMDocument2* ticket, ULONG devmodeSize,
                                                          PDEVMODEW devmode, ULONG privateSize,
                                                          PVOID privateDevmode)
{
    return GuardedCall<HRESULT>("CPrintTicketProvider::ConvertPrintTicketToDevMode", E_FAIL, [&]() -> HRESULT {
        if (ticket == nullptr || devmodeSize == 0 || devmode == nullptr || privateSize == 0 ||
            privateDevmode == nullptr)
            return E_INVALIDARG;
        // Without a helper there is nothing to set the mark with; the conversion still counts as
        // done.
        if (!helper_) return S_OK;
        // The framework reads the mark back when it applies the devmode.
        const PRINT_FEATURE_OPTION mark{"IsSetByPrintTicket", "True"};
        DWORD written = 0, result = 0;
        // One option is passed, hence the count of 1. Neither the call's result nor its two output
        // values are looked at, so a mark that was not set does not fail the conversion.
        GuardedCoreCall([&] { return helper_->SetOptions(devmode, devmodeSize, TRUE, &mark, 1, &written, &result); });
        return S_OK;
    });
}

HRESULT CPrintTicketProvider::RemoveUnidrvFeatures(IXMLDOMDocument2* document)
{
    CPtTicketRoot root;
    const HRESULT hr = root.Init(document, helper_.get());
    // A document that is no Print Schema document is the caller's fault and
    // is said so; one that cannot be wrapped for another reason (the
    // namespace manager cannot be made) goes back as it came.
    if (hr == E_FAIL) return E_FAIL;
    if (FAILED(hr)) return S_OK;
    // The return value of RemoveFeature is not used, so the result is S_OK whatever became of the
    // single features.
    for (const RemovedFeature& feature : kUnidrvRemovedFeatures) root.RemoveFeature(feature.ns, feature.name);
    return S_OK;
}

HRESULT CPrintTicketProvider::ConvertDevModeToPrintTicket(ULONG devmodeSize, PDEVMODEW devmode, ULONG privateSize,
                                                          PVOID privateDevmode, IXMLDOMDocument2* ticket)
{
    return GuardedCall<HRESULT>("CPrintTicketProvider::ConvertDevModeToPrintTicket", E_FAIL, [&]() -> HRESULT {
        if (devmodeSize == 0 || devmode == nullptr || privateSize == 0 || privateDevmode == nullptr ||
            ticket == nullptr)
            return E_INVALIDARG;
        // Bad arguments are refused above even when there is nothing to do. With a PostScript
        // core, or with no helper yet, the ticket stays as the core wrote it.
        if (postScript_ != 0 || !helper_) return S_OK;
        return RemoveUnidrvFeatures(ticket);
    });
}

HRESULT CPrintTicketProvider::CompletePrintCapabilities(IXMLDOMDocument2*, IXMLDOMDocument2* capabilities)
{
    return GuardedCall<HRESULT>("CPrintTicketProvider::CompletePrintCapabilities", E_FAIL, [&]() -> HRESULT {
        if (capabilities == nullptr) return E_INVALIDARG;
        // The same condition as for tickets, so that the capabilities and the tickets lose the
        // same features under the same core.
        if (postScript_ != 0 || !helper_) return S_OK;
        return RemoveUnidrvFeatures(capabilities);
    });
}

HRESULT CPrintTicketProvider::ExpandIntentOptions(IXMLDOMDocument2*) { return S_OK; }

HRESULT CPrintTicketProvider::ValidatePrintTicket(IXMLDOMDocument2* ticket)
{
    return GuardedCall<HRESULT>("CPrintTicketProvider::ValidatePrintTicket", E_FAIL, [&]() -> HRESULT {
        // The ticket's content is not examined: a ticket that is not null is reported as free of
        // conflicts and is left unchanged.
        return ticket == nullptr ? E_INVALIDARG : S_PT_NO_CONFLICT;
    });
}

HRESULT CreatePrintTicketProvider(LONG volatile* liveObjects, REFIID riid, void** object)
{
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    auto* provider = new (std::nothrow) CPrintTicketProvider(liveObjects);
    if (provider == nullptr) return E_OUTOFMEMORY;
    // The object starts with one reference. On success QueryInterface makes it two and the Release
    // below leaves the caller's one; on failure that Release takes it from 1 to 0 and deletes the
    // object, so no other cleanup is needed.
    const HRESULT hr = provider->QueryInterface(riid, object);
    provider->Release();
    return hr;
}

}  // namespace Kvpf
