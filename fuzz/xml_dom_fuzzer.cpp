// Loads arbitrary text as an XML document and, when it is accepted, walks
// every node (names, values, attributes, namespaces), resolves each
// element's prefix with the namespace manager, searches, edits and writes
// the tree back.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"
#include "win/scoped.h"
#include "win/xmldom.h"

namespace {

win::ScopedBstr B(const char16_t* text) { return win::ScopedBstr(SysAllocString(text)); }

// Expects a non-null node. The values read are dropped, since the calls themselves are what is
// exercised, and the scoped holders release them on every return.
void Visit(IXMLDOMNode* node, IMXNamespaceManager* names)
{
    win::ScopedBstr name, text, uri;
    node->get_nodeName(name.out());
    node->get_namespaceURI(uri.out());
    win::ScopedVariant value;
    node->get_nodeValue(value.get());
    DOMNodeType type = NODE_INVALID;
    node->get_nodeType(&type);
    if (type != NODE_ELEMENT) return;
    win::ScopedInterface<IXMLDOMNamedNodeMap> attributes;
    if (node->get_attributes(attributes.out()) == S_OK) {
        LONG length = 0;
        attributes->get_length(&length);
        for (LONG i = 0; i < length; ++i) {
            win::ScopedInterface<IXMLDOMNode> attribute;
            if (attributes->get_item(i, attribute.out()) != S_OK) continue;
            win::ScopedVariant attributeValue;
            attribute->get_nodeValue(attributeValue.get());
        }
    }
    // The manager is shared by all visits, so each successful push is matched by a pop. The deep
    // flag also brings in declarations made on ancestors, so an inherited prefix can be found.
    if (names->pushNodeContext(node, VARIANT_TRUE) == S_OK) {
        WCHAR prefix[64];
        int cch = 64;
        // An element in no namespace leaves uri null and is not looked up. cch passes in the
        // buffer's capacity in characters.
        if (uri) names->getPrefix(uri.get(), 0, prefix, &cch);
        names->popContext();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::u16string text = machine::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    win::ScopedInterface<IXMLDOMDocument2> doc;
    win::ScopedInterface<IMXNamespaceManager> names;
    if (CreateXmlDomObject(CLSID_DOMDocument60, IID_IXMLDOMDocument2, doc.outVoid()) != S_OK ||
        CreateXmlDomObject(CLSID_MXNamespaceManager60, IID_IMXNamespaceManager, names.outVoid()) != S_OK)
        return 0;
    // The length is passed explicitly, so a zero character inside the text does not cut it short.
    win::ScopedBstr source(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
    VARIANT_BOOL ok = VARIANT_FALSE;
    // Text that is not well formed gives S_FALSE, so the test is against S_OK rather than for
    // failure codes.
    if (doc->loadXML(source.get(), &ok) != S_OK) return 0;
    win::ScopedInterface<IXMLDOMElement> root;
    if (doc->get_documentElement(root.out()) != S_OK) return 0;

    // Depth first over the whole tree, with a stack of our own.
    std::vector<win::ScopedInterface<IXMLDOMNode>> pending;
    pending.emplace_back();
    root->QueryInterface(IID_IXMLDOMNode, pending.back().outVoid());
    while (!pending.empty()) {
        // The reference is moved out before the pop, which would otherwise release it.
        win::ScopedInterface<IXMLDOMNode> node = std::move(pending.back());
        pending.pop_back();
        Visit(node.get(), names.get());
        win::ScopedInterface<IXMLDOMNode> next;
        // The sibling goes in below the child, so nodes come out in document order: for
        // <a><b><c/></b><d/></a> the visits are a, b, c, d. Deep nesting grows this vector, not
        // the call stack.
        if (node->get_nextSibling(next.out()) == S_OK) pending.push_back(std::move(next));
        win::ScopedInterface<IXMLDOMNode> child;
        if (node->get_firstChild(child.out()) == S_OK) pending.push_back(std::move(child));
    }

    win::ScopedInterface<IXMLDOMNodeList> all;
    if (root->getElementsByTagName(B(u"*").get(), all.out()) == S_OK) {
        // The last element found moves to the root's end, the first child is
        // removed, and the tree is written out.
        LONG length = 0;
        all->get_length(&length);
        win::ScopedInterface<IXMLDOMNode> last, first;
        // Appending a node already in the tree moves it. With <a><b/><c><d/></c></a>, d leaves c,
        // b is then removed, and <a><c/><d/></a> remains.
        if (length > 0 && all->get_item(length - 1, last.out()) == S_OK) root->appendChild(last.get(), nullptr);
        if (root->get_firstChild(first.out()) == S_OK) root->removeChild(first.get(), nullptr);
    }
    win::ScopedBstr xml, all_text;
    doc->get_xml(xml.out());
    doc->get_text(all_text.out());
    win::ScopedInterface<IXMLDOMNodeList> selected;
    // The leading // searches from the document's root, so the root element can match too.
    root->selectNodes(B(u"//*[@*]").get(), selected.out());
    return 0;
}
