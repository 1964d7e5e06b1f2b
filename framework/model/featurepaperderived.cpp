/*
 * Answers for the paper features that lean on "PaperSize": the output paper, the limits of a
 * custom page, the paper of each margins entry and the watermark preview paper. The three that
 * offer a list build it from the manager's "PaperSize" enumerations, thin it out by constraint
 * macros or the custom range, and pass most attribute questions back to "PaperSize". Their lists
 * live in options_, so an array handed out holds until the next enumeration. The output paper
 * stores a form's name checksum beside the choice and compares it on each later query, while a
 * margins entry stores a number that has to be turned back into an option. RegisterPaperFeatures
 * ties the keywords to these classes.
 */
#include "featurepaperderived.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "target.h"
#include "dxd/devicedescription.h"
#include "featurefactory.h"
#include "idevicemodelmgr.h"
#include "resources/resourcehandler.h"
#include "routines/queryroutines.h"
#include "support/convert.h"
#include "win/littleendian.h"

namespace Kvpf {
namespace {

// Enumerations and queries hand out these pointers themselves, which is sound because literals
// last as long as the program.
constexpr const char* kSameAsPaperSize = "SameAsPaperSize";
constexpr const char* kNotDefined = "NotDefined";

// The checksum of a text (a form's name among them) over its UTF-16
// characters, low byte first, as the name's attribute answer holds them.
std::uint16_t Crc16OfWide(const std::u16string& text)
{
    std::vector<BYTE> bytes;
    bytes.reserve(2 * text.size());
    for (const char16_t c : text) win::AppendLe16(bytes, c);
    return ComputeCrc16(bytes.data(), bytes.size());
}
constexpr DWORD kIdsSameAsPaperSize = 23052;
constexpr DWORD kIdsNotDefined = 35409;

// A null pointer equals nothing, not even another null, so callers can pass optional arguments
// straight in.
bool Equals(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// Evaluates a constraint macro over the manager's description.
bool EvaluateMacro(IDeviceModelMgr* manager, const char* macro, const char* feature, std::vector<std::string>& out)
{
    return EvaluateCstExpression(manager->GetDeviceDescription(), manager, macro, feature, out);
}

// Compares by content, not by pointer, since std::string does the comparing; for the same reason
// no option in the list may be null. The order of the options that stay is kept.
void RemoveListed(std::vector<const char*>& options, const std::vector<std::string>& listed)
{
    std::erase_if(options, [&](const char* option) {
        return std::find(listed.begin(), listed.end(), option) != listed.end();
    });
}

// A description text by id, read once into `text`.
const std::u16string& DescriptionText(IDeviceModelMgr* manager, DWORD id, std::u16string& text)
{
    // A text that could not be found stays empty and is looked up again on the next call. The
    // caller owns the string, so the reference returned is good for as long as the caller's member
    // is.
    if (text.empty()) {
        if (CDeviceDescription_PlugIn* description = manager->GetDeviceDescription()) {
            CResourceHandler resources(description->GetDirectory());
            resources.LookupDxdString(description, id, text);
        }
    }
    return text;
}

// "PaperSize"'s answer for the option, with "DisplayName" asked as the
// name without devmode emulation's form names.
HRESULT PaperSizeAttribute(IDeviceModelMgr* manager, const char* option, const char* attribute, DWORD* type,
                           const BYTE** data, DWORD* size)
{
    if (Equals(attribute, "DisplayName")) attribute = "DisplayNameBase";
    return manager->GetOptionAttribute("PaperSize", option, attribute, type, data, size);
}

// The forms of a "PaperSize" enumeration whose size lies within the custom
// range; E_FAIL when the enumeration or the range cannot be read.
HRESULT AppendFormsInRange(IDeviceModelMgr* manager, DWORD flags, std::vector<const char*>& options)
{
    const char* const* forms = nullptr;
    DWORD count = 0;
    // Both failures come before the first push_back, so on E_FAIL the caller's list is as it was.
    // On success the forms are added behind what the list already holds.
    if (FAILED(manager->EnumOptions("PaperSize", &forms, &count, flags))) return E_FAIL;
    CustomSizeRange range;
    if (!GetCustomSizeRange(*manager, range)) return E_FAIL;
    for (DWORD i = 0; forms != nullptr && i < count; ++i) {
        DWORD type = 0, size = 0;
        const BYTE* data = nullptr;
        // A form whose size cannot be read is passed over and does not fail the whole list. Eight
        // bytes are needed: two 32-bit numbers, width and then length.
        if (FAILED(manager->GetOptionAttribute("PaperSize", forms[i], "PaperDimension", &type, &data, &size)) ||
            data == nullptr || size < 8)
            continue;
        std::int32_t dimension[2] = {};
        std::memcpy(dimension, data, 8);
        if (range.Holds(dimension[0], dimension[1])) options.push_back(forms[i]);
    }
    return S_OK;
}

// The fixed sizes of "PaperSize" without its hide macro.
HRESULT AppendFixedSizes(IDeviceModelMgr* manager, std::vector<const char*>& options)
{
    const char* const* fixed = nullptr;
    DWORD count = 0;
    // The hide macro of "PaperSize" is left out because the features here apply the macro of their
    // own keyword afterwards, or, in the margins query, want hidden sizes as well.
    if (FAILED(manager->EnumOptions("PaperSize", &fixed, &count, kPaperFixed | kPaperNoHideMacro))) return E_FAIL;
    if (fixed != nullptr) options.insert(options.end(), fixed, fixed + count);
    return S_OK;
}

}  // namespace

// --- Output paper size.

HRESULT CFeature_OutputPaperSize::GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data,
                                                         DWORD* size)
{
    if (Equals(attribute, "DefaultOption")) {
        std::vector<std::string> listed;
        // The description decides through this macro whether "SameAsPaperSize" is the default;
        // when the macro fails or does not list it, the common paper default applies.
        if (EvaluateMacro(Manager(), "@CM_OutputPaperSize", "", listed) &&
            std::find(listed.begin(), listed.end(), kSameAsPaperSize) != listed.end()) {
            if (type != nullptr) *type = kADT_ASCII;
            if (data != nullptr) *data = reinterpret_cast<const BYTE*>(kSameAsPaperSize);
            // The 15 letters and the terminating zero.
            if (size != nullptr) *size = 16;
            return S_OK;
        }
    }
    return CFeature_PaperSize_Common::GetFeatureAttributeRaw(attribute, type, data, size);
}

// The order of steps matters: the macros run while the list holds only "SameAsPaperSize" and the
// fixed sizes, and the forms are added last, so these removals do not touch forms. The output
// arguments are filled even when a step fails, and the caller then gets the list as far as it was
// built along with the failing code.
HRESULT CFeature_OutputPaperSize::EnumOptions(const char* const** options, DWORD* count, DWORD /*flags*/)
{
    if (options == nullptr || count == nullptr) return E_INVALIDARG;
    options_.clear();
    options_.push_back(kSameAsPaperSize);
    HRESULT hr = AppendFixedSizes(Manager(), options_);
    if (SUCCEEDED(hr)) {
        std::vector<std::string> cannotOutput;
        if (EvaluateMacro(Manager(), "@CM_PaperSize_Fixed_CannotOutput", "PaperSize", cannotOutput))
            RemoveListed(options_, cannotOutput);
        EvaluateMacroOption(GetKeyword(), options_);
        hr = AppendFormsInRange(Manager(), kPaperCommonForms | kPaperLocalForms, options_);
    }
    *options = options_.data();
    *count = static_cast<DWORD>(options_.size());
    return hr;
}

// Zero means that the option has no form name. QueryOption compares this with the stored checksum,
// so a form whose name can no longer be found counts as changed.
std::uint16_t CFeature_OutputPaperSize::FormNameCrc(const char* option)
{
    const std::optional<std::u16string> name = option != nullptr ? PaperFormName(*Manager(), option, GetKeyword())
                                                                  : std::nullopt;
    if (!name) return 0;
    return Crc16OfWide(*name);
}

HRESULT CFeature_OutputPaperSize::QueryOption(const char** option)
{
    IDeviceModelMgr* manager = Manager();
    std::vector<std::string> inherit;
    // A choice made under the feature named first in "*InheritFrom:" is moved here once. Setting
    // the source to "INITIAL" afterwards marks it as taken; without that each query would
    // overwrite a newer choice made under this keyword.
    if (SUCCEEDED(manager->GetFeatureAttributeList(GetKeyword(), "*InheritFrom:", inherit)) && !inherit.empty()) {
        std::string value;
        if (SUCCEEDED(manager->GetOptionA(inherit.front(), value)) && value != "INITIAL") {
            manager->SetOptionA(GetKeyword(), value);
            manager->SetOptionA(inherit.front(), "INITIAL");
        }
    }
    const char* value = nullptr;
    HRESULT hr = CFeature_PlugIn::QueryOption(&value);
    if (FAILED(hr)) return hr;
    // In initialize mode 0 a stored option starting with "KVL_" is shown as "SpecifySize", and
    // GetOptionAttribute supplies its dimensions from the stored width and length. This returns
    // before the checksum test, so such a choice is not reset here.
    if (value != nullptr && manager->GetInitializeMode() == 0 && std::strncmp(value, "KVL_", 4) == 0) {
        if (option != nullptr) *option = "SpecifySize";
        return S_OK;
    }
    const std::uint16_t crc = FormNameCrc(value);
    std::int32_t stored = 0;
    if (FAILED(manager->GetOptionInt("SelectedOutputFormCRC", stored))) stored = 0;
    // A stored zero means that no checksum was kept, and the test is skipped. The mask undoes the
    // sign extension from RememberStoredForm: 0xA001 is stored as -24575, and its low 16 bits are
    // 0xA001 again.
    if (stored != 0 && static_cast<std::uint16_t>(stored & 0xFFFF) != crc) {
        // The form stored under this keyword is not the one chosen: another
        // form took its place in the spooler.
        std::vector<std::string> factory;
        if (SUCCEEDED(manager->GetFeatureAttributeList(GetKeyword(), "*FactoryDefault:", factory)) &&
            !factory.empty())
            manager->SetOptionA(GetKeyword(), factory.front());
        // The option is asked for anew because value still names the form that was just replaced.
        return CFeature_PlugIn::QueryOption(option);
    }
    if (option != nullptr) *option = value;
    return hr;
}

// Keeps what QueryOption and GetOptionAttribute need later to recognise the choice: the checksum
// of the form's name and, for a local form, its size. Call it only after the option itself was
// stored successfully, or the checksum would describe a form that is not the stored one.
void CFeature_OutputPaperSize::RememberStoredForm(const char* option)
{
    if (option != nullptr) {
        if (const std::optional<std::u16string> name = PaperFormName(*Manager(), option, GetKeyword()))
            Manager()->SetOptionInt("SelectedOutputFormCRC", static_cast<std::int16_t>(Crc16OfWide(*name)));
    }
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (SUCCEEDED(GetOptionAttribute(option, "FormType", &type, &data, &size)) && data != nullptr && size >= 4) {
        // The kind is copied out at once, because the next question reuses data and size.
        std::int32_t kind = 0;
        std::memcpy(&kind, data, 4);
        if (kind == kFormLocal &&
            SUCCEEDED(GetOptionAttribute(option, "PaperDimension", &type, &data, &size)) && data != nullptr &&
            size >= 8) {
            std::int32_t dimension[2] = {};
            std::memcpy(dimension, data, 8);
            Manager()->SetOptionInt("SelectedLocalFormWidth", dimension[0]);
            Manager()->SetOptionInt("SelectedLocalFormLength", dimension[1]);
        }
    }
}

HRESULT CFeature_OutputPaperSize::StoreOption(const char* option, DWORD* status)
{
    const HRESULT hr = CFeature_PlugIn::StoreOption(option, status);
    if (SUCCEEDED(hr)) RememberStoredForm(option);
    return hr;
}

HRESULT CFeature_OutputPaperSize::ApplyOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                               const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                               DWORD* status)
{
    const HRESULT hr = CFeature_PlugIn::ApplyOptions(devmode, size, resolveConflicts, pairs, count, written, status);
    // Only the first pair is looked at; it is taken to carry this feature's option.
    if (SUCCEEDED(hr) && pairs != nullptr && count > 0) RememberStoredForm(pairs[0].pszOption);
    return hr;
}

// Takes one of three ways. "SameAsPaperSize" answers its two names itself and otherwise speaks for
// the paper chosen now; "SpecifySize" may stand for a stored local form; everything else is the
// answer of "PaperSize".
HRESULT CFeature_OutputPaperSize::GetOptionAttribute(const char* option, const char* attribute, DWORD* type,
                                                     const BYTE** data, DWORD* size)
{
    IDeviceModelMgr* manager = Manager();
    if (Equals(option, kSameAsPaperSize)) {
        if (Equals(attribute, "DisplayName"))
            return AnswerWideText(DescriptionText(manager, kIdsSameAsPaperSize, sameAsPaperSizeName_), type, data,
                                  size);
        if (Equals(attribute, "FormName")) {
            static const std::u16string kBackslash = u"\\";
            return AnswerWideText(kBackslash, type, data, size);
        }
        std::string paper;
        if (FAILED(manager->GetOptionA("PaperSize", paper))) return E_FAIL;
        return manager->GetOptionAttribute("PaperSize", paper.c_str(), attribute, type, data, size);
    }
    if (Equals(option, "SpecifySize") && Equals(attribute, "PaperDimension") && manager->GetInitializeMode() == 0) {
        const char* value = nullptr;
        // The stored option is read through the base class, since this class's QueryOption would
        // already have turned a "KVL_" name into "SpecifySize" and the test would fail.
        if (SUCCEEDED(CFeature_PlugIn::QueryOption(&value)) && value != nullptr && std::strncmp(value, "KVL_", 4) == 0) {
            manager->GetOptionInt("SelectedLocalFormWidth", localFormSize_[0]);
            manager->GetOptionInt("SelectedLocalFormLength", localFormSize_[1]);
            // The answer points into a member, so it outlives the call but changes with the next
            // question of this kind.
            if (data != nullptr) *data = reinterpret_cast<const BYTE*>(localFormSize_);
            if (size != nullptr) *size = 8;
            return S_OK;
        }
    }
    return PaperSizeAttribute(manager, option, attribute, type, data, size);
}

// --- Custom page size range.

HRESULT CFeature_CustomSize::GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data,
                                                    DWORD* size)
{
    // Only the two limits are worked out here. They are kept as text in minimum_ and maximum_,
    // where an empty string means not read yet.
    const bool max = Equals(attribute, "*MaxValue:");
    if (!max && !Equals(attribute, "*MinValue:"))
        return CFeature_PlugIn::GetFeatureAttributeRaw(attribute, type, data, size);

    if (Container() != nullptr && Container()->IsUniDriver()) {
        // The base class is asked by name, as a plain call would come back into this method. A
        // limit that cannot be read stays empty and is tried again next time.
        auto fill = [&](std::string& text, const char* key) {
            if (!text.empty()) return;
            DWORD t = 0, s = 0;
            const BYTE* d = nullptr;
            if (SUCCEEDED(CFeature_PlugIn::GetFeatureAttributeRaw(key, &t, &d, &s))) text = AttributeText(d, s);
        };
        fill(maximum_, "*MaxValue:");
        fill(minimum_, "*MinValue:");
        // Both limits are required even when only one was asked for, so a range with one end
        // missing is not given out.
        if (minimum_.empty() || maximum_.empty()) return E_FAIL;
    } else if (minimum_.empty() || maximum_.empty()) {
        // The core's range is read once: its description does not change
        // under the feature.
        const bool width = Equals(GetKeyword(), "CustomPageWidth");
        // The core describes both directions in one answer, and the keyword is what picks the half
        // to use; with another keyword there is no half to pick.
        if (!width && !Equals(GetKeyword(), "CustomPageLength")) return E_FAIL;
        CDeviceModel* core = Model(kCoreDriverModel);
        DWORD t = 0, s = 0;
        const BYTE* d = nullptr;
        // The answer must hold six 32-bit numbers, 24 bytes in all.
        if (core == nullptr ||
            FAILED(core->GetOptionAttribute("PageSize", "CustomPageSize", "ParamCustomPageSize", &t, &d, &s)) ||
            d == nullptr || s < 24)
            return E_FAIL;
        // Order, minimum, maximum of the width, then of the height.
        std::int32_t params[6] = {};
        std::memcpy(params, d, sizeof params);
        // The width uses params[0] to params[2] and the length params[3] to params[5], so for the
        // length range[1] is params[4], the minimum, and range[2] is params[5], the maximum.
        const std::int32_t* range = width ? params : params + 3;
        // In tenths of a millimetre inside the printer's range, the same
        // limits the custom paper form dialog gives.
        if (minimum_.empty()) minimum_ = std::to_string(LowerLimitFromMicrometres(range[1]));
        if (maximum_.empty()) maximum_ = std::to_string(UpperLimitFromMicrometres(range[2]));
    }
    const std::string& text = max ? maximum_ : minimum_;
    // The pointer leads into the member, which is why the limits are kept there and not in a local
    // string. The size leaves out the terminating zero.
    if (data != nullptr) *data = reinterpret_cast<const BYTE*>(text.c_str());
    if (size != nullptr) *size = static_cast<DWORD>(text.size());
    return S_OK;
}

// --- Margins entry paper size.

HRESULT CFeature_MarginsPaperSize::GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data,
                                                          DWORD* size)
{
    // Only the first margins entry starts with a real paper; the others start as "NotDefined".
    if (Equals(attribute, "DefaultOption") && !Equals(GetKeyword(), "MarginsEntry1_PaperSize")) {
        if (type != nullptr) *type = kADT_ASCII;
        if (data != nullptr) *data = reinterpret_cast<const BYTE*>(kNotDefined);
        // The 10 letters and the terminating zero.
        if (size != nullptr) *size = 11;
        return S_OK;
    }
    return CFeature_PaperSize_Common::GetFeatureAttributeRaw(attribute, type, data, size);
}

HRESULT CFeature_MarginsPaperSize::ListFixed(std::vector<const char*>& fixed)
{
    if (FAILED(AppendFixedSizes(Manager(), fixed))) return E_FAIL;
    return EvaluateMacroOption(GetKeyword(), fixed);
}

// Local forms are left out, so a margins entry can neither offer nor find them. QueryOption
// searches the same list, and a change here changes which stored form codes can still be resolved.
HRESULT CFeature_MarginsPaperSize::ListCommonForms(std::vector<const char*>& forms)
{
    return AppendFormsInRange(Manager(), kPaperCommonForms, forms);
}

HRESULT CFeature_MarginsPaperSize::EnumOptions(const char* const** options, DWORD* count, DWORD /*flags*/)
{
    if (options == nullptr || count == nullptr) return E_INVALIDARG;
    options_.clear();
    HRESULT hr = ListFixed(options_);
    if (SUCCEEDED(hr)) hr = ListCommonForms(options_);
    // "NotDefined" goes in front only after the macros have run, so they cannot remove it, and it
    // is there even when the lists fail.
    options_.insert(options_.begin(), kNotDefined);
    *options = options_.data();
    *count = static_cast<DWORD>(options_.size());
    return FAILED(hr) ? E_FAIL : S_OK;
}

// Turns a form into a number that can be stored, from its display name up to the last "(".
// QueryOption has no other way back than to compute this for each form and compare, so a change in
// the sum would orphan the values already stored. Zero means that there is no usable name.
std::uint32_t CFeature_MarginsPaperSize::ComputeFormCode(const char* option)
{
    std::u16string name;
    if (!Manager()->GetOptionDisplayNameW("PaperSize", option, name)) return 0;
    const std::size_t open = name.rfind(u'(');
    if (open == 0) return 0;
    // A name without "(" is a form name as a whole.
    std::u16string base = open == std::u16string::npos ? name : name.substr(0, open);
    // The terminating zero is part of this checksum, unlike in FormNameCrc, so the two give
    // separate sums for one name. For "A4 (210 x 297 mm)" the characters summed are "A4", the
    // blank and the zero.
    base.push_back(u'\0');
    std::uint32_t code = Crc16OfWide(base);
    // Lifts low checksums out of the range of the "*DdmMap:" numbers, because QueryOption tells a
    // form from a fixed size by this limit alone. The sum is 32 bits wide and so does not wrap.
    if (code < kFirstFormCode) code += kFirstFormCode;
    return code;
}

// The stored text is always a number: "0" for nothing chosen, the "*DdmMap:" number for a fixed
// size, or else the form's code. A fixed size mapped to 9 is kept as "9".
std::string CFeature_MarginsPaperSize::ToStoredValue(const char* option)
{
    if (Equals(option, kNotDefined)) return "0";
    std::vector<const char*> fixed;
    ListFixed(fixed);
    if (std::any_of(fixed.begin(), fixed.end(), [&](const char* f) { return Equals(f, option); })) {
        std::vector<std::string> map;
        // A fixed size without a "*DdmMap:" number has no place to be kept.
        if (FAILED(Manager()->GetOptionAttributeList("PaperSize", option, "*DdmMap:", map)) || map.empty()) return "0";
        // Lenient: a "*DdmMap:" number.
        return std::to_string(StringToInt(map.front()));
    }
    return std::to_string(ComputeFormCode(option));
}

HRESULT CFeature_MarginsPaperSize::StoreOption(const char* option, DWORD* status)
{
    // The base class keeps only a pointer's worth of text during the call, so the number needs a
    // local string that outlives it.
    const std::string stored = ToStoredValue(option);
    return CFeature_PlugIn::StoreOption(stored.c_str(), status);
}

HRESULT CFeature_MarginsPaperSize::ApplyOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                                const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                                DWORD* status)
{
    // The pair is rebuilt with the number in place of the option name and goes straight to the
    // plug-in model; only the first pair is used. The new pair borrows stored, which must live
    // until SetOptions returns.
    CDeviceModel* plugIn = Model(kPlugInModel);
    if (plugIn == nullptr || pairs == nullptr || count == 0) return E_FAIL;
    const std::string stored = ToStoredValue(pairs[0].pszOption);
    const PRINT_FEATURE_OPTION pair{pairs[0].pszFeature, stored.c_str()};
    return plugIn->SetOptions(devmode, size, resolveConflicts, &pair, 1, written, status);
}

HRESULT CFeature_MarginsPaperSize::QueryOption(const char** option)
{
    // Set before anything can fail, so the caller has a usable option whatever is returned.
    if (option != nullptr) *option = kNotDefined;
    const char* stored = nullptr;
    const HRESULT hr = CFeature_PlugIn::QueryOption(&stored);
    if (FAILED(hr)) return hr;
    if (option != nullptr) *option = kNotDefined;
    std::uint32_t value = 0;
    // Text that is not a whole number is treated like 0: the entry counts as not defined, and the
    // query still succeeds.
    if (stored == nullptr || !ParseWholeNumber(stored, value) || value == 0) return S_OK;
    if (value < kFirstFormCode) {
        std::vector<const char*> fixed;
        // The list is taken without the macros, so a size stored earlier is still recognised when
        // a macro now hides it.
        if (FAILED(AppendFixedSizes(Manager(), fixed))) return S_OK;
        for (const char* candidate : fixed) {
            std::vector<std::string> map;
            if (SUCCEEDED(Manager()->GetOptionAttributeList("PaperSize", candidate, "*DdmMap:", map)) &&
                // Lenient: a "*DdmMap:" number.
                !map.empty() && StringToInt(map.front()) == static_cast<std::int32_t>(value)) {
                if (option != nullptr) *option = candidate;
                return S_OK;
            }
        }
        return S_OK;
    }
    std::vector<const char*> forms;
    if (FAILED(ListCommonForms(forms))) return S_OK;
    for (const char* candidate : forms) {
        // The first form with this code wins if two share one. A form that was renamed or removed
        // matches nothing, and the entry reads as "NotDefined".
        if (ComputeFormCode(candidate) == value) {
            if (option != nullptr) *option = candidate;
            break;
        }
    }
    return S_OK;
}

HRESULT CFeature_MarginsPaperSize::GetOptionAttribute(const char* option, const char* attribute, DWORD* type,
                                                      const BYTE** data, DWORD* size)
{
    if (Equals(option, kNotDefined) && Equals(attribute, "DisplayName"))
        return AnswerWideText(DescriptionText(Manager(), kIdsNotDefined, notDefinedName_), type, data, size);
    return PaperSizeAttribute(Manager(), option, attribute, type, data, size);
}

// --- Watermark preview paper size.

HRESULT CFeature_wmPreviewPaperSize::EnumOptions(const char* const** options, DWORD* count, DWORD /*flags*/)
{
    if (options == nullptr || count == nullptr) return E_INVALIDARG;
    options_.clear();
    const char* const* papers = nullptr;
    DWORD paperCount = 0;
    HRESULT hr = Manager()->EnumOptions("PaperSize", &papers, &paperCount,
                                        kPaperFixed | kPaperSpecifySize | kPaperCommonForms | kPaperLocalForms);
    if (SUCCEEDED(hr)) {
        // The manager's array is copied, because entries are removed below.
        if (papers != nullptr) options_.assign(papers, papers + paperCount);
        std::vector<std::string> longPapers;
        if (EvaluateMacro(Manager(), "@CM_PaperSize_LONGX", "", longPapers)) RemoveListed(options_, longPapers);
        // Searched for after the long papers are gone, since that removal would make an earlier
        // iterator invalid. The end test is needed because the enumeration may not contain it.
        auto specify = std::find_if(options_.begin(), options_.end(), [](const char* o) { return Equals(o, "SpecifySize"); });
        if (specify != options_.end()) options_.erase(specify);
        hr = S_OK;
    }
    *options = options_.data();
    *count = static_cast<DWORD>(options_.size());
    return FAILED(hr) ? E_FAIL : S_OK;
}

HRESULT CFeature_wmPreviewPaperSize::GetOptionAttribute(const char* option, const char* attribute, DWORD* type,
                                                        const BYTE** data, DWORD* size)
{
    return PaperSizeAttribute(Manager(), option, attribute, type, data, size);
}

// --- Registration.

namespace {

// Works for a class whose constructor takes these six arguments in this order. The flag is
// captured by value, since the maker is called long after this function has returned.
template <class Feature>
FeatureMaker MakePaperFeature(bool paperFlag = true)
{
    return [paperFlag](const FeatureArgs& args) -> std::unique_ptr<CFeature> {
        return std::make_unique<Feature>(args.manager, args.container, args.keyword, args.node, paperFlag,
                                         args.passwordKey);
    };
}

}  // namespace

void RegisterPaperFeatures(CFeatureRegistry& registry)
{
    registry.Register("PaperSize", [](const FeatureArgs& args) -> std::unique_ptr<CFeature> {
        // The driver is looked at when the feature is made, not when it is registered, so one
        // registry serves both kinds. Without a container the PostScript form is used.
        if (args.container != nullptr && args.container->IsUniDriver())
            return MakePaperFeature<CFeature_PaperSize_Uni>()(args);
        return MakePaperFeature<CFeature_PaperSize_PS>()(args);
    });
    for (const char* keyword : kLocalePaperFeatures)
        registry.Register(keyword, MakePaperFeature<CFeature_PaperSize_Common>());
    registry.Register("OutputPaperSize", MakePaperFeature<CFeature_OutputPaperSize>());
    for (const char* keyword : {"CustomPageWidth", "CustomPageLength"})
        registry.Register(keyword, MakePaperFeature<CFeature_CustomSize>(false));
    // Gives "MarginsEntry1_PaperSize" to "MarginsEntry6_PaperSize". The first of these is also
    // spelled out in the default option test of CFeature_MarginsPaperSize, so the two have to
    // agree.
    for (int n = 1; n <= 6; ++n)
        registry.Register("MarginsEntry" + std::to_string(n) + "_PaperSize",
                          MakePaperFeature<CFeature_MarginsPaperSize>());
    registry.Register("wmPreviewPaperSize", MakePaperFeature<CFeature_wmPreviewPaperSize>());
}

}  // namespace Kvpf
