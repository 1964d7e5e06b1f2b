// Customized driver builds: whether the driver package is one (its
// description carries a product-customization id or the customized-driver
// flag, or the UI plug-in stored the answer in the printer data), and which
// features such a build locks at their customized default. Each question
// reads the description (through the device-model manager) or the printer
// data again; nothing here is cached beyond one CDriverCustomizeInfo.
//
// Error style: Booleans; a question whose attribute or value cannot be read
// answers false. The classes are built on the caller's stack over a manager
// and a printer handle they do not own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "idevicemodelmgr.h"
#include "idevmodeliteaccess.h"
#include "win/types.h"

namespace Kvpf {

// Printer-data value (REG_DWORD under "PrinterDriverData") holding the kind.
inline constexpr const char16_t* kCustomizedDriverValue = u"CustomizedDriver";

// Kinds of customized build.
enum CustomizedDriverKind : std::int32_t {
    kNotCustomized = 0,
    kCustomizedById = 1,    // "*PDCTID:" is not empty
    kCustomizedByFlag = 2,  // "*CustomizedDriver:" is "True"
};

// Decides once whether the driver is customized: from the description's
// global attributes when a manager is given, else from the printer data.
// Built on the caller's stack over a manager it does not own.
class CDriverCustomizeInfo {
public:
    CDriverCustomizeInfo(IDeviceModelMgr* manager, HANDLE printer) : manager_(manager), printer_(printer) {}
    // Reads the description through the manager when one is given, else
    // through the devmode accessor, else the printer data.
    CDriverCustomizeInfo(IDeviceModelMgr* manager, IDevmodeLiteAccess* lite, HANDLE printer)
        : manager_(manager), lite_(lite), printer_(printer)
    {
    }
    virtual ~CDriverCustomizeInfo() = default;

    // Runs the detection when it has not yet succeeded; *detected (when
    // given) tells whether it has. False when not customized or unknown.
    bool IsCustomizedDriver(bool* detected = nullptr);
    std::int32_t GetKind() const { return kind_; }
    // Stores the kind as the printer-data value, running the detection
    // first when needed; false when the kind is unknown or cannot be written.
    bool SetCustomizedDriverFlag();

private:
    bool Detect();
    // A global attribute as text, from the manager or the devmode accessor.
    bool ReadGlobal(const char* key, std::string& value);

    IDeviceModelMgr* manager_;
    IDevmodeLiteAccess* lite_ = nullptr;
    HANDLE printer_;
    bool detected_ = false;
    std::int32_t kind_ = kNotCustomized;
};

// Flag word of a feature's "*CustomizeFlag:".
enum CustomizeFlagBits : std::uint16_t {
    kCustomizeNone = 1,     // "None"
    kCustomizeDefault = 2,  // "DefaultOption": the default was customized
    kCustomizeLocked = 4,   // "NotChange": locked at that default (with 2)
};

// Adds the bits of one "*CustomizeFlag:" text to the flag word: "DefaultOption"
// and "NotChange" add theirs, "None" makes it exactly kCustomizeNone, any
// other text leaves it as it is.
void ParseCustomizeFlag(const std::string& text, std::uint16_t& flags);

// The parsed "*CustomizeFlag:" of one feature; the flag word is 0 until a
// text is parsed.
class CCustomizeState {
public:
    CCustomizeState() = default;
    virtual ~CCustomizeState() = default;

    void ParseCustomizeFlag(const std::string& text) { Kvpf::ParseCustomizeFlag(text, flags_); }
    std::uint16_t GetFlags() const { return flags_; }
    bool HasCustomizedDefault() const { return (flags_ & kCustomizeDefault) != 0; }
    bool IsLocked() const { return (flags_ & kCustomizeLocked) != 0; }

private:
    std::uint16_t flags_ = 0;
};

// The questions asked about a feature's customization, answered from the
// description through the manager on every call.
class CCustomizeInfo {
public:
    explicit CCustomizeInfo(IDeviceModelMgr* manager) : manager_(manager) {}
    // Over a devmode accessor, which names its attributes by description key.
    explicit CCustomizeInfo(IDevmodeLiteAccess& lite) : manager_(nullptr), lite_(&lite) {}
    virtual ~CCustomizeInfo() = default;

    // The manager's attribute list of the feature; through a devmode
    // accessor the name "DefaultOption" is asked as "*DefaultOption:".
    // E_FAIL with neither.
    HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& attribute,
                                    std::vector<std::string>& values);
    // Parses the first "*CustomizeFlag:" text into the state (an empty list
    // leaves it unchanged); false when the attribute cannot be read.
    bool ReadCustomizeFlag(const std::string& feature, CCustomizeState& state);
    // "NotChange".
    bool IsNotChangeable(const std::string& feature);
    // "DefaultOption" or "NotChange".
    bool HasCustomizedDefault(const std::string& feature);
    // The first text of "DefaultOption"; false when it cannot be read or the
    // list is empty.
    bool GetDefaultOption(const std::string& feature, std::string& option);
    // The feature is locked and the option is the default it is locked at.
    bool IsFixedToOption(const std::string& feature, const std::string& option);
    // The option is the default and the feature's current option as well.
    bool MatchesCustomizedDefault(const std::string& feature, const std::string& option);

private:
    IDeviceModelMgr* manager_;
    IDevmodeLiteAccess* lite_ = nullptr;
};

// The feature's flag word from its first "*CustomizeFlag:" text (an empty
// list adds nothing); false when the attribute cannot be read.
bool ReadCustomizeFlag(IDeviceModelMgr& manager, const std::string& feature, std::uint16_t& flags);
// The feature is locked ("NotChange").
bool IsNotChangeable(IDeviceModelMgr& manager, const std::string& feature);
// The feature's customized default (attribute "DefaultOption"); false when
// it cannot be read or the list is empty.
bool GetDefaultOption(IDeviceModelMgr& manager, const std::string& feature, std::string& option);
// The feature is locked and the option is its customized default.
bool IsFixedToOption(IDeviceModelMgr& manager, const std::string& feature, const std::string& option);

}  // namespace Kvpf
