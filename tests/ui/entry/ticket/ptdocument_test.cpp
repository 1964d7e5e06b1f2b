// The Print Schema wrappers over a ticket: names made from the document's
// own prefixes, features, options, properties and values found, added and
// removed, the buffer protocol of their texts, and documents that are no
// Print Schema documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/ticket/ptdocument.h"
#include "entry/ticket/ptelements.h"
#include "machine/machine.h"
#include "machine/printcore.h"
#include "support/machine_fixture.h"
#include "ui/entry/ticket/ptxml.h"
#include "win/scoped.h"

namespace {

using Kvpf::kPskNamespace;
using Kvpf::kPsfNamespace;

// The test ticket binds this namespace to ns0000, so names made in it are expected to start with
// that prefix.
constexpr char16_t kDocPrivate[] = u"http://schemas.kvpf.example.com/printing/2005/08/printticket";

// A ticket that declares the keywords under a prefix of its own choice
// (psk unless replaced), the private namespace, XML Schema and its instance.
std::u16string TicketText(const std::u16string& keywordsPrefix = u"psk")
{
    // Only the keyword prefix varies; psf and ns0000 stay fixed. The ticket holds four features
    // and four options. PresentationDirection is nested in JobNUpAllDocumentsContiguously, the
    // other three features are children of the root, and the option of PageMediaSize has no name
    // attribute, only an OptionName property. Several tests rely on these details, so a change
    // here shifts their counts and expected texts.
    const std::u16string k = keywordsPrefix;
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           u"<psf:PrintTicket xmlns:psf=\"" + std::u16string(kPsfNamespace) + u"\" xmlns:" + k + u"=\"" +
           std::u16string(kPskNamespace) + u"\" xmlns:ns0000=\"" + kDocPrivate +
           u"\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
           u" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"1\">"
           u"<psf:Feature name=\"" + k + u":JobNUpAllDocumentsContiguously\">"
           u"<psf:Option name=\"" + k + u":OneUp\"/>"
           u"<psf:Feature name=\"" + k + u":PresentationDirection\"><psf:Option name=\"" + k +
           u":RightBottom\"/></psf:Feature>"
           u"</psf:Feature>"
           u"<psf:Feature name=\"ns0000:JobIsSetByPrintTicket\"><psf:Option name=\"ns0000:True\"/></psf:Feature>"
           u"<psf:Feature name=\"" + k + u":PageMediaSize\"><psf:Option>"
           u"<psf:ScoredProperty name=\"psf:OptionName\"><psf:Value xsi:type=\"xsd:string\">A4Plain</psf:Value>"
           u"</psf:ScoredProperty></psf:Option></psf:Feature>"
           u"</psf:PrintTicket>";
}

std::u16string PtText(const win::ScopedBstr& text)
{
    // A missing string becomes a visible marker, so it cannot pass for an empty one. The length
    // comes from the BSTR itself, not from a search for the terminator.
    return text ? std::u16string(text.get(), SysStringLen(text.get())) : u"<null>";
}

// Holds the core helper and the ticket most recently opened through Root(). The tests change a
// ticket through the wrappers and then check it either through the wrappers again or as text from
// Xml().
class PtDocumentTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        helper_.reset(machine::CreateUnidrvCore());
        // A fatal failure in SetUp keeps the test body from running, so tests may use helper_
        // without checking it.
        ASSERT_TRUE(helper_);
    }

    // Leaves document_ alone, so Xml() does not show a ticket loaded directly through this.
    static win::ScopedInterface<IXMLDOMDocument2> Load(const std::u16string& text) { return pttest::LoadXml(text); }

    // The root wrapper over a loaded ticket.
    std::unique_ptr<Kvpf::CPtTicketRoot> Root(const std::u16string& text = TicketText())
    {
        // Replaces the previous document, so Xml() shows the latest ticket from here on. A failed
        // Init is reported but does not end the test, and the wrapper is returned all the same.
        document_ = Load(text);
        auto root = std::make_unique<Kvpf::CPtTicketRoot>();
        EXPECT_EQ(root->Init(document_.get(), helper_.get()), S_OK);
        return root;
    }

    std::u16string Xml() { return pttest::XmlOf(document_.get()); }

    static std::u16string Name(Kvpf::CPtOptionElement& option)
    {
        WCHAR buffer[128];
        DWORD capacity = 128;
        return option.GetName(buffer, &capacity) ? std::u16string(buffer) : u"<none>";
    }
    static std::u16string Text(Kvpf::CPtValueElement& value)
    {
        // Follows the same pattern as Name(), for the text of a value.
        WCHAR buffer[128];
        DWORD capacity = 128;
        return value.GetText(buffer, &capacity) ? std::u16string(buffer) : u"<none>";
    }

    win::ScopedInterface<IPrintCoreHelperUni> helper_;
    // Declared after helper_ and so released before it. Wrappers made inside a test body are gone
    // before either of them.
    win::ScopedInterface<IXMLDOMDocument2> document_;
};

// Qualified names come from the prefixes the document declares, whatever
// they are; a namespace declared as the default gives a name without colon.
TEST_F(PtDocumentTest, QualifiedNamesUseTheDocumentsOwnPrefixes)
{
    // ns is the namespace to look up in the ticket; a null one asks for a name without a prefix.
    struct Case {
        const char* what;
        std::u16string ticket;
        const WCHAR* ns;
        std::u16string expected;
    };
    // Here the keywords are the default namespace, while the root element keeps its psf prefix and
    // so still belongs to the framework namespace.
    const std::u16string defaultKeywords =
        u"<psf:PrintTicket xmlns:psf=\"" + std::u16string(kPsfNamespace) + u"\" xmlns=\"" + kPskNamespace +
        u"\"/>";
    const Case cases[] = {
        {"the usual prefix", TicketText(), kPskNamespace, u"psk:ISOA4"},
        {"a prefix of the document's choice", TicketText(u"kw"), kPskNamespace, u"kw:ISOA4"},
        {"the default namespace", defaultKeywords, kPskNamespace, u"ISOA4"},
        {"no namespace", TicketText(), nullptr, u"ISOA4"},
    };
    for (const Case& c : cases) {
        auto root = Root(c.ticket);
        Kvpf::CPtSchemaDocument* document = root->GetDocument();
        ASSERT_NE(document, nullptr) << c.what;
        // Declared inside the loop, so each case starts with an empty string and cannot pass on
        // the result of the one before.
        win::ScopedBstr qname;
        ASSERT_EQ(document->CreateQName(c.ns, u"ISOA4", qname.out()), S_OK) << c.what;
        EXPECT_EQ(PtText(qname), c.expected) << c.what;
        // The BSTR's stored length leaves out the terminator: psk:ISOA4 has to report 9.
        EXPECT_EQ(SysStringLen(qname.get()), c.expected.size()) << c.what;
    }

    auto root = Root();
    win::ScopedBstr qname;
    // An undeclared namespace is a failed lookup, not a bad argument, and leaves the output null.
    // A missing local name is reported as E_INVALIDARG instead.
    EXPECT_EQ(root->GetDocument()->CreateQName(u"urn:not-declared", u"X", qname.out()), E_FAIL);
    EXPECT_EQ(qname.get(), nullptr);
    EXPECT_EQ(root->GetDocument()->CreateQName(kPskNamespace, nullptr, qname.out()), E_INVALIDARG);
}

TEST_F(PtDocumentTest, FeaturesAreFoundByNamespaceAndLocalName)
{
    // The keywords are declared as kw here, so a lookup that compared the literal prefix psk would
    // find nothing.
    auto root = Root(TicketText(u"kw"));
    auto nup = root->GetFeature(kPskNamespace, u"JobNUpAllDocumentsContiguously");
    ASSERT_NE(nup, nullptr);
    auto direction = root->GetFeature(kPskNamespace, u"PresentationDirection");
    ASSERT_NE(direction, nullptr) << "found at any depth";
    auto first = direction->GetFirstOption();
    ASSERT_NE(first, nullptr);
    // The name is returned as the document spells it, with the document's own prefix.
    EXPECT_EQ(Name(*first), u"kw:RightBottom");
    EXPECT_NE(root->GetFeature(kDocPrivate, u"JobIsSetByPrintTicket"), nullptr);

    // The name asked for differs from the real one only in the small c of contiguously.
    EXPECT_EQ(root->GetFeature(kPskNamespace, u"JobNUpAllDocumentscontiguously"), nullptr) << "case counts";
    EXPECT_EQ(root->GetFeature(u"urn:not-declared", u"JobNUpAllDocumentsContiguously"), nullptr);
    LONG count = 0;
    win::ScopedInterface<IXMLDOMElement> element;
    ASSERT_EQ(root->GetDocument()->GetRootElement(element.out()), S_OK);
    EXPECT_EQ(root->GetDocument()->CountElements(element.get(), kPsfNamespace, u"Feature", &count), S_OK);
    // The nested PresentationDirection is included: three features below the root and one deeper
    // make four.
    EXPECT_EQ(count, 4);
    EXPECT_EQ(root->GetDocument()->CountElements(element.get(), kPsfNamespace, u"Option", &count), S_OK);
    // The unnamed option of PageMediaSize counts too, next to OneUp, RightBottom and True.
    EXPECT_EQ(count, 4);
}

// What a caller builds comes back the same, also after the document is
// written out and read in again.
TEST_F(PtDocumentTest, AddedElementsReadBackAndSurviveAWriteAndReread)
{
    // Using kw makes sure that the names written below take their prefix from the document and not
    // from a built-in psk.
    auto root = Root(TicketText(u"kw"));
    auto collate = root->AddFeature(kPskNamespace, u"DocumentCollate");
    ASSERT_NE(collate, nullptr);
    auto option = collate->AddOption(kPskNamespace, u"Collated");
    ASSERT_NE(option, nullptr);
    // The second pair of namespace and name becomes the constrained attribute, written with the
    // prefix of its own namespace: ns0000:DeviceSettings.
    auto constrained = collate->AddOption(kPskNamespace, u"Uncollated", kDocPrivate, u"DeviceSettings");
    ASSERT_NE(constrained, nullptr);
    auto text = collate->AddProperty(kDocPrivate, u"Label");
    ASSERT_NE(text, nullptr);
    auto copies = option->AddScoredProperty(kPskNamespace, u"Copies");
    ASSERT_NE(copies, nullptr);
    // Accented letters and angle brackets check encoding and escaping: the text must come back
    // exactly, although < cannot stand unescaped in XML.
    ASSERT_NE(text->AddStringValue(u"Report \u00e9t\u00e9 <1>"), nullptr);
    ASSERT_NE(copies->AddIntegerValue(-42), nullptr);
    auto kind = option->AddScoredProperty(kPskNamespace, u"Kind");
    // A value of this type is given as namespace and local name and stored as a prefixed name,
    // here kw:Plain.
    ASSERT_NE(kind->AddQNameValue(kPskNamespace, u"Plain"), nullptr);

    const std::u16string xml = Xml();
    // Compares literal output, so attribute order and spacing matter as well as the names.
    EXPECT_NE(xml.find(u"<psf:Feature name=\"kw:DocumentCollate\">"), std::u16string::npos) << machine::ToUtf8(xml);
    EXPECT_NE(xml.find(u"<psf:Option name=\"kw:Uncollated\" constrained=\"ns0000:DeviceSettings\"/>"),
              std::u16string::npos);
    EXPECT_NE(xml.find(u"<psf:Value xsi:type=\"xsd:integer\">-42</psf:Value>"), std::u16string::npos);
    EXPECT_NE(xml.find(u"<psf:Value xsi:type=\"xsd:QName\">kw:Plain</psf:Value>"), std::u16string::npos);

    // Read back through a second document made from the text.
    auto reread = Root(xml);
    // document_ now holds the second document. The comparison at the end of the test therefore
    // sets its text against what the first one wrote.
    auto feature = reread->GetFeature(kPskNamespace, u"DocumentCollate");
    ASSERT_NE(feature, nullptr);
    auto found = feature->GetOption(kPskNamespace, u"Collated");
    ASSERT_NE(found, nullptr);
    auto value = found->GetScoredProperty(kPskNamespace, u"Copies")->GetValue();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(Text(*value), u"-42");
    // A feature that does not exist gives null from a nested lookup too, just as it does from the
    // root.
    auto label = feature->GetFeature(kPskNamespace, u"Nothing");
    EXPECT_EQ(label, nullptr);
    win::ScopedInterface<IXMLDOMElement> property;
    ASSERT_EQ(reread->GetDocument()->FindProperty(feature->GetElement(), kDocPrivate, u"Label", property.out()), S_OK);
    // release() gives up the local hold on the element, and the wrapper takes it over.
    Kvpf::CPtPropertyElement labelProperty(reread->GetDocument(), property.release());
    auto labelValue = labelProperty.GetValue();
    ASSERT_NE(labelValue, nullptr);
    EXPECT_EQ(Text(*labelValue), u"Report \u00e9t\u00e9 <1>");
    // Reading and writing once more must not change a character, so the round trip is stable.
    EXPECT_EQ(Xml(), xml);
}

TEST_F(PtDocumentTest, RemovalsTakeOnlyChildrenAndLeaveTheRestAlone)
{
    auto root = Root();
    // Reference text: a removal that returns false must leave the document exactly like this.
    const std::u16string before = Xml();
    EXPECT_FALSE(root->RemoveFeature(kPskNamespace, u"JobDuplexAllDocumentsContiguously")) << "not there";
    // GetFeature finds this feature at any depth, but RemoveFeature looks only at direct children.
    // A caller has to go through the parent, as nup does below.
    EXPECT_FALSE(root->RemoveFeature(kPskNamespace, u"PresentationDirection")) << "not a child of the root";
    EXPECT_FALSE(root->RemoveFeature(u"urn:not-declared", u"PageMediaSize"));
    EXPECT_EQ(Xml(), before);

    auto nup = root->GetFeature(kPskNamespace, u"JobNUpAllDocumentsContiguously");
    ASSERT_NE(nup, nullptr);
    EXPECT_TRUE(nup->RemoveFeature(kPskNamespace, u"PresentationDirection"));
    EXPECT_TRUE(nup->RemoveFirstOption());
    // OneUp was the feature's only option of its own. RightBottom belonged to the nested feature
    // and went away with it.
    EXPECT_FALSE(nup->RemoveFirstOption());
    EXPECT_TRUE(root->RemoveFeature(kDocPrivate, u"JobIsSetByPrintTicket"));
    EXPECT_EQ(root->GetFeature(kDocPrivate, u"JobIsSetByPrintTicket"), nullptr);
    EXPECT_NE(root->GetFeature(kPskNamespace, u"PageMediaSize"), nullptr);
    // With its option and nested feature gone the element is empty, but it stays in the ticket and
    // keeps its name.
    EXPECT_NE(Xml().find(u"<psf:Feature name=\"psk:JobNUpAllDocumentsContiguously\"/>"), std::u16string::npos);

    auto media = root->GetFeature(kPskNamespace, u"PageMediaSize");
    auto option = media->GetFirstOption();
    ASSERT_NE(option, nullptr);
    auto property = option->GetScoredProperty(kPsfNamespace, u"OptionName");
    ASSERT_NE(property, nullptr);
    EXPECT_TRUE(property->RemoveValue());
    // The first call took the only value, so a second one has nothing to remove and reports false.
    EXPECT_FALSE(property->RemoveValue());
    EXPECT_TRUE(option->RemoveScoredProperty(kPsfNamespace, u"OptionName"));
    // The option left here has neither a name attribute nor an OptionName property, and a made-up
    // name must not match it.
    EXPECT_TRUE(media->RemoveOption(nullptr, u"<unnamed>") == false);
}

TEST_F(PtDocumentTest, OptionsAreNamedByTheirAttributeOrTheirOptionNameProperty)
{
    auto root = Root();
    auto media = root->GetFeature(kPskNamespace, u"PageMediaSize");
    ASSERT_NE(media, nullptr);
    auto option = media->GetFirstOption();
    ASSERT_NE(option, nullptr);
    // The option has no name attribute, so the text of its OptionName property serves as its name,
    // without any prefix.
    EXPECT_EQ(Name(*option), u"A4Plain");
    // Unlike GetName, this reads only the attribute and does not fall back to the property.
    win::ScopedBstr ns, local;
    EXPECT_FALSE(option->GetNameParts(ns.out(), local.out())) << "no name attribute";

    // Naming it replaces the OptionName property.
    ASSERT_TRUE(option->SetName(kPskNamespace, u"ISOA4"));
    EXPECT_EQ(Name(*option), u"psk:ISOA4");
    // An option must not carry two names, so the old property has to be gone once the attribute is
    // set.
    EXPECT_EQ(option->GetScoredProperty(kPsfNamespace, u"OptionName"), nullptr);
    ASSERT_TRUE(option->GetNameParts(ns.out(), local.out()));
    EXPECT_EQ(PtText(ns), kPskNamespace);
    EXPECT_EQ(PtText(local), u"ISOA4");
    // Naming it a second time overwrites the attribute, and the prefix follows the new namespace.
    ASSERT_TRUE(option->SetName(kDocPrivate, u"Custom"));
    EXPECT_EQ(Name(*option), u"ns0000:Custom");
    EXPECT_NE(media->GetOption(kDocPrivate, u"Custom"), nullptr);

    ASSERT_TRUE(media->SetName(kDocPrivate, u"PaperChoice"));
    // A lookup from the root finds the feature under its new name, so the change reached the
    // document and not just the wrapper.
    EXPECT_NE(root->GetFeature(kDocPrivate, u"PaperChoice"), nullptr);
    // Null for both parts creates an option without a name. It is valid, but neither way of
    // reading a name succeeds on it.
    auto bare = media->AddOption(nullptr, nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(Name(*bare), u"<none>");
    EXPECT_FALSE(bare->GetNameParts(ns.out(), local.out()));
}

TEST_F(PtDocumentTest, FeaturesMoveWhereTheyAreAppended)
{
    auto root = Root();
    auto nup = root->GetFeature(kPskNamespace, u"JobNUpAllDocumentsContiguously");
    auto media = root->GetFeature(kPskNamespace, u"PageMediaSize");
    ASSERT_TRUE(nup != nullptr && media != nullptr);
    // Appending a node that already has a parent moves it, as the DOM defines; no copy is left
    // under the root.
    ASSERT_TRUE(nup->AppendChild(media.get()));
    EXPECT_FALSE(root->RemoveFeature(kPskNamespace, u"PageMediaSize")) << "now deeper";
    EXPECT_TRUE(root->RemoveFeature(kPskNamespace, u"JobNUpAllDocumentsContiguously"));
    // Removing the new parent took PageMediaSize along with it. A copy left behind at the old
    // place would still be found here.
    EXPECT_EQ(root->GetFeature(kPskNamespace, u"PageMediaSize"), nullptr);
    EXPECT_FALSE(root->AppendChild(nullptr));
}

// The buffer protocol of every text: the size needed, and nothing written
// into a buffer that is too short.
TEST_F(PtDocumentTest, TextsComeOutByTheBufferProtocol)
{
    auto root = Root();
    auto value = root->GetFeature(kPskNamespace, u"PageMediaSize")
                     ->GetFirstOption()
                     ->GetScoredProperty(kPsfNamespace, u"OptionName")
                     ->GetValue();
    ASSERT_NE(value, nullptr);
    // capacity goes in as the buffer's size in characters and comes back as capacityAfter; answer
    // is the expected return value.
    struct Case {
        const char* what;
        bool withBuffer;
        DWORD capacity;
        bool answer;
        DWORD capacityAfter;
        std::u16string buffer;  // what the buffer holds after, '#' untouched
    };
    // A4Plain has 7 characters and needs 8 with its terminator. When the call fails, capacity
    // becomes that 8; when it succeeds, the caller's number stays, so 20 remains 20.
    const Case cases[] = {
        {"size query", false, 0, false, 8, u"########"},
        {"capacity 0", true, 0, false, 8, u"########"},
        {"room for the text but not its terminator", true, 7, false, 8, u"########"},
        {"exact fit", true, 8, true, 8, std::u16string(u"A4Plain\0", 8)},
        {"more room", true, 20, true, 20, std::u16string(u"A4Plain\0", 8)},
    };
    for (const Case& c : cases) {
        // Filled with # so that any write into a buffer reported as too short shows up in the
        // comparison.
        std::u16string buffer(8, u'#');
        DWORD capacity = c.capacity;
        EXPECT_EQ(value->GetText(c.withBuffer ? buffer.data() : nullptr, &capacity), c.answer) << c.what;
        EXPECT_EQ(capacity, c.capacityAfter) << c.what;
        EXPECT_EQ(buffer, c.buffer) << c.what;
    }
    // Without a place to report the size there is nothing to answer, so the call returns false.
    EXPECT_FALSE(value->GetText(nullptr, nullptr));

    WCHAR small[3] = {u'#', u'#', u'#'};
    DWORD capacity = 3;
    // psk:ISOA4 has 9 characters, so 10 are needed. The 3 passed in is replaced by 10 and the
    // buffer stays untouched.
    EXPECT_FALSE(root->FormatQName(kPskNamespace, u"ISOA4", small, &capacity));
    EXPECT_EQ(capacity, 10u);
    EXPECT_EQ(small[0], u'#');
    WCHAR name[10];
    // Passes on the capacity reported by the failed call, the usual second step of the protocol:
    // ask for the size, then call again with a buffer that large.
    EXPECT_TRUE(root->FormatQName(kPskNamespace, u"ISOA4", name, &capacity));
    EXPECT_EQ(std::u16string(name), u"psk:ISOA4");
    capacity = 10;
    // The buffer is large enough here, so the false comes from the unknown namespace and not from
    // the size.
    EXPECT_FALSE(root->FormatQName(u"urn:not-declared", u"ISOA4", name, &capacity));
}

// Tickets are outside input: what is not a Print Schema document is refused
// at Init, and nothing is kept.
TEST_F(PtDocumentTest, DocumentsThatAreNoPrintSchemaDocumentsAreRefused)
{
    struct Case {
        const char* what;
        std::u16string text;
    };
    // The cases cover a document left empty by a parse error or by missing text, and well-formed
    // roots outside the Print Schema framework namespace.
    const Case cases[] = {
        {"malformed text (the document stays empty)", u"<psf:PrintTicket xmlns:psf=\"" +
                                                          std::u16string(kPsfNamespace) + u"\"><psf:Feature>"},
        {"a root without namespace", u"<PrintTicket><Feature name=\"a\"/></PrintTicket>"},
        {"a root of another namespace", u"<x:PrintTicket xmlns:x=\"urn:other\"/>"},
        {"no text", u""},
    };
    for (const Case& c : cases) {
        auto document = Load(c.text);
        // A new wrapper for each case, so nothing carries over. After a refused Init its methods
        // must still be callable and answer null or false.
        Kvpf::CPtTicketRoot root;
        EXPECT_EQ(root.Init(document.get(), helper_.get()), E_FAIL) << c.what;
        EXPECT_EQ(root.GetDocument(), nullptr) << c.what;
        EXPECT_EQ(root.GetFeature(kPskNamespace, u"PageMediaSize"), nullptr) << c.what;
        EXPECT_FALSE(root.RemoveFeature(kPskNamespace, u"PageMediaSize")) << c.what;
        EXPECT_EQ(root.AddFeature(kPskNamespace, u"PageMediaSize"), nullptr) << c.what;
    }
    // A good ticket, so these refusals come only from the missing argument. A null argument gives
    // E_INVALIDARG, unlike the E_FAIL for a document of the wrong kind.
    auto document = Load(TicketText());
    Kvpf::CPtDocument plain;
    EXPECT_EQ(plain.Init(nullptr, helper_.get()), E_INVALIDARG);
    EXPECT_EQ(plain.Init(document.get(), nullptr), E_INVALIDARG);
}

// The namespace manager comes from the core helper: when that fails, Init
// passes the failure on and keeps nothing.
TEST_F(PtDocumentTest, InitFailsAsTheCoreHelperFails)
{
    auto document = Load(TicketText());
    struct Case {
        const char* fault;
        HRESULT expected;
    };
    // Both faults are set with the same error code, yet Init is expected to answer differently
    // depending on the call that failed.
    for (const Case& c : {Case{"CreateXmlDomObject", E_OUTOFMEMORY},
                          Case{"IPrintCoreHelper::CreateInstanceOfMSXMLObject", E_FAIL}}) {
        machine::SetFault(c.fault, ERROR_OUTOFMEMORY, 1);
        Kvpf::CPtSchemaDocument schema;
        EXPECT_EQ(schema.Init(document.get(), helper_.get()), c.expected) << c.fault;
        win::ScopedInterface<IXMLDOMElement> root;
        // The failed Init must not hold on to the document, so there is no root element to return
        // even though the ticket itself is good.
        EXPECT_EQ(schema.GetRootElement(root.out()), E_FAIL) << c.fault;
        // Cleared before the next case and before the final Init, which have to run without this
        // fault.
        machine::ClearFaults();
    }
    Kvpf::CPtSchemaDocument schema;
    // The same ticket is accepted once no fault is set, so the failures above did not come from
    // its content.
    EXPECT_EQ(schema.Init(document.get(), helper_.get()), S_OK);
}

TEST_F(PtDocumentTest, QualifiedNamesSplitAtTheFirstColon)
{
    // Never given a ticket: splitting a name works on the text alone and needs no Init.
    Kvpf::CPtDocument document;
    struct Case {
        const WCHAR* qname;
        const WCHAR* prefix;
        const WCHAR* local;
    };
    // Only the first colon separates, so a:b:c gives a and b:c. Without a colon the prefix is
    // empty and the whole text is the local name, while :x gives an empty prefix and x.
    for (const Case& c : {Case{u"psk:ISOA4", u"psk", u"ISOA4"}, Case{u"ISOA4", u"", u"ISOA4"},
                          Case{u"a:b:c", u"a", u"b:c"}, Case{u":x", u"", u"x"}, Case{u"", u"", u""}}) {
        win::ScopedBstr prefix, local;
        ASSERT_EQ(document.Prefix(c.qname, prefix.out()), S_OK);
        ASSERT_EQ(document.LocalName(c.qname, local.out()), S_OK);
        // An empty part has to come back as an empty string, since PtText would show a missing one
        // as <null>.
        EXPECT_EQ(PtText(prefix), c.prefix) << machine::ToUtf8(c.qname);
        EXPECT_EQ(PtText(local), c.local) << machine::ToUtf8(c.qname);
    }
    win::ScopedBstr out;
    EXPECT_EQ(document.Prefix(nullptr, out.out()), E_INVALIDARG);

    auto root = Root();
    auto nup = root->GetFeature(kPskNamespace, u"JobNUpAllDocumentsContiguously");
    win::ScopedBstr ns;
    // The prefix is resolved where the given element stands. ns0000 is declared on the root, so it
    // is also known here, although the name itself belongs to another feature.
    ASSERT_EQ(root->GetDocument()->GetNamespaceOfQName(nup->GetElement(), u"ns0000:JobIsSetByPrintTicket", ns.out()),
              S_OK);
    EXPECT_EQ(PtText(ns), kDocPrivate);
}

}  // namespace

namespace {

// Options, scored properties and values live below a parent that the caller
// names; features and properties default to the root.
TEST_F(PtDocumentTest, OnlyFeaturesAndPropertiesTakeTheRootForAMissingParent)
{
    auto root = Root();
    Kvpf::CPtSchemaDocument* document = root->GetDocument();
    win::ScopedInterface<IXMLDOMElement> found;
    // With a null parent the search starts at the root, so the feature is found just as through
    // the root wrapper.
    EXPECT_EQ(document->FindFeature(nullptr, kPskNamespace, u"PageMediaSize", found.out()), S_OK);
    EXPECT_TRUE(found);
    // Creating the property also inserts it under the root, which the search on the next line
    // confirms.
    EXPECT_EQ(document->CreateProperty(nullptr, kDocPrivate, u"Note", found.out()), S_OK);
    EXPECT_EQ(document->FindProperty(nullptr, kDocPrivate, u"Note", found.out()), S_OK);

    // A plain function pointer is enough here because the lambdas capture nothing; document and
    // output are passed in.
    struct Refusal {
        const char* what;
        HRESULT (*call)(Kvpf::CPtSchemaDocument&, IXMLDOMElement**);
    };
    // Each entry passes null as the parent, covering both the lookups and the calls that create
    // elements.
    const Refusal refusals[] = {
        {"FindOption",
         [](Kvpf::CPtSchemaDocument& d, IXMLDOMElement** e) {
             return d.FindOption(nullptr, kPskNamespace, u"ISOA4", e);
         }},
        {"GetFirstOption",
         [](Kvpf::CPtSchemaDocument& d, IXMLDOMElement** e) {
             return d.GetFirstOption(nullptr, e);
         }},
        {"FindScoredProperty",
         [](Kvpf::CPtSchemaDocument& d, IXMLDOMElement** e) {
             return d.FindScoredProperty(nullptr, kPsfNamespace, u"OptionName", e);
         }},
        {"GetValue",
         [](Kvpf::CPtSchemaDocument& d, IXMLDOMElement** e) {
             return d.GetValue(nullptr, e);
         }},
        {"CreateOption",
         [](Kvpf::CPtSchemaDocument& d, IXMLDOMElement** e) {
             return d.CreateOption(nullptr, kPskNamespace, u"X", nullptr, nullptr, e);
         }},
        {"CreateScoredProperty",
         [](Kvpf::CPtSchemaDocument& d, IXMLDOMElement** e) {
             return d.CreateScoredProperty(nullptr, kPskNamespace, u"X", e);
         }},
        {"CreateValue",
         [](Kvpf::CPtSchemaDocument& d, IXMLDOMElement** e) {
             return d.CreateValue(nullptr, nullptr, nullptr, u"x", e);
         }},
    };
    // Taken after Note was added, so only changes made by the refused calls would show up.
    const std::u16string before = Xml();
    for (const Refusal& r : refusals) {
        EXPECT_EQ(r.call(*document, found.out()), E_INVALIDARG) << r.what;
        // found still held the Note property before the first call. It must be empty after each
        // refusal, so that a caller cannot mistake an old element for a result.
        EXPECT_FALSE(found) << r.what;
    }
    // The refused create calls must not leave a half-built element behind in the ticket.
    EXPECT_EQ(Xml(), before);
}

}  // namespace
