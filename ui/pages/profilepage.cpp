/*
 * Manages the ICC profile files for the monitor and for input images: browsing for one, testing
 * it, listing it in a combo box and dropping it when it fails. Each kind uses two settings, a
 * profile feature whose option "FileName" puts a file in use and a path feature holding that
 * file's path. TestProfileFile answers 0 for a pass and a negative code for a refusal, and
 * ShowProfileFileMessage turns the code into a warning. Page activation, the Browse button and the
 * constraint handlers share both functions; the handlers run the test when a choice would bring a
 * file into use.
 */
#include "pages/profilepage.h"

#include <memory>

#include "controls/dlgclasses/buttons.h"
#include "controls/dlgclasses/combos.h"
#include "controls/dlgclasses/radios.h"
#include "controls/filedialog.h"
#include "cstmessages.h"
#include "pages/pageclasses.h"
#include "controls/dspinfo.h"
#include "display/uicommand.h"
#include "controls/msginfo.h"
#include "idatamgr.h"
#include "pages/iccprofilecheck.h"
#include "pages/pagesettings.h"
#include "support/convert.h"
#include "win/commctrl.h"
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

// A null data manager and an unreadable setting both give an empty path, which the callers take to
// mean that there is no file to test.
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
    // The local copy of the path outlives this clearing, so the message below can still name the
    // file.
    dataMgr->SetOptionW(pathFeature, std::u16string());
    dataMgr->SetOptionA(profileFeature, fallback);
    ShowProfileFileMessage(dataMgr, owner, path, code);
}

// The path feature of a profile feature; null for any other feature.
const char* ProfilePathFeatureOf(const std::string& profileFeature)
{
    if (profileFeature == "ProfileMonitor") return kProfileMonitorPath;
    if (profileFeature == "ProfileInputImage") return kProfileInputPath;
    return nullptr;
}

// The part of a path after its last backslash; empty when it holds none.
std::u16string ProfileFileNameOf(const std::u16string& path)
{
    const std::size_t slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(slash + 1);
}

// The text a combo box item was listed with; empty for no item.
std::u16string ProfileComboItemText(HWND combo, WPARAM index)
{
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
    // CB_GETLBTEXTLEN answers CB_ERR, which is negative, for an index that does not exist, so this
    // covers a bad index as well as an empty entry.
    if (length <= 0) return {};
    // The reported length leaves out the terminator that CB_GETLBTEXT writes, hence the extra
    // character; the resize below removes it again, or empties the text if the copy failed.
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    const LRESULT copied = SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied > 0 && copied <= length ? static_cast<std::size_t>(copied) : 0);
    return text;
}

// Both profile controls: the base initialisation, then the control's own
// handler over the data manager's and the information of its feature.
template <class Handler, class Control>
bool InitializeProfileControl(Control& control, bool baseInitialized, IDataMgr* dataMgr, HWND dialog)
{
    // The base initialisation has already run by now, as the caller passes its result as an
    // argument. A failure stops here, before a handler is made.
    if (!baseInitialized || dataMgr == nullptr) return false;
    InstallOwnedHandler(control, dataMgr, std::make_unique<Handler>(dataMgr->GetCstHandler(), dataMgr, dialog));
    return true;
}

// Empties the two paths only; the profile features keep their options, so a caller that wants
// those reset has to do it as well.
void ClearProfilePaths(IDataMgr* dataMgr)
{
    if (dataMgr == nullptr) return;
    dataMgr->SetOptionW(kProfileMonitorPath, std::u16string());
    dataMgr->SetOptionW(kProfileInputPath, std::u16string());
}

}  // namespace

// Callers test the result either against 0 or for being negative, so a refusal whose own code is
// not negative is reported as kIccBadPath. Without a data manager the check runs with a null
// device model manager.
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
    // A non-empty path without a backslash shows no message at all, while an empty path goes on
    // with an empty name. "C:\Color\a.icm" is shown as "a.icm".
    if (!path.empty() && slash == std::u16string::npos) return;
    const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    const DWORD caption = code == kIccCannotOpen ? kProfileCannotOpenCaption
                          : code == kIccBadPath  ? kProfileBadPathCaption
                                                 : kProfileRefusedCaption;
    // The second id is always the caption's id plus one, so the three caption ids and the ids that
    // follow them must be kept as pairs.
    CCstMessage_10(*dataMgr, StringLibraryOf(dataMgr), owner, name, kMessageStyleWarning).Show(caption, caption + 1);
}

// --- Choice handlers

std::int32_t CCstHandler_ProFileRule::CheckProfile(const std::string& feature, const std::string& option,
                                                  const char* profileFeature, const char* pathFeature)
{
    // MakesFileCount, answered by the derived handler, tells whether this choice would bring the
    // file of that kind into use. A result of 0 therefore means either that the file passed or
    // that there was nothing to test.
    if (dataMgr_ == nullptr || !MakesFileCount(feature, option, profileFeature)) return 0;
    const std::u16string path = ProfilePath(dataMgr_, pathFeature);
    return path.empty() ? 0 : TestProfileFile(dataMgr_, pathFeature, path);
}

std::int32_t CCstHandler_ProFileRule::CheckMonitorProfile(const std::string& feature, const std::string& option)
{
    return CheckProfile(feature, option, "ProfileMonitor", kProfileMonitorPath);
}

std::int32_t CCstHandler_ProFileRule::CheckInputImageProfile(const std::string& feature, const std::string& option)
{
    return CheckProfile(feature, option, "ProfileInputImage", kProfileInputPath);
}

bool CCstHandler_ProFileRule::CheckSelectionFlagged(const std::string& feature, const std::string& option,
                                                    CWhyCstInfo& result)
{
    if (!CCstHandler_Override::CheckSelectionFlagged(feature, option, result)) return false;
    const std::int32_t monitor = CheckMonitorProfile(feature, option);
    const std::int32_t input = CheckInputImageProfile(feature, option);
    // Set after the base check so that it replaces the action found there. Nothing is cleared or
    // reported at this point; ApplySolutions tests the files again and does both.
    if (monitor < 0 || input < 0) result.SetAction(kCstActionSilentChange);
    return true;
}

bool CCstHandler_ProFileRule::ApplySolutions(const std::string& feature, const std::string& option,
                                             CFinalSolutionsInfo& solutions)
{
    if (!CCstHandler_Override::ApplySolutions(feature, option, solutions)) return false;
    const struct {
        const char* profileFeature;
        const char* pathFeature;
    } profiles[] = {{"ProfileMonitor", kProfileMonitorPath}, {"ProfileInputImage", kProfileInputPath}};
    // Both kinds are gone through because choosing "ICCFile" can bring two files into use at once,
    // and each failing one gets its own message. A combo box choice concerns its own feature, so
    // at most one kind can fail there.
    for (const auto& profile : profiles) {
        const std::int32_t code = CheckProfile(feature, option, profile.profileFeature, profile.pathFeature);
        if (code >= 0) continue;
        // Read before the setting is emptied, as the message needs the old name.
        const std::u16string oldPath = ProfilePath(dataMgr_, profile.pathFeature);
        dataMgr_->SetOptionW(profile.pathFeature, std::u16string());
        ShowProfileFileMessage(dataMgr_, dialog_, oldPath, code);
        std::string fallback;
        // The fallback is the feature's own "DefaultOption" attribute, unlike the fixed options
        // used when the page is activated. Without that attribute the path is still cleared and
        // the message shown, but no solution is added.
        if (FirstFeatureAttribute(dataMgr_, profile.profileFeature, "DefaultOption", fallback))
            solutions.AddSolution(profile.profileFeature, fallback);
    }
    return true;
}

bool CCstHandler_ProFile_RadioButtons::MakesFileCount(const std::string& feature, const std::string& option,
                                                      const char* profileFeature)
{
    // The radio buttons switch both kinds on together, so a kind counts only if its profile
    // feature is already set to "FileName".
    return feature == "ProFileSettings" && option == "ICCFile" && IsSettingValue(dataMgr_, profileFeature, "FileName");
}

bool CCstHandler_ProFile_ComboBox::MakesFileCount(const std::string& feature, const std::string& option,
                                                  const char* profileFeature)
{
    // The option is being chosen on the profile feature itself, so the current setting is not
    // consulted and the other kind is left out.
    return feature == profileFeature && option == "FileName";
}

// --- Controls

bool CRadioButtons_ProFileSettings::Initialize(CToolTip* toolTip)
{
    // A repeated call must not install a second handler, so it ends here once both the display
    // info and the handler exist.
    if (HasDspInfo() && GetOwnedCstHandler() != nullptr) return true;
    return InitializeProfileControl<CCstHandler_ProFile_RadioButtons>(*this, CRadioButtons::Initialize(toolTip),
                                                                      dataMgr_, dialog_);
}

bool CComboBox_ProFile::Initialize(CToolTip* toolTip)
{
    if (HasDspInfo() && GetOwnedCstHandler() != nullptr) return true;
    return InitializeProfileControl<CCstHandler_ProFile_ComboBox>(*this, CComboBox::Initialize(toolTip), dataMgr_,
                                                                  dialog_);
}

// Detects a new file behind an unchanged option: the feature stays at "FileName" while the path
// changes, so the list still shows the old name. A list without a selection does not count as
// stale.
bool CComboBox_ProFile::IsSelectedFileNameStale(const std::u16string& fileName)
{
    if (dspInfo_ == nullptr || !IsSettingValue(dataMgr_, dspInfo_->GetFeatureName(), "FileName")) return false;
    const LRESULT selected = SendMessageW(ctrlWindow_, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR) return false;
    return ProfileComboItemText(ctrlWindow_, static_cast<WPARAM>(selected)) != fileName;
}

void CComboBox_ProFile::OnUpdate(int bits, bool valueChanged)
{
    if (dspInfo_ == nullptr) {
        CComboBox::OnUpdate(bits, valueChanged);
        return;
    }
    const char* pathFeature = ProfilePathFeatureOf(dspInfo_->GetFeatureName());
    const std::u16string fileName =
        pathFeature != nullptr ? ProfileFileNameOf(ProfilePath(dataMgr_, pathFeature)) : std::u16string();
    // Raising the binding bit forces the refill below, which the incoming bits alone might not ask
    // for when just the path has changed.
    if (IsSelectedFileNameStale(fileName)) bits |= kDisplayBinding;
    if ((bits & (kDisplayBinding | kDisplayOptionStates)) != 0 || valueChanged) {
        SendMessageW(ctrlWindow_, CB_RESETCONTENT, 0, 0);
        for (DWORD option = 0; option < dspInfo_->GetOptionCount(); ++option) {
            // Hidden options get no entry, which is why the selection further down is set by a
            // count of enabled options and not by the option index.
            if (dspInfo_->GetOptionState(option) == kCtrlStateHidden) continue;
            const std::u16string text = OptionText(option);
            if (!text.empty()) SendMessageW(ctrlWindow_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        // The file name goes in last, after the options' own texts, as a plain string that belongs
        // to no option text. DrawItemText reads it back from the list.
        if (!fileName.empty()) SendMessageW(ctrlWindow_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(fileName.c_str()));
    }
    // CB_RESETCONTENT also drops the selection, so it has to be set again after every refill.
    if (bits != 0 || valueChanged)
        SendMessageW(ctrlWindow_, CB_SETCURSEL, dspInfo_->CountEnabledOptions(dspInfo_->GetCurrentIndex()), 0);
    // Calls CCtrlBase directly, past CComboBox, because the list and the selection have already
    // been handled here.
    CCtrlBase::OnUpdate(bits, valueChanged);
    // `bits` may carry the binding bit raised above, so a changed file name also has its tool tip
    // added anew, not just updated.
    if ((bits & kDisplayBinding) != 0)
        AddToolTip();
    else
        UpdateToolTip();
}

void CComboBox_ProFile::DrawItemText(DRAWITEMSTRUCT& item, DWORD option)
{
    // An option with text is drawn by the base. The rest handles an entry whose option has none,
    // such as the file name, whose text exists only in the list.
    if (!OptionText(option).empty()) {
        CComboBox::DrawItemText(item, option);
        return;
    }
    const std::u16string text = ProfileComboItemText(item.hwndItem != nullptr ? item.hwndItem : ctrlWindow_, item.itemID);
    RECT rect = item.rcItem;
    AdjustTextRect(rect);
    const int previous = SetBkMode(item.hDC, TRANSPARENT);
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &rect, DT_SINGLELINE | DT_VCENTER);
    // The device context comes from the caller, so its background mode is put back after drawing.
    SetBkMode(item.hDC, previous);
}

// --- Page

LRESULT CDlgProFileSettings::OnSetActive(CMsgInfo& msg)
{
    // Runs before the base activation so that the page comes up with failing files already
    // dropped. Stored paths are left untested while another setting than "ICCFile" is chosen.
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
    // Posted whatever the dialog's outcome, as RunFileAction returns true for a cancelled dialog
    // too and its result is not used.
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
    // One class serves both Browse buttons and tells them apart by control name; any other name is
    // treated as the input-image button.
    const bool monitor = name_ == "BTN_C002_Pro_BrowseMonitor";
    const char* pathFeature = monitor ? kProfileMonitorPath : kProfileInputPath;
    const char* profileFeature = monitor ? "ProfileMonitor" : "ProfileInputImage";
    CCommOpenFileDlg dialog(ctrlWindow_, dataMgr_);
    dialog.SetFlags(static_cast<int>(kProfileBrowseFlags));
    for (const auto& filter : kProfileFilters) {
        const std::u16string pattern = DescriptionTextOrEmpty(dataMgr_, filter[1]);
        std::u16string description = DescriptionTextOrEmpty(dataMgr_, filter[0]);
        // The first "%s" in the description gives way to the pattern, so "Profiles (%s)" with
        // "*.icm" would read "Profiles (*.icm)". A description without the mark is used as it is.
        const std::size_t mark = description.find(u"%s");
        if (mark != std::u16string::npos) description.replace(mark, 2, pattern);
        dialog.AddFilter(description, pattern);
    }
    WCHAR system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    // GetSystemDirectoryW returns 0 on failure and the needed size when the buffer is too small.
    // Either way the system part stays empty and the buffer is not read past its end.
    std::u16string folder(system, length < MAX_PATH ? length : 0);
    folder.append(u"\\Spool\\Drivers\\Color");
    dialog.SetInitialDir(folder);
    std::u16string title;
    if (!dataMgr_->GetFeatureDisplayNameW("ProFileBrowseTitle", title)) title.clear();
    dialog.SetTitle(title);
    // A refused file brings its message and then the dialog again; the loop ends when the user
    // cancels, which changes no setting, or picks a file that passes.
    for (;;) {
        std::u16string chosenFolder;
        std::u16string file;
        if (!dialog.Show(chosenFolder, file)) return true;
        const std::u16string path = JoinChosenPath(chosenFolder, file);
        const std::int32_t code = TestProfileFile(dataMgr_, pathFeature, path);
        if (code == 0) {
            // The path is stored before the feature turns to "FileName", so the option takes
            // effect with the new file already in place.
            dataMgr_->SetOptionW(pathFeature, path);
            dataMgr_->SetOptionA(profileFeature, "FileName");
            return true;
        }
        ShowProfileFileMessage(dataMgr_, dialog_, path, code);
    }
}

void CButton_DefaultColor::ExecuteDefaultCommand()
{
    // Cleared before the default command runs, so a profile test made during it finds an empty
    // path and has nothing to refuse.
    ClearProfilePaths(dataMgr_);
    CButton::ExecuteDefaultCommand();
}

void CButton_DefaultProFile::ExecuteDefaultCommand()
{
    // The same order as for the colour defaults: both paths are emptied first, the monitor's and
    // the input image's alike.
    ClearProfilePaths(dataMgr_);
    CButton::ExecuteDefaultCommand();
}

}  // namespace Kvpf
