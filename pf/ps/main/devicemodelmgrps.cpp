/*
 * Keeps a print-time settings manager in step with the core driver's features. Both constructors
 * end in Load, which stops unless a device description is bound and Initialize succeeds, and then
 * loads the settings and fills the two maps. Writes from ApplySettingsList and ValidateSettings go
 * through SetOptionMapped, which follows printFeatureMap_ from a feature to its core feature.
 * Reads go through GetOptionA, which uses ppdKeywordMap_ for the way back from a core page size.
 * With empty maps, a set reaches the named feature alone and a core page size is answered
 * untranslated.
 */
#include "devicemodelmgrps.h"

#include <cstring>
#include <vector>

#include "dxd/dxdsingleton.h"

namespace Kvpf {

namespace {

constexpr DWORD kPrintTimeSettings = 4;
constexpr const char* kPrintFeatureMap = "*PrintFeatureMap:";

// The feature's name as the maps know it.
std::string Unprefixed(const std::string& feature)
{
    // Takes off one leading "%", so "%Resolution" becomes "Resolution"; the empty test guards the
    // look at the first character.
    return !feature.empty() && feature[0] == '%' ? feature.substr(1) : feature;
}

bool IsUnprefixedFeature(const std::string& feature)
{
    return feature == "PaperSize" || feature == "PageSize" || feature == "Resolution";
}

}  // namespace

CDeviceModelMgrPS::CDeviceModelMgrPS(CPrinterContext& context, HANDLE printer, IPrintCoreHelperPS* helper,
                                     DEVMODEW* publicDevmode, OemPrivateDevmode* privateDevmode)
    : ownPrinter_(printer)
{
    SetPrinterContext(&context);
    Bind(printer, helper, publicDevmode, privateDevmode);
    passwordKey_ = context.GetPasswordKey();
    // The key has to be set before Load reads the settings.
    SetPasswordKey(passwordKey_);
    Load(printer);
}

CDeviceModelMgrPS::CDeviceModelMgrPS(HANDLE printer, IPrintCoreHelperPS* helper, DEVMODEW* publicDevmode,
                                     OemPrivateDevmode* privateDevmode)
    : ownPrinter_(printer)
{
    Bind(printer, helper, publicDevmode, privateDevmode);
    DxdLoadInfo info;
    // Without a model, neither key nor description is set here, and Load then depends on what
    // GetDeviceDescription answers.
    if (const DxdModel* model = CDXDSingleton::GetInstance()->GetModel(printer, info)) {
        passwordKey_ = model->passwordKey;
        SetPasswordKey(passwordKey_);
        SetDeviceDescription(model->description.get());
    }
    Load(printer);
}

void CDeviceModelMgrPS::Bind(HANDLE printer, IPrintCoreHelperPS* helper, DEVMODEW* publicDevmode,
                             OemPrivateDevmode* privateDevmode)
{
    SetPrinterHandle(printer);
    // The rendering plug-in runs under the PostScript core only.
    SetCoreDriverKind(kCorePostScript);
    SetCoreHelperPS(helper);
    SetPublicDevmode(publicDevmode);
    SetOemDevmode(privateDevmode);
}

void CDeviceModelMgrPS::Load(HANDLE printer)
{
    if (GetDeviceDescription() == nullptr) return;
    if (FAILED(Initialize(0))) return;
    LoadSettings(printer, kPrintTimeSettings, false, false);
    BuildMaps();
}

CDeviceModelMgrPS::~CDeviceModelMgrPS()
{
    printFeatureMap_.clear();
    ppdKeywordMap_.clear();
}

void CDeviceModelMgrPS::BuildMaps()
{
    std::vector<std::string> features;
    if (SUCCEEDED(EnumFeaturesToVector(features))) {
        for (const std::string& feature : features) {
            std::vector<std::string> values;
            // Only S_OK with at least one value makes an entry, and the first value alone names
            // the core feature.
            if (GetFeatureAttributeList(feature, kPrintFeatureMap, values) == S_OK && !values.empty())
                printFeatureMap_[feature] = values.front();
        }
    }
    const CKeywordMap& map = GetContainer().KeywordMap();
    std::vector<std::string> options;
    // This map runs backwards, from core keyword to paper option. If options A and B both map to
    // keyword K, K reads back as A, because emplace does not replace an entry.
    if (SUCCEEDED(EnumOptionsToVector("PaperSize", options, 0))) {
        for (const std::string& option : options)
            if (const std::string* keyword = map.FindCoreOption("PaperSize", option))
                ppdKeywordMap_.emplace(*keyword, option);  // the first option of a keyword stays
    }
}

HRESULT CDeviceModelMgrPS::GetOptionA(const std::string& feature, std::string& option)
{
    if (feature != "PageSize" && feature != "PaperSize") return CDeviceModelMgr::GetOptionA(feature, option);
    // The base call is qualified so that it does not come back into this override; any success
    // code is answered as S_OK.
    if (SUCCEEDED(CDeviceModelMgr::GetOptionA(feature, option))) return S_OK;
    std::string region;
    const HRESULT hr = CDeviceModelMgr::GetOptionA("PageRegion", region);
    if (FAILED(hr)) return hr;
    const auto mapped = ppdKeywordMap_.find(region);
    // A region that no paper option maps to is returned as the core names it.
    option = mapped != ppdKeywordMap_.end() ? mapped->second : region;
    return hr;
}

HRESULT CDeviceModelMgrPS::SetOptionMapped(const std::string& feature, const std::string& option)
{
    const HRESULT hr = CDeviceModelMgr::SetOptionA(feature, option);
    // The map's keys are the names as enumerated, so "%Duplex" has to be looked up as "Duplex".
    const std::string name = Unprefixed(feature);
    const auto mapped = printFeatureMap_.find(name);
    if (mapped == printFeatureMap_.end()) return hr;

    const std::string* coreOption = GetContainer().KeywordMap().FindCoreOption(name, option);
    const std::string keyword = coreOption != nullptr ? *coreOption : option;
    // The tray table of the form decides the input slot: nothing to set.
    if (mapped->second == "dxdInputSlot" && keyword == "*UseFormTrayTable") return S_OK;
    // The base setter is used so that the core feature is not itself looked up in the map again.
    return CDeviceModelMgr::SetOptionA(mapped->second, keyword);
}

bool CDeviceModelMgrPS::ApplySettingsList(const CFinalSolutionsInfo& solutions)
{
    for (const CstEntry& item : solutions.GetItems()) {
        const std::string feature = IsUnprefixedFeature(item.feature) ? item.feature : "%" + item.feature;
        // The result is dropped, so a pair that cannot be set does not keep the later ones from
        // being applied.
        SetOptionMapped(feature, item.option);
    }
    return true;
}

HRESULT CDeviceModelMgrPS::ValidateSettings()
{
    for (const auto& [feature, coreFeature] : printFeatureMap_) {
        std::string option;
        // A feature with no readable option is skipped, while a failed set ends the loop. Features
        // earlier in the map's name order have then already been pushed and stay so.
        if (FAILED(GetOptionA(feature, option))) continue;
        if (FAILED(SetOptionMapped(feature, option))) return E_FAIL;
    }
    return S_OK;
}

HRESULT MakeFeatureOptionText(const char* feature, char* buffer, DWORD* length, const char* option)
{
    if (feature == nullptr || option == nullptr || length == nullptr) return E_INVALIDARG;
    const std::size_t featureLength = std::strlen(feature);
    const std::size_t optionLength = std::strlen(option);
    *length = static_cast<DWORD>(featureLength + optionLength);
    // Without a buffer only the length is answered. It leaves out the three NULs: "Resolution" and
    // "600dpi" give 10 + 6 = 16, while 19 bytes are written.
    if (buffer != nullptr) {
        std::memcpy(buffer, feature, featureLength + 1);
        std::memcpy(buffer + featureLength + 1, option, optionLength + 1);
        buffer[featureLength + optionLength + 2] = '\0';
    }
    return S_OK;
}

}  // namespace Kvpf
