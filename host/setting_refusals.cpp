#include "host/setting_refusals.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "checkstringcode.h"
#include "cstmessage.h"
#include "cstmessages.h"
#include "devicemodelcontainer.h"
#include "devmodehandler.h"
#include "feature.h"
#include "host/constraint_messages.h"
#include "host/delayed_print.h"
#include "host/host_error.h"
#include "host/joined_text.h"
#include "host/secret_values.h"
#include "host/settings_session.h"
#include "host/utf8_text.h"
#include "routines/queryroutines.h"
#include "sampleprint.h"
#include "support/convert.h"
#include "textlimit.h"

namespace host {

std::string RefusedTextReason(Kvpf::IDeviceModelMgr& manager, const std::string& feature, const std::string& text,
                              const std::string* option)
{
    // The character as a message shows it, a control one written out; a
    // password's by its place alone.
    return ControlBytesShown(Kvpf::RefusedCharacterReason(manager, feature, Kvpf::Utf8ToWide(text), option,
                                                          !Kvpf::IsProtectedFeature(manager, feature)));
}

// The option is one the description gives the feature, offered now or not
// (an option the settings hide stays the description's).
static bool IsDescribedOption(Kvpf::CDeviceModelMgr& manager, Kvpf::CFeature& feature, const std::string& option)
{
    Kvpf::CDeviceModel* model = manager.GetContainer().GetModel(feature.GetModelIndex());
    const char* const* options = nullptr;
    DWORD count = 0;
    if (model == nullptr || model->EnumOptions(feature.GetKeyword(), &options, &count) != S_OK || options == nullptr)
        return false;
    return std::find(options, options + count, option) != options + count;
}

void RequireSettableOption(SettingsSession& session, const std::string& printer, const std::string& feature,
                           const std::string& option, OptionOffer offer)
{
    Kvpf::CDeviceModelMgr& manager = session.Manager();
    Kvpf::CFeature* found = manager.FindFeature(feature.c_str());
    std::string current;
    if (found == nullptr && manager.GetOptionA(feature, current) != S_OK)
        throw HostError(ShownText(printer) + " has no feature " + ShownText(feature));
    if (found == nullptr) {
        // One of the core driver's own features ("%PagePerSheet").
        const char* const* options = nullptr;
        DWORD count = 0;
        Kvpf::CDeviceModel* core = manager.GetContainer().GetModel(Kvpf::kCoreDriverModel);
        if (core != nullptr && core->EnumOptions(feature.c_str(), &options, &count) == S_OK && options != nullptr) {
            const std::vector<std::string> listed(options, options + count);
            if (std::find(listed.begin(), listed.end(), option) == listed.end())
                throw HostError(feature + " has no option " + ShownText(option) +
                                " (options: " + Join(listed) + ")");
        }
        return;
    }
    if (Kvpf::IsDialogKeptFeature(feature))
        throw HostError(feature + " is kept by a dialog for itself: the Trimmer/Square Fold dialog keeps the sheet's "
                                  "long edge when it is closed with trimming on, to show the trimmed width while "
                                  "trimming is off; no one sets it and no job carries it");
    if (found->IsLocked() && option != found->GetCustomizedDefault()) {
        // A password is not repeated in the clear, neither the locked one
        // nor the one asked for.
        Kvpf::CDeviceDescription_PlugIn* description = session.Context().Description();
        const bool secret = description != nullptr && Kvpf::IsProtectedFeature(*description, feature);
        throw HostError(feature + " is locked at " + (secret ? "****" : found->GetCustomizedDefault()) +
                        " by the driver's customization; it cannot be set to " +
                        (secret ? "****" : ShownValue(option)));
    }
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    if (!found->TakesNumber(option.c_str()) && found->GetNumberRange(lowest, highest))
        throw HostError(RangeRefusal(feature, option, lowest, highest));
    if (manager.GetInputTypeA(feature) == Kvpf::kInputPickOne) {
        std::vector<std::string> options;
        manager.EnumOptionsToVector(feature, options, 0);
        if (std::find(options.begin(), options.end(), option) == options.end() &&
            !(offer == OptionOffer::Described && IsDescribedOption(manager, *found, option)))
            throw HostError(feature + " has no option " + ShownText(option) + " now (options: " +
                            Join(options) + ")");
    }
    // A text keeps to the characters and the length the description allows,
    // as its edit box keeps the person to them: a longer one is refused
    // whole, never cut.
    if (manager.GetInputTypeA(feature) == Kvpf::kInputText)
        if (const std::string why = TextValueRefusal(manager, feature, option); !why.empty()) throw HostError(why);
    // A job type the copies do not allow, or copies the job type does not,
    // are refused as the sheet's job type list and copies box refuse them.
    if (const std::optional<Refusal> refusal = CopiesRuleRefusal(session, feature, option))
        throw HostError(RefusalText(feature, option, *refusal));
}

std::string TextValueRefusal(Kvpf::IDeviceModelMgr& manager, const std::string& feature, const std::string& text)
{
    // A password's text is not repeated: its length or a character's place
    // says why.
    const std::string given = GivenText(manager, feature, text);
    // A byte that begins no character would be kept as U+FFFD.
    if (const std::size_t bad = InvalidUtf8Offset(text); bad != std::string::npos)
        return given + " is no value of " + feature + ": it is not UTF-8 text, byte offset " + std::to_string(bad) +
               " begins no character";
    if (std::string tooLong = TextLengthRefusal(manager, feature, text); !tooLong.empty()) return tooLong;
    if (const std::string why = RefusedTextReason(manager, feature, text); !why.empty())
        return given + " is no value of " + feature + ": " + why;
    return {};
}

std::string TextLengthRefusal(Kvpf::IDeviceModelMgr& manager, const std::string& feature, const std::string& text)
{
    const std::string excess = Kvpf::TextLengthExcess(manager, feature, Kvpf::Utf8ToWide(text));
    if (excess.empty()) return {};
    return GivenText(manager, feature, text) + " is no value of " + feature + ": it " + excess;
}

std::string RangeRefusal(const std::string& feature, const std::string& value, std::int64_t lowest,
                         std::int64_t highest)
{
    const std::string time = TimeValuesText(feature);
    return ShownText(value) + " is no value of " + feature + " (" +
           (!time.empty() ? time
                          : "a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest)) +
           ")";
}

std::optional<Refusal> CopiesRuleRefusal(SettingsSession& session, const std::string& feature,
                                         const std::string& option)
{
    if (!Kvpf::RefusedForCopies(session.Manager(), feature, option)) return std::nullopt;
    std::string other;
    session.Manager().GetOptionA(feature == Kvpf::kJobTypeFeature ? Kvpf::kCopiesFeature : Kvpf::kJobTypeFeature,
                                 other);
    // The job type list says message 106, which names no setting; the
    // copies box message 07 with the job type as its cause. The refusal
    // names the other setting either way.
    Refusal refusal{Kvpf::kCstActionNotAllowed, {}, {}, {}, {}};
    if (feature == Kvpf::kJobTypeFeature) {
        refusal.message = "106";
        refusal.causes = {{Kvpf::kCopiesFeature, other, Kvpf::kCstActionNotAllowed}};
        refusal.text =
            CaptureBox([&] { Kvpf::CCstMessage_106(session.Data(), session.StringLibraries(), nullptr).Show(); }).text;
    } else {
        refusal.message = "07";
        refusal.causes = {{Kvpf::kJobTypeFeature, other, Kvpf::kCstActionNotAllowed}};
        refusal.text = CaptureBox([&] {
                           Kvpf::CCstMessage_07(session.Data(), session.StringLibraries(), nullptr)
                               .ShowForFeature(feature, option, Kvpf::FeatureOptionRefList(refusal.causes));
                       }).text;
    }
    refusal.why = Kvpf::CopiesRuleReason();
    return refusal;
}

void RequireJobTypeTakesCopies(SettingsSession& session)
{
    std::string jobType;
    if (session.Manager().GetOptionA(Kvpf::kJobTypeFeature, jobType) != S_OK) return;
    if (const std::optional<Refusal> refusal = CopiesRuleRefusal(session, Kvpf::kJobTypeFeature, jobType))
        throw HostError(RefusalText(Kvpf::kJobTypeFeature, jobType, *refusal));
}

std::string RefusalText(const std::string& feature, const std::string& option, const Refusal& refusal)
{
    std::string causes;
    for (const Kvpf::CstEntry& cause : refusal.causes)
        causes += (causes.empty() ? "" : ", ") + SettingText(cause.feature, cause.option);
    return "the constraints refuse " + SettingText(feature, option) + ": code " + std::to_string(refusal.code) +
           ", message " + (refusal.message.empty() ? "(none)" : refusal.message) +
           // The message is the printer's own text, shown whole.
           (refusal.text.empty() ? "" : " \"" + refusal.text + "\"") + ", causes " +
           (causes.empty() ? "(none)" : causes) + (refusal.why.empty() ? "" : ": " + refusal.why);
}

}  // namespace host
