#include "cstmessage.h"

#include <algorithm>
#include <list>
#include <new>
#include <vector>

#include "cstmessages.h"
#include "idatamgr.h"
#include "support/convert.h"
#include "win/memory.h"
#include "win/message.h"
#include "win/msgbox.h"
#include "win/scoped.h"

namespace Kvpf {

namespace {

constexpr char16_t kSectionBreak = u'\r';
constexpr char16_t kControlVariantBreak = u'\n';
constexpr const char* kNoMessageFeaturesMacro = "@CM_NoConstraintMessageFeatures";

// The inserts as the argument array of FormatMessageW, in a block of
// LocalAlloc so that a template naming an insert beyond the last one fails
// instead of reading past the array.
std::u16string FormatPiece(const MessagePiece& piece)
{
    win::ScopedLocal block(LocalAlloc(LMEM_FIXED, piece.inserts.size() * sizeof(DWORD_PTR)));
    if (!block) return piece.text;
    auto* arguments = static_cast<DWORD_PTR*>(static_cast<void*>(block.get()));
    for (std::size_t i = 0; i < piece.inserts.size(); ++i)
        arguments[i] = reinterpret_cast<DWORD_PTR>(piece.inserts[i].c_str());

    LPWSTR formatted = nullptr;
    SetLastError(ERROR_SUCCESS);
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                       piece.text.c_str(), 0, 0, reinterpret_cast<LPWSTR>(&formatted), 0,
                       reinterpret_cast<va_list*>(arguments));
    win::ScopedLocal owner(formatted);
    if (length != 0) return std::u16string(formatted, length);
    // An empty result is a success of its own; anything else failed, and
    // the reader still gets the text rather than a hole in the message.
    return GetLastError() == ERROR_SUCCESS ? std::u16string() : piece.text;
}

// The display text of an option of a feature, or empty.
std::u16string OptionDisplayName(IDataMgr& dataMgr, const std::string& feature, const std::string& option)
{
    std::u16string name;
    if (!dataMgr.GetOptionDisplayNameW(feature, option, name)) name.clear();
    return name;
}

bool IsHeaderFooterPosition(const std::string& feature)
{
    static const char* const kPositions[] = {"HFUserNamePosition",   "HFUserIDPosition", "HFDocNamePosition",
                                             "HFPageNumberPosition", "HFDatePosition",   "HFTimePosition"};
    return std::any_of(std::begin(kPositions), std::end(kPositions),
                       [&](const char* name) { return feature == name; });
}

// A new message of class T over the creator's three values; null when memory
// runs out.
template <typename T, typename... Extra>
std::unique_ptr<CCstMessage> NewMessage(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner,
                                        Extra&&... extra)
{
    return std::unique_ptr<CCstMessage>(new (std::nothrow) T(dataMgr, stringDll, owner, std::forward<Extra>(extra)...));
}

}  // namespace

// --- FeatureOptionRefList --------------------------------------------------------

FeatureOptionRefList::FeatureOptionRefList(const CstEntryList& entries)
{
    items_.reserve(entries.size());
    for (const CstEntry& entry : entries) items_.emplace_back(&entry.feature, &entry.option);
}

FeatureOptionRefList::FeatureOptionRefList(const FeatureOptionPairList& pairs)
{
    items_.reserve(pairs.size());
    for (const FeatureOptionPair& pair : pairs) items_.emplace_back(&pair.feature, &pair.option);
}

// --- CMessage ----------------------------------------------------------------------

CMessage::CMessage(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner, UINT style)
    : dataMgr_(dataMgr), stringDll_(stringDll), owner_(owner), style_(style)
{
}

CMessage::~CMessage() = default;

void CMessage::SetCaption(const std::u16string& text) { caption_ = text; }

void CMessage::LoadCaption(DWORD id)
{
    std::u16string text;
    if (dataMgr_.LoadString(stringDll_, id, text)) caption_ = text;
}

void CMessage::AddTextString(const std::u16string& text, const MessageInserts& inserts)
{
    pieces_.push_back({text, inserts});
}

void CMessage::AddText(DWORD id, const MessageInserts& inserts)
{
    std::u16string text;
    if (!dataMgr_.LoadString(stringDll_, id, text)) text.clear();
    pieces_.push_back({text, inserts});
}

std::u16string CMessage::ComposeBody() const
{
    std::u16string body;
    for (const MessagePiece& piece : pieces_) body += piece.inserts.empty() ? piece.text : FormatPiece(piece);
    return body;
}

int CMessage::Show()
{
    const std::u16string body = ComposeBody();
    return MessageBoxW(owner_, body.c_str(), caption_.c_str(), style_);
}

int CMessage::ShowWithCheck(int defaultResult, const std::u16string& valueName)
{
    const std::u16string body = ComposeBody() + u"\n";
    return SHMessageBoxCheckW(owner_, body.c_str(), caption_.c_str(), style_, defaultResult, valueName.c_str());
}

// --- Text sections -------------------------------------------------------------------

namespace {

void SelectCarriageReturnSection(std::u16string& text, const std::string& key)
{
    if (text.find(kSectionBreak) == std::u16string::npos) return;

    std::vector<std::u16string> elements;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(kSectionBreak, start);
        elements.push_back(text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    const std::u16string head = elements.front();

    // A text that ends in a carriage return leaves its last section (or the
    // head's first) without an end; a section with an empty key is the
    // fallback and must come last. Neither can be read reliably: the head.
    const bool trailingBreak = text.back() == kSectionBreak;
    bool emptyKeyBeforeLast = false;
    for (std::size_t i = 1; i + 2 < elements.size(); i += 2)
        if (elements[i].empty()) emptyKeyBeforeLast = true;
    if (trailingBreak || emptyKeyBeforeLast) {
        text = head;
        return;
    }

    for (std::size_t i = 1; i + 1 < elements.size(); i += 2) {
        if (WideToUtf8(elements[i]) == key) {
            text = elements[i + 1];
            return;
        }
    }
    // A key no section names falls back to the last section when that one
    // has an empty key and a text.
    const bool lastIsFallback = elements.size() >= 3 && elements.size() % 2 == 1 &&
                                elements[elements.size() - 2].empty() && !elements.back().empty();
    text = !key.empty() && lastIsFallback ? elements.back() : head;
}

}  // namespace

void SelectTextSection(std::u16string& text, const std::string& key)
{
    SelectCarriageReturnSection(text, key);
    // The controls' own variants follow the first line feed (a caption for
    // one button, say); a message names the setting by the part before it.
    if (const std::size_t variants = text.find(kControlVariantBreak); variants != std::u16string::npos)
        text.erase(variants);
}

std::u16string NameSettings(IDataMgr& dataMgr, const CstEntryList& settings, HWND window)
{
    CCstMessage message(dataMgr, std::u16string(), window);
    std::u16string named;
    for (const CstEntry& setting : settings) {
        std::vector<std::u16string> texts;
        if (!message.BuildFeatureText(setting.feature, setting.option, texts) || texts.size() < 2) continue;
        if (!named.empty()) named += u", ";
        // A name with its controls' variants ("NAME\nCONTROL\nVARIANT") is
        // named by its first line.
        named += texts[0].substr(0, texts[0].find(u'\n')) + u": " + texts[1];
    }
    return named;
}

// --- CCstMessage ---------------------------------------------------------------------

CCstMessage::CCstMessage(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner)
    : dataMgr_(dataMgr), stringDll_(stringDll), owner_(owner)
{
}

CCstMessage::~CCstMessage() = default;

int CCstMessage::Show() { return 0; }

bool CCstMessage::ShowForList(const FeatureOptionRefList&) { return true; }

bool CCstMessage::ShowForFeature(const std::string&, const std::string&, const FeatureOptionRefList&) { return true; }

void CCstMessage::GetFeatureText(const std::string& feature, std::u16string& text)
{
    std::u16string name;
    if (!GetDataMgr().GetFeatureDisplayNameW(feature, name)) name.clear();
    SelectTextSection(name, "");
    text = StripMnemonics(name);
}

// The string that stands for an empty text a setting needs: "enter a value".
constexpr DWORD kEnterAValueText = 4040;

bool CCstMessage::BuildFeatureText(const std::string& feature, const std::string& option,
                                   std::vector<std::u16string>& texts)
{
    std::u16string featureText;
    GetFeatureText(feature, featureText);
    if (featureText.empty()) return false;

    std::list<std::string> silenced;
    if (GetDataMgr().EvaluateMacro(kNoMessageFeaturesMacro, "", silenced) &&
        std::find(silenced.begin(), silenced.end(), feature) != silenced.end())
        return false;

    IDataMgr& dataMgr = GetDataMgr();
    std::u16string optionText;
    if (feature == "wmName") {
        // The option keyword of a watermark name is its text; the user sees
        // the name itself.
        if (option.empty())
            optionText = OptionDisplayName(dataMgr, "Watermark", "None");
        else if (FAILED(dataMgr.GetOptionW("wmName", optionText)))
            optionText.clear();
    } else if (IsHeaderFooterPosition(feature)) {
        optionText = option.empty() ? OptionDisplayName(dataMgr, "HFUserIDToPrint", "Off")
                                    : OptionDisplayName(dataMgr, feature, option);
    } else if (feature == "HFFont") {
        optionText = Utf8ToWide(option);
    } else if (std::vector<std::string> input;
               SUCCEEDED(dataMgr.GetFeatureAttributeList(feature, "*InputType:", input)) && !input.empty() &&
               input.front() == "Text") {
        // A text setting's value is its text, not an option with a name; an
        // empty one asks for the text, as the empty user id's message does
        // (no form name, no address given).
        if (!option.empty())
            optionText = Utf8ToWide(option);
        else if (!dataMgr.LoadString(GetStringDllName(), kEnterAValueText, optionText))
            optionText.clear();
    } else {
        optionText = OptionDisplayName(dataMgr, feature, option);
    }
    SelectTextSection(optionText, "");

    // The feature text comes without accelerators already; stripping it
    // twice would lose the ampersand that a doubled one stands for.
    texts.push_back(featureText);
    texts.push_back(StripMnemonics(optionText));
    return true;
}

bool CCstMessage::GetLengthLimits(const std::string& feature, std::u16string& minimum, std::u16string& maximum)
{
    std::vector<std::string> values;
    if (FAILED(GetDataMgr().GetFeatureAttributeList(feature, "*MinLength:", values))) values.clear();
    minimum = values.empty() ? u"0" : Utf8ToWide(values.front());

    values.clear();
    if (FAILED(GetDataMgr().GetFeatureAttributeList(feature, "*MaxLength:", values)) || values.empty()) return false;
    maximum = Utf8ToWide(values.front());
    return true;
}

IDataMgr& CCstMessage::GetDataMgr() { return dataMgr_; }

const std::u16string& CCstMessage::GetStringDllName() { return stringDll_; }

HWND CCstMessage::GetOwnerWindow() { return owner_; }

// --- CCstMessageCreator ------------------------------------------------------------------

CCstMessageCreator::CCstMessageCreator(IDataMgr& dataMgr, const std::u16string& stringDll, HWND owner)
    : dataMgr_(dataMgr), stringDll_(stringDll), owner_(owner)
{
}

CCstMessageCreator::~CCstMessageCreator() = default;

std::unique_ptr<CCstMessage> CCstMessageCreator::CreateByName(const std::string& name)
{
    if (name == "WARNING_113") return NewMessage<CCstMessage_113>(dataMgr_, stringDll_, owner_);
    if (name == "WARNING_115") return NewMessage<CCstMessage_115>(dataMgr_, stringDll_, owner_);
    return NewMessage<CCstMessage>(dataMgr_, stringDll_, owner_);
}

std::unique_ptr<CCstMessage> CCstMessageCreator::CreateByType(std::int32_t kind, const std::string&)
{
    switch (kind) {
    case kCstActionNotAllowed: return NewMessage<CCstMessage_07>(dataMgr_, stringDll_, owner_);
    case kCstActionSelection: return NewMessage<CCstMessage_08>(dataMgr_, stringDll_, owner_);
    case kCstActionSelectionChange: return NewMessage<CCstMessage_08_WithCheck>(dataMgr_, stringDll_, owner_);
    case kCstActionChange: return NewMessage<CCstMessage_16>(dataMgr_, stringDll_, owner_);
    default: return NewMessage<CCstMessage>(dataMgr_, stringDll_, owner_);
    }
}

}  // namespace Kvpf
