// Forms: the built-in paper sizes and the forms users and drivers add, kept
// as values of the spooler's forms key in the registry; and the users' rights
// to add and change them.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>

#include "registry_store.h"
#include "spooler_internal.h"
#include "widetext.h"
#include "win/littleendian.h"
#include "win/registry.h"

using namespace platform::spooler;

namespace {

// Answers the form calls from two sources: a fixed table of built-in paper sizes, and registry
// values that each hold one added form as a binary record. Both become the same Form type, with
// built-in forms taking precedence in lookups and coming first in lists. Changes run in a write
// transaction that checks the handle, the level and the user's rights before storing or deleting a
// value. The rights are kept as text in a machine setting for each user, and a user without one
// has both.
constexpr std::u16string_view kFormsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms";

// One form of either kind. Sizes and area are in thousandths of a millimetre; the name of an added
// form is the name of its registry value and is not part of the record.
struct Form {
    std::u16string name;
    // Compared as a whole value, not as bits: FORM_USER, FORM_PRINTER or FORM_BUILTIN.
    DWORD flags = FORM_USER;
    LONG width = 0;
    LONG length = 0;
    RECTL area{};
    DWORD position = 0;  // the order of added forms
    // The user who added the form, empty for a built-in one. DeleteFormW compares it with the
    // current user.
    std::u16string owner;
};

// The built-in forms in the order of the standard paper numbers, so that a
// form's position in the list is its paper number. Thousandths of a
// millimetre; inch sizes converted exactly (1 in = 25400).
struct BuiltinForm {
    const char16_t* name;
    LONG width;
    LONG length;
};
// Rows must not be reordered or inserted in the middle: A4 is ninth and so has paper number 9.
// Letter's width is 8.5 in x 25400 = 215900. The count must match the rows, as too few rows would
// still compile and leave null names at the end.
constexpr std::array<BuiltinForm, 43> kBuiltinForms{{
    {u"Letter", 215900, 279400},
    {u"Letter Small", 215900, 279400},
    {u"Tabloid", 279400, 431800},
    {u"Ledger", 431800, 279400},
    {u"Legal", 215900, 355600},
    {u"Statement", 139700, 215900},
    {u"Executive", 184150, 266700},
    {u"A3", 297000, 420000},
    {u"A4", 210000, 297000},
    {u"A4 Small", 210000, 297000},
    {u"A5", 148000, 210000},
    {u"B4 (JIS)", 257000, 364000},
    {u"B5 (JIS)", 182000, 257000},
    {u"Folio", 215900, 330200},
    {u"Quarto", 215000, 275000},
    {u"10x14", 254000, 355600},
    {u"11x17", 279400, 431800},
    {u"Note", 215900, 279400},
    {u"Envelope #9", 98425, 225425},
    {u"Envelope #10", 104775, 241300},
    {u"Envelope #11", 114300, 263525},
    {u"Envelope #12", 120650, 279400},
    {u"Envelope #14", 127000, 292100},
    {u"C size sheet", 431800, 558800},
    {u"D size sheet", 558800, 863600},
    {u"E size sheet", 863600, 1117600},
    {u"Envelope DL", 110000, 220000},
    {u"Envelope C5", 162000, 229000},
    {u"Envelope C3", 324000, 458000},
    {u"Envelope C4", 229000, 324000},
    {u"Envelope C6", 114000, 162000},
    {u"Envelope C65", 114000, 229000},
    {u"Envelope B4", 250000, 353000},
    {u"Envelope B5", 176000, 250000},
    {u"Envelope B6", 176000, 125000},
    {u"Envelope", 110000, 230000},
    {u"Envelope Monarch", 98425, 190500},
    {u"6 3/4 Envelope", 92075, 165100},
    {u"US Std Fanfold", 377825, 279400},
    {u"German Std Fanfold", 215900, 304800},
    {u"German Legal Fanfold", 215900, 330200},
    {u"B4 (ISO)", 250000, 353000},
    {u"Japanese Postcard", 100000, 148000},
}};

// The built-in forms the machine offers (machine setting "builtin_forms").
std::span<const BuiltinForm> OfferedBuiltinForms()
{
    // Unset offers the whole table. "9" offers Letter to A4, "100" is cut to 43, and "abc" gives
    // 0. Forms are only dropped from the end, so those left keep their paper numbers.
    const std::string setting = machine::Setting("builtin_forms");
    if (setting.empty()) return kBuiltinForms;
    // Lenient: a machine setting's count, read as strtoul reads it: no
    // leading digits offer no built-in form, any count beyond the list all.
    return std::span<const BuiltinForm>(kBuiltinForms).first(
        std::min<size_t>(std::strtoul(setting.c_str(), nullptr, 10), kBuiltinForms.size()));
}

Form FromBuiltin(const BuiltinForm& b)
{
    Form f;
    f.name = b.name;
    f.flags = FORM_BUILTIN;
    f.width = b.width;
    f.length = b.length;
    // The whole sheet counts as imageable. Position and owner keep their defaults, as they concern
    // added forms only.
    f.area = {0, 0, b.width, b.length};
    return f;
}

// Searches the offered forms only, so a name cut off by the setting is free for an added form. The
// pointer leads into the constant table and stays valid.
const BuiltinForm* FindBuiltin(std::u16string_view name)
{
    for (const BuiltinForm& b : OfferedBuiltinForms())
        if (platform::EqualNoCase(b.name, name)) return &b;
    return nullptr;
}

// ----- The stored record of an added form ---------------------------------
//
// Little-endian, 32 bytes and then the adding user's name:
//   0 width, 4 length, 8 left, 12 top, 16 right, 20 bottom (LONG)
//   24 position, 28 flags (DWORD)
//   32 owner (UTF-16 characters, no terminator)
constexpr size_t kRecordHead = 32;

// Writes the fields in the order that Decode reads them; the two must change together. An owner
// "ann" gives 32 + 3 x 2 = 38 bytes.
std::vector<BYTE> Encode(const Form& f)
{
    std::vector<BYTE> out;
    for (LONG v : {f.width, f.length, f.area.left, f.area.top, f.area.right, f.area.bottom})
        win::AppendLe32(out, static_cast<DWORD>(v));
    win::AppendLe32(out, f.position);
    win::AppendLe32(out, f.flags);
    for (char16_t c : f.owner) win::AppendLe16(out, c);
    return out;
}

// A stored form; nullopt for a value that is not a form record (written by
// hand into the key), which the spooler passes over.
std::optional<Form> Decode(const regstore::Value& value)
{
    const std::vector<BYTE>& d = value.data;
    // The record must hold the full head and an even number of bytes, or the owner loop would read
    // half a character at the end. A value without a name could not be a form, because the name is
    // the form's.
    if (value.type != REG_BINARY || d.size() < kRecordHead || d.size() % 2 != 0 || value.name.empty())
        return std::nullopt;
    Form f;
    f.name = value.name;
    f.width = static_cast<LONG>(win::LoadLe32(d, 0));
    f.length = static_cast<LONG>(win::LoadLe32(d, 4));
    f.area = {static_cast<LONG>(win::LoadLe32(d, 8)), static_cast<LONG>(win::LoadLe32(d, 12)),
              static_cast<LONG>(win::LoadLe32(d, 16)), static_cast<LONG>(win::LoadLe32(d, 20))};
    f.position = win::LoadLe32(d, 24);
    f.flags = win::LoadLe32(d, 28);
    // A stored record may not claim to be built in. ChangeableForm relies on this flag coming from
    // the table alone.
    if (f.flags == FORM_BUILTIN) return std::nullopt;
    // Two bytes for each character up to the end: 38 bytes give three, and 32 give an empty owner.
    for (size_t at = kRecordHead; at < d.size(); at += 2)
        f.owner.push_back(static_cast<char16_t>(win::LoadLe16(d, at)));
    return f;
}

// The added forms in their order.
std::vector<Form> StoredForms(Transaction& tx)
{
    std::vector<Form> forms;
    regstore::KeyId key = regstore::FindPath(tx, regstore::kLocalMachine, kFormsKey);
    // A missing key means that no form has been added, not an error.
    if (key == 0) return forms;
    for (const regstore::Value& value : regstore::Values(tx, key))
        if (std::optional<Form> form = Decode(value)) forms.push_back(std::move(*form));
    // Registry order need not be the order of adding, so the position decides, and equal positions
    // keep the order in which they were read. AddFormW relies on the last element having the
    // highest position.
    std::stable_sort(forms.begin(), forms.end(), [](const Form& a, const Form& b) { return a.position < b.position; });
    return forms;
}

// Built-in forms first, then the added ones.
std::vector<Form> AllForms(Transaction& tx)
{
    std::vector<Form> forms;
    for (const BuiltinForm& b : OfferedBuiltinForms()) forms.push_back(FromBuiltin(b));
    for (Form& f : StoredForms(tx)) forms.push_back(std::move(f));
    return forms;
}

std::optional<Form> FindForm(Transaction& tx, std::u16string_view name)
{
    // The table comes first, so a stored value of the same name is hidden by the built-in form.
    if (const BuiltinForm* b = FindBuiltin(name)) return FromBuiltin(*b);
    regstore::KeyId key = regstore::FindPath(tx, regstore::kLocalMachine, kFormsKey);
    if (key == 0) return std::nullopt;
    std::optional<regstore::Value> value = regstore::GetValue(tx, key, name);
    if (!value) return std::nullopt;
    // A value that is not a form record gives nullopt, and callers treat it like a missing form.
    return Decode(*value);
}

void StoreForm(Transaction& tx, const Form& f)
{
    // Creates the key if it is absent, so a first form needs no preparation. Setting the value
    // replaces one of the same name, which lets AddFormW and SetFormW share this method.
    regstore::KeyId key = regstore::CreatePath(tx, regstore::kLocalMachine, kFormsKey, nullptr);
    std::vector<BYTE> data = Encode(f);
    regstore::SetValue(tx, key, f.name, REG_BINARY, data.data(), data.size());
}

// ----- Calls -----------------------------------------------------------------

// The handle's object, checked inside the transaction: a printer handle's
// printer must still exist.
std::shared_ptr<PrinterHandle> FormsHandle(Transaction& tx, HANDLE value)
{
    auto handle = GetHandle(value);
    // A handle with printer 0 belongs to no printer, so there is nothing to look up.
    if (handle->printer != 0) HandlePrinter(tx, *handle);
    return handle;
}

void CheckLevel(DWORD level)
{
    if (level != 1) Throw(ERROR_INVALID_LEVEL, "form information level");
}

void CheckName(LPCWSTR name)
{
    if (name == nullptr || *name == 0) Throw(ERROR_INVALID_FORM_NAME, "no form name");
}

// The form a caller gives to AddFormW or SetFormW, checked.
Form ReadFormInfo(const BYTE* pForm)
{
    if (pForm == nullptr) Throw(ERROR_INVALID_PARAMETER, "no form information");
    FORM_INFO_1W in{};
    // Copied out, so the caller's buffer need not be aligned for the structure.
    std::memcpy(&in, pForm, sizeof(in));
    CheckName(in.pName);
    // Callers can give user or printer forms, but none marked as built in.
    if (in.Flags != FORM_USER && in.Flags != FORM_PRINTER) Throw(ERROR_INVALID_PARAMETER, "form flags");
    const RECTL& a = in.ImageableArea;
    // The area must lie within the sheet: on 210000 x 297000 a right edge of 210000 passes and
    // 210001 fails. Left may equal right and top may equal bottom, so an empty area is accepted.
    if (in.Size.cx <= 0 || in.Size.cy <= 0 || a.left < 0 || a.top < 0 || a.left > a.right || a.top > a.bottom ||
        a.right > in.Size.cx || a.bottom > in.Size.cy)
        Throw(ERROR_INVALID_FORM_SIZE, "form size or imageable area");
    Form f;
    f.name = in.pName;
    f.flags = in.Flags;
    f.width = in.Size.cx;
    f.length = in.Size.cy;
    f.area = a;
    return f;
}

// Has the signature that PackList expects, so EnumFormsW passes it directly.
void FillForm(Packer& p, size_t index, const Form& f)
{
    FORM_INFO_1W info{};
    info.Flags = f.flags;
    info.pName = p.Str(f.name);
    info.Size = {f.width, f.length};
    info.ImageableArea = f.area;
    p.Put(index, info);
}

// The user comes from a machine setting, and its text is what gets stored as a form's owner.
std::u16string CurrentUser() { return Wide(machine::Setting("user")); }

bool Has(machine::FormRights rights, machine::FormRights right)
{
    // True if at least one bit is shared; callers ask for one right at a time.
    return (static_cast<int>(rights) & static_cast<int>(right)) != 0;
}

// A form that exists and is not built in; the errors the real calls give.
Form ChangeableForm(Transaction& tx, LPCWSTR name)
{
    // Names are looked up in both sources, so a built-in form is found and refused with its own
    // error instead of being reported as unknown.
    CheckName(name);
    std::optional<Form> form = FindForm(tx, name);
    if (!form) Throw(ERROR_INVALID_FORM_NAME, "unknown form");
    if (form->flags == FORM_BUILTIN) Throw(ERROR_INVALID_PARAMETER, "a built-in form cannot be changed");
    return *form;
}

// The machine setting that keeps a user's rights.
std::string RightsSetting(const std::u16string& user) { return "form_rights:" + regstore::Fold(user); }

}  // namespace

extern "C" {

BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                       LPDWORD pcReturned)
{
    return LastErrorCall("EnumFormsW", FALSE, [&]() -> BOOL {
        std::vector<Form> forms;
        {
            Transaction tx(Mode::Read);
            // Checked before the level and the pointers, so a bad handle is reported first when
            // several arguments are wrong.
            FormsHandle(tx, hPrinter);
            CheckLevel(Level);
            if (pcbNeeded == nullptr || pcReturned == nullptr) Throw(ERROR_INVALID_PARAMETER, "no size");
            *pcReturned = 0;
            forms = AllForms(tx);
        }
        return PackResult(PackList(forms, sizeof(FORM_INFO_1W), FillForm, pForm, cbBuf, pcbNeeded, pcReturned));
    });
}

BOOL WINAPI GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded)
{
    return LastErrorCall("GetFormW", FALSE, [&]() -> BOOL {
        std::optional<Form> form;
        {
            Transaction tx(Mode::Read);
            FormsHandle(tx, hPrinter);
            CheckLevel(Level);
            if (pcbNeeded == nullptr) Throw(ERROR_INVALID_PARAMETER, "no size");
            CheckName(pFormName);
            form = FindForm(tx, pFormName);
        }
        // Unknown covers an absent name and a value that is not a form record.
        if (!form) Throw(ERROR_INVALID_FORM_NAME, "unknown form");
        return PackResult(
            Pack(sizeof(FORM_INFO_1W), [&](Packer& p) { FillForm(p, 0, *form); }, pForm, cbBuf, pcbNeeded));
    });
}

BOOL WINAPI AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm)
{
    return LastErrorCall("AddFormW", FALSE, [&]() -> BOOL {
        const std::u16string user = CurrentUser();
        const machine::FormRights rights = machine::GetFormRights(user);
        Transaction tx(Mode::Write);
        FormsHandle(tx, hPrinter);
        CheckLevel(Level);
        // Read before the right is tested, so a malformed form gets its own error even from a user
        // who may not add any.
        Form form = ReadFormInfo(pForm);
        if (!Has(rights, machine::FormRights::Add)) Throw(ERROR_ACCESS_DENIED, "the user may not add forms");
        if (FindBuiltin(form.name)) Throw(ERROR_FILE_EXISTS, "form exists");
        std::vector<Form> stored = StoredForms(tx);
        // Names differing only in case are the same form. Without this test StoreForm could
        // replace an existing form and its owner.
        for (const Form& f : stored)
            if (platform::EqualNoCase(f.name, form.name)) Throw(ERROR_FILE_EXISTS, "form exists");
        // One above the highest, so a new form goes last: positions 1, 2 and 5 give 6. Gaps left
        // by deleted forms are not filled.
        form.position = stored.empty() ? 1 : stored.back().position + 1;
        form.owner = user;
        StoreForm(tx, form);
        tx.Commit();
        return TRUE;
    });
}

BOOL WINAPI SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm)
{
    return LastErrorCall("SetFormW", FALSE, [&]() -> BOOL {
        const machine::FormRights rights = machine::GetFormRights(CurrentUser());
        Transaction tx(Mode::Write);
        FormsHandle(tx, hPrinter);
        CheckLevel(Level);
        Form given = ReadFormInfo(pForm);
        // The right is checked before the form is looked up, as the spooler
        // checks access before it reads its database.
        if (!Has(rights, machine::FormRights::Change)) Throw(ERROR_ACCESS_DENIED, "the user may not change forms");
        // Only size and area are taken from the caller. The name and flags given must be valid but
        // are not applied, so the form keeps its own, along with its position and owner.
        Form form = ChangeableForm(tx, pFormName);
        form.width = given.width;
        form.length = given.length;
        form.area = given.area;
        StoreForm(tx, form);
        tx.Commit();
        return TRUE;
    });
}

BOOL WINAPI DeleteFormW(HANDLE hPrinter, LPWSTR pFormName)
{
    return LastErrorCall("DeleteFormW", FALSE, [&]() -> BOOL {
        const std::u16string user = CurrentUser();
        const machine::FormRights rights = machine::GetFormRights(user);
        Transaction tx(Mode::Write);
        FormsHandle(tx, hPrinter);
        // The form is loaded before the rights are judged, since its owner takes part in the
        // decision.
        Form form = ChangeableForm(tx, pFormName);
        // The right to add includes deleting one's own forms. A user with "add" may delete a form
        // they added but not another's; "change" covers every added form.
        bool ownForm = Has(rights, machine::FormRights::Add) && platform::EqualNoCase(form.owner, user);
        if (!Has(rights, machine::FormRights::Change) && !ownForm)
            Throw(ERROR_ACCESS_DENIED, "the user may not delete this form");
        // The key is there, because ChangeableForm has just found the form in it within the same
        // transaction.
        regstore::DeleteValue(tx, regstore::FindPath(tx, regstore::kLocalMachine, kFormsKey), form.name);
        tx.Commit();
        return TRUE;
    });
}

}  // extern "C"

namespace machine {

bool SetFormRights(const std::u16string& user, FormRights rights)
{
    // Indexed by the right bits, so the order must follow their values: both rights together give
    // 3 and "add,change". The mask keeps the index inside the array. Having no rights is written
    // as "none", since an empty setting reads as both.
    static constexpr const char* kNames[] = {"none", "add", "change", "add,change"};
    return SetSetting(RightsSetting(user), kNames[static_cast<int>(rights) & 3]) != FALSE;
}

FormRights GetFormRights(const std::u16string& user)
{
    const std::string value = Setting(RightsSetting(user));
    // A user for whom nothing was set may both add and change forms.
    if (value.empty()) return FormRights::AddAndChange;
    int rights = 0;
    // Searched as substrings, so "add,change" sets both bits, while "none" contains neither word
    // and leaves 0.
    if (value.find("add") != std::string::npos) rights |= static_cast<int>(FormRights::Add);
    if (value.find("change") != std::string::npos) rights |= static_cast<int>(FormRights::Change);
    return static_cast<FormRights>(rights);
}

}  // namespace machine

namespace platform::spooler {

// Makes the key exist even before a form is added. The readers here cope without it, and StoreForm
// creates it too.
void EnsureFormsKey(Transaction& tx)
{
    regstore::CreatePath(tx, regstore::kLocalMachine, kFormsKey, nullptr);
}

}  // namespace platform::spooler
