// The plug-in's print-ticket provider: the object the core driver's
// print-ticket services ask for (IPrintOemPrintTicketProvider, win/printoem.h).
// It declares the device's private namespace, marks every devmode made from
// a print ticket with the core option "IsSetByPrintTicket" = "True", and
// under the Unidrv core removes two job features from the tickets and
// capabilities the core writes. The rest of each conversion is the core
// driver's.
//
// Errors are HRESULTs as the interface gives them. The core driver calls one
// provider on one thread at a time; only the reference count is shared.
#pragma once

#include "win/printoem.h"
#include "win/scoped.h"

namespace Kvpf {

// The private namespace of the device's Print Schema keywords
// ("JobIsSetByPrintTicket" is one of them).
inline constexpr WCHAR kPrivatePtNamespace[] = u"http://schemas.kvpf.example.com/printing/2005/08/printticket";

class CPrintTicketProvider final : public IPrintOemPrintTicketProvider {
public:
    // liveObjects, when given, is the module's count of live objects: one
    // more while this object lives.
    explicit CPrintTicketProvider(LONG volatile* liveObjects = nullptr);
    CPrintTicketProvider(const CPrintTicketProvider&) = delete;
    CPrintTicketProvider& operator=(const CPrintTicketProvider&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetSupportedVersions(HANDLE printer, INT* versions[], INT* count) override;
    HRESULT STDMETHODCALLTYPE BindPrinter(HANDLE printer, INT version, POEMPTOPTS options, INT* namespaceCount,
                                          BSTR** namespaces) override;
    HRESULT STDMETHODCALLTYPE PublishPrintTicketHelperInterface(IUnknown* helper) override;
    HRESULT STDMETHODCALLTYPE QueryDeviceDefaultNamespace(BSTR* namespaceUri) override;
    HRESULT STDMETHODCALLTYPE ConvertPrintTicketToDevMode(IXMLDOMDocument2* ticket, ULONG devmodeSize,
                                                          PDEVMODEW devmode, ULONG privateSize,
                                                          PVOID privateDevmode) override;
    HRESULT STDMETHODCALLTYPE ConvertDevModeToPrintTicket(ULONG devmodeSize, PDEVMODEW devmode, ULONG privateSize,
                                                          PVOID privateDevmode, IXMLDOMDocument2* ticket) override;
    HRESULT STDMETHODCALLTYPE CompletePrintCapabilities(IXMLDOMDocument2* ticket,
                                                        IXMLDOMDocument2* capabilities) override;
    HRESULT STDMETHODCALLTYPE ExpandIntentOptions(IXMLDOMDocument2* ticket) override;
    HRESULT STDMETHODCALLTYPE ValidatePrintTicket(IXMLDOMDocument2* ticket) override;

    // The printer of the last BindPrinter (not owned).
    HANDLE Printer() const { return printer_; }

private:
    ~CPrintTicketProvider();
    // Removes the features the Unidrv core must not hand on from the
    // document.
    HRESULT RemoveUnidrvFeatures(IXMLDOMDocument2* document);

    LONG volatile references_ = 1;
    HANDLE printer_ = nullptr;
    win::ScopedInterface<IPrintCoreHelper> helper_;
    BYTE postScript_ = 0;
    LONG volatile* liveObjects_;
};

// Builds a provider for the class factory: a new object (one reference)
// asked for riid and released once, so that the caller holds the only
// reference on success. E_POINTER for a null object; E_NOINTERFACE (and
// *object cleared) for an interface the provider lacks. liveObjects as for
// the constructor.
HRESULT CreatePrintTicketProvider(LONG volatile* liveObjects, REFIID riid, void** object);

}  // namespace Kvpf
