// The adapter base and the generic adapter over the description's items.
#include "ddm/ddmadapter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "checkstringcode.h"
#include "cstmessage.h"
#include "ddm/ddmfeature.h"
#include "ddm/ddmitemids.h"
#include "ddm/devicemodelmgrddm.h"
#include "devicemodelmgr.h"
#include "devmodehandler.h"
#include "feature.h"
#include "idevicemodelmgr.h"
#include "support/convert.h"
#include "textlimit.h"

namespace Kvpf {

namespace {

// Font items report the size of the ANSI structure, also when they are read or written through the
// wide calls.
constexpr DWORD kLogfontASize = sizeof(LOGFONTA);

// A display name as the sheet names a setting or an option outside its
// control: the head of its variants, without accelerators or inserts;
// empty for none (and for the fallback name "unknown").
std::string PlainName(std::u16string name)
{
    SelectTextSection(name, "");
    return WideToUtf8(PlainDisplayName(name));
}

// The value kinds an item takes no value of.
constexpr char kTakesNoNumber[] = "the item takes no number";
constexpr char kTakesNoText[] = "the item takes no text";
constexpr char kTakesNoFont[] = "the item takes no font";

// Copies the fields that have the same type in LOGFONTA and LOGFONTW, so one template serves both
// directions. The face name is left out because its character type differs; the caller has to
// convert it.
void CopyLogfontFields(const auto& from, auto& to)
{
    to.lfHeight = from.lfHeight;
    to.lfWidth = from.lfWidth;
    to.lfEscapement = from.lfEscapement;
    to.lfOrientation = from.lfOrientation;
    to.lfWeight = from.lfWeight;
    to.lfItalic = from.lfItalic;
    to.lfUnderline = from.lfUnderline;
    to.lfStrikeOut = from.lfStrikeOut;
    to.lfCharSet = from.lfCharSet;
    to.lfOutPrecision = from.lfOutPrecision;
    to.lfClipPrecision = from.lfClipPrecision;
    to.lfQuality = from.lfQuality;
    to.lfPitchAndFamily = from.lfPitchAndFamily;
}

}  // namespace

void LogfontWToA(const LOGFONTW& wide, LOGFONTA& ansi)
{
    CopyLogfontFields(wide, ansi);
    // The search is bounded by LF_FACESIZE, so a face name that fills its field without a NUL is
    // not read past its end.
    std::u16string face(wide.lfFaceName, std::find(wide.lfFaceName, wide.lfFaceName + LF_FACESIZE, u'\0'));
    const std::string narrow = WideToAnsi(face);
    std::memset(ansi.lfFaceName, 0, sizeof ansi.lfFaceName);
    // At most LF_FACESIZE - 1 bytes, that is 31, are copied into the zeroed field, so the last
    // byte stays NUL however long the converted name is.
    std::memcpy(ansi.lfFaceName, narrow.data(), std::min<std::size_t>(narrow.size(), LF_FACESIZE - 1));
}

void LogfontAToW(const LOGFONTA& ansi, LOGFONTW& wide)
{
    CopyLogfontFields(ansi, wide);
    // strnlen stops at the field's end, since a 32-byte name may come without a NUL.
    const std::string face(ansi.lfFaceName, strnlen(ansi.lfFaceName, LF_FACESIZE));
    const std::u16string converted = AnsiToWide(face);
    std::fill(std::begin(wide.lfFaceName), std::end(wide.lfFaceName), u'\0');
    std::copy_n(converted.begin(), std::min<std::size_t>(converted.size(), LF_FACESIZE), wide.lfFaceName);
}

// --- CDdmAdapter.

CDdmAdapter::CDdmAdapter(IDeviceModelMgr* manager, std::int32_t kind, DWORD size) : manager_(manager), kind_(kind)
{
    // Kinds 0 to 3 fix one value class and size for the whole adapter. Kind 4 leaves both members
    // as they were initialised, for an adapter such as CDdmAdapter_SimpleMap that answers item by
    // item.
    switch (kind) {
    case 0:
    case 1: valueClass_ = kDdmValueInteger; valueSize_ = 4; break;
    // The size comes in bytes of wide text and is kept in characters: 64 bytes become 32.
    // GetItemInfo doubles it again when asked for bytes.
    case 2: valueClass_ = kDdmValueString; valueSize_ = size / 2; break;
    case 3: valueClass_ = kDdmValueFont; valueSize_ = kLogfontASize; break;
    case 4: break;
    default: valueSize_ = 0; break;
    }
}

// The texts handed out by GetStringPtr live in this pool, so their pointers end with the adapter.
CDdmAdapter::~CDdmAdapter() { stringPool_.clear(); }

// Asks the derived class for its ids on each call and searches them in turn, so the answer always
// agrees with GetItemIDs.
bool CDdmAdapter::HasItem(WORD id)
{
    std::vector<WORD> ids;
    GetItemIDs(ids);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The defaults for value kinds an adapter does not support. The setters record a reason that
// Refusal can give afterwards; the getters fail without a reason and leave their output untouched.
// A derived class overrides the pairs its items do support.
HRESULT CDdmAdapter::SetInteger(DEVMODEW*, DWORD, WORD, std::int32_t) { return Refuse(kTakesNoNumber); }
HRESULT CDdmAdapter::GetInteger(DEVMODEW*, DWORD, WORD, std::int32_t*) { return E_FAIL; }
HRESULT CDdmAdapter::SetFontW(WORD, const LOGFONTW*) { return Refuse(kTakesNoFont); }
HRESULT CDdmAdapter::SetFontA(WORD, const LOGFONTA*) { return Refuse(kTakesNoFont); }
HRESULT CDdmAdapter::GetFontW(WORD, LOGFONTW*) { return E_FAIL; }
HRESULT CDdmAdapter::GetFontA(WORD, LOGFONTA*) { return E_FAIL; }
bool CDdmAdapter::GetValueList(WORD, std::vector<std::int32_t>&) { return false; }
HRESULT CDdmAdapter::GetStringValue(DEVMODEW*, DWORD, WORD, std::u16string&) { return E_FAIL; }
HRESULT CDdmAdapter::SetStringValue(DEVMODEW*, DWORD, WORD, const std::u16string&) { return Refuse(kTakesNoText); }

// Checks and converts the ANSI text, then leaves the storing to the virtual SetStringValue, so a
// derived class needs to implement only the wide form.
HRESULT CDdmAdapter::SetString(DEVMODEW* devmode, DWORD size, WORD id, const char* text, DWORD length)
{
    std::string feature;
    std::int32_t kind = -1;
    DWORD byteSize = 0;
    if (!GetItemInfo(id, feature, &kind, &byteSize) || kind != 2 || text == nullptr) return Refuse(kTakesNoText);
    // The given length is checked, not the place of the NUL. With a byteSize of 64 the limit is
    // 32, so a length of 40 is refused even if the text is "abc".
    if (byteSize / 2 < length)
        return Refuse("its text has " + std::to_string(length) + " characters, and the item takes at most " +
                      std::to_string(byteSize / 2));
    // The text ends at its NUL, and never beyond the length it was given.
    const std::string narrow(text, strnlen(text, length));
    return SetStringValue(devmode, size, id, AnsiToWide(narrow));
}

// Returns a pointer the caller need not free. The value is read as a string first and then kept in
// the pool, because the local copy would be gone on return.
HRESULT CDdmAdapter::GetStringPtr(DEVMODEW* devmode, DWORD size, WORD id, const WCHAR** text)
{
    std::string feature;
    std::int32_t kind = -1;
    if (text == nullptr || !GetItemInfo(id, feature, &kind, nullptr) || kind != 2) return E_FAIL;
    std::u16string value;
    const HRESULT hr = GetStringValue(devmode, size, id, value);
    // insert yields the stored text whether it was new or already there, so repeated reads of an
    // unchanged value do not make the pool grow.
    if (SUCCEEDED(hr)) *text = stringPool_.insert(std::move(value)).first->c_str();
    return hr;
}

// Works in two calls: one with too small a length fails but reports the length needed, and a
// second with a buffer of that length gets the text. For a byteSize of 64, a length of 0 comes
// back as 32.
HRESULT CDdmAdapter::GetString(DEVMODEW* devmode, DWORD size, WORD id, char* buffer, DWORD* length)
{
    std::string feature;
    std::int32_t kind = -1;
    DWORD byteSize = 0;
    if (length == nullptr || !GetItemInfo(id, feature, &kind, &byteSize) || kind != 2) return E_FAIL;
    const DWORD needed = byteSize / 2;
    // This test comes before the buffer test so that a caller can ask for the length with a null
    // buffer.
    if (*length < needed) {
        *length = needed;
        return E_FAIL;
    }
    // A length of 0 gets this far only when the item needs 0. It has to stop here, since *length -
    // 1 below would wrap round to a huge number.
    if (buffer == nullptr || *length == 0) return E_FAIL;
    std::u16string value;
    const HRESULT hr = GetStringValue(devmode, size, id, value);
    const std::string narrow = SUCCEEDED(hr) ? WideToAnsi(value) : std::string();
    // One place is kept for the NUL: a buffer of 32 takes at most 31 bytes of text. A failed read
    // still leaves an empty, terminated text in the buffer, along with the failing result.
    const std::size_t copied = std::min<std::size_t>(narrow.size(), *length - 1);
    std::memcpy(buffer, narrow.data(), copied);
    buffer[copied] = '\0';
    return hr;
}

// One answer for the whole adapter, whatever the id; CDdmAdapter_SimpleMap overrides it to answer
// for the single item.
DWORD CDdmAdapter::GetValueSize(WORD, std::int32_t* valueClass)
{
    if (valueClass != nullptr) *valueClass = valueClass_;
    return valueSize_;
}

// Accepts any id without checking it. The cleared feature name tells ItemText that there is no
// setting to name beside the item number.
bool CDdmAdapter::GetItemInfo(WORD, std::string& feature, std::int32_t* kind, DWORD* byteSize)
{
    feature.clear();
    if (kind != nullptr) *kind = kind_;
    if (byteSize != nullptr) *byteSize = kind_ == 2 ? valueSize_ * 2 : valueSize_;
    return true;
}

// Copies the option into the caller's string, so nobody holds on to the manager's pointer. A
// success without a text counts as a failure, and on failure the option is left as it was.
HRESULT CDdmAdapter::ReadFeature(DEVMODEW* devmode, DWORD size, const char* feature, std::string& option)
{
    const char* text = nullptr;
    const HRESULT hr = manager_->GetOptionFromDevmode(devmode, size, feature, &text);
    if (FAILED(hr)) return hr;
    if (text == nullptr) return E_FAIL;
    option = text;
    return hr;
}

// Returns true when the text is refused, with the reason already recorded. Features that are not
// text input pass unchecked. The length is tested before the characters, so a text that breaks
// both rules is refused for its length.
bool CDdmAdapter::RefusesText(const char* feature, const std::string& text)
{
    if (manager_->GetInputTypeA(feature) != kInputText) return false;
    const std::u16string wide = Utf8ToWide(text);
    if (const std::string excess = TextLengthExcess(*manager_, feature, wide); !excess.empty()) {
        Refuse("the " + std::string(feature) + " it gives " + excess);
        return true;
    }
    // A password's character is not repeated, nor its code.
    const std::string why =
        RefusedCharacterReason(*manager_, feature, wide, nullptr, !IsProtectedFeature(*manager_, feature));
    if (!why.empty()) Refuse("in the " + std::string(feature) + " it gives, " + why);
    return !why.empty();
}

// The common way for adapters to store an option: it checks first, lets the manager store, and
// words a reason if that fails. Callers can return its result directly.
HRESULT CDdmAdapter::WriteFeature(DEVMODEW* devmode, DWORD size, const char* feature, const std::string& option)
{
    // What `set` refuses is refused, in its order: a number outside the
    // feature's range, then a text that breaks its rules (refused whole,
    // never cut by its store). A password's value is not repeated.
    const std::string name = SettingName(feature);
    std::int64_t number = 0;
    // How the value appears in a reason: a whole number bare, as 12, other text in quotes, as
    // "A4", and a protected feature's value not at all.
    const std::string shown = IsProtectedFeature(*manager_, feature) ? std::string("the value it gives")
                              : ParseWholeNumber(option, number)     ? option
                                                                     : "\"" + option + "\"";
    // The number range is known only to a CDeviceModelMgr. With another kind of manager the
    // pointer is null and the range test is skipped.
    auto* full = dynamic_cast<CDeviceModelMgr*>(manager_);
    CFeature* found = full != nullptr ? full->FindFeature(feature) : nullptr;
    std::int64_t lowest = 0, highest = 0;
    if (found != nullptr && found->GetNumberRange(lowest, highest) && !found->TakesNumber(option.c_str()))
        return Refuse(shown + " is no value of " + name + " (a whole number from " + std::to_string(lowest) + " to " +
                      std::to_string(highest) + ")");
    if (RefusesText(feature, option)) return E_FAIL;
    // Nothing has been written before this point, so a refusal above leaves the devmode unchanged.
    const HRESULT hr = manager_->SetOptionInDevmode(devmode, size, feature, option.c_str());
    if (SUCCEEDED(hr)) return hr;
    // Why the settings did not take it.
    std::vector<std::string> options;
    // Separates an option that the list does not offer at present from one that is offered but was
    // still not kept. If the list cannot be read, the general reason is used.
    if (manager_->GetInputTypeA(feature) == kInputPickOne && SUCCEEDED(OptionList(feature, options)) &&
        std::find(options.begin(), options.end(), option) == options.end())
        Refuse(name + " has no option " + shown + " now");
    else
        Refuse("the settings do not keep " + shown + " for " + name);
    // The manager's own failure code is returned, not the E_FAIL that Refuse gives.
    return hr;
}

// Keeps only the latest reason, replacing an earlier one. It returns E_FAIL so that a caller can
// record the reason and fail in one statement.
HRESULT CDdmAdapter::Refuse(std::string why)
{
    refusal_ = std::move(why);
    return E_FAIL;
}

// Builds a reason that lists what would be accepted. Value 7 with the choices 0 for A and 1 for B
// reads "7 is no value of X (the item takes 0 for A, 1 for B)". A given name replaces the
// feature's display name.
HRESULT CDdmAdapter::RefuseChoice(std::int32_t value, const char* feature, const std::vector<Choice>& choices,
                                  const std::string& name)
{
    std::string listed;
    for (const Choice& choice : choices) {
        listed += (listed.empty() ? "" : ", ") + std::to_string(choice.value);
        if (!choice.option.empty()) listed += " for " + OptionName(feature, choice.option);
    }
    return Refuse(std::to_string(value) + " is no value of " + (name.empty() ? SettingName(feature) : name) +
                  (listed.empty() ? std::string(" (the item takes no value on this printer)")
                                  : " (the item takes " + listed + ")"));
}

// For items whose values have no option names: the choices carry numbers only, so the reason lists
// bare values. The result of GetValueList is not checked; an empty list leads to the wording that
// the item takes no value on this printer.
HRESULT CDdmAdapter::RefuseValue(WORD id, std::int32_t value, const char* feature, const std::string& name)
{
    std::vector<std::int32_t> values;
    GetValueList(id, values);
    std::vector<Choice> choices;
    for (std::int32_t one : values) choices.push_back({one, std::string()});
    return RefuseChoice(value, feature, choices, name);
}

// States the limits it is given and does no check itself. Value 120 with limits 1 and 99 and the
// unit mm reads "120 is no value of X (a whole number from 1 to 99, mm)".
HRESULT CDdmAdapter::RefuseRange(std::int32_t value, const char* feature, std::int64_t lowest, std::int64_t highest,
                                 const std::string& unit)
{
    return Refuse(std::to_string(value) + " is no value of " + SettingName(feature) + " (a whole number from " +
                  std::to_string(lowest) + " to " + std::to_string(highest) + (unit.empty() ? "" : ", " + unit) +
                  ")");
}

// For a write that depends on a setting that could not be read, as when CDdmPositionAdapter cannot
// get the option list.
HRESULT CDdmAdapter::RefuseUnreadFeature(const char* feature)
{
    return Refuse("it follows " + SettingName(feature) + ", which the settings do not give");
}

HRESULT CDdmAdapter::RefuseUnreadItem(WORD id)
{
    return Refuse("it follows " + ItemText(id) + ", which the printer does not answer");
}

// Names an item by its public number, and adds the setting's name when the item's adapter can be
// found and gives a feature. Otherwise the number stands alone, so the text is never empty.
std::string CDdmAdapter::ItemText(WORD id) const
{
    const std::string item = "item " + std::to_string(ToPublicItemID(id));
    auto* ddm = dynamic_cast<CDeviceModelMgrDdm*>(manager_);
    CDdmAdapter* other = ddm != nullptr ? ddm->FindAdapter(id) : nullptr;
    std::string feature;
    if (other == nullptr || !other->GetItemInfo(id, feature, nullptr, nullptr) || feature.empty()) return item;
    return item + " (" + SettingName(feature.c_str()) + ")";
}

// Falls back to the feature's own keyword when there is no display name or nothing is left of it
// once made plain. A null feature gives an empty name.
std::string CDdmAdapter::SettingName(const char* feature) const
{
    if (feature == nullptr) return {};
    std::u16string name;
    const std::string plain = manager_->GetFeatureDisplayNameW(feature, name) ? PlainName(name) : std::string();
    return plain.empty() ? feature : plain;
}

// Falls back to the option's keyword in the same way; a null feature goes straight to that
// fallback.
std::string CDdmAdapter::OptionName(const char* feature, const std::string& option) const
{
    std::u16string name;
    const std::string plain =
        feature != nullptr && manager_->GetOptionDisplayNameW(feature, option, name) ? PlainName(name) : std::string();
    return plain.empty() ? option : plain;
}

// Reads another item through the manager, so the adapter that owns the item need not be known
// here. A manager that is not a CDeviceModelMgr gives E_FAIL.
HRESULT CDdmAdapter::GetItem(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t& value)
{
    auto* items = dynamic_cast<CDeviceModelMgr*>(manager_);
    return items != nullptr ? items->GetItemInteger(devmode, size, id, &value) : E_FAIL;
}

// Writes a value that is kept in another item and, on failure, brings the reason back to this
// adapter, since the caller asks this one why the write was refused. The set argument is the
// actual write, so numbers and texts share this handling.
template <class Set>
HRESULT CDdmAdapter::SetOtherItem(WORD id, Set set)
{
    auto* items = dynamic_cast<CDeviceModelMgr*>(manager_);
    auto* ddm = dynamic_cast<CDeviceModelMgrDdm*>(manager_);
    CDdmAdapter* other = ddm != nullptr ? ddm->FindAdapter(id) : nullptr;
    // Clears what an earlier write left behind, so that a reason found after the failure belongs
    // to this write. This adapter's own reason is not touched.
    if (other != nullptr && other != this) other->ClearRefusal();
    const HRESULT hr = items != nullptr ? set(*items) : E_FAIL;
    // When the item belongs to this same adapter and the write has already recorded a reason, that
    // more exact reason is kept.
    if (FAILED(hr) && (other != this || refusal_.empty())) {
        const std::string item = "it is kept in " + ItemText(id);
        // The reason depends on how far the write got: no adapter for the item, an adapter that
        // failed without a reason, or one whose own reason is passed on.
        if (other == nullptr)
            Refuse(item + ", which the printer does not have");
        else if (other->Refusal().empty())
            Refuse(item + ", which did not take it");
        else
            Refuse(other->Refusal());
    }
    return hr;
}

HRESULT CDdmAdapter::SetItem(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value)
{
    return SetOtherItem(id, [&](CDeviceModelMgr& items) { return items.SetItemInteger(devmode, size, id, value); });
}

HRESULT CDdmAdapter::SetItemText(DEVMODEW* devmode, DWORD size, WORD id, const std::string& text)
{
    return SetOtherItem(id, [&](CDeviceModelMgr& items) {
        // The length is that of the text without its NUL, which is the length SetString checks
        // against the item's limit.
        return items.SetItemString(devmode, size, id, text.c_str(), static_cast<DWORD>(text.size()));
    });
}

// Empties the list first, so options from an earlier feature cannot mix with the new ones.
HRESULT CDdmAdapter::OptionList(const char* feature, std::vector<std::string>& options)
{
    options.clear();
    return manager_->EnumOptionsToVector(feature, options, 0);
}

// Uses the first value of the option's attribute and ignores any further ones. If the attribute
// cannot be read or has no value, the call fails and the number stays as it was.
HRESULT CDdmAdapter::OptionMapNumber(const char* feature, const std::string& option, std::int32_t& number)
{
    std::vector<std::string> values;
    const HRESULT hr = manager_->GetOptionAttributeList(feature, option, "*DdmMap:", values);
    if (FAILED(hr)) return hr;
    if (values.empty()) return E_FAIL;
    // Lenient: a "*DdmMap:" number.
    number = StringToInt(values.front());
    return hr;
}

// A null devmode stands for the manager's public one.
DEVMODEW* CDdmAdapter::TargetDevmode(DEVMODEW* devmode)
{
    return devmode != nullptr ? devmode : manager_->GetPublicDevmode();
}

// Reads a fixed-size field that may be full and so have no NUL; the search ends at the field's
// last character.
std::u16string CDdmAdapter::FieldText(const WCHAR* field, std::size_t characters)
{
    return std::u16string(field, std::find(field, field + characters, u'\0'));
}

// --- CDdmPositionAdapter.

void CDdmPositionAdapter::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(item_); }

// The item's value is the place of the current option in the feature's option list, counted from
// 0: with the options A, B and C and B selected, the value is 1. On a failed read the value is 0,
// so only the result tells failure from the first option.
HRESULT CDdmPositionAdapter::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    if (value == nullptr) return E_FAIL;
    *value = 0;
    std::string current;
    std::vector<std::string> options;
    if (FAILED(ReadFeature(devmode, size, feature_, current)) || FAILED(OptionList(feature_, options))) return E_FAIL;
    const auto found = std::find(options.begin(), options.end(), current);
    if (found == options.end()) return E_FAIL;
    *value = static_cast<std::int32_t>(found - options.begin());
    return S_OK;
}

// The reverse of GetInteger: the position picks the option that is written. Both use the list as
// it is at the time of the call, so a position keeps its meaning only while the list does.
HRESULT CDdmPositionAdapter::SetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t position)
{
    std::vector<std::string> options;
    if (FAILED(OptionList(feature_, options))) return RefuseUnreadFeature(feature_);
    // With three options, positions 0 to 2 are valid; 3 or -1 is refused with the list of
    // positions and their option names.
    if (position < 0 || static_cast<std::size_t>(position) >= options.size()) {
        std::vector<Choice> choices;
        for (std::size_t i = 0; i < options.size(); ++i) choices.push_back({static_cast<std::int32_t>(i), options[i]});
        return RefuseChoice(position, feature_, choices);
    }
    return WriteFeature(devmode, size, feature_, options[static_cast<std::size_t>(position)]);
}

// Appends 0 up to the number of options less one, without clearing what the caller's list already
// holds.
bool CDdmPositionAdapter::GetValueList(WORD, std::vector<std::int32_t>& values)
{
    std::vector<std::string> options;
    if (FAILED(OptionList(feature_, options))) return false;
    for (std::size_t i = 0; i < options.size(); ++i) values.push_back(static_cast<std::int32_t>(i));
    return true;
}

// --- CDdmAdapter_SimpleMap.

CDdmAdapter_SimpleMap::CDdmAdapter_SimpleMap(IDeviceModelMgr* manager, CDdmFeature* features)
    : CDdmAdapter(manager, 4, 0), features_(features)
{
}

// Without a feature table no item is known. The methods below call this first, and its success is
// what allows them to use features_ without testing it again.
bool CDdmAdapter_SimpleMap::GetItemInfo(WORD id, std::string& feature, std::int32_t* kind, DWORD* byteSize)
{
    return features_ != nullptr && features_->GetItemInfo(id, feature, kind, byteSize);
}

void CDdmAdapter_SimpleMap::GetItemIDs(std::vector<WORD>& ids)
{
    if (features_ != nullptr) features_->GetItemIDs(ids, kDdmKindAll);
}

bool CDdmAdapter_SimpleMap::GetValueList(WORD id, std::vector<std::int32_t>& values)
{
    return features_ != nullptr && features_->GetValueList(id, values);
}

// Works out class and size from the single item. An unknown item gives 0 and leaves valueClass
// unset; a known item of a kind not listed reports the integer class with size 0.
DWORD CDdmAdapter_SimpleMap::GetValueSize(WORD id, std::int32_t* valueClass)
{
    std::string feature;
    std::int32_t kind = -1;
    DWORD byteSize = 0;
    if (!GetItemInfo(id, feature, &kind, &byteSize)) return 0;
    std::int32_t itemClass = kDdmValueInteger;
    DWORD size = 0;
    switch (kind) {
    case kDdmKindPickOne:
    case kDdmKindInteger: size = 4; break;
    // Text sizes are turned from bytes into characters, as in the base constructor: 64 bytes give
    // 32.
    case kDdmKindText: itemClass = kDdmValueString; size = byteSize / 2; break;
    case kDdmKindLogfont: itemClass = kDdmValueFont; size = kLogfontASize; break;
    default: break;
    }
    if (valueClass != nullptr) *valueClass = itemClass;
    return size;
}

// Turns the number into option text by the item's kind: a pick-one value is looked up in the
// feature table, an integer is written as its digits. Both then go through WriteFeature, which
// checks an integer against the feature's range.
HRESULT CDdmAdapter_SimpleMap::SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value)
{
    std::string feature;
    std::int32_t kind = -1;
    if (!GetItemInfo(id, feature, &kind, nullptr)) return Refuse(kTakesNoNumber);
    std::string option;
    if (kind == kDdmKindPickOne) {
        if (!features_->SetValue(id, value, option)) {
            // The options the item's values stand for, in option order.
            std::vector<std::string> options;
            OptionList(feature.c_str(), options);
            std::vector<Choice> choices;
            // Options to which the table gives no number are left out, so the reason offers only
            // values that can be set.
            for (const std::string& one : options)
                if (std::int32_t number = 0; features_->GetValue(id, one, &number)) choices.push_back({number, one});
            return RefuseChoice(value, feature.c_str(), choices);
        }
    } else if (kind == kDdmKindInteger) {
        option = std::to_string(value);
    } else {
        return Refuse(kTakesNoNumber);
    }
    return WriteFeature(devmode, size, feature.c_str(), option);
}

// Undoes SetInteger: integer text is parsed and pick-one text is looked up in the table. Items
// wider than 4 bytes are refused, as they would not fit the result.
HRESULT CDdmAdapter_SimpleMap::GetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t* value)
{
    std::string feature;
    std::int32_t kind = -1;
    DWORD byteSize = 0;
    if (value == nullptr || !GetItemInfo(id, feature, &kind, &byteSize) ||
        (kind != kDdmKindPickOne && kind != kDdmKindInteger) || byteSize > 4)
        return E_FAIL;
    const char* option = nullptr;
    const HRESULT hr = manager_->GetOptionFromDevmode(devmode, size, feature.c_str(), &option);
    // Keeps the manager's failure code if there is one; a success without an option becomes
    // E_FAIL.
    if (FAILED(hr) || option == nullptr) return FAILED(hr) ? hr : E_FAIL;
    if (kind == kDdmKindInteger) return ParseWholeNumber(option, *value) ? hr : E_FAIL;
    return features_->GetValue(id, option, value) ? hr : E_FAIL;
}

// Any known item can be read as text, whatever its kind; a pick-one item then gives its option
// keyword. A success without an option gives an empty text here, not a failure as in ReadFeature.
HRESULT CDdmAdapter_SimpleMap::GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value)
{
    std::string feature;
    if (!GetItemInfo(id, feature, nullptr, nullptr)) return E_FAIL;
    const char* option = nullptr;
    const HRESULT hr = manager_->GetOptionFromDevmode(devmode, size, feature.c_str(), &option);
    if (SUCCEEDED(hr)) value = option != nullptr ? Utf8ToWide(option) : std::u16string();
    return hr;
}

// Takes the option keyword itself for any known item, skipping the number lookup of SetInteger,
// but still passes the checks in WriteFeature.
HRESULT CDdmAdapter_SimpleMap::SetStringValue(DEVMODEW* devmode, DWORD size, WORD id, const std::u16string& value)
{
    std::string feature;
    if (!GetItemInfo(id, feature, nullptr, nullptr)) return Refuse(kTakesNoText);
    return WriteFeature(devmode, size, feature.c_str(), WideToUtf8(value));
}

HRESULT CDdmAdapter_SimpleMap::SetFontW(WORD id, const LOGFONTW* font)
{
    std::string feature;
    std::int32_t kind = -1;
    DWORD byteSize = 0;
    if (font == nullptr || !GetItemInfo(id, feature, &kind, &byteSize) || kind != kDdmKindLogfont)
        return Refuse(kTakesNoFont);
    // Limits the count to the structure, so an item declared larger than a LOGFONTW does not make
    // the store read past the caller's font.
    const DWORD bytes = std::min<DWORD>(byteSize, sizeof(LOGFONTW));
    const HRESULT hr = manager_->SetOptionString(feature, reinterpret_cast<const BYTE*>(font), bytes);
    if (FAILED(hr)) Refuse("the settings do not keep the font for " + SettingName(feature.c_str()));
    return hr;
}

HRESULT CDdmAdapter_SimpleMap::GetFontW(WORD id, LOGFONTW* font)
{
    std::string feature;
    std::int32_t kind = -1;
    if (font == nullptr || !GetItemInfo(id, feature, &kind, nullptr) || kind != kDdmKindLogfont) return E_FAIL;
    // Reads into a zeroed local, so the caller's font changes only on success and a stored value
    // shorter than the structure leaves the rest zero.
    LOGFONTW read{};
    DWORD size = sizeof read;
    const HRESULT hr = manager_->GetOptionString(feature, reinterpret_cast<BYTE*>(&read), &size);
    if (SUCCEEDED(hr)) *font = read;
    return hr;
}

// Converts to the wide form and stores that, so both calls keep the same layout. Null is tested
// here because the conversion reads the font before SetFontW could refuse it.
HRESULT CDdmAdapter_SimpleMap::SetFontA(WORD id, const LOGFONTA* font)
{
    if (font == nullptr) return Refuse(kTakesNoFont);
    LOGFONTW wide{};
    LogfontAToW(*font, wide);
    return SetFontW(id, &wide);
}

// Reads the wide font and converts it; the caller's structure is written only after the read has
// succeeded.
HRESULT CDdmAdapter_SimpleMap::GetFontA(WORD id, LOGFONTA* font)
{
    LOGFONTW wide{};
    if (font == nullptr || FAILED(GetFontW(id, &wide))) return E_FAIL;
    LogfontWToA(wide, *font);
    return S_OK;
}

}  // namespace Kvpf
