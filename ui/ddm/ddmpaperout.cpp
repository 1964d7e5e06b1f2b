// The output paper size, custom form and form name item adapters.
#include "ddm/ddmpaperout.h"

#include <algorithm>
#include <iterator>

#include "idevicemodelmgr.h"
#include "routines/queryroutines.h"
#include "support/convert.h"
#include "win/devmode.h"

namespace Kvpf {

namespace {

// Shows the output paper size, the custom forms and the devmode's form name as numbered items. The
// output size is spread over a fit switch and a size feature, so its gets and sets must agree on
// which one counts. One variant chooses by the printer language, the other by whether the booklet
// fit is on. The custom form items are a view of the form registry: width, length and name items
// with the same offset describe the same form, and a set of them is accepted without effect. The
// form name is read from and written to the devmode itself.
constexpr WORD kOutputSizeItem = 262;
// A value of item 262, not an item ID: the output has the size of the original paper.
constexpr std::int32_t kSameAsPaper = 267;
// Reported by the PostScript variant for an output size that has no number in the map.
constexpr std::int32_t kUnnumberedSize = 256;
// The three ranges follow one another, 20 items each: widths 5889 to 5908, lengths 5909 to 5928,
// names 5929 to 5948. The size adapter lists widths and lengths in one run, so the first length
// item must stay at the first width item plus the form count.
constexpr WORD kFirstWidthItem = 5889;
constexpr WORD kFirstLengthItem = 5909;
constexpr WORD kFirstNameItem = 5929;
constexpr WORD kCustomFormCount = 20;
constexpr WORD kFormNameItem = 19;

constexpr const char* kOutputSize = "OutputPaperSize";
constexpr const char* kFitToPage = "FitToNewPage";
constexpr const char* kBookletFit = "BookletFitToNewPage";
constexpr const char* kBookletSize = "BookletOutputPaperSize";
constexpr const char* kSameAsPaperOption = "SameAsPaperSize";

std::int32_t PaperNumber(IDeviceModelMgr* manager, const std::string& option)
{
    // Lenient: a "*DdmMap:" number.
    return StringToInt(MapPaperSizeToDevmode(*manager, option));
}

}  // namespace

// Gives the common and local forms in the registry's order, or an empty list when there is no
// registry. The position in this list is what ties an item to its form, so the size and the name
// adapter both have to use it.
std::vector<FormRecord> DdmCustomForms(IDeviceModelMgr* manager)
{
    std::vector<FormRecord> forms;
    if (CForm* registry = CForm::GetInstance(manager)) registry->GetForms(forms, kFormsCommon | kFormsLocal, false);
    return forms;
}

std::string DdmFormNarrowName(const FormRecord& form) { return WideToAnsi(form.formName); }

// --- CDdmAdpt_OutputPaperSize.

void CDdmAdpt_OutputPaperSize::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kOutputSizeItem); }

HRESULT CDdmAdpt_OutputPaperSize::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    if (value == nullptr) return E_FAIL;
    std::string pdl;
    std::string fit;
    // Where the language is known and is not PLW, a fit switch at Off means the paper's own size,
    // whatever OutputPaperSize still holds. If either read fails, the size feature decides.
    if (SUCCEEDED(ReadFeature(devmode, size, "PDLKind", pdl)) && pdl != "PLW" &&
        SUCCEEDED(ReadFeature(devmode, size, kFitToPage, fit)) && fit == "Off") {
        *value = kSameAsPaper;
        return S_OK;
    }
    std::string output;
    if (FAILED(ReadFeature(devmode, size, kOutputSize, output))) return E_FAIL;
    *value = output == kSameAsPaperOption ? kSameAsPaper : PaperNumber(manager_, output);
    return S_OK;
}

// Undoes the get: 267 turns the fit off, or under PLW picks the same-as-paper option, and a paper
// number turns the fit on and selects the paper with that number. A number that no paper has is
// refused together with the list of possible choices.
HRESULT CDdmAdpt_OutputPaperSize::SetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t value)
{
    if (value == kSameAsPaper) {
        std::string pdl;
        const HRESULT hr = ReadFeature(devmode, size, "PDLKind", pdl);
        // The refusal is recorded, but the caller receives the code of the read itself.
        if (FAILED(hr)) {
            RefuseUnreadFeature("PDLKind");
            return hr;
        }
        return pdl != "PLW" ? WriteFeature(devmode, size, kFitToPage, "Off")
                            : WriteFeature(devmode, size, kOutputSize, kSameAsPaperOption);
    }
    std::vector<std::string> papers;
    const HRESULT hr = OptionList("PaperSize", papers);
    if (FAILED(hr)) {
        RefuseUnreadFeature("PaperSize");
        return hr;
    }
    // Collects the choices met on the way, beginning with 267, so that a refusal can name them.
    // The text stays empty for 267, which is no paper option.
    std::vector<Choice> choices{{kSameAsPaper, std::string()}};
    for (const std::string& paper : papers) {
        const std::int32_t number = PaperNumber(manager_, paper);
        choices.push_back({number, paper});
        // The first paper with the number wins if two options map to the same one.
        if (number != value) continue;
        // Without the fit switched on, the get would still answer 267 for a language other than
        // PLW. If the switch cannot be set, the size is left untouched.
        if (FAILED(WriteFeature(devmode, size, kFitToPage, "On"))) return E_FAIL;
        return WriteFeature(devmode, size, kOutputSize, paper);
    }
    return RefuseChoice(value, kOutputSize, choices);
}

bool CDdmAdpt_OutputPaperSize::GetValueList(WORD id, std::vector<std::int32_t>& values)
{
    // Added by hand because the list borrowed below leaves the same-as-paper option out.
    values.push_back(kSameAsPaper);
    // The numbered output sizes, as the PostScript variant lists them.
    return CDdmAdpt_OutputPaperSize_PS(manager_).GetValueList(id, values);
}

// --- CDdmAdpt_OutputPaperSize_PS.

void CDdmAdpt_OutputPaperSize_PS::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kOutputSizeItem); }

// Asks the booklet pair first and then the normal pair, with 267 as the answer when neither gives
// a size. The booklet size counts only if its fit is On and its option has a number; otherwise the
// normal pair is tried. A normal size without a number gives 256, so a non-null value pointer
// always ends in S_OK.
HRESULT CDdmAdpt_OutputPaperSize_PS::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    if (value == nullptr) return E_FAIL;
    *value = kSameAsPaper;
    std::string text;
    std::int32_t number = 0;
    if (SUCCEEDED(ReadFeature(devmode, size, kBookletFit, text)) && text == "On" &&
        SUCCEEDED(ReadFeature(devmode, size, kBookletSize, text)) &&
        SUCCEEDED(OptionMapNumber(kBookletSize, text, number))) {
        *value = number;
        return S_OK;
    }
    if (SUCCEEDED(ReadFeature(devmode, size, kFitToPage, text)) && text == "On" &&
        SUCCEEDED(ReadFeature(devmode, size, kOutputSize, text)))
        *value = SUCCEEDED(OptionMapNumber("PaperSize", text, number)) ? number : kUnnumberedSize;
    return S_OK;
}

HRESULT CDdmAdpt_OutputPaperSize_PS::SetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t value)
{
    std::string booklet;
    HRESULT hr = ReadFeature(devmode, size, kBookletFit, booklet);
    if (FAILED(hr)) {
        RefuseUnreadFeature(kBookletFit);
        return hr;
    }
    // Decides which pair of features this set works on. Anything but Off counts as booklet fit,
    // and 267 then switches off that same pair's fit.
    const bool bookletFit = booklet != "Off";
    if (value == kSameAsPaper)
        return WriteFeature(devmode, size, bookletFit ? kBookletFit : kFitToPage, "Off");
    const char* feature = bookletFit ? kBookletSize : kOutputSize;
    std::vector<std::string> options;
    hr = OptionList(feature, options);
    if (FAILED(hr)) {
        RefuseUnreadFeature(feature);
        return hr;
    }
    std::vector<Choice> choices{{kSameAsPaper, std::string()}};
    for (const std::string& option : options) {
        std::int32_t number = 0;
        hr = OptionMapNumber(feature, option, number);
        if (SUCCEEDED(hr)) choices.push_back({number, option});
        // An option without a number cannot be chosen by value, so it is skipped and also stays
        // out of the choices a refusal shows.
        if (FAILED(hr) || number != value) continue;
        // The normal fit has to be turned on for the size to count. For a booklet there is nothing
        // to turn on, as its fit was found not to be Off.
        if (!bookletFit && FAILED(WriteFeature(devmode, size, kFitToPage, "On"))) return E_FAIL;
        return WriteFeature(devmode, size, feature, option);
    }
    return RefuseChoice(value, feature, choices);
}

bool CDdmAdpt_OutputPaperSize_PS::GetValueList(WORD, std::vector<std::int32_t>& values)
{
    std::vector<std::string> outputs;
    OptionList(kOutputSize, outputs);
    for (const std::string& output : outputs) {
        std::int32_t number = 0;
        // The options come from OutputPaperSize but their numbers from the PaperSize map, the same
        // lookup the get uses, so listed numbers match what a get reports. Options without a
        // number are dropped.
        if (output != kSameAsPaperOption && SUCCEEDED(OptionMapNumber("PaperSize", output, number)))
            values.push_back(number);
    }
    return true;
}

// --- CDdmAdpt_CustomPaperSize.

void CDdmAdpt_CustomPaperSize::GetItemIDs(std::vector<WORD>& ids)
{
    // Runs through both ranges at once, 40 IDs from 5889 to 5928.
    for (WORD i = 0; i < 2 * kCustomFormCount; ++i) ids.push_back(static_cast<WORD>(kFirstWidthItem + i));
}

// Turns the ID into a dimension and a form position: 5911 is at or above 5909, so it is a length,
// at position 5911 - 5909 = 2, the third form. A position with no form gives 0 and still succeeds.
HRESULT CDdmAdpt_CustomPaperSize::GetInteger(DEVMODEW*, DWORD, WORD id, std::int32_t* value)
{
    if (value == nullptr || id < kFirstWidthItem || id >= kFirstWidthItem + 2 * kCustomFormCount) return E_FAIL;
    const bool width = id < kFirstLengthItem;
    const std::size_t position = width ? id - kFirstWidthItem : id - kFirstLengthItem;
    const std::vector<FormRecord> forms = DdmCustomForms(manager_);
    *value = 0;
    if (position < forms.size())
        *value = TenthsOfMillimetre(width ? forms[position].width : forms[position].length);
    return S_OK;
}

// Accepts any value and changes nothing, so an application that sends back all the items it has
// read gets no error for these.
HRESULT CDdmAdpt_CustomPaperSize::SetInteger(DEVMODEW*, DWORD, WORD, std::int32_t) { return S_OK; }

// --- CDdmAdpt_CustomPaperName.

void CDdmAdpt_CustomPaperName::GetItemIDs(std::vector<WORD>& ids)
{
    for (WORD i = 0; i < kCustomFormCount; ++i) ids.push_back(static_cast<WORD>(kFirstNameItem + i));
}

// The offset into the name range is the form's position, so 5931 names the form whose width is
// 5891 and length 5911. Past the last form the name is empty and the call still succeeds.
HRESULT CDdmAdpt_CustomPaperName::GetStringValue(DEVMODEW*, DWORD, WORD id, std::u16string& value)
{
    if (id < kFirstNameItem || id >= kFirstNameItem + kCustomFormCount) return E_FAIL;
    const std::vector<FormRecord> forms = DdmCustomForms(manager_);
    const std::size_t position = id - kFirstNameItem;
    value = position < forms.size() ? forms[position].formName : std::u16string();
    return S_OK;
}

HRESULT CDdmAdpt_CustomPaperName::SetStringValue(DEVMODEW*, DWORD, WORD, const std::u16string&) { return S_OK; }

// --- CDdmAdpt_FormName.

void CDdmAdpt_FormName::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kFormNameItem); }

HRESULT CDdmAdpt_FormName::GetStringValue(DEVMODEW* devmode, DWORD, WORD, std::u16string& value)
{
    const DEVMODEW* target = TargetDevmode(devmode);
    if (target == nullptr) return E_FAIL;
    // The read is limited to the field's CCHFORMNAME characters.
    value = FieldText(target->dmFormName, CCHFORMNAME);
    return S_OK;
}

// Writes the name straight into the devmode after checking its length. CCHFORMNAME is 32 in the
// Windows headers, so 31 characters fit and 32 are refused, not cut.
HRESULT CDdmAdpt_FormName::SetStringValue(DEVMODEW* devmode, DWORD, WORD, const std::u16string& value)
{
    DEVMODEW* target = TargetDevmode(devmode);
    if (target == nullptr) return Refuse("the session holds no devmode");
    // The field keeps its terminator: a name of CCHFORMNAME characters or more
    // does not fit.
    if (value.size() >= CCHFORMNAME)
        return Refuse("the form name it gives has " + std::to_string(value.size()) +
                      " characters, and a form name has at most " + std::to_string(CCHFORMNAME - 1));
    // The whole field is cleared before the copy, which supplies the terminator and removes the
    // tail of a longer earlier name. The copy itself writes no NUL.
    std::fill(std::begin(target->dmFormName), std::end(target->dmFormName), u'\0');
    std::copy(value.begin(), value.end(), target->dmFormName);
    return S_OK;
}

}  // namespace Kvpf
