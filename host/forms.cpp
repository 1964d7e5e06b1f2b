// forms: the custom paper forms of a printer, as the custom form dialog sees
// them: the common forms of the spooler's database, the user's local forms,
// the spooler's other forms, and what the user may do in the database; add a
// form (sizes in millimetres) or delete one.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "featurepaper.h"
#include "forms.h"
#include "host/commands.h"
#include "host/host_error.h"
#include "host/settings_session.h"
#include "host/utf8_text.h"
#include "support/convert.h"

namespace host {
namespace {

// Any level other than the two named reads as no right to add, so an unexpected value is never
// described as a permission.
const char* AccessText(std::int32_t level)
{
    switch (level) {
    case Kvpf::kFormAccessChange: return "may add and change common forms";
    case Kvpf::kFormAccessAdd: return "may add common forms but not change them";
    default: return "may not add common forms";
    }
}

// Micrometres as millimetres with at most one decimal.
std::string Millimetres(std::int32_t micrometres)
{
    std::ostringstream text;
    // Whole millimetres come first, then the tenths cut from the remainder, not rounded: 215900
    // gives "215.9", 297180 gives "297.1", and 210050 gives "210" because its remainder of 50
    // holds no full tenth.
    text << micrometres / 1000;
    if (const std::int32_t tenths = std::abs(micrometres % 1000) / 100; tenths != 0) text << "." << tenths;
    return text.str();
}

void PrintForms(const char* title, const std::vector<Kvpf::FormRecord>& forms, std::ostream& out)
{
    // The count stands in the title, so an empty list still shows as "(0)" and is not mistaken for
    // one that was left out.
    out << title << " (" << forms.size() << "):\n";
    for (const Kvpf::FormRecord& form : forms)
        out << "  " << form.keyword << "  " << ListedText(Kvpf::WideToUtf8(form.formName)) << "  "
            << Millimetres(form.width) << " x " << Millimetres(form.length) << " mm  "
            << ListedText(Kvpf::WideToUtf8(form.displayName)) << "\n";
}

// A length in decimal millimetres ("210", "297.5"), at least 1 mm, in
// micrometres. Signs, exponents, hexadecimal and spaces are refused.
std::int32_t ParseMillimetres(const std::string& text, const char* what)
{
    // Without a point, find answers npos, and npos + 1 wraps to 0, so the test for a trailing
    // point passes for any text that is not empty. With one, ".5" fails on point != 0, "210." on
    // point + 1, and "1.2.3" on the second search.
    const std::size_t point = text.find('.');
    const bool digitsOnly = std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
    const bool wellFormed = digitsOnly && point != 0 && point + 1 != text.size() &&
                            (point == std::string::npos || text.find('.', point + 1) == std::string::npos);
    // The 0 matters: from_chars leaves the value alone when the number is out of range for a
    // double, so such a text fails the lower bound below.
    double value = 0;
    if (wellFormed && !text.empty()) std::from_chars(text.data(), text.data() + text.size(), value);
    if (!wellFormed || text.empty() || !(value >= 1) || value > 100000)
        throw UsageError(std::string("the ") + what +
                         " must be a positive number of millimetres, written in decimal, from 1 to 100000: " +
                         ShownText(text));
    // Rounding is needed because a decimal such as 215.9 has no exact double, and a plain cast
    // could lose a micrometre. The upper bound of 100000 mm gives 100000000, which fits 32 bits.
    return static_cast<std::int32_t>(std::lround(value * 1000));
}

// A form's name: valid UTF-8 of 1 to 31 printable characters.
std::u16string ParseFormName(const std::string& text)
{
    RequireUtf8Name(text, "a form name");
    const std::u16string name = Kvpf::Utf8ToWide(text);
    // The length counts UTF-16 units, not visible characters: one outside the basic plane takes
    // two, so 16 of them make 32 and are refused.
    if (name.empty() || name.size() > 31) throw UsageError("a form name has 1 to 31 characters: " + ShownText(text));
    // Control characters would break the listing and the spooler's records.
    for (std::size_t i = 0; i < name.size(); ++i)
        if (name[i] < 0x20 || (name[i] >= 0x7F && name[i] < 0xA0))
            throw UsageError("a form name holds printable characters only; character " + std::to_string(i + 1) +
                             " of it is the control code " + std::to_string(static_cast<unsigned>(name[i])));
    return name;
}

int ListForms(Kvpf::CForm& forms, std::ostream& out)
{
    std::vector<Kvpf::FormRecord> common, local, others;
    forms.GetForms(common, Kvpf::kFormsCommon, false);
    forms.GetForms(local, Kvpf::kFormsLocal, false);
    // The same kind is asked for as in the first call; the last argument alone makes this the list
    // of the spooler's other forms.
    forms.GetForms(others, Kvpf::kFormsCommon, true);
    PrintForms("Common forms", common, out);
    PrintForms("Local forms", local, out);
    PrintForms("Other forms of the spooler", others, out);
    const std::int32_t level = forms.GetDatabaseAccess();
    // The number is printed beside the text because AccessText gives one wording to several
    // levels.
    out << "Access to the spooler's forms: " << level << " (" << AccessText(level) << ")\n";
    return kExitOk;
}

// Every refusal that can be foreseen is raised before forms.AddForm runs, so a bad argument, a
// taken name, an unsuitable size, a full list or a missing right leaves the forms unchanged. The
// arguments are parsed first, since the later checks work on the parsed name and sizes.
int AddForm(SettingsSession& session, Kvpf::CForm& forms, const Arguments& args, std::ostream& out)
{
    // The six are the printer, the word add and the four named here.
    if (args.size() != 6) throw UsageError("add takes NAME WIDTH LENGTH local|common");
    const std::u16string name = ParseFormName(args[2]);
    const std::int32_t width = ParseMillimetres(args[3], "width");
    const std::int32_t length = ParseMillimetres(args[4], "length");
    const std::string& where = args[5];
    if (where != "local" && where != "common") throw UsageError("say local or common, not " + ShownText(where));
    const bool local = where == "local";

    Kvpf::FormRecord record;
    record.kind = local ? Kvpf::kFormLocal : Kvpf::kFormCommon;
    record.id = local ? Kvpf::kUserPaperId : 0;
    record.formFlags = FORM_USER;
    record.width = width;
    record.length = length;
    // The imageable area reaches to the edges of the sheet: a form of 210 x 297 mm gets a top of
    // 297000 and a right of 210000.
    record.imageableTop = length;
    record.imageableRight = width;
    record.formName = name;

    DWORD flags = 0;
    if (forms.FormNameExists(name, record.kind, flags))
        throw HostError("a " + where + " form named " + ShownText(args[2]) + " exists already");
    // A devmode that names the paper by that name gets the printer's paper.
    if (Kvpf::IsPrinterPaperName(session.Manager(), name, record.kind))
        throw HostError("a " + where + " form cannot be named " + ShownText(args[2]) +
                        ": the printer shows a paper or a form of the spooler by that name");
    // A form no paper list offers could be chosen nowhere.
    Kvpf::CustomSizeRange range;
    // The call also fills range, in micrometres, which the message needs to tell the user what
    // sizes would do.
    if (!Kvpf::IsOfferedFormSize(session.Manager(), width, length, range))
        throw HostError("a form of " + Millimetres(width) + " x " + Millimetres(length) +
                        " mm would be offered by no paper list: the printer takes forms " + Millimetres(range.minWidth) +
                        " to " + Millimetres(range.maxWidth) + " mm wide and " + Millimetres(range.minLength) + " to " +
                        Millimetres(range.maxLength) + " mm long");
    // Local and common forms have separate limits and separate counts, so a full list of one kind
    // does not stop a form of the other.
    const std::int32_t maximum = local ? forms.GetMaxLocalForms(session.Data()) : forms.GetMaxCommonForms(session.Data());
    const DWORD count = local ? forms.GetLocalFormCount() : forms.GetCommonFormCount();
    // The count is unsigned and the maximum signed; widening the count to 64 bits keeps the
    // comparison signed, so a maximum of 0 or less refuses every form. With a maximum of 20, the
    // 20th form is accepted and the 21st is not.
    if (static_cast<std::int64_t>(count) >= maximum)
        throw HostError("the printer keeps at most " + std::to_string(maximum) + " " + where + " forms");
    // Local forms skip this test, as the right concerns the spooler's database only.
    if (!local && forms.GetDatabaseAccess() == Kvpf::kFormAccessNone)
        throw HostError("this user may not add forms to the spooler's database");

    // The last error is cleared first, so that a failure that sets none is not reported with the
    // code of some earlier call.
    SetLastError(ERROR_SUCCESS);
    if (!forms.AddForm(record)) {
        // Read at once, because building the message makes further calls that could change it.
        const DWORD error = GetLastError();
        throw HostError("the " + where + " form " + ShownText(args[2]) + " could not be added" +
                        (error != ERROR_SUCCESS ? ": " + WinErrorText(error) : std::string()));
    }
    // The form is looked up again to prove that the printer shows it, and to get the keyword and
    // display name printed below. When the lookup fails the command fails too, but the stored form
    // is not taken out again.
    Kvpf::FormRecord added;
    if (!forms.FindFormByName(name, record.kind, added))
        throw HostError("the form " + ShownText(args[2]) + " was stored but is not among the " + where +
                        " forms the printer shows (it lies beyond the printer's maximum)");
    out << "Added the " << where << " form " << added.keyword << " \"" << args[2] << "\" (" << Millimetres(width)
        << " x " << Millimetres(length) << " mm): \"" << Kvpf::WideToUtf8(added.displayName) << "\"\n";
    return kExitOk;
}

int DeleteForm(Kvpf::CForm& forms, const Arguments& args, std::ostream& out)
{
    if (args.size() != 3) throw UsageError("delete takes NAME alone");
    // The rules of ParseFormName are not applied here: a name that breaks them simply has to match
    // an existing form.
    const std::u16string name = Kvpf::Utf8ToWide(args[2]);
    Kvpf::FormRecord record;
    const char* where = "local";
    // Local forms are searched first, so where both kinds have the name the local one goes and the
    // common one stays. The variable where follows the search, so the messages name the kind that
    // was really meant.
    if (!forms.FindFormByName(name, Kvpf::kFormLocal, record)) {
        where = "common";
        if (!forms.FindFormByName(name, Kvpf::kFormCommon, record))
            throw HostError("the printer has no local or common form named " + ShownText(args[2]));
    }
    SetLastError(ERROR_SUCCESS);
    if (!forms.DeleteForm(record)) {
        const DWORD error = GetLastError();
        throw HostError(std::string("the ") + where + " form " + ShownText(args[2]) + " could not be deleted" +
                        (error != ERROR_SUCCESS ? ": " + WinErrorText(error) : std::string()));
    }
    out << "Deleted the " << where << " form " << record.keyword << " \"" << args[2] << "\"\n";
    return kExitOk;
}

}  // namespace

int RunForms(const Arguments& args, std::ostream& out)
{
    // The action is checked before the session is opened, so a mistyped word fails without
    // touching the printer. The caller must pass at least the printer's name, as args[0] is read
    // unconditionally.
    if (args.size() > 1 && args[1] != "add" && args[1] != "delete")
        throw UsageError("unknown forms action " + ShownText(args[1]));
    SettingsSession session(args[0], "");
    Kvpf::CForm* forms = Kvpf::CForm::GetInstance(&session.Manager());
    // The instance is obtained, not built here, so its forms are reloaded before anything is
    // listed or checked against them.
    forms->ReloadForms();
    if (args.size() == 1) return ListForms(*forms, out);
    if (args[1] == "add") return AddForm(session, *forms, args, out);
    // Only delete can arrive here, since the first check refused every other word.
    return DeleteForm(*forms, args, out);
}

}  // namespace host
