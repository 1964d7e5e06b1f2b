// The job item adapters: passwords, job type, delayed print, mailbox and
// accounting.
#include "ddm/ddmjob.h"

#include <cstring>
#include <iterator>
#include <string>

#include "ddm/ddmadapters.h"
#include "devicemodelmgr.h"
#include "idevicemodelmgr.h"
#include "profile/passwordscramble.h"
#include "sampleprint.h"
#include "support/convert.h"
#include "support/timeofday.h"

namespace Kvpf {

namespace {

// A password feature and its two items.
struct PasswordRow {
    const char* feature;
    // Indexed by the adapter's column_: the stored-form item first, the plain one second. Swapping
    // a pair would make one adapter decode plain text and the other store scrambled text.
    WORD items[2];
};
constexpr PasswordRow kPasswordRows[] = {
    {"MailboxPassword", {1858, 29185}},
    {"SecurePrintPasscode", {5159, 29186}},
    {"JobOwnerNamePassword_Admin", {5160, 29187}},
    {"JobOwnerNamePassword_User", {5161, 29188}},
    {"JobOwnerNamePassword_Popup", {5175, 29189}},
    {"BillingIDPassword_Admin", {5181, 29190}},
    {"BillingIDPassword_User", {5182, 29191}},
    {"BillingIDPassword_Popup", {5185, 29192}},
};

// The printer's password key; the default key for a manager that has none.
PasswordKey KeyOf(IDeviceModelMgr* manager)
{
    // Encoding and decoding both take their key from here, which is what lets a value read through
    // CDdmAdpt_Password be written back unchanged.
    auto* full = dynamic_cast<CDeviceModelMgr*>(manager);
    return full != nullptr ? full->GetPasswordKey() : PasswordKey();
}

constexpr WORD kJobTypeItem = 334;
constexpr WORD kFormJobItem = 336;
// The position is the value of item 334, from 0 for "NormalPrint" to 5 for "Fax", so reordering
// changes what callers mean by a number. GetValueList spells out the last position as 5 and has to
// follow when a type is added.
constexpr const char* kJobTypes[] = {"NormalPrint", "SecurePrint", "SamplePrint", "SaveToMailBox", "DelayedPrint",
                                     "Fax"};
// Kept out of kJobTypes because it has an item of its own, 336.
constexpr const char* kFormJob = "Form";

constexpr WORD kDelayHighItem = 451;
constexpr WORD kDelayLowItem = 452;
constexpr WORD kMailboxItem = 435;

constexpr const char* kAccounting = "AccountingSystem";

}  // namespace

// --- CDdmPasswordAdapter.

CDdmPasswordAdapter::CDdmPasswordAdapter(IDeviceModelMgr* manager, int column)
    : CDdmAdapter(manager, 4, 0), column_(column)
{
}

void CDdmPasswordAdapter::GetItemIDs(std::vector<WORD>& ids)
{
    for (const PasswordRow& row : kPasswordRows) ids.push_back(row.items[column_]);
}

const char* CDdmPasswordAdapter::FeatureOf(WORD id) const
{
    for (const PasswordRow& row : kPasswordRows)
        if (row.items[column_] == id) return row.feature;
    return nullptr;
}

// Succeeds for any ID: one without a row, or whose length cannot be read, reports a size of 0. For
// a "*MaxLength:" of 16 the stored form needs (16 + 2) / 3 * 4 + 1 = 25 characters or 50 bytes,
// the plain form 17 characters or 34 bytes.
bool CDdmPasswordAdapter::GetItemInfo(WORD id, std::string& feature, std::int32_t* kind, DWORD* byteSize)
{
    feature.clear();
    if (kind != nullptr) *kind = 2;
    DWORD characters = 0;
    std::vector<std::string> maxLength;
    const char* keyword = FeatureOf(id);
    if (keyword != nullptr && SUCCEEDED(manager_->GetFeatureAttributeList(keyword, "*MaxLength:", maxLength)) &&
        !maxLength.empty()) {
        std::uint32_t bytes = 0;
        // An empty "*MaxLength:" is 0 bytes.
        const std::string& text = maxLength.front();
        // An empty text leaves bytes at 0 and still asks for the size, which is 1 character in
        // both forms. A text that is no number skips the call, and the size stays 0.
        if (text.empty() || ParseWholeNumber(text, bytes)) characters = CharactersFor(bytes);
    }
    if (byteSize != nullptr) *byteSize = characters * 2;
    return true;
}

// Halves the byte size from GetItemInfo to get characters, so that both calls rest on one
// computation.
DWORD CDdmPasswordAdapter::GetValueSize(WORD id, std::int32_t* valueClass)
{
    if (valueClass != nullptr) *valueClass = kDdmValueString;
    std::string feature;
    DWORD byteSize = 0;
    GetItemInfo(id, feature, nullptr, &byteSize);
    return byteSize / 2;
}

// --- CDdmAdpt_Password.

HRESULT CDdmAdpt_Password::SetString(DEVMODEW* devmode, DWORD size, WORD id, const char* text, DWORD length)
{
    const char* feature = FeatureOf(id);
    // The length is tested on the decoded password, since the stored form is longer than what it
    // stands for. strnlen stops at length, so the text need not be terminated. Without a feature
    // or a text the test is skipped and the base method decides.
    if (feature != nullptr && text != nullptr &&
        RefusesText(feature, DecodeScrambled(WideToUtf8(AnsiToWide(std::string(text, strnlen(text, length)))),
                                             KeyOf(manager_))))
        return E_FAIL;
    return CDdmPasswordAdapter::SetString(devmode, size, id, text, length);
}

HRESULT CDdmAdpt_Password::GetStringValue(DEVMODEW* devmode, DWORD size, WORD id, std::u16string& value)
{
    std::string text;
    const HRESULT hr = ReadFeature(devmode, size, FeatureOf(id), text);
    if (FAILED(hr)) return hr;
    // The settings hold the plain password, so it is scrambled here on its way out.
    value = Utf8ToWide(EncodeScrambled(text, KeyOf(manager_)));
    return S_OK;
}

HRESULT CDdmAdpt_Password::SetStringValue(DEVMODEW* devmode, DWORD size, WORD id, const std::u16string& value)
{
    const char* feature = FeatureOf(id);
    if (feature == nullptr) return Refuse("the item is no password");
    // Undoes what GetStringValue does, so the feature receives plain text. The decoded value goes
    // only to WriteFeature.
    return WriteFeature(devmode, size, feature, DecodeScrambled(WideToUtf8(value), KeyOf(manager_)));
}

// --- CDdmAdpt_PasswordWithEncrypting.

HRESULT CDdmAdpt_PasswordWithEncrypting::GetStringValue(DEVMODEW*, DWORD, WORD, std::u16string& value)
{
    // Succeeds with an empty text rather than failing, so a caller that reads all items is not
    // stopped by these.
    value.clear();
    return S_OK;
}

HRESULT CDdmAdpt_PasswordWithEncrypting::SetStringValue(DEVMODEW* devmode, DWORD size, WORD id,
                                                        const std::u16string& value)
{
    // Empty is what GetStringValue answers, so writing back a value just read must leave the
    // stored password alone.
    if (value.empty()) return S_OK;
    const char* feature = FeatureOf(id);
    if (feature == nullptr) return Refuse("the item is no password");
    // Written as it came: the plain items skip the decoding that CDdmAdpt_Password does.
    return WriteFeature(devmode, size, feature, WideToUtf8(value));
}

// --- CDdmAdpt_PrintType.

void CDdmAdpt_PrintType::GetItemIDs(std::vector<WORD>& ids)
{
    ids.push_back(kJobTypeItem);
    ids.push_back(kFormJobItem);
}

// Two items share one feature. "SecurePrint" reads as 1 under 334 and 0 under 336; "Form" reads as
// 0 under 334 and 1 under 336. A 0 from item 334 therefore means "NormalPrint" only when item 336
// is 0 too.
HRESULT CDdmAdpt_PrintType::GetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t* value)
{
    std::string type;
    if (value == nullptr || (id != kJobTypeItem && id != kFormJobItem) ||
        FAILED(ReadFeature(devmode, size, "JobType", type)))
        return E_FAIL;
    if (type == kFormJob) {
        *value = id == kFormJobItem ? 1 : 0;
        return S_OK;
    }
    for (std::size_t i = 0; i < std::size(kJobTypes); ++i)
        if (type == kJobTypes[i]) {
            *value = id == kJobTypeItem ? static_cast<std::int32_t>(i) : 0;
            return S_OK;
        }
    // A job type found in neither place is an error, not silently reported as "NormalPrint".
    return E_FAIL;
}

HRESULT CDdmAdpt_PrintType::SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value)
{
    if (id == kJobTypeItem) {
        // The sign is tested before the cast, and both tests come before the value is used as an
        // index below.
        if (value < 0 || static_cast<std::size_t>(value) >= std::size(kJobTypes)) {
            std::vector<Choice> choices;
            for (std::size_t i = 0; i < std::size(kJobTypes); ++i)
                choices.push_back({static_cast<std::int32_t>(i), kJobTypes[i]});
            return RefuseChoice(value, kJobTypeFeature, choices);
        }
        // A job type the copies do not allow is not set, as on every road.
        std::string copies;
        // The rule applies only when the copies can be read; if that read fails, the job type is
        // written without it.
        if (SUCCEEDED(ReadFeature(devmode, size, kCopiesFeature, copies)) &&
            JobTypeRefusesCopies(kJobTypes[value], copies))
            return Refuse(CopiesRuleReason() + ", and " + SettingName(kCopiesFeature) + " is " + copies);
        return WriteFeature(devmode, size, kJobTypeFeature, kJobTypes[value]);
    }
    if (id == kFormJobItem) {
        if (value == 1) return WriteFeature(devmode, size, "JobType", kFormJob);
        // A 0 is accepted and changes nothing, even while the type is "Form", because it does not
        // say which type should follow. Leaving "Form" takes a write of item 334.
        return value == 0 ? S_OK : RefuseChoice(value, kJobTypeFeature, {{0, ""}, {1, kFormJob}});
    }
    return Refuse("the item is none of " + SettingName(kJobTypeFeature));
}

bool CDdmAdpt_PrintType::GetValueList(WORD id, std::vector<std::int32_t>& values)
{
    // An ID that is neither item gets -1, so the loop adds nothing, yet the call still returns
    // true.
    const std::int32_t last = id == kJobTypeItem ? 5 : id == kFormJobItem ? 1 : -1;
    for (std::int32_t v = 0; v <= last; ++v) values.push_back(v);
    return true;
}

// --- CDdmAdpt_DelayedPrintTime.

void CDdmAdpt_DelayedPrintTime::GetItemIDs(std::vector<WORD>& ids)
{
    ids.push_back(kDelayHighItem);
    ids.push_back(kDelayLowItem);
}

HRESULT CDdmAdpt_DelayedPrintTime::GetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t* value)
{
    std::string text;
    const HRESULT hr = ReadFeature(devmode, size, kDelayedPrintTimeFeature, text);
    // A failed read passes on its own code; E_FAIL stands for the null pointer alone.
    if (FAILED(hr) || value == nullptr) return FAILED(hr) ? hr : E_FAIL;
    // Lenient: an option's number.
    const std::int32_t time = StringToInt(text);
    if (id == kDelayHighItem) *value = TimeOfDayHour(time);
    if (id == kDelayLowItem) *value = TimeOfDayMinute(time);
    return S_OK;
}

HRESULT CDdmAdpt_DelayedPrintTime::SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value)
{
    std::string text;
    // Each item sets only half of the time, so the present value is needed to keep the other half.
    // If it cannot be read, nothing is written.
    if (FAILED(ReadFeature(devmode, size, kDelayedPrintTimeFeature, text)))
        return RefuseUnreadFeature(kDelayedPrintTimeFeature);
    // Lenient: an option's number.
    std::int32_t time = StringToInt(text);
    // The hour and the minute make a time of day, which the feature itself
    // holds the value to: an hour beyond its byte is refused rather than cut
    // to it (hour 263 is no 7 o'clock).
    if (id == kDelayHighItem && (value < 0 || value > kLastHourOfDay))
        return RefuseRange(value, kDelayedPrintTimeFeature, 0, kLastHourOfDay, "the hour");
    if (id == kDelayLowItem && (value < 0 || value > kLastMinuteOfHour))
        return RefuseRange(value, kDelayedPrintTimeFeature, 0, kLastMinuteOfHour, "the minute");
    // The hour is the high byte and the minute the low one, so 7:30 is 7 * 256 + 30 = 1822.
    // Setting item 451 to 9 keeps the 30 and stores 9 * 256 + 30 = 2334. Hour and minute can be
    // set in either order.
    if (id == kDelayHighItem) time = TimeOfDayValue(value, TimeOfDayMinute(time));
    if (id == kDelayLowItem) time = TimeOfDayValue(TimeOfDayHour(time), value);
    return WriteFeature(devmode, size, kDelayedPrintTimeFeature, std::to_string(time));
}

// --- CDdmAdpt_KnowledgeBoxNo.

void CDdmAdpt_KnowledgeBoxNo::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kMailboxItem); }

HRESULT CDdmAdpt_KnowledgeBoxNo::GetStringValue(DEVMODEW* devmode, DWORD size, WORD, std::u16string& value)
{
    std::string text;
    // Any failure to read becomes E_FAIL, whatever code the read gave.
    if (FAILED(ReadFeature(devmode, size, "MailboxNumber", text))) return E_FAIL;
    value = Utf8ToWide(text);
    return S_OK;
}

HRESULT CDdmAdpt_KnowledgeBoxNo::SetStringValue(DEVMODEW* devmode, DWORD size, WORD, const std::u16string& value)
{
    return WriteFeature(devmode, size, "MailboxNumber", WideToUtf8(value));
}

// --- CDdmAdpt_EnableJBA.

HRESULT CDdmAdpt_EnableJBA::SetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t value)
{
    std::string current;
    // Both items act on one feature with the options "None", "Standard" and "UseTool", and what a
    // value does can depend on the option now set.
    if (FAILED(ReadFeature(devmode, size, kAccounting, current))) return RefuseUnreadFeature(kAccounting);
    // Past this check the value is 0 or 1, which lets each branch below test for one and take the
    // rest as the other.
    if (value != 0 && value != 1) return RefuseValue(id, value, kAccounting);
    if (id == items_->id1) {
        if (value == 0) return WriteFeature(devmode, size, kAccounting, "None");
        // Switching on moves only "None" to "Standard"; "UseTool" already counts as on and must
        // not be lowered. Setting both items to 1 thus ends at "UseTool" in either order.
        return current == "None" ? WriteFeature(devmode, size, kAccounting, "Standard") : S_OK;
    }
    if (id == items_->id2) {
        if (value == 1) return WriteFeature(devmode, size, kAccounting, "UseTool");
        // Switching the tool off falls back to "Standard" only from "UseTool", so "None" stays
        // "None" and accounting is not turned on by accident. Setting both items to 0 ends at
        // "None" in either order.
        return current == "UseTool" ? WriteFeature(devmode, size, kAccounting, "Standard") : S_OK;
    }
    return Refuse("the item is none of " + SettingName(kAccounting));
}

}  // namespace Kvpf
