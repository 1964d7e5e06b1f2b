// Wrappers of the Print Schema's elements: the root of a ticket or
// capabilities document, features, options, (scored) properties and values,
// each holding one element of a CPtSchemaDocument with the operations of its
// kind.
//
// Wrapper operations answer a Boolean or a new wrapper (owned by the caller;
// null when the element is not there or cannot be made). A root wrapper owns
// its document wrapper; every other wrapper refers to the document of the
// root it came from and must not outlive that root.
//
// Texts come out by the buffer protocol: the caller passes the buffer and its
// capacity in characters; when the text and its terminator do not fit, the
// capacity becomes the text's length plus one, nothing is written and the
// answer is false; otherwise the text and its terminator are copied.
#pragma once

#include <memory>

#include "entry/ticket/ptdocument.h"

namespace Kvpf {

class CPtFeatureElement;
class CPtOptionElement;
class CPtPropertyElement;
class CPtValueElement;

class CPtXmlElement {
public:
    // Takes over the reference to element.
    CPtXmlElement(CPtSchemaDocument* document, IXMLDOMElement* element) : document_(document), element_(element) {}
    virtual ~CPtXmlElement();
    CPtXmlElement(const CPtXmlElement&) = delete;
    CPtXmlElement& operator=(const CPtXmlElement&) = delete;

    // The qualified name of (ns, localName) in the document, by the buffer
    // protocol.
    virtual bool FormatQName(const WCHAR* ns, const WCHAR* localName, WCHAR* buffer, DWORD* capacity);
    // The element (no reference added) and the document.
    virtual IXMLDOMElement* GetElement() const { return element_.get(); }
    virtual CPtSchemaDocument* GetDocument() const { return document_; }

protected:
    CPtXmlElement() = default;

    // What features and the root share: a feature below this element, made,
    // found or removed, and another wrapper's element appended as the last
    // child.
    std::unique_ptr<CPtFeatureElement> AddFeatureBelow(const WCHAR* ns, const WCHAR* name);
    std::unique_ptr<CPtFeatureElement> GetFeatureBelow(const WCHAR* ns, const WCHAR* name);
    bool RemoveFeatureBelow(const WCHAR* ns, const WCHAR* name);
    bool AppendChildElement(CPtXmlElement* child);
    // Removes a found element from this element; false when it was not found
    // or is not a child of this element.
    bool RemoveFound(HRESULT findResult, win::ScopedInterface<IXMLDOMElement>& found);
    // The text of the element's "name" attribute, or empty and false.
    bool NameAttribute(win::ScopedBstr& text);
    // Sets the text of the element's "name" attribute to the qualified name
    // of (ns, name); false when the element has none.
    bool ReplaceNameAttribute(const WCHAR* ns, const WCHAR* name);

    CPtSchemaDocument* document_ = nullptr;
    win::ScopedInterface<IXMLDOMElement> element_;
};

// The root element of a ticket or capabilities document. It owns the
// document wrapper that Init builds over the document and the core helper.
class CPtRootElement : public CPtXmlElement {
public:
    CPtRootElement() = default;
    ~CPtRootElement() override;

    // E_FAIL for a document that is not a Print Schema document; the errors of
    // the document wrapper's Init otherwise.
    HRESULT Init(IXMLDOMDocument2* document, IPrintCoreHelper* helper);

    virtual std::unique_ptr<CPtFeatureElement> AddFeature(const WCHAR* ns, const WCHAR* name);
    // The first feature of the document named (ns, name), at any depth.
    virtual std::unique_ptr<CPtFeatureElement> GetFeature(const WCHAR* ns, const WCHAR* name);
    // Removes the feature when it is a child of the root: false when it is not
    // there (the document unchanged) or lies deeper.
    virtual bool RemoveFeature(const WCHAR* ns, const WCHAR* name);
    virtual bool AppendChild(CPtXmlElement* child);

private:
    std::unique_ptr<CPtSchemaDocument> owned_;
};

// The root of a print ticket, as the print-ticket provider uses it.
class CPtTicketRoot : public CPtRootElement {};

class CPtFeatureElement : public CPtXmlElement {
public:
    using CPtXmlElement::CPtXmlElement;

    // The "name" attribute's text becomes the qualified name; false when the
    // feature has no "name".
    virtual bool SetName(const WCHAR* ns, const WCHAR* name);
    virtual std::unique_ptr<CPtFeatureElement> AddFeature(const WCHAR* ns, const WCHAR* name);
    virtual std::unique_ptr<CPtFeatureElement> GetFeature(const WCHAR* ns, const WCHAR* name);
    virtual bool RemoveFeature(const WCHAR* ns, const WCHAR* name);
    virtual bool AppendChild(CPtXmlElement* child);
    virtual std::unique_ptr<CPtPropertyElement> AddProperty(const WCHAR* ns, const WCHAR* name);
    // An option named (ns, name) when a name is given, constrained by
    // (constrainedNs, constrainedName) when that is given.
    virtual std::unique_ptr<CPtOptionElement> AddOption(const WCHAR* ns, const WCHAR* name,
                                                        const WCHAR* constrainedNs = nullptr,
                                                        const WCHAR* constrainedName = nullptr);
    virtual std::unique_ptr<CPtOptionElement> GetOption(const WCHAR* ns, const WCHAR* name);
    virtual std::unique_ptr<CPtOptionElement> GetFirstOption();
    virtual bool RemoveOption(const WCHAR* ns, const WCHAR* name);
    virtual bool RemoveFirstOption();
};

class CPtOptionElement : public CPtXmlElement {
public:
    using CPtXmlElement::CPtXmlElement;

    virtual std::unique_ptr<CPtPropertyElement> AddScoredProperty(const WCHAR* ns, const WCHAR* name);
    virtual std::unique_ptr<CPtPropertyElement> GetScoredProperty(const WCHAR* ns, const WCHAR* name);
    virtual bool RemoveScoredProperty(const WCHAR* ns, const WCHAR* name);
    // The "name" attribute's text, else the value of the psf "OptionName"
    // scored property, by the buffer protocol; false when neither is there.
    virtual bool GetName(WCHAR* buffer, DWORD* capacity);
    // The namespace URI and local name of the "name" attribute.
    virtual bool GetNameParts(BSTR* ns, BSTR* localName);
    // Replaces the "name" attribute's text; an option without one gets it and
    // loses its psf "OptionName" scored property.
    virtual bool SetName(const WCHAR* ns, const WCHAR* name);
};

// A Property or a ScoredProperty.
class CPtPropertyElement : public CPtXmlElement {
public:
    using CPtXmlElement::CPtXmlElement;

    virtual std::unique_ptr<CPtValueElement> AddStringValue(const WCHAR* text);
    virtual std::unique_ptr<CPtValueElement> AddQNameValue(const WCHAR* ns, const WCHAR* name);
    virtual std::unique_ptr<CPtValueElement> AddIntegerValue(LONG number);
    virtual std::unique_ptr<CPtValueElement> GetValue();
    virtual bool RemoveValue();
};

class CPtValueElement : public CPtXmlElement {
public:
    using CPtXmlElement::CPtXmlElement;

    // The value's text by the buffer protocol.
    virtual bool GetText(WCHAR* buffer, DWORD* capacity);
};

}  // namespace Kvpf
