// CADCInfomationControl: reads the physical printer's configuration through
// the device-communication library (devinfo/adclibrary.h) and turns the
// answers into settings through the data manager. One object serves one run:
//   mode 1 (NotifyCapsChanged): the interactive retrieval of the device-option
//          controls; reads back the address and community name, writes the
//          installed options and tray papers, runs the "OPEN" pass on
//          "AllProp", reports "ADCResult" and raises the "Caps*Changed" flags;
//   mode 2: only the device's network address (the printer-status button);
//   mode 3: the silent retrieval at a page's initialisation while
//          IsDeviceCommunicationOn holds.
// The device handle exists only inside Execute: every path out of it closes
// the device, which also unloads the library.
//
// Error style: integer codes as the library gives them (0 success, 8 success
// with a warning, 1 or another library code failure); Booleans inside.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "devinfo/adclibrary.h"
#include "win/types.h"

namespace Kvpf {

class IDataMgr;

// Bidirectional communication is on: the process is not a protected browser
// process ("IsIEProtectedProcess" is not "True") and the feature set's
// device-communication feature is "On".
bool IsDeviceCommunicationOn(IDataMgr& data);

// The text ids "ADCResult" takes.
inline constexpr DWORD kAdcResultSucceeded = 30107;
inline constexpr DWORD kAdcResultFailed = 30108;

// The retrieval's modes.
inline constexpr std::uint16_t kAdcModeInteractive = 1;
inline constexpr std::uint16_t kAdcModeAddressOnly = 2;
inline constexpr std::uint16_t kAdcModeSilent = 3;

// Pending settings: feature keyword to option keyword, in byte order of the
// feature keyword.
using AdcSettings = std::map<std::string, std::string>;

class CADCInfomationControl {
public:
    CADCInfomationControl(HWND owner, IDataMgr* data);
    CADCInfomationControl(const CADCInfomationControl&) = delete;
    CADCInfomationControl& operator=(const CADCInfomationControl&) = delete;
    // Memory only: Execute has closed the device by then.
    virtual ~CADCInfomationControl() = default;

    // Runs the mode; `address` receives the network address when the run
    // gets that far.
    virtual std::int32_t Execute(std::uint16_t mode, std::string& address);
    // Mode 1, then its outcome: the four refresh flags, the bidirectional
    // feature's state and the "ADCResult" text.
    virtual void NotifyCapsChanged(std::string& address);
    // Whether the run may go on after an open that gave `code`.
    virtual bool ReadNetworkSettings(std::int32_t code);
    // Installed options, the customization check, tray papers, the writes
    // and (mode 1) the "OPEN" pass; false after a customization conflict.
    virtual bool ApplyDeviceInformation();

    bool LoadAdcSettings();
    bool ReadPrinterNames();
    std::int32_t OpenDevice();
    // A non-empty pending option of the feature, else its current option
    // (0 when an option was found).
    HRESULT GetPendingOrCurrentOption(const std::string& feature, std::string& option);

    // Installed-option decoding: one pending entry per known keyword of the
    // list, in the list's order.
    void ReadInstalledOptions(const std::list<std::string>& keywords);
    // Tray paper decoding into `trays`: S_OK, or E_FAIL with `trays` cleared
    // when a tray cannot be read (or untouched when the count cannot).
    HRESULT ReadTrayPapers(AdcSettings& trays);
    std::string MatchPaperSize(const TrayInfoRecord& record);
    std::string MapMediaType(const TrayInfoRecord& record);
    std::string MapPaperColor(const TrayInfoRecord& record);
    void ClearCustomPaperNames();

    const AdcSettings& PendingSettings() const { return pending_; }
    std::uint16_t Mode() const { return mode_; }

private:
    bool ReadBoolean(const char* name, bool& flag);
    // "True"/"False", or empty when the read fails.
    std::string BooleanText(const char* name);
    bool ReadInteger(const char* name, std::int32_t& value);
    void ReadRomVersion();
    void ReadInstalledMemory();
    void ReadTrayComposition();
    void ReadHcfTray();
    void ReadFinisher();
    void ReadHolePunching();
    bool IsHiddenOption(const std::string& feature, const std::string& option);
    // The table option of a device name, the custom name written at once.
    std::string MapDeviceName(const std::string& name, const char* customPrefix, bool media);
    void CloseDevice();

    IDataMgr* data_;
    AdcHandle device_ = nullptr;
    HWND owner_;
    std::uint16_t langId_ = 0;
    std::uint16_t mode_ = 0;
    std::string deviceDll_;
    std::string sysObjectId_;
    std::string libraryPath_;
    std::string addResoDll_;
    std::string driverName_;
    std::string portName_;
    std::string networkAddress_;
    std::string communityName_;
    AdcSettings pending_;
};

}  // namespace Kvpf
