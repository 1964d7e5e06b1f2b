#include "forms.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "currentuserregaccess.h"
#include "dxd/devicedescription.h"
#include "dxd/dxdsingleton.h"
#include "featurepaper.h"
#include "idatamgr.h"
#include "idevicemodelmgr.h"
#include "resources/resourcehandler.h"
#include "routines/queryroutines.h"
#include "spooler/userregistrypath.h"
#include "support/convert.h"
#include "support/criticalsection2.h"
#include "support/levellog.h"

namespace Kvpf {
namespace {

// The forms lock: made with the module, re-entrant for its holder.
CCriticalSection2& FormsLock()
{
    static CCriticalSection2 lock;
    return lock;
}

// One registry per printer model (its description): each model keeps its
// local forms under its own key, with its own limits and reserved names.
std::map<const CDeviceDescription_PlugIn*, std::unique_ptr<CForm>>& Instances()
{
    static std::map<const CDeviceDescription_PlugIn*, std::unique_ptr<CForm>> instances;
    return instances;
}

// Ids of the texts that name the printer forms a user may treat as common.
constexpr DWORD kFirstReservedFormText = 20110;
constexpr DWORD kReservedFormTexts = 20;

std::int32_t ReadMaximum(IDeviceModelMgr* manager, const char* key)
{
    std::string text;
    if (manager != nullptr) manager->GetGlobalAttributeString(key, text);
    // Read as atoi reads it: a missing key gives 0, as the form limits expect.
    return LeadingDecimal(text);
}

}  // namespace

// --- Records.

bool SameFormName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - u'a' + u'A');
        if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - u'a' + u'A');
        if (x != y) return false;
    }
    return true;
}

void InitCustomFormRecord(FormRecord& record)
{
    record.keyword.clear();
    record.formName.clear();
    record.displayName.clear();
}

bool IsSameCustomFormRecord(const FormRecord& a, const FormRecord& b)
{
    return a.id == b.id && a.width == b.width && a.length == b.length && a.imageableLeft == b.imageableLeft &&
           a.imageableTop == b.imageableTop && a.imageableRight == b.imageableRight &&
           a.imageableBottom == b.imageableBottom && a.kind == b.kind && a.keyword == b.keyword &&
           a.formName == b.formName && a.formFlags == b.formFlags;
}

void FormInfoToRecord(const FORM_INFO_1W& form, FormRecord& record)
{
    record.formFlags = form.Flags;
    record.formName = form.pName != nullptr ? std::u16string(form.pName) : std::u16string();
    record.width = form.Size.cx;
    record.length = form.Size.cy;
    record.imageableLeft = form.ImageableArea.left;
    record.imageableRight = form.ImageableArea.right;
    record.imageableBottom = form.ImageableArea.top;
    record.imageableTop = form.ImageableArea.bottom;
}

FORM_INFO_1W RecordToFormInfo(FormRecord& record)
{
    FORM_INFO_1W form{};
    form.Flags = record.formFlags;
    form.pName = record.formName.data();
    form.Size.cx = record.width;
    form.Size.cy = record.length;
    form.ImageableArea.left = record.imageableLeft;
    form.ImageableArea.right = record.imageableRight;
    form.ImageableArea.top = record.imageableBottom;
    form.ImageableArea.bottom = record.imageableTop;
    return form;
}

// --- Spooler access.

BOOL CFormDBAccess::AddForm(FORM_INFO_1W* form) { return AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(form)); }

BOOL CFormDBAccess::DeleteForm(const std::u16string& name)
{
    std::u16string copy = name;
    return DeleteFormW(printer_, copy.data());
}

BOOL CFormDBAccess::EnumForms(BYTE* buffer, DWORD size, DWORD* needed, DWORD* returned)
{
    return EnumFormsW(printer_, 1, buffer, size, needed, returned);
}

BOOL CFormDBAccess::SetForm(const std::u16string& name, FORM_INFO_1W* form)
{
    std::u16string copy = name;
    return SetFormW(printer_, copy.data(), 1, reinterpret_cast<LPBYTE>(form));
}

BOOL CFormDBAccess::GetForm(const std::u16string& name, BYTE* buffer, DWORD size, DWORD* needed)
{
    std::u16string copy = name;
    return GetFormW(printer_, copy.data(), 1, buffer, size, needed);
}

bool CFormDBAccess::ListForms(SpoolerBlock& block, DWORD& count)
{
    count = 0;
    DWORD listed = 0;
    block = ReadSpoolerBlock(
        [&](BYTE* buffer, DWORD capacity, DWORD* needed) { return EnumForms(buffer, capacity, needed, &listed); });
    if (!block || block.size == 0) return false;
    count = listed;
    return true;
}

// --- The sources.

bool CAbstractForm::FindByName(const std::u16string& name, FormRecord& record)
{
    for (const FormRecord& r : records_) {
        if (r.formName == name) {
            record = r;
            return true;
        }
    }
    return false;
}

bool CAbstractForm::FindByKeyword(const std::string& keyword, FormRecord& record)
{
    for (const FormRecord& r : records_) {
        if (r.keyword == keyword) {
            record = r;
            return true;
        }
    }
    return false;
}

bool CAbstractForm::AppendRecords(std::vector<FormRecord>& records, bool others)
{
    const std::vector<FormRecord>& mine = GetRecords(others);
    records.insert(records.end(), mine.begin(), mine.end());
    return true;
}

const std::vector<FormRecord>& CAbstractForm::GetRecords(bool /*others*/) { return records_; }

std::u16string CAbstractForm::DisplayName(const std::u16string& name, std::int32_t width, std::int32_t length) const
{
    const WCHAR separator = separator_.empty() ? u'.' : separator_[0];
    return FormatFormSizeText(printer_, name, separator, width, length);
}

CFormLocal::CFormLocal(HANDLE printer, std::int32_t maxCount, std::u16string separator)
    : CAbstractForm(printer, kFormLocal, maxCount, std::move(separator)),
      keyPath_(GetUserRegistryPath(printer) + u"\\CustomForms")
{
    registry_ = std::make_unique<CCurrentUserRegAccess>(keyPath_);
}

CFormLocal::~CFormLocal() = default;

bool CFormLocal::Load()
{
    std::vector<std::u16string> names;
    if (!registry_->EnumSubKeys(names)) return false;
    records_.clear();
    for (const std::u16string& name : names) {
        if (static_cast<std::int32_t>(records_.size()) >= maxCount_) break;
        CCurrentUserRegAccess form(keyPath_ + u"\\" + name);
        DWORD length = 0, width = 0;
        if (!form.ReadDword(u"FormLength", length) || !form.ReadDword(u"FormWidth", width)) return false;
        FormRecord record;
        record.id = kUserPaperId;
        record.width = static_cast<std::int32_t>(width);
        record.length = static_cast<std::int32_t>(length);
        record.imageableLeft = 0;
        record.imageableTop = record.length;
        record.imageableRight = record.width;
        record.imageableBottom = 0;
        record.kind = kFormLocal;
        record.formFlags = 0;
        record.formName = UnescapeFromHex4(name);
        record.keyword = MakeKeyword(static_cast<std::int32_t>(records_.size()) + 1);
        record.displayName = DisplayName(record.formName, record.width, record.length);
        records_.push_back(std::move(record));
    }
    return true;
}

bool CFormLocal::Write(const FormRecord& record)
{
    const std::u16string subKey = keyPath_ + u"\\" + EscapeToHex4(record.formName);
    if (!WriteCurrentUserDword(subKey, u"FormLength", static_cast<DWORD>(record.length))) return false;
    if (!WriteCurrentUserDword(subKey, u"FormWidth", static_cast<DWORD>(record.width))) return false;
    Load();
    return true;
}

bool CFormLocal::Add(const FormRecord& record)
{
    // A form past the table's limit would not be loaded again, or would
    // push a stored form out of the table and shift the keys that name the
    // others (a key is the form's position): a full table takes no new form.
    std::vector<std::u16string> names;
    if (!registry_->EnumSubKeys(names)) names.clear();
    const std::u16string subKey = EscapeToHex4(record.formName);
    const bool stored = std::find(names.begin(), names.end(), subKey) != names.end();
    if (!stored && static_cast<std::int64_t>(names.size()) >= maxCount_) return false;
    return Write(record);
}

bool CFormLocal::Modify(const FormRecord& record)
{
    // Only a stored form is changed: a change never adds one.
    FormRecord stored;
    if (!FindByName(record.formName, stored)) return false;
    return Write(record);
}

bool CFormLocal::Delete(const FormRecord& record)
{
    if (!registry_->DeleteKey(EscapeToHex4(record.formName))) return false;
    Load();
    return true;
}

bool CFormLocal::NameExists(const std::u16string& name, std::int32_t kind, DWORD& flags)
{
    if (kind != kFormLocal || records_.empty()) return false;
    for (const FormRecord& r : records_) {
        if (r.formName == name) {
            flags = 0;
            return true;
        }
    }
    return false;
}

bool CFormLocal::CanModify(const FormRecord& /*record*/, std::int32_t /*level*/) { return true; }

std::string CFormLocal::MakeKeyword(std::int32_t number) { return "KVL_" + std::to_string(number); }

CFormCommon::CFormCommon(HANDLE printer, std::int32_t maxCount, std::u16string separator)
    : CAbstractForm(printer, kFormCommon, maxCount, std::move(separator)),
      database_(std::make_unique<CFormDBAccess>(printer))
{
    CDeviceDescription_PlugIn* description = CDXDSingleton::GetInstance()->GetDxd(printer);
    if (description == nullptr) return;
    CResourceHandler resources(description->GetDirectory());
    for (DWORD i = 0; i < kReservedFormTexts; ++i) {
        std::u16string text;
        resources.LookupDxdString(description, kFirstReservedFormText + i, text);
        reservedNames_.push_back(std::move(text));
    }
}

CFormCommon::~CFormCommon() = default;

void CFormCommon::SetPrinter(HANDLE printer)
{
    CAbstractForm::SetPrinter(printer);
    database_->SetPrinter(printer);
}

const std::vector<FormRecord>& CFormCommon::GetRecords(bool others) { return others ? others_ : records_; }

bool CFormCommon::IsReservedName(const std::u16string& name) const
{
    return !name.empty() && std::find(reservedNames_.begin(), reservedNames_.end(), name) != reservedNames_.end();
}

bool CFormCommon::IsCommonForm(const FormRecord& record) const
{
    if (record.formFlags == FORM_BUILTIN) return false;
    if (record.formFlags == FORM_PRINTER) return IsReservedName(record.formName);
    if (record.formFlags == FORM_USER) return record.formName.empty() || record.formName[0] != u'\\';
    return true;
}

bool CFormCommon::Load()
{
    SpoolerBlock buffer;
    DWORD count = 0;
    // A spooler that cannot list its forms leaves both lists as they were,
    // so a passing failure does not empty the paper list of every dialog.
    if (!database_->ListForms(buffer, count)) return false;
    records_.clear();
    others_.clear();
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data.get());
    for (DWORD i = 0; i < count; ++i) {
        FormRecord record;
        const auto position = static_cast<std::int32_t>(i + 1);
        record.id = position;
        record.kind = kFormCommon;
        record.keyword = MakeKeyword(position);
        FormInfoToRecord(forms[i], record);
        record.displayName = DisplayName(record.formName, record.width, record.length);
        if (static_cast<std::int32_t>(records_.size()) < maxCount_ && IsCommonForm(record))
            records_.push_back(std::move(record));
        else
            others_.push_back(std::move(record));
    }
    return true;
}

bool CFormCommon::Add(const FormRecord& record)
{
    // As for local forms: a full table takes no new form, so that no stored
    // form leaves the table and every key keeps naming its form. A name the
    // spooler holds is its to refuse (ERROR_FILE_EXISTS, which the access
    // probe relies on).
    DWORD flags = 0;
    Load();
    if (static_cast<std::int64_t>(records_.size()) >= maxCount_ && !NameExists(record.formName, kFormCommon, flags))
        return false;
    FormRecord copy = record;
    FORM_INFO_1W form = RecordToFormInfo(copy);
    if (!database_->AddForm(&form)) return false;
    Load();
    return true;
}

bool CFormCommon::Modify(const FormRecord& record)
{
    FormRecord copy = record;
    FORM_INFO_1W form = RecordToFormInfo(copy);
    if (!database_->SetForm(record.formName, &form)) return false;
    Load();
    return true;
}

bool CFormCommon::Delete(const FormRecord& record)
{
    if (!database_->DeleteForm(record.formName)) return false;
    Load();
    return true;
}

bool CFormCommon::NameExists(const std::u16string& name, std::int32_t kind, DWORD& flags)
{
    if (kind != kFormCommon) return false;
    SpoolerBlock buffer;
    DWORD count = 0;
    if (!database_->ListForms(buffer, count)) return false;
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data.get());
    for (DWORD i = 0; i < count; ++i) {
        if (forms[i].pName != nullptr && SameFormName(forms[i].pName, name)) {
            flags = forms[i].Flags;
            return true;
        }
    }
    return false;
}

bool CFormCommon::CanModify(const FormRecord& record, std::int32_t level)
{
    if (level != kFormAccessChange) return false;
    if (record.formFlags == FORM_BUILTIN) return false;
    if (record.formFlags != FORM_PRINTER) return true;
    return IsReservedName(record.formName);
}

std::string CFormCommon::MakeKeyword(std::int32_t number) { return "KVC_" + std::to_string(number); }

namespace {

// The features whose lists offer papers.
constexpr const char* kPaperLists[] = {"PaperSize",   "OutputPaperSize", "BookletOutputPaperSize",
                                       "SPPaperSize", "SPPaperSize2nd",  "wmPreviewPaperSize"};

// The wide text an option attribute answers; empty when it answers none.
std::u16string WideOptionAttribute(IDeviceModelMgr& manager, const char* feature, const std::string& option,
                                   const char* attribute)
{
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (manager.GetOptionAttribute(feature, option.c_str(), attribute, &type, &data, &size) != S_OK ||
        data == nullptr || type != kADT_UNICODE)
        return {};
    return WideAttributeText(data, size);
}

}  // namespace

bool IsPrinterPaperName(IDeviceModelMgr& manager, const std::u16string& name, std::int32_t kind)
{
    DWORD flags = 0;
    CForm* forms = CForm::GetInstance(&manager);
    // A form of the kind's own store of that name is that form, changed in
    // place; its caller asks before it replaces one.
    if (kind != kFormCommon && forms != nullptr && forms->FormNameExists(name, kFormCommon, flags)) return true;
    for (const char* feature : kPaperLists) {
        std::vector<std::string> options;
        if (FAILED(manager.EnumOptionsToVector(feature, options, 0))) continue;
        for (const std::string& option : options) {
            const std::optional<std::u16string> form = PaperFormName(manager, option, feature);
            DWORD type = 0, size = 0;
            const BYTE* data = nullptr;
            std::int32_t optionKind = -1;
            if (manager.GetOptionAttribute(feature, option.c_str(), "FormType", &type, &data, &size) == S_OK &&
                data != nullptr && size >= sizeof optionKind)
                std::memcpy(&optionKind, data, sizeof optionKind);
            if (form && optionKind == kind && *form == name) continue;
            // The keyword, the form, the names the lists show, and the
            // core's own name of its page size.
            const std::u16string names[] = {Utf8ToWide(option), form.value_or(u""),
                                            WideOptionAttribute(manager, feature, option, "DisplayName"),
                                            WideOptionAttribute(manager, feature, option, "DisplayNameBase"),
                                            WideOptionAttribute(manager, "PageSize", option, "DisplayName")};
            for (const std::u16string& shown : names)
                if (!shown.empty() && SameFormName(shown, name)) return true;
        }
    }
    return false;
}

bool IsOfferedFormSize(IDeviceModelMgr& manager, std::int32_t width, std::int32_t length, CustomSizeRange& range)
{
    return GetCustomSizeRange(manager, range) && range.Holds(width, length);
}

// --- The registry of the process.

CForm* CForm::GetInstance(IDeviceModelMgr* manager)
{
    CriticalSectionGuard guard(FormsLock());
    std::unique_ptr<CForm>& instance = Instances()[manager != nullptr ? manager->GetDeviceDescription() : nullptr];
    if (instance == nullptr) {
        instance = std::make_unique<CForm>();
        static const bool atExit = [] {
            std::atexit(&CForm::DestroyInstance);
            return true;
        }();
        (void)atExit;
    }
    instance->Initialize(manager);
    return instance.get();
}

void CForm::DestroyInstance()
{
    CriticalSectionGuard guard(FormsLock());
    // Moved out first: a registry's destructor takes the lock again.
    auto instances = std::move(Instances());
    Instances().clear();
    instances.clear();
}

CForm::~CForm()
{
    CriticalSectionGuard guard(FormsLock());
    sources_.clear();
}

CAbstractForm* CForm::FindSource(const FormRecord& record)
{
    for (const auto& source : sources_)
        if (source->IsKind(record)) return source.get();
    return nullptr;
}

CAbstractForm* CForm::SourceOfKind(std::int32_t kind)
{
    FormRecord probe;
    probe.kind = kind;
    return FindSource(probe);
}

bool CForm::AddForm(const FormRecord& record)
{
    CriticalSectionGuard guard(FormsLock());
    CAbstractForm* source = FindSource(record);
    return source != nullptr && source->Add(record);
}

bool CForm::ModifyForm(const FormRecord& record)
{
    CriticalSectionGuard guard(FormsLock());
    CAbstractForm* source = FindSource(record);
    return source != nullptr && source->Modify(record);
}

bool CForm::DeleteForm(const FormRecord& record)
{
    CriticalSectionGuard guard(FormsLock());
    CAbstractForm* source = FindSource(record);
    return source != nullptr && source->Delete(record);
}

bool CForm::ReloadForms()
{
    CriticalSectionGuard guard(FormsLock());
    for (const auto& source : sources_) source->Load();
    return true;
}

bool CForm::FindFormByName(std::u16string name, std::int32_t kind, FormRecord& record)
{
    CriticalSectionGuard guard(FormsLock());
    record.kind = kind;
    CAbstractForm* source = FindSource(record);
    return source != nullptr && source->FindByName(name, record);
}

bool CForm::FindFormByKeyword(std::string keyword, FormRecord& record)
{
    CriticalSectionGuard guard(FormsLock());
    for (const auto& source : sources_)
        if (source->FindByKeyword(keyword, record)) return true;
    return false;
}

bool CForm::GetForms(std::vector<FormRecord>& records, std::uint16_t kinds, bool others)
{
    CriticalSectionGuard guard(FormsLock());
    bool answer = false;
    if ((kinds & kFormsCommon) != 0) {
        if (CAbstractForm* common = SourceOfKind(kFormCommon)) answer = common->AppendRecords(records, others);
    }
    if ((kinds & kFormsLocal) != 0) {
        if (CAbstractForm* local = SourceOfKind(kFormLocal)) answer = local->AppendRecords(records, false);
    }
    return answer;
}

bool CForm::FormNameExists(const std::u16string& name, std::int32_t kind, DWORD& flags)
{
    CriticalSectionGuard guard(FormsLock());
    for (const auto& source : sources_)
        if (source->NameExists(name, kind, flags)) return true;
    return false;
}

bool CForm::CanModifyForm(const FormRecord& record, std::int32_t level)
{
    CriticalSectionGuard guard(FormsLock());
    CAbstractForm* source = FindSource(record);
    return source != nullptr && source->CanModify(record, level);
}

std::int32_t CForm::GetDatabaseAccess()
{
    CriticalSectionGuard guard(FormsLock());
    if (access_ == 0) access_ = ProbeDatabaseAccess();
    return access_;
}

DWORD CForm::GetLocalFormCount()
{
    std::vector<FormRecord> records;
    GetForms(records, kFormsLocal, false);
    return static_cast<DWORD>(records.size());
}

DWORD CForm::GetCommonFormCount()
{
    std::vector<FormRecord> records;
    GetForms(records, kFormsCommon, false);
    return static_cast<DWORD>(records.size());
}

std::int32_t CForm::GetMaxLocalForms(IDataMgr& data)
{
    std::string text;
    data.GetGlobalAttributeString("*MaxLocalForm:", text);
    // Read as atoi reads it: a missing key gives 0.
    return LeadingDecimal(text);
}

std::int32_t CForm::GetMaxCommonForms(IDataMgr& data)
{
    std::string text;
    data.GetGlobalAttributeString("*MaxCommonForm:", text);
    // Read as atoi reads it: a missing key gives 0.
    return LeadingDecimal(text);
}

bool CForm::Initialize(IDeviceModelMgr* manager)
{
    CriticalSectionGuard guard(FormsLock());
    std::u16string separator;
    HANDLE printer = nullptr;
    if (manager != nullptr) {
        manager->GetOptionW("DecimalComma", separator);
        printer = manager->GetPrinterHandle();
    }
    if (!sources_.empty()) {
        for (const auto& source : sources_) {
            source->SetPrinter(printer);
            source->SetDecimalSeparator(separator);
        }
        return true;
    }
    sources_.push_back(std::make_unique<CFormCommon>(printer, ReadMaximum(manager, "*MaxCommonForm:"), separator));
    sources_.push_back(std::make_unique<CFormLocal>(printer, ReadMaximum(manager, "*MaxLocalForm:"), separator));
    ReloadForms();
    return true;
}

// The forms database is the machine's, shared by every user and printer, so
// the probe writes nothing to it: it makes requests the spooler refuses
// whatever the user's rights and reads the right from the reason. An add
// under a name in use is refused as a duplicate only to a user who may add
// forms (else access is denied); a change of a name no form has is refused
// as an unknown form only to a user who may change forms.
std::int32_t CForm::ProbeDatabaseAccess()
{
    std::u16string name = u"FormForTryDBAccess";
    DWORD flags = 0;
    int candidate = 0;
    while (FormNameExists(name, kFormCommon, flags)) {
        // Every name up to the last candidate is taken: adding is as good as
        // impossible, and the name must not grow without end.
        if (candidate > kLastProbeCandidate) return kFormAccessNone;
        name += Utf8ToWide(std::to_string(candidate));
        ++candidate;
    }
    // A name in use for the add: the first form the spooler lists.
    std::vector<FormRecord> listed;
    if (!GetForms(listed, kFormsCommon, true) || listed.empty()) return kFormAccessNone;
    FormRecord record;
    record.kind = kFormCommon;
    record.formFlags = FORM_USER;
    record.width = 210000;
    record.length = 297000;
    record.imageableLeft = 0;
    record.imageableTop = 297000;
    record.imageableRight = 210000;
    record.imageableBottom = 0;
    record.formName = listed.front().formName;
    SetLastError(ERROR_SUCCESS);
    if (AddForm(record)) {
        // The listed form went away meanwhile and the add took its name:
        // the user may add; the form is taken back at once.
        DeleteForm(record);
    } else if (GetLastError() != ERROR_FILE_EXISTS) {
        return kFormAccessNone;
    }
    record.formName = name;
    record.width = 212000;
    record.length = 299000;
    SetLastError(ERROR_SUCCESS);
    if (ModifyForm(record)) return kFormAccessChange;  // not reached: the name is free
    return GetLastError() == ERROR_INVALID_FORM_NAME ? kFormAccessChange : kFormAccessAdd;
}

}  // namespace Kvpf
