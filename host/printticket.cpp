// printticket: the core driver's print-ticket services over the printer,
// with the UI plug-in's print-ticket provider taking part as the core driver
// lets it. drvhost plays the core (PostScript over the printer's data file,
// or the Unidrv core's fixed catalogue): it turns a devmode file into a
// print ticket or a capabilities document, or a ticket into a devmode file,
// and calls the provider after each conversion.
//
// The core's own part of the Print Schema: each core feature is a feature of
// the core's namespace named by its keyword (without a leading '%'), its
// options likewise; the features with a public keyword use it (paper size,
// input bin, duplex, orientation, colour) with the options of the table
// below; N-up is psk:JobNUpAllDocumentsContiguously with the number of pages
// per sheet, and the core's mark "IsSetByPrintTicket" is the feature
// JobIsSetByPrintTicket of the namespace the provider declares.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/commands.h"
#include "host/devmode_file.h"
#include "host/host_error.h"
#include "host/printer_handle.h"
#include "host/utf8_text.h"
#include "host/coredriver/coredriverui.h"
#include "host/coredriver/corepublicdevmode.h"
#include "dxd/dxdsingleton.h"
#include "entry/ticket/ptelements.h"
#include "machine/machine.h"
#include "support/wholenumber.h"
#include "machine/printcore.h"
#include "privatedevmode.h"
#include "routines/keywordmap.h"
#include "routines/publicfields.h"
#include "win/printoem.h"
#include "win/scoped.h"
#include "win/xmldom.h"

namespace host {
namespace {

// The namespace of the core's own keywords.
constexpr char16_t kCoreNamespace[] = u"http://schemas.kvpf.example.com/host/coredriver/keywords";

// A core option and its public keyword.
struct PublicOption {
    std::string core;
    const char16_t* keyword;
};

// A core feature with a public keyword: the core it belongs to, and its
// options that have one (the others stay in the core's namespace).
struct PublicFeature {
    bool postScript;
    std::string core;
    const char16_t* keyword;
    std::vector<PublicOption> options;
};

// The paper and its source by hand; the public fields the ticket names from
// the public-field table: under the Unidrv core its features of the fields'
// names with its own options, under the PostScript core two-sided printing
// as the printer's description maps it (read only under that core).
std::vector<PublicFeature> PublicFeaturesOf(HANDLE printer, bool unidrv)
{
    std::vector<PublicFeature> features = {
        {true, "PageSize", u"PageMediaSize",
         {{"A3", u"ISOA3"}, {"A4", u"ISOA4"}, {"A5", u"ISOA5"}, {"B4", u"JISB4"}, {"B5", u"JISB5"},
          {"Letter", u"NorthAmericaLetter"}, {"Legal", u"NorthAmericaLegal"}, {"Tabloid", u"NorthAmericaTabloid"},
          {"Executive", u"NorthAmericaExecutive"}, {"Statement", u"NorthAmericaStatement"}}},
        {true, "InputSlot", u"JobInputBin", {{"AutoSelect", u"AutoSelect"}, {"ManualFeed", u"Manual"}}},
        {false, "PaperSize", u"PageMediaSize",
         {{"LETTER", u"NorthAmericaLetter"}, {"A4", u"ISOA4"}, {"LEGAL", u"NorthAmericaLegal"}}},
        {false, "InputBin", u"JobInputBin", {{"AUTO", u"AutoSelect"}, {"MANUAL", u"Manual"}}},
    };
    for (const Kvpf::PublicField& field : Kvpf::kPublicFields) {
        if (field.ticketKeyword == nullptr) continue;
        PublicFeature unidrv{false, field.keyword, field.ticketKeyword, {}};
        for (const Kvpf::PublicFieldOption& row : field.options)
            if (row.unidrvOption != nullptr && row.ticketKeyword != nullptr)
                unidrv.options.push_back({row.unidrvOption, row.ticketKeyword});
        features.push_back(std::move(unidrv));
    }
    if (unidrv) return features;
    Kvpf::CDeviceDescription_PlugIn* description = Kvpf::CDXDSingleton::GetInstance()->GetDxd(printer);
    const Kvpf::PublicField* duplexField = Kvpf::FindPublicField(Kvpf::kDescribedDuplex.keyword);
    if (description != nullptr && duplexField != nullptr) {
        const Kvpf::CKeywordMap& map = description->KeywordMap(Kvpf::CoreKind::PostScript);
        PublicFeature duplex{true, Kvpf::CoreFeatureOf(map, Kvpf::kDescribedDuplex), duplexField->ticketKeyword, {}};
        for (const Kvpf::CoreFieldOption& core : Kvpf::CoreOptionsOf(map, Kvpf::kDescribedDuplex)) {
            const Kvpf::PublicFieldOption* row = Kvpf::FindFieldOption(Kvpf::kDescribedDuplex.options, core.option);
            if (row != nullptr && row->ticketKeyword != nullptr)
                duplex.options.push_back({core.coreOption, row->ticketKeyword});
        }
        if (!duplex.core.empty()) features.push_back(std::move(duplex));
    }
    return features;
}

// A name of the Print Schema: its namespace and local name.
struct SchemaName {
    std::u16string ns;
    std::u16string local;
    bool operator==(const SchemaName&) const = default;
};

std::string Utf8(std::u16string_view text) { return machine::ToUtf8(text); }
std::u16string Wide(std::string_view text) { return machine::FromUtf8(text); }

struct PrintTicketArgs {
    std::string printer;
    std::string action;  // from-devmode or to-devmode
    std::string input;   // the devmode file or the ticket
    std::string devmodeFile;
    std::string out;
    bool capabilities = false;
    bool unidrv = false;
};

PrintTicketArgs ParseArgs(const Arguments& args)
{
    PrintTicketArgs parsed;
    parsed.devmodeFile = args.devmodeFile;
    parsed.out = args.outFile;
    parsed.capabilities = args.capabilities;
    parsed.unidrv = args.core == "unidrv";
    parsed.printer = args[0];
    parsed.action = args[1];
    parsed.input = args[2];
    if (parsed.action == "from-devmode") {
        if (!parsed.devmodeFile.empty()) throw UsageError("from-devmode reads the devmode FILE it names");
    } else if (parsed.action == "to-devmode") {
        if (parsed.devmodeFile.empty()) throw UsageError("to-devmode keeps the devmode in --devmode FILE");
        if (parsed.capabilities || !parsed.out.empty())
            throw UsageError("--capabilities and --out belong to from-devmode");
    } else {
        throw UsageError(ShownText(parsed.action) + " is neither from-devmode nor to-devmode");
    }
    return parsed;
}

void Check(HRESULT hr, const std::string& what)
{
    if (FAILED(hr)) throw HostError(what + " failed: " + ResultName(hr));
}

// The core driver's print-ticket side over one printer and one core.
class TicketCore {
public:
    explicit TicketCore(const PrintTicketArgs& args)
        : printer_(OpenPrinterOrThrow(args.printer, PRINTER_ACCESS_USE)), printerName_(args.printer),
          unidrv_(args.unidrv)
    {
        if (unidrv_)
            core_.reset(machine::CreateUnidrvCore());
        else
            core_.reset(OpenPostScriptCore(printer_.get(), args.printer).release());
        BindProvider();
    }

    // The devmode of the file as this core lays it out, with the plug-in's
    // block (a new one when the file has none); the core's defaults when the
    // file does not exist.
    std::vector<BYTE> LoadDevmode(const std::string& file)
    {
        std::vector<BYTE> devmode;
        if (HostFileIsThere(file)) {
            const std::vector<BYTE> read = ReadDevmodeFile(file);
            const auto* from = reinterpret_cast<const DEVMODEW*>(read.data());
            if (Block(read) != nullptr) return machine::BuildCoreDevmode(core_.get(), from, Block(read), BlockSize(read));
            devmode = machine::BuildCoreDevmode(core_.get(), from, nullptr, 0);
        } else {
            devmode = machine::BuildCoreDevmode(core_.get(), nullptr, nullptr, 0);
        }
        return WithNewPluginBlock(core_.get(), devmode, 0);
    }

    // The ticket (or capabilities) the core writes for the devmode, completed
    // by the provider.
    win::ScopedInterface<IXMLDOMDocument2> FromDevmode(std::vector<BYTE>& devmode, bool capabilities)
    {
        auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
        auto ticket = NewDocument(u"PrintTicket");
        Kvpf::CPtTicketRoot root;
        Check(root.Init(ticket.get(), core_.get()), "the core's ticket");
        for (const std::string& feature : CoreFeatures()) {
            const SchemaName name = FeatureName(feature);
            auto element = root.AddFeature(name.ns.c_str(), name.local.c_str());
            const SchemaName option = OptionName(feature, CoreOption(dm, devmode.size(), feature.c_str()));
            if (!element || !element->AddOption(option.ns.c_str(), option.local.c_str()))
                throw HostError("the core cannot write " + feature + " into the ticket");
        }
        WriteNUp(root, {PagesPerSheet(dm, devmode.size())});
        WriteMark(root, {CoreOption(dm, devmode.size(), "IsSetByPrintTicket")});
        const ULONG size = static_cast<ULONG>(devmode.size());
        if (!capabilities) {
            Check(provider_->ConvertDevModeToPrintTicket(size, dm, BlockSize(devmode), Block(devmode), ticket.get()),
                  "ConvertDevModeToPrintTicket");
            return ticket;
        }
        auto capabilitiesDocument = NewDocument(u"PrintCapabilities");
        Kvpf::CPtTicketRoot all;
        Check(all.Init(capabilitiesDocument.get(), core_.get()), "the core's capabilities");
        for (const std::string& feature : CoreFeatures()) {
            const SchemaName name = FeatureName(feature);
            auto element = all.AddFeature(name.ns.c_str(), name.local.c_str());
            for (const std::string& option : CoreOptions(feature)) {
                const SchemaName optionName = OptionName(feature, option);
                if (!element || !element->AddOption(optionName.ns.c_str(), optionName.local.c_str()))
                    throw HostError("the core cannot write " + feature + " into the capabilities");
            }
        }
        WriteNUp(all, NUpChoices());
        WriteMark(all, {"True", "False"});
        Check(provider_->CompletePrintCapabilities(ticket.get(), capabilitiesDocument.get()),
              "CompletePrintCapabilities");
        return capabilitiesDocument;
    }

    // Sets the devmode from the ticket as the core reads it, then lets the
    // provider mark it. Features the core does not know are listed in
    // `ignored`; an option it does not know fails, naming it.
    void ToDevmode(IXMLDOMDocument2* ticket, std::vector<BYTE>& devmode, std::vector<std::string>& ignored)
    {
        Kvpf::CPtTicketRoot root;
        if (root.Init(ticket, core_.get()) != S_OK)
            throw HostError("the ticket is no Print Schema document (its root must be psf:PrintTicket)");
        auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
        std::vector<PRINT_FEATURE_OPTION> pairs;
        std::vector<std::string> texts;  // the pairs' option texts
        texts.reserve(64);
        std::vector<SchemaName> known;
        for (const std::string& feature : CoreFeatures()) {
            const SchemaName name = FeatureName(feature);
            known.push_back(name);
            auto element = root.GetFeature(name.ns.c_str(), name.local.c_str());
            if (!element) continue;
            const std::string option = CoreOptionOf(feature, element->GetFirstOption().get());
            texts.push_back(option);
            pairs.push_back({nullptr, nullptr});
            pairs.back().pszFeature = CoreFeatureText(feature);
        }
        for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i].pszOption = texts[i].c_str();
        if (auto nup = root.GetFeature(Kvpf::kPskNamespace, u"JobNUpAllDocumentsContiguously")) {
            known.push_back({Kvpf::kPskNamespace, u"JobNUpAllDocumentsContiguously"});
            ReadNUp(*nup, pairs, texts);
        }
        known.push_back({mark_, u"JobIsSetByPrintTicket"});
        ListIgnored(root, known, ignored);
        if (!pairs.empty()) {
            DWORD written = 0, result = 0;
            Check(core_->SetOptions(dm, static_cast<DWORD>(devmode.size()), TRUE, pairs.data(),
                                    static_cast<DWORD>(pairs.size()), &written, &result),
                  "the core's SetOptions");
        }
        Check(provider_->ConvertPrintTicketToDevMode(ticket, static_cast<ULONG>(devmode.size()), dm,
                                                     BlockSize(devmode), Block(devmode)),
              "ConvertPrintTicketToDevMode");
    }

    IPrintCoreHelper* Core() const { return core_.get(); }
    std::string CoreOption(const DEVMODEW* dm, std::size_t size, const char* feature) const
    {
        LPCSTR option = nullptr;
        Check(core_->GetOption(dm, static_cast<DWORD>(size), feature, &option), std::string("GetOption ") + feature);
        return option != nullptr ? option : "";
    }

private:
    void BindProvider()
    {
        // The core driver asks the plug-in's factory of the print-ticket
        // class for the provider.
        uiModule_ = host::coredriver::LoadUiPlugin(printer_.get(), printerName_);
        host::coredriver::CreateUiPluginObject(uiModule_.get(), CLSID_OEMPTPROVIDER, IID_IPrintOemPrintTicketProvider,
                                               "IPrintOemPrintTicketProvider", provider_.outVoid());
        INT* versions = nullptr;
        INT versionCount = 0;
        Check(provider_->GetSupportedVersions(printer_.get(), &versions, &versionCount), "GetSupportedVersions");
        win::ScopedTaskMem versionList(versions);
        if (std::find(versions, versions + versionCount, 1) == versions + versionCount)
            throw HostError("the print-ticket provider does not support version 1");
        OEMPTOPTS options = 0;
        INT count = 0;
        BSTR* namespaces = nullptr;
        Check(provider_->BindPrinter(printer_.get(), 1, &options, &count, &namespaces), "BindPrinter");
        win::ScopedTaskMem namespaceList(namespaces);
        for (INT i = 0; i < count; ++i) {
            declared_.emplace_back(namespaces[i], SysStringLen(namespaces[i]));
            SysFreeString(namespaces[i]);
        }
        if (declared_.empty()) throw HostError("the print-ticket provider declares no namespace");
        mark_ = declared_.front();
        Check(provider_->PublishPrintTicketHelperInterface(core_.get()), "PublishPrintTicketHelperInterface");
    }

    // An empty Print Schema document declaring the namespaces the core and
    // the provider use.
    win::ScopedInterface<IXMLDOMDocument2> NewDocument(const std::u16string& rootName)
    {
        win::ScopedInterface<IXMLDOMDocument2> document;
        Check(core_->CreateInstanceOfMSXMLObject(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER,
                                                 IID_IXMLDOMDocument2, document.outVoid()),
              "CreateInstanceOfMSXMLObject");
        std::u16string text = u"<psf:" + rootName + u" xmlns:psf=\"" + Kvpf::kPsfNamespace + u"\" xmlns:psk=\"" +
                              Kvpf::kPskNamespace + u"\" xmlns:xsi=\"" + Kvpf::kXsiNamespace + u"\" xmlns:xsd=\"" +
                              Kvpf::kXsdNamespace + u"\" xmlns:core=\"" + kCoreNamespace + u"\"";
        for (std::size_t i = 0; i < declared_.size(); ++i) {
            std::u16string prefix = Wide(std::to_string(i));
            prefix.insert(0, 4 - std::min<std::size_t>(4, prefix.size()), u'0');
            text += u" xmlns:ns" + prefix + u"=\"" + declared_[i] + u"\"";
        }
        text += u" version=\"1\"/>";
        win::ScopedBstr xml(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
        VARIANT_BOOL loaded = VARIANT_FALSE;
        Check(document->loadXML(xml.get(), &loaded), "loading the core's document");
        return document;
    }

    std::vector<std::string> CoreFeatures() const
    {
        LPCSTR* list = nullptr;
        DWORD count = 0;
        Check(core_->EnumFeatures(&list, &count), "EnumFeatures");
        return {list, list + count};
    }
    std::vector<std::string> CoreOptions(const std::string& feature) const
    {
        LPCSTR* list = nullptr;
        DWORD count = 0;
        Check(core_->EnumOptions(feature.c_str(), &list, &count), "EnumOptions " + feature);
        return {list, list + count};
    }
    // The core's own text of a feature keyword (it outlives the call).
    const char* CoreFeatureText(const std::string& feature) const
    {
        LPCSTR* list = nullptr;
        DWORD count = 0;
        core_->EnumFeatures(&list, &count);
        for (DWORD i = 0; i < count; ++i)
            if (feature == list[i]) return list[i];
        return "";
    }

    const PublicFeature* Public(const std::string& feature) const
    {
        // Made on the first question: a ticket refused before it is read
        // reads no description.
        if (!publicFeatures_) publicFeatures_ = PublicFeaturesOf(printer_.get(), unidrv_);
        for (const PublicFeature& f : *publicFeatures_)
            if (f.postScript == !unidrv_ && feature == f.core) return &f;
        return nullptr;
    }
    static std::u16string Keyword(const std::string& coreName)
    {
        return Wide(coreName.starts_with("%") ? coreName.substr(1) : coreName);
    }
    SchemaName FeatureName(const std::string& feature) const
    {
        if (const PublicFeature* f = Public(feature)) return {Kvpf::kPskNamespace, f->keyword};
        return {kCoreNamespace, Keyword(feature)};
    }
    SchemaName OptionName(const std::string& feature, const std::string& option) const
    {
        if (const PublicFeature* f = Public(feature))
            for (const PublicOption& o : f->options)
                if (option == o.core) return {Kvpf::kPskNamespace, o.keyword};
        return {kCoreNamespace, Keyword(option)};
    }
    // The core option the ticket's option names; HostError when none does.
    std::string CoreOptionOf(const std::string& feature, Kvpf::CPtOptionElement* option) const
    {
        win::ScopedBstr ns, local;
        if (option == nullptr || !option->GetNameParts(ns.out(), local.out()))
            throw HostError("the ticket's " + ShownText(Utf8(FeatureName(feature).local)) + " has no named option");
        const SchemaName name{std::u16string(ns.get(), SysStringLen(ns.get())),
                              std::u16string(local.get(), SysStringLen(local.get()))};
        for (const std::string& candidate : CoreOptions(feature))
            if (OptionName(feature, candidate) == name) return candidate;
        throw HostError("the ticket's " + ShownText(Utf8(FeatureName(feature).local)) + " option " +
                        ShownText(Utf8(name.local)) + " (namespace " + ShownPath(Utf8(name.ns)) +
                        ") is unknown to the core driver");
    }

    // N-up: the PostScript core's "%PagePerSheet" when it is a number, else 1.
    std::string PagesPerSheet(const DEVMODEW* dm, std::size_t size) const
    {
        if (unidrv_) return "1";
        const std::string option = CoreOption(dm, size, "%PagePerSheet");
        return option.find_first_not_of("0123456789") == std::string::npos && !option.empty() ? option : "1";
    }
    std::vector<std::string> NUpChoices() const
    {
        if (unidrv_) return {"1"};
        std::vector<std::string> numbers;
        for (const std::string& option : CoreOptions("%PagePerSheet"))
            if (option.find_first_not_of("0123456789") == std::string::npos) numbers.push_back(option);
        return numbers;
    }
    static void WriteNUp(Kvpf::CPtRootElement& root, const std::vector<std::string>& choices)
    {
        auto feature = root.AddFeature(Kvpf::kPskNamespace, u"JobNUpAllDocumentsContiguously");
        for (const std::string& n : choices) {
            auto option = feature ? feature->AddOption(nullptr, nullptr) : nullptr;
            auto property = option ? option->AddScoredProperty(Kvpf::kPskNamespace, u"PagesPerSheet") : nullptr;
            long number = 0;
            if (!Kvpf::ParseWholeNumber(n, 0, INT32_MAX, number) || !property ||
                !property->AddIntegerValue(static_cast<int>(number)))
                throw HostError("the core cannot write N-up into the ticket");
        }
    }
    void ReadNUp(Kvpf::CPtFeatureElement& nup, std::vector<PRINT_FEATURE_OPTION>& pairs,
                 std::vector<std::string>& texts) const
    {
        auto option = nup.GetFirstOption();
        auto property = option ? option->GetScoredProperty(Kvpf::kPskNamespace, u"PagesPerSheet") : nullptr;
        auto value = property ? property->GetValue() : nullptr;
        WCHAR text[16];
        DWORD capacity = 16;
        if (!value || !value->GetText(text, &capacity))
            throw HostError("the ticket's JobNUpAllDocumentsContiguously gives no PagesPerSheet number");
        const std::string n = Utf8(text);
        const std::vector<std::string> choices = NUpChoices();
        if (std::find(choices.begin(), choices.end(), n) == choices.end())
            throw HostError("the core driver does not print " + ShownText(n) + " pages per sheet");
        if (unidrv_) return;
        texts.push_back(n);
        pairs.push_back({CoreFeatureText("%PagePerSheet"), nullptr});
        for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i].pszOption = texts[i].c_str();
    }
    void WriteMark(Kvpf::CPtRootElement& root, const std::vector<std::string>& choices) const
    {
        auto feature = root.AddFeature(mark_.c_str(), u"JobIsSetByPrintTicket");
        for (const std::string& choice : choices)
            if (!feature || !feature->AddOption(mark_.c_str(), Wide(choice).c_str()))
                throw HostError("the core cannot write JobIsSetByPrintTicket into the ticket");
    }

    static void ListIgnored(Kvpf::CPtRootElement& root, const std::vector<SchemaName>& known,
                            std::vector<std::string>& ignored)
    {
        Kvpf::CPtSchemaDocument* document = root.GetDocument();
        win::ScopedInterface<IXMLDOMNodeList> list;
        if (document->GetElementsByTagName(nullptr, Kvpf::kPsfNamespace, u"Feature", list.out()) != S_OK) return;
        for (win::ScopedInterface<IXMLDOMNode> node; list->nextNode(node.out()) == S_OK && node;) {
            win::ScopedVariant name;
            win::ScopedInterface<IXMLDOMElement> element;
            if (FAILED(node->QueryInterface(IID_IXMLDOMElement, element.outVoid())) ||
                element->getAttribute(win::ScopedBstr(SysAllocString(u"name")).get(), name.get()) != S_OK ||
                name->vt != VT_BSTR)
                continue;
            win::ScopedBstr ns, local;
            document->GetNamespaceOfQName(node.get(), name->bstrVal, ns.out());
            document->LocalName(name->bstrVal, local.out());
            const SchemaName found{ns ? std::u16string(ns.get(), SysStringLen(ns.get())) : u"",
                                   local ? std::u16string(local.get(), SysStringLen(local.get())) : u""};
            if (std::find(known.begin(), known.end(), found) == known.end())
                ignored.push_back(Utf8(std::u16string(name->bstrVal, SysStringLen(name->bstrVal))));
        }
    }

    static PVOID Block(const std::vector<BYTE>& devmode)
    {
        const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
        for (std::int32_t kind : {Kvpf::kCorePostScript, Kvpf::kCoreUnidrv})
            if (Kvpf::OemPrivateDevmode* block = Kvpf::GetOemPrivateDevmode(dm, kind)) return block;
        return nullptr;
    }
    static ULONG BlockSize(const std::vector<BYTE>& devmode)
    {
        const auto* block = static_cast<const Kvpf::OemPrivateDevmode*>(Block(devmode));
        return block != nullptr ? block->size : 0;
    }

    win::ScopedPrinter printer_;
    std::string printerName_;
    bool unidrv_;
    mutable std::optional<std::vector<PublicFeature>> publicFeatures_;
    win::ScopedInterface<IPrintCoreHelper> core_;
    // The plug-in outlives the provider it made.
    win::ScopedModule uiModule_;
    win::ScopedInterface<IPrintOemPrintTicketProvider> provider_;
    std::vector<std::u16string> declared_;
    std::u16string mark_;
};

std::string DocumentXml(IXMLDOMDocument2* document)
{
    win::ScopedBstr xml;
    Check(document->get_xml(xml.out()), "writing the ticket");
    return Utf8(std::u16string_view(xml.get(), SysStringLen(xml.get())));
}

// The largest ticket file read: a print ticket or capabilities document is
// tens of kilobytes; a larger file is refused before any of it is read.
constexpr std::size_t kMaxTicketBytes = 4 * 1024 * 1024;

// The encoding the XML declaration at the text's start names, lowered; empty
// without one.
std::string DeclaredEncoding(std::string_view text)
{
    if (!text.starts_with("<?xml")) return std::string();
    const std::string_view declaration = text.substr(0, text.find("?>"));
    const std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return std::string();
    const std::size_t open = declaration.find_first_of("'\"", at);
    if (open == std::string_view::npos) return std::string();
    const std::size_t close = declaration.find(declaration[open], open + 1);
    if (close == std::string_view::npos) return std::string();
    std::string name(declaration.substr(open + 1, close - open - 1));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The ticket's text as UTF-16: decoded as its declaration says (ISO-8859-1
// byte for byte), else as UTF-8.
std::u16string DecodeTicket(std::string_view text)
{
    const std::string encoding = DeclaredEncoding(text);
    if (encoding != "iso-8859-1" && encoding != "latin1" && encoding != "iso_8859-1" && encoding != "l1")
        return Wide(text);
    std::u16string wide;
    wide.reserve(text.size());
    for (const char c : text) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return wide;
}

// The deepest nesting of elements in the text, read without a parser so a
// ticket the parser refused for its depth can be told from a malformed one.
int ElementDepth(std::string_view text)
{
    int depth = 0, deepest = 0;
    std::size_t i = 0;
    auto skipPast = [&](std::string_view end) {
        const std::size_t found = text.find(end, i);
        i = found == std::string_view::npos ? text.size() : found + end.size();
    };
    while ((i = text.find('<', i)) != std::string_view::npos) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("<!--")) {
            skipPast("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            skipPast("]]>");
        } else if (rest.starts_with("<?")) {
            skipPast("?>");
        } else if (rest.starts_with("</")) {
            --depth;
            skipPast(">");
        } else {
            // A start tag: its end is the first '>' outside a quoted value.
            char quote = 0;
            std::size_t k = i + 1;
            for (; k < text.size(); ++k) {
                if (quote != 0) {
                    if (text[k] == quote) quote = 0;
                } else if (text[k] == '"' || text[k] == '\'') {
                    quote = text[k];
                } else if (text[k] == '>') {
                    break;
                }
            }
            // (A declaration "<!...>" opens no element.)
            if (!rest.starts_with("<!") && k < text.size() && text[k - 1] != '/') deepest = std::max(deepest, ++depth);
            i = k < text.size() ? k + 1 : text.size();
        }
    }
    return deepest;
}

// The ticket file as a document; HostError when it is no regular file, is
// larger than kMaxTicketBytes, cannot be read, nests elements past the
// parser's depth or is not well-formed XML.
win::ScopedInterface<IXMLDOMDocument2> ReadTicket(IPrintCoreHelper* core, const std::string& file)
{
    const std::string named = "the ticket " + ShownPath(file);
    std::string text = ReadRegularHostFileBytes(
        file, "the ticket", named + " is ", ", not a regular file", kMaxTicketBytes,
        named + " is larger than " + std::to_string(kMaxTicketBytes) + " bytes (4 MiB)");
    DropByteOrderMark(text);
    const std::u16string wide = DecodeTicket(text);
    win::ScopedInterface<IXMLDOMDocument2> document;
    Check(core->CreateInstanceOfMSXMLObject(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                                            document.outVoid()),
          "CreateInstanceOfMSXMLObject");
    win::ScopedBstr xml(SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size())));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (document->loadXML(xml.get(), &loaded) != S_OK || loaded != VARIANT_TRUE) {
        if (ElementDepth(text) > kXmlMaxDepth)
            throw HostError(named + " nests elements deeper than " + std::to_string(kXmlMaxDepth) + " levels");
        throw HostError(named + " is not well-formed XML (or declares a document type)");
    }
    return document;
}

}  // namespace

int RunPrintTicket(const Arguments& args, std::ostream& out)
{
    const PrintTicketArgs parsed = ParseArgs(args);
    if (!parsed.out.empty()) RequireOutputFile(parsed.out, "the ticket file");
    TicketCore core(parsed);
    out << "core: " << (parsed.unidrv ? "Unidrv" : "PostScript") << "\n";
    if (parsed.action == "from-devmode") {
        std::vector<BYTE> devmode = core.LoadDevmode(parsed.input);
        auto document = core.FromDevmode(devmode, parsed.capabilities);
        const std::string xml = DocumentXml(document.get());
        if (parsed.out.empty()) {
            out << xml;
            if (!xml.ends_with("\n")) out << "\n";
        } else {
            WriteOutputFile(parsed.out, "the ticket file", xml);
            out << (parsed.capabilities ? "capabilities" : "ticket") << " written to " << ShownPath(parsed.out) << "\n";
        }
        return kExitOk;
    }
    auto ticket = ReadTicket(core.Core(), parsed.input);
    std::vector<BYTE> devmode = core.LoadDevmode(parsed.devmodeFile);
    machine::ClearCoreCalls(core.Core());
    std::vector<std::string> ignored;
    core.ToDevmode(ticket.get(), devmode, ignored);
    for (const std::string& call : machine::CoreCalls(core.Core()))
        if (call.starts_with("SetOptions")) out << call << "\n";
    for (const std::string& name : ignored)
        out << "ignored: " << ShownValue(name) << " (the core driver has no such feature)\n";
    const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
    out << "IsSetByPrintTicket: " << core.CoreOption(dm, devmode.size(), "IsSetByPrintTicket") << "\n";
    WriteDevmodeFile(parsed.devmodeFile, devmode);
    out << "devmode written to " << ShownPath(parsed.devmodeFile) << "\n";
    return kExitOk;
}

}  // namespace host
