// The XML document object model: loading, searching by qualified name,
// editing and writing back, the namespace manager, and text that must be
// refused.
#include <gtest/gtest.h>

#include <string>

#include "machine/machine.h"
#include "support/machine_fixture.h"
#include "win/scoped.h"
#include "win/xmldom.h"

namespace {

// Exercises the XML document object model through its COM interfaces: text goes in through
// loadXML, nodes are found by tag name or XPath, changed, and written out again with get_xml. The
// fixture holds one empty document per test and wraps loading, prefix set-up and serialising. Much
// rests on return codes: S_FALSE means "nothing there" or, from loadXML, malformed text, while E_
// codes mean a refused request, so the tests compare exact values rather than success alone. XPath
// queries with prefixes need SelectPrintSchemaPrefixes() first; searches by tag name do not.
constexpr char16_t kPsf[] = u"http://schemas.example.com/printing/2005/05/printschemaframework";
constexpr char16_t kPsk[] = u"http://schemas.example.com/printing/2005/05/printschemakeywords";
constexpr char16_t kXsi[] = u"http://www.w3.org/2001/XMLSchema-instance";
constexpr char16_t kPrivate[] = u"http://schemas.example.com/printing/2005/08/printticket";

// A small ticket: the keywords under the prefix psk, the private namespace
// under ns0000, the framework as psf, one feature nested in another.
const char16_t kTicket[] =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    u"<psf:PrintTicket xmlns:psf=\"http://schemas.example.com/printing/2005/05/printschemaframework\"\n"
    u"    xmlns:psk=\"http://schemas.example.com/printing/2005/05/printschemakeywords\"\n"
    u"    xmlns:ns0000=\"http://schemas.example.com/printing/2005/08/printticket\" version=\"1\">\n"
    u"  <psf:Feature name=\"psk:JobNUpAllDocumentsContiguously\">\n"
    u"    <psf:Option name=\"psk:OneUp\"/>\n"
    u"    <psf:Feature name=\"psk:PresentationDirection\"><psf:Option name=\"psk:RightBottom\"/></psf:Feature>\n"
    u"  </psf:Feature>\n"
    u"  <psf:Feature name=\"ns0000:JobIsSetByPrintTicket\"><psf:Option name=\"ns0000:True\"/></psf:Feature>\n"
    u"  <psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:ISOA4\"/></psf:Feature>\n"
    u"</psf:PrintTicket>\n";

// The returned object owns the string. Used as B(...).get() within a call, it lives until the
// whole statement ends, which is long enough for the callee; a string needed for longer has to be
// kept in a named variable.
win::ScopedBstr B(const char16_t* text) { return win::ScopedBstr(SysAllocString(text)); }
// Takes the length from the BSTR instead of looking for a terminator, and gives a null string a
// text of its own so that it cannot be mistaken for an empty one.
std::u16string Str(const win::ScopedBstr& b) { return b ? std::u16string(b.get(), SysStringLen(b.get())) : u"<null>"; }

// Wraps the string without copying it, so `b` has to outlive the VARIANT, and calling VariantClear
// on the result would free a string that someone else owns.
VARIANT Text(BSTR b)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = b;  // borrowed: not cleared by the caller
    return v;
}

VARIANT Number(LONG n)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

class XmlDomTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        ASSERT_EQ(CreateXmlDomObject(CLSID_DOMDocument60, IID_IXMLDOMDocument2, doc_.outVoid()), S_OK);
    }

    // Returns S_OK for well-formed text and S_FALSE for malformed text. Both count as success for
    // SUCCEEDED(), so callers compare the exact value.
    HRESULT Load(const char16_t* text)
    {
        // Starts as true, so a refused load passes the check below only if loadXML really writes
        // the flag.
        VARIANT_BOOL ok = VARIANT_TRUE;
        HRESULT hr = doc_->loadXML(B(text).get(), &ok);
        EXPECT_EQ(ok, hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
        return hr;
    }

    void SelectPrintSchemaPrefixes()
    {
        // One declaration is in single quotes and the other in double quotes, so both forms are
        // exercised.
        std::u16string decl = std::u16string(u"xmlns:psf='") + kPsf + u"' xmlns:psk=\"" + kPsk + u"\"";
        // Named, because the VARIANT passed below merely borrows the string.
        auto value = B(decl.c_str());
        ASSERT_EQ(doc_->setProperty(B(u"SelectionNamespaces").get(), Text(value.get())), S_OK);
    }

    win::ScopedInterface<IXMLDOMElement> DocumentElement()
    {
        win::ScopedInterface<IXMLDOMElement> root;
        EXPECT_EQ(doc_->get_documentElement(root.out()), S_OK);
        return root;
    }

    // The names of the features in document order.
    std::u16string FeatureNames(IXMLDOMElement* under)
    {
        win::ScopedInterface<IXMLDOMNodeList> list;
        // Finds descendants at any depth, not just direct children, and compares the qualified
        // name as it is written in the document.
        EXPECT_EQ(under->getElementsByTagName(B(u"psf:Feature").get(), list.out()), S_OK);
        std::u16string names;
        // The list keeps its own position; the loop ends with the S_FALSE that nextNode gives past
        // the last entry.
        for (win::ScopedInterface<IXMLDOMNode> node; list->nextNode(node.out()) == S_OK;) {
            win::ScopedInterface<IXMLDOMElement> element;
            EXPECT_EQ(node->QueryInterface(IID_IXMLDOMElement, element.outVoid()), S_OK);
            win::ScopedVariant name;
            element->getAttribute(B(u"name").get(), name.get());
            // A feature without a name shows up as "?" in the result instead of dropping out
            // unnoticed.
            names += (name->vt == VT_BSTR ? std::u16string(name->bstrVal) : u"?") + u";";
        }
        return names;
    }

    std::u16string Xml(IXMLDOMNode* node)
    {
        win::ScopedBstr xml;
        EXPECT_EQ(node->get_xml(xml.out()), S_OK);
        return Str(xml);
    }

    win::ScopedInterface<IXMLDOMDocument2> doc_;
};

TEST_F(XmlDomTest, PrintTicketIsSearchedByQualifiedNameExtendedAndWrittenBack)
{
    ASSERT_EQ(Load(kTicket), S_OK);
    SelectPrintSchemaPrefixes();
    auto root = DocumentElement();
    // Document order puts the nested PresentationDirection right after the feature that contains
    // it and before that feature's next sibling.
    EXPECT_EQ(FeatureNames(root.get()), u"psk:JobNUpAllDocumentsContiguously;psk:PresentationDirection;"
                                        u"ns0000:JobIsSetByPrintTicket;psk:PageMediaSize;");

    // The namespace manager turns the keywords' URI into the prefix the
    // document uses.
    win::ScopedInterface<IMXNamespaceManager> names;
    ASSERT_EQ(CreateXmlDomObject(CLSID_MXNamespaceManager60, IID_IMXNamespaceManager, names.outVoid()), S_OK);
    ASSERT_EQ(names->pushNodeContext(root.get(), VARIANT_TRUE), S_OK);
    WCHAR prefix[16];
    // Goes in as the room in the buffer and comes back as the length without the terminator: 16
    // in, 3 out for "psk".
    int cch = 16;
    ASSERT_EQ(names->getPrefix(kPsk, 0, prefix, &cch), S_OK);
    EXPECT_EQ(std::u16string(prefix), u"psk");
    EXPECT_EQ(cch, 3);
    EXPECT_EQ(names->popContext(), S_OK);

    // Found by XPath with the selection prefixes, and removed.
    win::ScopedInterface<IXMLDOMNode> nup;
    // The path is relative to the root and has no leading slashes, so it looks at the root's
    // direct children only.
    ASSERT_EQ(root->selectSingleNode(B(u"psf:Feature[@name='psk:JobNUpAllDocumentsContiguously']").get(), nup.out()),
              S_OK);
    ASSERT_EQ(root->removeChild(nup.get(), nullptr), S_OK);
    win::ScopedInterface<IXMLDOMNode> gone;
    // Searches the whole document and still finds nothing, because the nested feature left
    // together with the one around it. An empty result is S_FALSE, not an error.
    EXPECT_EQ(root->selectSingleNode(B(u"//psf:Feature[@name='psk:PresentationDirection']").get(), gone.out()),
              S_FALSE);
    EXPECT_EQ(gone.get(), nullptr);

    // A new feature in the framework namespace, with an option whose value
    // is typed through an attribute of the schema-instance namespace.
    win::ScopedInterface<IXMLDOMNode> feature, option, value, type;
    // A created node belongs to the document but has no place in the tree until it is appended.
    ASSERT_EQ(doc_->createNode(Number(NODE_ELEMENT), B(u"psf:Feature").get(), B(kPsf).get(), feature.out()), S_OK);
    win::ScopedInterface<IXMLDOMElement> featureElement;
    // Setting attributes needs the element interface, while createNode hands out the general node
    // interface.
    ASSERT_EQ(feature->QueryInterface(IID_IXMLDOMElement, featureElement.outVoid()), S_OK);
    auto copiesName = B(u"psk:JobCopiesAllDocuments");
    ASSERT_EQ(featureElement->setAttribute(B(u"name").get(), Text(copiesName.get())), S_OK);
    ASSERT_EQ(root->appendChild(feature.get(), nullptr), S_OK);
    ASSERT_EQ(doc_->createNode(Number(NODE_ELEMENT), B(u"psf:Value").get(), B(kPsf).get(), value.out()), S_OK);
    // The text is given unescaped. The markup characters are escaped when the tree is written, and
    // get_text returns them in plain form again.
    ASSERT_EQ(value->put_text(B(u"2 < 3 & more").get()), S_OK);
    ASSERT_EQ(doc_->createNode(Number(NODE_ATTRIBUTE), B(u"xsi:type").get(), B(kXsi).get(), type.out()), S_OK);
    ASSERT_EQ(type->put_nodeValue(Text(B(u"xsd:integer").get())), S_OK);
    win::ScopedInterface<IXMLDOMElement> valueElement;
    win::ScopedInterface<IXMLDOMAttribute> typeAttribute;
    ASSERT_EQ(value->QueryInterface(IID_IXMLDOMElement, valueElement.outVoid()), S_OK);
    ASSERT_EQ(type->QueryInterface(IID_IXMLDOMAttribute, typeAttribute.outVoid()), S_OK);
    ASSERT_EQ(valueElement->setAttributeNode(typeAttribute.get(), nullptr), S_OK);
    // The feature is already part of the tree at this point, so the value appears in the document
    // as soon as it is appended here.
    ASSERT_EQ(feature->appendChild(value.get(), nullptr), S_OK);

    // Written back: the new elements use the root's psf declaration instead
    // of repeating it; the attribute's namespace is declared where it is used.
    std::u16string written = Xml(doc_.get());
    EXPECT_NE(written.find(u"<psf:Feature name=\"psk:JobCopiesAllDocuments\"><psf:Value "
                           u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"xsd:integer\">"
                           u"2 &lt; 3 &amp; more</psf:Value></psf:Feature>"),
              std::u16string::npos)
        << machine::ToUtf8(written);
    EXPECT_EQ(written.find(u"JobNUpAllDocumentsContiguously"), std::u16string::npos);

    // Read again, the written text gives the same tree.
    win::ScopedInterface<IXMLDOMDocument2> again;
    ASSERT_EQ(CreateXmlDomObject(CLSID_DOMDocument60, IID_IXMLDOMDocument2, again.outVoid()), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(again->loadXML(B(written.c_str()).get(), &ok), S_OK);
    win::ScopedInterface<IXMLDOMElement> root2;
    ASSERT_EQ(again->get_documentElement(root2.out()), S_OK);
    // PresentationDirection is missing because it was removed with its parent, and the new feature
    // comes last because it was appended to the root.
    EXPECT_EQ(FeatureNames(root2.get()),
              u"ns0000:JobIsSetByPrintTicket;psk:PageMediaSize;psk:JobCopiesAllDocuments;");
    win::ScopedInterface<IXMLDOMNodeList> values;
    ASSERT_EQ(root2->getElementsByTagName(B(u"psf:Value").get(), values.out()), S_OK);
    win::ScopedInterface<IXMLDOMNode> readValue;
    ASSERT_EQ(values->get_item(0, readValue.out()), S_OK);
    win::ScopedBstr text, uri;
    ASSERT_EQ(readValue->get_text(text.out()), S_OK);
    EXPECT_EQ(Str(text), u"2 < 3 & more");
    ASSERT_EQ(readValue->get_namespaceURI(uri.out()), S_OK);
    // The prefix still resolves to the framework namespace, although the new element did not carry
    // a declaration of its own.
    EXPECT_EQ(Str(uri), kPsf);
}

TEST_F(XmlDomTest, MalformedOrUnsafeTextLeavesTheDocumentEmpty)
{
    std::u16string deep;
    // The bound is inclusive, which nests kXmlMaxDepth + 1 elements, one more than is accepted.
    for (int i = 0; i <= kXmlMaxDepth; ++i) deep += u"<a>";
    for (int i = 0; i <= kXmlMaxDepth; ++i) deep += u"</a>";
    const std::u16string cases[] = {
        u"",
        u"<a>",
        u"<a></b>",
        u"plain text",
        u"<a/><b/>",
        u"<psf:a/>",               // an undeclared prefix
        u"<a>&undeclared;</a>",   // an entity nobody declared
        u"<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>",  // no document type declarations at all
        deep,
    };
    for (const std::u16string& text : cases) {
        // A good document is loaded before every bad one, so the checks below prove that a refused
        // load also clears the earlier tree.
        ASSERT_EQ(Load(kTicket), S_OK);
        // Only the first 60 bytes go into the failure message, as the deeply nested case would
        // flood it.
        EXPECT_EQ(Load(text.c_str()), S_FALSE) << machine::ToUtf8(text).substr(0, 60);
        win::ScopedInterface<IXMLDOMElement> root;
        EXPECT_EQ(doc_->get_documentElement(root.out()), S_FALSE);
        EXPECT_EQ(root.get(), nullptr);
        EXPECT_EQ(Xml(doc_.get()), u"");
    }

    std::u16string deepest;  // exactly as deep as allowed
    // One level fewer than the refused text above, so the two together pin the limit exactly.
    for (int i = 0; i < kXmlMaxDepth; ++i) deepest += u"<a>";
    for (int i = 0; i < kXmlMaxDepth; ++i) deepest += u"</a>";
    EXPECT_EQ(Load(deepest.c_str()), S_OK);
}

TEST_F(XmlDomTest, ExternalEntitiesAndDocumentTypesReadNoFile)
{
    std::string secret = Root() + "/secret.txt";
    // The file really exists and holds a recognisable text, so a parser that followed a reference
    // to it would be noticed.
    WriteHostFile(secret, "the secret text");
    const std::u16string file = machine::FromUtf8("file://" + secret);
    // Four ways of naming an external file: a general entity, an external document type, a
    // parameter entity and an XInclude element.
    const std::u16string cases[] = {
        u"<!DOCTYPE a [<!ENTITY x SYSTEM \"" + file + u"\">]><a>&x;</a>",
        u"<!DOCTYPE a SYSTEM \"" + file + u"\"><a/>",
        u"<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + file + u"\"> %p;]><a/>",
        u"<a xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"" + file + u"\" parse=\"text\"/></a>",
    };
    for (const std::u16string& text : cases) {
        // The result is ignored on purpose: whether a text is refused or loaded does not matter
        // here, only that the file's content turns up nowhere.
        Load(text.c_str());
        EXPECT_EQ(Xml(doc_.get()).find(u"secret text"), std::u16string::npos) << machine::ToUtf8(text);
        // The plain text is checked besides the markup, since it is gathered from the nodes by a
        // different call.
        win::ScopedBstr all;
        ASSERT_EQ(doc_->get_text(all.out()), S_OK);
        EXPECT_EQ(Str(all).find(u"secret text"), std::u16string::npos);
    }
}

TEST_F(XmlDomTest, TreeRefusesImpossibleMovesAndKeepsRemovedNodesAlive)
{
    ASSERT_EQ(Load(u"<r><a><b/></a><c/></r>"), S_OK);
    auto root = DocumentElement();
    win::ScopedInterface<IXMLDOMNode> a, b;
    ASSERT_EQ(root->get_firstChild(a.out()), S_OK);
    ASSERT_EQ(a->get_firstChild(b.out()), S_OK);
    // Carrying this out would make a node its own ancestor and cut the pair off from the root.
    EXPECT_EQ(b->appendChild(a.get(), nullptr), E_FAIL);      // a node into its own subtree
    EXPECT_EQ(a->appendChild(a.get(), nullptr), E_FAIL);      // into itself
    // b is a descendant of the root but not its direct child, and removal accepts only direct
    // children.
    EXPECT_EQ(root->removeChild(b.get(), nullptr), E_INVALIDARG);  // not a child of root
    EXPECT_EQ(doc_->appendChild(b.get(), nullptr), E_FAIL);   // a second document element

    win::ScopedInterface<IXMLDOMDocument2> other;
    ASSERT_EQ(CreateXmlDomObject(CLSID_DOMDocument60, IID_IXMLDOMDocument2, other.outVoid()), S_OK);
    VARIANT_BOOL ok;
    ASSERT_EQ(other->loadXML(B(u"<x/>").get(), &ok), S_OK);
    win::ScopedInterface<IXMLDOMElement> x;
    ASSERT_EQ(other->get_documentElement(x.out()), S_OK);
    // The node comes from another document object; appending does not move it across.
    EXPECT_EQ(root->appendChild(x.get(), nullptr), E_FAIL);  // a node of another document

    // A removed subtree outlives the document object and a new load.
    ASSERT_EQ(root->removeChild(a.get(), nullptr), S_OK);
    // Three things go in turn: the tree the subtree came from, the document object, and the old
    // root. What `a` and `b` point at has to survive all of them.
    ASSERT_EQ(Load(u"<other/>"), S_OK);
    doc_.reset();
    root.reset();
    EXPECT_EQ(Xml(a.get()), u"<a><b/></a>");
    win::ScopedInterface<IXMLDOMNode> parent;
    EXPECT_EQ(a->get_parentNode(parent.out()), S_FALSE);
    // Only the top of the removed subtree lost its parent; inside it the links are intact, so b
    // still has a.
    EXPECT_EQ(b->get_parentNode(parent.out()), S_OK);
}

TEST_F(XmlDomTest, RemovedNodeKeepsTheNamespacesItUsed)
{
    ASSERT_EQ(Load(u"<p:r xmlns:p=\"urn:p\"><p:f><p:o/></p:f></p:r>"), S_OK);
    auto root = DocumentElement();
    win::ScopedInterface<IXMLDOMNode> f;
    ASSERT_EQ(root->get_firstChild(f.out()), S_OK);
    ASSERT_EQ(root->removeChild(f.get(), nullptr), S_OK);
    // The declaration stood on the root, which the removed node no longer reaches. It is therefore
    // repeated on the node itself, once, and the nested p:o uses it from there.
    EXPECT_EQ(Xml(f.get()), u"<p:f xmlns:p=\"urn:p\"><p:o/></p:f>");
    // The root keeps its own declaration even though no other element needs it now.
    EXPECT_EQ(Xml(root.get()), u"<p:r xmlns:p=\"urn:p\"/>");
}

TEST_F(XmlDomTest, ListsAndAttributeMapsAnswerSFalsePastTheirEnd)
{
    ASSERT_EQ(Load(u"<r a=\"1\" b=\"two\"><i/><i/></r>"), S_OK);
    auto root = DocumentElement();
    win::ScopedInterface<IXMLDOMNodeList> items;
    ASSERT_EQ(root->getElementsByTagName(B(u"i").get(), items.out()), S_OK);
    LONG length = 0;
    ASSERT_EQ(items->get_length(&length), S_OK);
    EXPECT_EQ(length, 2);
    win::ScopedInterface<IXMLDOMNode> node;
    // Two entries have the indexes 0 and 1, so 2 is the first one past the end; a negative index
    // gets the same answer.
    EXPECT_EQ(items->get_item(2, node.out()), S_FALSE);
    EXPECT_EQ(items->get_item(-1, node.out()), S_FALSE);
    // Both entries are still to come, so the failed lookups by index did not move the list's
    // position.
    EXPECT_EQ(items->nextNode(node.out()), S_OK);
    EXPECT_EQ(items->nextNode(node.out()), S_OK);
    EXPECT_EQ(items->nextNode(node.out()), S_FALSE);
    // Running past the end also clears the result instead of leaving the last node in it.
    EXPECT_EQ(node.get(), nullptr);
    // Sets the position back to the start, so the list can be walked again.
    EXPECT_EQ(items->reset(), S_OK);
    EXPECT_EQ(items->nextNode(node.out()), S_OK);

    win::ScopedInterface<IXMLDOMNamedNodeMap> attributes;
    ASSERT_EQ(root->get_attributes(attributes.out()), S_OK);
    ASSERT_EQ(attributes->getNamedItem(B(u"b").get(), node.out()), S_OK);
    win::ScopedVariant value;
    ASSERT_EQ(node->get_nodeValue(value.get()), S_OK);
    EXPECT_EQ(std::u16string(value->bstrVal), u"two");
    EXPECT_EQ(attributes->getNamedItem(B(u"c").get(), node.out()), S_FALSE);
    EXPECT_EQ(attributes->get_item(2, node.out()), S_FALSE);

    win::ScopedVariant missing;
    EXPECT_EQ(root->getAttribute(B(u"c").get(), missing.get()), S_FALSE);
    // A missing attribute gives VT_NULL and not an empty string, which is why FeatureNames looks
    // at the type before it reads the string.
    EXPECT_EQ(missing->vt, VT_NULL);
    EXPECT_EQ(root->setAttribute(B(u"q:x").get(), Number(1)), E_FAIL);  // an undeclared prefix
}

TEST_F(XmlDomTest, SelectionNamespacesMustBeDeclarations)
{
    ASSERT_EQ(Load(kTicket), S_OK);
    // Each text breaks the form in one place: no xmlns: in front, no quotes around the URI, no
    // prefix after the colon, no closing quote.
    const char16_t* bad[] = {u"psf='urn:x'", u"xmlns:psf=urn:x", u"xmlns:='urn:x'", u"xmlns:p='urn:x"};
    for (const char16_t* text : bad) {
        auto value = B(text);
        EXPECT_EQ(doc_->setProperty(B(u"SelectionNamespaces").get(), Text(value.get())), E_FAIL)
            << machine::ToUtf8(text);
    }
    // Without the prefixes the expression does not compile.
    win::ScopedInterface<IXMLDOMNode> node;
    // The failure also shows that none of the refused values left a psf prefix behind.
    EXPECT_EQ(doc_->selectSingleNode(B(u"//psf:Feature").get(), node.out()), E_FAIL);
    SelectPrintSchemaPrefixes();
    EXPECT_EQ(doc_->selectSingleNode(B(u"//psf:Feature").get(), node.out()), S_OK);
    // An unfinished predicate does not compile. The next expression is well formed but yields a
    // number, which cannot be returned as a node.
    EXPECT_EQ(doc_->selectSingleNode(B(u"//psf:Feature[").get(), node.out()), E_FAIL);
    EXPECT_EQ(doc_->selectSingleNode(B(u"count(//psf:Feature)").get(), node.out()), E_FAIL);
}

TEST_F(XmlDomTest, NamespaceManagerResolvesPrefixesInTheNodesScope)
{
    ASSERT_EQ(Load(u"<r xmlns=\"urn:default\" xmlns:a=\"urn:a\"><c xmlns:a=\"urn:inner\" xmlns:b=\"urn:a\"/></r>"),
              S_OK);
    auto root = DocumentElement();
    win::ScopedInterface<IXMLDOMNode> child;
    ASSERT_EQ(root->get_firstChild(child.out()), S_OK);
    win::ScopedInterface<IMXNamespaceManager> names;
    ASSERT_EQ(CreateXmlDomObject(CLSID_MXNamespaceManager60, IID_IMXNamespaceManager, names.outVoid()), S_OK);
    EXPECT_EQ(names->popContext(), E_FAIL);  // the first context stays

    // With VARIANT_TRUE the declarations of the ancestors count too, so the root's default
    // namespace is found from the child.
    ASSERT_EQ(names->pushNodeContext(child.get(), VARIANT_TRUE), S_OK);
    WCHAR buffer[32];
    int cch = 32;
    // "a" is shadowed on the child, so only "b" names urn:a there.
    ASSERT_EQ(names->getPrefix(u"urn:a", 0, buffer, &cch), S_OK);
    EXPECT_EQ(std::u16string(buffer), u"b");
    // The calls write a length into cch, so the capacity has to be set again before each one.
    cch = 32;
    // Index 1 asks for a second prefix of the same URI; b is the only one visible here.
    EXPECT_EQ(names->getPrefix(u"urn:a", 1, buffer, &cch), E_FAIL);
    cch = 32;
    ASSERT_EQ(names->getPrefix(u"urn:default", 0, buffer, &cch), S_OK);
    EXPECT_EQ(std::u16string(buffer), u"");  // the default namespace has the empty prefix
    cch = 32;
    ASSERT_EQ(names->getURI(u"a", nullptr, buffer, &cch), S_OK);
    EXPECT_EQ(std::u16string(buffer), u"urn:inner");
    cch = 9;  // "urn:inner" and its terminator need 10
    EXPECT_EQ(names->getURI(u"a", nullptr, buffer, &cch), E_XML_BUFFERTOOSMALL);
    EXPECT_EQ(cch, 9);
    cch = 0;
    // With a null buffer the call only reports the length, 9 for "urn:inner", without the
    // terminator. A caller allocating from it has to add one.
    EXPECT_EQ(names->getURI(u"a", nullptr, nullptr, &cch), S_OK);  // the length alone
    EXPECT_EQ(cch, 9);
    cch = 32;
    EXPECT_EQ(names->getURI(u"zz", nullptr, buffer, &cch), S_FALSE);
    EXPECT_EQ(cch, 0);
    cch = 32;
    // Passing a node answers from that node's scope instead of the pushed context. On the root,
    // "a" is not yet redeclared and still means urn:a.
    ASSERT_EQ(names->getURI(u"a", root.get(), buffer, &cch), S_OK);  // in the root's own scope
    EXPECT_EQ(std::u16string(buffer), u"urn:a");
    ASSERT_EQ(names->popContext(), S_OK);

    ASSERT_EQ(names->pushNodeContext(child.get(), VARIANT_FALSE), S_OK);  // the child's declarations alone
    cch = 32;
    // The default namespace is declared on the root, which this context leaves out, so the same
    // lookup that succeeded above now fails.
    EXPECT_EQ(names->getPrefix(u"urn:default", 0, buffer, &cch), E_FAIL);
    // The prefix xml has a fixed meaning in XML and cannot be bound to another URI.
    EXPECT_EQ(names->declarePrefix(u"xml", u"urn:x"), E_FAIL);
}

TEST_F(XmlDomTest, FactoryKnowsTwoClasses)
{
    win::ScopedInterface<IUnknown> object;
    // An interface id is not a class id, so the factory does not know it. The next call names a
    // known class but asks for an interface it lacks, which gets a different error.
    EXPECT_EQ(CreateXmlDomObject(IID_IXMLDOMNode, IID_IUnknown, object.outVoid()), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CreateXmlDomObject(CLSID_MXNamespaceManager60, IID_IXMLDOMDocument, object.outVoid()), E_NOINTERFACE);
    EXPECT_EQ(object.get(), nullptr);
    // The fault is set for a single call: the next creation fails with E_OUTOFMEMORY and the one
    // after it succeeds.
    machine::SetFault("CreateXmlDomObject", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(CreateXmlDomObject(CLSID_DOMDocument60, IID_IUnknown, object.outVoid()), E_OUTOFMEMORY);
    ASSERT_EQ(CreateXmlDomObject(CLSID_DOMDocument60, IID_IUnknown, object.outVoid()), S_OK);
    win::ScopedInterface<IXMLDOMDocument> document;
    // An object created through IUnknown still gives out its document interface.
    EXPECT_EQ(object->QueryInterface(IID_IXMLDOMDocument, document.outVoid()), S_OK);
}

}  // namespace
