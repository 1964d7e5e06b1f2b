// The papers of the host's PostScript core driver, as a core driver knows
// them: the page sizes of the printer's data file (with its custom page
// size), the forms of the spooler, and the paper a devmode's public paper
// fields name.
//
// A form is numbered by its place in the spooler's list (from 1), as its
// dmPaperSize. A form prints as the data file's page size that is that form
// (by name, or a built-in form of its size), else as a page size of its
// size within kPaperTolerance, else as the custom page size at the form's
// width and length while they lie within the custom size's range.
//
// A devmode's paper is read as a core driver reads it: a marked width and
// length (both positive) win over the number, a page size of their size
// printing where there is one and the custom size otherwise (dmPaperSize
// 256 asks the custom size whatever its size); a marked number names a form
// (256 needs its width and length marked); a marked form name names a page
// size (by its keyword or display name) or a form, when the number names
// none. Unmarked fields are never read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win/devmode.h"
#include "win/printcore.h"
#include "win/types.h"

namespace host {

// The data file's feature of the paper, and its custom page size.
inline constexpr const char* kCorePaperFeature = "PageSize";
inline constexpr const char* kCoreCustomPaper = "CustomPageSize";

// Sizes closer than this on each side (micrometres) are one paper: a form
// of a page size's size is that page size ("Letter Small" prints Letter).
inline constexpr LONG kPaperTolerance = 1000;

// A form of the spooler.
struct CoreForm {
    std::u16string name;
    LONG width = 0, length = 0;  // micrometres
    short number = 0;            // its place in the spooler's list, from 1
    bool builtin = false;
};

// The forms of the spooler, in its order.
std::vector<CoreForm> SpoolerForms(HANDLE printer);

// What the core prints for a devmode's paper.
struct CorePaper {
    std::string pageSize;           // an option of PageSize; kCoreCustomPaper for the custom size
    LONG width = 0, length = 0;     // micrometres
    std::optional<CoreForm> form;   // the form the devmode names it by; none for a size of the user's own
};

// What the core makes of a devmode's marked paper fields.
struct PaperAsked {
    std::optional<CorePaper> paper;  // none: no paper is asked, or none is taken
    bool numberRefused = false;      // the marked number names no paper
    bool formNameLeft = false;       // the marked form name is no paper the core knows: left to the plug-in
    bool formNameRefused = false;    // the marked form name can name no form
    // What is not taken as asked, one sentence each, ending in what is
    // taken instead (`ownPaper` where the paper stays).
    std::vector<std::string> notes;
};

class CorePapers {
public:
    CorePapers(HANDLE printer, IPrintCoreHelperPS* core);

    // The paper the devmode's marked fields ask; ownPaper names the paper
    // that stays in the notes.
    PaperAsked Asked(const DEVMODEW* devmode, const std::string& ownPaper) const;
    // The page size's paper, named by its form where the spooler has one.
    CorePaper OfPageSize(const std::string& option) const;
    // The form's paper; none when the printer cannot print it (`why` says
    // why, when given).
    std::optional<CorePaper> OfForm(const CoreForm& form, std::string* why = nullptr) const;
    // The spooler form that is the page size: of its keyword or display
    // name, else a built-in form of its size.
    const CoreForm* FormOfPageSize(const std::string& option) const;

    const std::vector<CoreForm>& Forms() const { return forms_; }

private:
    // A page size of that size within the tolerance; empty when none.
    std::string PageSizeOfSize(LONG width, LONG length) const;
    // Whether the custom page size takes the size (within the tolerance);
    // the size is brought into its range.
    bool CustomTakes(LONG& width, LONG& length) const;
    std::optional<CorePaper> OfSize(LONG width, LONG length) const;
    const CoreForm* FormNamed(const std::u16string& name) const;
    std::string PageSizeNamed(const std::string& name) const;
    std::string CustomRangeText() const;

    IPrintCoreHelperPS* core_;
    std::vector<CoreForm> forms_;
    std::vector<std::string> pageSizes_;  // without the custom page size
    LONG customRange_[4] = {0, 0, 0, 0};  // least and greatest width, least and greatest length
    bool customRangeKnown_ = false;
    bool hasCustomSize_ = false;  // the data file has the custom page size
};

// The public paper fields name the paper as the core writes them: a form by
// its number and name (DM_PAPERSIZE and DM_FORMNAME marked, its size in the
// unmarked width and length), a size of the user's own by dmPaperSize 256
// and its marked width and length. A page size without a form leaves them
// as they are.
void WritePaperFields(DEVMODEW* devmode, const CorePaper& paper);

// The options of the core's feature, in the data file's order.
std::vector<std::string> CoreFeatureOptions(IPrintCoreHelper* core, const char* feature);

// The display name the data file gives the feature (option null) or its
// option; the keyword where it gives none.
std::string CoreDisplayName(IPrintCoreHelperPS* core, const char* feature, const char* option = nullptr);

// The page size's width and length (micrometres) as the data file gives
// them; false when it gives none.
bool Dimension(IPrintCoreHelperPS* core, const std::string& option, LONG& width, LONG& length);

// Micrometres as millimetres with at most one decimal ("215.9").
std::string MillimetreText(LONG micrometres);

}  // namespace host
