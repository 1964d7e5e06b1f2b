/*
 * Composes the paper and finishing summaries from the current settings and writes them into their
 * edit boxes as lines of text. On each refresh the base class goes first, then BuildSummary makes
 * the whole text anew, so nothing has to be kept in step between refreshes. Keywords read from the
 * settings choose which lines appear, and display names looked up for them supply the wording,
 * mostly after a cleaning step. The paper summary also adds what is known of a tray's paper,
 * provided that communication with the device is on.
 */
#include "pages/summaries.h"

#include <vector>

#include "devinfo/adcinfo.h"
#include "controls/dspinfo.h"
#include "controls/menu_paperindevice.h"
#include "idatamgr.h"
#include "pages/mixedsize.h"
#include "pages/traypaper.h"
#include "support/accesskeys.h"
#include "win/window.h"

namespace Kvpf {
namespace {

// A multi-line edit control breaks lines at the pair of carriage return and line feed; a line feed
// alone would not do.
constexpr char16_t kLineBreak[] = u"\r\n";

// The menu a summary opens on the focus: none while the button that opens
// the same menu is disabled (a button the layout does not place counts as
// enabled).
std::string MenuWhileButtonEnabled(IDataMgr* dataMgr, HWND dialog, const char* button, const char* menu)
{
    std::u16string library;
    DWORD id = 0;
    if (!dataMgr->GetLayoutResource(button, "Resource", library, id)) return menu;
    HWND item = GetDlgItem(dialog, static_cast<int>(id));
    return item == nullptr || IsWindowEnabled(item) ? std::string(menu) : std::string();
}

// Puts the comma only between parts that have text: "A", an empty part and "B" give "A, B".
void AppendJoined(std::u16string& text, const std::u16string& part)
{
    if (part.empty()) return;
    if (!text.empty()) text += u", ";
    text += part;
}

}  // namespace

// --- Paper summary.

CEditBox_PaperSummary::CEditBox_PaperSummary(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                             const std::string& name)
    : CEditBox_Summary(owner, dataMgr, dialog, name),
      inputBin_(dataMgr != nullptr ? CDspInfo::CreateDspInfo(dataMgr, "InputBin", nullptr) : nullptr)
{
}

CEditBox_PaperSummary::~CEditBox_PaperSummary() = default;

int CEditBox_PaperSummary::Refresh()
{
    const int result = CEditBox_Summary::Refresh();
    const std::u16string text = BuildSummary();
    // Written after the base refresh, so that the composed text is the one that remains in the
    // box.
    SetWindowTextW(ctrlWindow_, text.c_str());
    Update();
    return result;
}

std::string CEditBox_PaperSummary::GetSummaryMenuName()
{
    // Under any other control name there is no menu, and the button is not even looked up.
    if (GetName() != "EDT_T003_PaperSummary") return {};
    return MenuWhileButtonEnabled(dataMgr_, dialog_, "BTN_T003_SelectPaper", "MN_SelectPaper");
}

std::string CEditBox_PaperSummary::Setting(const std::string& feature)
{
    std::string value;
    // A setting that cannot be read becomes an empty text, which is unequal to every keyword it is
    // compared with in this class.
    if (FAILED(dataMgr_->GetOptionA(feature, value))) value.clear();
    return value;
}

std::u16string CEditBox_PaperSummary::CleanValue(const std::u16string& text)
{
    std::u16string part;
    ExtractCtrlText(part, text);
    return part;
}

// For texts that may carry access-key marks: an edit box would show the mark as an ordinary
// character.
std::u16string CEditBox_PaperSummary::CleanLabel(const std::u16string& text)
{
    return StripAccessKeys(CleanValue(text));
}

std::u16string CEditBox_PaperSummary::OptionName(const std::string& feature, const std::string& option)
{
    std::u16string name;
    // A failed lookup gives an empty name, so the line built from it still appears, with nothing
    // after its label.
    if (!dataMgr_->GetOptionDisplayNameW(feature, option, name)) name.clear();
    return name;
}

std::u16string CEditBox_PaperSummary::FeatureName(const std::string& feature)
{
    std::u16string name;
    if (!dataMgr_->GetFeatureDisplayNameW(feature, name)) name.clear();
    return name;
}

std::u16string CEditBox_PaperSummary::ResourceText(DWORD id)
{
    std::u16string text;
    if (!dataMgr_->LoadDescriptionString(id, text)) text.clear();
    return text;
}

std::u16string CEditBox_PaperSummary::FeatureLine(const std::string& feature)
{
    return CleanLabel(FeatureName(feature)) + u": " + CleanValue(OptionName(feature, Setting(feature)));
}

// Only the two tab types carry a number: with number 3 the digit is set between the two bracket
// texts. If the number cannot be read, the brackets are appended with nothing between them.
void CEditBox_PaperSummary::AppendTabNumber(const std::string& type, std::u16string& text)
{
    if (type != "Tab1" && type != "Tab2") return;
    std::int32_t number = 0;
    std::u16string digits;
    if (SUCCEEDED(dataMgr_->GetOptionInt("NumberInSequence", number))) {
        const std::string narrow = std::to_string(number);
        // std::to_string yields only ASCII digits and perhaps a minus sign, so widening character
        // by character is exact.
        digits.assign(narrow.begin(), narrow.end());
    }
    text += FeatureName("Parentheses_Left") + digits + FeatureName("Parentheses_Right");
}

std::u16string CEditBox_PaperSummary::TrayInfoInParentheses(const std::string& tray)
{
    std::u16string info;
    // Without tray information the result is empty, so that no empty pair of brackets appears
    // after the tray's name.
    if (!GetTrayPaperInfo(tray, info)) return {};
    return FeatureName("Parentheses_Left") + info + FeatureName("Parentheses_Right");
}

// ", " and the bypass tray's paper type with its sequence number.
std::u16string CEditBox_PaperSummary::BypassTypeValue(const std::string& typeFeature)
{
    const std::string type = Setting(typeFeature);
    std::u16string value = u", " + CleanValue(OptionName(typeFeature, type));
    AppendTabNumber(type, value);
    return value;
}

std::u16string CEditBox_PaperSummary::MixedSizeLine()
{
    std::string partner;
    std::u16string value;
    // When the paper size has no partner the value stays empty and only the label with its colon
    // is shown.
    if (IsMixedSizePair(Setting("PaperSize"), partner)) value = CleanValue(OptionName("PaperSize", partner));
    return CleanLabel(ResourceText(kIdsMixedSizeLabel)) + u": " + value;
}

std::u16string CEditBox_PaperSummary::TrayLine()
{
    const std::string bin = Setting("InputBin");
    const std::u16string name = OptionName("InputBin", bin);
    // The bypass tray gets no label in front and shows its paper type in place of tray
    // information. Which setting holds that type depends on "PDLKind": "PaperType" for "PS",
    // "BypassPaperType" otherwise.
    if (bin == "Bypass") return name + BypassTypeValue(Setting("PDLKind") == "PS" ? "PaperType" : "BypassPaperType");
    return CleanLabel(ResourceText(kIdsPaperTrayLabel)) + u": " + name + TrayInfoInParentheses(bin);
}

bool CEditBox_PaperSummary::CoverLine(const char* switchFeature, DWORD label, const char* trayFeature,
                                      std::u16string& line)
{
    std::string on;
    // The caller's line is left untouched when false is returned, so it may be used only after
    // true. Any readable value other than "Off" produces a line.
    if (FAILED(dataMgr_->GetOptionA(switchFeature, on)) || on == "Off") return false;
    const std::string tray = Setting(trayFeature);
    line = CleanLabel(ResourceText(label)) + u": " + CleanValue(OptionName(trayFeature, tray));
    if (tray == "Bypass") {
        // What follows the tray's name depends on the tray: the bypass tray shows its type
        // setting, the interposer only mentions tab stock, and other trays show the paper known
        // for them.
        line += BypassTypeValue("BypassPaperType");
    } else if (tray == "Interposer") {
        if (Setting("InterposerPaperType") == "TabStock")
            line += u", " + CleanValue(OptionName("InterposerPaperType", "TabStock"));
    } else {
        line += TrayInfoInParentheses(tray);
    }
    return true;
}

std::u16string CEditBox_PaperSummary::TransparencyLine()
{
    const std::string tray = Setting("OHPPaperTray");
    std::u16string line = CleanLabel(ResourceText(kIdsTransparencyLabel)) + u": ";
    // The automatic choice has a text of its own in the resources and names no tray, so there is
    // no paper information to add.
    if (tray == "Auto") return line + ResourceText(kIdsTransparencyAutoTray);
    line += CleanValue(OptionName("OHPPaperTray", tray));
    if (tray == "Bypass") return line + BypassTypeValue(Setting("PDLKind") == "PS" ? "OHPPaperType" : "BypassPaperType");
    return line + TrayInfoInParentheses(tray);
}

std::u16string CEditBox_PaperSummary::BuildSummary()
{
    std::u16string text = FeatureLine("PaperSize");
    // A fax job shows the paper size alone; the settings below are not even read.
    if (Setting("JobType") == "Fax") return text;
    // The break can go in front of every added line because the paper-size line is already there
    // and is never empty: it contains at least the colon.
    auto add = [&text](const std::u16string& line) { text += kLineBreak + line; };
    const std::string bin = Setting("InputBin");
    const bool automatic = bin == "Auto" || bin == "Auto_Type_Color";
    if (Setting("EnableMixSizePrint") == "True") add(MixedSizeLine());
    if (automatic) add(FeatureLine("PaperColor"));
    // With "Auto" the summary shows colour and type and no tray line. With a named tray on a
    // "Printer" device the type line comes first and the tray line after it. "Bypass" is left out
    // here because TrayLine already appends its type.
    if (automatic || (Setting("pfsst_DeviceType") == "Printer" && bin != "Bypass")) {
        const std::string type = Setting("PaperType");
        std::u16string line = FeatureLine("PaperType");
        AppendTabNumber(type, line);
        add(line);
    }
    if (!automatic) add(TrayLine());
    // One buffer serves all three calls, which works because CoverLine assigns the text before it
    // appends anything.
    std::u16string line;
    if (CoverLine("AddFrontCover", kIdsFrontCoverLabel, "FrontCoverTray", line)) add(line);
    if (CoverLine("AddBackCover", kIdsBackCoverLabel, "BackCoverTray", line)) add(line);
    if (CoverLine("InsertSeparators", kIdsSeparatorsLabel, "SeparatorTray", line)) add(line);
    if (Setting("SeparatorOptions") != "None") add(TransparencyLine());
    return text;
}

bool CEditBox_PaperSummary::GetPaperSizeDisplayName(const std::string& key, std::u16string& text)
{
    // A custom size that is a paper of the printer is named as that paper.
    const std::string option = TrayPaperSizeOption(*dataMgr_, Setting(key));
    // A display name of "unknown" counts as a failure although text then holds that word, so
    // callers must use the text only after true.
    if (!dataMgr_->GetOptionDisplayNameW("PaperSize", option, text) || text == u"unknown") return false;
    RemoveLastParenthesis(text, kIdsSizeParentheses);
    return true;
}

bool CEditBox_PaperSummary::GetPaperTypeDisplayName(const std::string& key, std::u16string& text)
{
    const std::string value = Setting(key);
    // Tests whether the value begins with "Custom". A name found for it is taken as it is, without
    // removing brackets or adding a tab number; if none is found, the lookup goes on with the
    // ordinary paper types.
    if (value.rfind("Custom", 0) == 0 && GetCustomOptionName(dataMgr_, value, text)) return true;
    if (!dataMgr_->GetOptionDisplayNameW("PaperType", value, text) || text == u"unknown") return false;
    RemoveLastParenthesis(text, kIdsTypeParentheses);
    AppendTabNumber(value, text);
    return true;
}

bool CEditBox_PaperSummary::GetPaperColorDisplayName(const std::string& key, std::u16string& text)
{
    const std::string value = Setting(key);
    // The same order as for the paper types, custom name first, but a colour's name keeps its
    // brackets and takes no number.
    if (value.rfind("Custom", 0) == 0 && GetCustomOptionName(dataMgr_, value, text)) return true;
    return dataMgr_->GetOptionDisplayNameW("PaperColor", value, text) && text != u"unknown";
}

void CEditBox_PaperSummary::RemoveLastParenthesis(std::u16string& text, DWORD id)
{
    // The qualification is needed: inside the class the plain name finds this method and hides the
    // function of the namespace.
    Kvpf::RemoveLastParenthesis(text, id, dataMgr_);
}

bool CEditBox_PaperSummary::GetTrayPaperInfo(const std::string& tray, std::u16string& text)
{
    // inputBin_ is null when the box was created without a data manager.
    if (inputBin_ == nullptr || !IsDeviceCommunicationOn(*dataMgr_)) return false;
    std::vector<std::string> options;
    if (FAILED(dataMgr_->EnumOptionsToVector("InputBin", options, 0))) return false;
    DWORD position = 0;
    while (position < options.size() && options[position] != tray) ++position;
    // The search ran to the end, so the tray is not among the input bins and has no number to look
    // up.
    if (position == options.size()) return false;
    inputBin_->Refresh("InputBin");
    // The tray's number is worked out from its position in the full option list, so the list must
    // not be filtered or reordered before this call.
    const int number = GetTrayNumber(*dataMgr_, *inputBin_, options, position);
    text.clear();
    std::u16string part;
    // The order is size, colour, type. The buffer is shared, but each result is appended only
    // after true, so a rejected name left in it does not reach the text.
    if (GetPaperSizeDisplayName(TrayKey("PaperSize_Tray", number), part)) AppendJoined(text, part);
    if (GetPaperColorDisplayName(TrayKey("PaperColor_Tray", number), part)) AppendJoined(text, part);
    if (GetPaperTypeDisplayName(TrayKey("PaperType_Tray", number), part)) AppendJoined(text, part);
    return !text.empty();
}

// --- Finishing summary.

int CEditBox_FinishingSummary::Refresh()
{
    const int result = CEditBox_Summary::Refresh();
    const std::u16string text = BuildSummary();
    SetWindowTextW(ctrlWindow_, text.c_str());
    Update();
    return result;
}

std::string CEditBox_FinishingSummary::GetSummaryMenuName()
{
    return MenuWhileButtonEnabled(dataMgr_, dialog_, "BTN_T003_SelectFinishing", "MN_SelectFinishing");
}

std::u16string CEditBox_FinishingSummary::CleanOption(const std::string& feature, const std::string& option)
{
    std::u16string name, part;
    if (!dataMgr_->GetOptionDisplayNameW(feature, option, name)) name.clear();
    ExtractCtrlText(part, name);
    return part;
}

// The current position of the feature, one box line per line of its name.
std::u16string CEditBox_FinishingSummary::PositionText(const std::string& feature)
{
    std::string option;
    if (FAILED(dataMgr_->GetOptionA(feature, option))) option.clear();
    return StripAccessKeys(ConvertLineBreaks(CleanOption(feature, option)));
}

std::u16string CEditBox_FinishingSummary::BuildSummary()
{
    std::u16string text;
    auto read = [this](const char* feature, std::string& value) {
        return SUCCEEDED(dataMgr_->GetOptionA(feature, value));
    };
    std::string value;
    // A fax job has no finishing, so the box becomes empty, whereas the paper summary still shows
    // one line.
    if (read("JobType", value) && value == "Fax") return text;
    // Any of the lines below may turn out to be the first, so the break is added only when there
    // is text before it.
    auto add = [&text](const std::u16string& line) {
        if (!text.empty()) text += kLineBreak;
        text += line;
    };
    std::string mixed;
    // Positions are shown only if mixed sizes are known to be off; a setting that cannot be read
    // leaves them out.
    const bool positions = read("EnableMixSizePrint", mixed) && mixed == "False";

    std::string staple;
    if (read("StapleInMenu", staple) && staple != "Off") {
        std::u16string line = CleanOption("StapleInMenu", staple);
        // "Staple1" takes its position from "1Staple", every other value from "2Staple". The
        // position stands on a line of its own below the name and its colon.
        if (positions) line += u":" + std::u16string(kLineBreak) + PositionText(staple == "Staple1" ? "1Staple" : "2Staple");
        add(line);
    }
    std::string punch;
    if (read("PunchHoleInMenu", punch) && punch != "None") {
        std::u16string line = CleanOption("PunchHoleInMenu", punch);
        if (positions) line += u":" + std::u16string(kLineBreak) + PositionText("2Staple");
        add(line);
    }
    std::string fold;
    if (read("FoldingType", fold) && fold != "Off") {
        static constexpr struct {
            const char* option;
            const char* title;
        } kTitles[] = {
            {"BiFoldSingleInside", "BiFoldSingleTitle"},     {"BiFoldSingleOutside", "BiFoldSingleTitle"},
            {"BiFoldMutiple", "BiFoldMultipleTitle"},        {"BiFoldAndStapleMultiple", "BiFoldMultipleTitle"},
            {"CTriFoldSingleInside", "CTriFoldSingleTitle"}, {"CTriFoldSingleOutside", "CTriFoldSingleTitle"},
            {"ZTriFoldSingleInside", "ZTriFoldSingleTitle"}, {"ZTriFoldSingleOutside", "ZTriFoldSingleTitle"},
        };
        // A value that the table does not list serves as its own title key. A listed one is
        // replaced: "BiFoldAndStapleMultiple" is looked up as "BiFoldMultipleTitle". The option
        // texts differ from each other, so at most one row matches.
        std::string key = fold;
        for (const auto& row : kTitles)
            if (fold == row.option) key = row.title;
        std::u16string title, cleaned;
        if (!dataMgr_->GetFeatureDisplayNameW(key, title)) title.clear();
        ExtractCtrlText(cleaned, title);
        add(cleaned + u": " + StripAccessKeys(CleanOption("FoldingType", fold)));
    }
    std::string zfold;
    if (read("ZFoldHalfSheet", zfold) && zfold != "Off") {
        std::u16string name, line;
        if (!dataMgr_->GetFeatureDisplayNameW("ZFoldHalfSheet", name)) name.clear();
        ExtractCtrlText(line, name);
        line = StripAccessKeys(line);
        std::string side;
        // Without positions the line is the bare name, with no colon after it.
        if (positions) {
            if (!read("ZFoldHalfSheetOrientation", side)) side.clear();
            line += u": " + StripAccessKeys(CleanOption("ZFoldHalfSheetOrientation", side));
        }
        add(line);
    }
    std::string collate;
    if (!read("Collate", collate)) collate.clear();
    // Added without a condition, so every summary except that of a fax job ends with the collation
    // line.
    add(CleanOption("Collate", collate));
    return text;
}

}  // namespace Kvpf
