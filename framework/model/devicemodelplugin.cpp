/*
 * Answers questions about a printer's features, options and device fonts from its device
 * description, and passes the reading and writing of chosen values on to a settings object. A
 * query by name first finds a node, then reads the text under one key of that node; text holding a
 * string-resource marker is replaced by a string loaded from a resource library. Answers given as
 * plain pointers are borrowed from the description, static data or this object's caches, while
 * those given as unique_ptr belong to the caller. Composed answers share one cache, where a
 * resolver runs on a miss and its block is stored before the pointer goes out.
 */
#include "devicemodelplugin.h"

#include <cstring>
#include <stdexcept>

#include "dxd/ddattribute.h"
#include "dxd/dxdaccess.h"
#include "printerdriversettings.h"
#include "resources/resourcedllname.h"
#include "resources/resourcehandler.h"
#include "support/convert.h"

namespace Kvpf {
namespace {

// Searched for with strstr, so the marker counts wherever it stands in a text, not just at its
// start.
constexpr const char* kStringReference = "RESDLL.StringRes.";
// Stands before, between and after the parts of a cache key; BuildResourceKey shows the layout.
constexpr const char* kCacheSeparator = "*%*";

// The fallback display name: a static wide text, type 6, size 16.
constexpr WCHAR kUnknown[] = u"unknown";
// Static storage for the two boolean answers: GetBoolAttribute hands out their addresses, so they
// must outlive the call.
constexpr BYTE kFalseByte = 0;
constexpr BYTE kTrueByte = 1;

// Only a may be null, and then nothing matches. Callers rely on this for keywords and texts that
// may be missing; b goes straight to strcmp and must be a real string.
bool Equals(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

// A fresh block holding the bytes.
std::unique_ptr<BYTE[]> CopyBlock(const void* bytes, std::size_t size)
{
    auto block = std::make_unique<BYTE[]>(size);
    std::memcpy(block.get(), bytes, size);
    return block;
}

// The size is in bytes and counts the terminator: "A4" gives (2 + 1) * 2 = 6. c_str() guarantees
// the terminator that the extra element copies.
std::unique_ptr<BYTE[]> WideBlock(const std::u16string& text, DWORD* size)
{
    const std::size_t bytes = (text.size() + 1) * sizeof(WCHAR);
    *size = static_cast<DWORD>(bytes);
    return CopyBlock(text.c_str(), bytes);
}

// The narrow counterpart, also counting the terminator: "A4" gives 3.
std::unique_ptr<BYTE[]> NarrowBlock(const std::string& text, DWORD* size)
{
    *size = static_cast<DWORD>(text.size() + 1);
    return CopyBlock(text.c_str(), text.size() + 1);
}

// Hands out the block's address without copying, so the block must have an owner that outlives the
// call. Only outType may be null; callers check data and size first.
void Answer(DWORD type, const BYTE* block, DWORD blockSize, DWORD* outType, const BYTE** data, DWORD* size)
{
    if (outType != nullptr) *outType = type;
    *data = block;
    *size = blockSize;
}

}  // namespace

CDeviceModel_PlugIn::CDeviceModel_PlugIn(CPrinterContext& context, OemPrivateDevmode* devmode, HANDLE printer,
                                         const PasswordKey& key)
    : description_(context.Description())
{
    // This must come before the lines below, since resources_ is built from the description's
    // directory. Throwing here means that no object with a null description_ exists, which is why
    // the methods use it unchecked.
    if (description_ == nullptr) throw std::invalid_argument("CDeviceModel_PlugIn");
    settings_ = std::make_unique<CPrinterDriverSettings>(context, printer, devmode, key);
    resources_ = std::make_unique<CResourceHandler>(description_->GetDirectory());
}

// For callers that have a description but no context: a context is made here and handed to the
// next constructor, which keeps it.
CDeviceModel_PlugIn::CDeviceModel_PlugIn(CDeviceDescription_PlugIn* description, OemPrivateDevmode* devmode,
                                         HANDLE printer, std::int32_t coreKind, const PasswordKey& key)
    : CDeviceModel_PlugIn(CPrinterContext::OfDescription(description, CoreKindOf(coreKind)), devmode, printer, key)
{
}

// The target constructor runs to its end before this body, so *own is still valid while settings_
// is built from it. If it throws, the parameter own frees the context.
CDeviceModel_PlugIn::CDeviceModel_PlugIn(std::unique_ptr<CPrinterContext> own, OemPrivateDevmode* devmode,
                                         HANDLE printer, const PasswordKey& key)
    : CDeviceModel_PlugIn(*own, devmode, printer, key)
{
    // Moving the pointer leaves the context at the same address, so a reference taken during
    // construction still points to it. Dropping this line would destroy the context when the
    // constructor returns.
    ownContext_ = std::move(own);
}

// Defined here, where CPrinterDriverSettings and CResourceHandler are complete types, as
// unique_ptr needs in order to delete them.
CDeviceModel_PlugIn::~CDeviceModel_PlugIn() = default;

// --- Features and options.

HRESULT CDeviceModel_PlugIn::EnumFeatureNodes(std::vector<DxdNodeHandle>& nodes)
{
    // A null parent is used for lookups at the global level. The result is S_OK whatever was
    // found, so callers have to look at nodes itself.
    description_->FindNode(nullptr, "*Feature:", nodes);
    return S_OK;
}

HRESULT CDeviceModel_PlugIn::EnumFeatures(const char* const** features, DWORD* count)
{
    if (features == nullptr || count == nullptr) return E_INVALIDARG;
    // Any failure code of the description is reduced to E_FAIL here and in EnumDeviceFonts;
    // EnumOptionsOfNode passes the original code on.
    return FAILED(description_->EnumChildValues(nullptr, features, count, "*Feature:", false)) ? E_FAIL : S_OK;
}

HRESULT CDeviceModel_PlugIn::EnumOptionsOfNode(const DxdNodeHandle& feature, const char* const** options,
                                               DWORD* count)
{
    // Null outputs give E_FAIL here but E_INVALIDARG in EnumFeatures and EnumDeviceFonts, so
    // callers should test with FAILED and not for one code.
    if (options == nullptr || count == nullptr) return E_FAIL;
    return description_->EnumChildValues(&feature, options, count, "*Option:", false);
}

HRESULT CDeviceModel_PlugIn::EnumOptions(const char* feature, const char* const** options, DWORD* count)
{
    DxdNodeHandle node;
    // An unknown feature and a null name both end as E_FAIL. The node found here is the parent
    // under which the options are listed.
    if (feature == nullptr || FAILED(description_->FindChild(nullptr, &node, "*Feature:", feature))) return E_FAIL;
    return EnumOptionsOfNode(node, options, count);
}

HRESULT CDeviceModel_PlugIn::EnumDeviceFonts(const char* const** fonts, DWORD* count)
{
    if (fonts == nullptr || count == nullptr) return E_INVALIDARG;
    return FAILED(description_->EnumChildValues(nullptr, fonts, count, "*DeviceFont:", false)) ? E_FAIL : S_OK;
}

// --- Values: all through the settings stores.

HRESULT CDeviceModel_PlugIn::GetOptionString(const char* feature, BYTE* buffer, DWORD* size)
{
    // buffer is not checked: a null one goes on to the settings store, together with *size.
    if (feature == nullptr || size == nullptr) return E_FAIL;
    return settings_->GetFeatureValueBinary(feature, buffer, *size);
}

HRESULT CDeviceModel_PlugIn::GetOption(const char* feature, const char** option)
{
    // The same query without a DEVMODE: null and size 0 are what the settings store receives in
    // its place.
    return GetOptionFromDevmode(nullptr, 0, feature, option);
}

HRESULT CDeviceModel_PlugIn::GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char* feature,
                                                  const char** option)
{
    if (feature == nullptr || option == nullptr) return E_FAIL;
    return settings_->GetFeatureValue(devmode, size, feature, option);
}

HRESULT CDeviceModel_PlugIn::SetOptionString(const char* feature, const BYTE* bytes, DWORD length)
{
    // Null bytes are refused only together with a length, so an empty value (null, 0) is still
    // passed on.
    if (feature == nullptr || (bytes == nullptr && length != 0)) return E_FAIL;
    return settings_->SetFeatureValueBinary(feature, bytes, length);
}

HRESULT CDeviceModel_PlugIn::SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* status)
{
    return SetOptionInDevmode(nullptr, 0, pair, status);
}

// Shared by SetOptionPair, which passes a null devmode, and SetOptions. The pair and both its
// strings must be set; whether the feature and option exist is left to the settings store.
HRESULT CDeviceModel_PlugIn::SetOptionInDevmode(DEVMODEW* devmode, DWORD size, const PRINT_FEATURE_OPTION* pair,
                                                DWORD* status)
{
    if (pair == nullptr || pair->pszFeature == nullptr || pair->pszOption == nullptr) return E_FAIL;
    HRESULT hr = settings_->SetFeatureValue(devmode, size, pair->pszFeature, pair->pszOption);
    // Written on success only: after a failure *status still holds what the caller put there.
    if (SUCCEEDED(hr) && status != nullptr) *status = 0;
    return hr;
}

HRESULT CDeviceModel_PlugIn::SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                        const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                        DWORD* status)
{
    if (resolveConflicts && count != 1) return E_FAIL;
    if (count == 0) return E_FAIL;
    HRESULT hr = SetOptionInDevmode(devmode, size, pairs, status);
    if (SUCCEEDED(hr) && written != nullptr) *written = 1;
    return hr;
}

HRESULT CDeviceModel_PlugIn::SaveSettings(HANDLE printer, DWORD kind)
{
    return settings_->Save(printer, kind) ? S_OK : E_FAIL;
}

// Returns nothing, so unlike with SaveSettings the caller gets no sign of a failed load.
void CDeviceModel_PlugIn::LoadSettings(HANDLE printer, DWORD kind) { settings_->Load(printer, kind); }

HRESULT CDeviceModel_PlugIn::SetOemDevmode(OemPrivateDevmode* devmode)
{
    settings_->AttachDevmode(devmode);
    return S_OK;
}

int CDeviceModel_PlugIn::QueryStoreState(int store, const char* feature)
{
    // A negative store must be stopped before the cast below, which would turn -1 into 4294967295.
    // A null feature gives the same answer, 3.
    if (store < 0 || feature == nullptr) return 3;
    return settings_->GetFeatureStateInStore(static_cast<DWORD>(store), feature);
}

// --- Attribute dispatch.

HRESULT CDeviceModel_PlugIn::GetGlobalAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size)
{
    if (attribute == nullptr || type == nullptr || data == nullptr || size == nullptr) return E_FAIL;
    // "ColorDevice" and "Product" are given bare and become the keys "*ColorDevice:" and
    // "*Product:". Other attributes are used as keys just as they come, so the caller must supply
    // the star and colon.
    if (Equals(attribute, "ColorDevice"))
        return GetBoolAttribute(nullptr, BuildAttributeKey(attribute).c_str(), type, data, size);
    if (Equals(attribute, "Product"))
        return GetTextAttribute(nullptr, BuildAttributeKey(attribute).c_str(), type, data, size);
    return GetResourceStringA(nullptr, attribute, type, data, size);
}

// Three attributes have their own rules; the rest are read as literal keys of the feature node.
// "DisplayName" ends in S_OK even when the feature has no name, because CachedName supplies one.
HRESULT CDeviceModel_PlugIn::GetFeatureAttributeOfNode(const DxdNodeHandle& feature, const char* attribute,
                                                       DWORD* type, const BYTE** data, DWORD* size)
{
    if (attribute == nullptr || type == nullptr || data == nullptr || size == nullptr) return E_FAIL;
    if (Equals(attribute, "DisplayName")) return GetFeatureDisplayName(feature, type, data, size);
    if (Equals(attribute, "DefaultOption")) return GetDefaultOptionAttribute(feature, type, data, size);
    if (Equals(attribute, "*Bitmap:")) return GetBitmapAttribute(feature, type, data, size);
    return GetResourceStringA(&feature, attribute, type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type,
                                                 const BYTE** data, DWORD* size)
{
    DxdNodeHandle node;
    // A failed lookup is reported as E_FAIL whatever the description returned, whereas
    // OpenFeatureAttribute passes the code through.
    if (FAILED(FindFeature(feature, node))) return E_FAIL;
    return GetFeatureAttributeOfNode(node, attribute, type, data, size);
}

// The order of the tests decides the answer: first the watermark list, then the display name, then
// the fixed paper values or the composed pictures, and last the plain key of the option node. An
// attribute that matches none of the special cases of its feature falls through to that last step.
HRESULT CDeviceModel_PlugIn::GetOptionAttributeOfNode(const DxdNodeHandle& feature, const char* option,
                                                      const char* attribute, DWORD* type, const BYTE** data,
                                                      DWORD* size)
{
    if (option == nullptr || attribute == nullptr || type == nullptr || data == nullptr || size == nullptr)
        return E_FAIL;
    // May be compared without a null check, since Equals takes a null first argument as no match.
    const char* keyword = FeatureKeyword(feature);
    // Tested before "DisplayName", so for this feature even that attribute goes through
    // GetOptionInfoOfNode and gets no fallback name.
    if (Equals(keyword, "WaterMarkDefaultList"))
        return GetOptionInfoOfNode(feature, option, attribute, type, data, size);
    if (Equals(attribute, "DisplayName")) return GetOptionDisplayName(feature, option, type, data, size);
    // Page sizes answer these attributes from constants, without looking the option up. Which ones
    // are fixed depends on the option: "ImageableArea" of "CustomPageSize" is fixed, while for
    // another page size it is read from the option node below.
    if (Equals(keyword, "PageSize")) {
        if (Equals(option, "CustomPageSize")) {
            if (Equals(attribute, "ImageableArea")) return GetImageableArea(keyword, option, type, data, size);
            if (Equals(attribute, "PaperDimension")) return GetPaperDimension(keyword, option, type, data, size);
        } else {
            if (Equals(attribute, "HWMargins")) return GetHWMargins(keyword, option, type, data, size);
            if (Equals(attribute, "MaxMediaHeight")) return GetMaxMediaHeight(keyword, option, type, data, size);
            if (Equals(attribute, "MaxMediaWidth")) return GetMaxMediaWidth(keyword, option, type, data, size);
        }
    } else {
        // Reached for features other than PageSize. The stored text is a reference that is turned
        // into "name=rest"; a "*Bitmap:" of a page size skips this and comes back as plain text.
        if (Equals(attribute, "*Bitmap:") || Equals(attribute, "*Icon:"))
            return GetIconAttribute(feature, option, attribute, type, data, size);
        if (Equals(attribute, "*rcRegisterNameID:")) return GetRegisterName(feature, option, type, data, size);
    }
    // Only here is the option required to exist. The display name, register name and fixed values
    // above succeed for an unknown option too.
    DxdNodeHandle node;
    HRESULT hr = FindOption(feature, option, node);
    if (FAILED(hr)) return hr;
    return GetResourceStringA(&node, attribute, type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetOptionAttribute(const char* feature, const char* option, const char* attribute,
                                                DWORD* type, const BYTE** data, DWORD* size)
{
    DxdNodeHandle node;
    if (FAILED(FindFeature(feature, node))) return E_FAIL;
    return GetOptionAttributeOfNode(node, option, attribute, type, data, size);
}

// Four keys are answered as wide text and the others as narrow text, so callers must look at type
// before reading data. The option is looked up before the cache is asked, so an unknown option
// fails at once.
HRESULT CDeviceModel_PlugIn::GetOptionInfoOfNode(const DxdNodeHandle& feature, const char* option,
                                                 const char* attribute, DWORD* type, const BYTE** data, DWORD* size)
{
    if (option == nullptr || attribute == nullptr || type == nullptr || data == nullptr || size == nullptr)
        return E_FAIL;
    DxdNodeHandle node;
    HRESULT hr = FindOption(feature, option, node);
    if (FAILED(hr)) return hr;
    if (Equals(attribute, "*Name:") || Equals(attribute, "*Text:") || Equals(attribute, "*Bitmap:") ||
        Equals(attribute, "*FontFaceName:")) {
        // GetResourceStringW makes a new block that someone must own. The cache takes it, which
        // lets this method hand out a plain pointer.
        return Cached(
            BuildResourceKey(FeatureKeyword(feature), option, attribute),
            [&](DWORD* t, std::unique_ptr<BYTE[]>& block, DWORD* s) {
                return GetResourceStringW(&node, attribute, t, block, s);
            },
            type, data, size);
    }
    return GetResourceStringA(&node, attribute, type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type,
                                                    const BYTE** data, DWORD* size)
{
    // type, data and size are not checked here because both paths below do it: data and size must
    // be set, type may be null.
    if (font == nullptr || attribute == nullptr) return E_FAIL;
    if (Equals(attribute, "DisplayName")) return GetDeviceFontDisplayName(font, type, data, size);
    DxdNodeHandle node;
    HRESULT hr = description_->FindChild(nullptr, &node, "*DeviceFont:", font);
    if (FAILED(hr)) return hr;
    return GetResourceStringA(&node, attribute, type, data, size);
}

// --- Accessors bound to a node.

HRESULT CDeviceModel_PlugIn::OpenAttribute(const DxdNodeHandle* node, const char* key, CDDAttribute& accessor)
{
    // Every Open method ends here. A null key gives E_FAIL and an empty one E_INVALIDARG. Unlike
    // the text getters, this binds the accessor to the node and does not follow string-resource
    // references.
    if (key == nullptr) return E_FAIL;
    if (key[0] == '\0') return E_INVALIDARG;
    DxdNodeHandle child;
    HRESULT hr = description_->FindChildByKey(node, &child, key, 0);
    if (FAILED(hr)) return hr;
    // Bound only once the child is found, so after a failure the accessor is as the caller left
    // it.
    accessor.Bind(description_, child);
    return hr;
}

HRESULT CDeviceModel_PlugIn::OpenGlobalAttribute(const char* key, CDDAttribute& accessor)
{
    return OpenAttribute(nullptr, key, accessor);
}

HRESULT CDeviceModel_PlugIn::OpenAttributeOfNode(const DxdNodeHandle& node, const char* key, CDDAttribute& accessor)
{
    return OpenAttribute(&node, key, accessor);
}

HRESULT CDeviceModel_PlugIn::OpenFeatureAttribute(const char* feature, const char* key, CDDAttribute& accessor)
{
    DxdNodeHandle node;
    HRESULT hr = FindFeature(feature, node);
    if (FAILED(hr)) return hr;
    return OpenAttribute(&node, key, accessor);
}

// Goes down two levels, from feature to option and from option to key, and returns the code of the
// first step that fails.
HRESULT CDeviceModel_PlugIn::OpenOptionAttributeOfNode(const DxdNodeHandle& feature, const char* option,
                                                       const char* key, CDDAttribute& accessor)
{
    DxdNodeHandle node;
    HRESULT hr = FindOption(feature, option, node);
    if (FAILED(hr)) return hr;
    return OpenAttribute(&node, key, accessor);
}

HRESULT CDeviceModel_PlugIn::OpenOptionAttribute(const char* feature, const char* option, const char* key,
                                                 CDDAttribute& accessor)
{
    DxdNodeHandle node;
    HRESULT hr = FindFeature(feature, node);
    if (FAILED(hr)) return hr;
    return OpenOptionAttributeOfNode(node, option, key, accessor);
}

HRESULT CDeviceModel_PlugIn::OpenDeviceFontAttribute(const char* font, const char* key, CDDAttribute& accessor)
{
    if (font == nullptr) return E_FAIL;
    DxdNodeHandle node;
    HRESULT hr = description_->FindChild(nullptr, &node, "*DeviceFont:", font);
    if (FAILED(hr)) return hr;
    return OpenAttribute(&node, key, accessor);
}

// --- Texts of nodes.

HRESULT CDeviceModel_PlugIn::GetNodeText(const char* key, const BYTE** data, DWORD* size)
{
    // The null type says that the caller does not need it; the text is still narrow and its size
    // counts the terminator.
    return GetResourceStringA(nullptr, key, nullptr, data, size);
}

// The caller owns the returned block. It is made anew on each call, because this path does not use
// the cache.
HRESULT CDeviceModel_PlugIn::GetNodeTextW(const DxdNodeHandle* node, const char* key, std::unique_ptr<BYTE[]>& data,
                                          DWORD* size)
{
    return GetResourceStringW(node, key, nullptr, data, size);
}

// The pointer is borrowed, from the description for plain text and from the cache for a resolved
// reference. The caller must not free it.
HRESULT CDeviceModel_PlugIn::GetNodeTextA(const DxdNodeHandle* node, const char* key, const BYTE** data, DWORD* size)
{
    return GetResourceStringA(node, key, nullptr, data, size);
}

HRESULT CDeviceModel_PlugIn::GetOptionTextW(const DxdNodeHandle& feature, const char* option, const char* key,
                                            std::unique_ptr<BYTE[]>& data, DWORD* size)
{
    DxdNodeHandle node;
    HRESULT hr = FindOption(feature, option, node);
    if (FAILED(hr)) return hr;
    return GetResourceStringW(&node, key, nullptr, data, size);
}

HRESULT CDeviceModel_PlugIn::GetOptionText(const DxdNodeHandle& feature, const char* option, const char* key,
                                           const BYTE** data, DWORD* size)
{
    DxdNodeHandle node;
    HRESULT hr = FindOption(feature, option, node);
    if (FAILED(hr)) return hr;
    return GetResourceStringA(&node, key, nullptr, data, size);
}

HRESULT CDeviceModel_PlugIn::GetFeatureOptionText(const char* feature, const char* option, const char* key,
                                                  const BYTE** data, DWORD* size)
{
    DxdNodeHandle node;
    HRESULT hr = FindFeature(feature, node);
    if (FAILED(hr)) return hr;
    return GetOptionText(node, option, key, data, size);
}

// Only the spellings "FALSE" and "False" answer 0; any other text, even an empty one, answers 1.
// The size is one byte.
HRESULT CDeviceModel_PlugIn::GetBoolAttribute(const DxdNodeHandle* node, const char* key, DWORD* type,
                                              const BYTE** data, DWORD* size)
{
    const BYTE* text = nullptr;
    DWORD length = 0;
    HRESULT hr = GetResourceStringA(node, key, nullptr, &text, &length);
    // The text was read into local variables, so null outputs have not been caught yet. With them
    // the lookup's own result is returned and nothing is written.
    if (FAILED(hr) || data == nullptr || size == nullptr) return hr;
    const char* value = reinterpret_cast<const char*>(text);
    const bool isFalse = Equals(value, "FALSE") || Equals(value, "False");
    Answer(kADT_BOOL, isFalse ? &kFalseByte : &kTrueByte, 1, type, data, size);
    return hr;
}

// Gives the text as binary data, without its terminator in the size: "ABC" is read with size 4 and
// answered with 3.
HRESULT CDeviceModel_PlugIn::GetTextAttribute(const DxdNodeHandle* node, const char* key, DWORD* type,
                                              const BYTE** data, DWORD* size)
{
    HRESULT hr = GetResourceStringA(node, key, nullptr, data, size);
    if (FAILED(hr) || size == nullptr) return hr;
    // Changes the caller's size only; a cached entry keeps its full size. The test keeps 0 from
    // wrapping round to the largest DWORD.
    if (*size > 0) --*size;
    if (type != nullptr) *type = kADT_BINARY;
    return hr;
}

HRESULT CDeviceModel_PlugIn::GetDefaultOptionAttribute(const DxdNodeHandle& feature, DWORD* type, const BYTE** data,
                                                       DWORD* size)
{
    // A feature without a readable default answers with the text found under its "*Option:" key
    // instead.
    HRESULT hr = GetResourceStringA(&feature, "*DefaultOption:", type, data, size);
    if (SUCCEEDED(hr)) return hr;
    return GetResourceStringA(&feature, "*Option:", type, data, size);
}

// --- Resource texts.

HRESULT CDeviceModel_PlugIn::GetResourceStringA(const DxdNodeHandle* node, const char* key, DWORD* type,
                                                const BYTE** data, DWORD* size)
{
    if (key == nullptr || data == nullptr || size == nullptr) return E_FAIL;
    const char* text = nullptr;
    const HRESULT hr = ReadKeyText(node, key, text);
    if (FAILED(hr)) return hr;
    // Describes the raw text, with its terminator: "A4" has size 3. These outputs are already
    // written when resolving a reference fails below, so callers must go by the result and not by
    // data.
    Answer(kADT_ASCII, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text) + 1), type, data,
           size);
    // Plain text ends here and never enters the cache, since the description already holds it.
    if (std::strstr(text, kStringReference) == nullptr) return S_OK;

    // A reference: the library's text, resolved once and kept under the
    // description's text.
    return Cached(
        text,
        [&](DWORD* t, std::unique_ptr<BYTE[]>& block, DWORD* s) {
            // Nodes with the same reference share one entry, because the key is the reference text
            // and not the node.
            std::u16string wide;
            if (!LoadResourceText(text, wide)) return E_FAIL;
            block = NarrowBlock(WideToUtf8(wide), s);
            *t = kADT_ASCII;
            return S_OK;
        },
        type, data, size);
}

// The wide counterpart of GetResourceStringA. It converts plain text as well as resolving
// references, and gives the caller a block of its own. On failure data, type and size stay
// untouched.
HRESULT CDeviceModel_PlugIn::GetResourceStringW(const DxdNodeHandle* node, const char* key, DWORD* type,
                                                std::unique_ptr<BYTE[]>& data, DWORD* size)
{
    if (key == nullptr || size == nullptr) return E_FAIL;
    const char* text = nullptr;
    const HRESULT hr = ReadKeyText(node, key, text);
    if (FAILED(hr)) return hr;
    std::u16string wide;
    if (std::strstr(text, kStringReference) != nullptr) {
        if (!LoadResourceText(text, wide)) return E_FAIL;
    } else {
        wide = Utf8ToWide(text);
    }
    data = WideBlock(wide, size);
    if (type != nullptr) *type = kADT_UNICODE;
    return S_OK;
}

// The one place where both resource readers fetch their text. Success guarantees a non-null text,
// which strlen and strstr in the callers depend on. The text belongs to the description, and its
// length is dropped because callers read up to the terminator.
HRESULT CDeviceModel_PlugIn::ReadKeyText(const DxdNodeHandle* node, const char* key, const char*& text)
{
    if (key == nullptr) return E_FAIL;
    if (key[0] == '\0') return E_INVALIDARG;
    DxdNodeHandle child;
    HRESULT hr = description_->FindChildByKey(node, &child, key, 0);
    if (FAILED(hr)) return hr;
    DWORD length = 0;
    hr = description_->GetNodeValue(&child, &text, &length);
    if (FAILED(hr)) return hr;
    return text == nullptr ? E_FAIL : S_OK;
}

// The reference yields an option and a number; the option leads to the library file and the number
// is the string's id in it. id is set only when both steps succeed.
bool CDeviceModel_PlugIn::ResolveResourceString(const char* text, std::u16string& library, DWORD& id)
{
    std::string option;
    std::uint32_t number = 0;
    if (!SplitResourceReference(text, option, number)) return false;
    CDXDAccess access(description_);
    if (!GetResourceDllFileOfOption(access, option, library)) return false;
    id = number;
    return true;
}

bool CDeviceModel_PlugIn::LoadResourceText(const char* text, std::u16string& wide)
{
    // An unresolved reference has no library and no id to ask for: it fails
    // here rather than asking the libraries for an id that was never set.
    std::u16string library;
    DWORD id = 0;
    if (!ResolveResourceString(text, library, id)) return false;
    return resources_->LoadString(library, id, wide);
}

// --- Kept answers.

template <class Resolve>
HRESULT CDeviceModel_PlugIn::Cached(const std::string& key, Resolve&& resolve, DWORD* type, const BYTE** data,
                                    DWORD* size)
{
    // On a hit the kept block is answered without running resolve. On a miss resolve fills a
    // block, which is stored under key. A failure is not stored, so the next call tries again.
    if (data == nullptr || size == nullptr) return E_FAIL;
    DWORD keptType = 0;
    const BYTE* kept = nullptr;
    std::int32_t keptSize = 0;
    if (cache_.GetData(key, keptType, kept, keptSize)) {
        Answer(keptType, kept, static_cast<DWORD>(keptSize), type, data, size);
        return S_OK;
    }
    DWORD newType = 0, newSize = 0;
    std::unique_ptr<BYTE[]> block;
    // resolve writes to local variables, so a failure leaves the caller's outputs alone. It may
    // enter Cached again, as the pictures do through ResolvePicture, so nothing from the lookup
    // above is used after this point.
    HRESULT hr = resolve(&newType, block, &newSize);
    // A resolver that reports success without a block counts as failed, so no null block is
    // stored.
    if (FAILED(hr) || block == nullptr) return FAILED(hr) ? hr : E_FAIL;
    // Taken before the move, which leaves block empty. The bytes themselves do not move, so the
    // pointer is good for as long as the cache keeps the block.
    const BYTE* stored = block.get();
    cache_.SetData(key, newType, std::move(block), static_cast<std::int32_t>(newSize));
    Answer(newType, stored, newSize, type, data, size);
    return hr;
}

// Like Cached, but a failed resolve is answered with fallbackText and S_OK, so the result code
// does not tell a real name from a substitute. The fallback is not stored: the next call tries the
// real name again.
template <class Resolve, class Fallback>
HRESULT CDeviceModel_PlugIn::CachedName(const std::string& key, Resolve&& resolve, Fallback&& fallbackText,
                                        DWORD* type, const BYTE** data, DWORD* size)
{
    if (data == nullptr || size == nullptr) return E_FAIL;
    if (SUCCEEDED(Cached(key, resolve, type, data, size))) return S_OK;
    // Called only when no name was found. The text is handed out uncopied, so it must live on
    // after this call, as the static kUnknown and the texts in displayTexts_ do.
    const WCHAR* fallback = fallbackText();
    // In bytes with the terminator: "unknown" gives (7 + 1) * 2 = 16.
    const DWORD bytes = static_cast<DWORD>((std::char_traits<WCHAR>::length(fallback) + 1) * sizeof(WCHAR));
    Answer(kADT_UNICODE, reinterpret_cast<const BYTE*>(fallback), bytes, type, data, size);
    return S_OK;
}

HRESULT CDeviceModel_PlugIn::GetFeatureDisplayName(const DxdNodeHandle& feature, DWORD* type, const BYTE** data,
                                                   DWORD* size)
{
    return CachedName(
        BuildResourceKey(FeatureKeyword(feature), nullptr, "DisplayName"),
        [&](DWORD* t, std::unique_ptr<BYTE[]>& block, DWORD* s) { return GetFeatureNameResource(feature, t, block, s); },
        [] { return kUnknown; }, type, data, size);
}

// Tries the option's own name first, then for an Integer feature the option keyword, and last
// "unknown". An option "25" without a name is shown as "25" under an Integer feature and as
// "unknown" under another.
HRESULT CDeviceModel_PlugIn::GetOptionDisplayName(const DxdNodeHandle& feature, const char* option, DWORD* type,
                                                  const BYTE** data, DWORD* size)
{
    if (option == nullptr) return E_FAIL;
    return CachedName(
        BuildResourceKey(FeatureKeyword(feature), option, "DisplayName"),
        [&](DWORD* t, std::unique_ptr<BYTE[]>& block, DWORD* s) {
            return GetOptionNameResource(feature, option, t, block, s);
        },
        [&] {
            // An Integer feature's options are numbers: without a name of
            // their own they show their keyword.
            DWORD inputType = 0, inputSize = 0;
            const BYTE* input = nullptr;
            // Uses its own variables, so the caller's outputs are written once, by CachedName. The
            // comparison with "Integer" is exact and case counts.
            if (GetFeatureAttributeOfNode(feature, "*InputType:", &inputType, &input, &inputSize) == S_OK &&
                Equals(reinterpret_cast<const char*>(input), "Integer")) {
                if (const WCHAR* keyword = FindDisplayString(option)) return keyword;
            }
            return kUnknown;
        },
        type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetRegisterName(const DxdNodeHandle& feature, const char* option, DWORD* type,
                                             const BYTE** data, DWORD* size)
{
    if (option == nullptr) return E_FAIL;
    return CachedName(
        BuildResourceKey(FeatureKeyword(feature), option, "*rcRegisterNameID:"),
        [&](DWORD* t, std::unique_ptr<BYTE[]>& block, DWORD* s) {
            return GetRegisterNameResource(feature, option, t, block, s);
        },
        [] { return kUnknown; }, type, data, size);
}

// Has no fallback: a feature without a usable picture reference returns the failure to the caller.
HRESULT CDeviceModel_PlugIn::GetBitmapAttribute(const DxdNodeHandle& feature, DWORD* type, const BYTE** data,
                                                DWORD* size)
{
    return Cached(
        BuildResourceKey(FeatureKeyword(feature), nullptr, "*Bitmap:"),
        [&](DWORD* t, std::unique_ptr<BYTE[]>& block, DWORD* s) { return GetBitmapResource(feature, t, block, s); },
        type, data, size);
}

// The attribute is part of the key, so "*Bitmap:" and "*Icon:" of one option are kept as separate
// entries.
HRESULT CDeviceModel_PlugIn::GetIconAttribute(const DxdNodeHandle& feature, const char* option, const char* attribute,
                                              DWORD* type, const BYTE** data, DWORD* size)
{
    if (option == nullptr || attribute == nullptr) return E_FAIL;
    return Cached(
        BuildResourceKey(FeatureKeyword(feature), option, attribute),
        [&](DWORD* t, std::unique_ptr<BYTE[]>& block, DWORD* s) {
            return GetNameResource(feature, option, attribute, t, block, s);
        },
        type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetDeviceFontDisplayName(const char* font, DWORD* type, const BYTE** data, DWORD* size)
{
    if (font == nullptr) return E_FAIL;
    // A device font may share its keyword with a feature; its name is kept
    // apart so that neither answers with the other's.
    return CachedName(
        std::string("*DeviceFont:").append(BuildResourceKey(font, nullptr, "DisplayName")),
        [&](DWORD* t, std::unique_ptr<BYTE[]>& block, DWORD* s) { return GetDeviceFontName(font, t, block, s); },
        [] { return kUnknown; }, type, data, size);
}

// Serves the constant paper answers. feature and option only form the cache key and do not affect
// the values. Once a key is stored its block is reused, so one key must always come with the same
// values.
HRESULT CDeviceModel_PlugIn::FixedPaperAnswer(const char* feature, const char* option, const char* attribute,
                                              DWORD fixedType, const std::vector<std::int32_t>& values, DWORD* type,
                                              const BYTE** data, DWORD* size)
{
    return Cached(
        BuildResourceKey(feature, option, attribute),
        [&](DWORD* t, std::unique_ptr<BYTE[]>& block, DWORD* s) {
            *s = static_cast<DWORD>(values.size() * sizeof(std::int32_t));
            block = std::make_unique<BYTE[]>(*s);
            for (std::size_t i = 0; i < values.size(); ++i) {
                const auto value = static_cast<std::uint32_t>(values[i]);
                // Stores the lowest byte first, whatever the machine's own order: 210000 is
                // 0x00033450 and becomes 50 34 03 00. The cast to unsigned above keeps the shift
                // well defined for negative values too.
                for (std::size_t b = 0; b < 4; ++b) block[i * 4 + b] = static_cast<BYTE>(value >> (8 * b));
            }
            *t = fixedType;
            return S_OK;
        },
        type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetImageableArea(const char* feature, const char* option, DWORD* type, const BYTE** data,
                                              DWORD* size)
{
    // Four values make a block of 4 * 4 = 16 bytes.
    return FixedPaperAnswer(feature, option, "ImageableArea", kADT_RECT, {0, 0, 210000, 297000}, type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetPaperDimension(const char* feature, const char* option, DWORD* type,
                                               const BYTE** data, DWORD* size)
{
    // Two values make a block of 8 bytes.
    return FixedPaperAnswer(feature, option, "PaperDimension", kADT_SIZE, {210000, 297000}, type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetHWMargins(const char* feature, const char* option, DWORD* type, const BYTE** data,
                                          DWORD* size)
{
    return FixedPaperAnswer(feature, option, "HWMargins", kADT_RECT, {0, 0, 210000, 297000}, type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetMaxMediaHeight(const char* feature, const char* option, DWORD* type,
                                               const BYTE** data, DWORD* size)
{
    // A single value, so the block is 4 bytes.
    return FixedPaperAnswer(feature, option, "MaxMediaHeight", kADT_DWORD, {1116000}, type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetMaxMediaWidth(const char* feature, const char* option, DWORD* type,
                                              const BYTE** data, DWORD* size)
{
    return FixedPaperAnswer(feature, option, "MaxMediaWidth", kADT_DWORD, {840000}, type, data, size);
}

// --- Resolvers.

HRESULT CDeviceModel_PlugIn::GetFeatureNameResource(const DxdNodeHandle& feature, DWORD* type,
                                                    std::unique_ptr<BYTE[]>& data, DWORD* size)
{
    return FAILED(ReadNameText(feature, type, data, size)) ? E_FAIL : S_OK;
}

HRESULT CDeviceModel_PlugIn::GetOptionNameResource(const DxdNodeHandle& feature, const char* option, DWORD* type,
                                                   std::unique_ptr<BYTE[]>& data, DWORD* size)
{
    DxdNodeHandle node;
    const HRESULT hr = FindOption(feature, option, node);
    if (FAILED(hr)) return hr;
    // Works on the option's node, where GetFeatureNameResource passes the feature's node to the
    // same reader.
    return ReadNameText(node, type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetRegisterNameResource(const DxdNodeHandle& feature, const char* option, DWORD* type,
                                                     std::unique_ptr<BYTE[]>& data, DWORD* size)
{
    HRESULT hr = GetOptionTextW(feature, option, "*rcRegisterNameID:", data, size);
    if (FAILED(hr)) return hr;
    // GetOptionTextW has no type output, so the type is set here; the text it returns is wide.
    if (type != nullptr) *type = kADT_UNICODE;
    return hr;
}

namespace {

// "FEATURE.OPTION.REST" -> the three parts; false with fewer than two dots.
bool SplitPictureReference(const char* text, std::string& feature, std::string& option, std::string& rest)
{
    const std::string value = text;
    const std::size_t first = value.find('.');
    if (first == std::string::npos) return false;
    const std::size_t second = value.find('.', first + 1);
    if (second == std::string::npos) return false;
    feature = value.substr(0, first);
    // For "Pics.Lib.tray.bmp" the dots are at 4 and 8, so the option starts at 5 and has 8 - 4 - 1
    // = 3 characters: "Lib". The rest starts at 9 and keeps its own dot: "tray.bmp".
    option = value.substr(first + 1, second - first - 1);
    rest = value.substr(second + 1);
    return true;
}

}  // namespace

// Success of GetNodeTextA means a non-null text, which ResolvePicture needs because the splitter
// builds a string from it.
HRESULT CDeviceModel_PlugIn::GetBitmapResource(const DxdNodeHandle& feature, DWORD* type,
                                               std::unique_ptr<BYTE[]>& data, DWORD* size)
{
    const BYTE* text = nullptr;
    DWORD length = 0;
    if (FAILED(GetNodeTextA(&feature, "*Bitmap:", &text, &length))) return E_FAIL;
    return ResolvePicture(reinterpret_cast<const char*>(text), type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetNameResource(const DxdNodeHandle& feature, const char* option, const char* attribute,
                                             DWORD* type, std::unique_ptr<BYTE[]>& data, DWORD* size)
{
    const BYTE* text = nullptr;
    DWORD length = 0;
    if (FAILED(GetOptionText(feature, option, attribute, &text, &length))) return E_FAIL;
    return ResolvePicture(reinterpret_cast<const char*>(text), type, data, size);
}

// Replaces the first two parts of a reference by the "*Name:" text of the option they point to. If
// option "Lib" of feature "Pics" has the name "x.dll", "Pics.Lib.tray.bmp" becomes
// "x.dll=tray.bmp" with size 15. Fewer than two dots, or a name that can't be read, gives E_FAIL.
HRESULT CDeviceModel_PlugIn::ResolvePicture(const char* reference, DWORD* type, std::unique_ptr<BYTE[]>& data,
                                            DWORD* size)
{
    std::string pictureFeature, pictureOption, rest;
    if (!SplitPictureReference(reference, pictureFeature, pictureOption, rest)) return E_FAIL;
    const BYTE* name = nullptr;
    DWORD nameSize = 0;
    if (FAILED(GetFeatureOptionText(pictureFeature.c_str(), pictureOption.c_str(), "*Name:", &name, &nameSize)))
        return E_FAIL;
    // name is borrowed, so it is copied into the new string; the resulting block belongs to the
    // caller, which is the cache in the paths above.
    data = NarrowBlock(std::string(reinterpret_cast<const char*>(name)) + "=" + rest, size);
    if (type != nullptr) *type = kADT_ASCII;
    return S_OK;
}

HRESULT CDeviceModel_PlugIn::GetDeviceFontTextW(const char* font, const char* key, std::unique_ptr<BYTE[]>& data,
                                                DWORD* size)
{
    if (font == nullptr) return E_FAIL;
    DxdNodeHandle node;
    HRESULT hr = description_->FindChild(nullptr, &node, "*DeviceFont:", font);
    if (FAILED(hr)) return hr;
    return GetResourceStringW(&node, key, nullptr, data, size);
}

HRESULT CDeviceModel_PlugIn::GetDeviceFontName(const char* font, DWORD* type, std::unique_ptr<BYTE[]>& data,
                                               DWORD* size)
{
    if (font == nullptr) return E_FAIL;
    DxdNodeHandle node;
    const HRESULT hr = description_->FindChild(nullptr, &node, "*DeviceFont:", font);
    if (FAILED(hr)) return hr;
    return ReadNameText(node, type, data, size);
}

// The order gives "*rcNameID:" precedence over "*Name:". The second is also tried when the first
// exists but its string can't be loaded, since GetResourceStringW fails in that case as well.
HRESULT CDeviceModel_PlugIn::ReadNameText(const DxdNodeHandle& node, DWORD* type, std::unique_ptr<BYTE[]>& data,
                                          DWORD* size)
{
    HRESULT hr = GetResourceStringW(&node, "*rcNameID:", type, data, size);
    if (FAILED(hr)) hr = GetResourceStringW(&node, "*Name:", type, data, size);
    return hr;
}

// --- Keys and small helpers.

std::string CDeviceModel_PlugIn::BuildAttributeKey(const char* name)
{
    // A null name gives an empty key, which ReadKeyText then refuses with E_INVALIDARG.
    if (name == nullptr) return std::string();
    return std::string("*") + name + ":";
}

// A missing part keeps its place, so a feature's key differs from an option's: "PageSize", null,
// "DisplayName" gives "*%*PageSize*%**%*DisplayName*%*". Null and empty parts give the same key.
std::string CDeviceModel_PlugIn::BuildResourceKey(const char* feature, const char* option, const char* attribute)
{
    std::string key = kCacheSeparator;
    for (const char* part : {feature, option, attribute}) {
        if (part != nullptr) key += part;
        key += kCacheSeparator;
    }
    return key;
}

// Returns wide text owned by displayTexts_ and not by the caller. This lets GetOptionDisplayName
// hand the pointer out without a block of its own.
const WCHAR* CDeviceModel_PlugIn::FindDisplayString(const char* text)
{
    if (text == nullptr) return nullptr;
    const std::u16string* kept = displayTexts_.Get(text, [](const std::string& t) { return Utf8ToWide(t); });
    return kept == nullptr ? nullptr : kept->c_str();
}

// Looks among the features at the global level. Code that starts from a feature name comes through
// here, apart from EnumOptions, which makes the same lookup itself.
HRESULT CDeviceModel_PlugIn::FindFeature(const char* feature, DxdNodeHandle& node)
{
    if (feature == nullptr) return E_FAIL;
    return description_->FindChild(nullptr, &node, "*Feature:", feature);
}

// Searches below the given feature only, so the same option name under another feature is a
// different node.
HRESULT CDeviceModel_PlugIn::FindOption(const DxdNodeHandle& feature, const char* option, DxdNodeHandle& node)
{
    if (option == nullptr) return E_FAIL;
    return description_->FindChild(&feature, &node, "*Option:", option);
}

// The pointer is borrowed from the description. Callers pass it on to Equals and BuildResourceKey,
// which both accept null.
const char* CDeviceModel_PlugIn::FeatureKeyword(const DxdNodeHandle& feature)
{
    return description_->GetValueText(&feature);
}

}  // namespace Kvpf
