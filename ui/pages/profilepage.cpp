#include "pages/profilepage.h"

#include "controls/dlgclasses/buttons.h"
#include "controls/filedialog.h"
#include "cstmessages.h"
#include "display/dspclasses.h"
#include "display/msginfo.h"
#include "idatamgr.h"
#include "pages/iccprofilecheck.h"
#include "pages/pagesettings.h"
#include "support/convert.h"
#include "win/commdlg.h"
#include "win/files.h"
#include "win/user.h"

namespace Kvpf {

namespace {

constexpr const char* kProfileMonitorPath = "MonitorICCSetting";
constexpr const char* kProfileInputPath = "InputImageICCSetting";
constexpr DWORD kProfileBrowseFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
// The filters of the file dialog: a description holding "%s" and the
// pattern that fills it.
constexpr DWORD kProfileFilters[][2] = {{20375, 20377}, {20376, 20378}};

std::u16string ProfilePath(IDataMgr* dataMgr, const char* feature)
{
    std::u16string path;
    if (dataMgr == nullptr || dataMgr->GetOptionW(feature, path) != S_OK) path.clear();
    return path;
}

// The profile in use of one kind that no longer passes is cleared, its
// profile feature set to the page's fallback, and the reason shown.
void DropFailingProfile(IDataMgr* dataMgr, HWND owner, const char* profileFeature, const char* pathFeature,
                        const char* fallback)
{
    if (!IsSettingValue(dataMgr, profileFeature, "FileName")) return;
    const std::u16string path = ProfilePath(dataMgr, pathFeature);
    if (path.empty()) return;
    const std::int32_t code = TestProfileFile(dataMgr, pathFeature, path);
    if (code == 0) return;
    dataMgr->SetOptionW(pathFeature, std::u16string());
    dataMgr->SetOptionA(profileFeature, fallback);
    ShowProfileFileMessage(dataMgr, owner, path, code);
}

void ClearProfilePaths(IDataMgr* dataMgr)
{
    if (dataMgr == nullptr) return;
    dataMgr->SetOptionW(kProfileMonitorPath, std::u16string());
    dataMgr->SetOptionW(kProfileInputPath, std::u16string());
}

}  // namespace

std::int32_t TestProfileFile(IDataMgr* dataMgr, const char* feature, const std::u16string& path)
{
    CCommCheckICCProFile check(feature, path.c_str(), dataMgr != nullptr ? dataMgr->GetDeviceModelMgr() : nullptr);
    if (check.Check()) return 0;
    // A refusal always carries a negative code.
    return check.GetResult() < 0 ? check.GetResult() : kIccBadPath;
}

void ShowProfileFileMessage(IDataMgr* dataMgr, HWND owner, const std::u16string& path, std::int32_t code)
{
    if (dataMgr == nullptr) return;
    const std::size_t slash = path.rfind(u'\\');
    if (!path.empty() && slash == std::u16string::npos) return;
    const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    const DWORD caption = code == kIccCannotOpen ? kProfileCannotOpenCaption
                          : code == kIccBadPath  ? kProfileBadPathCaption
                                                 : kProfileRefusedCaption;
    CCstMessage_10(*dataMgr, StringLibraryOf(dataMgr), owner, name, kMessageStyleWarning).Show(caption, caption + 1);
}

LRESULT CDlgProFileSettings::OnSetActive(CMsgInfo& msg)
{
    if (IsSettingValue(dataMgr_, "ProFileSettings", "ICCFile")) {
        DropFailingProfile(dataMgr_, window_, "ProfileMonitor", kProfileMonitorPath, "None");
        DropFailingProfile(dataMgr_, window_, "ProfileInputImage", kProfileInputPath, "Monitor");
    }
    return CDspPropPage::OnSetActive(msg);
}

LRESULT CButton_BrowseProFile::OnCommand(CMsgInfo& msg)
{
    if (HIWORD(msg.wParam) != BN_CLICKED) return CButton::OnCommand(msg);
    RunFileAction();
    msg.PostUpdateMessage();
    return 1;
}

const std::u16string& CButton_BrowseProFile::GetValueText()
{
    SetTextKind(kTextKindButton);
    return CButton::GetValueText();
}

bool CButton_BrowseProFile::RunFileAction()
{
    if (dataMgr_ == nullptr) return true;
    const bool monitor = name_ == "BTN_C002_Pro_BrowseMonitor";
    const char* pathFeature = monitor ? kProfileMonitorPath : kProfileInputPath;
    const char* profileFeature = monitor ? "ProfileMonitor" : "ProfileInputImage";
    CCommOpenFileDlg dialog(ctrlWindow_, dataMgr_);
    dialog.SetFlags(static_cast<int>(kProfileBrowseFlags));
    for (const auto& filter : kProfileFilters) {
        const std::u16string pattern = DescriptionTextOrEmpty(dataMgr_, filter[1]);
        std::u16string description = DescriptionTextOrEmpty(dataMgr_, filter[0]);
        const std::size_t mark = description.find(u"%s");
        if (mark != std::u16string::npos) description.replace(mark, 2, pattern);
        dialog.AddFilter(description, pattern);
    }
    WCHAR system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    std::u16string folder(system, length < MAX_PATH ? length : 0);
    folder.append(u"\\Spool\\Drivers\\Color");
    dialog.SetInitialDir(folder);
    std::u16string title;
    if (!dataMgr_->GetFeatureDisplayNameW("ProFileBrowseTitle", title)) title.clear();
    dialog.SetTitle(title);
    for (;;) {
        std::u16string chosenFolder;
        std::u16string file;
        if (!dialog.Show(chosenFolder, file)) return true;
        const std::u16string path = JoinChosenPath(chosenFolder, file);
        const std::int32_t code = TestProfileFile(dataMgr_, pathFeature, path);
        if (code == 0) {
            dataMgr_->SetOptionW(pathFeature, path);
            dataMgr_->SetOptionA(profileFeature, "FileName");
            return true;
        }
        ShowProfileFileMessage(dataMgr_, dialog_, path, code);
    }
}

void CButton_DefaultColor::ExecuteDefaultCommand()
{
    ClearProfilePaths(dataMgr_);
    CButton::ExecuteDefaultCommand();
}

void CButton_DefaultProFile::ExecuteDefaultCommand()
{
    ClearProfilePaths(dataMgr_);
    CButton::ExecuteDefaultCommand();
}

}  // namespace Kvpf
