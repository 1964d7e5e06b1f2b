// A small settings model kept in maps, for code that reads and changes
// settings through the device-model manager and the data manager: current
// options, option lists per enumeration flag, global, feature and option
// attributes, and the constraint engine's answers per selection. A read of
// anything the maps do not hold fails with E_FAIL, as the real manager
// answers for a keyword it does not know; operations the model does not keep
// answer E_NOTIMPL.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "idatamgr.h"
#include "idevicemodelmgr.h"
#include "privatedevmode.h"
#include "spooler/printercontext.h"
#include "win/types.h"

namespace testsupport {

using Kvpf::CCstFeaturesInfo;
using Kvpf::CCstOptionsInfo;
using Kvpf::CDDAttribute;
using Kvpf::CDeviceDescription_PlugIn;
using Kvpf::CFinalSolutionsInfo;
using Kvpf::CGlbInfo;
using Kvpf::CWhyCstInfo;
using Kvpf::OemPrivateDevmode;
using Kvpf::SettingsSnapshot;

// The printer context of a map model: the storage of a feature is read from
// the model's feature attributes, as the model answers them. A copied model
// gets a context of its own, pointed at its own attributes when asked.
class MapPrinterContext : public Kvpf::CPrinterContext {
public:
    using Attributes = std::map<std::pair<std::string, std::string>, std::vector<std::string>>;
    // A new context points at no attributes. The pointer has to be set before Storage is called,
    // which MapDeviceModelMgr::Context does on each call.
    MapPrinterContext() = default;
    // Copying deliberately drops the source's pointer: a copied model would otherwise answer from
    // the attributes of the model it came from, and would be left with a dangling pointer once
    // that model is gone.
    MapPrinterContext(const MapPrinterContext&) : MapPrinterContext() {}
    // Assignment keeps this context's own pointer for the same reason, so assigning one model to
    // another never ties their attributes together.
    MapPrinterContext& operator=(const MapPrinterContext&) { return *this; }
    using Kvpf::CPrinterContext::Storage;
    // Hands FeatureStorage::Read a lookup that answers each key from the entry (feature, key).
    // Only the first value of a list is used, and an empty list counts as a missing key. The
    // using-declaration above keeps the base class's other Storage overloads visible, which this
    // override would otherwise hide.
    Kvpf::FeatureStorage Storage(const std::string& feature) const override
    {
        return Kvpf::FeatureStorage::Read([&](const char* key, std::string& text) {
            auto found = attributes->find({feature, key});
            if (found == attributes->end() || found->second.empty()) return false;
            text = found->second.front();
            return true;
        });
    }

    // Not owned; it refers to the featureAttributes map of the model that holds this context.
    const Attributes* attributes = nullptr;
};

// Tests fill the public maps directly and then pass the model to the code under test, which sees
// them through the manager interface. Lookups match keys exactly and do not fall back to another
// map. Changes made through the text, integer and pointer setters all end in SetOptionA, so
// `changes` shows what the code under test did, while entries a test writes into `options` itself
// are not logged.
class MapDeviceModelMgr : public Kvpf::IDeviceModelMgr {
public:
    // Current option of each feature.
    std::map<std::string, std::string> options;
    // Options of a feature per enumeration flag.
    std::map<std::pair<std::string, DWORD>, std::vector<std::string>> optionLists;
    // Attribute lists: (feature, attribute) and (feature, option, attribute).
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> featureAttributes;
    // The three parts are matched together, so an attribute stored for one option says nothing
    // about the feature's other options.
    std::map<std::tuple<std::string, std::string, std::string>, std::vector<std::string>> optionAttributes;
    // Top-level attribute texts.
    std::map<std::string, std::string> globalAttributes;
    // Every SetOptionA, in order.
    std::vector<std::pair<std::string, std::string>> changes;
    // The core driver's features outside `options`' own, as
    // EnumCoreOnlyFeatures answers them.
    std::vector<std::string> coreOnlyFeatures;
    // Kept as given by SetPrinterHandle and handed back by GetPrinterHandle; the model does not
    // open or close it.
    HANDLE printer = nullptr;
    // There is no setter in the interface part shown here, so a test that needs another core
    // driver assigns this field before running the code.
    std::int32_t coreKind = Kvpf::kCorePostScript;
    // Not owned; whoever sets it must keep it alive for as long as the code under test may ask for
    // it.
    CDeviceDescription_PlugIn* description = nullptr;

    void SetCoreHelperPS(IPrintCoreHelperPS*) override {}
    void SetCoreHelperUni(IPrintCoreHelperUni*) override {}
    void SetDeviceDescription(CDeviceDescription_PlugIn* d) override { description = d; }
    void SetPublicDevmode(DEVMODEW*) override {}
    void SetOemDevmode(OemPrivateDevmode*) override {}
    // Succeeds without touching the maps, so settings a test has filled in beforehand survive the
    // initialization done by the code under test.
    HRESULT Initialize(BYTE) override { return S_OK; }

    HRESULT GetOptionString(const std::string&, BYTE*, DWORD*) override { return E_NOTIMPL; }
    // Widens each byte to one UTF-16 unit without decoding UTF-8. The cast through unsigned char
    // matters where char is signed: byte 0xE9 becomes 0x00E9, not 0xFFE9. For an unknown feature
    // the caller's text stays as it was, unlike in GetOptionA, which clears it.
    HRESULT GetOptionW(const std::string& feature, std::u16string& option) override
    {
        auto found = options.find(feature);
        if (found == options.end()) return E_FAIL;
        option.clear();
        for (char c : found->second) option.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
        return S_OK;
    }
    // The option text goes through atoi, so "12" gives 12, while a text that does not start with a
    // number, such as "None", gives 0 with S_OK. An unknown feature also gives 0 but fails, so
    // only the result code tells the two apart.
    HRESULT GetOptionInt(const std::string& feature, std::int32_t& value) override
    {
        auto found = options.find(feature);
        value = found == options.end() ? 0 : std::atoi(found->second.c_str());
        return found == options.end() ? E_FAIL : S_OK;
    }
    // The output is cleared on failure, so a caller that ignores the result code reads an empty
    // option and not the one from an earlier call.
    HRESULT GetOptionA(const std::string& feature, std::string& option) override
    {
        auto found = options.find(feature);
        if (found == options.end()) {
            option.clear();
            return E_FAIL;
        }
        option = found->second;
        return S_OK;
    }
    // A null feature is treated as an unknown one, and a null output pointer fails too. The text
    // handed out belongs to the map entry: it must not be freed, and it may no longer be used once
    // that option is changed or the feature is removed.
    HRESULT GetOption(const char* feature, const char** option) override
    {
        auto found = feature ? options.find(feature) : options.end();
        if (found == options.end() || !option) return E_FAIL;
        *option = found->second.c_str();
        return S_OK;
    }
    HRESULT GetOptionFromDevmode(const DEVMODEW*, DWORD, const char*, const char**) override { return E_NOTIMPL; }

    // The block setter neither stores nor logs anything, so code that changes settings this way
    // leaves `options` and `changes` as they were.
    HRESULT SetOptions(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION*, DWORD, DWORD*, DWORD*) override
    {
        return E_NOTIMPL;
    }
    HRESULT SetOptionString(const std::string&, const BYTE*, DWORD) override { return E_NOTIMPL; }
    HRESULT SetOptionW(const std::string&, const std::u16string&) override { return E_NOTIMPL; }
    // Stores the decimal text of the number, so a value of -1 appears in `options` and `changes`
    // as "-1" and reads back as -1 through GetOptionInt.
    HRESULT SetOptionInt(const std::string& feature, std::int32_t value) override
    {
        return SetOptionA(feature, std::to_string(value));
    }
    // Logs the change before storing it, even when the option already has that value, so setting
    // the same option twice leaves two entries. The option is not checked against optionLists, and
    // an unknown feature is added to `options`, from where the feature enumerations then report
    // it.
    HRESULT SetOptionA(const std::string& feature, const std::string& option) override
    {
        changes.emplace_back(feature, option);
        options[feature] = option;
        return S_OK;
    }
    HRESULT SetOptionPair(const PRINT_FEATURE_OPTION*, DWORD*) override { return E_NOTIMPL; }
    // A null feature or option fails before anything is logged. The status output is left
    // unwritten, so callers must not read a value from it.
    HRESULT SetOption(const char* feature, const char* option, DWORD*) override
    {
        return feature && option ? SetOptionA(feature, option) : E_FAIL;
    }
    HRESULT SetOptionInDevmode(DEVMODEW*, DWORD, const char*, const char*) override { return E_NOTIMPL; }

    // Appends to the caller's vector without clearing it. Names come in the map's sorted order,
    // not in the order in which they were set.
    HRESULT EnumFeaturesToVector(std::vector<std::string>& features) override
    {
        for (const auto& entry : options) features.push_back(entry.first);
        return S_OK;
    }
    // Appends in the same sorted order as the vector form, so both forms give the same sequence.
    HRESULT EnumFeaturesToList(std::list<std::string>& features) override
    {
        for (const auto& entry : options) features.push_back(entry.first);
        return S_OK;
    }
    // Replaces the caller's vector, while the two enumerations above append to theirs.
    HRESULT EnumCoreOnlyFeatures(std::vector<std::string>& features) override
    {
        features = coreOnlyFeatures;
        return S_OK;
    }
    // The features of `options`, as the manager's keyword array. An array
    // handed out stays as it is: once `options` has other features, another
    // array is handed out.
    HRESULT EnumFeatures(const char* const** list, DWORD* count) override
    {
        // Both outputs are required; nothing is written and no array is built when either of them
        // is null.
        if (list == nullptr || count == nullptr) return E_INVALIDARG;
        std::vector<std::string> names;
        for (const auto& entry : options) names.push_back(entry.first);
        // Compares feature names only, so changing an option's value reuses the array. Only the
        // newest array is compared: with features A and B, adding C makes a second array, and
        // removing C again makes a third although it equals the first. With no features at all,
        // the first call still stores an array, which keeps back() valid and gives a count of 0.
        if (keywordArrays_.empty() || keywordArrays_.back().names != names) {
            // Growing a std::list does not move its elements, so arrays handed out earlier keep
            // their addresses when this one is added.
            KeywordArray& added = keywordArrays_.emplace_back();
            added.names = std::move(names);
            // The pointers refer to the names kept in this array and not to the keys of `options`,
            // so erasing a feature later does not break them.
            for (const std::string& name : added.names) added.texts.push_back(name.c_str());
        }
        *list = keywordArrays_.back().texts.data();
        *count = static_cast<DWORD>(keywordArrays_.back().texts.size());
        // The caller receives a view of the array and must not free it; it lives as long as the
        // model does.
        return S_OK;
    }
    // The flag is part of the key and is not tested bit by bit: a list stored under flag 1 is not
    // found when asked for with flag 3. Options are appended in their stored order. A stored but
    // empty list succeeds and adds nothing, while a missing one fails.
    HRESULT EnumOptionsToVector(const std::string& feature, std::vector<std::string>& list, DWORD flag) override
    {
        auto found = optionLists.find({feature, flag});
        if (found == optionLists.end()) return E_FAIL;
        list.insert(list.end(), found->second.begin(), found->second.end());
        return S_OK;
    }
    // Follows the same lookup as the vector form, so a test fills optionLists once for both.
    HRESULT EnumOptionsToList(const std::string& feature, std::list<std::string>& list, DWORD flag) override
    {
        auto found = optionLists.find({feature, flag});
        if (found == optionLists.end()) return E_FAIL;
        list.insert(list.end(), found->second.begin(), found->second.end());
        return S_OK;
    }
    HRESULT EnumOptions(const char*, const char* const**, DWORD*, DWORD) override { return E_NOTIMPL; }

    // On failure the caller's text is left unchanged, so the result code has to be checked before
    // the text is used.
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override
    {
        auto found = globalAttributes.find(attribute);
        if (found == globalAttributes.end()) return E_FAIL;
        value = found->second;
        return S_OK;
    }
    HRESULT GetGlobalAttribute(const char*, DWORD*, const BYTE**, DWORD*) override { return E_NOTIMPL; }
    HRESULT OpenGlobalAttribute(const char*, CDDAttribute&) override { return E_NOTIMPL; }
    // Appends the whole list to the caller's values. The attribute name must match the stored key
    // character for character, including a leading star or trailing colon, as in
    // "*GPDKeywordMap:".
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& values) override
    {
        auto found = featureAttributes.find({feature, attribute});
        if (found == featureAttributes.end()) return E_FAIL;
        values.insert(values.end(), found->second.begin(), found->second.end());
        return S_OK;
    }
    HRESULT GetFeatureAttribute(const char*, const char*, DWORD*, const BYTE**, DWORD*) override { return E_NOTIMPL; }
    // Appends the values stored for exactly this feature, option and attribute; it does not fall
    // back to featureAttributes when the option has no entry.
    HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option,
                                   const std::string& attribute, std::vector<std::string>& values) override
    {
        auto found = optionAttributes.find({feature, option, attribute});
        if (found == optionAttributes.end()) return E_FAIL;
        values.insert(values.end(), found->second.begin(), found->second.end());
        return S_OK;
    }
    HRESULT GetOptionAttribute(const char*, const char*, const char*, DWORD*, const BYTE**, DWORD*) override
    {
        return E_NOTIMPL;
    }
    bool IsPrinterPropertyA(const std::string&) override { return false; }
    // The mere presence of either keyword map attribute decides, even with an empty list of
    // values. That differs from the context's Storage lookup, where an empty list counts as
    // missing.
    bool IsCoreMappedFeature(const std::string& feature) override
    {
        return featureAttributes.contains({feature, "*GPDKeywordMap:"}) ||
               featureAttributes.contains({feature, "*PPDKeywordMap:"});
    }
    bool IsPrinterProperty(const char*) override { return false; }
    // The same answer for each feature, whether `options` holds it or not, so code that branches
    // on the input type takes a single path with this model.
    int GetInputTypeA(const std::string&) override { return 11; }
    int GetInputType(const char*) override { return 11; }
    DWORD GetOptionIndexA(const std::string&, const std::string&) override { return 0; }
    DWORD GetOptionIndex(const char*, const char*) override { return 0; }
    // The model holds no display names; NamedMapDataMgr supplies them at the data manager's level
    // instead.
    bool GetFeatureDisplayNameW(const std::string&, std::u16string&) override { return false; }
    HRESULT GetFeatureDisplayName(const char*, const BYTE**) override { return E_NOTIMPL; }
    bool GetOptionDisplayNameW(const std::string&, const std::string&, std::u16string&) override { return false; }
    HRESULT GetOptionDisplayName(const char*, const char*, const BYTE**) override { return E_NOTIMPL; }

    // Built from the current options alone, so the change log, option lists and attributes are not
    // part of a snapshot. The caller owns the result.
    std::unique_ptr<SettingsSnapshot> CreateSettingsSnapshot() override
    {
        return std::make_unique<SettingsSnapshot>(options);
    }
    // Only options that differ go through SetOptionA, so `changes` lists real differences. With
    // Duplex=None and Color=On, a snapshot holding Duplex=Long and Color=On logs one change, for
    // Duplex. Features the snapshot lacks keep their current option. A feature the model lacks is
    // first added with an empty option by the comparison itself.
    void ApplySettingsSnapshot(const SettingsSnapshot& snapshot) override
    {
        for (const auto& [feature, option] : snapshot)
            if (options[feature] != option) SetOptionA(feature, option);
    }
    HRESULT SaveSettings(HANDLE, DWORD) override { return E_NOTIMPL; }
    HRESULT LoadSettings(HANDLE, DWORD, bool, bool) override { return E_NOTIMPL; }

    void SetPrinterHandle(HANDLE h) override { printer = h; }
    HANDLE GetPrinterHandle() override { return printer; }
    std::int32_t GetCoreDriverKind() const override { return coreKind; }
    CDeviceDescription_PlugIn* GetDeviceDescription() override { return description; }
    // Sets the pointer on each call, not once at construction, because a copied model starts with
    // a context that points nowhere. Code should therefore reach the context through this method,
    // so that it reads this model's own attributes.
    Kvpf::CPrinterContext& Context() override
    {
        context_.attributes = &featureAttributes;
        return context_;
    }
    bool IsLoadedFromSettings() override { return false; }

    HRESULT GetFontSubstitution(const WCHAR*, const WCHAR**) override { return E_NOTIMPL; }
    HRESULT SetFontSubstitution(const WCHAR*, const WCHAR*) override { return E_NOTIMPL; }
    DEVMODEW* GetPublicDevmode() override { return nullptr; }
    HRESULT EnumDeviceFonts(std::list<std::string>&) override { return E_NOTIMPL; }
    HRESULT GetDeviceFontSubstitution(const std::string&, std::list<std::string>&) override { return E_NOTIMPL; }
    HRESULT GetDeviceFontAttributeA(const std::string&, const std::string&, std::vector<std::string>&) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetDeviceFontAttribute(const char*, const char*, DWORD*, const BYTE**, DWORD*) override
    {
        return E_NOTIMPL;
    }

    std::int32_t GetContextKind() override { return 9; }
    BYTE GetInitializeMode() override { return 0; }
    bool IsDevmodeEmulationEnabled() override { return false; }
    CGlbInfo* GetGlbInfo() override { return nullptr; }
    bool IsCustomizedDriver() override { return customizedDriver; }

    // A plain switch for tests; IsCustomizedDriver returns it as it stands at the time of the
    // call.
    bool customizedDriver = false;

private:
    // One array handed out by EnumFeatures. Each entry of `texts` points into the string at the
    // same index in `names`, so neither vector may change once the array has been filled.
    struct KeywordArray {
        std::vector<std::string> names;
        std::vector<const char*> texts;
    };
    // Arrays are kept until the model is destroyed, since the model cannot know when a caller has
    // finished with one.
    std::list<KeywordArray> keywordArrays_;
    MapPrinterContext context_;
};

// A data manager over a MapDeviceModelMgr: the manager's operations pass
// through; the constraint checks answer the records stored per selection
// (an empty record for any other selection).
class MapDataMgr : public Kvpf::IDataMgr {
public:
    // The manager is not owned. It must not be null, as the forwarding methods use it unchecked,
    // and it must outlive this object.
    explicit MapDataMgr(MapDeviceModelMgr* manager) : manager_(manager) {}

    using Selection = std::pair<std::string, std::string>;
    // Records that CheckSelectionFlagged copies out, keyed by feature and option. Tests fill them
    // in directly; nothing here computes a constraint.
    std::map<Selection, CWhyCstInfo> flaggedChecks;
    // Records for CheckSelectionWithConstraints, kept apart from flaggedChecks: a selection stored
    // in one map is not known to the other.
    std::map<Selection, CFinalSolutionsInfo> resolutions;

    // Ignored: the manager given to the constructor stays in use, so code that tries to swap it
    // keeps working on the test's maps.
    void SetDeviceModelMgr(Kvpf::IDeviceModelMgr*) override {}
    void SetLayoutHandler(Kvpf::ILayoutHandler*) override {}
    void SetCstHandler(Kvpf::ICstHandler*) override {}
    void SetResourceHandler(Kvpf::IResourceHandler*) override {}
    void SetCoreHelperPS(IPrintCoreHelperPS*) override {}
    void SetCoreUI(IPrintCoreUI2*, OEMUIOBJ*) override {}
    void SetCoreHelperUni(IPrintCoreHelperUni*) override {}
    // The one setter in this group that is passed on, so a description set here is also what the
    // manager's GetDeviceDescription returns.
    void SetDeviceDescription(CDeviceDescription_PlugIn* d) override { manager_->SetDeviceDescription(d); }
    void SetPublicDevmode(DEVMODEW*) override {}
    void SetOemDevmode(OemPrivateDevmode*) override {}

    // From here on calls go straight to the manager and return its result unchanged, including
    // E_NOTIMPL for operations the model does not keep.
    HRESULT GetOptionString(const std::string& f, BYTE* b, DWORD* s) override { return manager_->GetOptionString(f, b, s); }
    HRESULT GetOptionW(const std::string& f, std::u16string& o) override { return manager_->GetOptionW(f, o); }
    HRESULT GetOptionInt(const std::string& f, std::int32_t& v) override { return manager_->GetOptionInt(f, v); }
    HRESULT GetOptionA(const std::string& f, std::string& o) override { return manager_->GetOptionA(f, o); }
    HRESULT GetOptionFromDevmode(const DEVMODEW* d, DWORD s, const char* f, const char** o) override
    {
        return manager_->GetOptionFromDevmode(d, s, f, o);
    }
    HRESULT SetOptions(DEVMODEW* d, DWORD s, BOOL r, const PRINT_FEATURE_OPTION* p, DWORD c, DWORD* w,
                       DWORD* st) override
    {
        return manager_->SetOptions(d, s, r, p, c, w, st);
    }
    HRESULT SetOptionString(const std::string& f, const BYTE* b, DWORD l) override
    {
        return manager_->SetOptionString(f, b, l);
    }
    HRESULT SetOptionW(const std::string& f, const std::u16string& o) override { return manager_->SetOptionW(f, o); }
    HRESULT SetOptionInt(const std::string& f, std::int32_t v) override { return manager_->SetOptionInt(f, v); }
    // Changes made through the data manager land in the manager's `options` and `changes`, so a
    // test checks one log whichever interface the code used.
    HRESULT SetOptionA(const std::string& f, const std::string& o) override { return manager_->SetOptionA(f, o); }
    HRESULT SetOptionPair(const PRINT_FEATURE_OPTION* p, DWORD* s) override { return manager_->SetOptionPair(p, s); }
    HRESULT SetOption(const char* f, const char* o, DWORD* s) override { return manager_->SetOption(f, o, s); }

    // The constraint-aware setters return false without asking the handler or changing the
    // manager, so neither `options` nor `changes` shows the attempt. Code under test that relies
    // on them can only be taken along its failure path here.
    bool ChangeOptionIntWithMessages(const std::string&, std::int32_t, Kvpf::ICstHandler*, HWND) override
    {
        return false;
    }
    bool ChangeOptionIntWithConstraints(const std::string&, std::int32_t, Kvpf::ICstHandler*,
                                        Kvpf::CCstMessageCreator*) override
    {
        return false;
    }
    bool ChangeOptionWithMessages(const std::string&, const std::string&, Kvpf::ICstHandler*, HWND) override
    {
        return false;
    }
    bool ChangeOptionWithConstraints(const std::string&, const std::string&, Kvpf::ICstHandler*,
                                     Kvpf::CCstMessageCreator*) override
    {
        return false;
    }
    bool TestOptionChange(const std::string&, const std::string&, Kvpf::ICstHandler*) override { return false; }

    HRESULT EnumFeaturesToVector(std::vector<std::string>& f) override { return manager_->EnumFeaturesToVector(f); }
    HRESULT EnumFeaturesToList(std::list<std::string>& f) override { return manager_->EnumFeaturesToList(f); }
    HRESULT EnumFeatures(const char* const** f, DWORD* c) override { return manager_->EnumFeatures(f, c); }
    HRESULT EnumOptionsToVector(const std::string& f, std::vector<std::string>& o, DWORD flag) override
    {
        return manager_->EnumOptionsToVector(f, o, flag);
    }
    HRESULT EnumOptionsToList(const std::string& f, std::list<std::string>& o, DWORD flag) override
    {
        return manager_->EnumOptionsToList(f, o, flag);
    }
    HRESULT GetGlobalAttributeString(const std::string& a, std::string& v) override
    {
        return manager_->GetGlobalAttributeString(a, v);
    }
    HRESULT GetGlobalAttribute(const char* a, DWORD* t, const BYTE** d, DWORD* s) override
    {
        return manager_->GetGlobalAttribute(a, t, d, s);
    }
    HRESULT OpenGlobalAttribute(const char* k, CDDAttribute& a) override { return manager_->OpenGlobalAttribute(k, a); }
    HRESULT GetFeatureAttributeList(const std::string& f, const std::string& a, std::vector<std::string>& v) override
    {
        return manager_->GetFeatureAttributeList(f, a, v);
    }
    HRESULT GetFeatureAttribute(const char* f, const char* a, DWORD* t, const BYTE** d, DWORD* s) override
    {
        return manager_->GetFeatureAttribute(f, a, t, d, s);
    }
    HRESULT GetOptionAttributeList(const std::string& f, const std::string& o, const std::string& a,
                                   std::vector<std::string>& v) override
    {
        return manager_->GetOptionAttributeList(f, o, a, v);
    }
    HRESULT GetOptionAttribute(const char* f, const char* o, const char* a, DWORD* t, const BYTE** d,
                               DWORD* s) override
    {
        return manager_->GetOptionAttribute(f, o, a, t, d, s);
    }
    bool IsPrinterPropertyA(const std::string& f) override { return manager_->IsPrinterPropertyA(f); }
    bool IsCoreMappedFeature(const std::string& f) override { return manager_->IsCoreMappedFeature(f); }
    // Returns the manager's own context, already pointed at its feature attributes by the call.
    Kvpf::CPrinterContext& Context() override { return manager_->Context(); }
    bool IsPrinterProperty(const char* f) override { return manager_->IsPrinterProperty(f); }
    int GetInputTypeA(const std::string& f) override { return manager_->GetInputTypeA(f); }
    int GetInputType(const char* f) override { return manager_->GetInputType(f); }
    DWORD GetOptionIndexA(const std::string& f, const std::string& o) override { return manager_->GetOptionIndexA(f, o); }
    DWORD GetOptionIndex(const char* f, const char* o) override { return manager_->GetOptionIndex(f, o); }
    bool GetFeatureDisplayNameW(const std::string& f, std::u16string& n) override
    {
        return manager_->GetFeatureDisplayNameW(f, n);
    }
    HRESULT GetFeatureDisplayName(const char* f, const BYTE** d) override { return manager_->GetFeatureDisplayName(f, d); }
    bool GetOptionDisplayNameW(const std::string& f, const std::string& o, std::u16string& n) override
    {
        return manager_->GetOptionDisplayNameW(f, o, n);
    }
    HRESULT GetOptionDisplayName(const char* f, const char* o, const BYTE** d) override
    {
        return manager_->GetOptionDisplayName(f, o, d);
    }
    std::unique_ptr<SettingsSnapshot> CreateSettingsSnapshot() override { return manager_->CreateSettingsSnapshot(); }
    // Restores through the manager, so each option that really differs is logged there as a
    // change.
    void ApplySettingsSnapshot(const SettingsSnapshot& s) override { manager_->ApplySettingsSnapshot(s); }
    HRESULT SaveSettings(HANDLE p, DWORD k) override { return manager_->SaveSettings(p, k); }
    HRESULT LoadSettings(HANDLE p, DWORD k, bool m, bool f) override { return manager_->LoadSettings(p, k, m, f); }
    void SetPrinterHandle(HANDLE p) override { manager_->SetPrinterHandle(p); }
    HANDLE GetPrinterHandle() override { return manager_->GetPrinterHandle(); }
    bool IsLoadedFromSettings() override { return manager_->IsLoadedFromSettings(); }
    HRESULT GetFontSubstitution(const WCHAR* t, const WCHAR** d) override { return manager_->GetFontSubstitution(t, d); }
    HRESULT SetFontSubstitution(const WCHAR* t, const WCHAR* d) override { return manager_->SetFontSubstitution(t, d); }
    DEVMODEW* GetPublicDevmode() override { return manager_->GetPublicDevmode(); }
    HRESULT EnumDeviceFonts(std::list<std::string>& f) override { return manager_->EnumDeviceFonts(f); }
    HRESULT GetDeviceFontSubstitution(const std::string& f, std::list<std::string>& l) override
    {
        return manager_->GetDeviceFontSubstitution(f, l);
    }
    HRESULT GetDeviceFontAttributeA(const std::string& f, const std::string& a, std::vector<std::string>& v) override
    {
        return manager_->GetDeviceFontAttributeA(f, a, v);
    }
    HRESULT GetDeviceFontAttribute(const char* f, const char* a, DWORD* t, const BYTE** d, DWORD* s) override
    {
        return manager_->GetDeviceFontAttribute(f, a, t, d, s);
    }

    // The resource and layout queries that return false leave their outputs untouched, so a caller
    // has to test the result before using a list or text.
    bool EnumResourceDllNames(std::list<std::string>&) override { return false; }
    bool LoadStringResource(const std::string&, std::u16string&) override { return false; }
    bool EnumTopLevels(const std::string&, std::list<std::string>&) override { return false; }
    bool EnumTabs(const std::string&, std::list<std::string>&) override { return false; }
    // Succeeds without adding anything: the caller sees a layout with no entries, not a failed
    // query.
    bool EnumLayoutUnique(const std::string&, std::list<std::string>&, bool) override { return true; }
    bool EnumLayout(const std::string&, std::list<std::string>&, bool) override { return true; }
    bool GetLayoutResource(const std::string&, const std::string&, std::u16string&, DWORD&) override { return false; }
    bool GetLayoutFeature(const std::string&, std::string&) override { return false; }
    bool EnumLayoutFeatures(const std::string&, std::vector<std::string>&) override { return false; }
    int GetLayoutTypeID(const std::string&) override { return 0; }
    std::string GetLayoutAttrID(const std::string&, const std::string&) override { return {}; }
    int GetLayoutLevel(const std::string&) override { return 0; }

    // Reports success and leaves the caller's record as it came in, so a fresh record reads as no
    // constrained features.
    bool CollectConstrainedFeatures(void*, DWORD, CCstFeaturesInfo&) override { return true; }
    bool CollectConstrainedOptions(void*, DWORD, const std::string&, CCstOptionsInfo&) override { return true; }
    // Returns true whether or not the selection is stored, so the record alone carries the answer.
    // For an unknown selection `result` is not reset; it reads as empty only if the caller passes
    // a new record, and one reused from an earlier check keeps the earlier content.
    bool CheckSelectionFlagged(void*, DWORD, const std::string& feature, const std::string& option,
                               CWhyCstInfo& result) override
    {
        auto found = flaggedChecks.find({feature, option});
        if (found != flaggedChecks.end()) result = found->second;
        return true;
    }
    bool EvaluateSwitchMap(void*, DWORD, const std::string&, const std::string&, CWhyCstInfo&) override
    {
        return true;
    }
    // Works like CheckSelectionFlagged but reads `resolutions`: a stored record overwrites the
    // caller's, and for other selections the caller's record stays as passed.
    bool CheckSelectionWithConstraints(void*, DWORD, const std::string& feature, const std::string& option,
                                       CFinalSolutionsInfo& solutions) override
    {
        auto found = resolutions.find({feature, option});
        if (found != resolutions.end()) solutions = found->second;
        return true;
    }
    bool RefreshConstrainedFeatures() override { return true; }
    std::int32_t CollectSolutions(const std::string&) override { return 0; }
    bool EvaluateMacro(const std::string&, const std::string&, std::list<std::string>&) override { return false; }

    // No module is loaded, so callers get a null handle, and the string lookups below return
    // false.
    HMODULE LoadResource(const std::u16string&, DWORD, LPCWSTR) override { return nullptr; }
    void SetStringDllName(const std::u16string&) override {}
    bool LoadDescriptionString(DWORD, std::u16string&) override { return false; }
    bool LookupDxdString(CDeviceDescription_PlugIn*, DWORD, std::u16string&) override { return false; }
    bool LoadString(const std::u16string&, DWORD, std::u16string&) override { return false; }

    // Gives out the same manager that the forwarding methods use, so code that goes around the
    // data manager still reads and changes the same maps.
    Kvpf::IDeviceModelMgr* GetDeviceModelMgr() override { return manager_; }
    // This and the next two getters return null, so only code that copes with an absent handler
    // can run over this data manager.
    Kvpf::ICstHandler* GetCstHandler() override { return nullptr; }
    Kvpf::ILayoutHandler* GetLayoutHandler() override { return nullptr; }
    Kvpf::IResourceHandler* GetResourceHandler() override { return nullptr; }

private:
    MapDeviceModelMgr* manager_;
};

// A data manager that also knows the display names of features and options.
class NamedMapDataMgr : public MapDataMgr {
public:
    using MapDataMgr::MapDataMgr;

    // Keyed by feature name and filled by the test; features without an entry have no display
    // name.
    std::map<std::string, std::u16string> featureNames;
    // The feature is part of the key, so an option such as "None" can carry a different name under
    // each feature.
    std::map<std::pair<std::string, std::string>, std::u16string> optionNames;

    // Answers from featureNames alone and does not ask the manager when there is no entry. On
    // false the caller's text is left unchanged, which lets a caller put a fallback in it
    // beforehand.
    bool GetFeatureDisplayNameW(const std::string& feature, std::u16string& name) override
    {
        auto found = featureNames.find(feature);
        if (found == featureNames.end()) return false;
        name = found->second;
        return true;
    }
    // Needs an entry for exactly this feature and option; a name stored for the feature alone does
    // not help. As above, a miss leaves the caller's text as it was.
    bool GetOptionDisplayNameW(const std::string& feature, const std::string& option, std::u16string& name) override
    {
        auto found = optionNames.find({feature, option});
        if (found == optionNames.end()) return false;
        name = found->second;
        return true;
    }
};

}  // namespace testsupport
