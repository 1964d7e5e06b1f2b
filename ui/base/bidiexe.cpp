/*
 * Launches the device's bidi program and fills the per-user registry values meant for it. Init has
 * to succeed before Launch, because it finds the printer's name and the program's path, and Launch
 * refuses while that path is empty. ReadBidiSettings needs no CBidiExe: it moves settings,
 * description attributes and the help file's name into a CBidiRecord, which passes its printer and
 * sub-key along with each registry call. Failures come back as false or an empty name, and values
 * written before a failure stay.
 */
#include "base/bidiexe.h"

#include <vector>

#include "currentuserregaccess.h"
#include "dxd/devicedescription.h"
#include "dxd/dxdsingleton.h"
#include "idatamgr.h"
#include "spooler/driverinfo.h"
#include "spooler/spoolerblock.h"
#include "support/convert.h"
#include "win/littleendian.h"
#include "win/shell.h"
#include "win/spooler.h"
#include "win/memory.h"
#include "win/user.h"
#include "win/wincrypt.h"

namespace Kvpf {
namespace {

// The help context of the bidi program's page of the help file.
constexpr const char16_t* kBidiHelpContext = u",11250";

bool ReadSetting(IDataMgr& data, const char* feature, std::u16string& text)
{
    return data.GetOptionW(feature, text) == S_OK;
}

// Reads into a local string first, so the caller's text is unchanged when the attribute is
// missing.
bool ReadGlobal(IDataMgr& data, const char* key, std::u16string& text)
{
    std::string value;
    if (data.GetGlobalAttributeString(key, value) != S_OK) return false;
    text = Utf8ToWide(value);
    return true;
}

}  // namespace

bool CBidiRecord::WriteString(const std::u16string& name, const std::u16string& text)
{
    return CCurrentUserRegAccess::WritePrinterString(printer_, subKey_, name, text);
}

bool CBidiRecord::WriteDword(const std::u16string& name, DWORD value)
{
    return CCurrentUserRegAccess::WritePrinterDword(printer_, subKey_, name, value);
}

bool CBidiRecord::ReadDword(const std::u16string& name, DWORD& value)
{
    return CCurrentUserRegAccess::ReadPrinterDword(printer_, subKey_, name, value);
}

bool CBidiRecord::WriteProtectedString(const std::u16string& name, const std::u16string& text)
{
    std::vector<BYTE> bytes;
    bytes.reserve(text.size() * 2);
    // The low byte goes first whatever the machine's own order: "A" becomes 41 00.
    // ReadProtectedString joins the pairs the same way.
    for (char16_t c : text) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    DATA_BLOB in{static_cast<DWORD>(bytes.size()), bytes.data()};
    DATA_BLOB out{};
    // CRYPTPROTECT_UI_FORBIDDEN makes the call fail where it would otherwise have to show a
    // prompt.
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
    const bool written = CCurrentUserRegAccess::WritePrinterBinary(printer_, subKey_, name, out.pbData, out.cbData);
    // CryptProtectData allocated this block and the caller must free it, but only after the
    // registry write has used it.
    LocalFree(out.pbData);
    return written;
}

bool CBidiRecord::ReadProtectedString(const std::u16string& name, std::u16string& text)
{
    std::vector<BYTE> blob;
    if (!CCurrentUserRegAccess::ReadPrinterBinaryVector(printer_, subKey_, name, blob)) return false;
    DATA_BLOB in{static_cast<DWORD>(blob.size()), blob.data()};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
    // Cleared only after the blob has been opened, so a failed read leaves the caller's text as it
    // was.
    text.clear();
    // Stops before an unpaired last byte: five bytes give two characters. Writing i + 1 on the
    // left also keeps an empty result from wrapping below zero.
    for (DWORD i = 0; i + 1 < out.cbData; i += 2)
        text.push_back(static_cast<char16_t>(win::LoadLe16({out.pbData, out.cbData}, i)));
    LocalFree(out.pbData);
    return true;
}

std::u16string GetSpoolerPrinterName(HANDLE printer)
{
    const SpoolerBlock block = ReadSpoolerBlock(
        [&](BYTE* buffer, DWORD capacity, DWORD* needed) { return GetPrinterW(printer, 4, buffer, capacity, needed); });
    const auto* info = block.As<PRINTER_INFO_4W>();
    if (info == nullptr) return {};
    // A null name would be undefined behaviour when turned into a string, so it becomes an empty
    // one. The text is copied out before the block that holds it is destroyed.
    return info->pPrinterName != nullptr ? info->pPrinterName : u"";
}

bool CBidiExe::Init(IDataMgr& data)
{
    printer_ = data.GetPrinterHandle();
    if (printer_ == nullptr) return false;
    printerName_ = GetSpoolerPrinterName(printer_);
    if (printerName_.empty()) return false;
    CDeviceDescription_PlugIn* description = CDXDSingleton::GetInstance()->GetDxd(printer_);
    if (description == nullptr) return false;
    std::string program;
    if (data.GetGlobalAttributeString("*BidiEXE:", program) != S_OK) return false;
    const std::u16string name = Utf8ToWide(program);
    // The program runs with the user's rights: only a file of the driver's
    // own folder is started, never a path the description points elsewhere.
    if (!IsPlainFileName(name)) return false;
    std::u16string folder = description->GetDirectory();
    if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
    // Set last, after all the checks, so on a fresh object a failed Init leaves the path empty and
    // Launch refuses.
    programPath_ = folder + name;
    return true;
}

bool CBidiExe::Launch(bool updateOption)
{
    // The name is quoted on the command line; a quote in it would end the
    // argument and let the rest of the name become arguments of its own.
    if (programPath_.empty() || printerName_.find(u'"') != std::u16string::npos) return false;
    // A printer named Office A gives "Office A" with its quotes, followed by -u when the option is
    // asked for; without quotes the blank would split the name in two.
    std::u16string parameters = u"\"" + printerName_ + u"\"";
    if (updateOption) parameters += u" -u";
    const HINSTANCE result = ShellExecuteW(nullptr, nullptr, programPath_.c_str(), parameters.c_str(), nullptr,
                                           SW_SHOWNORMAL);
    // The result is no real handle: ShellExecuteW reports success by a value above 32 and errors
    // by 32 or less.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool CBidiExe::ReadBidiSettings(CBidiRecord& record, IDataMgr& data)
{
    std::u16string text;
    // The || runs the write only after a good read, so text left over from an earlier step is
    // never stored under the wrong name.
    if (!ReadSetting(data, "NetworkAddress", text) || !record.WriteString(u"DeviceAddress", text)) return false;
    if (!ReadSetting(data, "CommunityName", text) || !record.WriteProtectedString(u"SNMPCNString", text)) return false;
    if (!ReadGlobal(data, "*BidiDAT:", text) || !record.WriteString(u"DataFileName", text)) return false;
    if (!ReadGlobal(data, "*DeviceDLL:", text) || !record.WriteString(u"MarrowFileName", text)) return false;
    const std::u16string help = FindDependentFile(data.GetPrinterHandle(), u".chm");
    const std::size_t slash = help.rfind(u'\\');
    if (help.empty() || slash == std::u16string::npos) return false;
    // Keeps only the file name and adds the context: C:\drv\dev.chm is stored as dev.chm,11250.
    if (!record.WriteString(u"HelpFileID", help.substr(slash + 1) + kBidiHelpContext)) return false;
    return record.WriteDword(u"PollingInterval", 10);
}

}  // namespace Kvpf
