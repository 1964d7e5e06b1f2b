// The store of a document's trees, the text conversions, node lists and
// attribute maps, and the factory of the XML objects.
#include <libxml/parser.h>

#include <cstring>
#include <new>

#include "api_call.h"
#include "machine/machine.h"
#include "widetext.h"
#include "xmldom_internal.h"

namespace xmldom {

// Owns the libxml2 trees behind the XML objects and builds the lists, maps and documents that
// refer to them. The factory at the end creates a shared store and hands it to a new document.
// Lists and maps keep raw node pointers together with a share of the store, so the trees outlive
// them. For that reason nothing is freed when a document is replaced; old trees wait for the
// store's destructor.
TreeStore::TreeStore()
{
    // A failed allocation is thrown because a constructor has no result; CreateXmlDomObject turns
    // it into E_OUTOFMEMORY.
    current = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!current) throw std::bad_alloc();
}

TreeStore::~TreeStore()
{
    // Only the roots of detached trees are freed: a node that has a parent
    // goes with its tree. The roots are all found before any is freed.
    std::vector<xmlNodePtr> roots;
    // If A and B were both detached and B was later put under A, only A is a root here, and B goes
    // with it. Testing parents while freeing could read a node already gone.
    for (xmlNodePtr n : detached)
        if (n->parent == nullptr) roots.push_back(n);
    for (xmlNodePtr n : roots) {
        // xmlAttr and xmlNode share their leading fields, type and parent among them, so an
        // attribute can sit in the same list and be told apart here.
        if (n->type == XML_ATTRIBUTE_NODE)
            xmlFreeProp(reinterpret_cast<xmlAttrPtr>(n));
        else
            xmlFreeNode(n);
    }
    // xmlFreeNs frees a single record, so each one must be listed once and must not hang on an
    // element's nsDef as well.
    for (xmlNsPtr ns : looseNamespaces) xmlFreeNs(ns);
    // Documents go last, because freeing a node consults its document's dictionary to tell which
    // strings the node owns.
    for (xmlDocPtr d : retired) xmlFreeDoc(d);
    xmlFreeDoc(current);
}

void TreeStore::Replace(xmlDocPtr doc)
{
    // The old tree is kept since node pointers into it may still be held. It is stored before
    // current changes, so a throwing push_back leaves the store as it was. From here on the store
    // owns the new document.
    retired.push_back(current);
    current = doc;
}

std::string Utf8Of(const WCHAR* text)
{
    if (!text) return {};
    return machine::ToUtf8(std::u16string_view(text, platform::WideLength(text)));
}

HRESULT BstrOf(const std::string& utf8, BSTR* out)
{
    // The length passed on counts UTF-16 units, not bytes: a two-byte "é" becomes one unit. An
    // empty text still yields an allocated BSTR, so null means failure.
    std::u16string wide = machine::FromUtf8(utf8);
    *out = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

std::string QualifiedName(xmlNodePtr node)
{
    std::string name = node->name ? reinterpret_cast<const char*>(node->name) : "";
    // The type is tested before ns is read, because other kinds, such as a document, have a
    // different layout past the common fields. Prefix "a" with name "b" gives "a:b"; a default
    // namespace has a null prefix and gives the bare name.
    if ((node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) && node->ns &&
        node->ns->prefix)
        return reinterpret_cast<const char*>(node->ns->prefix) + (":" + name);
    return name;
}

// Yields null both for a null pointer and for an IXMLDOMNode that is not built on NodeBase, so
// callers need one test for the two.
NodeBase* BaseOf(IXMLDOMNode* node) { return node ? dynamic_cast<NodeBase*>(node) : nullptr; }

namespace {

// A list of nodes taken when it is made.
class NodeList final : public IXMLDOMNodeList, RefCounted {
public:
    NodeList(Store store, std::vector<xmlNodePtr> nodes) : store_(std::move(store)), nodes_(std::move(nodes)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        return QueryOne<IXMLDOMNodeList>(this, riid, IID_IXMLDOMNodeList, ppv);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(this); }

    HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** item) override
    {
        if (!item) return E_INVALIDARG;
        *item = nullptr;
        if (index < 0 || static_cast<size_t>(index) >= nodes_.size()) return S_FALSE;
        return WrapNode(store_, nodes_[static_cast<size_t>(index)], item);
    }
    HRESULT STDMETHODCALLTYPE get_length(LONG* length) override
    {
        if (!length) return E_INVALIDARG;
        *length = static_cast<LONG>(nodes_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** next) override
    {
        if (!next) return E_INVALIDARG;
        *next = nullptr;
        if (cursor_ >= nodes_.size()) return S_FALSE;
        // The cursor moves before the node is wrapped, so a failed wrap still passes that node.
        // get_item does not touch the cursor.
        return WrapNode(store_, nodes_[cursor_++], next);
    }
    HRESULT STDMETHODCALLTYPE reset() override
    {
        cursor_ = 0;
        return S_OK;
    }

private:
    // Holding the store keeps the raw pointers in nodes_ valid.
    Store store_;
    std::vector<xmlNodePtr> nodes_;
    size_t cursor_ = 0;
};

// The attributes of an element, read as they are at each call.
class AttributeMap final : public IXMLDOMNamedNodeMap, RefCounted {
public:
    AttributeMap(Store store, xmlNodePtr element) : store_(std::move(store)), element_(element) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        return QueryOne<IXMLDOMNamedNodeMap>(this, riid, IID_IXMLDOMNamedNodeMap, ppv);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(this); }

    HRESULT STDMETHODCALLTYPE getNamedItem(BSTR name, IXMLDOMNode** item) override
    {
        if (!item) return E_INVALIDARG;
        *item = nullptr;
        if (!name) return E_INVALIDARG;
        std::string wanted = Utf8Of(name);
        // Names are compared as written, prefix included, without regard to namespace URIs.
        // libxml2 keeps xmlns declarations in nsDef, not among the properties, so they are neither
        // found nor counted by this map.
        for (xmlAttrPtr a = element_->properties; a; a = a->next)
            if (QualifiedName(reinterpret_cast<xmlNodePtr>(a)) == wanted)
                return WrapNode(store_, reinterpret_cast<xmlNodePtr>(a), item);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** item) override
    {
        if (!item) return E_INVALIDARG;
        *item = nullptr;
        LONG i = 0;
        // A negative index matches no position and ends in S_FALSE, like one past the end.
        // Positions shift when attributes are added or removed between calls.
        for (xmlAttrPtr a = element_->properties; a; a = a->next, ++i)
            if (i == index) return WrapNode(store_, reinterpret_cast<xmlNodePtr>(a), item);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_length(LONG* length) override
    {
        if (!length) return E_INVALIDARG;
        LONG n = 0;
        for (xmlAttrPtr a = element_->properties; a; a = a->next) ++n;
        *length = n;
        return S_OK;
    }

private:
    Store store_;
    xmlNodePtr element_;
};

}  // namespace

HRESULT NewNodeList(const Store& store, std::vector<xmlNodePtr> nodes, IXMLDOMNodeList** out)
{
    *out = new (std::nothrow) NodeList(store, std::move(nodes));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT NewAttributeMap(const Store& store, xmlNodePtr element, IXMLDOMNamedNodeMap** out)
{
    *out = new (std::nothrow) AttributeMap(store, element);
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace xmldom

extern "C" HRESULT WINAPI CreateXmlDomObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    return platform::HResultCall(nullptr, [&]() -> HRESULT {
        if (machine::TakeFault("CreateXmlDomObject")) return E_OUTOFMEMORY;
        if (rclsid == CLSID_DOMDocument60) {
            xmldom::Store store;
            try {
                // The allocation failure is caught here, whether it comes from make_shared or from
                // the TreeStore constructor.
                store = std::make_shared<xmldom::TreeStore>();
            } catch (const std::bad_alloc&) {
                return E_OUTOFMEMORY;
            }
            return xmldom::NewDocument(store, riid, ppv);
        }
        // A namespace manager keeps its own declarations and needs no store.
        if (rclsid == CLSID_MXNamespaceManager60) return xmldom::NewNamespaceManager(riid, ppv);
        return REGDB_E_CLASSNOTREG;
    });
}
