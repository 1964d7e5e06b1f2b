// The document object: loading text safely, making nodes, and the
// selection properties.
#include <libxml/parser.h>

#include <cctype>
#include <new>

#include "xmldom_node.h"

namespace xmldom {

namespace {

// Parser callbacks: a document type declaration stops the parse (no
// internal subset, no entity declarations, nothing loaded), and errors are
// kept off the process's error output.
struct ParseState {
    // Set by RefuseDtd and read by Parse, which then discards whatever tree had been built.
    bool refusedDtd = false;
};

// The parser passes itself as ctx, and its _private field leads to the ParseState that Parse
// placed there.
void RefuseDtd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* parser = static_cast<xmlParserCtxtPtr>(ctx);
    static_cast<ParseState*>(parser->_private)->refusedDtd = true;
    xmlStopParser(parser);
}

// Takes the structured errors and drops them; Parse judges success by the parser's flags instead.
void Quiet(void*, xmlErrorPtr) {}

// Nothing outside the text is ever read, whatever the parser asks for.
xmlParserInputPtr RefuseExternal(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

struct ParserFree {
    void operator()(xmlParserCtxtPtr p) const { xmlFreeParserCtxt(p); }
};

// Walks the tree with a loop and not by recursion, so a deeply nested document cannot exhaust the
// stack while its depth is being measured.
bool WithinDepth(xmlDocPtr doc)
{
    // The parent link of a top-level node is the document itself, so reaching it while climbing
    // marks the end.
    xmlNodePtr top = reinterpret_cast<xmlNodePtr>(doc);
    int depth = 0;
    xmlNodePtr n = doc->children;
    // The root element has depth 1. In <a><b/></a>, b has depth 2; the climb back passes a at 1
    // and reaches the document at 0.
    if (n) depth = 1;
    while (n) {
        if (n->type == XML_ELEMENT_NODE && depth > kXmlMaxDepth) return false;
        // Goes down through elements alone; other node types are passed over as leaves.
        if (n->children && n->type == XML_ELEMENT_NODE) {
            n = n->children;
            ++depth;
            continue;
        }
        // Climbs until a node has a next sibling, giving back one level for each parent.
        while (n != top && !n->next) {
            n = n->parent;
            --depth;
        }
        n = n == top ? nullptr : n->next;
    }
    return true;
}

// Returns a document the caller owns, or null for text that is empty, too long, malformed, too
// deep or carries a document type.
xmlDocPtr Parse(const std::string& text)
{
    // The loader is a setting of the whole process, so it is installed once; the static
    // initialiser also makes this happen once across threads.
    static const bool loaderSet = [] {
        xmlSetExternalEntityLoader(RefuseExternal);
        return true;
    }();
    (void)loaderSet;
    // The parser takes the length as an int, so longer text is refused before the cast below.
    if (text.empty() || text.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
    std::unique_ptr<xmlParserCtxt, ParserFree> parser(xmlNewParserCtxt());
    if (!parser) return nullptr;
    ParseState state;
    // Points at a local, so state has to live until the read below has finished.
    parser->_private = &state;
    // Replaces the default handlers before reading starts; they would otherwise create the subset.
    parser->sax->internalSubset = RefuseDtd;
    parser->sax->externalSubset = RefuseDtd;
    parser->sax->serror = Quiet;
    parser->vctxt.error = nullptr;
    parser->vctxt.warning = nullptr;
    // The encoding is given explicitly because the text has already been converted to UTF-8,
    // whatever its own XML declaration names.
    xmlDocPtr doc = xmlCtxtReadMemory(parser.get(), text.data(), static_cast<int>(text.size()), nullptr,
                                      "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // A returned tree is not yet proof of success. It also has to be well formed, with namespaces
    // correct, have a root and no document type, and stay within the depth limit.
    if (doc && (state.refusedDtd || !parser->wellFormed || !parser->nsWellFormed || !xmlDocGetRootElement(doc) || doc->intSubset ||
                !WithinDepth(doc))) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    return doc;
}

// "xmlns:a='uri' xmlns:b=\"uri\"" into its pairs; false when it is not
// such a list.
bool ParseSelection(const std::string& text, std::vector<std::pair<std::string, std::string>>& pairs)
{
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    };
    // Empty or blank text ends the loop before it starts and counts as a valid list without pairs.
    skipSpace();
    while (i < text.size()) {
        // In "xmlns:a='u'" the prefix runs from 6 to 7, the opening quote is at 8 and the closing
        // one at 10, so the scan goes on at 11.
        if (text.compare(i, 5, "xmlns") != 0) return false;
        i += 5;
        std::string prefix;
        if (i < text.size() && text[i] == ':') {
            size_t start = ++i;
            while (i < text.size() && text[i] != '=' && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
            prefix = text.substr(start, i - start);
            // Refuses "xmlns:=" and prefixes that are not valid XML names.
            if (prefix.empty() || xmlValidateNCName(X(prefix), 0) != 0) return false;
        }
        skipSpace();
        if (i >= text.size() || text[i] != '=') return false;
        ++i;
        skipSpace();
        if (i >= text.size() || (text[i] != '\'' && text[i] != '"')) return false;
        char quote = text[i++];
        // Looks for the same quote character, so a value in double quotes may contain single ones.
        size_t end = text.find(quote, i);
        if (end == std::string::npos) return false;
        // XPath has no default namespace: a declaration without prefix is
        // accepted and selects nothing.
        if (!prefix.empty()) pairs.emplace_back(prefix, text.substr(i, end - i));
        i = end + 1;
        skipSpace();
    }
    return true;
}

class Document final : public NodeImpl<IXMLDOMDocument2> {
public:
    using NodeImpl::NodeImpl;
    // Read from the store on each call, so the object follows the new document after loadXML
    // replaces it.
    xmlNodePtr Node() const override { return reinterpret_cast<xmlNodePtr>(store_->current); }

    HRESULT STDMETHODCALLTYPE get_documentElement(IXMLDOMElement** element) override
    {
        if (!element) return E_INVALIDARG;
        *element = nullptr;
        xmlNodePtr root = xmlDocGetRootElement(store_->current);
        // An empty document is not an error: the caller gets S_FALSE and a null element.
        if (!root) return S_FALSE;
        IXMLDOMNode* node = nullptr;
        if (HRESULT hr = WrapNode(store_, root, &node); FAILED(hr)) return hr;
        HRESULT hr = node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element));
        // QueryInterface has taken its own reference for the caller, so the one from WrapNode is
        // given back whether or not it succeeded.
        node->Release();
        return hr;
    }

    HRESULT STDMETHODCALLTYPE createElement(BSTR tagName, IXMLDOMElement** element) override
    {
        if (!element) return E_INVALIDARG;
        *element = nullptr;
        if (!tagName) return E_INVALIDARG;
        VARIANT kind;
        VariantInit(&kind);
        // Builds the numeric kind that KindOf expects, so createElement can share Create with
        // createNode.
        kind.vt = VT_I4;
        kind.lVal = NODE_ELEMENT;
        IXMLDOMNode* node = nullptr;
        if (HRESULT hr = Create(kind, Utf8Of(tagName), "", true, &node); FAILED(hr)) return hr;
        HRESULT hr = node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element));
        node->Release();
        return hr;
    }

    HRESULT STDMETHODCALLTYPE createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) override
    {
        if (!node) return E_INVALIDARG;
        *node = nullptr;
        // Passes plainName as false, so a prefixed name without a namespace is refused here,
        // unlike in createElement.
        return Create(type, Utf8Of(name), Utf8Of(namespaceURI), false, node);
    }

    HRESULT STDMETHODCALLTYPE createTextNode(BSTR data, IXMLDOMNode** node) override
    {
        if (!node) return E_INVALIDARG;
        *node = nullptr;
        xmlNodePtr t = xmlNewDocText(store_->current, X(Utf8Of(data)));
        if (!t) return E_OUTOFMEMORY;
        // The new node has no parent yet, so it is registered with the store before it is wrapped.
        store_->Detached(t);
        return WrapNode(store_, t, node);
    }

    HRESULT STDMETHODCALLTYPE loadXML(BSTR xml, VARIANT_BOOL* isSuccessful) override
    {
        // The flag is optional and starts as false, so the early returns need not set it.
        if (isSuccessful) *isSuccessful = VARIANT_FALSE;
        xmlDocPtr doc = Parse(Utf8Of(xml));
        // Text that cannot be parsed still replaces the old document, with an empty one; the
        // previous content is not kept.
        if (!doc) doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));  // left empty
        if (!doc) return E_OUTOFMEMORY;
        // A parsed document always has a root, so a missing one identifies the empty substitute.
        bool loaded = xmlDocGetRootElement(doc) != nullptr;
        store_->Replace(doc);
        if (!loaded) return S_FALSE;
        if (isSuccessful) *isSuccessful = VARIANT_TRUE;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE setProperty(BSTR name, VARIANT value) override
    {
        std::string property = Utf8Of(name);
        if (value.vt != VT_BSTR) return E_INVALIDARG;
        std::string text = Utf8Of(value.bstrVal);
        if (property == "SelectionNamespaces") {
            std::vector<std::pair<std::string, std::string>> pairs;
            // Parsed into a local list first, so a bad value leaves the earlier selection in
            // force.
            if (!ParseSelection(text, pairs)) return E_FAIL;
            // The text is kept as written for getProperty, beside the parsed pairs.
            store_->selectionText = text;
            store_->selection = std::move(pairs);
            return S_OK;
        }
        // XPath is the one language accepted, so nothing is stored and getProperty returns a
        // constant.
        if (property == "SelectionLanguage") return text == "XPath" ? S_OK : E_FAIL;
        return E_INVALIDARG;
    }

    HRESULT STDMETHODCALLTYPE getProperty(BSTR name, VARIANT* value) override
    {
        if (!value) return E_INVALIDARG;
        // Makes the result an empty variant, which is what the caller holds if the name is
        // unknown.
        VariantInit(value);
        std::string property = Utf8Of(name);
        std::string text;
        if (property == "SelectionNamespaces")
            text = store_->selectionText;
        else if (property == "SelectionLanguage")
            text = "XPath";
        else
            return E_INVALIDARG;
        value->vt = VT_BSTR;
        return BstrOf(text, &value->bstrVal);
    }

protected:
    bool Answers(REFIID riid) const override { return riid == IID_IXMLDOMDocument || riid == IID_IXMLDOMDocument2; }

private:
    // Accepts a node type by lower-case name or by number. A string is compared with the names
    // alone, so "1" is invalid although the integer 1 is NODE_ELEMENT.
    static int KindOf(const VARIANT& type)
    {
        if (type.vt == VT_BSTR) {
            std::string t = Utf8Of(type.bstrVal);
            if (t == "element") return NODE_ELEMENT;
            if (t == "attribute") return NODE_ATTRIBUTE;
            if (t == "text") return NODE_TEXT;
            if (t == "comment") return NODE_COMMENT;
            return NODE_INVALID;
        }
        VARIANT number;
        VariantInit(&number);
        // Converts other variant types, such as a 16-bit integer, to one form; what cannot be
        // converted is invalid.
        if (FAILED(VariantChangeType(&number, &type, 0, VT_I4))) return NODE_INVALID;
        return number.lVal;
    }

    // A detached node. The name keeps its prefix as written when
    // plainName is set (createElement); otherwise a prefix needs a namespace.
    HRESULT Create(const VARIANT& type, const std::string& name, const std::string& uri, bool plainName,
                   IXMLDOMNode** out)
    {
        xmlDocPtr doc = store_->current;
        int kind = KindOf(type);
        xmlNodePtr n = nullptr;
        // Text and comment nodes start empty, and the name and namespace arguments are ignored for
        // them.
        if (kind == NODE_TEXT || kind == NODE_COMMENT) {
            n = kind == NODE_TEXT ? xmlNewDocText(doc, X("")) : xmlNewDocComment(doc, X(""));
            if (!n) return E_OUTOFMEMORY;
            store_->Detached(n);
            return WrapNode(store_, n, out);
        }
        if (kind != NODE_ELEMENT && kind != NODE_ATTRIBUTE) return E_INVALIDARG;
        // Checked before the name is split, so at most one colon with text on both sides gets
        // through.
        if (xmlValidateQName(X(name), 0) != 0) return E_FAIL;
        size_t colon = name.find(':');
        std::string prefix = colon == std::string::npos ? "" : name.substr(0, colon);
        // For "p:item", createNode gives prefix "p" and local name "item"; createElement keeps
        // "p:item" whole.
        std::string local = colon == std::string::npos || plainName ? name : name.substr(colon + 1);
        if (!plainName && !prefix.empty() && uri.empty()) return E_FAIL;
        const xmlChar* prefixOrNull = prefix.empty() ? nullptr : X(prefix);
        if (kind == NODE_ELEMENT) {
            n = xmlNewDocNode(doc, nullptr, X(local), nullptr);
            if (!n) return E_OUTOFMEMORY;
            // Registered before the namespace is added, so the store knows the node even if the
            // steps below fail.
            store_->Detached(n);
            if (!uri.empty()) {
                // Declared on the element itself; dropped again when it is
                // appended where the same declaration is in scope.
                xmlNsPtr ns = xmlNewNs(n, X(uri), prefixOrNull);
                if (!ns) return E_FAIL;
                xmlSetNs(n, ns);
            }
        } else {
            xmlAttrPtr a = xmlNewDocProp(doc, X(local), nullptr);
            if (!a) return E_OUTOFMEMORY;
            n = reinterpret_cast<xmlNodePtr>(a);
            store_->Detached(n);
            if (!uri.empty()) {
                // An attribute cannot declare: its namespace waits beside it
                // until setAttributeNode declares it on the element.
                xmlNsPtr ns = xmlNewNs(nullptr, X(uri), prefixOrNull);
                if (!ns) return E_OUTOFMEMORY;
                // The store keeps the namespace because the attribute merely points to it and does
                // not own it.
                store_->looseNamespaces.push_back(ns);
                a->ns = ns;
            }
        }
        return WrapNode(store_, n, out);
    }
};

}  // namespace

// The new object holds one reference. A successful QueryInterface adds the caller's, and Release
// drops the first; when the interface is refused, Release destroys the object and out stays null.
HRESULT NewDocument(const Store& store, REFIID riid, void** out)
{
    *out = nullptr;
    auto* document = new (std::nothrow) Document(store);
    if (!document) return E_OUTOFMEMORY;
    HRESULT hr = document->QueryInterface(riid, out);
    document->Release();
    return hr;
}

}  // namespace xmldom
