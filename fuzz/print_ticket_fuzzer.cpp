// Hands arbitrary text as a print ticket to the print-ticket provider under
// the Unidrv core (which removes features from it), then walks what is left
// with the Print Schema wrappers: features, their first options, names,
// scored properties and values, and removes what it found.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "entry/printticketprovider.h"
#include "entry/ticket/ptelements.h"
#include "machine/machine.h"
#include "machine/printcore.h"
#include "win/scoped.h"

namespace {

// Reads one feature through its first option, then removes that option, so the feature is left
// changed. A feature without options is left as it is.
void WalkFeature(Kvpf::CPtFeatureElement& feature)
{
    auto option = feature.GetFirstOption();
    if (!option) return;
    WCHAR name[64];
    DWORD capacity = 64;
    option->GetName(name, &capacity);
    win::ScopedBstr ns, local;
    option->GetNameParts(ns.out(), local.out());
    auto property = option->GetScoredProperty(Kvpf::kPskNamespace, u"PagesPerSheet");
    if (auto value = property ? property->GetValue() : nullptr) {
        // The capacity still belongs to the name buffer above; it must be zero here because no
        // buffer is passed for the text.
        capacity = 0;
        value->GetText(nullptr, &capacity);
    }
    feature.RemoveFirstOption();
}

}  // namespace

// No answer is compared with an expected one: an input counts as a finding only through a crash, a
// hang or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::u16string text = machine::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    win::ScopedInterface<IPrintCoreHelperUni> core(machine::CreateUnidrvCore());
    win::ScopedInterface<IXMLDOMDocument2> ticket;
    if (CreateXmlDomObject(CLSID_DOMDocument60, IID_IXMLDOMDocument2, ticket.outVoid()) != S_OK) return 0;
    // The length is passed explicitly, so a NUL character inside the input does not cut the text
    // short.
    win::ScopedBstr source(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // The outcome is not examined, so text that is not well-formed XML still goes through the
    // provider and the wrappers, as a document without a root element.
    ticket->loadXML(source.get(), &loaded);

    win::ScopedInterface<IPrintOemPrintTicketProvider> provider;
    if (Kvpf::CreatePrintTicketProvider(nullptr, IID_IPrintOemPrintTicketProvider, provider.outVoid()) != S_OK)
        return 0;
    provider->PublishPrintTicketHelperInterface(core.get());
    // The size of 64 is repeated in both calls below and must change together with this block.
    std::vector<BYTE> block(64, 0);
    std::vector<BYTE> devmode = machine::BuildCoreDevmode(core.get(), nullptr, block.data(), 64);
    provider->ConvertDevModeToPrintTicket(static_cast<ULONG>(devmode.size()),
                                          reinterpret_cast<DEVMODEW*>(devmode.data()), 64, block.data(),
                                          ticket.get());

    Kvpf::CPtTicketRoot root;
    if (root.Init(ticket.get(), core.get()) != S_OK) return 0;
    for (const WCHAR* name : {u"PageMediaSize", u"JobDuplexAllDocumentsContiguously", u"JobNUpAllDocumentsContiguously",
                              u"PresentationDirection"}) {
        if (auto feature = root.GetFeature(Kvpf::kPskNamespace, name)) WalkFeature(*feature);
        // Runs for absent features too, so removal is also tried where there is nothing to remove.
        root.RemoveFeature(Kvpf::kPskNamespace, name);
    }
    win::ScopedInterface<IXMLDOMElement> element;
    LONG count = 0;
    // Counts what remains after the removals, and only when the document has a root element.
    if (root.GetDocument()->GetRootElement(element.out()) == S_OK)
        root.GetDocument()->CountElements(element.get(), Kvpf::kPsfNamespace, u"Feature", &count);
    win::ScopedBstr xml;
    ticket->get_xml(xml.out());
    return 0;
}
