/*
 * Runs the import and export buttons of the edit-favorites dialog, which share caption, filter
 * texts and start folder through a common base. Import repeats the open dialog until a file passes
 * both the driver check and the reader, or the user cancels, then puts the new entry into the edit
 * cache. An entry with an unused name first has its values tried in the data manager, whose live
 * settings the trial borrows and must hand back. Export copies the selected entry's values into a
 * temporary entry and writes that. The result of RunFileAction tells the import's click handler
 * whether to post the update message.
 */
#include "favorites/favoritefilebuttons.h"

#include <algorithm>
#include <map>

#include "controls/filedialog.h"
#include "controls/savefiledlg.h"
#include "cstmessages.h"
#include "datafolders.h"
#include "favorites/favoritefile.h"
#include "idatamgr.h"
#include "favorites/favcombo.h"
#include "routines/queryroutines.h"
#include "support/convert.h"
#include "win/commdlg.h"
#include "win/user.h"

namespace Kvpf {

namespace {

constexpr char kFileFavoritesName[] = "Favorites";
constexpr char kFileNameEditFeature[] = "FavoriteNameEdit";
constexpr char kFileNameEditCtrl[] = "EDT_D048_FavoriteNameEdit";
constexpr char16_t kFavoriteExtension[] = u".kvj";
// Caption and text of message 10 for a file of another printer.
constexpr DWORD kNoFavoriteFileCaption = 4093;
constexpr DWORD kNoFavoriteFileText = 4094;
// The favorites folder's own subfolder name.
constexpr std::uint32_t kFavoriteFolderText = 26106;
// Import demands an existing file; export demands only an existing folder, as the file may be new.
constexpr DWORD kImportFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
constexpr DWORD kExportFlags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;

}  // namespace

// Trims first, then removes the refused characters: "  A4: draft? " has its first nonblank at 2
// and its last at 11, so 10 characters are kept, and dropping the colon and the question mark
// gives "A4 draft". An empty or all-blank name gives an empty result.
std::u16string MakeFavoriteFileName(const std::u16string& name)
{
    const std::size_t first = name.find_first_not_of(u' ');
    if (first == std::u16string::npos) return std::u16string();
    const std::size_t last = name.find_last_not_of(u' ');
    std::u16string result = name.substr(first, last - first + 1);
    static constexpr char16_t kRefused[] = u"\\/:,;*?\"<>|";
    result.erase(std::remove_if(result.begin(), result.end(),
                                [](char16_t c) { return std::u16string_view(kRefused).find(c) != std::u16string_view::npos; }),
                 result.end());
    return result;
}

// --- What both buttons share

const std::u16string& CButton_FavoriteFileBase::GetValueText()
{
    SetTextKind(kTextKindButton);
    return CButton_EditSettingBase::GetValueText();
}

std::u16string CButton_FavoriteFileBase::DisplayNameOf(const char* feature)
{
    std::u16string text;
    // A failed lookup yields an empty text, whatever the call left in it, so callers need no check
    // of their own.
    if (dataMgr_ == nullptr || !dataMgr_->GetFeatureDisplayNameW(feature, text)) text.clear();
    return text;
}

std::u16string CButton_FavoriteFileBase::FilterPattern() { return DisplayNameOf("FavoriteFileFilter"); }

std::u16string CButton_FavoriteFileBase::FilterDescription()
{
    std::u16string description = DisplayNameOf("FavoriteFileType");
    // The first "%s" is replaced by the pattern: "Favorites (%s)" with the pattern "*.kvj" becomes
    // "Favorites (*.kvj)". A text without the marker is used as it stands.
    const std::size_t at = description.find(u"%s");
    if (at != std::u16string::npos) description.replace(at, 2, FilterPattern());
    return description;
}

std::u16string CButton_FavoriteFileBase::InitialFolder()
{
    std::u16string path;
    IDeviceModelMgr* manager = dataMgr_ != nullptr ? dataMgr_->GetDeviceModelMgr() : nullptr;
    if (manager == nullptr) return path;
    FolderTextSource source(manager->GetDeviceDescription(), kFavoriteFolderText);
    return GetFavoriteFolderPath(source, path);
}

// --- Import

LRESULT CButton_FavoriteFileRead::OnCommand(CMsgInfo& msg)
{
    if (HIWORD(msg.wParam) != BN_CLICKED || EditCache() == nullptr) return CButton::OnCommand(msg);
    // No update is posted on false: a name clash has already posted its own refresh and moved the
    // focus to the name box.
    if (RunFileAction()) msg.PostUpdateMessage();
    return 1;
}

bool CButton_FavoriteFileRead::RunFileAction()
{
    CFavoriteEditCache* cache = EditCache();
    if (cache == nullptr || dataMgr_ == nullptr) return true;
    CCommOpenFileDlg dialog(ctrlWindow_, dataMgr_);
    dialog.SetFlags(static_cast<int>(kImportFlags));
    dialog.AddFilter(FilterDescription(), FilterPattern());
    dialog.SetInitialDir(InitialFolder());
    dialog.SetCreateFolders(true);
    dialog.SetTitle(DisplayNameOf("FavoriteFileReadTitle"));
    const std::u16string library = StringLibraryOf(dataMgr_);
    std::u16string path;
    // The entry is owned here until AddEntry takes it, so cancelling the dialog simply frees it.
    auto entry = std::make_unique<CFavoriteEntry>();
    unsigned droppedSections = 0;
    for (;;) {
        std::u16string folder;
        std::u16string file;
        if (!dialog.Show(folder, file)) return true;
        path = JoinChosenPath(folder, file);
        // Made anew on each pass, so the dropped-section count of a refused file does not carry
        // over to the next; the count is copied out below because info ends with the pass.
        CFavoriteINIFileInfo info(path, dataMgr_);
        // A file the reader refuses (no name, an empty section) is no
        // favorite: it is reported like a file of another printer and
        // nothing is added.
        *entry = CFavoriteEntry();
        if (!path.empty() && CheckFavoriteFile(info) && ReadFavoriteFile(info, *entry)) {
            droppedSections = info.droppedSections;
            break;
        }
        CCstMessage_10(*dataMgr_, library, dialog_, path).Show(kNoFavoriteFileCaption, kNoFavoriteFileText);
    }
    // Asked before AddEntry, since afterwards the new entry itself would be found under this name.
    if (!cache->Contains(entry->currentName)) {
        TestImportedValues(*entry, droppedSections != 0);
        cache->AddEntry(std::move(entry));
        return true;
    }
    // Copied before the move, because entry is null afterwards and the message still needs the
    // name.
    const std::u16string name = entry->currentName;
    cache->AddEntry(std::move(entry));
    PostMessageW(dialog_, kMsgRefreshAll, 0, 0);
    CCstMessage_57(*dataMgr_, library, dialog_, kFileFavoritesName, name).Show();
    std::u16string layoutLibrary;
    DWORD id = 0;
    if (dataMgr_->GetLayoutResource(kFileNameEditCtrl, "Resource", layoutLibrary, id))
        if (HWND box = GetDlgItem(dialog_, static_cast<int>(id))) SetFocus(box);
    return false;
}

// Sets the favorite's values in the data manager, lets the constraints judge them together,
// restores the settings and then corrects the entry. Features the file lacks are tried with their
// defaults. A refusal ends the method before any constraint adjustment is made.
void CButton_FavoriteFileRead::TestImportedValues(CFavoriteEntry& entry, bool droppedSections)
{
    CUICmd_Favorite command(dataMgr_);
    FeatureList features = command.GetFavoriteFeatureList();
    command.Execute(features);
    bool refused = droppedSections;
    FeatureList refusedFeatures;
    std::map<std::string, std::string> remembered;
    for (const std::string& feature : features) {
        const auto found = entry.values.find(feature);
        const std::u16string value = found != entry.values.end() ? found->second : command.GetDefaultValue(feature);
        const std::string narrow = WideToUtf8(value);
        // As loading it would, the printer's own settings are left as they
        // are and the other values judged against them.
        if (IsPrinterDataFeature(*dataMgr_, feature)) continue;
        if (!CheckOptionChangeAllowed(*dataMgr_, feature, narrow)) {
            refused = true;
            // A refused default also counts as a refusal, but the entry holds nothing to erase for
            // it.
            if (found != entry.values.end()) refusedFeatures.push_back(feature);
            continue;
        }
        std::string current;
        // A setting that cannot be read could not be put back afterwards, so it is left alone.
        if (dataMgr_->GetOptionA(feature, current) != S_OK) continue;
        if (narrow != current) {
            remembered.emplace(feature, current);
            dataMgr_->SetOptionW(feature, value);
        }
    }
    CFinalSolutionsInfo solutions;
    dataMgr_->CheckSelectionWithConstraints(nullptr, 0, "DocProp", "OPEN", solutions);
    // Copied now because solutions goes on to CollectHeaderFooterChanges next; the copy holds just
    // what the constraint check reported.
    const CstEntryList constraintChanges = solutions.GetItems();
    CFavoriteFromFile source(&entry);
    FeatureList names;
    bool changed = false;
    command.CollectHeaderFooterChanges(source, solutions, names, changed);
    // Done before the messages and the returns below, so none of those paths leaves trial values
    // behind.
    for (const auto& [feature, value] : remembered) dataMgr_->SetOptionA(feature, value);

    CstEntryList targets;
    for (const CstEntry& item : solutions.GetItems())
        if (IsFavoriteTargetSetting(item.feature)) targets.push_back(item);
    changed = changed || !targets.empty();
    const std::u16string library = StringLibraryOf(dataMgr_);
    if (refused) {
        // A value this printer does not take is never kept: the favorite
        // would carry a setting no one can choose.
        for (const std::string& feature : refusedFeatures) entry.values.erase(feature);
        CCstMessage_112(*dataMgr_, library, dialog_).Show();
        return;
    }
    if (!changed) return;
    CCstMessage_61(*dataMgr_, library, dialog_, kFileFavoritesName, entry.currentName).ShowForList(targets);
    for (const std::string& feature : names) source.RemoveValue(feature);
    // The entry keeps departures from the default. With a stored 2 and a default of 1, a change to
    // 3 stores 3, while a change to 1 removes the feature. A feature the file lacked is added on
    // the same terms, except DocProp, the name under which the check itself was started.
    for (const CstEntry& item : constraintChanges) {
        const auto found = entry.values.find(item.feature);
        const std::u16string option = Utf8ToWide(item.option);
        if (found != entry.values.end()) {
            entry.values.erase(found);
            if (!command.IsDefaultValue(item.feature, option)) entry.values[item.feature] = option;
        } else if (item.feature != "DocProp" && !command.IsDefaultValue(item.feature, option)) {
            entry.values[item.feature] = option;
        }
    }
}

// --- Export

LRESULT CButton_OpenFavoriteFileSave::OnCommand(CMsgInfo& msg)
{
    if (HIWORD(msg.wParam) != BN_CLICKED || EditCache() == nullptr) return CButton::OnCommand(msg);
    // The result is ignored because the export returns true on each path; the update is posted
    // even after a cancel.
    RunFileAction();
    msg.PostUpdateMessage();
    return 1;
}

bool CButton_OpenFavoriteFileSave::RunFileAction()
{
    CFavoriteEditCache* cache = EditCache();
    CFavoriteEntry* selected = cache != nullptr ? cache->Selected() : nullptr;
    if (selected == nullptr || dataMgr_ == nullptr) return true;
    std::u16string name;
    if (dataMgr_->GetOptionW(kFileNameEditFeature, name) != S_OK) name = selected->currentName;
    CCommSaveFileDlg dialog(ctrlWindow_, dataMgr_, kExportFlags);
    dialog.AddFilter(FilterDescription(), FilterPattern());
    dialog.SetInitialDir(InitialFolder());
    dialog.SetTitle(DisplayNameOf("FavoriteFileSaveTitle"));
    dialog.SetFileName(MakeFavoriteFileName(name));
    std::u16string folder;
    std::u16string file;
    if (!dialog.Show(folder, file)) return true;
    const std::u16string extension(kFavoriteExtension);
    // The length is tested first because the subtraction would wrap for a name shorter than the
    // extension: "a.b" has 3 characters against 4 and becomes "a.b.kvj".
    if (file.size() < extension.size() || file.compare(file.size() - extension.size(), extension.size(), extension) != 0)
        file += extension;
    const std::u16string path = JoinChosenPath(folder, file);
    // A separate entry is filled so that the export leaves the one in the list unchanged.
    CFavoriteEntry written;
    // A favorite renamed in this visit is still stored under its old name:
    // its values are read by the entry, not by the new name.
    cache->GetSelectedValues(written.values);
    written.comment = selected->comment;
    written.storedName = written.currentName = name;
    CFavoriteINIFileInfo info(path, dataMgr_);
    WriteFavoriteFile(info, written);
    return true;
}

}  // namespace Kvpf
