// The print-ticket provider as the core driver's print-ticket services use
// it: versions and binding, the published helper, the mark of devmodes made
// from tickets, and the features the Unidrv core's tickets and capabilities
// lose.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "entry/printticketprovider.h"
#include "entry/ticket/ptdocument.h"
#include "machine/machine.h"
#include "machine/printcore.h"
#include "support/case_name.h"
#include "support/machine_fixture.h"
#include "ui/entry/ticket/ptxml.h"
#include "win/scoped.h"

namespace {

std::u16string ProviderSampleText(const char* name)
{
    // Binary mode keeps the line ends of the sample as they are, which matters because tests
    // compare whole documents.
    std::ifstream in(std::string(KVPF_SOURCE_DIR) + "/samples/printer/tickets/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return machine::FromUtf8(bytes.str());
}

// The text without the named features (each feature of the samples begins
// and ends on lines of its own).
std::u16string WithoutFeatures(const std::u16string& text, const std::vector<std::u16string>& names)
{
    // Works line by line with two states, keeping and skipping. A line that opens a named feature
    // starts the skipping, and the closing tag that brings the depth back to 0 ends it. What is
    // left of an indented feature is its indentation and one line feed, so two leading spaces and
    // the element become two spaces and an empty rest of the line.
    std::u16string kept;
    bool skipping = false;
    std::size_t depth = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find(u'\n', at);
        // The line keeps its line feed. A last line without one runs to the end of the text, so
        // the loop always moves forward and ends.
        end = end == std::u16string::npos ? text.size() : end + 1;
        const std::u16string line = text.substr(at, end - at);
        at = end;
        if (!skipping) {
            for (const std::u16string& name : names)
                if (line.find(u"<psf:Feature name=\"" + name + u"\"") != std::u16string::npos) skipping = true;
            // The white space around a removed element stays in the document.
            if (skipping) kept += line.substr(0, line.find(u'<'));
        }
        if (!skipping) {
            kept += line;
            continue;
        }
        // The opening line reaches this point too and makes the depth 1. A feature nested inside
        // raises it to 2 and its end lowers it to 1, so skipping goes on until the outer end tag.
        if (line.find(u"<psf:Feature") != std::u16string::npos) ++depth;
        if (line.find(u"</psf:Feature>") != std::u16string::npos) --depth;
        if (depth == 0) {
            skipping = false;
            kept += u"\n";
        }
    }
    return kept;
}

// The sample ticket without the private feature and without the private
// namespace's declaration.
std::u16string WithoutPrivateNamespace()
{
    // The feature has to go before the declaration, because its name uses the ns0000 prefix, which
    // would be left without a meaning.
    std::u16string text = WithoutFeatures(ProviderSampleText("job.xml"), {u"ns0000:JobIsSetByPrintTicket"});
    const std::u16string declaration = u" xmlns:ns0000=\"" + std::u16string(Kvpf::kPrivatePtNamespace) + u"\"";
    const std::size_t at = text.find(declaration);
    // The leading space belongs to the declaration searched for, so the remaining attributes stay
    // separated by single spaces. A text without the declaration comes back as it is.
    if (at != std::u16string::npos) text.erase(at, declaration.size());
    return text;
}

// Gives each test a new provider and one helper of each core, none of them published yet. A test
// chooses which helper to publish, and the provider behaves differently for each choice.
class PrintTicketProviderTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        ASSERT_EQ(Kvpf::CreatePrintTicketProvider(&liveObjects_, IID_IPrintOemPrintTicketProvider,
                                                  provider_.outVoid()),
                  S_OK);
        // The printer description is put into the test machine first, because the PostScript core
        // is created from that path.
        WriteHostFile(Host(u"C:\\drv\\kv5500.ppd"),
                      ReadHostFile(std::string(KVPF_SOURCE_DIR) + "/samples/printer/kv5500.ppd"));
        postScript_.reset(machine::CreatePostScriptCore(u"C:\\drv\\kv5500.ppd"));
        unidrv_.reset(machine::CreateUnidrvCore());
        ASSERT_TRUE(postScript_ && unidrv_);
    }
    void TearDown() override
    {
        // The provider has to be let go before the count is read. The check then runs after each
        // test, so a reference that some call took and did not give back fails the test that
        // caused it.
        provider_.reset();
        EXPECT_EQ(liveObjects_, 0);
        MachineTest::TearDown();
    }

    static win::ScopedInterface<IXMLDOMDocument2> Document(const std::u16string& text)
    {
        return pttest::LoadXml(text);
    }
    static std::u16string Xml(IXMLDOMDocument2* document) { return pttest::XmlOf(document); }
    // A devmode of the core with a plug-in block behind its data.
    static std::vector<BYTE> CoreDevmode(IPrintCoreHelper* core, std::vector<BYTE>& block)
    {
        // The provider takes the block as plain bytes here: 64 of one value, with no header, and
        // 64 is also the size the tests pass along with it.
        block.assign(64, 0xAB);
        return machine::BuildCoreDevmode(core, nullptr, block.data(), static_cast<DWORD>(block.size()));
    }

    // The provider gets the address of this counter. It is declared first and so destroyed last,
    // after the interfaces below it.
    LONG volatile liveObjects_ = 0;
    win::ScopedInterface<IPrintOemPrintTicketProvider> provider_;
    win::ScopedInterface<IPrintCoreHelperPS> postScript_;
    win::ScopedInterface<IPrintCoreHelperUni> unidrv_;
};

TEST_F(PrintTicketProviderTest, ItCountsAsALiveObjectAndServesOnlyItsInterfaces)
{
    EXPECT_EQ(liveObjects_, 1);
    win::ScopedInterface<IUnknown> unknown;
    EXPECT_EQ(provider_->QueryInterface(IID_IUnknown, unknown.outVoid()), S_OK);
    // The extra reference is given back at once; left open, it would keep the provider alive past
    // TearDown and its count.
    unknown.reset();
    int anything = 0;
    // The pointer starts out with a real address, so the null found after the refusal must have
    // been written by the method.
    void* other = &anything;
    EXPECT_EQ(provider_->QueryInterface(IID_IPrintOemPS2, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(provider_->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

    void* refused = &anything;
    // Creation fails on the interface asked for, and the object must not stay counted: the number
    // is still 1, for the fixture's provider.
    EXPECT_EQ(Kvpf::CreatePrintTicketProvider(&liveObjects_, IID_IPrintOemPS2, &refused), E_NOINTERFACE);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(liveObjects_, 1) << "the refused object is gone";
    // With no place for the result nothing may be left behind either, which the count in TearDown
    // confirms.
    EXPECT_EQ(Kvpf::CreatePrintTicketProvider(&liveObjects_, IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(PrintTicketProviderTest, OneVersionAndOnePrivateNamespaceAreOffered)
{
    INT* versions = nullptr;
    INT count = 0;
    ASSERT_EQ(provider_->GetSupportedVersions(nullptr, &versions, &count), S_OK);
    // The array belongs to the caller, who frees it with the task allocator. The wrapper takes it
    // over, so the variable can be used again further down.
    win::ScopedTaskMem versionList(versions);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(versions[0], 1);
    EXPECT_EQ(provider_->GetSupportedVersions(nullptr, nullptr, &count), E_INVALIDARG);

    // A made-up handle is enough, so binding must not need a printer that can be opened. A null
    // handle is refused below.
    HANDLE printer = reinterpret_cast<HANDLE>(0x1234);
    // All the low bits are set, so the default found afterwards shows that BindPrinter fills in
    // the options itself.
    OEMPTOPTS options = 0xFF;
    BSTR* namespaces = nullptr;
    ASSERT_EQ(provider_->BindPrinter(printer, 1, &options, &count, &namespaces), S_OK);
    win::ScopedTaskMem namespaceList(namespaces);
    ASSERT_EQ(count, 1);
    // There are two things to free: the array and each string in it. The string has its own owner
    // here, since freeing the array would not release it.
    win::ScopedBstr bound(namespaces[0]);
    EXPECT_EQ(std::u16string(bound.get(), SysStringLen(bound.get())), Kvpf::kPrivatePtNamespace);
    EXPECT_EQ(options, OEMPT_DEFAULT);

    win::ScopedBstr uri;
    ASSERT_EQ(provider_->QueryDeviceDefaultNamespace(uri.out()), S_OK);
    EXPECT_EQ(SysStringLen(uri.get()), std::u16string_view(Kvpf::kPrivatePtNamespace).size());
    EXPECT_EQ(provider_->QueryDeviceDefaultNamespace(nullptr), E_INVALIDARG);

    // Another version, or arguments missing, bind nothing.
    namespaces = reinterpret_cast<BSTR*>(&count);
    // Count and pointer are both given values that would be wrong to use. A failed call must reset
    // the two together, or a caller walking the list would read from a stray address.
    count = 7;
    EXPECT_EQ(provider_->BindPrinter(printer, 2, &options, &count, &namespaces), E_VERSION_NOT_SUPPORTED);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(namespaces, nullptr);
    EXPECT_EQ(provider_->BindPrinter(nullptr, 1, &options, &count, &namespaces), E_INVALIDARG);
    EXPECT_EQ(provider_->BindPrinter(printer, 1, nullptr, &count, &namespaces), E_INVALIDARG);

    // Memory that runs out frees what was taken and leaves nothing to walk.
    for (const char* fault : {"CoTaskMemAlloc", "SysAllocString"}) {
        machine::SetFault(fault, ERROR_OUTOFMEMORY, 1);
        EXPECT_EQ(provider_->BindPrinter(printer, 1, &options, &count, &namespaces), E_OUTOFMEMORY) << fault;
        EXPECT_EQ(count, 0) << fault;
        EXPECT_EQ(namespaces, nullptr) << fault;
        // The fault is lifted before the next round, so each allocation is made to fail by itself.
        machine::ClearFaults();
    }
    machine::SetFault("CoTaskMemAlloc", ERROR_OUTOFMEMORY, 1);
    EXPECT_EQ(provider_->GetSupportedVersions(nullptr, &versions, &count), E_OUTOFMEMORY);
    machine::ClearFaults();
}

TEST_F(PrintTicketProviderTest, TheFirstHelperOfACoreDriverIsKept)
{
    EXPECT_EQ(provider_->PublishPrintTicketHelperInterface(nullptr), E_INVALIDARG);
    // An XML document is a valid COM object but offers no helper interface, which is a different
    // failure from a null pointer.
    auto notAHelper = Document(u"<a/>");
    EXPECT_EQ(provider_->PublishPrintTicketHelperInterface(notAHelper.get()), E_FAIL);
    EXPECT_EQ(provider_->PublishPrintTicketHelperInterface(postScript_.get()), S_OK);
    // A later Unidrv helper changes nothing: tickets stay as the PostScript
    // core writes them.
    EXPECT_EQ(provider_->PublishPrintTicketHelperInterface(unidrv_.get()), S_OK);
    // The devmode comes from the Unidrv core, so it gives no hint of PostScript; the helper
    // published first must decide.
    std::vector<BYTE> block;
    std::vector<BYTE> devmode = CoreDevmode(unidrv_.get(), block);
    auto ticket = Document(ProviderSampleText("job.xml"));
    const std::u16string before = Xml(ticket.get());
    EXPECT_EQ(provider_->ConvertDevModeToPrintTicket(static_cast<ULONG>(devmode.size()),
                                                     reinterpret_cast<DEVMODEW*>(devmode.data()), 64, block.data(),
                                                     ticket.get()),
              S_OK);
    // Had the later Unidrv helper taken over, the conversion would have removed features from this
    // ticket, as the Unidrv case of the same sample shows further down.
    EXPECT_EQ(Xml(ticket.get()), before);
}

// What the provider does to the tickets and capabilities of each core: under
// Unidrv the two features go and every other node stays byte for byte.
struct ProviderTicketCase {
    // The flag capabilities selects the method under test: CompletePrintCapabilities when true,
    // ConvertDevModeToPrintTicket when false. The sample has to be of the matching kind, and
    // removes says whether the two features are expected to go.
    const char* name;
    const char* sample;
    bool capabilities;
    enum { kNone, kPostScript, kUnidrv } helper;
    bool removes;
};

class ProviderTicketTest : public PrintTicketProviderTest, public ::testing::WithParamInterface<ProviderTicketCase> {};

TEST_P(ProviderTicketTest, UnidrvTicketsLoseTheTwoFeaturesAndNothingElse)
{
    const ProviderTicketCase& c = GetParam();
    // The cast gives the branches a common type, as the two helper interfaces are related only
    // through their base.
    IPrintCoreHelper* helper = c.helper == ProviderTicketCase::kPostScript ? static_cast<IPrintCoreHelper*>(postScript_.get())
                               : c.helper == ProviderTicketCase::kUnidrv   ? unidrv_.get()
                                                                   : nullptr;
    if (helper != nullptr) {
        ASSERT_EQ(provider_->PublishPrintTicketHelperInterface(helper), S_OK);
    }
    const std::u16string text = ProviderSampleText(c.sample);
    auto document = Document(text);
    // The expected text passes through the same parser and writer as the result, so differences in
    // how the document is written out cannot cause a mismatch. It is taken before the provider
    // touches the document.
    const std::u16string expected =
        c.removes ? Xml(Document(WithoutFeatures(text, {u"psk:JobNUpAllDocumentsContiguously",
                                                        u"ns0000:JobIsSetByPrintTicket"}))
                            .get())
                  : Xml(document.get());
    ASSERT_NE(expected, Xml(Document(u"<x/>").get()));

    std::vector<BYTE> block;
    // The conversion needs a valid devmode even in the case without a helper, so the Unidrv core
    // supplies one there.
    std::vector<BYTE> devmode = CoreDevmode(helper != nullptr ? helper : unidrv_.get(), block);
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    if (c.capabilities) {
        // No ticket is passed along with the capabilities, and the call must succeed without it.
        EXPECT_EQ(provider_->CompletePrintCapabilities(nullptr, document.get()), S_OK);
    } else {
        EXPECT_EQ(provider_->ConvertDevModeToPrintTicket(static_cast<ULONG>(devmode.size()), dm, 64, block.data(),
                                                         document.get()),
                  S_OK);
    }
    EXPECT_EQ(Xml(document.get()), expected);
    if (c.removes) {
        // Looks for the name directly as well, because the expected text depends on
        // WithoutFeatures having found it.
        EXPECT_EQ(Xml(document.get()).find(u"JobNUpAllDocumentsContiguously"), std::u16string::npos);
    }
}

// The Unidrv rows are the ones that lose features. Without a helper the provider does not know its
// core, so it reports success and leaves the ticket alone.
INSTANTIATE_TEST_SUITE_P(
    Cores, ProviderTicketTest,
    ::testing::Values(ProviderTicketCase{"unidrv ticket", "job.xml", false, ProviderTicketCase::kUnidrv, true},
                      ProviderTicketCase{"unidrv capabilities", "capabilities.xml", true, ProviderTicketCase::kUnidrv, true},
                      ProviderTicketCase{"postscript ticket", "job.xml", false, ProviderTicketCase::kPostScript, false},
                      ProviderTicketCase{"postscript capabilities", "capabilities.xml", true, ProviderTicketCase::kPostScript, false},
                      ProviderTicketCase{"no helper", "job.xml", false, ProviderTicketCase::kNone, false}),
    testsupport::CaseName());

TEST_F(PrintTicketProviderTest, TicketsWithoutTheFeaturesOrWithoutPrintSchemaAreHandledSafely)
{
    ASSERT_EQ(provider_->PublishPrintTicketHelperInterface(unidrv_.get()), S_OK);
    std::vector<BYTE> block;
    std::vector<BYTE> devmode = CoreDevmode(unidrv_.get(), block);
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    const auto size = static_cast<ULONG>(devmode.size());
    struct Case {
        const char* what;
        std::u16string text;
        HRESULT expected;
    };
    // The first two texts are proper tickets that lack something the removal looks for, and that
    // is no failure. The other two do not give a print schema document: one stops inside a tag,
    // the other has a different root.
    const Case cases[] = {
        {"a ticket without either feature",
         u"<psf:PrintTicket xmlns:psf=\"" + std::u16string(Kvpf::kPsfNamespace) +
             u"\"><psf:Feature name=\"x\"/></psf:PrintTicket>",
         S_OK},
        {"a ticket without the private namespace", WithoutPrivateNamespace(), S_OK},
        {"malformed text", u"<psf:PrintTicket xmlns:psf=\"urn:x\"><psf:Feature", E_FAIL},
        {"another kind of document", u"<html><body/></html>", E_FAIL},
    };
    for (const Case& c : cases) {
        auto document = Document(c.text);
        const std::u16string before = Xml(document.get());
        EXPECT_EQ(provider_->ConvertDevModeToPrintTicket(size, dm, 64, block.data(), document.get()), c.expected)
            << c.what;
        // The second call works on the document the first one has left, so the removal must also
        // cope with features that are already gone.
        EXPECT_EQ(provider_->CompletePrintCapabilities(nullptr, document.get()), c.expected) << c.what;
        // The ticket without the private namespace can still hold the JobNUp feature, which Unidrv
        // loses, so it is left out of this comparison.
        if (c.expected == S_OK && c.text.find(u"JobNUp") == std::u16string::npos) {
            EXPECT_EQ(Xml(document.get()), before) << c.what;
        }
    }

    auto ticket = Document(ProviderSampleText("job.xml"));
    // The first round passes a size of 0 with a good pointer, the second a good size with a null
    // pointer. Either one alone must be refused, for the devmode and for the plug-in's block.
    for (ULONG zero : {0u, 1u}) {
        EXPECT_EQ(provider_->ConvertDevModeToPrintTicket(zero == 0 ? 0 : size, zero == 0 ? dm : nullptr, 64,
                                                         block.data(), ticket.get()),
                  E_INVALIDARG);
        EXPECT_EQ(provider_->ConvertPrintTicketToDevMode(ticket.get(), size, dm, zero == 0 ? 0 : 64,
                                                         zero == 0 ? block.data() : nullptr),
                  E_INVALIDARG);
    }
    EXPECT_EQ(provider_->ConvertDevModeToPrintTicket(size, dm, 64, block.data(), nullptr), E_INVALIDARG);
    EXPECT_EQ(provider_->CompletePrintCapabilities(ticket.get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(provider_->ValidatePrintTicket(nullptr), E_INVALIDARG);
    // The ticket is not checked for conflicts of its own here: a ticket that is present gets the
    // no-conflict answer, which is a success code other than S_OK.
    EXPECT_EQ(provider_->ValidatePrintTicket(ticket.get()), S_PT_NO_CONFLICT);
    EXPECT_EQ(provider_->ExpandIntentOptions(ticket.get()), S_OK);

    // The namespace manager cannot be made: nothing is removed, no failure.
    machine::SetFault("CreateXmlDomObject", ERROR_OUTOFMEMORY, 1);
    const std::u16string before = Xml(ticket.get());
    EXPECT_EQ(provider_->ConvertDevModeToPrintTicket(size, dm, 64, block.data(), ticket.get()), S_OK);
    machine::ClearFaults();
    // The Unidrv helper is still published, so without the fault this conversion would have
    // removed the features. The ticket is unchanged so far because the earlier calls on it were
    // refused or do not alter it.
    EXPECT_EQ(Xml(ticket.get()), before);
}

// A devmode made from a ticket carries the core's mark, with the
// constraints resolved; without a helper the devmode stays as it is.
TEST_F(PrintTicketProviderTest, DevmodesMadeFromTicketsAreMarkedWithConflictsResolved)
{
    auto ticket = Document(ProviderSampleText("job.xml"));
    // Each core gets a new provider, because a provider keeps the first helper it is given and
    // could not be switched to the second core.
    for (IPrintCoreHelper* core : {static_cast<IPrintCoreHelper*>(unidrv_.get()),
                                   static_cast<IPrintCoreHelper*>(postScript_.get())}) {
        win::ScopedInterface<IPrintOemPrintTicketProvider> provider;
        ASSERT_EQ(Kvpf::CreatePrintTicketProvider(&liveObjects_, IID_IPrintOemPrintTicketProvider,
                                                  provider.outVoid()),
                  S_OK);
        std::vector<BYTE> block;
        std::vector<BYTE> devmode = CoreDevmode(core, block);
        auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
        const auto size = static_cast<ULONG>(devmode.size());
        const std::vector<BYTE> untouched = devmode;
        // The call succeeds without a helper, so success alone does not tell that a mark was set;
        // the comparison with the copy does.
        EXPECT_EQ(provider->ConvertPrintTicketToDevMode(ticket.get(), size, dm, 64, block.data()), S_OK);
        EXPECT_EQ(devmode, untouched) << "no helper yet";

        ASSERT_EQ(provider->PublishPrintTicketHelperInterface(core), S_OK);
        // Building the devmode may have left calls in the helper's record. After clearing it, the
        // list holds just what the conversion asks for: a single SetOptions with one option.
        machine::ClearCoreCalls(core);
        EXPECT_EQ(provider->ConvertPrintTicketToDevMode(ticket.get(), size, dm, 64, block.data()), S_OK);
        EXPECT_EQ(machine::CoreCalls(core), std::vector<std::string>{"SetOptions IsSetByPrintTicket=True"});
        LPCSTR mark = nullptr;
        // The mark is read back through the core, which shows that it has arrived in the devmode
        // and was not merely requested.
        ASSERT_EQ(core->GetOption(dm, size, "IsSetByPrintTicket", &mark), S_OK);
        EXPECT_STREQ(mark, "True");
    }

    // The Unidrv catalogue's manual feed excludes long-edge duplex: the mark's
    // SetOptions resolves that conflict.
    ASSERT_EQ(provider_->PublishPrintTicketHelperInterface(unidrv_.get()), S_OK);
    std::vector<BYTE> block;
    std::vector<BYTE> devmode = CoreDevmode(unidrv_.get(), block);
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    const auto size = static_cast<DWORD>(devmode.size());
    // Each option is allowed by itself; it is the pair that the catalogue forbids.
    const PRINT_FEATURE_OPTION conflict[] = {{"InputBin", "MANUAL"}, {"Duplex", "VERTICAL"}};
    DWORD written = 0, result = 0;
    // FALSE asks the core not to resolve conflicts, so the forbidden pair really gets into the
    // devmode. The result is asserted because otherwise the check at the end could pass without a
    // conflict ever having existed.
    unidrv_->SetOptions(dm, size, FALSE, conflict, 2, &written, &result);
    ASSERT_EQ(result, static_cast<DWORD>(SETOPTIONS_RESULT_CONFLICT_REMAINED));
    EXPECT_EQ(provider_->ConvertPrintTicketToDevMode(ticket.get(), size, dm, 64, block.data()), S_OK);
    LPCSTR duplex = nullptr, bin = nullptr;
    ASSERT_EQ(unidrv_->GetOption(dm, size, "Duplex", &duplex), S_OK);
    ASSERT_EQ(unidrv_->GetOption(dm, size, "InputBin", &bin), S_OK);
    // Which of the two options gives way is up to the core, so the test only demands that the pair
    // is gone.
    EXPECT_FALSE(std::string(bin) == "MANUAL" && std::string(duplex) == "VERTICAL") << bin << " " << duplex;
}

}  // namespace
