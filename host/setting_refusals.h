// What a road refuses of one setting, and its words for why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cstrecords.h"
#include "idevicemodelmgr.h"

namespace host {

class SettingsSession;

// Why a text is no value of the text feature, in the one wording of every
// road that sets one (set, set-value, change, print --set): longer than the
// feature takes (Kvpf::TextLengthLimit: `"TEXT" is no value of FEATURE: it
// has N characters, and FEATURE takes at most M`), or holding a character
// its codes refuse (RefusedTextReason); empty when it is one. A password's
// text is named "the text given" (GivenText), its character by its place.
std::string TextValueRefusal(Kvpf::IDeviceModelMgr& manager, const std::string& feature, const std::string& text);
// The length part of TextValueRefusal: its words for a text longer than the
// feature takes; empty for one that is not.
std::string TextLengthRefusal(Kvpf::IDeviceModelMgr& manager, const std::string& feature, const std::string& text);

// The refusal of a number outside the feature's range, in the one wording
// of every road: `"VALUE" is no value of FEATURE (a whole number from L to
// H)`, a time feature's range said as the time of day it takes.
std::string RangeRefusal(const std::string& feature, const std::string& value, std::int64_t lowest,
                         std::int64_t highest);

// A setting refused as the constraints refuse one: the action's code, the
// message's name and its text as its box shows it, the settings that cause
// it and, where the message names no rule, the rule that refuses it.
struct Refusal {
    std::int32_t code = 0;
    std::string message;
    std::string text;
    Kvpf::CstEntryList causes;
    std::string why;
};

// The refusal as `set` says it: "the constraints refuse FEATURE=OPTION:
// code N, message M "TEXT", causes A=B[: WHY]".
std::string RefusalText(const std::string& feature, const std::string& option, const Refusal& refusal);

// The refusal of FEATURE=OPTION by Sample Print's copies (Kvpf::
// RefusedForCopies) over the session's settings, as the sheet refuses it:
// message 106 of the job type list, or message 07 of the copies box; the
// other setting is named as the cause. None when the rule lets it through.
std::optional<Refusal> CopiesRuleRefusal(SettingsSession& session, const std::string& feature,
                                         const std::string& option);

// Raises HostError naming the refusal (RefusalText) when the settings'
// job type refuses their copies (CopiesRuleRefusal of the job type they
// hold): a devmode given that asks Sample Print at one copy.
void RequireJobTypeTakesCopies(SettingsSession& session);

// Why a text breaks the character codes the description allows for the
// feature (or, with an option, for that option): the one character rule
// (Kvpf::RefusedCharacterReason), "character N 'C' (U+XXXX) is not allowed
// for FEATURE" with a control character written out ("character N is not
// allowed for FEATURE" for a password's), or for the text as a whole; empty
// when the text keeps to them (and for a feature without code lists).
std::string RefusedTextReason(Kvpf::IDeviceModelMgr& manager, const std::string& feature, const std::string& text,
                              const std::string* option = nullptr);

// Which options of a list feature RequireSettableOption takes: those it
// offers now (a value to set), or every one the description gives it (a
// selection the constraints are asked about, which answer for a hidden one).
enum class OptionOffer { Now, Described };

// Raises HostError unless the printer has the feature, it is not a value a
// dialog keeps for itself, the driver's customization does not lock it at
// another option, a number is in its range (RangeRefusal), a list feature
// has the option (`offer`), a text keeps to the feature's length and
// character codes (TextValueRefusal) and the job type and its copies go
// together (CopiesRuleRefusal).
void RequireSettableOption(SettingsSession& session, const std::string& printer, const std::string& feature,
                           const std::string& option, OptionOffer offer = OptionOffer::Now);

}  // namespace host
