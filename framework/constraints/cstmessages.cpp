/*
 * Builds and shows the numbered constraint messages as modal boxes. Each message loads a caption,
 * adds a main text with its inserts, often adds one list line per setting, and then shows the box.
 * The shared helpers at the top do this work, reaching the data manager, resource libraries and
 * owner window through the message passed to them, so overrides in a message class take effect
 * there too. Pieces appear in the order they are added, so the order of the calls is the layout of
 * the box. Methods returning int pass on the button id, while the Boolean ones reduce it to
 * consent or report that the box needed no answer.
 */
#include "cstmessages.h"

#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <set>
#include <vector>

#include "idatamgr.h"
#include "routines/customization.h"
#include "spooler/printerid.h"
#include "support/convert.h"
#include "support/oshelpers.h"
#include "win/msgbox.h"

namespace Kvpf {

namespace {

// The list line of every message: a setting's feature and option texts.
constexpr DWORD kListLine = 4106;

// A box over the message's data manager, resource libraries and owner, with
// its caption loaded.
class Box : public CMessage {
public:
    // The three getters are called on a finished message object, so their virtual dispatch reaches
    // the overrides of the concrete class.
    Box(CCstMessage& message, UINT style, DWORD captionId)
        : CMessage(message.GetDataMgr(), message.GetStringDllName(), message.GetOwnerWindow(), style)
    {
        // The base class is complete by now, so the virtual call is valid. A caption id that no
        // library holds leaves the caption empty and does not stop the box.
        LoadCaption(captionId);
    }
};

// One test serves both the OK/Cancel and the Yes/No styles: 1 and 6 count as consent, while 2, 7
// and the 0 of a box that could not be shown count as refusal.
bool Consent(int button) { return button == IDOK || button == IDYES; }

// Goes through the virtual GetFeatureText, so a message that renames a feature, as message 16 does
// for wmName, gets its own name here.
std::u16string FeatureText(CCstMessage& message, const std::string& feature)
{
    std::u16string text;
    message.GetFeatureText(feature, text);
    return text;
}

// Resource text `id` as an insert (empty when no library holds it).
std::u16string ResourceText(CCstMessage& message, DWORD id)
{
    std::u16string text;
    // Cleared on failure so that nothing left in the output can end up in a message.
    if (!message.GetDataMgr().LoadString(message.GetStringDllName(), id, text)) text.clear();
    return text;
}

// Kept as texts because they are inserted just as the device description gives them; HalfOf alone
// turns one into a number.
struct Limits {
    std::u16string minimum;
    std::u16string maximum;  // empty when the feature has none
};

Limits LengthLimits(CCstMessage& message, const std::string& feature)
{
    Limits limits;
    // The result can be ignored: without a maximum the call leaves the field as it was, and here
    // that is the empty string.
    message.GetLengthLimits(feature, limits.minimum, limits.maximum);
    return limits;
}

// Negative numbers keep their minus sign, and no digit grouping is added.
std::u16string Decimal(std::int32_t value) { return Utf8ToWide(std::to_string(value)); }

// Half of a maximum text, the fraction dropped toward 0. Limit texts are read
// by their leading digits, as atoi reads them: a message shows what the
// description gives, never refuses it.
std::u16string HalfOf(const std::u16string& maximum) { return Decimal(LeadingDecimal(WideToUtf8(maximum)) / 2); }

// Adds piece `id` with the texts of the pair; false (nothing added) when
// they cannot be built.
bool AddPair(CCstMessage& message, CMessage& box, DWORD id, const std::string& feature, const std::string& option)
{
    std::vector<std::u16string> texts;
    // BuildFeatureText also refuses features that are kept out of messages. A caller that uses the
    // pair for its main text takes false as the sign to show no box at all, while the list loops
    // just go on to the next pair.
    if (!message.BuildFeatureText(feature, option, texts)) return false;
    // The feature text becomes %1 and the option text %2 of the resource text.
    box.AddText(id, texts);
    return true;
}

// A list line for each pair whose texts can be built, skipping pairs the
// filter refuses.
template <typename Keep>
void AddPairs(CCstMessage& message, CMessage& box, const FeatureOptionRefList& pairs, Keep keep)
{
    // The filter sees the keywords before any text is built, and it runs once per pair in list
    // order, so a filter may keep state between calls. A pair whose texts cannot be built leaves
    // no gap in the list.
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (keep(pairs.Feature(i), pairs.Option(i))) AddPair(message, box, kListLine, pairs.Feature(i), pairs.Option(i));
}

void AddPairs(CCstMessage& message, CMessage& box, const FeatureOptionRefList& pairs)
{
    // The filter that accepts everything; pairs without texts are still left out by AddPair.
    AddPairs(message, box, pairs, [](const std::string&, const std::string&) { return true; });
}

int ShowFixedBox(CCstMessage& message, DWORD captionId, DWORD textId, UINT style)
{
    Box box(message, style, captionId);
    // With no inserts the text is not run through formatting, so a percent sign in the resource is
    // shown as it stands.
    box.AddText(textId, {});
    return box.Show();
}

// Messages 41 and 54: the feature, min and max.
int ShowFeatureLimits(CCstMessage& message, DWORD captionId, DWORD textId, const std::string& feature)
{
    const Limits limits = LengthLimits(message, feature);
    Box box(message, kMessageStyleWarning, captionId);
    // The texts rely on this order: %1 the feature, %2 the minimum, %3 the maximum. A missing
    // maximum gives an empty %3.
    box.AddText(textId, {FeatureText(message, feature), limits.minimum, limits.maximum});
    return box.Show();
}

// Messages 59 to 61: the feature and a value, a list line for every pair,
// and a closing text with the value where there is one; the button.
constexpr DWORD kNoClosingText = 0;

int ShowValueList(CCstMessage& message, UINT style, DWORD captionId, DWORD textId, const std::string& feature,
                  const std::u16string& value, const FeatureOptionRefList& pairs, DWORD closingId)
{
    Box box(message, style, captionId);
    // Inserts are numbered per piece: the value is %2 in this text but %1 in the closing text,
    // where it is the sole insert.
    box.AddText(textId, {FeatureText(message, feature), value});
    AddPairs(message, box, pairs);
    if (closingId != kNoClosingText) box.AddText(closingId, {value});
    return box.Show();
}

// Messages 07 for an empty user id and 42 for an empty mailbox number: the
// pair, then a list line naming the entry field that is empty.
bool ShowEmptyField(CCstMessage& message, DWORD captionId, DWORD textId, const std::string& feature,
                    const std::string& option, const std::string& fieldFeature, DWORD fieldTextId)
{
    Box box(message, kMessageStyleWarning, captionId);
    // Returns before anything is shown, so a pair without texts counts as refusal, the same answer
    // as for a box that failed.
    if (!AddPair(message, box, textId, feature, option)) return false;
    // Built by hand because the second half is a fixed resource text, not the display text of an
    // option.
    box.AddText(kListLine, {FeatureText(message, fieldFeature), ResourceText(message, fieldTextId)});
    return Consent(box.Show());
}

// A display name reduced to the section of a control, without accelerators.
std::u16string NameSection(CCstMessage& message, const std::string& feature, const std::string& key)
{
    std::u16string name;
    if (!message.GetDataMgr().GetFeatureDisplayNameW(feature, name)) name.clear();
    // The section must be chosen before the accelerators are removed from it. A name without
    // variants passes through whole, so the caller gets the full name then.
    SelectTextSection(name, key);
    return StripMnemonics(name);
}

// The device attribute as a decimal number (0 when it is missing).
std::u16string AttributeNumber(CCstMessage& message, const std::string& attribute)
{
    std::string value;
    // An attribute that cannot be read is treated as empty text, which reads as 0, so the box
    // still shows a number.
    if (FAILED(message.GetDataMgr().GetGlobalAttributeString(attribute, value))) value.clear();
    return Decimal(LeadingDecimal(value));
}

}  // namespace

// --- Fixed boxes -------------------------------------------------------------------
// number, caption, text, style
#define KVPF_FIXED_CST_MESSAGE_BODY(Number, CaptionId, TextId, Style) \
    int CCstMessage_##Number::Show() { return ShowFixedBox(*this, CaptionId, TextId, Style); }
// The number is pasted into the class name: the first line defines CCstMessage_31::Show with
// caption 4061 and text 4062. In this table the text id is the caption id plus 1. Messages 31, 44
// and 78 offer Cancel, so their callers have to look at the result; the others have just an OK
// button.
KVPF_FIXED_CST_MESSAGE_BODY(31, 4061, 4062, kMessageStyleOkCancel)
KVPF_FIXED_CST_MESSAGE_BODY(44, 4113, 4114, kMessageStyleOkCancel)
KVPF_FIXED_CST_MESSAGE_BODY(50, 4107, 4108, kMessageStyleWarning)
KVPF_FIXED_CST_MESSAGE_BODY(51, 4109, 4110, kMessageStyleWarning)
KVPF_FIXED_CST_MESSAGE_BODY(68, 4043, 4044, kMessageStyleWarning)
KVPF_FIXED_CST_MESSAGE_BODY(70, 4045, 4046, kMessageStyleWarning)
KVPF_FIXED_CST_MESSAGE_BODY(75, 4036, 4037, kMessageStyleWarning)
KVPF_FIXED_CST_MESSAGE_BODY(76, 4028, 4029, kMessageStyleWarning)
KVPF_FIXED_CST_MESSAGE_BODY(78, 4032, 4033, kMessageStyleOkCancel)
KVPF_FIXED_CST_MESSAGE_BODY(79, 4034, 4035, kMessageStyleWarning)
KVPF_FIXED_CST_MESSAGE_BODY(80, 4073, 4074, kMessageStyleWarning)
KVPF_FIXED_CST_MESSAGE_BODY(81, 4071, 4072, kMessageStyleWarning)
KVPF_FIXED_CST_MESSAGE_BODY(87, 4047, 4048, kMessageStyleWarning)
KVPF_FIXED_CST_MESSAGE_BODY(104, 4119, 4120, kMessageStyleWarning)
KVPF_FIXED_CST_MESSAGE_BODY(106, 4144, 4145, kMessageStyleWarning)
KVPF_FIXED_CST_MESSAGE_BODY(107, 4150, 4151, kMessageStyleWarning)
KVPF_FIXED_CST_MESSAGE_BODY(108, 4152, 4153, kMessageStyleWarning)
KVPF_FIXED_CST_MESSAGE_BODY(109, 4154, 4155, kMessageStyleWarning)
KVPF_FIXED_CST_MESSAGE_BODY(110, 4156, 4157, kMessageStyleWarning)
KVPF_FIXED_CST_MESSAGE_BODY(111, 4148, 4149, kMessageStyleWarning)
KVPF_FIXED_CST_MESSAGE_BODY(112, 4166, 4167, kMessageStyleWarning)
KVPF_FIXED_CST_MESSAGE_BODY(113, 4158, 4159, kMessageStyleWarning)
KVPF_FIXED_CST_MESSAGE_BODY(114, 4164, 4165, kMessageStyleWarning)
KVPF_FIXED_CST_MESSAGE_BODY(115, 4160, 4161, kMessageStyleWarning)
KVPF_FIXED_CST_MESSAGE_BODY(116, 4162, 4163, kMessageStyleWarning)
#undef KVPF_FIXED_CST_MESSAGE_BODY

// --- Caption and text chosen by the caller ---------------------------------------------

CCstMessage_10::CCstMessage_10(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner,
                               const std::u16string& insert, UINT style)
    : CCstMessage(dataMgr, stringDll, owner), insert_(insert), style_(style)
{
}

int CCstMessage_10::Show(DWORD captionId, DWORD textId)
{
    Box box(*this, style_, captionId);
    // The template is loaded here and passed on as text, but it is still formatted, with the
    // caller's insert as %1.
    box.AddTextString(ResourceText(*this, textId), {insert_});
    return box.Show();
}

int CCstMessage_32::Show(DWORD captionId, DWORD textId) { return ShowFixedBox(*this, captionId, textId, kMessageStyleWarning); }

int CCstMessage_90::Show(DWORD captionId, DWORD textId)
{
    Box box(*this, kMessageStyleWarning, captionId);
    box.AddText(textId, {FeatureText(*this, feature_)});
    return box.Show();
}

// The answer is 6 or 7, so a caller must compare with IDYES and not with IDOK.
int CCstMessage_94::Show(DWORD captionId, DWORD textId) { return ShowFixedBox(*this, captionId, textId, kMessageStyleYesNo); }

int CCstMessage_97::Show(DWORD captionId, DWORD textId, const std::u16string& text)
{
    Box box(*this, kMessageStyleYesNo, captionId);
    // The caller's text goes in as an insert, so percent signs within it are not taken for insert
    // marks of the template.
    box.AddText(textId, {text});
    return box.Show();
}

int CCstMessage_102::Show(DWORD captionId, DWORD textId)
{
    // The answer is IDOK or IDCANCEL, unlike message 94 with the same parameters, which answers
    // IDYES or IDNO.
    return ShowFixedBox(*this, captionId, textId, kMessageStyleOkCancel);
}

// --- Constructors of the messages over a feature (and a value).
#define KVPF_FEATURE_CST_MESSAGE_CONSTRUCTOR(Number)                                                        \
    CCstMessage_##Number::CCstMessage_##Number(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner, \
                                               const std::string& feature)                                  \
        : CCstMessage(dataMgr, stringDll, owner), feature_(feature)                                         \
    {                                                                                                       \
    }
// The number is pasted as a token and never evaluated, so the leading zero must be kept: 05 names
// CCstMessage_05.
KVPF_FEATURE_CST_MESSAGE_CONSTRUCTOR(05)
KVPF_FEATURE_CST_MESSAGE_CONSTRUCTOR(24)
KVPF_FEATURE_CST_MESSAGE_CONSTRUCTOR(36)
KVPF_FEATURE_CST_MESSAGE_CONSTRUCTOR(41)
KVPF_FEATURE_CST_MESSAGE_CONSTRUCTOR(54)
KVPF_FEATURE_CST_MESSAGE_CONSTRUCTOR(90)
#undef KVPF_FEATURE_CST_MESSAGE_CONSTRUCTOR

#define KVPF_FEATURE_VALUE_CST_MESSAGE_CONSTRUCTOR(Number)                                                  \
    CCstMessage_##Number::CCstMessage_##Number(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner, \
                                               const std::string& feature, const std::u16string& value)     \
        : CCstMessage(dataMgr, stringDll, owner), feature_(feature), value_(value)                          \
    {                                                                                                       \
    }
KVPF_FEATURE_VALUE_CST_MESSAGE_CONSTRUCTOR(30)
KVPF_FEATURE_VALUE_CST_MESSAGE_CONSTRUCTOR(57)
KVPF_FEATURE_VALUE_CST_MESSAGE_CONSTRUCTOR(59)
KVPF_FEATURE_VALUE_CST_MESSAGE_CONSTRUCTOR(60)
KVPF_FEATURE_VALUE_CST_MESSAGE_CONSTRUCTOR(61)
#undef KVPF_FEATURE_VALUE_CST_MESSAGE_CONSTRUCTOR

#define KVPF_INNER_CST_MESSAGE_CONSTRUCTOR(Number)                                                          \
    CCstMessage_##Number::CCstMessage_##Number(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner) \
        : CCstMessage(dataMgr, stringDll, owner), innerDataMgr_(dataMgr), innerStringDll_(stringDll),      \
          innerOwner_(owner)                                                                                \
    {                                                                                                       \
    }
KVPF_INNER_CST_MESSAGE_CONSTRUCTOR(26)
KVPF_INNER_CST_MESSAGE_CONSTRUCTOR(34)
KVPF_INNER_CST_MESSAGE_CONSTRUCTOR(35)
#undef KVPF_INNER_CST_MESSAGE_CONSTRUCTOR

// --- Inserts from settings, limits and the caller's data ---------------------------------

int CCstMessage_01::Show(const std::u16string& label, const std::u16string& minimum, const std::u16string& maximum)
{
    // Labels of spin boxes often end in their range, "[1～999]"; the message
    // states the range itself.
    const std::u16string suffix = u"[" + minimum + u"\uFF5E" + maximum + u"]";
    // Erases from the range to the end of the label, including whatever follows it. With 1 and
    // 999, "Copies [1～999]" becomes "Copies " with its blank kept, while a label that states
    // another range stays whole.
    std::u16string cut = label;
    if (const std::size_t at = cut.find(suffix); at != std::u16string::npos) cut.erase(at);

    Box box(*this, kMessageStyleWarning, 4030);
    box.AddText(4031, {cut, minimum, maximum});
    return box.Show();
}

int CCstMessage_05::Show(const std::u16string& label)
{
    // The limits come from the feature, but the name shown is the caller's label, so a control can
    // be named differently from its feature.
    const Limits limits = LengthLimits(*this, feature_);
    Box box(*this, kMessageStyleWarning, 4125);
    box.AddText(4126, {label, limits.minimum, limits.maximum});
    return box.Show();
}

bool CCstMessage_07::ShowForFeature(const std::string& feature, const std::string& option,
                                    const FeatureOptionRefList& pairs)
{
    Box box(*this, kMessageStyleWarning, 4011);
    if (!AddPair(*this, box, 4012, feature, option)) return false;
    // One line per feature: the first cause of each names it.
    std::set<std::string> named;
    // insert().second is true just for the first pair with a given feature. Causes A/1, A/2 and
    // B/1 therefore give two lines, A/1 and B/1.
    AddPairs(*this, box, pairs, [&](const std::string& f, const std::string&) { return named.insert(f).second; });
    return Consent(box.Show());
}

bool CCstMessage_07_forNullUserID::Show(const std::string& feature, const std::string& option)
{
    // Uses the caption and main text of message 07, but lists the empty entry field in place of
    // the causes.
    return ShowEmptyField(*this, 4011, 4012, feature, option, "SecurePrintUserID", 4040);
}

CCstMessage_08::CCstMessage_08(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner)
    : CCstMessage(dataMgr, stringDll, owner), style_(kMessageStyleYesNo)
{
}

bool CCstMessage_08::Show(const std::string& feature, const std::string& option, const FeatureOptionRefList& first,
                          const FeatureOptionRefList& second)
{
    Box box(*this, style_, 4013);
    if (!AddPair(*this, box, 4014, feature, option)) return false;
    // Compares the feature alone, so both lists drop every entry of the setting being changed,
    // whatever its option; the main text has already named it.
    const auto others = [&](const std::string& f, const std::string&) { return f != feature; };
    AddPairs(*this, box, first, others);
    // Divides the two lists, and is added even when one of them gives no lines.
    box.AddText(4015, {});
    AddPairs(*this, box, second, others);
    // Older systems draw the box's last line over its buttons.
    if (!IsWindowsVistaOrLater()) box.AddTextString(u"\n\n", {});
    // ShowBox is virtual: a derived message changes how the finished box is shown and leaves its
    // contents and the consent rule alone.
    return Consent(ShowBox(box));
}

int CCstMessage_08::ShowBox(CMessage& box) { return box.Show(); }

void CCstMessage_08_WithCheck::GetFeatureText(const std::string& feature, std::u16string& text)
{
    // The setting wmName is shown under the display name of Watermark. The qualified call bypasses
    // virtual dispatch; an unqualified one would call this method again without end.
    CCstMessage_08::GetFeatureText(feature == "wmName" ? std::string("Watermark") : feature, text);
}

int CCstMessage_08_WithCheck::ShowBox(CMessage& box)
{
    std::u16string printerId;
    // The printer id is the value name under which suppression is remembered, so each id is
    // suppressed separately. Without an id there is nothing to store it under, and the plain box
    // is shown every time.
    if (!EnsurePrinterId(GetDataMgr().GetPrinterHandle(), &printerId) || printerId.empty()) return box.Show();
    // An administrator who fixed the warnings at "Show" wants them seen.
    CCustomizeInfo customization(GetDataMgr().GetDeviceModelMgr());
    if (customization.IsFixedToOption("WarningDisplaying", "Show")) return box.Show();
    // Suppressed for this printer, the box answers OK: consent.
    return box.ShowWithCheck(IDOK, printerId);
}

CCstMessage_16::CCstMessage_16(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner,
                               const FeatureOptionRefList& pairs)
    : CCstMessage(dataMgr, stringDll, owner)
{
    // The argument merely points into the caller's list, so the keywords are copied here and the
    // message can be shown after that list is gone.
    pairs_.reserve(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) pairs_.push_back({pairs.Feature(i), pairs.Option(i)});
}

// Shows the pairs copied at construction; the other methods of this class use the lists passed to
// them.
int CCstMessage_16::Show() { return ShowList(4127, 4128, pairs_); }

bool CCstMessage_16::ShowForFeature(const std::string& feature, const std::string& option,
                                    const FeatureOptionRefList& pairs)
{
    Box box(*this, kMessageStyleWarning, 4127);
    box.AddText(4128, {});
    AddPairs(*this, box, pairs,
             [&](const std::string& f, const std::string& o) { return !(f == feature && o == option); });
    // The box informs and offers no choice, so its result is dropped and the answer is consent
    // even when no box could be shown.
    box.Show();
    return true;
}

void CCstMessage_16::GetFeatureText(const std::string& feature, std::u16string& text)
{
    CCstMessage::GetFeatureText(feature == "wmName" ? std::string("Watermark") : feature, text);
}

// Takes the ids and the list as arguments so that messages 34 and 35 can reuse the layout with
// their own texts.
int CCstMessage_16::ShowList(DWORD captionId, DWORD textId, const FeatureOptionRefList& pairs)
{
    Box box(*this, kMessageStyleWarning, captionId);
    box.AddText(textId, {});
    AddPairs(*this, box, pairs);
    return box.Show();
}

int CCstMessage_16::ShowOverruled(const std::string& feature, const std::string& option,
                                  const FeatureOptionRefList& causes, const FeatureOptionRefList& changes)
{
    Box box(*this, kMessageStyleWarning, 4127);
    // Uses the main text of message 08 for the overruled setting. The 0 returned here means no box
    // was shown, which no button id can be confused with.
    if (!AddPair(*this, box, 4014, feature, option)) return 0;
    AddPairs(*this, box, causes);
    // Separates the causes above from the resulting changes below.
    box.AddText(4176, {});
    AddPairs(*this, box, changes);
    return box.Show();
}

int CCstMessage_24::Show()
{
    const Limits limits = LengthLimits(*this, feature_);
    Box box(*this, kMessageStyleWarning, 4016);
    // The fourth insert is derived: a maximum of "15" gives 7. Without a maximum the third insert
    // is empty and the fourth is 0.
    box.AddText(4017, {FeatureText(*this, feature_), limits.minimum, limits.maximum, HalfOf(limits.maximum)});
    return box.Show();
}

int CCstMessage_25::ShowWithIds(DWORD captionId, DWORD textId, const std::string& feature, const std::string& option,
                                const FeatureOptionRefList& pairs)
{
    // Shared with message 26, which passes other ids. The main text itself takes the pair as %1
    // and %2, and the list lines follow it.
    Box box(*this, kMessageStyleWarning, captionId);
    if (!AddPair(*this, box, textId, feature, option)) return 0;
    AddPairs(*this, box, pairs);
    return box.Show();
}

int CCstMessage_25::Show(const std::string& feature, const std::string& option, const FeatureOptionRefList& pairs)
{
    return ShowWithIds(4129, 4132, feature, option, pairs);
}

int CCstMessage_26::Show(const std::string& feature, const std::string& option, const FeatureOptionRefList& pairs)
{
    std::unique_ptr<CCstMessage_25> inner(new (std::nothrow)
                                              CCstMessage_25(innerDataMgr_, innerStringDll_, innerOwner_));
    // -1 means memory ran out, kept apart from the 0 of a box that was not shown and from the
    // positive button ids.
    if (!inner) return -1;
    return inner->ShowWithIds(4133, 4134, feature, option, pairs);
}

CCstMessage_29::CCstMessage_29(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner,
                               const std::string& feature, std::int32_t number)
    : CCstMessage(dataMgr, stringDll, owner), feature_(feature), number_(number)
{
}

int CCstMessage_29::Show()
{
    Box box(*this, kMessageStyleWarning, 4018);
    // The number is %2 and may be negative, as it is a signed value.
    box.AddText(4019, {FeatureText(*this, feature_), Decimal(number_)});
    return box.Show();
}

int CCstMessage_30::Show()
{
    Box box(*this, kMessageStyleOkCancel, 4020);
    box.AddText(4021, {FeatureText(*this, feature_), value_});
    return box.Show();
}

namespace {

// Messages 34 and 35: message 16's list under their own ids.
int ShowInnerList(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner, DWORD captionId, DWORD textId,
                  const FeatureOptionRefList& pairs)
{
    // Built without pairs of its own, since ShowList gets the caller's list directly and shows it
    // before this function returns.
    std::unique_ptr<CCstMessage_16> inner(new (std::nothrow) CCstMessage_16(dataMgr, stringDll, owner));
    if (!inner) return -1;
    return inner->ShowList(captionId, textId, pairs);
}

}  // namespace

int CCstMessage_34::Show(const FeatureOptionRefList& pairs)
{
    return ShowInnerList(innerDataMgr_, innerStringDll_, innerOwner_, 4135, 4136, pairs);
}

int CCstMessage_35::Show(const FeatureOptionRefList& pairs)
{
    return ShowInnerList(innerDataMgr_, innerStringDll_, innerOwner_, 4137, 4138, pairs);
}

int CCstMessage_36::Show()
{
    std::u16string value;
    // A value that cannot be read gives an empty insert, and the user is still asked.
    if (FAILED(GetDataMgr().GetOptionW(feature_, value))) value.clear();
    return ShowValue(value);
}

// Separate from Show so that a caller can ask about a value that is not the current setting.
int CCstMessage_36::ShowValue(const std::u16string& value)
{
    Box box(*this, kMessageStyleOkCancel, 4022);
    box.AddText(4023, {value});
    return box.Show();
}

int CCstMessage_41::Show() { return ShowFeatureLimits(*this, 4067, 4068, feature_); }

bool CCstMessage_42_forNullMailboxNumber::Show(const std::string& feature, const std::string& option)
{
    return ShowEmptyField(*this, 4038, 4039, feature, option, "MailboxNumber", 4041);
}

bool CCstMessage_42_forNullDocName::Show(DWORD textId, const std::string& feature)
{
    Box box(*this, kMessageStyleWarning, 4038);
    // Both inserts are built directly and not through AddPair, so a missing name leaves a blank
    // and the box is still shown. The caller's text is %1 and the feature's name is %2, the
    // reverse of the feature-first order of AddPair.
    box.AddText(4039, {ResourceText(*this, textId), NameSection(*this, feature, "CMB_D005_RetrieveDocType")});
    box.AddText(kListLine,
                {NameSection(*this, "RetrieveDocName", "EDT_D005_RetrieveDocName"), ResourceText(*this, 4042)});
    return Consent(box.Show());
}

int CCstMessage_48::Show()
{
    // One box states the limits of two features. For the folder it gives minimum, maximum and half
    // the maximum, for the name just the maximum, as inserts %1 to %4.
    const Limits folder = LengthLimits(*this, "FormFolder");
    const Limits name = LengthLimits(*this, "FormName");
    Box box(*this, kMessageStyleWarning, 4069);
    box.AddText(4070, {folder.minimum, folder.maximum, HalfOf(folder.maximum), name.maximum});
    return box.Show();
}

int CCstMessage_54::Show() { return ShowFeatureLimits(*this, 4024, 4025, feature_); }

int CCstMessage_55::Show(const std::string& feature, std::int32_t number)
{
    const Limits limits = LengthLimits(*this, feature);
    Box box(*this, kMessageStyleWarning, 4026);
    // The minimum is not part of this text: %2 is the caller's number and %3 the maximum it is set
    // against.
    box.AddText(4027, {FeatureText(*this, feature), Decimal(number), limits.maximum});
    return box.Show();
}

int CCstMessage_57::Show()
{
    Box box(*this, kMessageStyleWarning, 4099);
    box.AddText(4105, {FeatureText(*this, feature_), value_});
    return box.Show();
}

bool CCstMessage_59::ShowForList(const FeatureOptionRefList& pairs)
{
    // The one message of 59 to 61 that asks: it has a Cancel button and a closing text that
    // repeats the value, and its answer decides the result.
    return Consent(ShowValueList(*this, kMessageStyleOkCancel, 4139, 4140, feature_, value_, pairs, 4141));
}

bool CCstMessage_60::ShowForList(const FeatureOptionRefList& pairs)
{
    // There is just an OK button, so nothing can be refused and the answer is consent whatever the
    // box returns.
    ShowValueList(*this, kMessageStyleWarning, 4142, 4143, feature_, value_, pairs, kNoClosingText);
    return true;
}

bool CCstMessage_61::ShowForList(const FeatureOptionRefList& pairs)
{
    ShowValueList(*this, kMessageStyleWarning, 4146, 4147, feature_, value_, pairs, kNoClosingText);
    return true;
}

int CCstMessage_86::Show(const std::string& feature, const std::u16string& first, const std::u16string& second)
{
    Box box(*this, kMessageStyleWarning, 4097);
    box.AddText(4098, {FeatureText(*this, feature)});
    // The caller passes finished display texts here, not keywords, so no lookup is made and the
    // line is added even when they are empty.
    box.AddText(kListLine, {first, second});
    return box.Show();
}

int CCstMessage_96::Show(const std::string& feature)
{
    const Limits limits = LengthLimits(*this, feature);
    Box box(*this, kMessageStyleWarning, 4095);
    // A feature without a maximum gives an empty second insert.
    box.AddText(4096, {FeatureText(*this, feature), limits.maximum});
    return box.Show();
}

int CCstMessage_98::Show(const std::u16string& text)
{
    Box box(*this, kMessageStyleWarning, 4077);
    box.AddText(4078, {text});
    return box.Show();
}

bool CCstMessage_99::ShowForFeature(const std::string&, const std::string&, const FeatureOptionRefList&)
{
    Box box(*this, kMessageStyleOkCancel, 4079);
    // The parameters are unused: the limit belongs to the device, not to the setting being
    // changed.
    box.AddText(4080, {AttributeNumber(*this, "*MaxCommonForm:")});
    return Consent(box.Show());
}

bool CCstMessage_100::ShowForFeature(const std::string&, const std::string&, const FeatureOptionRefList&)
{
    std::string shared;
    // Without the sharing mode the right limit cannot be chosen, so no box is shown and the answer
    // is refusal.
    if (FAILED(GetDataMgr().GetOptionA("ShareCustomForm", shared))) return false;
    Box box(*this, kMessageStyleWarning, 4081);
    // Just the exact value "Off" selects the local limit; any other value, an empty one included,
    // selects the common one.
    box.AddText(4082, {AttributeNumber(*this, shared != "Off" ? "*MaxCommonForm:" : "*MaxLocalForm:")});
    box.Show();
    return true;
}

}  // namespace Kvpf
