// Custom paper forms: sizes a user defined by name, width and length. Local
// forms are private to the Windows user and live in the registry below the
// description's per-user root ("CustomForms", one sub-key per form named by
// the form name as four hexadecimal digits per character, with the values
// "FormLength" and "FormWidth" in micrometres). Common forms live in the
// spooler's forms database, where every user of the printer sees them.
//
// CForm is the one registry of custom forms of a process: it owns one source
// per kind, loads their lists, answers queries, adds, changes and deletes
// forms and finds out once per process what the user may do in the spooler
// database. Every operation runs under one re-entrant process-wide lock.
//
// Error style: Booleans; nothing is reported to the user here. Records
// handed out are copies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spooler/spoolerblock.h"
#include "support/measure.h"
#include "win/spooler.h"
#include "win/types.h"

namespace Kvpf {

class CCurrentUserRegAccess;
class IDataMgr;
class IDeviceModelMgr;

// Kinds of paper entries.
enum FormKind : std::int32_t {
    kFormFixed = 0,   // a paper size of the core driver
    kFormCommon = 1,  // a form of the spooler's database
    kFormLocal = 2,   // a form of the user's registry
    kFormCustom = 3,  // the core driver's custom page size
};

// Bits of the kinds mask of CForm::GetForms.
inline constexpr std::uint16_t kFormsLocal = 1;
inline constexpr std::uint16_t kFormsCommon = 2;

// The paper id of a user-defined size.
inline constexpr std::int32_t kUserPaperId = 256;

// Database access levels of CForm::GetDatabaseAccess.
inline constexpr std::int32_t kFormAccessNone = 1;    // cannot add forms
inline constexpr std::int32_t kFormAccessAdd = 2;     // can add, not change
inline constexpr std::int32_t kFormAccessChange = 3;  // can add and change

// One paper entry. Lengths in micrometres; the imageable area counts its
// vertical members upward from the lower edge of the sheet, so a sheet
// without margins is left 0, top = length, right = width, bottom 0.
struct FormRecord {
    std::int32_t id = 0;
    std::int32_t width = 0;
    std::int32_t length = 0;
    std::int32_t imageableLeft = 0;
    std::int32_t imageableTop = 0;
    std::int32_t imageableRight = 0;
    std::int32_t imageableBottom = 0;
    std::int32_t kind = kFormFixed;
    std::string keyword;
    std::u16string formName;
    DWORD formFlags = 0;
    std::u16string displayName;
};

// Form names as the spooler compares them: without regard to case.
bool SameFormName(std::u16string_view a, std::u16string_view b);
// Empties the three texts; the numbers stay.
void InitCustomFormRecord(FormRecord& record);
// Every member but the display name agrees.
bool IsSameCustomFormRecord(const FormRecord& a, const FormRecord& b);
// The spooler's form (whose imageable area counts downward from the upper
// edge) as a record, and back: top and bottom change places. The form's name
// points into the record.
void FormInfoToRecord(const FORM_INFO_1W& form, FormRecord& record);
FORM_INFO_1W RecordToFormInfo(FormRecord& record);

// The spooler's form functions at level 1 for one printer handle.
class CFormDBAccess {
public:
    explicit CFormDBAccess(HANDLE printer) : printer_(printer) {}

    BOOL AddForm(FORM_INFO_1W* form);
    BOOL DeleteForm(const std::u16string& name);
    BOOL EnumForms(BYTE* buffer, DWORD size, DWORD* needed, DWORD* returned);
    BOOL SetForm(const std::u16string& name, FORM_INFO_1W* form);
    BOOL GetForm(const std::u16string& name, BYTE* buffer, DWORD size, DWORD* needed);
    void SetPrinter(HANDLE printer) { printer_ = printer; }

    // The forms in spooler order (FORM_INFO_1W records whose texts point into
    // the same block); false when the spooler lists none or fails.
    bool ListForms(SpoolerBlock& block, DWORD& count);

private:
    HANDLE printer_;
};

// One store of custom forms.
class CAbstractForm {
public:
    CAbstractForm(HANDLE printer, std::int32_t kind, std::int32_t maxCount, std::u16string separator)
        : printer_(printer), separator_(std::move(separator)), kind_(kind), maxCount_(maxCount)
    {
    }
    virtual ~CAbstractForm() = default;
    CAbstractForm(const CAbstractForm&) = delete;
    CAbstractForm& operator=(const CAbstractForm&) = delete;

    virtual bool Add(const FormRecord& record) = 0;
    virtual bool Modify(const FormRecord& record) = 0;
    virtual bool Delete(const FormRecord& record) = 0;
    // Case counts.
    virtual bool FindByName(const std::u16string& name, FormRecord& record);
    virtual bool FindByKeyword(const std::string& keyword, FormRecord& record);
    virtual bool AppendRecords(std::vector<FormRecord>& records, bool others);
    virtual bool IsKind(const FormRecord& record) { return record.kind == kind_; }
    virtual bool Load() = 0;
    virtual bool NameExists(const std::u16string& name, std::int32_t kind, DWORD& flags) = 0;
    virtual bool CanModify(const FormRecord& record, std::int32_t level) = 0;
    virtual void SetPrinter(HANDLE printer) { printer_ = printer; }
    virtual void SetDecimalSeparator(const std::u16string& separator) { separator_ = separator; }
    virtual const std::vector<FormRecord>& GetRecords(bool others);
    virtual void SetRecords(const std::vector<FormRecord>& records) { records_ = records; }
    virtual std::string MakeKeyword(std::int32_t number) = 0;
    virtual std::int32_t GetMaxCount() { return maxCount_; }
    virtual const std::u16string& GetDecimalSeparator() { return separator_; }

protected:
    // The display text of a form: its name and size in the user's units.
    std::u16string DisplayName(const std::u16string& name, std::int32_t width, std::int32_t length) const;

    std::vector<FormRecord> records_;
    HANDLE printer_;
    std::u16string separator_;
    std::int32_t kind_;
    std::int32_t maxCount_;
};

class CFormLocal : public CAbstractForm {
public:
    // Add refuses a new name while the table holds its maximum; Modify
    // changes only a stored form.
    // The key path is the per-user root of the printer's description and
    // "\CustomForms".
    CFormLocal(HANDLE printer, std::int32_t maxCount, std::u16string separator);
    ~CFormLocal() override;

    bool Add(const FormRecord& record) override;
    bool Modify(const FormRecord& record) override;
    bool Delete(const FormRecord& record) override;
    // Sub-keys in registry order while fewer than the maximum are loaded;
    // false, keeping what was read, at a sub-key that lacks a value, and
    // false with the old list when the key cannot be opened.
    bool Load() override;
    bool NameExists(const std::u16string& name, std::int32_t kind, DWORD& flags) override;
    bool CanModify(const FormRecord& record, std::int32_t level) override;
    std::string MakeKeyword(std::int32_t number) override;

    const std::u16string& KeyPath() const { return keyPath_; }

private:
    // Writes the form's sizes under its name and loads the table again.
    bool Write(const FormRecord& record);

    std::unique_ptr<CCurrentUserRegAccess> registry_;
    std::u16string keyPath_;
};

class CFormCommon : public CAbstractForm {
public:
    // Reads the reserved printer-form names (texts 20110 to 20129 of the
    // printer's description).
    CFormCommon(HANDLE printer, std::int32_t maxCount, std::u16string separator);
    ~CFormCommon() override;

    bool Add(const FormRecord& record) override;
    bool Modify(const FormRecord& record) override;
    bool Delete(const FormRecord& record) override;
    // False, with both lists as they were, when the spooler cannot list its
    // forms.
    bool Load() override;
    // Searches the whole spooler database, case ignored.
    bool NameExists(const std::u16string& name, std::int32_t kind, DWORD& flags) override;
    bool CanModify(const FormRecord& record, std::int32_t level) override;
    void SetPrinter(HANDLE printer) override;
    const std::vector<FormRecord>& GetRecords(bool others) override;
    std::string MakeKeyword(std::int32_t number) override;

    const std::vector<std::u16string>& ReservedNames() const { return reservedNames_; }

private:
    bool IsReservedName(const std::u16string& name) const;
    // Whether a spooler form belongs to the main list (before the count).
    bool IsCommonForm(const FormRecord& record) const;

    std::vector<FormRecord> others_;
    std::unique_ptr<CFormDBAccess> database_;
    std::vector<std::u16string> reservedNames_;
};

// Whether the name is one the printer shows for a paper, which a new form
// of the kind cannot take: a devmode's form name names that paper before
// the form. The names are the spooler's forms (of every kind, case
// ignored; for a local form), and every paper a paper list offers (the
// paper sizes, custom and local forms, the output, booklet, special pages'
// and preview papers) by its keyword, its form's name, the names the lists
// show and the core's own name of its page size (case ignored), but for a
// form of the kind of that very name, which is the form itself.
bool IsPrinterPaperName(IDeviceModelMgr& manager, const std::u16string& name, std::int32_t kind);

struct CustomSizeRange;
// Whether the paper lists offer a form of that size (micrometres): within
// the custom size's range, which `range` gives (all 0 when it cannot be
// read, when nothing is offered).
bool IsOfferedFormSize(IDeviceModelMgr& manager, std::int32_t width, std::int32_t length, CustomSizeRange& range);

class CForm {
public:
    // The registry of the manager's printer model (its description), made on
    // first use, then initialised with the manager.
    static CForm* GetInstance(IDeviceModelMgr* manager);
    // Ends the process's registries (at process exit; a test that starts
    // over on a new machine calls it first).
    static void DestroyInstance();

    CForm() = default;
    virtual ~CForm();
    CForm(const CForm&) = delete;
    CForm& operator=(const CForm&) = delete;

    virtual bool AddForm(const FormRecord& record);
    virtual bool ModifyForm(const FormRecord& record);
    virtual bool DeleteForm(const FormRecord& record);
    virtual bool ReloadForms();
    // The record's kind becomes `kind`; the name compares with case.
    virtual bool FindFormByName(std::u16string name, std::int32_t kind, FormRecord& record);
    virtual bool FindFormByKeyword(std::string keyword, FormRecord& record);
    // kinds: kFormsCommon appends the common forms (the other spooler forms
    // when `others`), then kFormsLocal the local forms.
    virtual bool GetForms(std::vector<FormRecord>& records, std::uint16_t kinds, bool others);
    virtual bool FormNameExists(const std::u16string& name, std::int32_t kind, DWORD& flags);
    virtual bool CanModifyForm(const FormRecord& record, std::int32_t level);
    // Probed once, then kept.
    virtual std::int32_t GetDatabaseAccess();
    virtual DWORD GetLocalFormCount();
    virtual DWORD GetCommonFormCount();
    virtual std::int32_t GetMaxLocalForms(IDataMgr& data);
    virtual std::int32_t GetMaxCommonForms(IDataMgr& data);
    // The first call makes the sources and loads them; later calls only
    // give them the manager's printer handle and decimal separator.
    virtual bool Initialize(IDeviceModelMgr* manager);

    // The last candidate of the access probe's form name counter.
    static constexpr int kLastProbeCandidate = 99;

protected:
    virtual std::int32_t ProbeDatabaseAccess();

private:
    CAbstractForm* FindSource(const FormRecord& record);
    CAbstractForm* SourceOfKind(std::int32_t kind);

    std::vector<std::unique_ptr<CAbstractForm>> sources_;
    std::int32_t access_ = 0;
};

}  // namespace Kvpf
