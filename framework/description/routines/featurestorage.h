// Where the description keeps a feature's value, read in one place: the
// storage kind its "*OEMDataType:" names, refined by its "*Featuretype:"
// (which of the user's stores: document, printer or pop-up settings) and its
// "*FeatureProperty:" (which per-user device store: options or
// communication). The settings stores pick their features by the same three
// texts (CPrinterDriverSettings' table of storage kinds); everything else that
// asks where a setting is kept, or whether it is kept at all, asks this value
// instead of reading the attributes itself.
//
// No errors: a feature or attribute that cannot be read reads as not given.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "idatamgr.h"
#include "idevicemodelmgr.h"

namespace Kvpf {


class FeatureStorage {
public:
    // The attributes, as the description writes their keys.
    static constexpr const char* kTypeKey = "*OEMDataType:";
    static constexpr const char* kSubtypeKey = "*Featuretype:";
    static constexpr const char* kSubtype2Key = "*FeatureProperty:";

    // Storage kinds ("*OEMDataType:").
    static constexpr const char* kDevmode = "OEMDM_MUST";               // the private devmode
    static constexpr const char* kBesideDevmode = "OEMDM";              // the printer's or the user's settings
    static constexpr const char* kPrinterData = "PRINTERDATA";          // the printer's data, every user's
    static constexpr const char* kUserInfo = "EXTERNAL";                // the user's own store
    static constexpr const char* kUserPrinterData = "EXTERNAL_PRINTERDATA";  // the user's device stores
    static constexpr const char* kTemporary = "TEMPORARY";              // memory only
    static constexpr const char* kNoData = "NODATA";                    // no value at all
    static constexpr const char* kPublicDevmode = "PUBDM";              // the public devmode's fields
    // "*Featuretype:" values; a feature without one is a document property.
    static constexpr const char* kDocumentProperty = "DOC_PROPERTY";
    static constexpr const char* kPrinterProperty = "PRINTER_PROPERTY";
    static constexpr const char* kPopup = "POPUP";
    // "*FeatureProperty:" values; a per-user device setting without one is a
    // device option.
    static constexpr const char* kDeviceOptions = "DEVICE_OPTIONS";
    static constexpr const char* kDeviceCommunication = "DEVICE_COMMUNICATION";

    // A feature the description gives no storage.
    FeatureStorage() = default;
    FeatureStorage(std::string type, std::string subtype, std::string subtype2)
        : type_(std::move(type)), subtype_(std::move(subtype)), subtype2_(std::move(subtype2))
    {
    }

    // The one reading of the attributes: `firstText` gives the first text of
    // the feature's attribute of the key, false when it has none. The
    // "*FeatureProperty:" is read only for a per-user device setting
    // ("EXTERNAL_PRINTERDATA"), the one kind whose questions use it.
    static FeatureStorage Read(const std::function<bool(const char* key, std::string& text)>& firstText);

    // The texts as the description gives them; empty when not given (the
    // second subtype also for every kind but a per-user device setting).
    const std::string& Type() const { return type_; }
    const std::string& Subtype() const { return subtype_; }
    const std::string& Subtype2() const { return subtype2_; }

    // The description names a storage kind (the core driver's features, the
    // public devmode's fields and the system's have none).
    bool IsDescribed() const { return !type_.empty(); }
    // Kept in the private devmode, which travels with the document.
    bool InDevmode() const { return type_ == kDevmode; }
    // A document setting kept beside the devmode, in the printer's or the
    // user's settings, and sent with each job in the job's data.
    bool BesideDevmode() const { return type_ == kBesideDevmode; }
    // A printer setting kept in the printer's data, the same for every user.
    bool InPrinterData() const { return type_ == kPrinterData; }
    // Kept per user, in the user's own store of document, printer or pop-up
    // settings.
    bool PerUser() const { return type_ == kUserInfo; }
    // Kept per user in the stores of what the device has and reports.
    bool PerUserDevice() const { return type_ == kUserPrinterData; }
    // A device option or communication setting the description names so:
    // the job's data takes only the options it names, and a sheet lets only
    // the communication settings it names be changed without the right to.
    bool IsDeviceOption() const { return PerUserDevice() && subtype2_ == kDeviceOptions; }
    bool IsDeviceCommunication() const { return PerUserDevice() && subtype2_ == kDeviceCommunication; }
    // Lives only while a dialog that shows it is open.
    bool IsTemporary() const { return type_ == kTemporary; }
    // Has no value to keep.
    bool HoldsNoData() const { return type_ == kNoData; }
    bool InPublicDevmode() const { return type_ == kPublicDevmode; }

    bool IsDocumentProperty() const { return SubtypeOrDefault() == kDocumentProperty; }
    bool IsPrinterProperty() const { return subtype_ == kPrinterProperty; }
    bool IsPopup() const { return subtype_ == kPopup; }

    // The description gives a storage with a value (not "NODATA").
    bool HasData() const { return IsDescribed() && !HoldsNoData(); }
    // The description gives a storage that outlives the dialogs (not
    // "TEMPORARY").
    bool IsStored() const { return IsDescribed() && !IsTemporary(); }
    // The description keeps the value: a storage with a value that outlives
    // the dialogs.
    bool IsKept() const { return HasData() && IsStored(); }
    // A job's data carries the value: the devmode's, those kept beside it and
    // the installed device options, which the user interface sends with
    // every job.
    bool GoesWithJob() const { return InDevmode() || BesideDevmode() || IsDeviceOption(); }

    // Whether a store of the storage kind (type, and when not null subtype
    // and subtype2) holds the feature: the type equal, each subtype asked
    // equal to the feature's or to its default when the description gives
    // none.
    bool IsOfKind(const char* type, const char* subtype, const char* subtype2) const;

private:
    const std::string& SubtypeOrDefault() const;
    const std::string& Subtype2OrDefault() const;

    std::string type_;
    std::string subtype_;
    std::string subtype2_;
};

// The storage of each feature is answered by the printer's context
// (CPrinterContext::Storage).

// Whether the feature's value is kept past the dialogs that show it: the core
// driver keeps the features that stand for its own, the description keeps
// those with a storage that holds a value and is not temporary. An unknown
// feature is not kept.
bool IsKeptSetting(IDataMgr& data, const std::string& feature);
// The same for a caller that has read the feature's storage.
bool IsKeptSetting(IDataMgr& data, const std::string& feature, const FeatureStorage& storage);

}  // namespace Kvpf
