// What the layers above the description need of one bound printer, gathered
// once where the printer is bound and passed down: the handle, the model's
// description, the snapshot of the driver's information, the ".cfg" profile,
// the printer identifier, the per-user registry root and the password key.
// Nothing below the binding asks the spooler or the process-wide cache for
// these again.
//
// The context also answers what depends on the core driver the printer runs
// under: which core it is (not yet known until the code learns it: the core
// publishes its helper, a model is made for a core or a devmode names the
// core it was made under), the description's keyword map under that core,
// and where the description keeps each feature's value.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "dxd/dxdsingleton.h"
#include "privatedevmode.h"
#include "profile/passwordscramble.h"
#include "routines/featurestorage.h"
#include "routines/keywordmap.h"
#include "win/types.h"

namespace Kvpf {

class CDeviceDescription_PlugIn;
class CDxdFileInfo;
struct DxdNodeHandle;

class CPrinterContext {
public:
    // Binds the printer (the handle stays the caller's): takes the driver's
    // snapshot, finds the profile, gets the model's description from the
    // cache and reads the printer identifier. Never null; a printer without
    // a description gives a context whose Description() is null, with the
    // reason in LoadInfo().
    static std::unique_ptr<CPrinterContext> Bind(HANDLE hPrinter);
    static std::unique_ptr<CPrinterContext> Bind(HANDLE hPrinter, CDXDSingleton& cache);
    // The context of a description alone, with no printer bound: for code
    // that is handed a description and a core (a devmode read outside any
    // printer, a routine under test). Everything but the description and the
    // core reads as empty.
    static std::unique_ptr<CPrinterContext> OfDescription(CDeviceDescription_PlugIn* description,
                                                          CoreKind core = CoreKind::Unknown);

    CPrinterContext(const CPrinterContext&) = delete;
    CPrinterContext& operator=(const CPrinterContext&) = delete;
    virtual ~CPrinterContext();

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

    // The core driver the printer runs under; Unknown until it is learned.
    CoreKind Core() const { return core_.load(std::memory_order_relaxed); }
    void SetCore(CoreKind core) { core_.store(core, std::memory_order_relaxed); }
    // The description's keyword map under the core (a core not yet known
    // takes the PostScript core's: KeywordMapCore); an empty map without a
    // description.
    const CKeywordMap& KeywordMap() const;
    // Where the description keeps the feature's value; not given for a
    // feature the description does not declare (the core driver's own, the
    // public devmode's fields and the system's).
    virtual FeatureStorage Storage(const std::string& feature) const;
    // The same for a "*Feature:" node of the description.
    FeatureStorage Storage(const DxdNodeHandle& feature) const;

protected:
    // A context with nothing bound, for a settings model that answers the
    // storage itself.
    CPrinterContext();

private:
    explicit CPrinterContext(HANDLE hPrinter);

    HANDLE printer_ = nullptr;
    CDeviceDescription_PlugIn* description_ = nullptr;
    DxdLoadInfo loadInfo_;
    std::unique_ptr<CDxdFileInfo> driver_;
    std::u16string driverName_;
    std::u16string profilePath_;
    std::u16string printerId_;
    std::u16string userRegistryRoot_;
    PasswordKey passwordKey_;
    std::atomic<CoreKind> core_{CoreKind::Unknown};
};

}  // namespace Kvpf
