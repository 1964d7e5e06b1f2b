/*
 * Lists the papers a printer offers, tells which one is in force and writes a newly selected one
 * into the settings and the public devmode. Papers of the device description, paired with spooler
 * forms, are kept in fixed_, and the common and local forms in custom_; listing, finding,
 * selecting and attribute answers work on these records. Selecting records the form's name and
 * kind, then writes the devmode fields through the core's model, and queries match the records
 * against both. Record sizes are in thousandths of a millimetre, a hundred times the devmode's
 * tenths. Answers point into the records or into members, so they last until the lists are
 * reloaded or the same member is filled again.
 */
#include "featurepaper.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "target.h"
#include "idevicemodelmgr.h"
#include "routines/queryroutines.h"
#include "support/convert.h"
#include "support/measure.h"
#include "support/oshelpers.h"
#include "win/littleendian.h"

namespace Kvpf {
namespace {

// A null on either side is unequal, even to another null, so a missing attribute name matches
// nothing.
bool Equals(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// These texts are stored as "SelectedFormType" and compared when it is read back, so changing one
// would orphan selections already saved. A kind outside the cases is named "Custom".
const char* KindName(std::int32_t kind)
{
    switch (kind) {
    case kFormFixed: return "Fixed";
    case kFormCommon: return "Common";
    case kFormLocal: return "Local";
    default: return "Custom";
    }
}

}  // namespace

// The answer points into `text`, which has to outlive the caller's use of it; GetOptionAttribute
// therefore passes a member. The size is in bytes and leaves out the terminating zero: "A4" gives
// 4.
HRESULT AnswerWideText(const std::u16string& text, DWORD* type, const BYTE** data, DWORD* size)
{
    if (type != nullptr) *type = kADT_UNICODE;
    if (data != nullptr) *data = reinterpret_cast<const BYTE*>(text.c_str());
    if (size != nullptr) *size = static_cast<DWORD>(2 * text.size());
    return S_OK;
}

std::u16string WideAttributeText(const BYTE* data, DWORD size)
{
    return data != nullptr ? win::LoadLe16Text({data, size}) : std::u16string();
}

// An option without a form name gives nullopt, which is different from an empty name: it compares
// unequal to every text in PaperOptionOfForm.
std::optional<std::u16string> PaperFormName(IDeviceModelMgr& manager, const std::string& option, const char* feature)
{
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (manager.GetOptionAttribute(feature, option.c_str(), "FormName", &type, &data, &size) != S_OK || data == nullptr)
        return std::nullopt;
    return WideAttributeText(data, size);
}

// The first option in listing order whose form name is exactly the same wins. An empty result
// means either no match or a list that could not be read.
std::string PaperOptionOfForm(IDeviceModelMgr& manager, const std::u16string& name, DWORD flags)
{
    std::vector<std::string> options;
    if (manager.EnumOptionsToVector("PaperSize", options, flags) != S_OK) return {};
    for (const std::string& option : options)
        if (PaperFormName(manager, option) == name) return option;
    return {};
}

bool GetCustomSizeRange(IDeviceModelMgr& manager, CustomSizeRange& range)
{
    // Filled in the order of the loops: greatest length, least length, greatest width, least
    // width. `range` is written after all four were read, so a failure leaves it untouched.
    std::int32_t values[4] = {};
    int i = 0;
    for (const char* feature : {"CustomPageLength", "CustomPageWidth"}) {
        for (const char* attribute : {"*MaxValue:", "*MinValue:"}) {
            std::vector<std::string> list;
            if (FAILED(manager.GetFeatureAttributeList(feature, attribute, list)) || list.empty()) return false;
            // Read as atoi reads it, like the description's other paper numbers.
            values[i++] = LeadingDecimal(list.front()) * 100;
        }
    }
    range.maxLength = values[0];
    range.minLength = values[1];
    range.maxWidth = values[2];
    range.minWidth = values[3];
    return true;
}

// --- The family's default.

HRESULT CFeature_PaperSize_Common::GetFeatureAttributeRaw(const char* attribute, DWORD* type, const BYTE** data,
                                                          DWORD* size)
{
    // The default is answered from the user's measuring system, whatever the description says. The
    // size includes the terminating zero, so "A4" gives 3 and "Letter" 7; both are literals and
    // stay valid.
    if (Equals(attribute, "DefaultOption")) {
        const char* paper = GetLocaleDefaultPaper();
        if (type != nullptr) *type = kADT_ASCII;
        if (data != nullptr) *data = reinterpret_cast<const BYTE*>(paper);
        if (size != nullptr) *size = static_cast<DWORD>(std::strlen(paper) + 1);
        return S_OK;
    }
    return CFeature_PlugIn::GetFeatureAttributeRaw(attribute, type, data, size);
}

// The paper a new devmode starts with: the core driver picks Letter for a
// user who measures in U.S. units and A4 otherwise, and the family's default
// is that paper, so that the printer's default settings (the "Standard"
// favorite, a setting put back to its default) are the ones a new devmode
// holds.
const char* CFeature_PaperSize_Common::GetLocaleDefaultPaper() { return IsUsMeasure() ? "Letter" : "A4"; }

// --- Unit conversions.

void CFeature_PaperSize::ExchangeTopAndBottom(FormRecord& entry)
{
    // The two values just trade places; neither is recomputed against the paper's length, so a
    // second call undoes the first.
    std::swap(entry.imageableTop, entry.imageableBottom);
}

// `scale` is the number of units in a millimetre and must not be zero. The value is brought to
// tenths of a millimetre, then to tenths of a point, so that adding 5 rounds to the nearest point.
// 297000 at scale 1000 gives 2970, then 8418, and so 842 rounded or 841 cut off. The sign is put
// back at the end, so negative values round by magnitude.
std::int32_t CFeature_PaperSize::ToPoints(std::int32_t value, std::int32_t scale, bool round)
{
    const std::int64_t v = static_cast<std::int64_t>(value) * 10 / scale;
    std::int64_t t = (v < 0 ? -v : v) * 720 / 254;
    if (round) t += 5;
    t /= 10;
    return static_cast<std::int32_t>(v < 0 ? -t : t);
}

// The way back goes through hundredths of a millimetre: 842 points give 29703, rounded 2970
// tenths, and 297000 at scale 1000. Whole points are coarser than the records: 210000 becomes 595
// points, which come back as 209900.
std::int32_t CFeature_PaperSize::FromPoints(std::int32_t points, std::int32_t scale, bool round)
{
    std::int64_t t = (points < 0 ? -static_cast<std::int64_t>(points) : points) * 2540 / 72;
    if (round) t += 5;
    t /= 10;
    const std::int64_t r = points < 0 ? -t : t;
    return static_cast<std::int32_t>(r * scale / 10);
}

// --- Public devmode fields.

bool CFeature_PaperSize::ReadPublicField(const DEVMODEW* devmode, DWORD size, const char* field, std::string& value)
{
    // True means that `value` was filled; on any failure it keeps what it had. A null devmode asks
    // the model for its current setting.
    CDeviceModel* model = PublicModel();
    if (model == nullptr) return false;
    const char* text = nullptr;
    const HRESULT hr =
        devmode != nullptr ? model->GetOptionFromDevmode(devmode, size, field, &text) : model->GetOption(field, &text);
    if (hr != S_OK || text == nullptr) return false;
    value = text;
    return true;
}

HRESULT CFeature_PaperSize::WritePublicField(const char* field, const std::string& value)
{
    CDeviceModel* model = PublicModel();
    if (model == nullptr) return E_FAIL;
    // The model takes numbers as text too, so callers pass decimal digits. The pair points at the
    // caller's strings, which live through the call.
    PRINT_FEATURE_OPTION pair{field, value.c_str()};
    DWORD status = 0;
    return model->SetOptionPair(&pair, &status);
}

// Zero means that no paper number could be read; the ids given to the fixed papers start at 1.
std::int32_t CFeature_PaperSize::GetDevmodePaperSize(const DEVMODEW* devmode, DWORD size)
{
    std::string value;
    // Read as atoi reads it, as every reader of the devmode's paper number does.
    return ReadPublicField(devmode, size, "dmPaperSize", value) ? LeadingDecimal(value) : 0;
}

HRESULT CFeature_PaperSize::GetDevmodePaperLength(const DEVMODEW* devmode, DWORD size, std::int32_t& length)
{
    std::string value;
    // Unlike the paper number, a text that is no whole number is a failure here, not a zero. The
    // length is in the devmode's tenths of a millimetre.
    if (!ReadPublicField(devmode, size, "PaperLength", value) || !ParseWholeNumber(value, length)) return E_FAIL;
    return S_OK;
}

HRESULT CFeature_PaperSize::GetDevmodePaperWidth(const DEVMODEW* devmode, DWORD size, std::int32_t& width)
{
    std::string value;
    if (!ReadPublicField(devmode, size, "PaperWidth", value) || !ParseWholeNumber(value, width)) return E_FAIL;
    return S_OK;
}

HRESULT CFeature_PaperSize::GetDevmodeFormName(std::u16string& name)
{
    // Cleared first, so a failure leaves no earlier name behind. A null text is a success with an
    // empty name, and a longer name is cut to 255 characters.
    name.clear();
    CDeviceModel* model = PublicModel();
    if (model == nullptr) return E_FAIL;
    const char* text = nullptr;
    if (model->GetOption("dmFormName", &text) != S_OK) return E_FAIL;
    if (text == nullptr) return S_OK;
    name = Utf8ToWide(text);
    if (name.size() > 255) name.resize(255);
    return S_OK;
}

bool CFeature_PaperSize::GetDevmodePaperDimension(std::int32_t& width, std::int32_t& length)
{
    std::int32_t l = 0, w = 0;
    if (PublicModel() == nullptr || FAILED(GetDevmodePaperLength(nullptr, 0, l)) ||
        FAILED(GetDevmodePaperWidth(nullptr, 0, w)))
        return false;
    // From tenths to thousandths of a millimetre: 2970 becomes 297000. Both results are written
    // together, after both fields were read.
    width = w * 100;
    length = l * 100;
    return true;
}

bool CFeature_PaperSize::GetCustomPageSize(std::int32_t& width, std::int32_t& length)
{
    std::int32_t w = 0, l = 0;
    if (FAILED(Manager()->GetOptionInt("CustomPageWidth", w)) || FAILED(Manager()->GetOptionInt("CustomPageLength", l)))
        return false;
    width = w * 100;
    length = l * 100;
    return true;
}

bool CFeature_PaperSize::ReadCustomSize()
{
    // With an initialize mode other than zero the size comes from the plug-in's own custom page
    // settings, otherwise from the public devmode's length and width.
    return Manager()->GetInitializeMode() != 0 ? GetCustomPageSize(customWidth_, customLength_)
                                               : GetDevmodePaperDimension(customWidth_, customLength_);
}

// The size is read first, and a size that cannot be read leaves the margins alone.
bool CFeature_PaperSize::UpdateCustomSize() { return ReadCustomSize() && ReadCustomMargins(); }

HRESULT CFeature_PaperSize::UpdateDevmodeFields(DWORD mask, bool set)
{
    std::string value;
    // The field mask is read, changed and written back, so that bits outside `mask` survive.
    // Setting 12 in a mask of 2 gives 14; clearing 2 from that gives 12.
    if (!ReadPublicField(nullptr, 0, "DMFields", value)) return E_FAIL;
    // Read as atoi reads it: the field bits are kept even beside a stray character.
    auto fields = static_cast<DWORD>(LeadingDecimal(value));
    fields = set ? (fields | mask) : (fields & ~mask);
    return WritePublicField("DMFields", std::to_string(fields));
}

HRESULT CFeature_PaperSize::SetDevmodeCustomSize(std::int32_t width, std::int32_t length, DWORD* /*status*/)
{
    // Without the public devmode the size lands nowhere: that is a failure,
    // not a selection made.
    if (PublicModel() == nullptr) return E_FAIL;
    // The user paper number says that the size itself counts. Length and width are written in
    // tenths of a millimetre, 297000 as 2970, and a remainder below 100 is dropped.
    WritePublicField("dmPaperSize", std::to_string(kUserPaperId));
    WritePublicField("PaperLength", std::to_string(length / 100));
    WritePublicField("PaperWidth", std::to_string(width / 100));
    // The size fields now count and the form name no longer does; otherwise a name left from an
    // earlier form would still speak for this paper.
    UpdateDevmodeFields(kDmPaperFields, true);
    UpdateDevmodeFields(kDmFormName, false);
    return S_OK;
}

HRESULT CFeature_PaperSize::SetDevmodeFixedPaper(const FormRecord& entry)
{
    if (PublicModel() == nullptr) return E_FAIL;
    // With this number already in the devmode nothing is written, neither the name nor the sizes.
    if (GetDevmodePaperSize(nullptr, 0) == entry.id) return S_OK;
    // A form chosen before wrote these fields itself, not through the
    // core's page size: the core, already on this paper, sees no change to
    // follow, and the fields would keep the earlier form for the job.
    WritePublicField("dmPaperSize", std::to_string(entry.id));
    // Read back by GetDevmodeFormName as UTF-8.
    WritePublicField("dmFormName", WideToUtf8(entry.formName));
    WritePublicField("PaperLength", std::to_string(TenthsOfMillimetre(entry.length)));
    WritePublicField("PaperWidth", std::to_string(TenthsOfMillimetre(entry.width)));
    // The length and width just written are marked as not counting: in a devmode they take
    // precedence over the paper number, which has to decide here.
    UpdateDevmodeFields(DM_PAPERSIZE | kDmFormName, true);
    return UpdateDevmodeFields(DM_PAPERLENGTH | DM_PAPERWIDTH, false);
}

// --- Description and settings answers.

std::int32_t CFeature_PaperSize::GetDmPaperSizeOfOption(const char* option)
{
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (FAILED(CFeature_PlugIn::GetOptionAttribute(option, "*dmPaperSize:", &type, &data, &size)) || data == nullptr)
        return 0;
    // Read as atoi reads it: the description's paper numbers are their leading digits.
    return LeadingDecimal(AttributeText(data, size));
}

DWORD CFeature_PaperSize::FindFormIndex(const char* option, const FORM_INFO_1W* forms, DWORD count)
{
    // Only a positive number pins an option to a spooler position.
    const std::int32_t pinned = GetDmPaperSizeOfOption(option);
    // A pinned number is one-based, so 9 gives index 8. It is not checked against `count` here;
    // the caller compares the index before using it.
    if (pinned > 0) return static_cast<DWORD>(pinned - 1);
    std::u16string name;
    // `count` is the answer for "not found", here and at the end.
    if (!GetOptionFormName(option, name)) return count;
    auto same = [&](DWORD i) { return forms[i].pName != nullptr && SameFormName(forms[i].pName, name); };
    // Positions from 118 on are searched before the first 118, so of two forms with the same name
    // at 8 and 130 the one at 130 is taken.
    for (DWORD i = 118; i < count; ++i)
        if (same(i)) return i;
    for (DWORD i = 0; i < count && i < 118; ++i)
        if (same(i)) return i;
    return count;
}

std::u16string CFeature_PaperSize::GetSelectedFormName(const DEVMODEW* devmode, DWORD size)
{
    const char* value = nullptr;
    const HRESULT hr = devmode != nullptr ? Manager()->GetOptionFromDevmode(devmode, size, "SelectedFormName", &value)
                                          : Manager()->GetOption("SelectedFormName", &value);
    if (FAILED(hr) || value == nullptr) return {};
    return Utf8ToWide(value);
}

bool CFeature_PaperSize::IsSelectedFormLocal()
{
    // The kind tells a local form from another form of the same name when FindEntryBySelectedForm
    // looks the name up.
    return GetSelectedFormKind(nullptr, 0) == KindName(kFormLocal);
}

FormRecord* CFeature_PaperSize::FindEntryBySelectedForm(const DEVMODEW* devmode, DWORD size)
{
    const std::u16string name = GetSelectedFormName(devmode, size);
    // An empty name is no selection; searching for it could hit a record that has no form name.
    if (name.empty()) return nullptr;
    return FindEntryByFormName(name, IsSelectedFormLocal());
}

std::string CFeature_PaperSize::GetSelectedFormKind(const DEVMODEW* devmode, DWORD size)
{
    const char* kind = nullptr;
    const HRESULT hr = devmode != nullptr ? Manager()->GetOptionFromDevmode(devmode, size, "SelectedFormType", &kind)
                                          : Manager()->GetOption("SelectedFormType", &kind);
    // An unreadable kind becomes an empty text, which equals none of the kind names.
    return SUCCEEDED(hr) && kind != nullptr ? kind : "";
}

FormRecord* CFeature_PaperSize::FindFormSelection(const DEVMODEW* devmode, DWORD size, const std::string& kind)
{
    const bool local = kind == KindName(kFormLocal);
    // Only common and local forms are looked up by their recorded name here; for the other kinds
    // the caller goes on with its own tests.
    if (!local && kind != KindName(kFormCommon)) return nullptr;
    const std::u16string name = GetSelectedFormName(devmode, size);
    if (name.empty()) return nullptr;
    LoadCustomEntries(false);
    // The first record of that name and kind decides. If the devmode's paper no longer fits it,
    // for instance after an application changed the paper, the recorded selection is out of date
    // and is not used.
    for (FormRecord& entry : custom_)
        if (entry.formName == name && entry.kind == (local ? kFormLocal : kFormCommon))
            return MatchesDevmodePaper(devmode, size, entry) ? &entry : nullptr;
    return nullptr;
}

FormRecord* CFeature_PaperSize::FindFormOfDevmode(const DEVMODEW* devmode, DWORD size)
{
    const std::string kind = GetSelectedFormKind(devmode, size);
    FormRecord* selected = FindFormSelection(devmode, size, kind);
    // A recorded form that still fits the devmode goes before any guess from the number or size.
    if (selected != nullptr) return selected;
    // A common form the devmode names by its number, which no paper size
    // of the core has as its own; a size of the user's own that is a local
    // form's, unless the custom size was chosen at that size (an
    // application's size is read as the sheet reads it: the first local
    // form of the size).
    BuildFixedEntries();
    // A paper of the description fits, so the answer is null, and QueryOptionFromDevmode leaves it
    // to the core.
    for (const FormRecord& entry : fixed_)
        if (entry.kind == kFormFixed && MatchesDevmodePaper(devmode, size, entry)) return nullptr;
    // The user may have typed a size that happens to equal a local form's. With the custom size
    // recorded as the choice, local forms are passed over so that it is not reported as such a
    // form.
    const bool customChosen = kind == KindName(kFormCustom);
    LoadCustomEntries(false);
    for (FormRecord& entry : custom_)
        if ((entry.kind == kFormCommon || (entry.kind == kFormLocal && !customChosen)) &&
            MatchesDevmodePaper(devmode, size, entry))
            return &entry;
    return nullptr;
}

HRESULT CFeature_PaperSize::QueryOptionFromDevmodeBase(const DEVMODEW* devmode, DWORD size, const char** option)
{
    return CFeature_PlugIn::QueryOptionFromDevmode(devmode, size, option);
}

bool CFeature_PaperSize::IsOversizedPaperHidden()
{
    std::string value;
    // A setting that cannot be read counts as not hidden.
    return SUCCEEDED(Manager()->GetOptionA("DisplayOversizedPaper", value)) && value == "Off";
}

// These three leave the record as it is and report success. GetOptionAttribute calls them before
// the user's margins are applied, so here the area stays the one the record already has.
bool CFeature_PaperSize::FillFormImageableArea(FormRecord&) { return true; }
bool CFeature_PaperSize::FillFixedImageableArea(FormRecord&) { return true; }
bool CFeature_PaperSize::ApplyMarginsSetting(FormRecord&) { return true; }

// The margins the user set for the paper (both forms): the printable area
// the plug-in answers, which the PostScript job also clips its pages to.
std::string CFeature_PaperSize::FindMarginsEntry(const FormRecord& entry)
{
    // Returns the prefix of the settings to read, such as "MarginsEntry3", to which the caller
    // adds "_Left" and the other sides.
    std::string perPaper;
    if (SUCCEEDED(Manager()->GetOptionA("SpecifyMarginsPaperSize", perPaper)) && perPaper == "On") {
        for (int n = 1; n <= 99; ++n) {
            const std::string name = "MarginsEntry" + std::to_string(n);
            std::string paper;
            // The numbering has to run without gaps, because the first missing entry ends the
            // search. A paper without an entry of its own uses the common "Margins".
            if (FAILED(Manager()->GetOptionA(name + "_PaperSize", paper))) break;
            if (paper == entry.keyword) return name;
        }
    }
    return "Margins";
}

bool CFeature_PaperSize::ApplySpecifiedMargins(FormRecord& entry)
{
    std::string specified;
    if (FAILED(Manager()->GetOptionA("SpecifyMargins", specified))) return false;
    // With the setting off the area is left alone, and that is a success.
    if (specified != "On") return true;
    const std::string name = FindMarginsEntry(entry);
    // A side that cannot be read counts as no margin.
    std::int32_t left = 0, right = 0, top = 0, bottom = 0;
    Manager()->GetOptionInt(name + "_Left", left);
    Manager()->GetOptionInt(name + "_Right", right);
    Manager()->GetOptionInt(name + "_Top", top);
    Manager()->GetOptionInt(name + "_Bottom", bottom);
    // The settings are in tenths of a millimetre, and the vertical positions count from the bottom
    // edge. On a sheet of 210000 by 297000 with 50 on each side this gives left 5000, top 292000,
    // right 205000 and bottom 5000.
    entry.imageableLeft = left * 100;
    entry.imageableTop = entry.length - top * 100;
    entry.imageableRight = entry.width - right * 100;
    entry.imageableBottom = bottom * 100;
    return true;
}

// --- The lists.

void CFeature_PaperSize::BuildFixedEntries()
{
    // Built once. Each early return below leaves the list empty, so the next call tries again;
    // once it is filled, pointers to its records stay valid.
    if (!fixed_.empty()) return;
    const char* const* options = nullptr;
    DWORD optionCount = 0;
    if (FAILED(LoadOptionList(&options, &optionCount, 0)) || options == nullptr) return;
    // Copies: the core's answers may move while the entries are made.
    std::vector<std::string> keywords(options, options + optionCount);

    CFormDBAccess database(Manager()->GetPrinterHandle());
    SpoolerBlock buffer;
    DWORD count = 0;
    if (!database.ListForms(buffer, count)) return;
    // The forms lie inside `buffer`, which therefore has to live until the loop is done.
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data.get());

    std::vector<FormRecord> made;
    for (const std::string& keyword : keywords) {
        const DWORD index = FindFormIndex(keyword.c_str(), forms, count);
        FormRecord entry;
        // An index equal to `count` or beyond means that the spooler has no such form, be it an
        // unknown name or a pinned number that is too high.
        if (index < count) {
            FormInfoToRecord(forms[index], entry);
            // The id is the one-based position in the spooler's list, the counterpart of the
            // subtraction in FindFormIndex, and it is compared with the devmode's paper number.
            entry.id = static_cast<std::int32_t>(index + 1);
            entry.kind = kFormFixed;
            entry.keyword = keyword;
            entry.formFlags = 0;
            std::int32_t width = 0, length = 0;
            // The option's own dimensions replace those of the spooler's form; if they cannot be
            // read, the form's stay.
            if (SUCCEEDED(GetPaperDimensionOfOption(keyword.c_str(), width, length))) {
                entry.width = width;
                entry.length = length;
            }
        } else if (keyword == "SpecifySize") {
            // The custom size needs no spooler form: it gets the custom paper id, and a form name
            // if the option has one.
            std::u16string name;
            if (GetOptionFormName("SpecifySize", name)) entry.formName = name;
            entry.id = GetCustomPaperId();
            entry.kind = kFormCustom;
            entry.keyword = keyword;
        } else {
            // An option with neither a form nor the custom size's keyword is left out, so it can
            // be neither listed nor selected.
            continue;
        }
        made.push_back(std::move(entry));
    }
    // The list is put in place in one step, so the calls made during the loop do not meet a
    // half-filled fixed_.
    fixed_ = std::move(made);
}

void CFeature_PaperSize::LoadCustomEntries(bool force)
{
    // `force` reads the forms again even if some are loaded. That clears the list, so pointers to
    // records of custom_ and to their keywords taken before are no longer valid.
    if (!custom_.empty() && !force) return;
    custom_.clear();
    CForm* forms = CForm::GetInstance(Manager());
    forms->GetForms(custom_, kFormsCommon | kFormsLocal, false);
    if (!Manager()->IsDevmodeEmulationEnabled()) return;
    std::vector<FormRecord> others;
    forms->GetForms(others, kFormsCommon, true);
    // While emulation is on, a further group of common forms is merged in. One that has the name
    // of a fixed paper adds no second record but gives that paper its display name; the rest are
    // appended.
    for (FormRecord& record : others) {
        FormRecord* fixed = nullptr;
        for (FormRecord& entry : fixed_)
            if (entry.formName == record.formName) {
                fixed = &entry;
                break;
            }
        if (fixed == nullptr)
            custom_.push_back(record);
        else
            fixed->displayName = record.displayName;
    }
}

bool CFeature_PaperSize::IsAmongOtherForms(const FormRecord& entry, const std::vector<FormRecord>& others) const
{
    // EnumOptions uses this to split the common forms in custom_ into two groups, so that a form
    // is listed in one of them and not in both.
    for (const FormRecord& other : others)
        if (IsSameCustomFormRecord(entry, other)) return true;
    return false;
}

HRESULT CFeature_PaperSize::EnumOptions(const char* const** options, DWORD* count, DWORD flags)
{
    if (options == nullptr || count == nullptr) return E_INVALIDARG;
    // Zero asks for the default listing: the five lowest flag bits together with the paper in
    // force.
    if (flags == 0) flags = 31 | kPaperInForce;
    BuildFixedEntries();
    // Read afresh, so that forms added or deleted since the last listing are taken into account.
    // It has to come before any pointer into the lists is collected.
    LoadCustomEntries(true);
    options_.clear();
    // The paper in force, listed even where the list would leave it out:
    // the sheet, `options` and the device data model then show the paper
    // the job prints. Copied: the answer points into the lists.
    std::string inForce;
    if ((flags & kPaperInForce) != 0) {
        const char* current = nullptr;
        if (SUCCEEDED(QueryOption(&current)) && current != nullptr) inForce = current;
    }

    bool hideMacro = (flags & kPaperNoHideMacro) == 0;
    if ((flags & kPaperFixed) != 0) {
        bool addFixed = true;
        std::vector<std::string> cannotOutput;
        // The macro is evaluated only while oversized papers are hidden. If that fails, it is not
        // known which papers to leave out, so no fixed paper is listed and the hide macro is
        // skipped.
        if (IsOversizedPaperHidden() &&
            !EvaluateCstExpression(Manager()->GetDeviceDescription(), Manager(), "@CM_PaperSize_Fixed_CannotOutput",
                                   "PaperSize", cannotOutput)) {
            addFixed = false;
            hideMacro = false;
        }
        if (addFixed) {
            for (const FormRecord& entry : fixed_) {
                if (entry.kind != kFormFixed) continue;
                bool hidden = false;
                for (const std::string& name : cannotOutput) hidden = hidden || name == entry.keyword;
                // A paper that cannot be output is still listed when it is the one in force.
                if (!hidden || entry.keyword == inForce) options_.push_back(entry.keyword.c_str());
            }
        }
        // Run before the forms are added, so that the macro works on the fixed papers alone.
        if (hideMacro) EvaluateMacroOption(GetKeyword(), options_);
    }

    std::string displayUserSize;
    // A setting that cannot be read counts as off, and common forms are then left out except the
    // one in force.
    const bool showCommon =
        SUCCEEDED(Manager()->GetOptionA("pfsst_DisplayUserSize", displayUserSize)) && displayUserSize == "On";
    const bool emulation = Manager()->IsDevmodeEmulationEnabled();
    std::vector<FormRecord> others;
    if (emulation) CForm::GetInstance(Manager())->GetForms(others, kFormsCommon, true);
    CustomSizeRange range;
    const bool haveRange = GetCustomSizeRange(*Manager(), range);
    // Common forms while they are not shown: the one in force alone.
    auto addCustom = [&](std::int32_t kind, bool among, bool onlyInForce) {
        // Without the printer's size limits it cannot be told which forms fit, so no form is
        // listed.
        if (!haveRange) return;
        for (const FormRecord& entry : custom_) {
            if (entry.kind != kind || !range.Holds(entry.width, entry.length)) continue;
            // `among` picks the group: common forms that belong to the emulation's forms, or those
            // that do not. Without emulation `others` is empty, and each common form falls into
            // the second group.
            if (kind == kFormCommon && IsAmongOtherForms(entry, others) != among) continue;
            if (onlyInForce && entry.keyword != inForce) continue;
            options_.push_back(entry.keyword.c_str());
        }
    };
    // The order of these steps is the order of the list: fixed papers, common forms, local forms,
    // the custom size, and the emulation's forms last.
    if ((flags & kPaperCommonForms) != 0) addCustom(kFormCommon, false, !showCommon);
    if ((flags & kPaperLocalForms) != 0) addCustom(kFormLocal, false, false);
    if ((flags & kPaperSpecifySize) != 0) {
        for (const FormRecord& entry : fixed_)
            if (entry.kind == kFormCustom) {
                options_.push_back(entry.keyword.c_str());
                break;
            }
    }
    if ((flags & kPaperOtherForms) != 0 && emulation) addCustom(kFormCommon, true, !showCommon);

    *options = options_.data();
    *count = static_cast<DWORD>(options_.size());
    // The caller gets pointers into options_ and the records' keywords. The next listing refills
    // both options_ and custom_, so the texts have to be copied to be kept longer.
    return S_OK;
}

// --- Finding entries.

FormRecord* CFeature_PaperSize::FindEntry(const char* keyword)
{
    // Fixed papers go first, so a keyword found in both lists means the fixed one, and the forms
    // are not loaded unless they are needed.
    if (keyword == nullptr) return nullptr;
    BuildFixedEntries();
    for (FormRecord& entry : fixed_)
        if (entry.keyword == keyword) return &entry;
    LoadCustomEntries(false);
    for (FormRecord& entry : custom_)
        if (entry.keyword == keyword) return &entry;
    return nullptr;
}

FormRecord* CFeature_PaperSize::FindEntryByFormName(const std::u16string& name, bool local)
{
    if (!local) {
        BuildFixedEntries();
        for (FormRecord& entry : fixed_)
            if (entry.formName == name) return &entry;
    }
    LoadCustomEntries(false);
    // Records with the user paper number are taken as local and the others as not local; a form of
    // the wrong sort is passed over even if the name is the same.
    for (FormRecord& entry : custom_)
        if (entry.formName == name && (entry.id == kUserPaperId) == local) return &entry;
    return nullptr;
}

bool CFeature_PaperSize::MatchesDevmodePaper(const DEVMODEW* devmode, DWORD size, const FormRecord& entry)
{
    // Without its bit in the devmode's field mask the paper number does not count, and no record
    // matches.
    if (!GetDmFields(devmode, size, DM_PAPERSIZE)) return false;
    const std::int32_t paper = GetDevmodePaperSize(devmode, size);
    if (paper != entry.id) return false;
    // A number other than the custom and the user one identifies the paper by itself. Those two
    // can stand for many sizes, so the size is compared as well.
    if (paper != GetCustomPaperId() && paper != kUserPaperId) return true;
    // The custom size fits whatever the dimensions are, which is why FindEntryByDevmode tries it
    // last.
    if (entry.kind == kFormCustom) return true;
    std::int32_t length = 0, width = 0;
    if (FAILED(GetDevmodePaperLength(devmode, size, length)) || FAILED(GetDevmodePaperWidth(devmode, size, width)))
        return true;
    // Compared in tenths of a millimetre: a record of 297049 still matches a devmode length of
    // 2970.
    return static_cast<std::uint32_t>(entry.length) / 100 == static_cast<std::uint32_t>(length) &&
           static_cast<std::uint32_t>(entry.width) / 100 == static_cast<std::uint32_t>(width);
}

FormRecord* CFeature_PaperSize::FindEntryByDevmode(const DEVMODEW* devmode, DWORD size)
{
    // Fixed papers first, then forms, then the custom size. Tried earlier, the custom size would
    // hide a form that has the same number and a known size.
    BuildFixedEntries();
    for (FormRecord& entry : fixed_)
        if (entry.kind != kFormCustom && MatchesDevmodePaper(devmode, size, entry)) return &entry;
    LoadCustomEntries(false);
    for (FormRecord& entry : custom_)
        if (MatchesDevmodePaper(devmode, size, entry)) return &entry;
    for (FormRecord& entry : fixed_)
        if (entry.kind == kFormCustom && MatchesDevmodePaper(devmode, size, entry)) return &entry;
    return nullptr;
}

HRESULT CFeature_PaperSize::QueryOption(const char** option) { return QueryOptionFromDevmode(nullptr, 0, option); }

HRESULT CFeature_PaperSize::QueryOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char** option)
{
    const std::int32_t context = Manager()->GetContextKind();
    if (context == kInvokedPrinterProperties || context == kInvokedUnknown) {
        // The core's page size cannot tell a form from the paper it prints
        // it on (a form on the custom size's road, a form of a paper's
        // size): a form the devmode's paper is, chosen by its name (a local
        // form's keyword is its place among the user's local forms, which
        // deleting an earlier form moves) or named by its number, is the
        // option.
        FormRecord* form = FindFormOfDevmode(devmode, size);
        if (form == nullptr) return QueryOptionFromDevmodeBase(devmode, size, option);
        if (option != nullptr) *option = form->keyword.c_str();
        return S_OK;
    }
    FormRecord* entry = nullptr;
    // A devmode that was passed in speaks for itself. Before a selection was stored through this
    // feature, the devmode an application brought does as well. Otherwise the recorded form name
    // goes first and the devmode is the fallback.
    if (devmode != nullptr || (!stored_ && (context == kInvokedApplication || context == kInvokedWithoutParameters))) {
        entry = FindEntryByDevmode(devmode, size);
    } else {
        entry = FindEntryBySelectedForm(nullptr, 0);
        if (entry == nullptr) entry = FindEntryByDevmode(nullptr, 0);
    }
    // A paper that neither list knows is left to the core's answer.
    if (entry == nullptr) return QueryOptionFromDevmodeBase(devmode, size, option);
    if (option != nullptr) *option = entry->keyword.c_str();
    return S_OK;
}

// --- Selecting.

HRESULT CFeature_PaperSize::StoreSelectedForm(const std::u16string& name, std::int32_t kind)
{
    HRESULT hr = Manager()->SetOptionW("SelectedFormName", name);
    // If the name is refused, the kind is not written, so the new kind is not set beside the old
    // name.
    if (FAILED(hr)) return hr;
    return Manager()->SetOptionA("SelectedFormType", KindName(kind));
}

HRESULT CFeature_PaperSize::SelectEntry(const FormRecord& entry, DWORD* status, DEVMODEW* devmode, DWORD size,
                                        BOOL resolve, const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                        bool apply)
{
    // Copies: recording the form may rebuild the lists.
    const FormRecord selected = entry;
    // The form is recorded before the paper is written, since number and size alone may not tell
    // one form from another later on.
    StoreSelectedForm(selected.formName, selected.kind);
    HRESULT hr = E_FAIL;
    switch (selected.kind) {
    case kFormFixed:
        // Fixed papers go through the core as its own option. ApplyOptions passes the caller's
        // pairs on to it, StoreOption just the keyword.
        hr = apply ? CFeature_PlugIn::ApplyOptions(devmode, size, resolve, pairs, count, written, status)
                   : CFeature_PlugIn::StoreOption(selected.keyword.c_str(), status);
        // The devmode follows only after the core accepted the paper.
        if (hr == S_OK) SetDevmodeFixedPaper(selected);
        break;
    case kFormCustom: {
        std::int32_t width = 0, length = 0;
        if (FAILED(Manager()->GetOptionInt("CustomPageWidth", width)) ||
            FAILED(Manager()->GetOptionInt("CustomPageLength", length)))
            return E_FAIL;
        // The custom page settings are in tenths of a millimetre, the sizes passed on in
        // thousandths.
        hr = ApplyCustomSize(width * 100, length * 100, status);
        break;
    }
    case kFormCommon:
        // A common form is named by its number alone, so the bits for length, width and form name
        // are cleared; left set, they would let an earlier paper's values count.
        hr = Manager()->SetOptionInt("dmPaperSize", selected.id);
        UpdateDevmodeFields(DM_PAPERLENGTH | DM_PAPERWIDTH | kDmFormName, false);
        break;
    case kFormLocal:
        // A local form has no number of its own, so it goes into the devmode as a user size.
        hr = SetDevmodeCustomSize(selected.width, selected.length, status);
        break;
    default:
        break;
    }
    // From now on QueryOption looks for the recorded form first, in an application's context too.
    if (hr == S_OK) stored_ = true;
    return hr;
}

HRESULT CFeature_PaperSize::StoreOption(const char* option, DWORD* status)
{
    FormRecord* entry = FindEntry(option);
    // A keyword in neither list fails before anything is written.
    if (entry == nullptr) return E_FAIL;
    return SelectEntry(*entry, status, nullptr, 0, FALSE, nullptr, 0, nullptr, false);
}

HRESULT CFeature_PaperSize::ApplyOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                         const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                         DWORD* status)
{
    if (pairs == nullptr || count == 0) return E_FAIL;
    // The first pair chooses the record; the whole array is handed on only for a fixed paper.
    FormRecord* entry = FindEntry(pairs[0].pszOption);
    if (entry == nullptr) return E_FAIL;
    return SelectEntry(*entry, status, devmode, size, resolveConflicts, pairs, count, written, true);
}

// --- Attributes.

HRESULT CFeature_PaperSize::GetOptionAttribute(const char* option, const char* attribute, DWORD* type,
                                               const BYTE** data, DWORD* size)
{
    static const char* const kOwn[] = {"DisplayName", "DisplayNameBase", "PaperDimension", "ImageableArea",
                                       "FormID",      "FormType",        "FormName"};
    bool own = false;
    for (const char* name : kOwn) own = own || Equals(attribute, name);
    // Attributes not in the list above are answered by the base class, for forms as well as for
    // papers.
    if (!own) return CFeature_PlugIn::GetOptionAttribute(option, attribute, type, data, size);

    FormRecord* entry = FindEntry(option);
    if (entry == nullptr) return E_FAIL;
    const std::string name = attribute;
    const bool specifySize = Equals(option, "SpecifySize");
    // Under emulation fixed papers and common forms are shown by their form name;
    // "DisplayNameBase" still gives the usual name.
    if (name == "DisplayName" && Manager()->IsDevmodeEmulationEnabled() &&
        (entry->kind == kFormFixed || entry->kind == kFormCommon)) {
        answerText_ = entry->formName;
        return AnswerWideText(answerText_, type, data, size);
    }
    if (name == "DisplayName" || name == "DisplayNameBase") {
        // The base class is asked for "DisplayName" in both cases, as the "Base" variant is a name
        // this method answers itself.
        if (entry->kind == kFormFixed || entry->kind == kFormCustom)
            return CFeature_PlugIn::GetOptionAttribute(option, "DisplayName", type, data, size);
        answerText_ = entry->displayName;
        return AnswerWideText(answerText_, type, data, size);
    }
    if (name == "PaperDimension") {
        if (specifySize) {
            // The custom size can change between two questions, so it is read again each time and
            // not taken from the record.
            if (!UpdateCustomSize()) return E_FAIL;
            answerSize_[0] = customWidth_;
            answerSize_[1] = customLength_;
        } else {
            answerSize_[0] = entry->width;
            answerSize_[1] = entry->length;
        }
        if (type != nullptr) *type = kADT_SIZE;
        if (data != nullptr) *data = reinterpret_cast<const BYTE*>(answerSize_);
        if (size != nullptr) *size = 8;
        return S_OK;
    }
    if (name == "ImageableArea") {
        if (specifySize) {
            if (!UpdateCustomSize()) return E_FAIL;
            std::copy(customArea_, customArea_ + 4, answerRect_);
        } else {
            // The order matters: first the printable area, then the margins setting, and last the
            // user's own margins, which replace the sides set before. The results are written into
            // the listed record itself.
            if (entry->kind == kFormFixed)
                FillFixedImageableArea(*entry);
            else
                FillFormImageableArea(*entry);
            ApplyMarginsSetting(*entry);
            ApplySpecifiedMargins(*entry);
            // Left, top, right, bottom: four 32-bit numbers, hence the 16 bytes answered below.
            answerRect_[0] = entry->imageableLeft;
            answerRect_[1] = entry->imageableTop;
            answerRect_[2] = entry->imageableRight;
            answerRect_[3] = entry->imageableBottom;
        }
        if (type != nullptr) *type = kADT_RECT;
        if (data != nullptr) *data = reinterpret_cast<const BYTE*>(answerRect_);
        if (size != nullptr) *size = 16;
        return S_OK;
    }
    if (name == "FormID" || name == "FormType") {
        // One member serves both answers, so asking for one overwrites the other.
        answerNumber_ = name == "FormID" ? entry->id : entry->kind;
        if (type != nullptr) *type = name == "FormID" ? kADT_DWORD : kADT_INT;
        if (data != nullptr) *data = reinterpret_cast<const BYTE*>(&answerNumber_);
        if (size != nullptr) *size = 4;
        return S_OK;
    }
    // "FormName" is the one own attribute left at this point. The text is copied into the member,
    // so a later reload of the lists does not invalidate it.
    answerText_ = entry->formName;
    return AnswerWideText(answerText_, type, data, size);
}

}  // namespace Kvpf
