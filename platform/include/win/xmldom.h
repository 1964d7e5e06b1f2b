// The XML document object model of the platform, as COM interfaces: a
// document, its nodes (elements, attributes, text and the rest), node lists,
// attribute maps, and a namespace manager. Built over libxml2.
//
// Errors are HRESULTs: E_INVALIDARG (E_POINTER for a null out pointer) for
// bad arguments, S_FALSE where nothing is found (the out pointer null),
// E_FAIL for an operation the tree refuses (a node appended into itself, a
// node of another document, an XPath expression that does not compile).
//
// Loading is safe for outside text: no network, no external entities, no
// document type declarations at all (a document that has one is refused, as
// the real version 6 object does by default), elements nested at most
// kXmlMaxDepth deep. Malformed text makes loadXML answer S_FALSE and leaves
// the document empty.
//
// Every node object holds the document's tree alive; nodes removed from the
// tree stay valid while any object refers to them. Node objects are
// answered fresh on each call: compare nodes by what they hold, not by
// address.
#pragma once

#include "win/oleauto.h"
#include "win/unknwn.h"

inline constexpr int kXmlMaxDepth = 256;

enum DOMNodeType {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12,
};

// The namespace manager's answer for a buffer that is too small.
#ifndef E_XML_BUFFERTOOSMALL
#define E_XML_BUFFERTOOSMALL ((HRESULT)0xC00CE224u)
#endif

struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMDocument;

// {2933BF80-7B36-11D2-B20E-00C04F983E60}
inline constexpr IID IID_IXMLDOMNode = {0x2933BF80, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// {2933BF86-7B36-11D2-B20E-00C04F983E60}
inline constexpr IID IID_IXMLDOMElement = {0x2933BF86, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// {2933BF85-7B36-11D2-B20E-00C04F983E60}
inline constexpr IID IID_IXMLDOMAttribute = {0x2933BF85, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// {2933BF81-7B36-11D2-B20E-00C04F983E60}
inline constexpr IID IID_IXMLDOMDocument = {0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// {2933BF95-7B36-11D2-B20E-00C04F983E60}
inline constexpr IID IID_IXMLDOMDocument2 = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// {2933BF82-7B36-11D2-B20E-00C04F983E60}
inline constexpr IID IID_IXMLDOMNodeList = {0x2933BF82, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// {2933BF83-7B36-11D2-B20E-00C04F983E60}
inline constexpr IID IID_IXMLDOMNamedNodeMap = {0x2933BF83, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// {C90352F6-643C-4FBC-BB23-E996EB2D51FD}
inline constexpr IID IID_IMXNamespaceManager = {0xC90352F6, 0x643C, 0x4FBC, {0xBB, 0x23, 0xE9, 0x96, 0xEB, 0x2D, 0x51, 0xFD}};
// {88D96A05-F192-11D4-A65F-0040963251E5}
inline constexpr CLSID CLSID_DOMDocument60 = {0x88D96A05, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}};
// {88D96A11-F192-11D4-A65F-0040963251E5}
inline constexpr CLSID CLSID_MXNamespaceManager60 = {0x88D96A11, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}};

// Every node. Node lists are taken when they are made, not kept up to
// date. Names and texts come back as new BSTRs that the caller frees;
// nodes as new references that the caller releases.
struct IXMLDOMNode : IUnknown {
    // The qualified name as written ("psf:Feature"); "#text", "#comment",
    // "#document", "#cdata-section" for the nameless kinds.
    virtual HRESULT STDMETHODCALLTYPE get_nodeName(BSTR* name) = 0;
    // VT_BSTR for attributes, text, comments, CDATA and processing
    // instructions; VT_NULL for elements and documents.
    virtual HRESULT STDMETHODCALLTYPE get_nodeValue(VARIANT* value) = 0;
    // E_FAIL for elements and documents; other values are turned to text.
    virtual HRESULT STDMETHODCALLTYPE put_nodeValue(VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_nodeType(DOMNodeType* type) = 0;
    // S_FALSE and null for none (a document, a detached node, an attribute).
    virtual HRESULT STDMETHODCALLTYPE get_parentNode(IXMLDOMNode** parent) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_childNodes(IXMLDOMNodeList** children) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_firstChild(IXMLDOMNode** child) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_lastChild(IXMLDOMNode** child) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_previousSibling(IXMLDOMNode** sibling) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_nextSibling(IXMLDOMNode** sibling) = 0;
    // Elements only; S_FALSE and null for the other kinds.
    virtual HRESULT STDMETHODCALLTYPE get_attributes(IXMLDOMNamedNodeMap** attributes) = 0;
    // Moves newChild (out of wherever it was) to the end of this node's
    // children; outNewChild, when given, receives it. An attribute goes
    // through setAttributeNode instead (E_FAIL here).
    virtual HRESULT STDMETHODCALLTYPE appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) = 0;
    // Detaches a child of this node (E_INVALIDARG when it is not one);
    // oldChild, when given, receives it.
    virtual HRESULT STDMETHODCALLTYPE removeChild(IXMLDOMNode* childNode, IXMLDOMNode** oldChild) = 0;
    virtual HRESULT STDMETHODCALLTYPE hasChildNodes(VARIANT_BOOL* has) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ownerDocument(IXMLDOMDocument** document) = 0;
    // The text of the node and its descendants, concatenated.
    virtual HRESULT STDMETHODCALLTYPE get_text(BSTR* text) = 0;
    // Replaces the children by one text node holding exactly the text.
    virtual HRESULT STDMETHODCALLTYPE put_text(BSTR text) = 0;
    // The node written as XML (a document: its children, one per line).
    virtual HRESULT STDMETHODCALLTYPE get_xml(BSTR* xml) = 0;
    // XPath 1.0; prefixes are those of the document's "SelectionNamespaces".
    virtual HRESULT STDMETHODCALLTYPE selectNodes(BSTR query, IXMLDOMNodeList** result) = 0;
    // The first node selected, or S_FALSE and null.
    virtual HRESULT STDMETHODCALLTYPE selectSingleNode(BSTR query, IXMLDOMNode** result) = 0;
    // S_FALSE and null when the node has no namespace.
    virtual HRESULT STDMETHODCALLTYPE get_namespaceURI(BSTR* uri) = 0;
    // S_FALSE and null when the name has none.
    virtual HRESULT STDMETHODCALLTYPE get_prefix(BSTR* prefix) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_baseName(BSTR* name) = 0;

protected:
    ~IXMLDOMNode() = default;
};

struct IXMLDOMAttribute : IXMLDOMNode {
    virtual HRESULT STDMETHODCALLTYPE get_name(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_value(VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_value(VARIANT value) = 0;

protected:
    ~IXMLDOMAttribute() = default;
};

struct IXMLDOMElement : IXMLDOMNode {
    virtual HRESULT STDMETHODCALLTYPE get_tagName(BSTR* name) = 0;
    // The attribute of that qualified name as VT_BSTR, or S_FALSE and
    // VT_NULL when there is none.
    virtual HRESULT STDMETHODCALLTYPE getAttribute(BSTR name, VARIANT* value) = 0;
    // Sets or adds the attribute; the value is turned to text. A prefixed
    // name takes the namespace its prefix has in scope (E_FAIL when none
    // does); "xmlns" and "xmlns:p" declare a namespace on the element.
    virtual HRESULT STDMETHODCALLTYPE setAttribute(BSTR name, VARIANT value) = 0;
    // S_FALSE when there was none.
    virtual HRESULT STDMETHODCALLTYPE removeAttribute(BSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE getAttributeNode(BSTR name, IXMLDOMAttribute** attribute) = 0;
    // Attaches a detached attribute node (one made by createNode), replacing
    // one of the same name; its namespace is declared on the element when
    // no declaration in scope gives it. E_FAIL for an attribute that already
    // belongs to an element.
    virtual HRESULT STDMETHODCALLTYPE setAttributeNode(IXMLDOMAttribute* attribute,
                                                       IXMLDOMAttribute** replaced) = 0;
    // Descendants (not the element itself) whose qualified name is the one
    // given, in document order; "*" matches every element.
    virtual HRESULT STDMETHODCALLTYPE getElementsByTagName(BSTR name, IXMLDOMNodeList** result) = 0;

protected:
    ~IXMLDOMElement() = default;
};

struct IXMLDOMNodeList : IUnknown {
    // S_FALSE and null past the end.
    virtual HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_length(LONG* length) = 0;
    // The node at the list's cursor, which then moves on; S_FALSE and null
    // at the end.
    virtual HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** next) = 0;
    virtual HRESULT STDMETHODCALLTYPE reset() = 0;

protected:
    ~IXMLDOMNodeList() = default;
};

// The attributes of one element (namespace declarations are not items).
struct IXMLDOMNamedNodeMap : IUnknown {
    // By qualified name; S_FALSE and null when there is none.
    virtual HRESULT STDMETHODCALLTYPE getNamedItem(BSTR name, IXMLDOMNode** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_length(LONG* length) = 0;

protected:
    ~IXMLDOMNamedNodeMap() = default;
};

struct IXMLDOMDocument : IXMLDOMNode {
    // S_FALSE and null for an empty document.
    virtual HRESULT STDMETHODCALLTYPE get_documentElement(IXMLDOMElement** element) = 0;
    // A detached element without namespace.
    virtual HRESULT STDMETHODCALLTYPE createElement(BSTR tagName, IXMLDOMElement** element) = 0;
    // A detached node of the kind (VT_I4 NODE_ELEMENT, NODE_ATTRIBUTE,
    // NODE_TEXT or NODE_COMMENT, or its text) named by a qualified name in
    // the namespace (none when empty or null). E_FAIL for a prefixed name
    // without namespace.
    virtual HRESULT STDMETHODCALLTYPE createNode(VARIANT type, BSTR name, BSTR namespaceURI,
                                                 IXMLDOMNode** node) = 0;
    virtual HRESULT STDMETHODCALLTYPE createTextNode(BSTR data, IXMLDOMNode** node) = 0;
    // Replaces the document by the parsed text: S_OK and VARIANT_TRUE, or
    // S_FALSE and VARIANT_FALSE with the document left empty.
    virtual HRESULT STDMETHODCALLTYPE loadXML(BSTR xml, VARIANT_BOOL* isSuccessful) = 0;

protected:
    ~IXMLDOMDocument() = default;
};

struct IXMLDOMDocument2 : IXMLDOMDocument {
    // "SelectionNamespaces": declarations such as
    // "xmlns:psf='uri' xmlns:psk='uri'" for the prefixes of selectNodes;
    // E_FAIL when the text is not such a list. "SelectionLanguage": only
    // "XPath". Other names: E_INVALIDARG.
    virtual HRESULT STDMETHODCALLTYPE setProperty(BSTR name, VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE getProperty(BSTR name, VARIANT* value) = 0;

protected:
    ~IXMLDOMDocument2() = default;
};

// A stack of namespace contexts. The first context declares only "xml".
// Buffers: *cch is the buffer's size in characters on the way in and the
// text's length (without terminator) on the way out; a null buffer asks
// only for the length; E_XML_BUFFERTOOSMALL when the text and its
// terminator do not fit.
struct IMXNamespaceManager : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE putAllowOverride(VARIANT_BOOL allow) = 0;
    virtual HRESULT STDMETHODCALLTYPE getAllowOverride(VARIANT_BOOL* allow) = 0;
    // Back to the first context alone.
    virtual HRESULT STDMETHODCALLTYPE reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE pushContext() = 0;
    // A new context holding the node's declarations (deep: those of its
    // ancestors too, the nearest first).
    virtual HRESULT STDMETHODCALLTYPE pushNodeContext(IXMLDOMNode* node, VARIANT_BOOL deep) = 0;
    // E_FAIL when only the first context is left.
    virtual HRESULT STDMETHODCALLTYPE popContext() = 0;
    // Declares in the top context ("" is the default namespace). E_FAIL for
    // "xml" or "xmlns", or for a prefix the top context already declares
    // while overriding is off.
    virtual HRESULT STDMETHODCALLTYPE declarePrefix(const WCHAR* prefix, const WCHAR* namespaceURI) = 0;
    // The index-th prefix the top context declares; E_INVALIDARG past them.
    virtual HRESULT STDMETHODCALLTYPE getDeclaredPrefix(LONG index, WCHAR* prefix, int* cch) = 0;
    // The index-th prefix in scope bound to the namespace ("" for the default
    // namespace); E_FAIL when there is none.
    virtual HRESULT STDMETHODCALLTYPE getPrefix(const WCHAR* namespaceURI, LONG index, WCHAR* prefix,
                                                int* cch) = 0;
    // The namespace of the prefix in scope (in the node's scope when a node is
    // given); S_FALSE and an empty text when it is not declared.
    virtual HRESULT STDMETHODCALLTYPE getURI(const WCHAR* prefix, IXMLDOMNode* contextNode, WCHAR* uri,
                                             int* cch) = 0;

protected:
    ~IMXNamespaceManager() = default;
};

extern "C" {

// Makes a new XML object: CLSID_DOMDocument60 (an empty document, asked as
// any of its interfaces) or CLSID_MXNamespaceManager60. REGDB_E_CLASSNOTREG
// for another class, E_NOINTERFACE for an interface the object lacks (*ppv
// cleared). Fault switch "CreateXmlDomObject": E_OUTOFMEMORY.
PLATFORM_API HRESULT WINAPI CreateXmlDomObject(REFCLSID rclsid, REFIID riid, void** ppv);

}  // extern "C"
