// The node objects: one template gives every node interface its IXMLDOMNode
// part; the work is done by the functions below, over the libxml2 node.
#pragma once

#include "xmldom_internal.h"

namespace xmldom {

// IXMLDOMNode, for any node.
namespace ops {
HRESULT NodeName(xmlNodePtr n, BSTR* out);
HRESULT NodeValue(xmlNodePtr n, VARIANT* out);
// The variant goes through TextOf first, so one that cannot be turned into a string fails before
// the node is touched.
HRESULT PutNodeValue(const Store& s, xmlNodePtr n, const VARIANT& v);
DOMNodeType TypeOf(xmlNodePtr n);
HRESULT Related(const Store& s, xmlNodePtr related, IXMLDOMNode** out);  // S_FALSE for none
HRESULT ChildNodes(const Store& s, xmlNodePtr n, IXMLDOMNodeList** out);
// Gives null and S_FALSE for a node that is not an element.
HRESULT Attributes(const Store& s, xmlNodePtr n, IXMLDOMNamedNodeMap** out);
// The child must belong to the same document as the parent. Here and in RemoveChild, out may be
// null when the caller does not want the node back; otherwise it receives a new object for it.
HRESULT AppendChild(const Store& s, xmlNodePtr parent, IXMLDOMNode* child, IXMLDOMNode** out);
HRESULT RemoveChild(const Store& s, xmlNodePtr parent, IXMLDOMNode* child, IXMLDOMNode** out);
HRESULT OwnerDocument(const Store& s, xmlNodePtr n, IXMLDOMDocument** out);
HRESULT Text(xmlNodePtr n, BSTR* out);
// On an element this replaces all children, not just the text ones; on a document it fails.
HRESULT PutText(const Store& s, xmlNodePtr n, const WCHAR* text);
HRESULT Xml(const Store& s, xmlNodePtr n, BSTR* out);
HRESULT Select(const Store& s, xmlNodePtr n, const WCHAR* query, std::vector<xmlNodePtr>& found);
HRESULT NamespaceUri(xmlNodePtr n, BSTR* out);
HRESULT Prefix(xmlNodePtr n, BSTR* out);
HRESULT BaseName(xmlNodePtr n, BSTR* out);
// Elements.
HRESULT GetAttribute(xmlNodePtr e, const WCHAR* name, VARIANT* out);
// Takes the name with its prefix. A name of xmlns or xmlns:p adds a namespace declaration to the
// element instead of an attribute.
HRESULT SetAttribute(const Store& s, xmlNodePtr e, const WCHAR* name, const VARIANT& v);
HRESULT RemoveAttribute(const Store& s, xmlNodePtr e, const WCHAR* name);
xmlAttrPtr FindAttribute(xmlNodePtr e, const std::string& qualified);
// The attribute must not be attached to an element yet. One it displaces is returned through
// replaced, which is null when there was none and may itself be passed as null.
HRESULT SetAttributeNode(const Store& s, xmlNodePtr e, IXMLDOMAttribute* a, IXMLDOMAttribute** replaced);
void Descendants(xmlNodePtr n, const std::string& name, std::vector<xmlNodePtr>& found);
// The text of a variant, for values put into the tree.
HRESULT TextOf(const VARIANT& v, std::string& out);
}  // namespace ops

// Iface must derive from IXMLDOMNode. Most methods check the out pointer and pass the node on to
// ops. They ask Node() at each call instead of keeping the result, because the node behind a
// document object changes with each load. A derived class supplies Node() and Answers().
template <class Iface>
class NodeImpl : public Iface, public NodeBase, protected RefCounted {
public:
    using NodeBase::NodeBase;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        // One pointer answers for all accepted interfaces, since Iface extends IXMLDOMNode, which
        // extends IUnknown. The cast to Iface matters because the object also has NodeBase as a
        // base, with a table of its own.
        if (riid == IID_IUnknown || riid == IID_IXMLDOMNode || Answers(riid)) {
            *ppv = static_cast<Iface*>(this);
            this->AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
    // The object may be gone after this call. Deleting it as a NodeImpl still runs the derived
    // destructor, because NodeBase declares its destructor virtual.
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(this); }

    HRESULT STDMETHODCALLTYPE get_nodeName(BSTR* name) override
    {
        return name ? ops::NodeName(Node(), name) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_nodeValue(VARIANT* value) override
    {
        return value ? ops::NodeValue(Node(), value) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE put_nodeValue(VARIANT value) override
    {
        return ops::PutNodeValue(store_, Node(), value);
    }
    HRESULT STDMETHODCALLTYPE get_nodeType(DOMNodeType* type) override
    {
        if (!type) return E_INVALIDARG;
        *type = ops::TypeOf(Node());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_parentNode(IXMLDOMNode** parent) override
    {
        xmlNodePtr n = Node();
        // libxml2 records the element as the parent of an attribute, but in the DOM an attribute
        // has no parent, so the answer is null with S_FALSE.
        return Out(parent, n->type == XML_ATTRIBUTE_NODE ? nullptr : n->parent);
    }
    HRESULT STDMETHODCALLTYPE get_childNodes(IXMLDOMNodeList** children) override
    {
        return children ? ops::ChildNodes(store_, Node(), children) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_firstChild(IXMLDOMNode** child) override { return Out(child, Node()->children); }
    HRESULT STDMETHODCALLTYPE get_lastChild(IXMLDOMNode** child) override { return Out(child, Node()->last); }
    HRESULT STDMETHODCALLTYPE get_previousSibling(IXMLDOMNode** sibling) override
    {
        return Out(sibling, Node()->prev);
    }
    HRESULT STDMETHODCALLTYPE get_nextSibling(IXMLDOMNode** sibling) override
    {
        return Out(sibling, Node()->next);
    }
    HRESULT STDMETHODCALLTYPE get_attributes(IXMLDOMNamedNodeMap** attributes) override
    {
        return attributes ? ops::Attributes(store_, Node(), attributes) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) override
    {
        return ops::AppendChild(store_, Node(), newChild, outNewChild);
    }
    HRESULT STDMETHODCALLTYPE removeChild(IXMLDOMNode* childNode, IXMLDOMNode** oldChild) override
    {
        return ops::RemoveChild(store_, Node(), childNode, oldChild);
    }
    HRESULT STDMETHODCALLTYPE hasChildNodes(VARIANT_BOOL* has) override
    {
        if (!has) return E_INVALIDARG;
        *has = Node()->children ? VARIANT_TRUE : VARIANT_FALSE;
        // VARIANT_TRUE is -1 and VARIANT_FALSE is 0, so the stored value can be tested directly.
        // S_FALSE is a success code and means no children here.
        return *has ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_ownerDocument(IXMLDOMDocument** document) override
    {
        return document ? ops::OwnerDocument(store_, Node(), document) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_text(BSTR* text) override { return text ? ops::Text(Node(), text) : E_INVALIDARG; }
    HRESULT STDMETHODCALLTYPE put_text(BSTR text) override { return ops::PutText(store_, Node(), text); }
    HRESULT STDMETHODCALLTYPE get_xml(BSTR* xml) override { return xml ? ops::Xml(store_, Node(), xml) : E_INVALIDARG; }
    HRESULT STDMETHODCALLTYPE selectNodes(BSTR query, IXMLDOMNodeList** result) override
    {
        if (!result) return E_INVALIDARG;
        *result = nullptr;
        std::vector<xmlNodePtr> found;
        if (HRESULT hr = ops::Select(store_, Node(), query, found); FAILED(hr)) return hr;
        // No match still gives the caller a list, with nothing in it; only a failing query leaves
        // result null.
        return NewNodeList(store_, std::move(found), result);
    }
    HRESULT STDMETHODCALLTYPE selectSingleNode(BSTR query, IXMLDOMNode** result) override
    {
        if (!result) return E_INVALIDARG;
        *result = nullptr;
        std::vector<xmlNodePtr> found;
        if (HRESULT hr = ops::Select(store_, Node(), query, found); FAILED(hr)) return hr;
        // The whole query is evaluated and its first entry taken. No match gives null with
        // S_FALSE, unlike the error code of a failing query.
        return Out(result, found.empty() ? nullptr : found.front());
    }
    HRESULT STDMETHODCALLTYPE get_namespaceURI(BSTR* uri) override
    {
        return uri ? ops::NamespaceUri(Node(), uri) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_prefix(BSTR* prefix) override
    {
        return prefix ? ops::Prefix(Node(), prefix) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_baseName(BSTR* name) override
    {
        return name ? ops::BaseName(Node(), name) : E_INVALIDARG;
    }

protected:
    // The interfaces beyond IUnknown and IXMLDOMNode that this kind answers.
    virtual bool Answers(REFIID riid) const = 0;

    // The common end of the methods that return one neighbouring node: a null out pointer is
    // E_INVALIDARG, a missing node is null with S_FALSE, and any other node gets a new object.
    HRESULT Out(IXMLDOMNode** out, xmlNodePtr related)
    {
        return out ? ops::Related(store_, related, out) : E_INVALIDARG;
    }
};

}  // namespace xmldom
