// The namespace manager: a stack of contexts of prefix declarations.
#include <new>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "widetext.h"
#include "xmldom_internal.h"

namespace xmldom {

namespace {

// Answers lookups between prefixes and namespace URIs from a stack of contexts that starts with
// one context binding "xml". Pushing adds an empty context or one read from a node's declarations,
// and lookups walk from the newest context down, so inner declarations hide outer ones. The empty
// prefix stands for the default namespace throughout. Results go through a shared buffer routine
// that also reports lengths. Given a context node, getURI searches that node's tree and leaves the
// stack aside.
const std::u16string kXmlNamespace = u"http://www.w3.org/XML/1998/namespace";

struct Declaration {
    std::u16string prefix;
    std::u16string uri;
};
using Context = std::vector<Declaration>;  // nearest first within a context

std::u16string Wide(const WCHAR* s) { return s ? std::u16string(s, platform::WideLength(s)) : std::u16string(); }
// libxml2 gives a default declaration a null prefix, which becomes the empty string here, the same
// key a null prefix from a caller gets.
std::u16string Wide(const xmlChar* s) { return machine::FromUtf8(s ? reinterpret_cast<const char*>(s) : ""); }

// The buffer protocol of the manager's answers.
HRESULT Answer(const std::u16string& text, WCHAR* buffer, int* cch)
{
    // With no buffer the call is a length query: it succeeds and stores only the count, without
    // the terminating zero.
    if (!cch) return E_POINTER;
    if (buffer) {
        // The capacity must exceed the length to leave room for the zero: "xml" needs 4, and with
        // 3 the call fails and sets the count to 3. Negative values are tested first because the
        // cast would turn them into huge sizes.
        if (*cch < 0 || static_cast<size_t>(*cch) <= text.size()) {
            *cch = static_cast<int>(text.size());
            return E_XML_BUFFERTOOSMALL;
        }
        text.copy(buffer, text.size());
        buffer[text.size()] = 0;
    }
    *cch = static_cast<int>(text.size());
    return S_OK;
}

class NamespaceManager final : public IMXNamespaceManager, RefCounted {
public:
    // Goes through reset so that the stack is never empty, which the uses of contexts_.back() rely
    // on.
    NamespaceManager() { reset(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        return QueryOne<IMXNamespaceManager>(this, riid, IID_IMXNamespaceManager, ppv);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
    ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(this); }

    HRESULT STDMETHODCALLTYPE putAllowOverride(VARIANT_BOOL allow) override
    {
        allowOverride_ = allow != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE getAllowOverride(VARIANT_BOOL* allow) override
    {
        if (!allow) return E_POINTER;
        *allow = allowOverride_ ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE reset() override
    {
        // Drops every pushed context and declaration, but leaves allowOverride_ as it was set.
        contexts_.assign(1, Context{{u"xml", kXmlNamespace}});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE pushContext() override
    {
        contexts_.emplace_back();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE pushNodeContext(IXMLDOMNode* node, VARIANT_BOOL deep) override
    {
        NodeBase* base = BaseOf(node);
        if (!base) return E_INVALIDARG;
        Context context;
        // Climbs from the node towards the root and stops at the first parent that is not an
        // element, such as the document.
        for (xmlNodePtr n = base->Node(); n && n->type == XML_ELEMENT_NODE; n = n->parent) {
            for (xmlNsPtr d = n->nsDef; d; d = d->next) {
                std::u16string prefix = Wide(d->prefix);
                bool shadowed = false;
                // Inner elements are visited first, so a prefix already collected is the nearer
                // one and the outer declaration is skipped. This also keeps each prefix at most
                // once in a context.
                for (const Declaration& seen : context) shadowed = shadowed || seen.prefix == prefix;
                if (!shadowed) context.push_back({prefix, Wide(d->href)});
            }
            // A shallow push takes the declarations of the node itself and none from its
            // ancestors.
            if (deep == VARIANT_FALSE) break;
        }
        contexts_.push_back(std::move(context));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE popContext() override
    {
        // The bottom context cannot be popped; it holds the "xml" binding and keeps back() valid.
        if (contexts_.size() <= 1) return E_FAIL;
        contexts_.pop_back();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE declarePrefix(const WCHAR* prefix, const WCHAR* namespaceURI) override
    {
        std::u16string p = Wide(prefix);
        if (p == u"xml" || p == u"xmlns") return E_FAIL;
        std::u16string uri = Wide(namespaceURI);
        Context& top = contexts_.back();
        // Only the top context is searched: redeclaring a prefix from an outer context adds a
        // hiding entry whatever allowOverride_ says, while a repeat within the top one needs the
        // flag.
        for (Declaration& d : top)
            if (d.prefix == p) {
                if (!allowOverride_) return E_FAIL;
                d.uri = uri;
                return S_OK;
            }
        top.push_back({p, uri});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE getDeclaredPrefix(LONG index, WCHAR* prefix, int* cch) override
    {
        const Context& top = contexts_.back();
        if (index < 0 || static_cast<size_t>(index) >= top.size()) return E_INVALIDARG;
        return Answer(top[static_cast<size_t>(index)].prefix, prefix, cch);
    }
    HRESULT STDMETHODCALLTYPE getPrefix(const WCHAR* namespaceURI, LONG index, WCHAR* prefix, int* cch) override
    {
        if (!namespaceURI || index < 0) return E_INVALIDARG;
        std::u16string uri = Wide(namespaceURI);
        std::vector<std::u16string> seen;  // prefixes met, nearest first
        LONG found = 0;
        for (auto c = contexts_.rbegin(); c != contexts_.rend(); ++c)
            for (const Declaration& d : *c) {
                // A prefix is recorded whatever its URI, so an outer binding of it no longer
                // counts. With p bound to A outside and to B inside, asking for A does not answer
                // p.
                bool shadowed = false;
                for (const std::u16string& s : seen) shadowed = shadowed || s == d.prefix;
                if (shadowed) continue;
                seen.push_back(d.prefix);
                // The count rises only on a matching URI, since && skips the increment otherwise.
                // If q and r match in that order, index 1 passes q and answers r.
                if (d.uri == uri && found++ == index) return Answer(d.prefix, prefix, cch);
            }
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE getURI(const WCHAR* prefix, IXMLDOMNode* contextNode, WCHAR* uri, int* cch) override
    {
        if (!cch) return E_POINTER;
        std::u16string p = Wide(prefix);
        if (contextNode) {
            NodeBase* base = BaseOf(contextNode);
            if (!base) return E_INVALIDARG;
            xmlNodePtr n = base->Node();
            std::string narrow = machine::ToUtf8(p);
            // libxml2 takes a null prefix, not an empty one, as the request for the default
            // namespace.
            xmlNsPtr ns = xmlSearchNs(n->doc, n, p.empty() ? nullptr : X(narrow));
            return ns ? Answer(Wide(ns->href), uri, cch) : NotFound(uri, cch);
        }
        for (auto c = contexts_.rbegin(); c != contexts_.rend(); ++c)
            for (const Declaration& d : *c)
                if (d.prefix == p) return Answer(d.uri, uri, cch);
        return NotFound(uri, cch);
    }

private:
    static HRESULT NotFound(WCHAR* uri, int* cch)
    {
        // S_FALSE counts as success to SUCCEEDED, so the output is made an empty string of length
        // 0. Callers must have checked cch for null before coming here.
        if (uri && *cch > 0) uri[0] = 0;
        *cch = 0;
        return S_FALSE;
    }

    std::vector<Context> contexts_;
    bool allowOverride_ = true;
};

}  // namespace

HRESULT NewNamespaceManager(REFIID riid, void** out)
{
    *out = nullptr;
    auto* manager = new (std::nothrow) NamespaceManager;
    if (!manager) return E_OUTOFMEMORY;
    HRESULT hr = manager->QueryInterface(riid, out);
    manager->Release();
    return hr;
}

}  // namespace xmldom
