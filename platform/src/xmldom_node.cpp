// The node operations over libxml2, and the element, attribute and other
// node objects.
#include "xmldom_node.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "machine/machine.h"

#include <memory>
#include <new>

namespace xmldom {

namespace {

// One deleter serves the kinds held in Owned: overload resolution on the pointer type picks the
// matching library call, so an Owned<xmlBuffer> ends in xmlBufferFree and an Owned<xmlChar> in
// xmlFree.
struct XmlFree {
    void operator()(xmlChar* p) const { xmlFree(p); }
    void operator()(xmlBufferPtr p) const { xmlBufferFree(p); }
    void operator()(xmlXPathContextPtr p) const { xmlXPathFreeContext(p); }
    void operator()(xmlXPathObjectPtr p) const { xmlXPathFreeObject(p); }
};
template <class T>
using Owned = std::unique_ptr<T, XmlFree>;

std::string Str(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

// Decides which kinds have a nodeValue at all. NodeValue, PutNodeValue and PutText share this
// test, so a kind added here becomes readable and writable together.
bool HoldsValue(xmlNodePtr n)
{
    switch (n->type) {
    case XML_ATTRIBUTE_NODE: case XML_TEXT_NODE: case XML_CDATA_SECTION_NODE: case XML_COMMENT_NODE:
    case XML_PI_NODE:
        return true;
    default: return false;
    }
}

bool IsDocument(xmlNodePtr n) { return n->type == XML_DOCUMENT_NODE || n->type == XML_HTML_DOCUMENT_NODE; }

// Next node of a walk over the subtree under top, in document order,
// without recursion.
xmlNodePtr NextInSubtree(xmlNodePtr n, xmlNodePtr top)
{
    // In libxml2 the children of an entity reference lead to the entity's declaration, which lies
    // outside this subtree, so the walk does not go down there.
    if (n->children && n->type != XML_ENTITY_REF_NODE) return n->children;
    // Climbs until a node has a following sibling and stops at top, whose own siblings are not
    // visited. With top holding a and c, and a holding b, the walk gives a, b, c and then null.
    // Top must be n or an ancestor of n.
    while (n != top) {
        if (n->next) return n->next;
        n = n->parent;
    }
    return nullptr;
}

// Points the references to one declaration at another, in the subtree.
void Repoint(xmlNodePtr top, xmlNsPtr from, xmlNsPtr to)
{
    // Top itself is included. Attributes are not reached through children, so the properties of
    // each element are gone over separately.
    for (xmlNodePtr n = top; n; n = NextInSubtree(n, top)) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (n->ns == from) n->ns = to;
        for (xmlAttrPtr a = n->properties; a; a = a->next)
            if (a->ns == from) a->ns = to;
    }
}

// A node just linked under a parent drops the declarations that the
// parent's scope already makes the same way, so that the written text does
// not repeat them.
void DropRepeatedDeclarations(xmlNodePtr node)
{
    // Only an element parent has a scope to inherit from, so a root element placed under the
    // document keeps its own declarations.
    if (node->type != XML_ELEMENT_NODE || !node->parent || node->parent->type != XML_ELEMENT_NODE) return;
    // Holds the address of the pointer that leads to the current declaration, so the first and the
    // later ones are unlinked alike. After a removal it already leads to the next one and must not
    // move on.
    xmlNsPtr* link = &node->nsDef;
    while (*link) {
        xmlNsPtr def = *link;
        // The search starts at the parent, so it cannot find def itself. If the parent's scope has
        // p as urn:1 and the node declares p as urn:1 and q as urn:2, p is dropped and q stays.
        xmlNsPtr outer = xmlSearchNs(node->doc, node->parent, def->prefix);
        if (outer && xmlStrEqual(outer->href, def->href)) {
            // Has to come before the declaration is freed, since elements and attributes below
            // refer to it by pointer.
            Repoint(node, def, outer);
            *link = def->next;
            def->next = nullptr;
            xmlFreeNs(def);
        } else {
            link = &def->next;
        }
    }
}

// Links by hand because xmlAddChild may merge a text node into a neighbouring text and free it,
// while a node object still points at it. The child must be unlinked already and belong to the
// parent's document, as neither is adjusted here.
void LinkLast(xmlNodePtr parent, xmlNodePtr child)
{
    child->parent = parent;
    child->next = nullptr;
    child->prev = parent->last;
    if (parent->last)
        parent->last->next = child;
    else
        parent->children = child;
    parent->last = child;
}

// Detaches a node and gives its subtree the declarations it used from the
// scope it leaves.
void Detach(const Store& s, xmlNodePtr n)
{
    if (!n->parent) return;
    xmlUnlinkNode(n);
    // Must follow the unlinking: while the node is still linked, the search for a declaration
    // would find the old ancestors and add nothing to the node.
    if (n->type == XML_ELEMENT_NODE) xmlReconciliateNs(n->doc, n);
    s->Detached(n);
}

}  // namespace

namespace ops {

HRESULT TextOf(const VARIANT& v, std::string& out)
{
    if (v.vt == VT_BSTR) {
        out = Utf8Of(v.bstrVal);
        return S_OK;
    }
    VARIANT text;
    VariantInit(&text);
    // VARIANT_ALPHABOOL turns a Boolean into a word such as True instead of -1. The result goes
    // into a separate variant, so the caller's value stays as it was and the string made here is
    // cleared below.
    HRESULT hr = VariantChangeType(&text, &v, VARIANT_ALPHABOOL, VT_BSTR);
    if (FAILED(hr)) return hr;
    out = Utf8Of(text.bstrVal);
    VariantClear(&text);
    return S_OK;
}

HRESULT NodeName(xmlNodePtr n, BSTR* out)
{
    switch (n->type) {
    case XML_TEXT_NODE: return BstrOf(std::string("#text"), out);
    case XML_CDATA_SECTION_NODE: return BstrOf(std::string("#cdata-section"), out);
    case XML_COMMENT_NODE: return BstrOf(std::string("#comment"), out);
    case XML_DOCUMENT_NODE: return BstrOf(std::string("#document"), out);
    case XML_DOCUMENT_FRAG_NODE: return BstrOf(std::string("#document-fragment"), out);
    default: return BstrOf(QualifiedName(n), out);
    }
}

HRESULT NodeValue(xmlNodePtr n, VARIANT* out)
{
    VariantInit(out);
    // S_FALSE is a success code, so a caller that tests only for FAILED must look at vt to tell a
    // missing value from an empty string.
    if (!HoldsValue(n)) {
        out->vt = VT_NULL;
        return S_FALSE;
    }
    Owned<xmlChar> content(xmlNodeGetContent(n));
    out->vt = VT_BSTR;
    return BstrOf(content.get(), &out->bstrVal);
}

HRESULT PutNodeValue(const Store& s, xmlNodePtr n, const VARIANT& v)
{
    if (!HoldsValue(n)) return E_FAIL;
    std::string text;
    if (HRESULT hr = TextOf(v, text); FAILED(hr)) return hr;
    // For an attribute, xmlNodeSetContent would read an ampersand as the start of an entity
    // reference. PutText inserts a literal text node instead; it takes wide text, hence the
    // conversion back to UTF-16.
    if (n->type == XML_ATTRIBUTE_NODE) {
        std::u16string wide = machine::FromUtf8(text);
        return PutText(s, n, wide.c_str());
    }
    xmlNodeSetContent(n, X(text));  // a text-like node takes the text as it is
    return S_OK;
}

DOMNodeType TypeOf(xmlNodePtr n)
{
    switch (n->type) {
    case XML_ELEMENT_NODE: return NODE_ELEMENT;
    case XML_ATTRIBUTE_NODE: return NODE_ATTRIBUTE;
    case XML_TEXT_NODE: return NODE_TEXT;
    case XML_CDATA_SECTION_NODE: return NODE_CDATA_SECTION;
    case XML_ENTITY_REF_NODE: return NODE_ENTITY_REFERENCE;
    case XML_ENTITY_NODE: return NODE_ENTITY;
    case XML_PI_NODE: return NODE_PROCESSING_INSTRUCTION;
    case XML_COMMENT_NODE: return NODE_COMMENT;
    case XML_DOCUMENT_NODE: case XML_HTML_DOCUMENT_NODE: return NODE_DOCUMENT;
    case XML_DOCUMENT_TYPE_NODE: case XML_DTD_NODE: return NODE_DOCUMENT_TYPE;
    case XML_DOCUMENT_FRAG_NODE: return NODE_DOCUMENT_FRAGMENT;
    case XML_NOTATION_NODE: return NODE_NOTATION;
    // Reached by libxml2 kinds without a DOM counterpart, such as the element declarations inside
    // a DTD.
    default: return NODE_INVALID;
    }
}

HRESULT Related(const Store& s, xmlNodePtr related, IXMLDOMNode** out)
{
    *out = nullptr;
    if (!related) return S_FALSE;
    return WrapNode(s, related, out);
}

HRESULT ChildNodes(const Store& s, xmlNodePtr n, IXMLDOMNodeList** out)
{
    // The children are gathered at the time of the call, and the parent is not handed on to the
    // list.
    std::vector<xmlNodePtr> children;
    if (n->type != XML_ENTITY_REF_NODE)
        for (xmlNodePtr c = n->children; c; c = c->next) children.push_back(c);
    return NewNodeList(s, std::move(children), out);
}

HRESULT Attributes(const Store& s, xmlNodePtr n, IXMLDOMNamedNodeMap** out)
{
    *out = nullptr;
    if (n->type != XML_ELEMENT_NODE) return S_FALSE;
    return NewAttributeMap(s, n, out);
}

// Every check comes before Detach, so a refused call leaves the child where it was. A child that
// already has a parent is moved, not copied.
HRESULT AppendChild(const Store& s, xmlNodePtr parent, IXMLDOMNode* child, IXMLDOMNode** out)
{
    if (out) *out = nullptr;
    NodeBase* base = BaseOf(child);
    if (!base) return E_INVALIDARG;
    xmlNodePtr c = base->Node();
    bool parentTakesChildren = parent->type == XML_ELEMENT_NODE || IsDocument(parent) ||
                               parent->type == XML_DOCUMENT_FRAG_NODE;
    if (!parentTakesChildren || c->type == XML_ATTRIBUTE_NODE || IsDocument(c)) return E_FAIL;
    if (c->doc != parent->doc) return E_FAIL;  // a node of another document
    for (xmlNodePtr up = parent; up; up = up->parent)
        if (up == c) return E_FAIL;  // into itself or its own subtree
    if (IsDocument(parent)) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) return E_FAIL;
        // The present root itself is let through: appending it again moves it behind the other
        // top-level nodes, such as comments.
        if (c->type == XML_ELEMENT_NODE && xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(parent)) &&
            xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(parent)) != c)
            return E_FAIL;  // a document has one element
    }
    // Detach may copy declarations onto c that it used from its old ancestors;
    // DropRepeatedDeclarations then removes those that the new scope already makes. It needs the
    // parent link, so it runs after LinkLast.
    Detach(s, c);
    LinkLast(parent, c);
    DropRepeatedDeclarations(c);
    if (out) return WrapNode(s, c, out);
    return S_OK;
}

HRESULT RemoveChild(const Store& s, xmlNodePtr parent, IXMLDOMNode* child, IXMLDOMNode** out)
{
    if (out) *out = nullptr;
    NodeBase* base = BaseOf(child);
    if (!base) return E_INVALIDARG;
    xmlNodePtr c = base->Node();
    // The parent field of an attribute also points at its element, so comparing parents is not
    // enough to keep attributes out.
    if (c->parent != parent || c->type == XML_ATTRIBUTE_NODE) return E_INVALIDARG;
    Detach(s, c);
    if (out) return WrapNode(s, c, out);
    return S_OK;
}

HRESULT OwnerDocument(const Store& s, xmlNodePtr n, IXMLDOMDocument** out)
{
    *out = nullptr;
    if (IsDocument(n)) return S_FALSE;
    return NewDocument(s, IID_IXMLDOMDocument, reinterpret_cast<void**>(out));
}

HRESULT Text(xmlNodePtr n, BSTR* out)
{
    // For an element this joins the text of the whole subtree: <a>x<b>y</b></a> gives xy.
    Owned<xmlChar> content(xmlNodeGetContent(n));
    return BstrOf(content.get(), out);
}

HRESULT PutText(const Store& s, xmlNodePtr n, const WCHAR* text)
{
    std::string utf8 = Utf8Of(text);
    // Text, CDATA, comment and processing instruction nodes hold their string directly. Elements
    // and attributes hold it in child nodes, which are replaced below.
    if (n->type != XML_ELEMENT_NODE && n->type != XML_ATTRIBUTE_NODE) {
        if (!HoldsValue(n)) return E_FAIL;
        xmlNodeSetContent(n, X(utf8));
        return S_OK;
    }
    // The old children are detached, not freed: objects may hold them.
    while (xmlNodePtr c = n->children) Detach(s, c);
    // Empty text leaves the node without children instead of adding an empty text node, so
    // hasChildNodes then answers false.
    if (utf8.empty()) return S_OK;
    xmlNodePtr t = xmlNewDocText(n->doc, X(utf8));  // the text as it is, no entity parsing
    if (!t) return E_OUTOFMEMORY;
    LinkLast(n, t);
    return S_OK;
}

HRESULT Xml(const Store& s, xmlNodePtr n, BSTR* out)
{
    Owned<xmlBuffer> buffer(xmlBufferCreate());
    if (!buffer) return E_OUTOFMEMORY;
    std::string text;
    // A document is written one top-level node at a time, each followed by a line end. The XML
    // declaration is not a node in libxml2, so it does not appear here.
    if (IsDocument(n)) {
        for (xmlNodePtr c = n->children; c; c = c->next) {
            // xmlNodeDump appends to the buffer; without emptying it, each pass would repeat the
            // nodes written before.
            xmlBufferEmpty(buffer.get());
            xmlNodeDump(buffer.get(), s->current, c, 0, 0);
            text += Str(xmlBufferContent(buffer.get()));
            text += "\r\n";
        }
    } else {
        xmlNodeDump(buffer.get(), n->doc, n, 0, 0);
        text = Str(xmlBufferContent(buffer.get()));
        // libxml2 writes an attribute with a space in front, as it stands inside a tag; the space
        // is removed so that the text starts with the name.
        if (n->type == XML_ATTRIBUTE_NODE && !text.empty() && text.front() == ' ') text.erase(0, 1);
    }
    return BstrOf(text, out);
}

// Adds matches to found only after the query has succeeded. A query that matches nothing is S_OK
// with nothing added.
HRESULT Select(const Store& s, xmlNodePtr n, const WCHAR* query, std::vector<xmlNodePtr>& found)
{
    if (!query) return E_INVALIDARG;
    Owned<xmlXPathContext> context(xmlXPathNewContext(n->doc ? n->doc : s->current));
    if (!context) return E_OUTOFMEMORY;
    context->error = [](void*, xmlErrorPtr) {};  // errors are the answer, not output
    // Prefixes declared in the document are not known to the query by themselves: p:item fails
    // unless p is among these pairs, even if the document declares p.
    for (const auto& [prefix, uri] : s->selection)
        if (xmlXPathRegisterNs(context.get(), X(prefix), X(uri)) != 0) return E_FAIL;
    // Relative paths start from this node.
    context->node = n;
    std::string expression = Utf8Of(query);
    Owned<xmlXPathObject> result(xmlXPathEvalExpression(X(expression), context.get()));
    // An expression that yields a number, string or Boolean, such as count(//a), fails just as a
    // malformed one does.
    if (!result || result->type != XPATH_NODESET) return E_FAIL;
    if (xmlNodeSetPtr set = result->nodesetval)
        for (int i = 0; i < set->nodeNr; ++i)
            // Namespace nodes are copies that live only with the result.
            if (set->nodeTab[i]->type != XML_NAMESPACE_DECL) found.push_back(set->nodeTab[i]);
    return S_OK;
}

HRESULT NamespaceUri(xmlNodePtr n, BSTR* out)
{
    *out = nullptr;
    // Element and attribute structures have the ns field at the same place; other libxml2
    // structures may hold something else there, so the kind is tested before ns is read.
    bool named = n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE;
    if (!named || !n->ns || !n->ns->href) return S_FALSE;
    return BstrOf(n->ns->href, out);
}

HRESULT Prefix(xmlNodePtr n, BSTR* out)
{
    *out = nullptr;
    bool named = n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE;
    if (!named || !n->ns || !n->ns->prefix) return S_FALSE;
    return BstrOf(n->ns->prefix, out);
}

HRESULT BaseName(xmlNodePtr n, BSTR* out)
{
    *out = nullptr;
    bool named = n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE || n->type == XML_PI_NODE ||
                 n->type == XML_ENTITY_REF_NODE;
    if (!named) return S_FALSE;
    // For elements and attributes libxml2 keeps the local part in name and the prefix in ns, so
    // p:item gives item.
    return BstrOf(n->name, out);
}

// Compares names as written, prefix included, not by namespace URI: p:id and q:id are different
// here even when both prefixes stand for one URI.
xmlAttrPtr FindAttribute(xmlNodePtr e, const std::string& qualified)
{
    for (xmlAttrPtr a = e->properties; a; a = a->next)
        if (QualifiedName(reinterpret_cast<xmlNodePtr>(a)) == qualified) return a;
    return nullptr;
}

HRESULT GetAttribute(xmlNodePtr e, const WCHAR* name, VARIANT* out)
{
    VariantInit(out);
    // Set before the checks, so the caller gets a defined variant on the failing and the S_FALSE
    // paths too.
    out->vt = VT_NULL;
    if (!name) return E_INVALIDARG;
    xmlAttrPtr a = FindAttribute(e, Utf8Of(name));
    if (!a) return S_FALSE;
    Owned<xmlChar> value(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a)));
    out->vt = VT_BSTR;
    return BstrOf(value.get(), &out->bstrVal);
}

HRESULT SetAttribute(const Store& s, xmlNodePtr e, const WCHAR* name, const VARIANT& v)
{
    if (!name) return E_INVALIDARG;
    std::string qualified = Utf8Of(name);
    // Zero means valid, and the second argument 0 allows no blanks around the name. A name that
    // passes has at most one colon with text on both sides, which the split below relies on: p:id
    // has its colon at 1 and gives p and id.
    if (xmlValidateQName(X(qualified), 0) != 0) return E_FAIL;
    std::string value;
    if (HRESULT hr = TextOf(v, value); FAILED(hr)) return hr;
    // An existing attribute keeps its node and only its text changes, so objects that refer to it
    // see the new value.
    if (xmlAttrPtr a = FindAttribute(e, qualified)) {
        std::u16string wide = machine::FromUtf8(value);
        return PutText(s, reinterpret_cast<xmlNodePtr>(a), wide.c_str());
    }
    std::string::size_type colon = qualified.find(':');
    std::string prefix = colon == std::string::npos ? "" : qualified.substr(0, colon);
    std::string local = colon == std::string::npos ? qualified : qualified.substr(colon + 1);
    // A namespace declaration written as an attribute.
    if (prefix == "xmlns" || qualified == "xmlns") {
        const xmlChar* declared = prefix.empty() ? nullptr : X(local);
        // Nodes share a declaration by pointer, so changing its URI would move them all to another
        // namespace. Declaring the same URI again succeeds without change; a different one is
        // refused.
        for (xmlNsPtr d = e->nsDef; d; d = d->next)
            if (xmlStrEqual(d->prefix, declared)) return xmlStrEqual(d->href, X(value)) ? S_OK : E_FAIL;
        return xmlNewNs(e, X(value), declared) ? S_OK : E_FAIL;
    }
    // An attribute without a prefix is in no namespace, even where a default namespace is in
    // scope, so ns stays null for it.
    xmlNsPtr ns = nullptr;
    if (!prefix.empty()) {
        ns = xmlSearchNs(e->doc, e, X(prefix));
        if (!ns) return E_FAIL;  // a prefix that nothing in scope declares
    }
    return xmlNewNsProp(e, ns, X(local), X(value)) ? S_OK : E_OUTOFMEMORY;
}

HRESULT RemoveAttribute(const Store& s, xmlNodePtr e, const WCHAR* name)
{
    if (!name) return E_INVALIDARG;
    xmlAttrPtr a = FindAttribute(e, Utf8Of(name));
    if (!a) return S_FALSE;
    // The attribute leaves the element but keeps its value, and objects that hold it can still
    // read it.
    Detach(s, reinterpret_cast<xmlNodePtr>(a));
    return S_OK;
}

HRESULT SetAttributeNode(const Store& s, xmlNodePtr e, IXMLDOMAttribute* attribute, IXMLDOMAttribute** replaced)
{
    if (replaced) *replaced = nullptr;
    NodeBase* base = BaseOf(attribute);
    if (!base) return E_INVALIDARG;
    xmlNodePtr n = base->Node();
    if (n->type != XML_ATTRIBUTE_NODE || n->doc != e->doc) return E_INVALIDARG;
    if (n->parent) return E_FAIL;  // it belongs to an element already
    auto* a = reinterpret_cast<xmlAttrPtr>(n);
    // The attribute's namespace comes from the element's scope, or is
    // declared on the element under the attribute's prefix.
    if (xmlNsPtr loose = a->ns) {
        // Tried in order: the same prefix and URI in scope, then another prefixed declaration of
        // that URI, then a new declaration on the element. A p bound to urn:1 in scope does not
        // serve an attribute whose p means urn:2.
        xmlNsPtr ns = nullptr;
        if (loose->prefix) {
            xmlNsPtr same = xmlSearchNs(e->doc, e, loose->prefix);
            if (same && xmlStrEqual(same->href, loose->href)) ns = same;
        }
        if (!ns) {
            xmlNsPtr byHref = xmlSearchNsByHref(e->doc, e, loose->href);
            // A declaration without a prefix is no use here, because a default namespace does not
            // apply to attributes.
            if (byHref && byHref->prefix) ns = byHref;
        }
        // xmlNewNs returns null if the element itself already declares this prefix, which at this
        // point can only be for another URI; the call then fails before any attribute is moved.
        if (!ns && loose->prefix) ns = xmlNewNs(e, loose->href, loose->prefix);
        if (!ns) return E_FAIL;
        a->ns = ns;
    }
    // Namespaces are compared by pointer, so a->ns must already have been set to the declaration
    // found or made above.
    xmlAttrPtr old = nullptr;
    for (xmlAttrPtr p = e->properties; p; p = p->next)
        if (xmlStrEqual(p->name, a->name) && p->ns == a->ns) old = p;
    // The old attribute goes out before the new one is linked, and the store keeps it for the
    // caller and for other objects.
    if (old) Detach(s, reinterpret_cast<xmlNodePtr>(old));
    a->parent = e;
    a->next = nullptr;
    a->prev = nullptr;
    if (!e->properties) {
        e->properties = a;
    } else {
        // An element keeps no pointer to its last attribute, so the list is walked to its end to
        // add the new one there.
        xmlAttrPtr last = e->properties;
        while (last->next) last = last->next;
        last->next = a;
        a->prev = last;
    }
    if (old && replaced)
        if (IXMLDOMNode* node = nullptr; SUCCEEDED(WrapNode(s, reinterpret_cast<xmlNodePtr>(old), &node))) {
            // WrapNode hands over one reference, QueryInterface makes it two, and the Release
            // below leaves one, which the caller owns.
            HRESULT hr = node->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(replaced));
            node->Release();
            return hr;
        }
    return S_OK;
}

void Descendants(xmlNodePtr n, const std::string& name, std::vector<xmlNodePtr>& found)
{
    bool all = name == "*";
    if (n->type == XML_ENTITY_REF_NODE) return;
    // The node n itself is not tested. Matches are added in document order, and a match nested in
    // another match is added as well.
    for (xmlNodePtr d = n->children; d; d = NextInSubtree(d, n))
        if (d->type == XML_ELEMENT_NODE && (all || QualifiedName(d) == name)) found.push_back(d);
}

}  // namespace ops

namespace {

// A node object over one fixed node (every kind but the document, whose
// tree changes with each load).
template <class Iface, const IID& Own>
class FixedNode : public NodeImpl<Iface> {
public:
    FixedNode(Store s, xmlNodePtr n) : NodeImpl<Iface>(std::move(s)), node_(n) {}
    // The raw pointer stays valid because the base holds a share of the store, which frees no node
    // while it lives.
    xmlNodePtr Node() const override { return node_; }

protected:
    bool Answers(REFIID riid) const override { return riid == Own; }
    xmlNodePtr node_;
};

using PlainNode = FixedNode<IXMLDOMNode, IID_IXMLDOMNode>;

class Attribute final : public FixedNode<IXMLDOMAttribute, IID_IXMLDOMAttribute> {
public:
    using FixedNode::FixedNode;

    HRESULT STDMETHODCALLTYPE get_name(BSTR* name) override { return get_nodeName(name); }
    HRESULT STDMETHODCALLTYPE get_value(VARIANT* value) override { return get_nodeValue(value); }
    HRESULT STDMETHODCALLTYPE put_value(VARIANT value) override { return put_nodeValue(value); }
};

class Element final : public FixedNode<IXMLDOMElement, IID_IXMLDOMElement> {
public:
    using FixedNode::FixedNode;

    HRESULT STDMETHODCALLTYPE get_tagName(BSTR* name) override { return get_nodeName(name); }
    HRESULT STDMETHODCALLTYPE getAttribute(BSTR name, VARIANT* value) override
    {
        return value ? ops::GetAttribute(node_, name, value) : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE setAttribute(BSTR name, VARIANT value) override
    {
        return ops::SetAttribute(store_, node_, name, value);
    }
    HRESULT STDMETHODCALLTYPE removeAttribute(BSTR name) override
    {
        return ops::RemoveAttribute(store_, node_, name);
    }
    HRESULT STDMETHODCALLTYPE getAttributeNode(BSTR name, IXMLDOMAttribute** attribute) override
    {
        if (!attribute || !name) return E_INVALIDARG;
        *attribute = nullptr;
        // Each call makes a new object, so two calls for one attribute give two objects over the
        // same node, and a change through one shows in the other.
        xmlAttrPtr a = ops::FindAttribute(node_, Utf8Of(name));
        if (!a) return S_FALSE;
        *attribute = new (std::nothrow) Attribute(store_, reinterpret_cast<xmlNodePtr>(a));
        return *attribute ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE setAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** replaced) override
    {
        return ops::SetAttributeNode(store_, node_, attribute, replaced);
    }
    HRESULT STDMETHODCALLTYPE getElementsByTagName(BSTR name, IXMLDOMNodeList** result) override
    {
        if (!result || !name) return E_INVALIDARG;
        std::vector<xmlNodePtr> found;
        ops::Descendants(node_, Utf8Of(name), found);
        return NewNodeList(store_, std::move(found), result);
    }
};

}  // namespace

HRESULT WrapNode(const Store& store, xmlNodePtr node, IXMLDOMNode** out)
{
    *out = nullptr;
    // Only the tree in place now gets a document object. The document node of a tree replaced by a
    // later load takes the default branch below and becomes a plain node fixed to that tree.
    if (node == reinterpret_cast<xmlNodePtr>(store->current))
        return NewDocument(store, IID_IXMLDOMNode, reinterpret_cast<void**>(out));
    switch (node->type) {
    case XML_ELEMENT_NODE: *out = new (std::nothrow) Element(store, node); break;
    case XML_ATTRIBUTE_NODE: *out = new (std::nothrow) Attribute(store, node); break;
    default: *out = new (std::nothrow) PlainNode(store, node); break;
    }
    // A new object starts with a count of one, and that reference passes to the caller.
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace xmldom
