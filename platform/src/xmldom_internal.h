// What the XML objects share: the store that owns a document's libxml2 trees
// and every node ever detached from them, and the text conversions.
//
// Nothing is freed while a store lives: a node removed, replaced or made
// and never attached stays valid for any object that still refers to it,
// and the trees a document held before a new load stay too. The store ends
// with the last object of its document.
#pragma once

#include <libxml/tree.h>

#include <atomic>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "win/xmldom.h"

namespace xmldom {

struct TreeStore {
    TreeStore();
    ~TreeStore();
    TreeStore(const TreeStore&) = delete;
    TreeStore& operator=(const TreeStore&) = delete;

    // Remembers a node that has no parent now; freed at the end when it
    // still has none.
    void Detached(xmlNodePtr node) { detached.insert(node); }
    // Puts a new tree in place (the old one is kept).
    void Replace(xmlDocPtr doc);

    xmlDocPtr current = nullptr;  // never null: an empty document before a load
    std::vector<xmlDocPtr> retired;
    std::unordered_set<xmlNodePtr> detached;
    std::vector<xmlNsPtr> looseNamespaces;  // of attributes made and not yet attached
    // The document's "SelectionNamespaces": its text and its pairs.
    std::string selectionText;
    std::vector<std::pair<std::string, std::string>> selection;  // prefix, URI
};
using Store = std::shared_ptr<TreeStore>;

// The common part of every node object: which store, which node.
class NodeBase {
public:
    explicit NodeBase(Store store) : store_(std::move(store)) {}
    virtual ~NodeBase() = default;
    virtual xmlNodePtr Node() const = 0;
    const Store& GetStore() const { return store_; }

protected:
    Store store_;
};

// The node and store behind one of our node objects, or null for a foreign
// or null one.
NodeBase* BaseOf(IXMLDOMNode* node);

// A new object for the node, asked as IXMLDOMNode.
HRESULT WrapNode(const Store& store, xmlNodePtr node, IXMLDOMNode** out);
// A new document object over the store, asked as riid.
HRESULT NewDocument(const Store& store, REFIID riid, void** out);

// Text conversions. Wide texts handed in are read up to their terminator.
std::string Utf8Of(const WCHAR* text);
HRESULT BstrOf(const std::string& utf8, BSTR* out);
inline HRESULT BstrOf(const xmlChar* utf8, BSTR* out)
{
    return BstrOf(std::string(utf8 ? reinterpret_cast<const char*>(utf8) : ""), out);
}
inline const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// "prefix:local" as written, or the local name.
std::string QualifiedName(xmlNodePtr node);

// Reference counting shared by every object.
class RefCounted {
protected:
    ULONG AddRefImpl() { return ++refs_; }
    template <class Self>
    ULONG ReleaseImpl(Self* self)
    {
        ULONG left = --refs_;
        if (left == 0) delete self;
        return left;
    }

    // QueryInterface of an object that answers IUnknown and one interface.
    template <class Iface>
    HRESULT QueryOne(Iface* self, REFIID riid, const IID& own, void** ppv)
    {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == own) {
            *ppv = self;
            AddRefImpl();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

private:
    std::atomic<ULONG> refs_{1};
};

HRESULT NewNamespaceManager(REFIID riid, void** out);

}  // namespace xmldom

namespace xmldom {
HRESULT NewNodeList(const Store& store, std::vector<xmlNodePtr> nodes, IXMLDOMNodeList** out);
HRESULT NewAttributeMap(const Store& store, xmlNodePtr element, IXMLDOMNamedNodeMap** out);
}  // namespace xmldom
