// What the layers above the description need of one bound printer, gathered
// once where the printer is bound and passed down: the handle, the model's
// description, the snapshot of the driver's information, the ".cfg" profile,
// the printer identifier, the per-user registry root and the password key.
// Nothing below the binding asks the spooler or the process-wide cache for
// these again.
#pragma once

#include <memory>
#include <string>

#include "dxd/dxdsingleton.h"
#include "profile/passwordscramble.h"
#include "win/types.h"

namespace Kvpf {

class CDeviceDescription_PlugIn;
class CDxdFileInfo;

class CPrinterContext {
public:
    // Binds the printer (the handle stays the caller's): takes the driver's
    // snapshot, finds the profile, gets the model's description from the
    // cache and reads the printer identifier. Never null; a printer without
    // a description gives a context whose Description() is null, with the
    // reason in LoadInfo().
    static std::unique_ptr<CPrinterContext> Bind(HANDLE hPrinter);
    static std::unique_ptr<CPrinterContext> Bind(HANDLE hPrinter, CDXDSingleton& cache);

    CPrinterContext(const CPrinterContext&) = delete;
    CPrinterContext& operator=(const CPrinterContext&) = delete;
    ~CPrinterContext();

    HANDLE Printer() const { return printer_; }
    // The model's description, owned by the cache; null when it cannot be
    // built.
    CDeviceDescription_PlugIn* Description() const { return description_; }
    // Where the description came from, or why there is none.
    const DxdLoadInfo& LoadInfo() const { return loadInfo_; }
    // The driver's information as read at binding; null when the spooler
    // gave none.
    const CDxdFileInfo* Driver() const { return driver_.get(); }
    const std::u16string& DriverName() const { return driverName_; }
    // The driver's ".cfg" profile; empty when it has none.
    const std::u16string& ProfilePath() const { return profilePath_; }
    // "PRNID"; empty when the printer has none and none could be stored.
    const std::u16string& PrinterId() const { return printerId_; }
    // The per-user registry root of the description (GetUserRegistryPath).
    const std::u16string& UserRegistryRoot() const { return userRegistryRoot_; }
    // The key of the model's stored passwords.
    const PasswordKey& GetPasswordKey() const { return passwordKey_; }

private:
    explicit CPrinterContext(HANDLE hPrinter);

    HANDLE printer_;
    CDeviceDescription_PlugIn* description_ = nullptr;
    DxdLoadInfo loadInfo_;
    std::unique_ptr<CDxdFileInfo> driver_;
    std::u16string driverName_;
    std::u16string profilePath_;
    std::u16string printerId_;
    std::u16string userRegistryRoot_;
    PasswordKey passwordKey_;
};

}  // namespace Kvpf
