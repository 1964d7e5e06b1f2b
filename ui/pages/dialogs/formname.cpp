/*
 * Lets the user pick a form file and splits the choice into a folder setting and a name setting.
 * The browse button's entry name decides which name setting is filled and whether the file must
 * already exist. Browse loops between the dialog and IsPathLengthValid until a choice passes or
 * the user cancels, and writes the settings only after the loop. The two edit boxes handle the
 * same names when typed, each with its own message for a refused text.
 */
#include "pages/dialogs/formname.h"

#include <memory>
#include <string>
#include <vector>

#include "checkstringcode.h"
#include "controls/filedialog.h"
#include "cstmessages.h"
#include "controls/dspinfo.h"
#include "idatamgr.h"
#include "support/convert.h"
#include "support/oshelpers.h"
#include "win/commdlg.h"
#include "win/user.h"

namespace Kvpf {

namespace {

// The filter description; its "%s" takes the file pattern.
constexpr DWORD kFormFilterText = 20413;

std::u16string FormFeatureName(IDataMgr* dataMgr, const char* feature)
{
    // Also used for the file pattern and the dialog title, which the description stores as display
    // names of features; a failed lookup gives an empty text.
    std::u16string name;
    if (dataMgr == nullptr || !dataMgr->GetFeatureDisplayNameW(feature, name)) name.clear();
    return name;
}

// The first "*MaxLength:" value of the feature; -1 when it has none, so
// that nothing passes an unknown limit.
long FormMaxLength(IDataMgr& dataMgr, const std::string& feature)
{
    std::vector<std::string> values;
    if (feature.empty() || dataMgr.GetFeatureAttributeList(feature, "*MaxLength:", values) != S_OK ||
        values.empty())
        return -1;
    std::int32_t value = 0;
    // A value that does not parse is treated like a missing one.
    return ParseWholeNumber(values.front(), value) ? value : -1;
}

}  // namespace

std::u16string WithoutExtension(const std::u16string& fileName)
{
    // Only the last dot counts: "plan.v2.frm" gives "plan.v2", and ".frm" gives an empty name.
    const std::size_t dot = fileName.rfind(u'.');
    return dot == std::u16string::npos ? fileName : fileName.substr(0, dot);
}

// --- CButton_BrowseForm

std::string CButton_BrowseForm::GetNameFeature()
{
    if (name_ == "BTN_D047_Browse") return "FormName";
    if (name_ == "BTN_D053_Browse") return "FormOverlayName";
    return {};
}

LRESULT CButton_BrowseForm::OnCommand(CMsgInfo& msg)
{
    if (HIWORD(msg.wParam) != BN_CLICKED) return 0;
    Browse(msg);
    // Posted after a cancelled dialog too, since Browse reports no result.
    msg.PostUpdateMessage();
    return 1;
}

bool CButton_BrowseForm::IsPathLengthValid(const std::u16string& folder, const std::u16string& name)
{
    if (folder.empty() && name.empty()) return true;
    if (dataMgr_ == nullptr) return false;
    const std::string nameFeature = GetNameFeature();
    const long folderMax = FormMaxLength(*dataMgr_, "FormFolder");
    const long nameMax = FormMaxLength(*dataMgr_, nameFeature);
    // An unknown limit refuses the path. An entry without a name feature ends here as well,
    // because FormMaxLength answers -1 for an empty feature.
    if (folderMax < 0 || nameMax < 0) return false;
    // Lengths count UTF-16 units, and a text exactly at its limit passes. The casts follow the
    // test for negative limits, which would otherwise turn into huge unsigned values.
    if (folder.size() > static_cast<std::size_t>(folderMax) || name.size() > static_cast<std::size_t>(nameMax))
        return false;
    IDeviceModelMgr* manager = dataMgr_->GetDeviceModelMgr();
    if (manager == nullptr) return false;
    return CCheckStringCode(manager, nameFeature).CheckWideString(name.c_str(), false);
}

void CButton_BrowseForm::Browse(CMsgInfo&)
{
    if (dataMgr_ == nullptr) return;
    CCommOpenFileDlg dialog(ctrlWindow_, dataMgr_);
    const std::u16string pattern = FormFeatureName(dataMgr_, "FormBrowseFilter");
    std::u16string format;
    if (!dataMgr_->LoadDescriptionString(kFormFilterText, format)) format.clear();
    // The description comes from the resources: its "%s" is replaced here,
    // never handed to a formatter.
    dialog.AddFilter(ReplaceTextInserts(format, {pattern}, kFileDialogBuffer), pattern);
    std::u16string initial;
    if (dataMgr_->GetOptionW("FormFolder", initial) != S_OK) initial.clear();
    dialog.SetInitialDir(initial);
    dialog.SetTitle(FormFeatureName(dataMgr_, "FormBrowseTitle"));
    int flags = OFN_PATHMUSTEXIST;
    // The form to create may be a new file, so only its folder has to exist; a form to print with
    // must be there already.
    if (name_ != "BTN_D047_Browse") flags |= OFN_FILEMUSTEXIST;
    if (!IsWindowsVistaOrLater()) flags |= OFN_HIDEREADONLY;
    dialog.SetFlags(flags);

    std::u16string folder;
    std::u16string name;
    for (;;) {
        // Fresh strings for each round: a cancelled dialog leaves folder and name as the last
        // round cleared them, and nothing is stored below.
        std::u16string chosenFolder;
        std::u16string fileTitle;
        if (!dialog.Show(chosenFolder, fileTitle)) break;
        folder = chosenFolder;
        name = WithoutExtension(fileTitle);
        if (IsPathLengthValid(folder, name)) break;
        CCstMessage_48(*dataMgr_, StringLibraryOf(dataMgr_), ctrlWindow_).Show();
        folder.clear();
        name.clear();
    }
    // Reached with both empty after a cancel. A choice with a folder but an empty name is still
    // stored.
    if (folder.empty() && name.empty()) return;
    dataMgr_->SetOptionW("FormFolder", folder);
    const std::string nameFeature = GetNameFeature();
    if (!nameFeature.empty()) dataMgr_->SetOptionW(nameFeature, name);
}

// --- CEditBox_FormName

bool CEditBox_FormName::IsValidText(const std::u16string& text)
{
    return text.empty() || CEditBoxSBCS::IsValidText(text);
}

void CEditBox_FormName::ShowInputError()
{
    if (dataMgr_ == nullptr) return;
    CCstMessage_41(*dataMgr_, StringLibraryOf(dataMgr_), dialog_, GetFeatureName()).Show();
}

// --- CEditBox_FormOverlayName

bool CEditBox_FormOverlayName::OnKillFocus(CMsgInfo& msg)
{
    if (dspInfo_ == nullptr) return true;
    std::u16string text;
    GetText(text);
    // The text goes to the option information without a validity check here, and the dialog
    // refreshes only when ApplyValue reports success.
    dspInfo_->SetText(text);
    if (dspInfo_->ApplyValue()) msg.PostUpdateMessage();
    return true;
}

void CEditBox_FormOverlayName::ShowInputError()
{
    if (dataMgr_ == nullptr || dspInfo_ == nullptr) return;
    std::u16string title;
    ExtractCtrlText(title, dspInfo_->GetDisplayName());
    CCstMessage_05(*dataMgr_, StringLibraryOf(dataMgr_), dialog_, GetFeatureName()).Show(title);
}

}  // namespace Kvpf
