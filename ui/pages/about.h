// The About dialog's texts: the model name, the version of the plug-in and of
// the core driver, the customisation comment and the legal notices,
// assembled from the plug-in's own version resource, the core driver's
// configuration file, the device description and the resource library's
// strings. The text and logo controls themselves are declared with the
// other dialog controls (controls/dlgclasses/texts.h, bitmaps.h).
//
// Error style: Booleans; a missing part of a text leaves that part empty.
#pragma once

#include <string>

#include "win/gdi.h"
#include "win/types.h"

namespace Kvpf {

class IDataMgr;
class CSystemUIInfo;

// The strings of the resource library the texts are made of.
inline constexpr DWORD kAboutVersionFormat = 8303;
inline constexpr DWORD kAboutVersionSuffix = 8305;
inline constexpr DWORD kAboutVersionLabel = 8307;
inline constexpr DWORD kAboutVersionArgument = 8308;
inline constexpr DWORD kAboutCoreDriverLabel = 8309;
inline constexpr DWORD kAboutCustomisedMark = 26305;
inline constexpr DWORD kAboutCommentTitle = 26306;

// Dialog items the logo lays out (the dialog template holds them).
inline constexpr int kAboutAnchorItem = 30081;

// The product version (most- and least-significant words) and the legal
// notice ("LegalCopyRight" of the first translation) of the version
// resource (RT_VERSION, id 1) of `module`. The numbers are 0 when there is
// no fixed information. True only when the legal notice was found.
bool ReadModuleVersionInfo(DWORD& versionMS, DWORD& versionLS, std::u16string& legalNotice, HMODULE module);

// String 8309, the configuration file's "ProductVersion", a new line and its
// "LegalCopyRight", the file being the one the spooler names for the data
// manager's printer. False (text empty) when the file has no version
// information or no translation.
bool BuildCoreDriverVersionText(IDataMgr* dataMgr, std::u16string& text);

// String 8307, a new line, string 8303 filled with the four version numbers,
// string 8308 and the sheet's invocation context (at most 128 characters),
// a blank, string 8305, and for a customised driver a blank and string
// 26305. `module` holds the version resource.
bool BuildVersionText(IDataMgr* dataMgr, CSystemUIInfo* owner, HWND dialog, HMODULE module, std::u16string& text);

// For a customised driver (non-empty "*PDCTID:"): string 26306 followed by
// "*AdditionalVersionComment:" with its ampersands doubled; empty otherwise.
bool GetAdditionalVersionComment(IDataMgr* dataMgr, std::u16string& text);

// The module's legal notice; two empty lines in front of it on an interface
// other than PostScript, the core driver's text after it on PostScript.
bool BuildLegalNoticeText(IDataMgr* dataMgr, HMODULE module, std::u16string& text);

// "*ModelName:" of the description; false (text empty) without one.
bool GetModelNameText(IDataMgr* dataMgr, std::u16string& text);

// Every "&" becomes "&&", so that a static text shows it instead of taking
// it for an access-key mark.
void DoubleAmpersands(std::string& text);

// Black when "*FontColor:" of the feature "CorporateLogo" reads "Black",
// else white.
COLORREF GetLogoTextColor(IDataMgr* dataMgr);

// True when the pseudo-setting "pfsst_NewCI" reads "On" (the new corporate
// style: transparent texts, fonts sized at 96 dots per inch).
bool IsNewCorporateStyle(IDataMgr* dataMgr);

}  // namespace Kvpf
