// The favorites store: named sets of one printer's settings, kept per user
// under the printer's per-user key, subkey "Favorite" (CFavoriteRegInfo's
// key path). One subkey per favorite, named by the favorite's name written
// as four lower-case hexadecimal digits per UTF-16 code unit; its string
// values are "Order" (the favorite's place in the list, decimal from 0),
// "Comment" (user favorites only, lines separated by CR LF) and one value
// per recorded feature, named by the feature keyword. The favorites key
// carries "DriverVersion", the version of this layout.
//
// Presets are the options of "FavoriteDefaultList" (display name = favorite
// name; values and comment from the option's attributes). Of them only
// "Previous" keeps recorded values in its subkey, like a user favorite; a
// customised driver offers only "Standard" and "Previous".
//
// Every road that saves a favorite (the tab's "Save as Favorite...", the
// "Save Settings..." dialog, an import, the host's commands) writes it with
// WriteFavorite, and every road that loads one applies it with
// ApplyFavorite.
//
// Error style: Boolean results, nothing is shown and nothing thrown; a
// failed registry write leaves what was written before it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "currentuserregaccess.h"
#include "display/uicommand.h"
#include "win/types.h"

namespace Kvpf {

class CFinalSolutionsInfo;
class IDataMgr;

// The version of the store's layout written as "DriverVersion".
inline constexpr char16_t kFavoriteStoreVersion[] = u"6.3.6.1";

// Where the constraint messages take a favorite's values from.
class IFavoriteInterfaceForCstMsg {
public:
    // False (value empty) when the favorite gives no value for the feature.
    virtual bool GetValue(const std::string& feature, std::u16string& value) = 0;
    virtual void RemoveValue(const std::string& feature) = 0;
    virtual ~IFavoriteInterfaceForCstMsg() = default;
};

// One favorite as a save or an import writes it: the values by feature
// keyword (those equal to the feature's default are not stored, "Duplex"
// always is).
struct FavoriteRecord {
    std::u16string name;
    std::u16string comment;
    // A favorite that is replaced keeps its stored comment.
    bool keepStoredComment = false;
    std::map<std::string, std::u16string> values;
};

// What WriteFavorite did, or why it wrote nothing.
enum class FavoriteWriteResult {
    Saved,        // a new favorite, listed last
    Replaced,     // an existing user favorite, at its place
    InvalidName,  // blank, a control character or too long (CheckFavoriteName)
    Preset,       // the name of a preset favorite
    Exists,       // a user favorite of that name, and replacing was not asked
    Full,         // as many user favorites as "SelectFavoriteName" allows
    Failed,       // the store refused a write; nothing was kept
};

// Called after each value WriteFavorite writes, with the feature keyword
// (the host's test build stops a run there).
using FavoriteValueWritten = std::function<void(const std::string& feature)>;

class CUICmd_Favorite : public CUICmd_DefaultBase {
public:
    // Creates the store with its presets when the printer has none, or
    // migrates one of another layout version; builds the process-wide
    // favorite feature list on first use.
    explicit CUICmd_Favorite(IDataMgr* dataMgr);
    ~CUICmd_Favorite() override = default;

    // Runs the header/footer filter over nothing; answers 1.
    INT_PTR Execute() override { return 1; }

    virtual bool ExistsUserFavorite(const std::u16string& name);
    // Every stored favorite (users and presets) in "Order" order. A value of
    // "Order" that is a duplicate, out of range or no number is repaired by
    // renumbering the subkeys in registry order; nothing is deleted for it.
    virtual bool GetUserFavoriteNames(std::vector<std::u16string>& names);
    virtual unsigned GetUserFavoriteCount();
    virtual bool IsPresetFavorite(const std::u16string& name);
    virtual void GetPresetFavoriteNames(std::vector<std::u16string>& names);
    virtual std::u16string GetPreviousFavoriteName();
    virtual bool HasComment(const std::u16string& name);
    // The user favorites (those with a comment), in order.
    virtual void GetValidUserFavoriteNames(std::vector<std::u16string>& names);
    // Rewrites every "Order" from the list, which must hold exactly the
    // stored favorites.
    virtual bool ReorderUserFavorites(const std::vector<std::u16string>& names);
    // Adds a new favorite at the end of the list; false when it exists.
    virtual bool SetOrderToLast(const std::u16string& name);
    virtual bool DeleteUserFavorite(const std::u16string& name);
    virtual bool RenameUserFavorite(const std::u16string& oldName, const std::u16string& newName);
    // True when every recorded value was deleted.
    virtual bool ClearFavoriteValues(const std::u16string& name);
    virtual bool StorePaperSettings(const std::u16string& name, const std::string& feature,
                                    const std::u16string& value);
    // A value equal to the feature's default is deleted instead of written,
    // except "Duplex", which is always written.
    virtual bool SetFavoriteValue(const std::u16string& name, const std::string& feature,
                                  const std::u16string& value);
    virtual bool GetFavoriteValue(const std::u16string& name, const std::string& feature, std::u16string& value,
                                  bool& isDefault);
    virtual bool SetComment(const std::u16string& name, const std::u16string& comment);
    virtual bool GetComment(const std::u16string& name, std::u16string& comment);
    virtual bool FindPresetFavoriteKey(const std::u16string& displayName, std::string& option);
    virtual const FeatureList& GetFavoriteFeatureList();
    virtual bool GetFavoriteFeatures(const std::u16string& name, FeatureList& features);
    virtual bool IsDefaultValue(const std::string& feature, const std::u16string& value);
    virtual std::u16string GetDefaultValue(const std::string& feature);
    // Removes the header/footer features when "IsEnableChangeHF" is "True".
    virtual bool Execute(FeatureList& features);
    virtual void CollectHeaderFooterChanges(IFavoriteInterfaceForCstMsg& source, CFinalSolutionsInfo& solutions,
                                            FeatureList& names, bool& changed);
    virtual std::u16string GetFavoriteRegistryPath(HANDLE printer);
    virtual bool CreateFavoriteStore(const std::u16string& path);
    virtual bool MigrateFavoriteStore(const std::u16string& path);
    virtual void BuildFavoriteFeatureList(FeatureList& features);

    // Writes the whole favorite in one registry transaction: its place, its
    // comment and its values are kept together or not at all, and the checks
    // for an existing name and for room in the list hold until the commit,
    // whatever other processes save at the same time. A replaced favorite
    // loses every value it held before. `kept` (optional) receives the
    // number of values the stored favorite lists afterwards.
    virtual FavoriteWriteResult WriteFavorite(const FavoriteRecord& record, bool mayReplace,
                                              std::size_t* kept = nullptr,
                                              const FavoriteValueWritten& written = {});
    // Sets every recorded feature to the favorite's value, or to its default
    // where the favorite keeps none (a favorite stores only what differs from
    // the defaults), then lets the resolution's constraints follow. A value
    // the settings may not take now (a locked feature, a number beyond its
    // range) is left and makes `refused` true. False (nothing changed) when there is no such favorite.
    // A favorite of a local form takes that form by its name: its keyword
    // now, or, when the user has no form of that name any more, the paper
    // stays as it is, `refused` is true and MissingForm names the form.
    virtual bool ApplyFavorite(const std::u16string& name, bool& refused);
    // The local form the last ApplyFavorite could not find; empty when none.
    const std::u16string& MissingForm() const { return missingForm_; }
    // The settings the last ApplyFavorite left as they were: locked ones and
    // those that do not take the favorite's value (a number beyond their
    // range), in the favorite's order.
    const std::vector<std::string>& RefusedFeatures() const { return refusedFeatures_; }
    // The current settings of the features favorites record.
    virtual std::map<std::string, std::u16string> CurrentValues();
    // The user favorites "SelectFavoriteName" allows (0: no limit).
    virtual std::size_t GetUserFavoriteLimit();
    // The longest name in bytes of the description's code page:
    // "*MaxLength:" of "FavoriteNameSelect", at most 63.
    virtual DWORD GetFavoriteNameLimit();
    // A name every interface can store and list again: not empty or blank,
    // no control characters, within GetFavoriteNameLimit.
    virtual bool CheckFavoriteName(const std::u16string& name);

    const std::u16string& KeyPath() const { return path_; }
    // Forgets the process-wide favorite feature list (a new description).
    static void ResetFavoriteFeatureList();

private:
    std::u16string SubKey(const std::u16string& name) const;
    // A user favorite, or "Previous": the favorites whose values live in
    // their subkeys.
    bool IsWritableFavorite(const std::u16string& name);
    bool WriteOrder(const std::u16string& name, unsigned order);
    bool IsFeatureRecorded(const std::string& feature);
    // `paper` becomes the keyword of the favorite's local form, found by its
    // name (left empty for a favorite of another paper); false when the
    // form is gone.
    bool ResolveFavoriteForm(const std::u16string& name, std::u16string& paper);

    // The accessor of the key path, in the transaction WriteFavorite holds
    // open while it writes.
    CCurrentUserRegAccess Access(const std::u16string& path) const
    {
        return CCurrentUserRegAccess(path, transaction_);
    }

    std::u16string path_;
    std::u16string missingForm_;
    std::vector<std::string> refusedFeatures_;
    HANDLE transaction_ = nullptr;
};

// The settings of one stored favorite.
class CFavoriteFromReg : public IFavoriteInterfaceForCstMsg {
public:
    CFavoriteFromReg(const std::u16string& name, IDataMgr* dataMgr) : name_(name), dataMgr_(dataMgr) {}
    bool GetValue(const std::string& feature, std::u16string& value) override;
    void RemoveValue(const std::string& feature) override;

private:
    std::u16string name_;
    IDataMgr* dataMgr_;
};

// Records the applied settings as the preset "Previous" (PCL/PLW interface
// only, never in a protected browser process).
void UpdateCurrentFavorite(IDataMgr* dataMgr);

// Reads "Order" texts: "0x"/"0X" hexadecimal, else decimal; no number is 0.
// `valid` tells whether the whole text was a number.
unsigned ParseFavoriteNumber(const std::u16string& text, bool* valid = nullptr);

}  // namespace Kvpf
