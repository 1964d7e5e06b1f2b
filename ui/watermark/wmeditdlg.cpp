// The watermark edit dialog's start and OK. Between the two every control
// edit is a live settings change; OK checks the name against the stores,
// resets what the chosen type does not use and stores the watermark as a
// user watermark. Every refusal shows one message and keeps the dialog open
// with nothing changed.
#include <cstdint>
#include <string>

#include "cstmessages.h"
#include "watermark/wmclasses.h"
#include "idatamgr.h"
#include "watermark/wmcontrols.h"
#include "watermark/wmeditctrls.h"
#include "watermark/wmlist.h"
#include "settingread.h"

namespace Kvpf {

namespace {

constexpr DWORD kNewWatermarkName = 21089;
constexpr DWORD kDefaultWatermarkText = 21091;
constexpr DWORD kNotSavedCaption = 41141;
constexpr DWORD kNotSavedText = 41142;
constexpr int kNameItem = 41002;
constexpr int kBitmapButtonItem = 41011;

void FocusEditItem(HWND dialog, int id)
{
    if (HWND item = GetDlgItem(dialog, id)) SetFocus(item);
}

// The settings that the watermark's type does not use return to their
// neutral values, so that a stored text watermark carries no bitmap and a
// bitmap no font.
void ResetUnusedSettings(IDataMgr* dataMgr, const std::string& type)
{
    if (type == "Text") {
        dataMgr->SetOptionW("wmBitmap", u"");
        dataMgr->SetOptionInt("wmScale", 100);
        dataMgr->SetOptionA("wmTimeFormat", "DateAndTime");
        return;
    }
    dataMgr->SetOptionW("wmText", WatermarkResourceString(dataMgr, kDefaultWatermarkText));
    if (type == "TimeStamp") {
        dataMgr->SetOptionW("wmBitmap", u"");
        dataMgr->SetOptionInt("wmScale", 100);
        return;
    }
    dataMgr->SetOptionA("wmBorder", "Off");
    dataMgr->SetOptionInt("wmAngle", 0);
    dataMgr->SetOptionA("wmTimeFormat", "DateAndTime");
    dataMgr->SetOptionInt("wmColor", 0);
    std::vector<std::string> font;
    if (dataMgr->GetFeatureAttributeList("wmLogfont", "DefaultOption", font) == S_OK && !font.empty())
        dataMgr->SetOptionString("wmLogfont", reinterpret_cast<const BYTE*>(font.front().data()),
                                 static_cast<DWORD>(font.front().size()));
}

}  // namespace

LRESULT CDlgEditWatermark::OnInitDialog(CMsgInfo& msg)
{
    if (CurrentSettingOrEmpty(dataMgr_, "IsNewWatermark") == "True") {
        CWaterMarkList::GetInstance(dataMgr_)->Select(dataMgr_, std::u16string());
        dataMgr_->SetOptionW("wmText", WatermarkResourceString(dataMgr_, kDefaultWatermarkText));
        dataMgr_->SetOptionW("wmName", WatermarkResourceString(dataMgr_, kNewWatermarkName));
    }
    ResetWatermarkPreviewSettings(dataMgr_);
    return CDspDlgWithOpenState::OnInitDialog(msg);
}

LRESULT CDlgEditWatermark::OnOK(CMsgInfo& msg)
{
    if (!ValidateAllCtrls(msg)) return 0;
    CWaterMarkList* list = CWaterMarkList::GetInstance(dataMgr_);
    const std::u16string name = CurrentSettingOrEmptyW(dataMgr_, "wmName");
    const std::u16string library = StringLibraryOf(dataMgr_);

    if (list->ExistsPredefined(name)) {
        CCstMessage_81(*dataMgr_, library, window_).Show();
        return 0;
    }
    static const std::string feature = "Watermark";
    const bool full = list->GetCount() >= list->GetCapacity(dataMgr_);
    const auto maxUsers = static_cast<std::int32_t>(list->GetMaxUserCount(dataMgr_));
    if (CurrentSettingOrEmpty(dataMgr_, "IsNewWatermark") == "False") {
        if (full && !list->ExistsUser(name) && !name.empty()) {
            CCstMessage_29(*dataMgr_, library, window_, feature, maxUsers).Show();
            FocusEditItem(window_, kNameItem);
            return 0;
        }
        if (name != CurrentSettingOrEmptyW(dataMgr_, "wmOldName") && list->ExistsUser(name)) {
            const std::u16string shown = name;
            if (CCstMessage_30(*dataMgr_, library, window_, feature, shown).Show() != IDOK) {
                FocusEditItem(window_, kNameItem);
                return 0;
            }
        }
    } else {
        if (full) {
            CCstMessage_29(*dataMgr_, library, window_, feature, maxUsers).Show();
            return 0;
        }
        if (list->ExistsUser(name)) {
            const std::u16string shown = name;
            if (CCstMessage_30(*dataMgr_, library, window_, feature, shown).Show() != IDOK) return 0;
        }
    }
    const std::string type = CurrentSettingOrEmpty(dataMgr_, "wmType");
    if (type == "Bitmap" && CurrentSettingOrEmptyW(dataMgr_, "wmBitmap").empty()) {
        CCstMessage_80(*dataMgr_, library, window_).Show();
        FocusEditItem(window_, kBitmapButtonItem);
        return 0;
    }
    ResetUnusedSettings(dataMgr_, type);
    // A watermark that could not be stored is said so, and the dialog stays
    // open: closing would drop what the user made without a word.
    if (list->SaveUser(dataMgr_, name) != S_OK) {
        CCstMessage_10(*dataMgr_, library, window_, name).Show(kNotSavedCaption, kNotSavedText);
        return 0;
    }
    dataMgr_->ChangeOptionWithMessages(feature, "None", dataMgr_->GetCstHandler(), window_);
    if (CurrentSettingOrEmpty(dataMgr_, "PDLKind") == "PS" && CurrentSettingOrEmpty(dataMgr_, "WatermarkOptions") == "Transparency" &&
        type == "Bitmap")
        dataMgr_->SetOptionA("WatermarkOptions", "Background");
    SetOpenState("False");
    ResetWatermarkPreviewSettings(dataMgr_);
    EndDialog(window_, IDOK);
    return 0;
}

CDlgEditWatermark::CDlgEditWatermark(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name,
                                     BYTE canChange)
    : CDspDlgWithOpenState(owner, dataMgr, name, canChange, "IsOpenWatermarkDialog")
{
    if (dataMgr_ == nullptr) return;
    std::u16string current;
    if (dataMgr_->GetOptionW("wmName", current) == S_OK) dataMgr_->SetOptionW("wmOldName", current);
    SetOpenState("True");
}

}  // namespace Kvpf
