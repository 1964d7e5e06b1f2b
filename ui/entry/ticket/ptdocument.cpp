/*
 * Wraps an MSXML document whose root element lies in kPsfNamespace, and finds, creates and removes
 * elements in it. Init must succeed first: it binds the document, the namespace manager and the
 * root that the other methods share. Names come in as a namespace and a local name; CreateQName
 * turns them into prefixed text, and creation and lookup both work with that text. The schema
 * layer adds an element, sets its attributes and lets KeepOrRemove finish or undo the work. A
 * lookup of one element that finds nothing returns S_FALSE with a null output, so callers must
 * test for S_OK, not just for success.
 */
#include "entry/ticket/ptdocument.h"

#include <string>
#include <string_view>

#include "coreguard.h"
#include "entry/ticket/ptbstr.h"
#include "win/com.h"

namespace Kvpf {
namespace {

using ptschema::BstrView;
using ptschema::NewBstr;
using ptschema::TextView;

// Null and empty text both mean "no namespace", so callers may pass either.
bool PtHasNamespace(const WCHAR* ns) { return ns != nullptr && *ns != 0; }

// The node as an element, or E_FAIL when it is of another kind.
HRESULT PtAsElement(IXMLDOMNode* node, IXMLDOMElement** element)
{
    DOMNodeType type = NODE_INVALID;
    // The kind is tested before the interface is asked for, so text, comment and attribute nodes
    // end here. The output is not cleared on failure; callers pass one that is already null.
    if (node == nullptr || FAILED(node->get_nodeType(&type)) || type != NODE_ELEMENT) return E_FAIL;
    return node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element));
}

// Wraps a BSTR for a call that takes a VARIANT by value. The string still belongs to the caller:
// it must outlive the call, and VariantClear must not be used on the result, or the string would
// be freed twice.
VARIANT PtTextVariant(BSTR text)
{
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = text;  // borrowed
    return value;
}

// Pops the context that a successful push made, on every path.
class PtNodeContext {
public:
    PtNodeContext(IMXNamespaceManager* names, IXMLDOMNode* node) : names_(names)
    {
        // VARIANT_TRUE brings in the declarations of the node's ancestors as well, so a prefix
        // declared on the root is known at a node deep in the tree.
        result_ = names_->pushNodeContext(node, VARIANT_TRUE);
    }
    ~PtNodeContext()
    {
        // A push that failed added no context, and a pop would then take away one that belongs to
        // somebody else.
        if (SUCCEEDED(result_)) names_->popContext();
    }
    // A copy would pop the same context a second time.
    PtNodeContext(const PtNodeContext&) = delete;
    PtNodeContext& operator=(const PtNodeContext&) = delete;
    HRESULT Result() const { return result_; }

private:
    IMXNamespaceManager* names_;
    HRESULT result_;
};

// A text of the namespace manager by its size protocol: the length first,
// then the text into a buffer that holds it and its terminator.
template <class Ask>
HRESULT PtManagerText(Ask ask, BSTR* out)
{
    // The first call passes no buffer and only learns the length. For a prefix of three characters
    // it gives 3; the buffer then has 4 places, the second call is told 4 and reports 3 written,
    // and the BSTR holds exactly those three.
    int length = 0;
    HRESULT hr = ask(nullptr, &length);
    if (FAILED(hr)) return hr;
    if (length < 0) return E_FAIL;
    std::u16string buffer(static_cast<std::size_t>(length) + 1, u'\0');
    int capacity = length + 1;
    const HRESULT answer = ask(buffer.data(), &capacity);
    if (FAILED(answer)) return answer;
    // After the second call capacity holds the characters written, without the terminator. More
    // than the announced length would mean that the text changed between the calls or that the
    // count cannot be relied on.
    if (capacity < 0 || capacity > length) return E_FAIL;
    hr = NewBstr(std::u16string_view(buffer.data(), static_cast<std::size_t>(capacity)), out);
    // The manager's own success code is passed on instead of a plain S_OK, so a caller can still
    // see a code such as S_FALSE.
    return FAILED(hr) ? hr : answer;
}

}  // namespace

CPtDocument::~CPtDocument() = default;

// Returns the object to its unbound state. Later calls recognise that state by the null members
// and fail instead of using an old document.
void CPtDocument::Clear()
{
    root_.reset();
    names_.reset();
    document_.reset();
}

HRESULT CPtDocument::Init(IXMLDOMDocument2* document, IPrintCoreHelper* helper)
{
    // The old binding goes before the arguments are checked, so even a call with a null argument
    // leaves the object empty.
    Clear();
    if (document == nullptr || helper == nullptr) return E_INVALIDARG;
    // The caller keeps its own reference; the one added here is the one document_ gives back.
    document->AddRef();
    document_.reset(document);
    HRESULT hr = GuardedCoreCall([&] {
        // The manager is made through the core's helper and not by a direct COM creation. A
        // success that delivers no object is turned into E_FAIL below, because later code relies
        // on names_ after a good Init.
        return helper->CreateInstanceOfMSXMLObject(CLSID_MXNamespaceManager60, nullptr, CLSCTX_INPROC_SERVER,
                                                   IID_IMXNamespaceManager, names_.outVoid());
    });
    if (SUCCEEDED(hr) && !names_) hr = E_FAIL;
    if (SUCCEEDED(hr)) {
        hr = document_->get_documentElement(root_.out());
        // An empty document has no root: it is no Print Schema document.
        if (hr == S_FALSE || (SUCCEEDED(hr) && !root_)) hr = E_FAIL;
    }
    if (SUCCEEDED(hr)) {
        win::ScopedBstr uri;
        // A root without any namespace answers S_FALSE, which the comparison with S_OK refuses
        // along with real failures.
        if (root_->get_namespaceURI(uri.out()) != S_OK || BstrView(uri.get()) != kPsfNamespace) hr = E_FAIL;
    }
    // All or nothing: after Init either the document, the manager and the root are all set, or
    // none is.
    if (FAILED(hr)) Clear();
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CPtDocument::GetPrefix(const WCHAR* ns, BSTR* prefix)
{
    if (prefix == nullptr) return E_INVALIDARG;
    *prefix = nullptr;
    if (ns == nullptr) return E_INVALIDARG;
    if (!names_ || !root_) return E_FAIL;
    // The prefix is looked up in the scope of the root, whatever element the name is meant for.
    // Created names and searched names therefore get the same prefix.
    PtNodeContext context(names_.get(), root_.get());
    if (FAILED(context.Result())) return context.Result();
    // Index 0 asks for the first prefix when several are bound to the same namespace.
    return PtManagerText([&](WCHAR* buffer, int* cch) { return names_->getPrefix(ns, 0, buffer, cch); }, prefix);
}

HRESULT CPtDocument::CreateQName(const WCHAR* ns, const WCHAR* localName, BSTR* qname)
{
    if (qname == nullptr) return E_INVALIDARG;
    *qname = nullptr;
    if (localName == nullptr) return E_INVALIDARG;
    std::u16string text;
    if (PtHasNamespace(ns)) {
        win::ScopedBstr prefix;
        const HRESULT hr = GetPrefix(ns, prefix.out());
        if (FAILED(hr)) return hr;
        // With the prefix "psk" the local name "Collated" becomes "psk:Collated". An empty prefix
        // stands for the default namespace, and the local name then stays alone, without a colon.
        if (SysStringLen(prefix.get()) != 0) text.append(BstrView(prefix.get())).push_back(u':');
    }
    text.append(localName);
    return NewBstr(text, qname);
}

HRESULT CPtDocument::CountElements(IXMLDOMElement* element, const WCHAR* ns, const WCHAR* localName, LONG* count)
{
    if (count == nullptr) return E_INVALIDARG;
    *count = 0;
    // The lookup below would take the root in place of a null element and count through the whole
    // document, so null is refused here.
    if (element == nullptr) return E_INVALIDARG;
    win::ScopedInterface<IXMLDOMNodeList> list;
    const HRESULT hr = GetElementsByTagName(element, ns, localName, list.out());
    if (FAILED(hr)) return hr;
    // The list holds matching descendants at every depth, not only direct children, and the count
    // includes them all.
    return list->get_length(count);
}

HRESULT CPtDocument::CreateElement(IXMLDOMElement* parent, const WCHAR* ns, const WCHAR* localName,
                                   IXMLDOMElement** element)
{
    if (element != nullptr) *element = nullptr;
    // Null stands for the root. KeepOrRemove hands the same null to RemoveChild, which reads it
    // the same way, so an undo finds the right parent.
    if (parent == nullptr) parent = root_.get();
    if (parent == nullptr || localName == nullptr || !document_) return E_INVALIDARG;
    win::ScopedBstr qname, uri;
    HRESULT hr = CreateQName(ns, localName, qname.out());
    // Without a namespace uri stays a null BSTR, and createNode makes an element that belongs to
    // none.
    if (SUCCEEDED(hr) && PtHasNamespace(ns)) hr = NewBstr(TextView(ns), uri);
    if (FAILED(hr)) return hr;
    VARIANT kind;
    VariantInit(&kind);
    kind.vt = VT_I4;
    kind.lVal = NODE_ELEMENT;
    win::ScopedInterface<IXMLDOMNode> node;
    hr = document_->createNode(kind, qname.get(), uri.get(), node.out());
    if (FAILED(hr)) return hr;
    if (!node) return E_FAIL;
    hr = parent->appendChild(node.get(), nullptr);
    // The node is already in the tree here. A caller that passes no output has what it asked for;
    // otherwise it receives a reference of its own to the element.
    if (FAILED(hr) || element == nullptr) return FAILED(hr) ? hr : S_OK;
    return PtAsElement(node.get(), element);
}

// Sets an attribute whose value is itself a qualified name, such as name="psk:Collated". The
// attribute's own name is used as given, so a prefix it needs must already be in attributeName;
// attributeNs only supplies the URI.
HRESULT CPtDocument::SetQNameAttribute(IXMLDOMElement* element, const WCHAR* attributeNs,
                                       const WCHAR* attributeName, const WCHAR* valueNs, const WCHAR* valueName,
                                       IXMLDOMAttribute** attribute)
{
    if (attribute != nullptr) *attribute = nullptr;
    if (element == nullptr || attributeName == nullptr || valueName == nullptr || !document_) return E_INVALIDARG;
    win::ScopedBstr value, name, uri;
    // All texts are made before the node, so a namespace without a prefix or a lack of memory
    // leaves the element untouched.
    HRESULT hr = CreateQName(valueNs, valueName, value.out());
    if (SUCCEEDED(hr)) hr = NewBstr(TextView(attributeName), name);
    if (SUCCEEDED(hr) && PtHasNamespace(attributeNs)) hr = NewBstr(TextView(attributeNs), uri);
    if (FAILED(hr)) return hr;
    VARIANT kind;
    VariantInit(&kind);
    kind.vt = VT_I4;
    kind.lVal = NODE_ATTRIBUTE;
    win::ScopedInterface<IXMLDOMNode> node;
    hr = document_->createNode(kind, name.get(), uri.get(), node.out());
    if (FAILED(hr)) return hr;
    win::ScopedInterface<IXMLDOMAttribute> created;
    if (!node || FAILED(node->QueryInterface(IID_IXMLDOMAttribute, created.outVoid()))) return E_FAIL;
    hr = created->put_value(PtTextVariant(value.get()));
    // The value is in place before the attribute joins the element, so the element never carries
    // it empty. setAttributeNode replaces an attribute of the same name.
    if (SUCCEEDED(hr)) hr = element->setAttributeNode(created.get(), nullptr);
    if (FAILED(hr)) return hr;
    if (attribute != nullptr) *attribute = created.release();
    return S_OK;
}

HRESULT CPtDocument::GetRootElement(IXMLDOMElement** root)
{
    if (root == nullptr) return E_INVALIDARG;
    *root = nullptr;
    if (!root_) return E_FAIL;
    // The caller gets a reference of its own and must release it; the object keeps root_.
    root_->AddRef();
    *root = root_.get();
    return S_OK;
}

HRESULT CPtDocument::GetChildElementByIndex(IXMLDOMElement* element, const WCHAR* ns, const WCHAR* localName,
                                            LONG index, IXMLDOMElement** child)
{
    if (child == nullptr) return E_INVALIDARG;
    *child = nullptr;
    if (element == nullptr) return E_INVALIDARG;
    win::ScopedInterface<IXMLDOMNodeList> list;
    HRESULT hr = GetElementsByTagName(element, ns, localName, list.out());
    if (FAILED(hr)) return hr;
    win::ScopedInterface<IXMLDOMNode> node;
    // The index starts at 0 and runs over matching descendants in document order, nested ones
    // included. Past the end get_item gives S_FALSE and no node, which is passed on as S_FALSE.
    hr = list->get_item(index, node.out());
    if (hr != S_OK || !node) return FAILED(hr) ? hr : S_FALSE;
    return PtAsElement(node.get(), child);
}

HRESULT CPtDocument::GetAttribute(IXMLDOMElement* element, const WCHAR* name, IXMLDOMAttribute** attribute)
{
    if (attribute == nullptr) return E_INVALIDARG;
    *attribute = nullptr;
    if (element == nullptr || name == nullptr) return E_INVALIDARG;
    win::ScopedInterface<IXMLDOMNamedNodeMap> attributes;
    HRESULT hr = element->get_attributes(attributes.out());
    if (hr != S_OK || !attributes) return FAILED(hr) ? hr : S_FALSE;
    win::ScopedBstr key;
    hr = NewBstr(TextView(name), key);
    if (FAILED(hr)) return hr;
    win::ScopedInterface<IXMLDOMNode> item;
    // The key is the name as written in the document, prefix included. A missing attribute is
    // S_FALSE with a null output, not an error.
    hr = attributes->getNamedItem(key.get(), item.out());
    if (hr != S_OK || !item) return FAILED(hr) ? hr : S_FALSE;
    return item->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(attribute));
}

HRESULT CPtDocument::GetElementsByTagName(IXMLDOMElement* element, const WCHAR* ns, const WCHAR* localName,
                                          IXMLDOMNodeList** list)
{
    if (list == nullptr) return E_INVALIDARG;
    *list = nullptr;
    // Null means the root, that is, a search of the whole document. Callers that need a real
    // parent must check for it themselves, as CountElements and GetChildElementByIndex do.
    if (element == nullptr) element = root_.get();
    if (element == nullptr || localName == nullptr) return E_INVALIDARG;
    win::ScopedBstr qname;
    HRESULT hr = CreateQName(ns, localName, qname.out());
    if (FAILED(hr)) return hr;
    hr = element->getElementsByTagName(qname.get(), list);
    // Callers use the list as soon as the call succeeds, so a success without a list must not
    // reach them. No match is still a success, with an empty list.
    if (SUCCEEDED(hr) && *list == nullptr) return E_FAIL;
    return hr;
}

// Returns the first element of the list whose attribute has exactly the given text. Prefixes are
// compared as characters and not resolved, so value must carry the prefix the document uses.
HRESULT CPtDocument::FindByAttribute(IXMLDOMNodeList* list, const WCHAR* attributeName, const WCHAR* value,
                                     IXMLDOMElement** element)
{
    if (element == nullptr) return E_INVALIDARG;
    *element = nullptr;
    if (list == nullptr || attributeName == nullptr || value == nullptr) return E_INVALIDARG;
    win::ScopedBstr name;
    HRESULT hr = NewBstr(TextView(attributeName), name);
    if (FAILED(hr)) return hr;
    // nextNode goes on from the list's last position; without the reset a list walked before would
    // be searched only in part.
    list->reset();
    for (win::ScopedInterface<IXMLDOMNode> node; (hr = list->nextNode(node.out())) == S_OK && node;) {
        win::ScopedInterface<IXMLDOMElement> candidate;
        if (FAILED(PtAsElement(node.get(), candidate.out()))) continue;
        win::ScopedVariant text;
        // An element without the attribute gives S_FALSE and no string. It is skipped and does not
        // end the search.
        if (candidate->getAttribute(name.get(), text.get()) != S_OK || text->vt != VT_BSTR) continue;
        if (BstrView(text->bstrVal) == TextView(value)) {
            *element = candidate.release();
            return S_OK;
        }
    }
    // The loop ends without a match either at the end of the list, which gives S_FALSE, or at a
    // failing nextNode, whose error is kept.
    return FAILED(hr) ? hr : S_FALSE;
}

HRESULT CPtDocument::RemoveChild(IXMLDOMElement* parent, IXMLDOMElement* child)
{
    // Takes over the caller's reference to child and releases it on every path, the refused
    // arguments included. A caller that still needs the element must hold a second reference.
    win::ScopedInterface<IXMLDOMElement> taken(child);
    if (parent == nullptr) parent = root_.get();
    if (parent == nullptr || child == nullptr) return E_INVALIDARG;
    win::ScopedInterface<IXMLDOMNode> removed;
    return parent->removeChild(child, removed.out());
}

HRESULT CPtDocument::GetNamespaceOfQName(IXMLDOMNode* node, const WCHAR* qname, BSTR* ns)
{
    if (ns == nullptr) return E_INVALIDARG;
    *ns = nullptr;
    if (node == nullptr || qname == nullptr) return E_INVALIDARG;
    if (!names_) return E_FAIL;
    win::ScopedBstr prefix;
    // The prefix of "psk:Collated" is "psk". A name without a colon gives an empty prefix, and the
    // manager is then asked for the URI of that empty prefix.
    HRESULT hr = Prefix(qname, prefix.out());
    if (FAILED(hr)) return hr;
    PtNodeContext context(names_.get(), node);
    if (FAILED(context.Result())) return context.Result();
    // The null node argument leaves the lookup to the context just pushed, so the answer is what
    // the prefix means at this node, which may differ from its meaning at the root.
    return PtManagerText(
        [&](WCHAR* buffer, int* cch) { return names_->getURI(prefix.get(), nullptr, buffer, cch); }, ns);
}

HRESULT CPtDocument::LocalName(const WCHAR* qname, BSTR* localName)
{
    if (localName == nullptr) return E_INVALIDARG;
    *localName = nullptr;
    if (qname == nullptr) return E_INVALIDARG;
    const std::u16string_view text = TextView(qname);
    const std::size_t colon = text.find(u':');
    // The text is split at the first colon: "psk:Collated" gives "Collated", and a name without a
    // colon is returned whole.
    return NewBstr(colon == std::u16string_view::npos ? text : text.substr(colon + 1), localName);
}

HRESULT CPtDocument::Prefix(const WCHAR* qname, BSTR* prefix)
{
    if (prefix == nullptr) return E_INVALIDARG;
    *prefix = nullptr;
    if (qname == nullptr) return E_INVALIDARG;
    const std::u16string_view text = TextView(qname);
    const std::size_t colon = text.find(u':');
    // Without a colon the answer is an empty BSTR, not a null one: SysAllocStringLen makes one
    // even from a null pointer with length 0. A null result therefore still means lack of memory.
    return NewBstr(colon == std::u16string_view::npos ? std::u16string_view() : text.substr(0, colon), prefix);
}

// ----- CPtSchemaDocument -----------------------------------------------------

HRESULT CPtSchemaDocument::CreateNamed(IXMLDOMElement* parent, const WCHAR* element, const WCHAR* ns,
                                       const WCHAR* name, IXMLDOMElement** created)
{
    if (created != nullptr) *created = nullptr;
    if (name == nullptr) return E_INVALIDARG;
    // The local owner holds the new element until its name is set, so the caller's output stays
    // null if that fails.
    win::ScopedInterface<IXMLDOMElement> made;
    HRESULT hr = CreateElement(parent, kPsfNamespace, element, made.out());
    if (FAILED(hr)) return hr;
    // Print Schema names its elements by an attribute without namespace.
    hr = SetQNameAttribute(made.get(), nullptr, u"name", ns, name, nullptr);
    return KeepOrRemove(parent, made, hr, created);
}

HRESULT CPtSchemaDocument::KeepOrRemove(IXMLDOMElement* parent, win::ScopedInterface<IXMLDOMElement>& made,
                                        HRESULT hr, IXMLDOMElement** out)
{
    if (FAILED(hr)) {
        // An element left half made is no Print Schema element: it goes.
        RemoveChild(parent, made.release());
        return hr;
    }
    if (out != nullptr) *out = made.release();
    return S_OK;
}

HRESULT CPtSchemaDocument::FindNamed(IXMLDOMElement* parent, const WCHAR* element, const WCHAR* ns,
                                     const WCHAR* name, IXMLDOMElement** found, bool needsParent)
{
    if (found == nullptr) return E_INVALIDARG;
    *found = nullptr;
    // With needsParent a null parent is an error; otherwise it widens the search to the whole
    // document. Options and scored properties require a parent, while features and properties do
    // not.
    if (name == nullptr || (needsParent && parent == nullptr)) return E_INVALIDARG;
    win::ScopedInterface<IXMLDOMNodeList> list;
    win::ScopedBstr qname;
    HRESULT hr = GetElementsByTagName(parent, kPsfNamespace, element, list.out());
    if (SUCCEEDED(hr)) hr = CreateQName(ns, name, qname.out());
    if (FAILED(hr)) return hr;
    // First the elements are gathered by tag, then their "name" attribute is compared with the
    // prefixed name. CreateQName serves both steps, so an element made by CreateNamed is found
    // again by the same namespace and name.
    return FindByAttribute(list.get(), u"name", qname.get(), found);
}

HRESULT CPtSchemaDocument::CreateFeature(IXMLDOMElement* parent, const WCHAR* ns, const WCHAR* name,
                                         IXMLDOMElement** feature)
{
    return CreateNamed(parent, u"Feature", ns, name, feature);
}

HRESULT CPtSchemaDocument::CreateOption(IXMLDOMElement* parent, const WCHAR* ns, const WCHAR* name,
                                        const WCHAR* constrainedNs, const WCHAR* constrainedName,
                                        IXMLDOMElement** option)
{
    if (option != nullptr) *option = nullptr;
    // A null parent is refused here because CreateElement would put the option directly under the
    // root.
    if (parent == nullptr) return E_INVALIDARG;
    win::ScopedInterface<IXMLDOMElement> made;
    HRESULT hr = CreateElement(parent, kPsfNamespace, u"Option", made.out());
    if (FAILED(hr)) return hr;
    // Both attributes are optional. With both names null hr keeps the success of CreateElement,
    // and an option without attributes is a valid result.
    if (name != nullptr) hr = SetQNameAttribute(made.get(), nullptr, u"name", ns, name, nullptr);
    if (SUCCEEDED(hr) && constrainedName != nullptr)
        hr = SetQNameAttribute(made.get(), nullptr, u"constrained", constrainedNs, constrainedName, nullptr);
    return KeepOrRemove(parent, made, hr, option);
}

HRESULT CPtSchemaDocument::CreateProperty(IXMLDOMElement* parent, const WCHAR* ns, const WCHAR* name,
                                          IXMLDOMElement** property)
{
    return CreateNamed(parent, u"Property", ns, name, property);
}

HRESULT CPtSchemaDocument::CreateScoredProperty(IXMLDOMElement* parent, const WCHAR* ns, const WCHAR* name,
                                                IXMLDOMElement** property)
{
    if (property != nullptr) *property = nullptr;
    // Refused for the same reason as in CreateOption: a null parent would otherwise mean the root.
    if (parent == nullptr) return E_INVALIDARG;
    return CreateNamed(parent, u"ScoredProperty", ns, name, property);
}

HRESULT CPtSchemaDocument::CreateIntegerValue(IXMLDOMElement* parent, const WCHAR* typeNs, const WCHAR* typeName,
                                              LONG number, IXMLDOMElement** value)
{
    if (value != nullptr) *value = nullptr;
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_I4;
    source.lVal = number;
    win::ScopedVariant text;
    // The number becomes text first, for example 600 becomes "600", and CreateValue does the rest.
    // text owns the string and frees it on return, after CreateValue has copied it.
    const HRESULT hr = VariantChangeType(text.get(), &source, 0, VT_BSTR);
    if (FAILED(hr)) return hr;
    return CreateValue(parent, typeNs, typeName, text->bstrVal, value);
}

HRESULT CPtSchemaDocument::CreateValue(IXMLDOMElement* parent, const WCHAR* typeNs, const WCHAR* typeName,
                                       const WCHAR* text, IXMLDOMElement** value)
{
    if (value != nullptr) *value = nullptr;
    // Null text is refused, but empty text is allowed and makes an empty value.
    if (parent == nullptr || text == nullptr) return E_INVALIDARG;
    win::ScopedInterface<IXMLDOMElement> made;
    HRESULT hr = CreateElement(parent, kPsfNamespace, u"Value", made.out());
    if (FAILED(hr)) return hr;
    if (typeName != nullptr) {
        win::ScopedBstr typeAttribute;
        // The attribute's name needs its prefix written out, since SetQNameAttribute takes it as
        // given. If the document declares no prefix for this namespace the lookup may fail, and
        // the new element is then removed below.
        hr = CreateQName(kXsiNamespace, u"type", typeAttribute.out());
        if (SUCCEEDED(hr))
            hr = SetQNameAttribute(made.get(), kXsiNamespace, typeAttribute.get(), typeNs, typeName, nullptr);
    }
    win::ScopedBstr content;
    if (SUCCEEDED(hr)) hr = NewBstr(TextView(text), content);
    if (SUCCEEDED(hr)) hr = made->put_text(content.get());
    // A failure in the type, the copy of the text or put_text arrives here in hr, since each step
    // runs only if the one before succeeded.
    return KeepOrRemove(parent, made, hr, value);
}

HRESULT CPtSchemaDocument::FindFeature(IXMLDOMElement* parent, const WCHAR* ns, const WCHAR* name,
                                       IXMLDOMElement** feature)
{
    return FindNamed(parent, u"Feature", ns, name, feature);
}

HRESULT CPtSchemaDocument::FindOption(IXMLDOMElement* parent, const WCHAR* ns, const WCHAR* name,
                                      IXMLDOMElement** option)
{
    // The final true demands a parent, because the same option name can occur under several
    // features and a search from the root would return the first of them.
    return FindNamed(parent, u"Option", ns, name, option, true);
}

HRESULT CPtSchemaDocument::GetFirstOption(IXMLDOMElement* parent, IXMLDOMElement** option)
{
    // No parent: E_INVALIDARG from the lookup.
    return GetChildElementByIndex(parent, kPsfNamespace, u"Option", 0, option);
}

HRESULT CPtSchemaDocument::FindProperty(IXMLDOMElement* parent, const WCHAR* ns, const WCHAR* name,
                                        IXMLDOMElement** property)
{
    return FindNamed(parent, u"Property", ns, name, property);
}

HRESULT CPtSchemaDocument::FindScoredProperty(IXMLDOMElement* parent, const WCHAR* ns, const WCHAR* name,
                                              IXMLDOMElement** property)
{
    return FindNamed(parent, u"ScoredProperty", ns, name, property, true);
}

HRESULT CPtSchemaDocument::GetValue(IXMLDOMElement* parent, IXMLDOMElement** value)
{
    // Takes the first match in document order, at any depth below the parent. A null parent is
    // refused by the lookup, and S_FALSE means there is no value.
    return GetChildElementByIndex(parent, kPsfNamespace, u"Value", 0, value);
}

}  // namespace Kvpf
