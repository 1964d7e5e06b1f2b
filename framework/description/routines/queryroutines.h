// Free routines that answer the questions which pages, dialogs, constraint
// rules and print-time code ask of the current settings, the device
// description and the system: the description's code page, tray numbering,
// finishing picture codes, the booklet sheet, the sheet orientation under
// N-up, paper-size options and DEVMODE paper numbers, whether a customized
// driver lets a setting change, and a few system facts. None keeps state.
//
// Settings are read through the device-model manager or the data manager;
// the value of a feature is its current option keyword, and a read that
// fails leaves it empty, which matches no keyword. Failures are answered
// with a default value (false, 0, "NotDefined", an empty text); only
// GetBidiFeatureName reports an error code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "idatamgr.h"
#include "idevicemodelmgr.h"
#include "routines/featurestorage.h"
#include "win/types.h"

namespace Kvpf {

class CDeviceDescription_PlugIn;
class IResourceHandler;

// Registry key (under HKEY_LOCAL_MACHINE) and value of the name of the user
// that the machine logs on by default.
inline constexpr const char16_t* kDefaultLogonKey = u"SOFTWARE\\KVPF\\Logon";
inline constexpr const char16_t* kDefaultLogonUserValue = u"DefaultUserName";

// Texts of the resource libraries: format of a form size in millimetres and
// in inches (%1 form name, %2 width, %3 height) and of a number in tenths
// (%1 whole part, %2 tenths).
inline constexpr DWORD kIdsFormSizeMetric = 50126;
inline constexpr DWORD kIdsFormSizeInch = 50127;
inline constexpr DWORD kIdsTenthsNumber = 50128;

// Flag values of the paper-size feature's option enumeration that the
// DEVMODE paper numbers are mapped through.
inline constexpr DWORD kPaperListStandard = 1;  // options with a "*DdmMap:" number
inline constexpr DWORD kPaperListCustom = 8;    // numbered from 10000
inline constexpr DWORD kPaperListForms = 20;    // numbered from 20000

// --- Settings and description.

// The code page of the description's texts: the "*CodePage:" of the current
// option of "pfsst_FeatureSet", else the system ANSI code page. Every text of
// the description that becomes wide text is converted with it.
UINT GetDxdCodePage(IDeviceModelMgr& manager);
// The code page that a feature set's "*CodePage:" list names (its first
// entry), else the system ANSI code page.
UINT CodePageFromAttribute(const std::vector<std::string>& codePage);
// Whether a job's data may set the feature: the core driver's features
// (the description gives them no "*OEMDataType:"; they are listed among the
// manager's features) and the plug-in's job settings
// (FeatureStorage::GoesWithJob): devmode ("OEMDM_MUST"), NonDev ("OEMDM")
// and the installed device options ("EXTERNAL_PRINTERDATA" with
// "*FeatureProperty: DEVICE_OPTIONS"), which the UI plug-in sends with every
// job. Printer properties, per-user and
// session-only settings never come from a job, nor do the pseudo-settings
// the manager answers without listing them (the public devmode's fields,
// the system features, the core's "%" settings).
bool IsJobDataFeature(IDeviceModelMgr& manager, const std::string& feature);
// Whether the feature is kept in the printer's data ("*OEMDataType:
// PRINTERDATA"): a printer setting, which a document's settings never change.
bool IsPrinterDataFeature(IDataMgr& data, const std::string& feature);
// Whether the feature is a value a dialog keeps for itself as it closes,
// which no one sets and no job carries: the sheet's long edge the trimmer
// dialog keeps at its OK with trimming on ("TrimWidthLongEdgeSize"), with
// which the trimmed width is shown while trimming is off.
bool IsDialogKeptFeature(const std::string& feature);
// Applies a block of zero-terminated narrow strings in pairs (feature,
// value) with SetOptionA, skipping features a job may not set. Stops at an
// empty feature name, at the end of the block, or at a string that does not
// end inside the block.
void ApplyFeatureValuePairs(IDeviceModelMgr& manager, std::size_t size, const BYTE* block);
// The tray number the printer counts for the user's tray number under the
// printer's tray composition.
int GetTrayComposition(IDataMgr& data, int tray);
// The number of the tray settings ("PaperSize_Tray" + n) that hold the
// paper of the user's tray: the printer's number (GetTrayComposition),
// unless no paper size is kept there and one is kept under the user's own
// tray number, where the printer's settings put a paper a person chose for
// that tray (the device's information fills the printer's numbers).
int GetTrayPaperNumber(IDataMgr& data, int tray);
// The "PaperSize" option that a paper of width by length micrometres (either
// way round) is: the first option but the custom size "SpecifySize" whose
// "PaperDimension" lies within 1 mm of the shorter and of the longer side and
// that the constraints do not hide; empty when no option is that paper. The
// device's report of a tray and a tray's custom size ("*Size:" width ","
// length) are named by it, as the sheet names that paper.
std::string PaperSizeOfDimensions(IDataMgr& data, std::int32_t width, std::int32_t length);
// Whether pages of the paper size have a booklet sheet of their own: an
// unfitted booklet of them is printed on their own paper.
bool HasOwnBookletSheet(const std::string& paper);
// The sheet a booklet of the paper size is printed on: fitted, the booklet
// paper `output` chosen (but for one "PaperFromTray"); otherwise the page's
// own paper (HasOwnBookletSheet) or the region's largest. Always true.
bool GetBookletSheetSize(IDeviceModelMgr& manager, const std::string& paper, const std::string& output,
                         std::string& sheet);
// "Portrait" or "Landscape": the orientation of the sheet, turned by N-up
// layouts of two, six or eight pages.
std::string GetSheetOrientation(IDeviceModelMgr& manager);
// Picture codes of the finishing positions.
int GetStaplePositions(IDeviceModelMgr& manager);
int GetPunchPositions(IDeviceModelMgr& manager);
int GetFoldingOptions(IDeviceModelMgr& manager);
// A custom page size limit of the core driver (micrometres) in the tenths
// of a millimetre the settings keep, inside the printer's range: the lower
// limit rounded up, the upper one truncated.
std::int32_t LowerLimitFromMicrometres(std::int32_t minimum);
std::int32_t UpperLimitFromMicrometres(std::int32_t maximum);

// The DEVMODE paper number (decimal text) of a "PaperSize" option, and back.
std::string MapPaperSizeToDevmode(IDeviceModelMgr& manager, const std::string& option);
std::string MapDevmodeToPaperSize(IDeviceModelMgr& manager, const std::string& number);
bool IsWatermarkSelected(IDeviceModelMgr& manager);
bool IsHeaderFooterPrinted(IDeviceModelMgr& manager);
bool IsCenterOutputBinDefault(IDeviceModelMgr& manager);
bool IsCurrentOption(IDataMgr& data, const std::string& feature, const std::string& option);
// The feature that carries the printer's two-way communication for the
// feature set; E_FAIL (name unchanged) for a set without one.
HRESULT GetBidiFeatureName(IDataMgr& data, std::string& name);
bool IsWarningDisplayEnabled(IDeviceModelMgr& manager);
// While one is open on a thread, IsWarningDisplayEnabled reads each
// manager's answer once and keeps it until the outermost one closes: a
// refresh of a page asks it of every control, and each answer is a read of
// the user's store. A change of the option through its feature drops the
// kept answers (ForgetWarningDisplay); a change by another process is seen
// by the next refresh.
class WarningDisplayScope {
public:
    WarningDisplayScope();
    ~WarningDisplayScope();
    WarningDisplayScope(const WarningDisplayScope&) = delete;
    WarningDisplayScope& operator=(const WarningDisplayScope&) = delete;
};
// Drops the answers kept by the open scopes of the thread.
void ForgetWarningDisplay();
// Whether a customized driver lets the user change the feature to the
// option: not when the feature is locked at another option, nor when a
// blocking line's cause is a locked feature at its fixed option, nor when
// the resolution would move a locked feature off its fixed option.
bool CheckOptionChangeAllowed(IDataMgr& data, const std::string& feature, const std::string& option);
// The top-level "*ModelID:" with its low four bits cleared; 0 when missing.
WORD GetDxdModelId(CDeviceDescription_PlugIn* description);
// Bytes of a description data type such as "DWORD" or "BYTE(16)"; 0 for an
// unknown type.
DWORD GetDataTypeSize(const char* type);

// --- Text, system and locale.

// The format text with %1 ... %n replaced by the inserts; empty when the
// format cannot be used. The format comes from a resource library: an insert
// number beyond the ones given reads an empty text, never past the array.
std::u16string FormatInserts(const std::u16string& format, std::initializer_list<std::u16string> inserts);

// "<form> (<width> x <height> <unit>)" in the user's measurement system, from
// the text libraries of the printer's description; empty when the printer
// has no description or the texts cannot be loaded.
std::u16string FormatFormSizeText(HANDLE printer, const std::u16string& formName, WCHAR decimalSeparator,
                                  std::int32_t widthMicrometres, std::int32_t heightMicrometres);
// A number of tenths as text: "12" for 120, else the tenths format of the
// text libraries ("1,5" with ',' as separator for 15).
std::u16string FormatTenthsText(IResourceHandler& resources, const std::u16string& libraryNames,
                                WCHAR decimalSeparator, std::int32_t tenths);
// The user's country prints on letter-sized paper (the Americas' codes).
bool IsLetterPaperRegion();
// "Letter" in a letter-paper country, else "A4".
const char* LocalePaper();
// The papers of the special pages and the booklet, whose default is the
// paper of the user's country whatever the description names.
inline constexpr std::array<const char*, 3> kLocalePaperFeatures = {"BookletOutputPaperSize", "SPPaperSize",
                                                                    "SPPaperSize2nd"};
// The default of a feature whose default follows the user's locale: "Units"
// (millimetres for a metric user, else inches) and the papers above (Letter
// or A4); null for every other feature, whose default is the description's.
// A new value in any store and the feature's own answer both take it, so
// every road starts from the same default.
const char* LocaleDefaultOption(const char* keyword);
// CRC-16 (polynomial 0x1021) of the bytes, each fed bit-reversed.
std::uint16_t ComputeCrc16(const BYTE* bytes, std::size_t count);
// The first of %TMP%, %TEMP% and %windir% (with a closing backslash) that
// expands.
bool GetSystemTempFolder(std::u16string& folder);
// The file name (after the last backslash) of the process's program, as its
// command line gives it.
bool GetProcessImageName(std::u16string& name);
// The process is the spooler's print host (see GetPrintHostImageNameW).
bool IsRunningInPrintHost();
// The machine's default logon user name (kDefaultLogonKey).
bool GetDefaultLogonUserName(std::u16string& name);
// Removes characters from the end until the text fits in maxBytes of the code
// page; true when anything was removed.
bool TruncateToByteLength(std::u16string& text, UINT codePage, DWORD maxBytes);

}  // namespace Kvpf
