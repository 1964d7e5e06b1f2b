// favorites: the ordered favorites store of a printer as the PCL/PLW
// interface keeps it (presets, user favorites with comments), its changes,
// and the export file of one favorite.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "favorites/favoritecmd.h"
#include "favorites/favoritefile.h"
#include "host/commands.h"
#include "host/delayed_print.h"
#include "host/favorite_checks.h"
#include "host/host_error.h"
#include "host/settings_session.h"
#include "host/test_points.h"
#include "machine/machine.h"
#include "host/utf8_text.h"
#include "routines/queryroutines.h"
#include "support/convert.h"
#include "win/files.h"
#include "win/ini.h"
#include "win/scoped.h"

namespace host {

namespace {

// A name or comment as the listing shows it, whole: a control character of
// a stored one (kept from before names were checked) never reaches the
// terminal raw. Messages quote names as every message does (ShownText).
std::string Quoted(const std::u16string& text) { return ListedText(Kvpf::WideToUtf8(text)); }

}  // namespace

// Rename calls this before it changes anything; save and import reach it through
// RequireFavoriteWritten, after WriteFavorite has turned the name down.
void RequireValidFavoriteName(Kvpf::CUICmd_Favorite& command, const std::u16string& name)
{
    if (!command.CheckFavoriteName(name))
        throw HostError(ShownText(Kvpf::WideToUtf8(name)) + " is no valid favorite name (at most " +
                        std::to_string(command.GetFavoriteNameLimit()) +
                        " bytes, not blank, no control characters); nothing was saved");
}

// Turns each refusal into its own message. The two successes return; every other path ends in a
// throw, so code after a call may take the favorite as written.
void RequireFavoriteWritten(Kvpf::CUICmd_Favorite& command, Kvpf::FavoriteWriteResult result,
                            const std::u16string& name, const char* what)
{
    using Kvpf::FavoriteWriteResult;
    const std::string nothing = std::string("; nothing was ") + what;
    switch (result) {
    case FavoriteWriteResult::Saved:
    case FavoriteWriteResult::Replaced: return;
    // Normally throws with the name rule spelled out. Should the check pass after all, the break
    // leads to the general message at the end, so a refusal never returns as success.
    case FavoriteWriteResult::InvalidName: RequireValidFavoriteName(command, name); break;
    case FavoriteWriteResult::Preset:
        throw HostError(ShownText(Kvpf::WideToUtf8(name)) + " is the name of a preset favorite" + nothing);
    case FavoriteWriteResult::Exists:
        // The hint about --as is added for import alone, since RunFavorites refuses that option
        // for every other action.
        throw HostError("a favorite named " + ShownText(Kvpf::WideToUtf8(name)) + " exists already" + nothing +
                        (std::string(what) == "imported" ? " (use --as NAME)" : ""));
    case FavoriteWriteResult::Full:
        throw HostError("the list of favorites is full (" + std::to_string(command.GetUserFavoriteLimit()) +
                        " allowed)" + nothing);
    case FavoriteWriteResult::Failed: break;
    }
    throw HostError("the favorite " + ShownText(Kvpf::WideToUtf8(name)) + " could not be stored" + nothing);
}

namespace {

// Guards delete and rename. Existence is tested first, so that an unknown name is reported as
// missing and not as a preset.
void RequireStoredUserFavorite(Kvpf::CUICmd_Favorite& command, const std::u16string& name)
{
    if (!command.ExistsUserFavorite(name))
        throw HostError("there is no favorite " + ShownText(Kvpf::WideToUtf8(name)));
    if (command.IsPresetFavorite(name))
        throw HostError(ShownText(Kvpf::WideToUtf8(name)) + " is a preset favorite and cannot be changed");
}

// The index printed is the place in GetUserFavoriteNames, presets included. MoveFavorite counts in
// the same list, so a number shown here can be given as its POSITION.
int ListFavorites(Kvpf::CUICmd_Favorite& command, std::ostream& out)
{
    std::vector<std::u16string> names;
    command.GetUserFavoriteNames(names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool preset = command.IsPresetFavorite(names[i]);
        out << i << " " << Quoted(names[i]) << (preset ? " preset" : " user");
        std::u16string comment;
        if (command.GetComment(names[i], comment)) out << " comment " << Quoted(comment);
        Kvpf::FeatureList features;
        // The result is not looked at: a favorite for which no features come back is still listed,
        // with "(0 values)".
        command.GetFavoriteFeatures(names[i], features);
        out << " (" << features.size() << (features.size() == 1 ? " value" : " values") << ")\n";
    }
    return kExitOk;
}

// The values a favorite gives, one a line: FEATURE=VALUE, "(default)" where
// the favorite keeps none of its own.
int ShowFavorite(Kvpf::CUICmd_Favorite& command, const std::u16string& name, std::ostream& out)
{
    Kvpf::FeatureList features;
    if (!command.GetFavoriteFeatures(name, features))
        throw HostError("there is no favorite " + ShownText(Kvpf::WideToUtf8(name)));
    out << "favorite " << Quoted(name) << "\n";
    for (const std::string& feature : features) {
        std::u16string value;
        bool isDefault = false;
        // A feature whose value cannot be got is left out of the output, and the rest are still
        // shown.
        if (!command.GetFavoriteValue(name, feature, value, isDefault)) continue;
        const std::string text = Kvpf::WideToUtf8(value);
        out << "  " << SettingText(feature, text) << TimeNote(feature, text) << (isDefault ? " (default)" : "") << "\n";
    }
    return kExitOk;
}

// Stores the current values under the name. An existing user favorite may be overwritten, which
// the message reports as "replaced".
int SaveFavorite(Kvpf::CUICmd_Favorite& command, const std::u16string& name, const std::u16string& comment,
                 bool commentGiven, std::ostream& out)
{
    // The third field is true when no comment was given, which keeps a missing option apart from
    // an empty comment given on purpose. Import passes false there, as its comment comes from the
    // file.
    Kvpf::FavoriteRecord record{name, comment, !commentGiven, command.CurrentValues()};
    const Kvpf::FavoriteWriteResult result =
        command.WriteFavorite(record, true, nullptr, [](const std::string& feature) { testpoints::FavoriteValueWritten(feature); });
    RequireFavoriteWritten(command, result, name, "saved");
    out << (result == Kvpf::FavoriteWriteResult::Replaced ? "replaced" : "saved") << " the favorite " << Quoted(name)
        << "\n";
    return kExitOk;
}

// Reorders by building the whole new list of names and handing it over in one call, so nothing is
// stored until the name and the position have both been checked.
int MoveFavorite(Kvpf::CUICmd_Favorite& command, const std::u16string& name, const std::string& position,
                 std::ostream& out)
{
    std::vector<std::u16string> names;
    command.GetUserFavoriteNames(names);
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) throw HostError("there is no favorite " + ShownText(Kvpf::WideToUtf8(name)));
    std::uint32_t to = 0;
    // The name was found, so the list has at least one entry and size() - 1 in the message cannot
    // wrap.
    if (!Kvpf::ParseWholeNumber(position, to) || to >= names.size())
        throw UsageError("POSITION must be a number from 0 to " + std::to_string(names.size() - 1));
    // The position counts in the finished list. With A B C D, moving A to 2 first leaves B C D,
    // then inserts at 2 for B C A D. The last position, 3, equals the shortened size and appends.
    names.erase(found);
    names.insert(names.begin() + to, name);
    if (!command.ReorderUserFavorites(names)) throw HostError("the favorites could not be reordered");
    out << "moved the favorite " << Quoted(name) << " to " << to << "\n";
    return kExitOk;
}

// A new empty file of the machine's temporary folder; its machine path.
std::u16string TemporaryFile()
{
    // GetTempFileNameW with 0 as its number creates the file and so reserves the name. The caller
    // owns that file, and both callers hand the path to a ScopedTempFile at once.
    WCHAR folder[MAX_PATH + 1] = {};
    WCHAR name[MAX_PATH + 1] = {};
    // GetTempPathW returns 0 on failure and, for a buffer too small, the size it needs; a length
    // above MAX_PATH therefore means that folder holds no usable path.
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, u"fav", 0, name) == 0)
        throw HostError("no temporary file for the favorite file's copy: " + WinErrorText(GetLastError()));
    return name;
}

// A file of the machine's temporary folder holding the bytes; its machine
// path.
std::u16string TemporaryCopy(const std::string& bytes)
{
    // Holds the file while the write can still throw. Once the bytes are in, release() passes
    // ownership to the caller, so the file outlives this function.
    win::ScopedTempFile made(TemporaryFile());
    WriteOutputMachineFile(machine::ToUtf8(made.path()), "the favorite's temporary file", bytes);
    return made.release();
}

// Gathers the favorite into an entry, writes that to a temporary file and copies the finished
// bytes to FILE, so a failure while the entry is being written out leaves FILE without partial
// content.
int ExportFavorite(Kvpf::CUICmd_Favorite& command, SettingsSession& session, const std::u16string& name,
                   const std::string& file, std::ostream& out)
{
    if (!command.ExistsUserFavorite(name)) throw HostError("there is no favorite " + ShownText(Kvpf::WideToUtf8(name)));
    Kvpf::CFavoriteEntry entry;
    // currentName is what ImportFavorite takes as the favorite's name when no --as is given.
    entry.storedName = entry.currentName = name;
    command.GetComment(name, entry.comment);
    Kvpf::FeatureList features;
    command.GetFavoriteFeatures(name, features);
    for (const std::string& feature : features) {
        std::u16string value;
        bool isDefault = false;
        // isDefault is not looked at, so values equal to the default go into the file too. That is
        // why an import can read more values than it keeps.
        if (command.GetFavoriteValue(name, feature, value, isDefault)) entry.values[feature] = value;
    }
    // The file is made in the temporary folder and written to FILE by the
    // rule of every output: never over a FIFO, a device or a link to one.
    RequireOutputMachineFile(file, "the favorite file");
    const win::ScopedTempFile made(TemporaryFile());
    Kvpf::CFavoriteINIFileInfo info(made.path(), &session.Data());
    if (!Kvpf::WriteFavoriteFile(info, entry))
        throw HostError("the favorite could not be written to " + ShownPath(file));
    // WriteFavoriteFile has finished by now, and the temporary file stays owned by made until the
    // function returns, so its content can be read back here.
    WriteOutputMachineFile(file, "the favorite file",
                           ReadHostFileBytes(machine::HostPath(made.path()), "the favorite's temporary file"));
    out << "exported the favorite " << Quoted(name) << " (" << entry.values.size() << " values) to " << ShownPath(file)
        << "\n";
    return kExitOk;
}

// Works in stages, each with its own refusal: read the bytes, copy them, check that the file suits
// this driver, parse it, then store it. Nothing is written to the favorites before the last stage.
int ImportFavorite(Kvpf::CUICmd_Favorite& command, SettingsSession& session, const std::string& file,
                   const std::string& newName, bool renamed, std::ostream& out)
{
    RequireReadableMachineFile(file, "favorite file");
    // The file is read once, and the checks and the import read that copy,
    // which nothing changes meanwhile. The profile functions take no file
    // larger than a profile file holds (they would read it as empty): one
    // larger, also one that grows past that while it is read, is refused by
    // its size.
    const std::string named = "the favorite file " + ShownPath(file);
    const std::string bytes = ReadRegularHostFileBytes(
        machine::HostPath(machine::FromUtf8(file)), "the favorite file", named + " is ", ", not a regular file",
        kMaxProfileFileBytes,
        named + " is larger than " + std::to_string(kMaxProfileFileBytes) +
            " bytes (1 MiB), more than a profile file holds; nothing was imported");
    // Must live as long as info, which reads from this path in both calls below.
    const win::ScopedTempFile copy(TemporaryCopy(bytes));
    Kvpf::CFavoriteINIFileInfo info(copy.path(), &session.Data());
    // Comes before the parsing so that a file from another driver is named as such and not
    // reported as unreadable.
    if (!Kvpf::CheckFavoriteFile(info))
        throw HostError(ShownPath(file) + " was not written for this printer's driver; nothing was imported");
    Kvpf::CFavoriteEntry entry;
    if (!Kvpf::ReadFavoriteFile(info, entry))
        throw HostError(ShownPath(file) + " is no readable favorite file; nothing was imported");
    // Decided by the flag and not by an empty newName, so an empty --as does not silently fall
    // back to the name in the file. The file's own name has had no check yet; WriteFavorite does
    // that and answers InvalidName.
    const std::u16string name = renamed ? Kvpf::Utf8ToWide(newName) : entry.currentName;
    std::size_t kept = 0;
    // Passes false where SaveFavorite passes true, and asks for the number of values stored
    // through kept.
    const Kvpf::FavoriteWriteResult result =
        command.WriteFavorite({name, entry.comment, false, entry.values}, false, &kept,
                              [](const std::string& feature) { testpoints::FavoriteValueWritten(feature); });
    RequireFavoriteWritten(command, result, name, "imported");
    // The store keeps a value only where it differs from the default
    // ("Duplex" always): the message counts what the favorite now holds.
    const std::size_t read = entry.values.size();
    // With 12 values read and 9 stored this prints "(9 values kept; of the 12 read, those equal to
    // the defaults are not stored)", followed by the dropped sections if there were some.
    out << "imported the favorite " << Quoted(name) << " (" << kept << (kept == 1 ? " value" : " values") << " kept";
    if (read > kept) out << "; of the " << read << " read, those equal to the defaults are not stored";
    if (info.droppedSections != 0)
        out << "; " << info.droppedSections << (info.droppedSections == 1 ? " section" : " sections") << " dropped";
    out << ")\n";
    return kExitOk;
}

}  // namespace

// Checks the words and options first and opens the printer's settings only afterwards, so a usage
// error is reported without touching them. Expects at least two words, the printer and the action.
int RunFavorites(const Arguments& args, std::ostream& out)
{
    const std::string comment = args.comment.value_or(std::string());
    const std::string asName = args.asName.value_or(std::string());
    const std::vector<std::string>& p = args;
    const std::string& action = p[1];
    const std::size_t count = p.size() - 2;
    // An unknown action matches no line here and is refused with the wrong counts. The indexing of
    // p[2] and p[3] further down relies on this test: "rename" with one name has a count of 1 and
    // stops here.
    const bool shapeOk = (action == "list" && count == 0) || (action == "show" && count == 1) || (action == "save" && count == 1) ||
                         (action == "delete" && count == 1) || (action == "rename" && count == 2) ||
                         (action == "move" && count == 2) || (action == "export" && count == 2) ||
                         (action == "import" && count == 1);
    if (!shapeOk || (args.comment && action != "save") || (args.asName && action != "import") ||
        (!args.devmodeFile.empty() && action != "save"))
        throw UsageError("the action " + ShownText(action) + " takes other words or options");
    // The names given (a FILE is no name) are kept as wide text.
    if (count >= 1 && action != "import") RequireUtf8Name(p[2], "a favorite name");
    // The fourth word is a name for rename only; for move it is a position and for export a file,
    // which those functions check themselves.
    if (action == "rename") RequireUtf8Name(p[3], "a favorite name");
    if (args.asName) RequireUtf8Name(asName, "a favorite name");
    // Declared before command, which keeps a pointer to its data, so that it is destroyed after
    // it.
    SettingsSession session(p[0], args.devmodeFile);
    Kvpf::CUICmd_Favorite command(&session.Data());
    // For import the third word is the file, so this text goes unused there and ImportFavorite
    // settles the name itself.
    const std::u16string name = count >= 1 ? Kvpf::Utf8ToWide(p[2]) : std::u16string();
    if (action == "list") return ListFavorites(command, out);
    if (action == "show") return ShowFavorite(command, name, out);
    if (action == "save") return SaveFavorite(command, name, Kvpf::Utf8ToWide(comment), args.comment.has_value(), out);
    if (action == "delete") {
        RequireStoredUserFavorite(command, name);
        if (!command.DeleteUserFavorite(name, testpoints::FavoriteValueWritten))
            throw HostError("the favorite " + ShownText(Kvpf::WideToUtf8(name)) +
                            " could not be deleted; it is still listed");
        out << "deleted the favorite " << Quoted(name) << "\n";
        return kExitOk;
    }
    if (action == "rename") {
        RequireStoredUserFavorite(command, name);
        const std::u16string to = Kvpf::Utf8ToWide(p[3]);
        RequireValidFavoriteName(command, to);
        // Rename does not replace: a target that is taken is refused before the call, and so is
        // the favorite's own present name.
        if (command.ExistsUserFavorite(to) || command.IsPresetFavorite(to))
            throw HostError("a favorite named " + ShownText(Kvpf::WideToUtf8(to)) + " exists already");
        if (!command.RenameUserFavorite(name, to, testpoints::FavoriteValueWritten))
            throw HostError("the favorite " + ShownText(Kvpf::WideToUtf8(name)) + " could not be renamed");
        out << "renamed the favorite " << Quoted(name) << " to " << Quoted(to) << "\n";
        return kExitOk;
    }
    if (action == "move") return MoveFavorite(command, name, p[3], out);
    if (action == "export") return ExportFavorite(command, session, name, p[3], out);
    // Only import is left, as the test of the words let through no action other than the eight it
    // lists.
    return ImportFavorite(command, session, p[2], asName, args.asName.has_value(), out);
}

}  // namespace host
