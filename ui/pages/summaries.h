// The paper and finishing summaries of the Paper/Output tab and the paper
// dialogs: read-only boxes that put the paper settings (size, mixed sizes,
// colour, type, tray with its loaded paper, covers, separators,
// transparency separators) and the finishing settings (staple, punch,
// folding, Z-fold of half sheets, collation) into lines of words, joined by
// CR LF. On the tab each box opens its button's menu when it takes the
// focus, while that button is enabled.
//
// Error style: none; an unreadable setting matches no option and a missing
// name leaves its part of a line empty.
#pragma once

#include <memory>
#include <string>

#include "controls/summaryeditbox.h"
#include "controls/dspinfo.h"
#include "win/types.h"

namespace Kvpf {


// Labels of the paper summary's lines (resource library).
inline constexpr DWORD kIdsMixedSizeLabel = 3038;
inline constexpr DWORD kIdsPaperTrayLabel = 3039;
inline constexpr DWORD kIdsFrontCoverLabel = 3040;
inline constexpr DWORD kIdsBackCoverLabel = 3041;
inline constexpr DWORD kIdsSeparatorsLabel = 3042;
inline constexpr DWORD kIdsTransparencyLabel = 3043;
inline constexpr DWORD kIdsTransparencyAutoTray = 3044;

class CEditBox_PaperSummary : public CEditBox_Summary {
public:
    CEditBox_PaperSummary(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);
    ~CEditBox_PaperSummary() override;

    int Refresh() override;
    std::string GetSummaryMenuName() override;

    // The whole text, lines joined by CR LF.
    std::u16string BuildSummary();

    // The summary's forms of the tray paper texts: an empty value is looked
    // up like any keyword, a size by its display name, a "Tab1"/"Tab2" type
    // with its sequence number.
    bool GetPaperSizeDisplayName(const std::string& key, std::u16string& text);
    bool GetPaperTypeDisplayName(const std::string& key, std::u16string& text);
    bool GetPaperColorDisplayName(const std::string& key, std::u16string& text);
    void RemoveLastParenthesis(std::u16string& text, DWORD id);
    // Size, colour and type of the paper in the tray of the "InputBin"
    // option, joined by ", "; only while device communication is on.
    bool GetTrayPaperInfo(const std::string& tray, std::u16string& text);

private:
    std::string Setting(const std::string& feature);
    std::u16string CleanLabel(const std::u16string& text);
    std::u16string CleanValue(const std::u16string& text);
    std::u16string OptionName(const std::string& feature, const std::string& option);
    std::u16string FeatureName(const std::string& feature);
    std::u16string ResourceText(DWORD id);
    std::u16string FeatureLine(const std::string& feature);
    void AppendTabNumber(const std::string& type, std::u16string& text);
    std::u16string TrayInfoInParentheses(const std::string& tray);
    std::u16string BypassTypeValue(const std::string& typeFeature);
    std::u16string MixedSizeLine();
    std::u16string TrayLine();
    bool CoverLine(const char* switchFeature, DWORD label, const char* trayFeature, std::u16string& line);
    std::u16string TransparencyLine();

    std::unique_ptr<CDspInfo> inputBin_;
};

class CEditBox_FinishingSummary : public CEditBox_Summary {
public:
    using CEditBox_Summary::CEditBox_Summary;

    int Refresh() override;
    std::string GetSummaryMenuName() override;

    std::u16string BuildSummary();

private:
    std::u16string CleanOption(const std::string& feature, const std::string& option);
    std::u16string PositionText(const std::string& feature);
};

}  // namespace Kvpf
