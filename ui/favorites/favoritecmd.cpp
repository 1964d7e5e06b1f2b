/*
 * Keeps favorites in the registry, one subkey per favorite under a key found from the printer,
 * with the settings, the list place and the comment as text values. Constructing a command creates
 * or migrates that store and fills a feature list shared by the whole process, which decides what
 * is recorded. Settings at their default are mostly left out, and reading fills them in again.
 * Saving, deleting and renaming each run in one transaction, so a step that fails leaves the store
 * as it was; applying a favorite sets its values one by one and then takes back those that
 * conflict.
 */
#include "favorites/favoritecmd.h"

#include <algorithm>
#include <map>

#include "currentuserregaccess.h"
#include "cstmessages.h"
#include "cstrecords.h"
#include "devicemodelpublic.h"
#include "favoriteregistry.h"
#include "forms.h"
#include "idatamgr.h"
#include "routines/queryroutines.h"
#include "sampleprint.h"
#include "spooler/printercontext.h"
#include "support/convert.h"
#include "win/ktm.h"
#include "win/scoped.h"

namespace Kvpf {

namespace {

// The box that says a favorite's form is gone: caption, then the text with
// the form's name.
constexpr DWORD kFavoriteFormGoneCaption = 4174;
constexpr DWORD kFavoriteFormGoneText = 4175;

}  // namespace

namespace {

constexpr const char* kFavoritePresetFeature = "FavoriteDefaultList";
constexpr const char kFavoriteDuplex[] = "Duplex";
constexpr const char kFavoritePaper[] = "PaperSize";
constexpr const char kFavoriteFormName[] = "SelectedFormName";
constexpr const char kFavoriteFormType[] = "SelectedFormType";
// The settings that make the paper: the paper, its form, and the custom
// size's width and length.
bool IsPaperFeature(const std::string& feature)
{
    for (const char* paper : {kFavoritePaper, kFavoriteFormName, kFavoriteFormType, "CustomPageWidth", "CustomPageLength"})
        if (feature == paper) return true;
    return false;
}
constexpr char16_t kFavoriteOrderValue[] = u"Order";
constexpr char16_t kFavoriteCommentValue[] = u"Comment";
constexpr char16_t kFavoriteVersionValue[] = u"DriverVersion";
// Subkey names are listed into 255 characters, four per character of a
// name: a longer name could be stored but never listed again.
constexpr std::size_t kFavoriteMaxStoredName = 63;
// The number of user favorites the interface keeps.
constexpr const char* kFavoriteRoomFeature = "SelectFavoriteName";
constexpr const char* kFavoriteNameFeature = "FavoriteNameSelect";

// The header/footer switches with the position each one places.
constexpr std::pair<const char*, const char*> kFavoriteHeaderFooterPairs[] = {
    {"HFUserNameToPrint", "HFUserNamePosition"},     {"HFUserIDToPrint", "HFUserIDPosition"},
    {"HFDocNameToPrint", "HFDocNamePosition"},       {"HFPageNumberToPrint", "HFPageNumberPosition"},
    {"HFDateToPrint", "HFDatePosition"},             {"HFTimeToPrint", "HFTimePosition"},
};
constexpr const char* kFavoriteHeaderFooterFonts[] = {"HFFont", "HFFontSize", "HFFontBold", "HFFontItalic",
                                                     "HFFontColor"};
// The description's text of the header/footer font when none is set.
constexpr DWORD kFavoriteDefaultFontTextId = 20540;

// Built once per process from the first command's description.
FeatureList& FavoriteFeatureListStorage()
{
    static FeatureList features;
    return features;
}

// Only the first value of the attribute counts. On false the caller's value is left as it was.
bool FavoriteFirstOptionAttribute(IDataMgr* dataMgr, const std::string& feature, const std::string& option,
                                  const std::string& attribute, std::string& value)
{
    std::vector<std::string> values;
    if (dataMgr->GetOptionAttributeList(feature, option, attribute, values) != S_OK || values.empty())
        return false;
    value = values.front();
    return true;
}

// Without a device model manager the driver counts as not customized, and the full list of presets
// applies.
bool FavoriteDriverCustomized(IDataMgr* dataMgr)
{
    IDeviceModelMgr* manager = dataMgr->GetDeviceModelMgr();
    return manager != nullptr && manager->IsCustomizedDriver();
}

bool FavoriteNameListed(const std::vector<std::u16string>& names, const std::u16string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// An option that cannot be read gives the same empty text as an empty setting.
std::u16string FavoriteCurrentValue(IDataMgr* dataMgr, const std::string& feature)
{
    std::u16string value;
    if (dataMgr->GetOptionW(feature, value) != S_OK) value.clear();
    return value;
}

}  // namespace

// Text that is no number and the number 0 both return 0; only valid tells them apart. A caller
// that does not care passes null.
unsigned ParseFavoriteNumber(const std::u16string& text, bool* valid)
{
    const std::string narrow = WideToUtf8(text);
    std::uint32_t value = 0;
    const bool ok = ParseWholeNumber(narrow, value, kBaseHexPrefixed);
    if (!ok) value = 0;
    if (valid != nullptr) *valid = ok;
    return value;
}

// path_ must be set before the store is touched, because migrating lists and reorders favorites
// through it. A shared list emptied by ResetFavoriteFeatureList is built again here by the next
// command.
CUICmd_Favorite::CUICmd_Favorite(IDataMgr* dataMgr) : CUICmd_DefaultBase(dataMgr, 1, 1)
{
    path_ = GetFavoriteRegistryPath(dataMgr_->GetPrinterHandle());
    if (Access(path_).KeyExists())
        MigrateFavoriteStore(path_);
    else
        CreateFavoriteStore(path_);
    if (FavoriteFeatureListStorage().empty()) BuildFavoriteFeatureList(FavoriteFeatureListStorage());
}

void CUICmd_Favorite::ResetFavoriteFeatureList() { FavoriteFeatureListStorage().clear(); }

// The name is escaped to hex digits so that a backslash in it cannot split it into two keys.
// GetUserFavoriteNames turns the subkey back into the name.
std::u16string CUICmd_Favorite::SubKey(const std::u16string& name) const { return path_ + u"\\" + EscapeToHex4(name); }

std::u16string CUICmd_Favorite::GetFavoriteRegistryPath(HANDLE printer)
{
    return CFavoriteRegInfo::GetFavoriteKeyPath(printer);
}

bool CUICmd_Favorite::ExistsUserFavorite(const std::u16string& name)
{
    return Access(SubKey(name)).KeyExists();
}

bool CUICmd_Favorite::WriteOrder(const std::u16string& name, unsigned order)
{
    return Access(SubKey(name)).WriteString(kFavoriteOrderValue, Utf8ToWide(std::to_string(order)));
}

// Lists the names by their "Order" values, which must be exactly 0 to n-1, and repairs them in the
// registry when they are not, so this read can write. Subkeys of presets are listed too.
bool CUICmd_Favorite::GetUserFavoriteNames(std::vector<std::u16string>& names)
{
    names.clear();
    std::vector<std::u16string> keys;
    Access(path_).EnumSubKeys(keys);
    struct Stored {
        std::u16string key;
        unsigned order;
        bool valid;
    };
    std::vector<Stored> stored;
    std::vector<bool> claimed(keys.size(), false);
    bool intact = true;
    for (const std::u16string& key : keys) {
        std::u16string text;
        bool valid = Access(path_ + u"\\" + key).ReadString(kFavoriteOrderValue, text);
        const unsigned order = valid ? ParseFavoriteNumber(text, &valid) : 0;
        // With n keys, each order below n and claimed once, every place from 0 to n-1 is filled.
        // Of two keys with the same order, the one listed first keeps it.
        valid = valid && order < keys.size() && !claimed[order];
        if (valid) claimed[order] = true;
        intact = intact && valid;
        stored.push_back({key, order, valid});
    }
    // A gap, a duplicate or a value that is no number: the favorites with a
    // usable number keep their relative places, the others follow in
    // registry order, and every "Order" is written again from 0. Nothing
    // is deleted, so a partial failure of an earlier change loses nothing.
    if (!intact) {
        // Orders "1", "x" and "0" for A, B and C sort to C, A, B and become 0, 1, 2. Two unusable
        // entries compare equal, so the stable sort does not swap them.
        std::stable_sort(stored.begin(), stored.end(), [](const Stored& a, const Stored& b) {
            if (a.valid != b.valid) return a.valid;
            return a.valid && a.order < b.order;
        });
        for (std::size_t i = 0; i < stored.size(); ++i) {
            stored[i].order = static_cast<unsigned>(i);
            Access(path_ + u"\\" + stored[i].key)
                .WriteString(kFavoriteOrderValue, Utf8ToWide(std::to_string(i)));
        }
    }
    names.resize(stored.size());
    // Intact or renumbered, the orders are distinct and below the size here, so each slot is
    // filled once and no index is out of range.
    for (const Stored& item : stored) names[item.order] = UnescapeFromHex4(item.key);
    return true;
}

// Counts all subkeys, those of presets and of favorites without a comment included. SetOrderToLast
// needs this total, as it is also the next free order.
unsigned CUICmd_Favorite::GetUserFavoriteCount()
{
    std::vector<std::u16string> keys;
    Access(path_).EnumSubKeys(keys);
    return static_cast<unsigned>(keys.size());
}

bool CUICmd_Favorite::IsPresetFavorite(const std::u16string& name)
{
    std::vector<std::u16string> presets;
    GetPresetFavoriteNames(presets);
    return FavoriteNameListed(presets, name);
}

void CUICmd_Favorite::GetPresetFavoriteNames(std::vector<std::u16string>& names)
{
    names.clear();
    std::vector<std::string> options;
    if (dataMgr_->EnumOptionsToVector(kFavoritePresetFeature, options, 0) != S_OK) return;
    const bool customized = FavoriteDriverCustomized(dataMgr_);
    for (const std::string& option : options) {
        // This narrows IsPresetFavorite as well: on a customized driver the name of another preset
        // is not taken for a preset.
        if (customized && option != "Standard" && option != "Previous") continue;
        std::u16string name;
        // FindPresetFavoriteKey falls back to the keyword in the same way. The two must agree, or
        // a name listed here could not be traced back to its option.
        if (!dataMgr_->GetOptionDisplayNameW(kFavoritePresetFeature, option, name)) name = Utf8ToWide(option);
        names.push_back(name);
    }
}

std::u16string CUICmd_Favorite::GetPreviousFavoriteName()
{
    std::u16string name;
    if (!dataMgr_->GetOptionDisplayNameW(kFavoritePresetFeature, "Previous", name)) name.clear();
    return name;
}

// The presence of the value decides, not its text, which is read and dropped.
bool CUICmd_Favorite::HasComment(const std::u16string& name)
{
    std::u16string comment;
    return Access(SubKey(name)).ReadString(kFavoriteCommentValue, comment);
}

// The presets' subkeys are created with an "Order" but no comment, and SetComment refuses presets,
// so they normally drop out here.
void CUICmd_Favorite::GetValidUserFavoriteNames(std::vector<std::u16string>& names)
{
    GetUserFavoriteNames(names);
    names.erase(std::remove_if(names.begin(), names.end(), [this](const std::u16string& name) {
                    return !HasComment(name);
                }),
                names.end());
}

// Both checks on the names come before the first write: a list of another length, or one with an
// unknown name, is refused without a new order being written.
bool CUICmd_Favorite::ReorderUserFavorites(const std::vector<std::u16string>& names)
{
    std::vector<std::u16string> current;
    GetUserFavoriteNames(current);
    if (names.size() != current.size()) return false;
    for (const std::u16string& name : names)
        if (!FavoriteNameListed(current, name)) return false;
    // A write that fails on the way can leave two favorites with one order; GetUserFavoriteNames
    // renumbers them at the next listing.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!WriteOrder(names[i], static_cast<unsigned>(i))) return false;
    return true;
}

bool CUICmd_Favorite::SetOrderToLast(const std::u16string& name)
{
    // At four characters each, 63 make a subkey name of 252 and 64 would make 256, beyond the 255
    // that can be listed.
    if (name.size() > kFavoriteMaxStoredName || ExistsUserFavorite(name)) return false;
    // The count is taken before the write creates the subkey: with orders 0, 1 and 2 in use, the
    // new favorite gets 3. SetComment and SetFavoriteValue refuse a name without a subkey, so this
    // step precedes them.
    return WriteOrder(name, GetUserFavoriteCount());
}

// True with an empty paper means there is no local form to look up, and the recorded paper stands.
// False means a local form is recorded but could not be found; its name is then kept in
// missingForm_ for ShowMissingForm.
bool CUICmd_Favorite::ResolveFavoriteForm(const std::u16string& name, std::u16string& paper)
{
    std::u16string type, form;
    bool isDefault = false;
    if (!GetFavoriteValue(name, kFavoriteFormType, type, isDefault) || type != u"Local" ||
        !GetFavoriteValue(name, kFavoriteFormName, form, isDefault) || form.empty())
        return true;
    IDeviceModelMgr* manager = dataMgr_->GetDeviceModelMgr();
    CForm* forms = manager != nullptr ? CForm::GetInstance(manager) : nullptr;
    FormRecord record;
    if (forms == nullptr || !forms->ReloadForms() || !forms->FindFormByName(form, kFormLocal, record)) {
        missingForm_ = form;
        return false;
    }
    paper = Utf8ToWide(record.keyword);
    return true;
}

// Returns false only when the favorite is not stored. Values that could not be applied or were
// taken back still give true, with refused set and each listed as "feature=value" in
// refusedValues_. A missing form is reported through missingForm_ alone and does not set refused.
bool CUICmd_Favorite::ApplyFavorite(const std::u16string& name, bool& refused)
{
    refused = false;
    missingForm_.clear();
    refusedValues_.clear();
    if (!ExistsUserFavorite(name)) return false;
    // A local form's keyword is its place among the user's forms, which
    // deleting an earlier form moves: the favorite's form is found by its
    // name, as a devmode's is. One that is gone leaves the paper as it is.
    std::u16string paper;
    const bool formFound = ResolveFavoriteForm(name, paper);
    // A copy, since Execute removes entries from the list it is given and the shared list must
    // stay whole.
    FeatureList features = GetFavoriteFeatureList();
    Execute(features);
    std::map<std::string, std::u16string> previous;
    for (const std::string& feature : features) {
        std::u16string value;
        bool isDefault = false;
        // Every value is applied, an empty one too (it clears a text such as
        // the watermark's name).
        GetFavoriteValue(name, feature, value, isDefault);
        // The paper kept stays whole: its custom size too, which prints
        // while the paper is the custom size.
        if (!formFound && IsPaperFeature(feature)) continue;
        // An empty paper means that no local form was resolved, so the recorded keyword is used as
        // it is.
        if (feature == kFavoritePaper && !paper.empty()) value = paper;
        // The printer's own settings (its page description language...) are
        // not a document's to change: the favorite's other values are judged
        // against the printer as it is.
        if (IsPrinterDataFeature(*dataMgr_, feature)) continue;
        const std::u16string current = FavoriteCurrentValue(dataMgr_, feature);
        // Skipping equal values also keeps previous down to the settings this call really changed;
        // the steps below put back nothing else.
        if (value == current) continue;
        // A value the setting does not take (locked, or a number beyond its
        // range kept by another program) leaves the setting as it is, and is
        // said.
        if (CheckOptionChangeAllowed(*dataMgr_, feature, WideToUtf8(value)) &&
            SUCCEEDED(dataMgr_->SetOptionW(feature, value))) {
            previous.emplace(feature, current);
        } else {
            refused = true;
            refusedValues_.push_back(feature + "=" + WideToUtf8(value));
        }
    }
    // Sample Print's copies as on every road: a job type the copies now
    // refuse is not applied, else the copies that refuse the job type.
    std::string jobType, copies;
    // The two settings are judged once the loop has applied both, since either one may have come
    // from the favorite.
    if (dataMgr_->GetOptionA(kJobTypeFeature, jobType) == S_OK &&
        dataMgr_->GetOptionA(kCopiesFeature, copies) == S_OK && JobTypeRefusesCopies(jobType, copies))
        for (const std::string feature : {kJobTypeFeature, kCopiesFeature}) {
            const auto applied = previous.find(feature);
            // If the favorite did not change the job type, the copies are tried next. If it
            // changed both, only the job type goes back and the copies stay.
            if (applied == previous.end()) continue;
            refusedValues_.push_back(feature + "=" + (feature == kJobTypeFeature ? jobType : copies));
            dataMgr_->SetOptionW(feature, applied->second);
            // Taken out of previous so that RestoreRefusedValues does not judge and report the
            // same setting a second time.
            previous.erase(applied);
            refused = true;
            break;
        }
    // Run after the whole loop: a value may conflict with an old setting that the favorite itself
    // replaces a few steps later.
    RestoreRefusedValues(previous, refused);
    std::string resolution;
    // Comes last because it judges the resolution against the settings as they finally stand, and
    // sets whatever the check proposes.
    if (dataMgr_->GetOptionA("DriverResolution", resolution) == S_OK) {
        CFinalSolutionsInfo solutions;
        dataMgr_->CheckSelectionWithConstraints(nullptr, 0, "DriverResolution", resolution, solutions);
        for (const CstEntry& item : solutions.GetItems()) dataMgr_->SetOptionA(item.feature, item.option);
    }
    return true;
}

// Meant to follow ApplyFavorite, which clears missingForm_ at its start; when the form was found,
// or none was needed, nothing is shown.
void CUICmd_Favorite::ShowMissingForm(HWND window)
{
    if (missingForm_.empty()) return;
    CCstMessage_10(*dataMgr_, StringLibraryOf(dataMgr_), window, missingForm_)
        .Show(kFavoriteFormGoneCaption, kFavoriteFormGoneText);
}

// Takes back applied values that still conflict with the other settings. Entries are visited in
// keyword order, and each check already sees the values put back before it.
void CUICmd_Favorite::RestoreRefusedValues(const std::map<std::string, std::u16string>& previous, bool& refused)
{
    // What the resolution of the opening sheet corrects is left to it: the
    // callers run it and show what it changed.
    CFinalSolutionsInfo opening;
    dataMgr_->CheckSelectionWithConstraints(nullptr, 0, "DocProp", "OPEN", opening);
    const CstEntryList& corrected = opening.GetItems();
    for (const auto& entry : previous) {
        const std::string& feature = entry.first;
        // A setting that the opening resolution would change is skipped here, even if it conflicts
        // now.
        if (std::any_of(corrected.begin(), corrected.end(),
                        [&feature](const CstEntry& item) { return item.feature == feature; }))
            continue;
        std::string value;
        // The value now in force is judged, which need not be the one the favorite asked for.
        if (dataMgr_->GetOptionA(feature, value) != S_OK) continue;
        CFinalSolutionsInfo solutions;
        // A true result is taken as no conflict, so the favorite's value stays.
        if (dataMgr_->CheckSelectionWithConstraints(nullptr, 0, feature, value, solutions)) continue;
        refusedValues_.push_back(feature + "=" + value);
        dataMgr_->SetOptionW(feature, entry.second);
        refused = true;
    }
}

// A feature whose option cannot be read is left out of the map, so it differs from one whose value
// is empty.
std::map<std::string, std::u16string> CUICmd_Favorite::CurrentValues()
{
    std::map<std::string, std::u16string> values;
    for (const std::string& feature : GetFavoriteFeatureList()) {
        std::u16string value;
        if (dataMgr_->GetOptionW(feature, value) == S_OK) values[feature] = value;
    }
    return values;
}

// One option of the feature stands for one favorite. When the options cannot be listed the result
// is 0, which WriteFavorite takes as no limit.
std::size_t CUICmd_Favorite::GetUserFavoriteLimit()
{
    std::vector<std::string> slots;
    if (dataMgr_->EnumOptionsToVector(kFavoriteRoomFeature, slots, 0) != S_OK) return 0;
    return slots.size();
}

// The result always lies between 1 and 63: a described length of 100 gives 63, and 0 gives 1.
// CheckFavoriteName counts it in bytes of the device's code page, not in characters.
DWORD CUICmd_Favorite::GetFavoriteNameLimit()
{
    std::string text;
    if (!FirstFeatureAttribute(dataMgr_, kFavoriteNameFeature, "*MaxLength:", text)) return kFavoriteMaxStoredName;
    // Lenient: a description limit.
    return static_cast<DWORD>(std::clamp<long long>(StringToInt(text), 1, kFavoriteMaxStoredName));
}

bool CUICmd_Favorite::CheckFavoriteName(const std::u16string& name)
{
    const auto control = [](char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); };
    // An empty name is refused here too, because all_of is true for an empty range. A tab lies
    // below 0x20, so the control test refuses it even between letters.
    if (std::all_of(name.begin(), name.end(), [](char16_t c) { return c == u' ' || c == u'\t'; }) ||
        std::any_of(name.begin(), name.end(), control) || name.size() > kFavoriteMaxStoredName)
        return false;
    // The cut is made on a copy and thrown away; what matters is only whether the name was too
    // long. In a multi-byte code page a name of fewer than 63 characters can be.
    std::u16string cut = name;
    IDeviceModelMgr* manager = dataMgr_->GetDeviceModelMgr();
    const UINT codePage = manager != nullptr ? GetDxdCodePage(*manager) : CP_ACP;
    return !TruncateToByteLength(cut, codePage, GetFavoriteNameLimit());
}

// Puts the command's transaction_ in place for as long as the object lives. Only one may exist per
// command at a time: an inner one would reset the handle to null under the outer one, so methods
// called inside a transaction must not open their own.
class CUICmd_Favorite::Transaction {
public:
    explicit Transaction(CUICmd_Favorite& command)
        : held_(command.transaction_), handle_(CreateTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr))
    {
        held_ = handle_.get();
    }
    // This body runs before handle_ is destroyed, so the command never holds a handle that is
    // already closed.
    ~Transaction() { held_ = nullptr; }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    explicit operator bool() const { return static_cast<bool>(handle_); }
    bool Commit() { return CommitTransaction(handle_.get()) != FALSE; }

private:
    HANDLE& held_;
    // Closed without a commit, it takes back every write made in it.
    win::ScopedKernelHandle handle_;
};

// Stores a whole favorite, new or replaced, and tells the caller which check stopped it. The name
// checks need no transaction; everything that depends on the store is decided inside it.
FavoriteWriteResult CUICmd_Favorite::WriteFavorite(const FavoriteRecord& record, bool mayReplace, std::size_t* kept,
                                                   const FavoriteValueWritten& written)
{
    const std::u16string& name = record.name;
    if (!CheckFavoriteName(name)) return FavoriteWriteResult::InvalidName;
    if (IsPresetFavorite(name)) return FavoriteWriteResult::Preset;
    // Every read and write below is made in the transaction.
    Transaction transaction(*this);
    if (!transaction) return FavoriteWriteResult::Failed;
    const bool stored = ExistsUserFavorite(name);
    if (stored && !mayReplace) return FavoriteWriteResult::Exists;
    std::u16string comment = record.comment;
    if (stored) {
        // Must be read now, because the loop below deletes the comment along with the other
        // values.
        if (record.keepStoredComment) GetComment(name, comment);
        // Every value goes, those of other interfaces' saves included; the
        // place in the list stays.
        CCurrentUserRegAccess key = Access(SubKey(name));
        std::vector<std::u16string> valueNames;
        key.EnumValueNames(valueNames);
        for (const std::u16string& valueName : valueNames)
            if (valueName != kFavoriteOrderValue && !key.DeleteValue(valueName)) return FavoriteWriteResult::Failed;
    } else {
        std::vector<std::u16string> users;
        // The limit counts favorites with a comment, so presets take none of the room, while the
        // order given by SetOrderToLast counts all subkeys.
        GetValidUserFavoriteNames(users);
        const std::size_t limit = GetUserFavoriteLimit();
        if (limit != 0 && users.size() >= limit) return FavoriteWriteResult::Full;
        if (!SetOrderToLast(name)) return FavoriteWriteResult::Failed;
    }
    // Needs the subkey, which a new favorite has only since SetOrderToLast. The comment is also
    // what makes it count as valid, even when its text is empty.
    if (!SetComment(name, comment)) return FavoriteWriteResult::Failed;
    for (const auto& [feature, value] : record.values) {
        // A value equal to its default is not stored, so a record of ten settings can leave fewer
        // than ten values behind.
        if (!SetFavoriteValue(name, feature, value)) return FavoriteWriteResult::Failed;
        // Reported before the commit, and also for a default that was dropped, so a report does
        // not mean the value is in the store for good.
        if (written) written(feature);
    }
    // Read back inside the transaction, so the count is of what was really stored. "Duplex" is
    // always counted, as GetFavoriteFeatures lists it even when absent.
    if (kept != nullptr) {
        FeatureList features;
        GetFavoriteFeatures(name, features);
        *kept = features.size();
    }
    // Each failing return above leaves without this call, which drops the deletions as well as the
    // writes.
    if (!transaction.Commit()) return FavoriteWriteResult::Failed;
    return stored ? FavoriteWriteResult::Replaced : FavoriteWriteResult::Saved;
}

// Removes the subkey and closes the gap in the orders, so the list stays 0 to n-1. Presets and
// unknown names are refused.
bool CUICmd_Favorite::DeleteUserFavorite(const std::u16string& name, const FavoriteValueWritten& written)
{
    Transaction transaction(*this);
    if (!transaction || IsPresetFavorite(name)) return false;
    std::vector<std::u16string> names;
    GetUserFavoriteNames(names);
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) return false;
    if (!Access(path_).DeleteKey(EscapeToHex4(name))) return false;
    // With orders 0, 1, 2 and 3, deleting the favorite at 1 turns 2 into 1 and 3 into 2; earlier
    // ones are not touched.
    for (auto later = found + 1; later != names.end(); ++later) {
        std::u16string text;
        CCurrentUserRegAccess key = Access(SubKey(*later));
        if (!key.ReadString(kFavoriteOrderValue, text)) return false;
        // Listing the names has just put the orders right, so a later favorite has at least 1. A 0
        // means the text was no usable number, and subtracting from it would wrap around.
        const unsigned order = ParseFavoriteNumber(text);
        if (order == 0 || !key.WriteString(kFavoriteOrderValue, Utf8ToWide(std::to_string(order - 1)))) return false;
        if (written) written(WideToUtf8(kFavoriteOrderValue));
    }
    return transaction.Commit();
}

// Copies the favorite to a new subkey and then deletes the old one. An unchanged name is refused,
// because the new name must not exist.
bool CUICmd_Favorite::RenameUserFavorite(const std::u16string& oldName, const std::u16string& newName,
                                         const FavoriteValueWritten& written)
{
    // The checks hold until the commit, whatever other processes write.
    Transaction transaction(*this);
    if (!transaction || !ExistsUserFavorite(oldName) || IsPresetFavorite(oldName) || ExistsUserFavorite(newName) ||
        newName.size() > kFavoriteMaxStoredName)
        return false;
    CCurrentUserRegAccess from = Access(SubKey(oldName));
    CCurrentUserRegAccess to = Access(SubKey(newName));
    std::vector<std::u16string> valueNames;
    from.EnumValueNames(valueNames);
    // "Order" and "Comment" are copied with the settings, so the favorite keeps its place and its
    // text. A value that cannot be read as text stops the rename before the old key is deleted.
    for (const std::u16string& valueName : valueNames) {
        std::u16string text;
        if (!from.ReadString(valueName, text) || !to.WriteString(valueName, text)) return false;
        if (written) written(WideToUtf8(valueName));
    }
    return Access(path_).DeleteKey(EscapeToHex4(oldName)) && transaction.Commit();
}

// Presets have subkeys too, but their values come from the description. The previous-settings
// preset is the exception: its values live in the registry, where UpdateCurrentFavorite writes
// them.
bool CUICmd_Favorite::IsWritableFavorite(const std::u16string& name)
{
    if (!ExistsUserFavorite(name)) return false;
    return !IsPresetFavorite(name) || name == GetPreviousFavoriteName();
}

// Deletes only values named in the shared feature list; "Order", "Comment" and values the list
// does not know remain.
bool CUICmd_Favorite::ClearFavoriteValues(const std::u16string& name)
{
    if (!IsWritableFavorite(name)) return false;
    FeatureList features;
    GetFavoriteFeatures(name, features);
    CCurrentUserRegAccess key = Access(SubKey(name));
    std::vector<std::u16string> present;
    key.EnumValueNames(present);
    for (const std::string& feature : features) {
        const std::u16string valueName = Utf8ToWide(feature);
        // "Duplex" is listed also when it is not stored: nothing to delete.
        if (!FavoriteNameListed(present, valueName)) continue;
        if (!key.DeleteValue(valueName)) return false;
    }
    return true;
}

// Writes one value both under the feature and as the form's name. The form's type is not passed in
// but taken from the setting in force at the call. Unlike SetFavoriteValue, it stores a value that
// equals the default too.
bool CUICmd_Favorite::StorePaperSettings(const std::u16string& name, const std::string& feature,
                                         const std::u16string& value)
{
    if (!IsWritableFavorite(name)) return false;
    CCurrentUserRegAccess key = Access(SubKey(name));
    key.WriteString(Utf8ToWide(feature), value);
    key.WriteString(u"SelectedFormName", value);
    std::string formType;
    if (dataMgr_->GetOptionA("SelectedFormType", formType) != S_OK) formType.clear();
    return key.WriteString(u"SelectedFormType", Utf8ToWide(formType));
}

// Leaves a favorite with only the values that differ from their defaults; GetFavoriteValue
// supplies the default for the rest.
bool CUICmd_Favorite::SetFavoriteValue(const std::u16string& name, const std::string& feature,
                                       const std::u16string& value)
{
    if (!IsWritableFavorite(name)) return false;
    CCurrentUserRegAccess key = Access(SubKey(name));
    // "Duplex" is stored even at its default, because GetFavoriteValue reads a missing one in a
    // user favorite as "None". With another default, dropping it would change the favorite.
    if (feature != kFavoriteDuplex && IsDefaultValue(feature, value)) {
        // A value stored earlier has to go, or it would be read instead of the default. It does
        // not matter whether there was one.
        key.DeleteValue(Utf8ToWide(feature));
        return true;
    }
    return key.WriteString(Utf8ToWide(feature), value);
}

// Returns true when the favorite itself gives the value. False with value set to the default means
// it is silent on the feature; for a name that is not stored, false leaves both outputs untouched.
bool CUICmd_Favorite::GetFavoriteValue(const std::u16string& name, const std::string& feature,
                                       std::u16string& value, bool& isDefault)
{
    if (!ExistsUserFavorite(name)) return false;
    isDefault = true;
    bool result = false;
    const bool previous = name == GetPreviousFavoriteName();
    // Presets other than the previous settings are answered from the description, where the
    // setting "X" is the option's attribute "*X:".
    if (IsPresetFavorite(name) && !previous) {
        std::string option, text;
        if (FindPresetFavoriteKey(name, option) &&
            FavoriteFirstOptionAttribute(dataMgr_, kFavoritePresetFeature, option, "*" + feature + ":", text)) {
            value = Utf8ToWide(text);
            isDefault = false;
            result = true;
        }
    } else if (Access(SubKey(name)).ReadString(Utf8ToWide(feature), value)) {
        isDefault = false;
        result = true;
    } else if (feature == kFavoriteDuplex) {
        // A user favorite without a stored "Duplex" means one-sided printing, whatever the default
        // is; the previous settings fall back to the default.
        value = previous ? GetDefaultValue(kFavoriteDuplex) : u"None";
        isDefault = false;
        result = true;
    }
    if (isDefault) value = GetDefaultValue(feature);
    // For "Duplex" the flag is worked out from the value itself, so it can be true along with a
    // true result.
    if (feature == kFavoriteDuplex) isDefault = value == GetDefaultValue(kFavoriteDuplex);
    return result;
}

// Refuses all presets, the previous settings included, although IsWritableFavorite lets those take
// values.
bool CUICmd_Favorite::SetComment(const std::u16string& name, const std::u16string& comment)
{
    if (!ExistsUserFavorite(name) || IsPresetFavorite(name)) return false;
    return Access(SubKey(name)).WriteString(kFavoriteCommentValue, comment);
}

// A preset's comment is read from the description, never from its subkey. False for a user
// favorite means the value could not be read.
bool CUICmd_Favorite::GetComment(const std::u16string& name, std::u16string& comment)
{
    if (IsPresetFavorite(name)) {
        std::string option, text;
        if (!FindPresetFavoriteKey(name, option) ||
            !FavoriteFirstOptionAttribute(dataMgr_, kFavoritePresetFeature, option, "*Comment:", text))
            return false;
        comment = Utf8ToWide(text);
        return true;
    }
    return Access(SubKey(name)).ReadString(kFavoriteCommentValue, comment);
}

// The way back from a shown name to its option keyword. All options are searched, without the
// narrowing for customized drivers; if two share a name, the first wins.
bool CUICmd_Favorite::FindPresetFavoriteKey(const std::u16string& displayName, std::string& option)
{
    std::vector<std::string> options;
    if (dataMgr_->EnumOptionsToVector(kFavoritePresetFeature, options, 0) != S_OK) return false;
    for (const std::string& candidate : options) {
        std::u16string name;
        if (!dataMgr_->GetOptionDisplayNameW(kFavoritePresetFeature, candidate, name)) name = Utf8ToWide(candidate);
        if (name == displayName) {
            option = candidate;
            return true;
        }
    }
    return false;
}

const FeatureList& CUICmd_Favorite::GetFavoriteFeatureList() { return FavoriteFeatureListStorage(); }

bool CUICmd_Favorite::IsFeatureRecorded(const std::string& feature)
{
    const FeatureList& list = GetFavoriteFeatureList();
    return std::find(list.begin(), list.end(), feature) != list.end();
}

// Lists the settings a favorite gives values for: from its registry values, or from the
// description for a fixed preset. For a name that is not stored, features is left as it was.
bool CUICmd_Favorite::GetFavoriteFeatures(const std::u16string& name, FeatureList& features)
{
    if (!ExistsUserFavorite(name)) return false;
    features.clear();
    if (!IsPresetFavorite(name) || name == GetPreviousFavoriteName()) {
        std::vector<std::u16string> valueNames;
        Access(SubKey(name)).EnumValueNames(valueNames);
        for (const std::u16string& valueName : valueNames) {
            const std::string feature = WideToUtf8(valueName);
            // This also filters out "Order" and "Comment", which lie beside the settings in the
            // same subkey.
            if (IsFeatureRecorded(feature)) features.push_back(feature);
        }
    } else {
        std::string option;
        if (FindPresetFavoriteKey(name, option)) {
            for (const std::string& feature : GetFavoriteFeatureList()) {
                std::string text;
                if (FavoriteFirstOptionAttribute(dataMgr_, kFavoritePresetFeature, option, "*" + feature + ":", text))
                    features.push_back(feature);
            }
        }
    }
    // GetFavoriteValue reads a missing "Duplex" of a user favorite as "None", so callers must see
    // the feature even when nothing is stored.
    if (std::find(features.begin(), features.end(), kFavoriteDuplex) == features.end()) features.push_back(kFavoriteDuplex);
    return true;
}

bool CUICmd_Favorite::IsDefaultValue(const std::string& feature, const std::u16string& value)
{
    return value == GetDefaultValue(feature);
}

// Byte data is returned as hex text, so that it can be compared and stored like other values. With
// no default the result is empty, and IsDefaultValue then takes an empty value for the default.
std::u16string CUICmd_Favorite::GetDefaultValue(const std::string& feature)
{
    if (IsByteDataType(feature)) {
        DWORD type = 0, size = 0;
        const BYTE* data = nullptr;
        if (dataMgr_->GetFeatureAttribute(feature.c_str(), "DefaultOption", &type, &data, &size) != S_OK ||
            data == nullptr)
            return {};
        return Utf8ToWide(BytesToHexString(data, size));
    }
    std::string value;
    if (!FirstFeatureAttribute(dataMgr_, feature, "DefaultOption", value)) return {};
    return Utf8ToWide(value);
}

bool CUICmd_Favorite::Execute(FeatureList& features)
{
    ExcludeHeaderFooter(features);
    return true;
}

// Compares the header and footer settings of a favorite with those in force and gathers what
// differs for a message. It does nothing unless the option is "True". changed is only ever set to
// true, so the caller has to start it at false.
void CUICmd_Favorite::CollectHeaderFooterChanges(IFavoriteInterfaceForCstMsg& source, CFinalSolutionsInfo& solutions,
                                                 FeatureList& names, bool& changed)
{
    std::string enabled;
    if (dataMgr_->GetOptionA("IsEnableChangeHF", enabled) != S_OK || enabled != "True") return;
    for (const auto& [toPrint, position] : kFavoriteHeaderFooterPairs) {
        std::u16string sourceX;
        if (!source.GetValue(toPrint, sourceX)) continue;
        std::u16string sourceY;
        const bool hasY = source.GetValue(position, sourceY);
        const std::u16string currentY = FavoriteCurrentValue(dataMgr_, position);
        // When the switch itself differs, its position's solution is left empty; the position is
        // named only if the source has one.
        if (sourceX != FavoriteCurrentValue(dataMgr_, toPrint)) {
            changed = true;
            solutions.AddSolution(position, "");
            names.push_back(toPrint);
            if (hasY) names.push_back(position);
        } else if (hasY && sourceY != currentY) {
            changed = true;
            solutions.AddSolution(position, WideToUtf8(currentY));
            names.push_back(toPrint);
            names.push_back(position);
        } else if (!hasY && currentY != GetDefaultValue(position)) {
            // The source gives no position, which stands for the default, but the one in force is
            // another. Only the switch is named, as the source has no position to list.
            changed = true;
            solutions.AddSolution(position, WideToUtf8(currentY));
            names.push_back(toPrint);
        }
    }
    for (const char* feature : kFavoriteHeaderFooterFonts) {
        std::u16string sourceValue;
        if (!source.GetValue(feature, sourceValue)) continue;
        std::u16string current = FavoriteCurrentValue(dataMgr_, feature);
        // An unset font is compared under the description's text for it, so a source holding that
        // same text does not count as different.
        if (current.empty() && std::string(feature) == "HFFont")
            dataMgr_->LoadDescriptionString(kFavoriteDefaultFontTextId, current);
        if (sourceValue == current) continue;
        changed = true;
        solutions.AddSolution(feature, WideToUtf8(current));
        names.push_back(feature);
    }
}

// Refuses a key that already exists, so it cannot overwrite favorites. Presets get subkeys with
// orders from 0 in the order they are listed.
bool CUICmd_Favorite::CreateFavoriteStore(const std::u16string& path)
{
    CCurrentUserRegAccess key = Access(path);
    if (key.KeyExists()) return false;
    if (!key.WriteString(kFavoriteVersionValue, kFavoriteStoreVersion)) return false;
    std::vector<std::u16string> presets;
    GetPresetFavoriteNames(presets);
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (!Access(path + u"\\" + EscapeToHex4(presets[i]))
                 .WriteString(kFavoriteOrderValue, Utf8ToWide(std::to_string(i))))
            return false;
    return true;
}

// Brings an existing store to the current layout. path must equal path_, because listing, the
// comment check and reordering all work on path_.
bool CUICmd_Favorite::MigrateFavoriteStore(const std::u16string& path)
{
    CCurrentUserRegAccess key = Access(path);
    if (!key.KeyExists()) return false;
    std::u16string version;
    // The usual case: a store already at the current version is left alone, so constructing a
    // command stays cheap.
    if (key.ReadString(kFavoriteVersionValue, version) && version == kFavoriteStoreVersion) return true;
    std::vector<std::u16string> names, presets;
    GetUserFavoriteNames(names);
    GetPresetFavoriteNames(presets);
    // Favorites of an older layout carry no comment and go; user favorites
    // (the PostScript dialogs' ones included, which get an empty comment)
    // and presets stay.
    for (auto it = names.begin(); it != names.end();) {
        if (HasComment(*it) || FavoriteNameListed(presets, *it)) {
            ++it;
            continue;
        }
        if (!key.DeleteKey(EscapeToHex4(*it))) return false;
        it = names.erase(it);
    }
    // The deletions can leave gaps in the orders; this numbers the remaining favorites from 0
    // again.
    ReorderUserFavorites(names);
    // Added presets go on from there: with 4 favorites left, the first missing preset gets order 4
    // and the next one 5.
    unsigned next = static_cast<unsigned>(names.size());
    for (const std::u16string& preset : presets) {
        if (FavoriteNameListed(names, preset)) continue;
        if (!Access(path + u"\\" + EscapeToHex4(preset))
                 .WriteString(kFavoriteOrderValue, Utf8ToWide(std::to_string(next++))))
            return false;
    }
    // Written last, so a migration that stopped halfway keeps its old version and is run again by
    // the next command.
    return key.WriteString(kFavoriteVersionValue, kFavoriteStoreVersion);
}

// Decides which settings a favorite can record. The filter comes first; the features appended
// after it are not run through it, so each addition makes its own checks.
void CUICmd_Favorite::BuildFavoriteFeatureList(FeatureList& features)
{
    features.clear();
    dataMgr_->EnumFeaturesToVector(features);
    RemoveInvocationFeatures(features);
    features.erase(std::remove_if(features.begin(), features.end(),
                                  [this](const std::string& feature) {
                                      // The job's own settings of the public devmode
                                      // (copies, orientation) are the user's choices
                                      // too, though no store of the plug-in holds them.
                                      const auto& job = CDeviceModel_public::Keywords();
                                      std::u16string current;
                                      // Being a job setting only replaces the test for kept
                                      // settings; the tests that follow can still remove the
                                      // feature.
                                      const bool jobSetting = std::find(job.begin(), job.end(), feature) != job.end() &&
                                                              dataMgr_->GetOptionW(feature, current) == S_OK;
                                      const FeatureStorage storage = dataMgr_->Context().Storage(feature);
                                      if (!jobSetting && !IsKeptSetting(*dataMgr_, feature, storage)) return true;
                                      if (storage.IsPrinterProperty()) return true;
                                      // A setting kept in the printer's data holds for
                                      // every user and is changed in the printer's
                                      // properties: a person's favorite, loaded on the
                                      // printing preferences, could not give it back.
                                      if (storage.PerUser() || storage.InPrinterData()) return true;
                                      // Passwords never leave the settings that protect them.
                                      std::string value;
                                      return FirstFeatureAttribute(dataMgr_, feature, "*Security:", value) &&
                                             value == "Encrypt";
                                  }),
                   features.end());
    // The core driver's own settings (pages per sheet, page order...) are
    // the user's choices too; installable options describe the printer, not
    // a user's choice.
    std::vector<std::string> core;
    if (IDeviceModelMgr* manager = dataMgr_->GetDeviceModelMgr();
        manager != nullptr && manager->EnumCoreOnlyFeatures(core) == S_OK) {
        for (const std::string& feature : core) {
            std::string group;
            if (FirstFeatureAttribute(dataMgr_, feature, "OpenGroupType", group) && group == "InstallableOptions")
                continue;
            // A core feature may have come through the filter above already; listed twice, it
            // would be written and applied twice.
            if (std::find(features.begin(), features.end(), feature) == features.end()) features.push_back(feature);
        }
    }
    std::string pdl;
    // Added for one page description language only, and only when the list does not have it yet.
    if (dataMgr_->GetOptionA("PDLKind", pdl) == S_OK && pdl == "PLW" &&
        std::find(features.begin(), features.end(), "WarningDisplaying") == features.end())
        features.push_back("WarningDisplaying");
    // Stands at the end so that it removes the feature whichever of the steps above brought it in.
    features.erase(std::remove(features.begin(), features.end(), "Glimsure"), features.end());
}

// GetFavoriteValue fills in the default when the favorite is silent; it is cleared here, so the
// caller sees an absent value and not a default.
bool CFavoriteFromReg::GetValue(const std::string& feature, std::u16string& value)
{
    bool isDefault = false;
    if (CUICmd_Favorite(dataMgr_).GetFavoriteValue(name_, feature, value, isDefault)) return true;
    value.clear();
    return false;
}

// Deletes the value directly, without the IsWritableFavorite check and outside any transaction
// another command may have open. The command is built for its key path.
void CFavoriteFromReg::RemoveValue(const std::string& feature)
{
    CUICmd_Favorite command(dataMgr_);
    CCurrentUserRegAccess(command.KeyPath() + u"\\" + EscapeToHex4(name_)).DeleteValue(Utf8ToWide(feature));
}

// Records the settings in force as the previous-settings preset. It does nothing for the "PS"
// language or in a protected process; an option that cannot be read does not stop it.
void UpdateCurrentFavorite(IDataMgr* dataMgr)
{
    std::string pdl, protectedProcess;
    if (dataMgr->GetOptionA("PDLKind", pdl) != S_OK) pdl.clear();
    if (dataMgr->GetOptionA("IsIEProtectedProcess", protectedProcess) != S_OK) protectedProcess.clear();
    if (pdl == "PS" || protectedProcess == "True") return;
    CUICmd_Favorite command(dataMgr);
    const std::u16string previous = command.GetPreviousFavoriteName();
    // Old values go first. SetFavoriteValue then stores only what differs from the defaults, plus
    // "Duplex", so nothing of the last recording is left among the listed features.
    command.ClearFavoriteValues(previous);
    const FeatureList features = command.GetFavoriteFeatureList();
    for (const std::string& feature : features) command.SetFavoriteValue(previous, feature, FavoriteCurrentValue(dataMgr, feature));
}

}  // namespace Kvpf
