#include "glbinfo.h"

#include "currentuserregaccess.h"
#include "docpropfile.h"
#include "idevicemodelmgr.h"
#include "spooler/printerdata.h"
#include "support/convert.h"
#include "support/kvfile.h"
#include "win/ini.h"

namespace Kvpf {

namespace {

constexpr const char16_t* kSection = u"GLBInfo";
constexpr const char16_t* kBlobName = u"GLBInfo";
constexpr const char16_t* kSizeName = u"GLBInfoSize";

}  // namespace

DWORD CGlbInfo::SetBlob(const std::vector<BYTE>& bytes)
{
    blob_ = bytes;
    size_ = static_cast<DWORD>(bytes.size());
    set_ = true;
    return size_;
}

std::u16string CGlbInfo::DocPropPath() const
{
    std::u16string path;
    if (!owner_ || owner_->GetOptionW("DocPropFileName", path) != S_OK) return {};
    return IsUsableDocPropPath(path) ? path : std::u16string();
}

bool CGlbInfo::Load(HANDLE printer, DWORD source)
{
    printer_ = printer;
    blob_.clear();
    switch (source) {
    case 1: return ReadPrinterData();
    case 2: return ReadUserData();
    case 3:
    case 4: return ReadDocPropFile();
    default: return true;
    }
}

bool CGlbInfo::ReadPrinterData()
{
    DWORD size = 0;
    const bool sized = GetPrinterDataDword(printer_, kSection, kSizeName, size);
    if (sized) size_ = size;
    std::vector<BYTE> bytes;
    const bool read = GetPrinterDataBinary(printer_, kSection, kBlobName, bytes) && !bytes.empty();
    if (read) blob_ = std::move(bytes);
    return sized && read;
}

bool CGlbInfo::ReadUserData()
{
    DWORD size = 0;
    std::vector<BYTE> bytes;
    if (CCurrentUserRegAccess::ReadPrinterDword(printer_, kSection, kSizeName, size)) {
        size_ = size;
        if (CCurrentUserRegAccess::ReadPrinterBinaryVector(printer_, kSection, kBlobName, bytes)) {
            blob_ = std::move(bytes);
            return true;
        }
    }
    return ReadPrinterData();
}

bool CGlbInfo::ReadDocPropFile()
{
    const std::u16string path = DocPropPath();
    if (path.empty()) return ReadUserData();
    const DWORD fileSize = GetProfileFileSize(path);
    if (fileSize == 0) return ReadUserData();
    std::u16string text(std::size_t{fileSize} + 1, u'\0');
    const DWORD length = GetPrivateProfileStringW(kSection, EscapeToHex4(kSizeName).c_str(), u"NoData", text.data(),
                                                  fileSize + 1, path.c_str());
    text.resize(length);
    if (text == u"NoData") return ReadUserData();
    // An empty size is 0.
    const std::string sizeText = WideToUtf8(UnescapeFromHex4(text));
    std::uint32_t size = 0;
    if (!sizeText.empty() && !ParseWholeNumber(sizeText, size)) return ReadUserData();
    // The blob's hexadecimal form lies in the file, so no blob is larger
    // than the file itself.
    if (size > fileSize) return ReadUserData();
    size_ = size;
    std::vector<BYTE> bytes(size);
    if (!GetPrivateProfileStructW(kSection, EscapeToHex4(kBlobName).c_str(), bytes.data(), size, path.c_str()))
        return ReadUserData();
    blob_ = std::move(bytes);
    return true;
}

bool CGlbInfo::Save(HANDLE printer, DWORD destination)
{
    if (!set_) return true;
    printer_ = printer;
    switch (destination) {
    case 1: {
        const bool sized = SetPrinterDataDword(printer_, kSection, kSizeName, size_);
        const bool written = SetPrinterDataBinary(printer_, kSection, kBlobName, blob_);
        return sized && written;
    }
    case 2: {
        const bool sized = CCurrentUserRegAccess::WritePrinterDword(printer_, kSection, kSizeName, size_);
        const bool written =
            CCurrentUserRegAccess::WritePrinterBinary(printer_, kSection, kBlobName, blob_.data(),
                                                      static_cast<DWORD>(blob_.size()));
        return sized && written;
    }
    case 3: return WriteDocPropFile();
    default: return true;
    }
}

bool CGlbInfo::WriteDocPropFile()
{
    const std::u16string path = DocPropPath();
    if (path.empty()) return false;
    const std::u16string size = EscapeToHex4(Utf8ToWide(std::to_string(size_)));
    if (!WritePrivateProfileStringW(kSection, EscapeToHex4(kSizeName).c_str(), size.c_str(), path.c_str()))
        return false;
    return WritePrivateProfileStructW(kSection, EscapeToHex4(kBlobName).c_str(), blob_.data(),
                                      static_cast<UINT>(blob_.size()), path.c_str()) != 0;
}

}  // namespace Kvpf
