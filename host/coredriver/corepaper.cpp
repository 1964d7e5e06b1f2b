/*
 * Works out which paper a devmode asks for, matching three ways of naming one: the data file's
 * page sizes, the spooler's forms, and a bare width and length. CorePapers reads both lists once
 * when it is made, and its lookups go from one naming to another. Asked reads the devmode's paper
 * fields through those lookups and answers with a paper, or with flags and notes that say why
 * there is none. WritePaperFields goes the other way and puts a chosen paper into a devmode. Sizes
 * are in micrometres here, but in tenths of a millimetre in the devmode.
 */
#include "host/coredriver/corepaper.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/utf8_text.h"
#include "machine/machine.h"
#include "spooler/spoolerblock.h"
#include "support/measure.h"
#include "win/spooler.h"

namespace host {
namespace {

// Takes UTF-16 text whose size is counted in bytes and cuts it at the first NUL. It checks neither
// for null nor for the type, so callers do both first.
std::string WideAnswer(const BYTE* data, DWORD size)
{
    std::u16string text(reinterpret_cast<const char16_t*>(data), size / sizeof(char16_t));
    if (const std::size_t nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
    return machine::ToUtf8(text);
}

// The data file's own text of the option (its translation string); empty
// when it gives none.
std::string OptionText(IPrintCoreHelperPS* core, const char* feature, const char* option)
{
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (core->GetOptionAttribute(feature, option, "DisplayName", &type, &data, &size) != S_OK || data == nullptr ||
        type != kADT_UNICODE)
        return {};
    return WideAnswer(data, size);
}

// Width is compared with width and length with length, so a sheet turned on its side is not looked
// for. Both differences must stay below the tolerance.
bool SameSize(LONG width, LONG length, LONG otherWidth, LONG otherLength)
{
    return std::labs(width - otherWidth) < kPaperTolerance && std::labs(length - otherLength) < kPaperTolerance;
}

// The search stops at the end of the array because a name may fill the whole field without a
// terminator.
std::u16string FormNameOf(const DEVMODEW* devmode)
{
    return std::u16string(devmode->dmFormName, std::find(devmode->dmFormName, devmode->dmFormName + CCHFORMNAME, u'\0'));
}

// A form name holds printable characters only: no form is named with a
// control character.
bool IsPrintableName(const std::u16string& name)
{
    return std::none_of(name.begin(), name.end(), [](char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); });
}

std::string FormText(const CoreForm& form) { return "the form " + ShownText(machine::ToUtf8(form.name)); }

std::string SizeText(LONG width, LONG length) { return MillimetreText(width) + " x " + MillimetreText(length) + " mm"; }

}  // namespace

// Reads the option's size in micrometres. On failure the two outputs keep what they held, which
// OfPageSize and OfForm count on when they ignore the answer.
bool Dimension(IPrintCoreHelperPS* core, const std::string& option, LONG& width, LONG& length)
{
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (core->GetOptionAttribute(kCorePaperFeature, option.c_str(), "PaperDimension", &type, &data, &size) != S_OK ||
        data == nullptr || size < 2 * sizeof(LONG))
        return false;
    LONG dimension[2];
    std::memcpy(dimension, data, sizeof dimension);
    width = dimension[0];
    length = dimension[1];
    return true;
}

// Works with either core's helper, since it takes their common interface. A failed call gives an
// empty list, the same as a feature without options.
std::vector<std::string> CoreFeatureOptions(IPrintCoreHelper* core, const char* feature)
{
    LPCSTR* options = nullptr;
    DWORD count = 0;
    if (core->EnumOptions(feature, &options, &count) != S_OK || options == nullptr) return {};
    std::vector<std::string> listed;
    for (DWORD i = 0; i < count; ++i)
        if (options[i] != nullptr) listed.emplace_back(options[i]);
    return listed;
}

std::string MillimetreText(LONG micrometres)
{
    // Rounds to the nearest tenth: 215900 gives 2159 and the text "215.9", while 297000 gives 2970
    // and plain "297".
    const LONG tenths = (std::labs(micrometres) + 50) / 100;
    std::string text;
    if (micrometres < 0) text += '-';
    text += std::to_string(tenths / 10);
    if (tenths % 10 != 0) {
        text += '.';
        text += std::to_string(tenths % 10);
    }
    return text;
}

std::string CoreDisplayName(IPrintCoreHelperPS* core, const char* feature, const char* option)
{
    // With an option the answer is the option's text, without one the feature's own. Either falls
    // back to the keyword itself, so the answer is empty only if the keyword is.
    if (option != nullptr) {
        const std::string text = OptionText(core, feature, option);
        return text.empty() ? option : text;
    }
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (core->GetFeatureAttribute(feature, "DisplayName", &type, &data, &size) != S_OK || data == nullptr ||
        type != kADT_UNICODE)
        return feature;
    const std::string text = WideAnswer(data, size);
    return text.empty() ? feature : text;
}

std::vector<CoreForm> SpoolerForms(HANDLE printer)
{
    std::vector<CoreForm> forms;
    DWORD count = 0;
    // `count` is captured by reference and keeps the value of the last EnumFormsW call, so it is
    // read only after the block has been checked.
    const Kvpf::SpoolerBlock block = Kvpf::ReadSpoolerBlock([&](BYTE* buffer, DWORD capacity, DWORD* needed) {
        return EnumFormsW(printer, 1, buffer, capacity, needed, &count);
    });
    if (block.As<FORM_INFO_1W>() == nullptr) return forms;
    // A form's number is its place in this list, counted from 1. Asked compares it with
    // dmPaperSize, so the list must not be sorted or filtered before the numbers are given.
    for (DWORD i = 0; i < count; ++i) {
        FORM_INFO_1W info{};
        std::memcpy(&info, block.data.get() + i * sizeof info, sizeof info);
        forms.push_back({info.pName != nullptr ? info.pName : u"", info.Size.cx, info.Size.cy,
                         static_cast<short>(i + 1), (info.Flags & FORM_BUILTIN) != 0});
    }
    return forms;
}

CorePapers::CorePapers(HANDLE printer, IPrintCoreHelperPS* core) : core_(core), forms_(SpoolerForms(printer))
{
    for (std::string& option : CoreFeatureOptions(core, kCorePaperFeature)) {
        // The custom size is kept out of pageSizes_, so the searches by size, name or form cannot
        // return it; it is chosen only on purpose.
        if (option == kCoreCustomPaper) hasCustomSize_ = true;
        else pageSizes_.push_back(std::move(option));
    }
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    // Order, least and greatest value of the width, then of the length.
    if (hasCustomSize_ &&
        core->GetOptionAttribute(kCorePaperFeature, kCoreCustomPaper, "ParamCustomPageSize", &type, &data, &size) ==
            S_OK &&
        data != nullptr && size >= 6 * sizeof(LONG)) {
        // Items 0 and 3, the places in the parameter order, are not needed for the range.
        LONG params[6];
        std::memcpy(params, data, sizeof params);
        customRange_[0] = params[1];
        customRange_[1] = params[2];
        customRange_[2] = params[4];
        customRange_[3] = params[5];
        // While this is false, CustomTakes accepts every size as it stands.
        customRangeKnown_ = true;
    }
}

// The page size's own form. All forms are tried by name first, against both the keyword and its
// translation, and only then by size. The pointer leads into forms_, so it must not outlive this
// object.
const CoreForm* CorePapers::FormOfPageSize(const std::string& option) const
{
    const std::string text = OptionText(core_, kCorePaperFeature, option.c_str());
    for (const CoreForm& form : forms_) {
        const std::string name = machine::ToUtf8(form.name);
        if (name == option || (!text.empty() && name == text)) return &form;
    }
    LONG width = 0, length = 0;
    if (!Dimension(core_, option, width, length)) return nullptr;
    // Only built-in forms match by size: a user's form that happens to measure the same is not
    // taken for the page size's own.
    for (const CoreForm& form : forms_)
        if (form.builtin && SameSize(form.width, form.length, width, length)) return &form;
    return nullptr;
}

// The first page size in the data file's order that fits within the tolerance wins; an empty
// answer means there is none.
std::string CorePapers::PageSizeOfSize(LONG width, LONG length) const
{
    for (const std::string& option : pageSizes_) {
        LONG w = 0, l = 0;
        if (Dimension(core_, option, w, l) && SameSize(w, l, width, length)) return option;
    }
    return {};
}

// Says whether the custom size can print this paper. On success a measure that lies outside the
// range by no more than the tolerance is moved to the nearest limit; on refusal both arguments
// stay as they were.
bool CorePapers::CustomTakes(LONG& width, LONG& length) const
{
    if (!hasCustomSize_) return false;
    if (!customRangeKnown_) return true;
    if (width < customRange_[0] - kPaperTolerance || width > customRange_[1] + kPaperTolerance ||
        length < customRange_[2] - kPaperTolerance || length > customRange_[3] + kPaperTolerance)
        return false;
    width = std::clamp(width, customRange_[0], customRange_[1]);
    length = std::clamp(length, customRange_[2], customRange_[3]);
    return true;
}

// Has meaning only when the range is known. OfForm asks for it after CustomTakes has refused
// although there is a custom size, and that happens only with a known range.
std::string CorePapers::CustomRangeText() const
{
    return "the printer's custom size takes " + MillimetreText(customRange_[0]) + " to " +
           MillimetreText(customRange_[1]) + " mm wide and " + MillimetreText(customRange_[2]) + " to " +
           MillimetreText(customRange_[3]) + " mm long";
}

CorePaper CorePapers::OfPageSize(const std::string& option) const
{
    CorePaper paper;
    paper.pageSize = option;
    Dimension(core_, option, paper.width, paper.length);
    if (const CoreForm* form = FormOfPageSize(option)) paper.form = *form;
    return paper;
}

// Tries three roads in turn: the page size whose own form this is, a page size of the same
// measure, and the custom size. The answer always carries the form; `why` is written only when all
// three fail.
std::optional<CorePaper> CorePapers::OfForm(const CoreForm& form, std::string* why) const
{
    CorePaper paper;
    paper.form = form;
    for (const std::string& option : pageSizes_) {
        const CoreForm* own = FormOfPageSize(option);
        // Compared by number and not by address, since the caller's form may be a copy.
        if (own != nullptr && own->number == form.number) {
            paper.pageSize = option;
            break;
        }
    }
    if (paper.pageSize.empty()) paper.pageSize = PageSizeOfSize(form.width, form.length);
    if (!paper.pageSize.empty()) {
        // The size comes from the data file here, so it may differ from the form's own within the
        // tolerance.
        Dimension(core_, paper.pageSize, paper.width, paper.length);
        return paper;
    }
    // CustomTakes may move these two into the range, while paper.form keeps the form's own size.
    paper.width = form.width;
    paper.length = form.length;
    if (CustomTakes(paper.width, paper.length)) {
        paper.pageSize = kCoreCustomPaper;
        return paper;
    }
    if (why != nullptr)
        *why = !hasCustomSize_ ? "the printer takes no size of the user's own"
                                : "it is " + SizeText(form.width, form.length) + ", and " + CustomRangeText();
    return std::nullopt;
}

std::optional<CorePaper> CorePapers::OfSize(LONG width, LONG length) const
{
    const std::string option = PageSizeOfSize(width, length);
    // A matching page size brings its own dimension and form, not the measures asked for.
    if (!option.empty()) return OfPageSize(option);
    CorePaper paper;
    paper.width = width;
    paper.length = length;
    if (!hasCustomSize_) return std::nullopt;
    // The size a person asked is printed as asked; the plug-in brings it
    // into the custom size's range and says so.
    paper.pageSize = kCoreCustomPaper;
    return paper;
}

// The comparison is exact, case included.
const CoreForm* CorePapers::FormNamed(const std::u16string& name) const
{
    for (const CoreForm& form : forms_)
        if (form.name == name) return &form;
    return nullptr;
}

// Finds a page size by its keyword or its translated text. The name must not be empty, or it would
// match an option that has no translation; Asked makes sure of that by testing the first
// character.
std::string CorePapers::PageSizeNamed(const std::string& name) const
{
    for (const std::string& option : pageSizes_)
        if (name == option || name == OptionText(core_, kCorePaperFeature, option.c_str())) return option;
    return {};
}

// Reads the fields in a fixed order: a marked width and length first, then the number, then the
// form name. The first that yields a paper decides. Without a paper, the flags say whether the
// number or the name was refused, or whether the name is left for others to resolve.
PaperAsked CorePapers::Asked(const DEVMODEW* devmode, const std::string& ownPaper) const
{
    PaperAsked asked;
    const auto marked = [devmode](DWORD bit) { return (devmode->dmFields & bit) != 0; };
    const short number = devmode->dmPaperSize;
    const CoreForm* numbered = nullptr;
    for (const CoreForm& form : forms_)
        if (form.number == number) numbered = &form;
    const std::string numberText =
        "dmPaperSize " + std::to_string(number) + (numbered != nullptr ? " (" + FormText(*numbered) + ")" : "");
    const std::string stays = ": the paper stays " + ownPaper;

    // A marked width and length, a core driver's first reading.
    const bool sizeMarked = marked(DM_PAPERWIDTH) && marked(DM_PAPERLENGTH);
    const bool numberMarked = marked(DM_PAPERSIZE);
    const bool userSize = numberMarked && number == DMPAPER_USER;
    const std::string sizeFields = "dmPaperWidth " + std::to_string(devmode->dmPaperWidth) + " and dmPaperLength " +
                                   std::to_string(devmode->dmPaperLength);
    // Both fields must be marked and positive; otherwise the number and the name get their turn
    // below.
    if (sizeMarked && devmode->dmPaperWidth > 0 && devmode->dmPaperLength > 0) {
        // From tenths of a millimetre to micrometres: 2100 becomes 210000.
        const LONG width = devmode->dmPaperWidth * 100L, length = devmode->dmPaperLength * 100L;
        std::optional<CorePaper> ofNumber;
        // The comparison below uses the form's own size, because the paper's may already have been
        // replaced by the page size's or moved into the custom range.
        if (numbered != nullptr && !userSize) ofNumber = OfForm(*numbered);
        if (ofNumber && SameSize(ofNumber->form->width, ofNumber->form->length, width, length)) {
            // The number's form is of that size: the form is the paper.
            asked.paper = ofNumber;
            return asked;
        }
        // The user's own size goes straight to the custom size, even where a page size has the
        // same measures, and its range is not checked here.
        if (userSize) {
            if (!hasCustomSize_) {
                asked.numberRefused = true;
                asked.notes.push_back("dmPaperSize 256 asks a size of the user's own, and the printer takes none" +
                                      stays);
                return asked;
            }
            CorePaper paper;
            paper.pageSize = kCoreCustomPaper;
            paper.width = width;
            paper.length = length;
            asked.paper = paper;
            return asked;
        }
        asked.paper = OfSize(width, length);
        if (!asked.paper) {
            asked.notes.push_back(sizeFields + " ask a size of " + SizeText(width, length) +
                                  ", and the printer has no paper of it and takes no size of the user's own" + stays);
            return asked;
        }
        // A note is needed only when a number was marked too and has been overruled; a size on its
        // own is taken silently.
        if (numberMarked)
            asked.notes.push_back(
                sizeFields + " ask " + SizeText(width, length) + ", which a core driver takes over " + numberText +
                ": " +
                (asked.paper->pageSize == kCoreCustomPaper
                     ? std::string("the custom size of ") + SizeText(width, length)
                     : CoreDisplayName(core_, kCorePaperFeature, asked.paper->pageSize.c_str())) +
                " is taken");
        return asked;
    }

    // Holds the reason the number failed until the form name has been looked at, so that a single
    // note can tell both the refusal and what was taken instead.
    std::string refused;
    if (sizeMarked && !userSize)
        asked.notes.push_back(sizeFields + " are no size" +
                              (numberMarked ? ": the paper dmPaperSize names is taken" : stays));
    if (numberMarked) {
        std::string why;
        if (userSize) {
            refused = "dmPaperSize 256 asks a size of the user's own, and ";
            if (!sizeMarked)
                refused += std::string("dmFields does not mark its ") +
                           (!marked(DM_PAPERWIDTH) && !marked(DM_PAPERLENGTH) ? "width and length"
                            : !marked(DM_PAPERWIDTH)                          ? "width"
                                                                               : "length");
            else if (devmode->dmPaperWidth <= 0)
                refused += "dmPaperWidth " + std::to_string(devmode->dmPaperWidth) + " is no width";
            else
                refused += "dmPaperLength " + std::to_string(devmode->dmPaperLength) + " is no length";
        } else if (numbered != nullptr && (asked.paper = OfForm(*numbered, &why))) {
            return asked;
        } else {
            // `why` is empty when the number matches no form at all, and then no reason is added
            // in brackets.
            refused = numberText + " is no paper of the printer" + (why.empty() ? "" : " (" + why + ")");
        }
        // Stays set even if the form name supplies a paper further down.
        asked.numberRefused = true;
    }

    if (marked(DM_FORMNAME) && devmode->dmFormName[0] != 0) {
        const std::u16string name = FormNameOf(devmode);
        const std::string shown = ShownText(machine::ToUtf8(name));
        if (!IsPrintableName(name)) {
            // The closing words about the paper that stays are added here only when no refusal of
            // the number is pending, because the last note of the function would otherwise repeat
            // them.
            asked.notes.push_back("dmFormName " + shown + " names no form (a form's name has no control characters)" +
                                  (refused.empty() ? stays : std::string()));
            asked.formNameRefused = true;
        } else {
            std::string why, taken;
            // Page sizes are searched before forms, so a name found in both takes the printer's
            // own size.
            const std::string option = PageSizeNamed(machine::ToUtf8(name));
            if (!option.empty()) {
                asked.paper = OfPageSize(option);
                // The form of the name, where the spooler has one.
                if (const CoreForm* form = FormNamed(name)) asked.paper->form = *form;
                taken = CoreDisplayName(core_, kCorePaperFeature, option.c_str());
            } else if (const CoreForm* form = FormNamed(name)) {
                asked.paper = OfForm(*form, &why);
                taken = FormText(*form);
                if (!asked.paper) {
                    asked.formNameRefused = true;
                    asked.notes.push_back("dmFormName " + shown + " names a form the printer cannot print (" + why +
                                          ")" + (refused.empty() ? stays : std::string()));
                }
            } else {
                // A name the core does not know may be one of the user's
                // own forms, which the plug-in keeps.
                asked.formNameLeft = true;
            }
            // The name either gave a paper or is left open, so the number's refusal is told
            // together with that outcome. Clearing it keeps the note at the end from claiming that
            // the paper stays.
            if (!refused.empty() && !asked.formNameRefused) {
                asked.notes.push_back(refused + ": " +
                                      (asked.paper ? taken + ", which dmFormName names, is taken"
                                                   : "the paper is left to dmFormName " + shown));
                refused.clear();
            }
        }
    }
    if (!refused.empty()) asked.notes.push_back(refused + stays);
    return asked;
}

// Writes one of two shapes, a form or the user's own size. A page size with neither leaves the
// devmode untouched, since the public fields have no way to name it.
void WritePaperFields(DEVMODEW* devmode, const CorePaper& paper)
{
    if (paper.form) {
        devmode->dmPaperSize = paper.form->number;
        std::memset(devmode->dmFormName, 0, sizeof devmode->dmFormName);
        // At most CCHFORMNAME - 1 characters are copied over the zeroed field, so a longer name is
        // cut and still ends in a NUL.
        std::memcpy(devmode->dmFormName, paper.form->name.c_str(),
                    std::min<std::size_t>(paper.form->name.size(), CCHFORMNAME - 1) * sizeof(char16_t));
        devmode->dmPaperWidth = static_cast<short>(Kvpf::TenthsOfMillimetre(paper.form->width));
        devmode->dmPaperLength = static_cast<short>(Kvpf::TenthsOfMillimetre(paper.form->length));
        // The width and length are filled in but unmarked: Asked reads marked ones before the
        // number, and here the form is to decide.
        devmode->dmFields = (devmode->dmFields | DM_PAPERSIZE | DM_FORMNAME) & ~(DM_PAPERWIDTH | DM_PAPERLENGTH);
        return;
    }
    if (paper.pageSize != kCoreCustomPaper) return;
    devmode->dmPaperSize = DMPAPER_USER;
    std::memset(devmode->dmFormName, 0, sizeof devmode->dmFormName);
    devmode->dmPaperWidth = static_cast<short>(Kvpf::TenthsOfMillimetre(paper.width));
    devmode->dmPaperLength = static_cast<short>(Kvpf::TenthsOfMillimetre(paper.length));
    // The number for a user's size counts in Asked only with both measures marked, so the three
    // bits are set together. The name's bit is cleared along with its text.
    devmode->dmFields = (devmode->dmFields | DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH) & ~DM_FORMNAME;
}

}  // namespace host
