// The Print Schema document: a print ticket or print capabilities document of
// the XML document object model (win/xmldom.h), with the operations that
// read and edit it by namespace URI and local name. Qualified names are made
// with the prefixes the document itself declares in the scope of its root
// element, found through a namespace manager that the core driver's helper
// creates.
//
// Errors are HRESULTs: E_INVALIDARG for a null required argument or out
// pointer, E_FAIL for a document that is not a Print Schema document (no
// root element, or a root outside the framework namespace), the document
// object model's own errors passed on unchanged. Out pointers are cleared
// first; every reference taken is released on every path. Tickets are
// outside input: node kinds and null answers are checked, never assumed.
#pragma once

#include "win/printcore.h"
#include "win/scoped.h"
#include "win/xmldom.h"

namespace Kvpf {

// The Print Schema's namespaces: its framework (psf, every element and
// attribute name of the schema), its public keywords (psk), and XML Schema
// (xsd) and XML Schema instance (xsi) for typed values.
inline constexpr WCHAR kPsfNamespace[] = u"http://schemas.example.com/printing/2005/05/printschemaframework";
inline constexpr WCHAR kPskNamespace[] = u"http://schemas.example.com/printing/2005/05/printschemakeywords";
inline constexpr WCHAR kXsdNamespace[] = u"http://www.w3.org/2001/XMLSchema";
inline constexpr WCHAR kXsiNamespace[] = u"http://www.w3.org/2001/XMLSchema-instance";

class CPtDocument {
public:
    CPtDocument() = default;
    virtual ~CPtDocument();
    CPtDocument(const CPtDocument&) = delete;
    CPtDocument& operator=(const CPtDocument&) = delete;

    // Keeps the document (one reference), creates the namespace manager
    // through the helper and takes the document element as root. On any
    // failure nothing is kept and the error is returned.
    virtual HRESULT Init(IXMLDOMDocument2* document, IPrintCoreHelper* helper);
    // "prefix:localName" with the prefix the root's scope gives the
    // namespace; the local name alone for a namespace without prefix (the
    // default namespace) or for no namespace. E_FAIL when the namespace is not
    // declared.
    virtual HRESULT CreateQName(const WCHAR* ns, const WCHAR* localName, BSTR* qname);
    // The number of descendants of element of that name.
    virtual HRESULT CountElements(IXMLDOMElement* element, const WCHAR* ns, const WCHAR* localName, LONG* count);
    // Appends a new element of that name in the namespace as the parent's
    // (the root's when null) last child; element, when given, receives it.
    virtual HRESULT CreateElement(IXMLDOMElement* parent, const WCHAR* ns, const WCHAR* localName,
                                  IXMLDOMElement** element);
    // Sets the attribute (in attributeNs; none when null) to the qualified
    // name of (valueNs, valueName); attribute, when given, receives it.
    virtual HRESULT SetQNameAttribute(IXMLDOMElement* element, const WCHAR* attributeNs, const WCHAR* attributeName,
                                      const WCHAR* valueNs, const WCHAR* valueName, IXMLDOMAttribute** attribute);
    virtual HRESULT GetRootElement(IXMLDOMElement** root);
    // The index-th descendant of that name; S_FALSE and null when there are
    // fewer.
    virtual HRESULT GetChildElementByIndex(IXMLDOMElement* element, const WCHAR* ns, const WCHAR* localName,
                                           LONG index, IXMLDOMElement** child);
    // The element's attribute of that (qualified) name; S_FALSE and null when
    // it has none.
    virtual HRESULT GetAttribute(IXMLDOMElement* element, const WCHAR* name, IXMLDOMAttribute** attribute);
    // The descendants of element (the root when null) of that name.
    virtual HRESULT GetElementsByTagName(IXMLDOMElement* element, const WCHAR* ns, const WCHAR* localName,
                                         IXMLDOMNodeList** list);
    // The first element of the list whose attribute of that name reads
    // exactly value (case-sensitive); S_FALSE and null when none does.
    virtual HRESULT FindByAttribute(IXMLDOMNodeList* list, const WCHAR* attributeName, const WCHAR* value,
                                    IXMLDOMElement** element);
    // Removes child from parent (the root when null). Takes over the
    // caller's reference to child and releases it on every path.
    virtual HRESULT RemoveChild(IXMLDOMElement* parent, IXMLDOMElement* child);
    // The namespace URI that the prefix of qname has in the node's scope
    // (empty for a name without prefix and no default namespace).
    virtual HRESULT GetNamespaceOfQName(IXMLDOMNode* node, const WCHAR* qname, BSTR* ns);
    // The text after the first ':' (all of it when there is none).
    virtual HRESULT LocalName(const WCHAR* qname, BSTR* localName);
    // The text before the first ':' (empty when there is none).
    virtual HRESULT Prefix(const WCHAR* qname, BSTR* prefix);

protected:
    // The first prefix that the root's scope binds to the namespace ("" for
    // the default namespace); E_FAIL when none does.
    HRESULT GetPrefix(const WCHAR* ns, BSTR* prefix);

    win::ScopedInterface<IXMLDOMDocument2> document_;
    win::ScopedInterface<IXMLDOMElement> root_;
    win::ScopedInterface<IMXNamespaceManager> names_;

private:
    void Clear();
};

// The Print Schema's elements over the document: features, options,
// properties, scored properties and values, all in the framework namespace,
// with their "name" (and an option's "constrained") attribute holding a
// qualified name. Operations with a parent take the root when the parent is
// null where said; the others need one (E_INVALIDARG).
class CPtSchemaDocument : public CPtDocument {
public:
    // A Feature under parent (or the root) named (ns, name).
    virtual HRESULT CreateFeature(IXMLDOMElement* parent, const WCHAR* ns, const WCHAR* name,
                                  IXMLDOMElement** feature);
    // An Option under parent; its "name" when a name is given, its
    // "constrained" when a constrained name is given.
    virtual HRESULT CreateOption(IXMLDOMElement* parent, const WCHAR* ns, const WCHAR* name,
                                 const WCHAR* constrainedNs, const WCHAR* constrainedName, IXMLDOMElement** option);
    // A Property under parent (or the root).
    virtual HRESULT CreateProperty(IXMLDOMElement* parent, const WCHAR* ns, const WCHAR* name,
                                   IXMLDOMElement** property);
    virtual HRESULT CreateScoredProperty(IXMLDOMElement* parent, const WCHAR* ns, const WCHAR* name,
                                         IXMLDOMElement** property);
    // A Value holding the number in decimal.
    virtual HRESULT CreateIntegerValue(IXMLDOMElement* parent, const WCHAR* typeNs, const WCHAR* typeName,
                                       LONG number, IXMLDOMElement** value);
    // A Value holding the text, typed by an xsi "type" attribute when a type
    // name is given.
    virtual HRESULT CreateValue(IXMLDOMElement* parent, const WCHAR* typeNs, const WCHAR* typeName,
                                const WCHAR* text, IXMLDOMElement** value);
    // The first Feature below parent (or the root) named (ns, name); S_FALSE
    // and null when none is.
    virtual HRESULT FindFeature(IXMLDOMElement* parent, const WCHAR* ns, const WCHAR* name,
                                IXMLDOMElement** feature);
    virtual HRESULT FindOption(IXMLDOMElement* parent, const WCHAR* ns, const WCHAR* name, IXMLDOMElement** option);
    virtual HRESULT GetFirstOption(IXMLDOMElement* parent, IXMLDOMElement** option);
    virtual HRESULT FindProperty(IXMLDOMElement* parent, const WCHAR* ns, const WCHAR* name,
                                 IXMLDOMElement** property);
    virtual HRESULT FindScoredProperty(IXMLDOMElement* parent, const WCHAR* ns, const WCHAR* name,
                                       IXMLDOMElement** property);
    virtual HRESULT GetValue(IXMLDOMElement* parent, IXMLDOMElement** value);

private:
    // An element of the framework namespace under parent with its "name".
    HRESULT CreateNamed(IXMLDOMElement* parent, const WCHAR* element, const WCHAR* ns, const WCHAR* name,
                        IXMLDOMElement** created);
    // The first framework element of that kind below parent (the root when
    // null, unless needsParent) whose "name" is (ns, name).
    HRESULT FindNamed(IXMLDOMElement* parent, const WCHAR* element, const WCHAR* ns, const WCHAR* name,
                      IXMLDOMElement** found, bool needsParent = false);
    // After making an element under parent: on failure (hr) the element is
    // removed again, else handed to out when asked for.
    HRESULT KeepOrRemove(IXMLDOMElement* parent, win::ScopedInterface<IXMLDOMElement>& made, HRESULT hr,
                         IXMLDOMElement** out);
};

}  // namespace Kvpf
