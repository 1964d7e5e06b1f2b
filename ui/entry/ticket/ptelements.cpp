/*
 * Gives callers a tree of small wrapper objects over a print ticket's elements, so that they work
 * with namespace and name pairs instead of the XML object model. The root wrapper's Init must
 * succeed first: it builds and owns the schema document, and the wrappers made from it get a plain
 * pointer to that same document plus a reference to their own element. Calls go down from root to
 * feature, option, property and value, each asking the document to create or find an element and
 * wrapping the result. Failure comes back as null or false, without the HRESULT, except from Init.
 */
#include "entry/ticket/ptelements.h"

#include <algorithm>
#include <string_view>

#include "entry/ticket/ptbstr.h"

namespace Kvpf {
namespace {

using ptschema::BstrView;

// The buffer protocol of the wrappers' texts.
bool PtCopyOut(std::u16string_view text, WCHAR* buffer, DWORD* capacity)
{
    // Without a capacity there is nowhere to report the needed size, so the call fails even if a
    // buffer was given.
    if (capacity == nullptr) return false;
    // Sizes count characters, not bytes, and include the terminator: "psk:Duplex" has 10
    // characters and needs 11.
    const std::size_t needed = text.size() + 1;
    // With capacity 10 for those 11 characters, 11 is stored here and the buffer stays untouched.
    // A caller can therefore pass a null buffer first, allocate what is reported and call again.
    // The callers' other failures return false without changing the capacity.
    if (buffer == nullptr || *capacity < needed) {
        *capacity = static_cast<DWORD>(needed);
        return false;
    }
    std::copy(text.begin(), text.end(), buffer);
    // The view's length leaves out the terminator, so it is added by hand. On success the capacity
    // keeps the caller's value and is not set to the length written.
    buffer[text.size()] = u'\0';
    return true;
}

// A new wrapper of kind T over the element a call made or found, or null.
template <class T>
std::unique_ptr<T> PtWrap(HRESULT hr, CPtSchemaDocument* document, win::ScopedInterface<IXMLDOMElement>& element)
{
    // The test is for S_OK and not for success in general, because the finders answer S_FALSE,
    // which is a success code, with a null element when nothing matches.
    if (hr != S_OK || !element) return nullptr;
    // The reference moves from the scoped pointer into the new wrapper, so it is neither added to
    // nor released here.
    return std::make_unique<T>(document, element.release());
}

// The text of the element's attribute of that name, or false.
bool PtAttributeText(IXMLDOMElement* element, const WCHAR* name, win::ScopedBstr& text)
{
    win::ScopedBstr key;
    if (element == nullptr || FAILED(ptschema::NewBstr(ptschema::TextView(name), key))) return false;
    win::ScopedVariant value;
    // A missing attribute is answered with S_FALSE and a variant that holds no string, so both the
    // result and the type are checked before bstrVal is read.
    if (element->getAttribute(key.get(), value.get()) != S_OK || value->vt != VT_BSTR) return false;
    // The text gets a string of its own, since the one in the variant goes away with the variant
    // on return.
    return SUCCEEDED(ptschema::NewBstr(BstrView(value->bstrVal), text));
}

}  // namespace

// ----- CPtXmlElement ---------------------------------------------------------

CPtXmlElement::~CPtXmlElement() = default;

// Fails when the namespace has no declaration in the root's scope, because the prefix comes from
// there and none is invented.
bool CPtXmlElement::FormatQName(const WCHAR* ns, const WCHAR* localName, WCHAR* buffer, DWORD* capacity)
{
    win::ScopedBstr qname;
    if (document_ == nullptr || FAILED(document_->CreateQName(ns, localName, qname.out()))) return false;
    return PtCopyOut(BstrView(qname.get()), buffer, capacity);
}

std::unique_ptr<CPtFeatureElement> CPtXmlElement::AddFeatureBelow(const WCHAR* ns, const WCHAR* name)
{
    // The document takes a null parent to mean the root, so an empty wrapper has to stop here;
    // otherwise the feature would be added at the top of the ticket.
    if (document_ == nullptr || !element_) return nullptr;
    win::ScopedInterface<IXMLDOMElement> made;
    const HRESULT hr = document_->CreateFeature(element_.get(), ns, name, made.out());
    return PtWrap<CPtFeatureElement>(hr, document_, made);
}

std::unique_ptr<CPtFeatureElement> CPtXmlElement::GetFeatureBelow(const WCHAR* ns, const WCHAR* name)
{
    if (document_ == nullptr || !element_) return nullptr;
    win::ScopedInterface<IXMLDOMElement> found;
    const HRESULT hr = document_->FindFeature(element_.get(), ns, name, found.out());
    return PtWrap<CPtFeatureElement>(hr, document_, found);
}

// Shared second half of the Remove methods: they pass on the finder's result and element
// unchanged. It uses document_ unchecked, so callers must have tested document_ and element_
// before.
bool CPtXmlElement::RemoveFound(HRESULT findResult, win::ScopedInterface<IXMLDOMElement>& found)
{
    if (findResult != S_OK || !found) return false;
    // RemoveChild takes over the reference and releases it even when it fails, hence release() and
    // not get(); with get() the element would be released twice.
    return document_->RemoveChild(element_.get(), found.release()) == S_OK;
}

bool CPtXmlElement::RemoveFeatureBelow(const WCHAR* ns, const WCHAR* name)
{
    // As in AddFeatureBelow, a null element would make the document search and remove from the
    // root, so the check guards other parts of the ticket.
    if (document_ == nullptr || !element_) return false;
    win::ScopedInterface<IXMLDOMElement> found;
    const HRESULT hr = document_->FindFeature(element_.get(), ns, name, found.out());
    return RemoveFound(hr, found);
}

bool CPtXmlElement::AppendChildElement(CPtXmlElement* child)
{
    if (!element_ || child == nullptr || child->GetElement() == nullptr) return false;
    // An element that already has a parent is moved by appendChild, not copied. The child wrapper
    // stays usable and now refers to the element in its new place.
    return element_->appendChild(child->GetElement(), nullptr) == S_OK;
}

bool CPtXmlElement::NameAttribute(win::ScopedBstr& text) { return PtAttributeText(element_.get(), u"name", text); }

// Changes an existing "name" only and returns false when the element has none;
// CPtOptionElement::SetName handles that case by creating the attribute.
bool CPtXmlElement::ReplaceNameAttribute(const WCHAR* ns, const WCHAR* name)
{
    if (document_ == nullptr || !element_ || name == nullptr) return false;
    win::ScopedInterface<IXMLDOMAttribute> attribute;
    if (document_->GetAttribute(element_.get(), u"name", attribute.out()) != S_OK || !attribute) return false;
    win::ScopedBstr qname;
    // The new name is made before the attribute is touched, so an undeclared namespace leaves the
    // old name in place.
    if (FAILED(document_->CreateQName(ns, name, qname.out()))) return false;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    // The variant must not be cleared, because qname frees the string at the end of the scope.
    value.bstrVal = qname.get();  // borrowed
    return SUCCEEDED(attribute->put_value(value));
}

// ----- CPtRootElement --------------------------------------------------------

CPtRootElement::~CPtRootElement()
{
    // The element goes before the document wrapper that it belongs to.
    element_.reset();
}

// Can be called again. The old element and document pointer are dropped first, so after a failure
// this wrapper is empty and its feature calls return null or false. Wrappers handed out earlier
// hold a plain pointer to the old document and must not be used once a new Init succeeds or this
// root is destroyed.
HRESULT CPtRootElement::Init(IXMLDOMDocument2* document, IPrintCoreHelper* helper)
{
    element_.reset();
    document_ = nullptr;
    auto made = std::make_unique<CPtSchemaDocument>();
    HRESULT hr = made->Init(document, helper);
    if (FAILED(hr)) return hr;
    hr = made->GetRootElement(element_.out());
    if (FAILED(hr)) return hr;
    // Ownership is taken only after both steps have succeeded; until then the new document is
    // freed on return. A document from an earlier Init is destroyed by this assignment.
    owned_ = std::move(made);
    document_ = owned_.get();
    return S_OK;
}

std::unique_ptr<CPtFeatureElement> CPtRootElement::AddFeature(const WCHAR* ns, const WCHAR* name)
{
    return AddFeatureBelow(ns, name);
}

std::unique_ptr<CPtFeatureElement> CPtRootElement::GetFeature(const WCHAR* ns, const WCHAR* name)
{
    return GetFeatureBelow(ns, name);
}

bool CPtRootElement::RemoveFeature(const WCHAR* ns, const WCHAR* name) { return RemoveFeatureBelow(ns, name); }

bool CPtRootElement::AppendChild(CPtXmlElement* child) { return AppendChildElement(child); }

// ----- CPtFeatureElement -----------------------------------------------------

bool CPtFeatureElement::SetName(const WCHAR* ns, const WCHAR* name) { return ReplaceNameAttribute(ns, name); }

std::unique_ptr<CPtFeatureElement> CPtFeatureElement::AddFeature(const WCHAR* ns, const WCHAR* name)
{
    return AddFeatureBelow(ns, name);
}

std::unique_ptr<CPtFeatureElement> CPtFeatureElement::GetFeature(const WCHAR* ns, const WCHAR* name)
{
    return GetFeatureBelow(ns, name);
}

bool CPtFeatureElement::RemoveFeature(const WCHAR* ns, const WCHAR* name) { return RemoveFeatureBelow(ns, name); }

bool CPtFeatureElement::AppendChild(CPtXmlElement* child) { return AppendChildElement(child); }

std::unique_ptr<CPtPropertyElement> CPtFeatureElement::AddProperty(const WCHAR* ns, const WCHAR* name)
{
    if (document_ == nullptr || !element_) return nullptr;
    win::ScopedInterface<IXMLDOMElement> made;
    const HRESULT hr = document_->CreateProperty(element_.get(), ns, name, made.out());
    return PtWrap<CPtPropertyElement>(hr, document_, made);
}

std::unique_ptr<CPtOptionElement> CPtFeatureElement::AddOption(const WCHAR* ns, const WCHAR* name,
                                                               const WCHAR* constrainedNs,
                                                               const WCHAR* constrainedName)
{
    if (document_ == nullptr || !element_) return nullptr;
    win::ScopedInterface<IXMLDOMElement> made;
    // Both name pairs are optional to the document: a null name gives an option without a "name",
    // and a null constrained name leaves out "constrained".
    const HRESULT hr =
        document_->CreateOption(element_.get(), ns, name, constrainedNs, constrainedName, made.out());
    return PtWrap<CPtOptionElement>(hr, document_, made);
}

std::unique_ptr<CPtOptionElement> CPtFeatureElement::GetOption(const WCHAR* ns, const WCHAR* name)
{
    if (document_ == nullptr || !element_) return nullptr;
    win::ScopedInterface<IXMLDOMElement> found;
    const HRESULT hr = document_->FindOption(element_.get(), ns, name, found.out());
    return PtWrap<CPtOptionElement>(hr, document_, found);
}

std::unique_ptr<CPtOptionElement> CPtFeatureElement::GetFirstOption()
{
    if (document_ == nullptr || !element_) return nullptr;
    win::ScopedInterface<IXMLDOMElement> found;
    const HRESULT hr = document_->GetFirstOption(element_.get(), found.out());
    return PtWrap<CPtOptionElement>(hr, document_, found);
}

bool CPtFeatureElement::RemoveOption(const WCHAR* ns, const WCHAR* name)
{
    if (document_ == nullptr || !element_) return false;
    win::ScopedInterface<IXMLDOMElement> found;
    const HRESULT hr = document_->FindOption(element_.get(), ns, name, found.out());
    return RemoveFound(hr, found);
}

// Takes away one option per call, so a caller can empty a feature by repeating it until it returns
// false.
bool CPtFeatureElement::RemoveFirstOption()
{
    if (document_ == nullptr || !element_) return false;
    win::ScopedInterface<IXMLDOMElement> found;
    const HRESULT hr = document_->GetFirstOption(element_.get(), found.out());
    return RemoveFound(hr, found);
}

// ----- CPtOptionElement ------------------------------------------------------

std::unique_ptr<CPtPropertyElement> CPtOptionElement::AddScoredProperty(const WCHAR* ns, const WCHAR* name)
{
    if (document_ == nullptr || !element_) return nullptr;
    win::ScopedInterface<IXMLDOMElement> made;
    const HRESULT hr = document_->CreateScoredProperty(element_.get(), ns, name, made.out());
    // Scored properties share the wrapper type of plain properties, so values are added, read and
    // removed the same way for both.
    return PtWrap<CPtPropertyElement>(hr, document_, made);
}

std::unique_ptr<CPtPropertyElement> CPtOptionElement::GetScoredProperty(const WCHAR* ns, const WCHAR* name)
{
    if (document_ == nullptr || !element_) return nullptr;
    win::ScopedInterface<IXMLDOMElement> found;
    const HRESULT hr = document_->FindScoredProperty(element_.get(), ns, name, found.out());
    return PtWrap<CPtPropertyElement>(hr, document_, found);
}

bool CPtOptionElement::RemoveScoredProperty(const WCHAR* ns, const WCHAR* name)
{
    if (document_ == nullptr || !element_) return false;
    win::ScopedInterface<IXMLDOMElement> found;
    const HRESULT hr = document_->FindScoredProperty(element_.get(), ns, name, found.out());
    return RemoveFound(hr, found);
}

bool CPtOptionElement::GetName(WCHAR* buffer, DWORD* capacity)
{
    if (capacity == nullptr) return false;
    win::ScopedBstr name;
    // An existing "name" settles the result, even when the buffer is too short: the false then
    // comes with the needed size of that name, and OptionName is not consulted.
    if (NameAttribute(name)) return PtCopyOut(BstrView(name.get()), buffer, capacity);
    // An option without a name is named by its OptionName scored property.
    std::unique_ptr<CPtPropertyElement> property = GetScoredProperty(kPsfNamespace, u"OptionName");
    // A missing property or value carries through as null and ends in false, with the capacity
    // unchanged.
    std::unique_ptr<CPtValueElement> value = property ? property->GetValue() : nullptr;
    return value != nullptr && value->GetText(buffer, capacity);
}

// Splits the "name" attribute only, without GetName's fall back to OptionName. For "psk:ISOA4" the
// caller gets the URI bound to psk in this element's scope and "ISOA4", and owns both strings.
bool CPtOptionElement::GetNameParts(BSTR* ns, BSTR* localName)
{
    if (ns == nullptr || localName == nullptr) return false;
    *ns = nullptr;
    *localName = nullptr;
    // Both parts are held here until the two lookups have succeeded, so the caller gets either
    // both strings or two nulls.
    win::ScopedBstr name, uri, local;
    if (document_ == nullptr || !NameAttribute(name)) return false;
    if (FAILED(document_->GetNamespaceOfQName(element_.get(), name.get(), uri.out())) ||
        FAILED(document_->LocalName(name.get(), local.out())))
        return false;
    *ns = uri.release();
    *localName = local.release();
    return true;
}

bool CPtOptionElement::SetName(const WCHAR* ns, const WCHAR* name)
{
    if (document_ == nullptr || !element_ || name == nullptr) return false;
    win::ScopedBstr current;
    if (NameAttribute(current)) return ReplaceNameAttribute(ns, name);
    // The attribute is set before OptionName is removed, so if this fails the option still has the
    // name it had.
    if (FAILED(document_->SetQNameAttribute(element_.get(), nullptr, u"name", ns, name, nullptr))) return false;
    // With a "name" present, GetName no longer reads OptionName, so the leftover is dropped. The
    // result is ignored because an option may never have had that property.
    RemoveScoredProperty(kPsfNamespace, u"OptionName");
    return true;
}

// ----- CPtPropertyElement ----------------------------------------------------

std::unique_ptr<CPtValueElement> CPtPropertyElement::AddStringValue(const WCHAR* text)
{
    if (document_ == nullptr || !element_) return nullptr;
    win::ScopedInterface<IXMLDOMElement> made;
    const HRESULT hr = document_->CreateValue(element_.get(), kXsdNamespace, u"string", text, made.out());
    return PtWrap<CPtValueElement>(hr, document_, made);
}

std::unique_ptr<CPtValueElement> CPtPropertyElement::AddQNameValue(const WCHAR* ns, const WCHAR* name)
{
    if (document_ == nullptr || !element_) return nullptr;
    win::ScopedBstr qname;
    // The qualified name is resolved before any element is made, so an undeclared namespace adds
    // nothing to the property. The value's text is the prefixed form and depends on the root's
    // declarations to be understood.
    if (FAILED(document_->CreateQName(ns, name, qname.out()))) return nullptr;
    win::ScopedInterface<IXMLDOMElement> made;
    const HRESULT hr = document_->CreateValue(element_.get(), kXsdNamespace, u"QName", qname.get(), made.out());
    return PtWrap<CPtValueElement>(hr, document_, made);
}

std::unique_ptr<CPtValueElement> CPtPropertyElement::AddIntegerValue(LONG number)
{
    if (document_ == nullptr || !element_) return nullptr;
    win::ScopedInterface<IXMLDOMElement> made;
    // The document turns the number into decimal text, so -5 is stored as "-5" and GetText later
    // returns those characters, not a number.
    const HRESULT hr = document_->CreateIntegerValue(element_.get(), kXsdNamespace, u"integer", number, made.out());
    return PtWrap<CPtValueElement>(hr, document_, made);
}

std::unique_ptr<CPtValueElement> CPtPropertyElement::GetValue()
{
    if (document_ == nullptr || !element_) return nullptr;
    win::ScopedInterface<IXMLDOMElement> found;
    const HRESULT hr = document_->GetValue(element_.get(), found.out());
    return PtWrap<CPtValueElement>(hr, document_, found);
}

bool CPtPropertyElement::RemoveValue()
{
    if (document_ == nullptr || !element_) return false;
    win::ScopedInterface<IXMLDOMElement> found;
    const HRESULT hr = document_->GetValue(element_.get(), found.out());
    return RemoveFound(hr, found);
}

// ----- CPtValueElement -------------------------------------------------------

bool CPtValueElement::GetText(WCHAR* buffer, DWORD* capacity)
{
    win::ScopedBstr text;
    if (!element_ || FAILED(element_->get_text(text.out()))) return false;
    // A null string is treated as empty text and not as an error: the call succeeds with a
    // capacity of 1 and writes just the terminator.
    return PtCopyOut(text ? BstrView(text.get()) : std::u16string_view(), buffer, capacity);
}

}  // namespace Kvpf
