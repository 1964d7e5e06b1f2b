// Shell folders of the machine: the standard folders of all users and of the
// current user (machine setting "user"), answered as the shell answers them.
//   CSIDL_COMMON_DOCUMENTS  C:\Users\Public\Documents
//   CSIDL_PERSONAL          C:\Users\<user>\Documents
//   CSIDL_APPDATA           C:\Users\<user>\AppData\Roaming
//   CSIDL_LOCAL_APPDATA     C:\Users\<user>\AppData\Local
//   CSIDL_COMMON_APPDATA    C:\ProgramData
// A folder that does not exist on the machine is reported as missing unless
// the caller adds CSIDL_FLAG_CREATE, which creates it.
#pragma once

#include "win/types.h"

#define CSIDL_PERSONAL 0x0005
#define CSIDL_APPDATA 0x001A
#define CSIDL_LOCAL_APPDATA 0x001C
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_COMMON_DOCUMENTS 0x002E
#define CSIDL_FLAG_DONT_VERIFY 0x4000
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00

// Below HKEY_CURRENT_USER: the messages the user asked not to see again. A
// message keeps a value here named by its own key text (per printer, the
// printer's identifier, and the identifier followed by "IsInitialized").
inline constexpr WCHAR kDontShowAgainKeyPath[] = u"Software\\Kvps\\Print Driver Settings\\DontShowAgain";

#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

// Known-folder ids of the same folders.
using KNOWNFOLDERID = GUID;
using REFKNOWNFOLDERID = const KNOWNFOLDERID&;
inline constexpr KNOWNFOLDERID FOLDERID_PublicDocuments = {
    0xED4824AF, 0xDCE4, 0x45A8, {0x81, 0xE2, 0xFC, 0x79, 0x65, 0x08, 0x36, 0x34}};
inline constexpr KNOWNFOLDERID FOLDERID_Documents = {
    0xFDD39AD0, 0x238F, 0x46AF, {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};
inline constexpr KNOWNFOLDERID FOLDERID_RoamingAppData = {
    0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};
inline constexpr KNOWNFOLDERID FOLDERID_LocalAppData = {
    0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};
inline constexpr KNOWNFOLDERID FOLDERID_ProgramData = {
    0x62AB5D82, 0xFDC1, 0x4DC3, {0xA9, 0xDD, 0x07, 0x0D, 0x1D, 0x49, 0x5D, 0x97}};

#define KF_FLAG_CREATE 0x00008000u
#define KF_FLAG_DONT_VERIFY 0x00004000u

extern "C" {

// Writes the folder path (at most MAX_PATH characters with the terminator)
// into pszPath. S_OK; E_FAIL when the folder does not exist (pszPath is then
// empty); E_INVALIDARG for an unknown CSIDL, a token other than null, a null
// pszPath or a dwFlags other than SHGFP_TYPE_CURRENT / SHGFP_TYPE_DEFAULT;
// the error of the failed creation as an HRESULT when CSIDL_FLAG_CREATE cannot
// create it. CSIDL_FLAG_DONT_VERIFY answers the path whether it exists or not.
PLATFORM_API HRESULT WINAPI SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);

// The same folders by known-folder id; the path is allocated with
// CoTaskMemAlloc semantics and freed with SHFreeKnownFolderPath (on failure
// *ppszPath is null). HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for a missing
// folder, E_INVALIDARG for an unknown id.
PLATFORM_API HRESULT WINAPI SHGetKnownFolderPath(REFKNOWNFOLDERID rfid, DWORD dwFlags, HANDLE hToken,
                                                 PWSTR* ppszPath);
PLATFORM_API void WINAPI SHFreeKnownFolderPath(PWSTR pszPath);

// Splits a command line into arguments. The first is the program name: up to
// the closing quote when the line begins with one, else up to the first blank
// (so a line that begins with a blank has an empty program name); backslashes
// are plain characters in it. The others are separated by blanks (space,
// tab); quotes group blanks into an argument and are removed; 2n backslashes
// before a quote give n backslashes and the quote groups, 2n + 1 give n
// backslashes and a literal quote; backslashes before anything else stay as
// written; inside quotes a doubled quote is one literal quote. An empty or
// null line gives the program's own path as the only argument. The result is
// one LocalAlloc block (the pointer array, closed by a null, followed by the
// texts) that the caller frees with LocalFree; *pNumArgs receives the count.
// A null pNumArgs: null and ERROR_INVALID_PARAMETER.
PLATFORM_API LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs);

// Deletes the key at pszSubKey of hKey with all its values and every key
// below it (the light-weight shell utility). ERROR_SUCCESS, or the registry's
// error: ERROR_FILE_NOT_FOUND for a missing key, ERROR_ACCESS_DENIED when
// hKey lacks the rights, ERROR_INVALID_PARAMETER for a null or empty
// pszSubKey (the shell never deletes hKey itself).
PLATFORM_API DWORD WINAPI SHDeleteKeyW(HKEY hKey, LPCWSTR pszSubKey);

// Creates the folder pszPath and every missing folder above it. The security
// attributes must be null (ERROR_INVALID_PARAMETER otherwise; none are kept
// here). ERROR_SUCCESS; ERROR_ALREADY_EXISTS (183) when the folder was there
// already; ERROR_FILE_EXISTS when a file stands in its place;
// ERROR_BAD_PATHNAME for a null, empty or relative path; otherwise the error
// of the CreateDirectoryW that failed. Also the last error. Fault switch:
// "SHCreateDirectoryExW".
PLATFORM_API int WINAPI SHCreateDirectoryExW(HWND hwnd, LPCWSTR pszPath, const void* psa);

}  // extern "C"

// ShellExecuteW: the shell opens a document, a program or an address. On
// this machine nothing runs: every call is recorded (machine/ui.h lists
// them) and answered as the shell would. Success is a value above 32;
// failures: SE_ERR_FNF for a file that does not exist (a path is taken
// relative to lpDirectory when it has no drive), SE_ERR_NOASSOC for a verb
// other than open, edit, explore, print and runas (null is open); the last
// error is set to match.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31
#define ERROR_NO_ASSOCIATION 1155L

extern "C" PLATFORM_API HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile,
                                                       LPCWSTR lpParameters, LPCWSTR lpDirectory, INT nShowCmd);
