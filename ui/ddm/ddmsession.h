// The device-data-model session of one printer handle: it answers the
// request packets (ddmpacket.h) that an application sends with escape 0x1200
// on its printer device context. It keeps a private copy of the printer's
// DEVMODE with a CDeviceModelMgrDdm over it, the font substitution table,
// the watermark lists, the margins entries and the security-marking blob;
// nothing reaches the printer's stored settings until the application
// commits (function 1002).
//
// States: open (1000: mode and handles only), created (1001: DEVMODE copy,
// manager and lists; a second 1001 gives -10). The watermark and margins
// requests live in ddmlists.cpp.
//
// Error style: HandleRequest answers whether the request was handled; the
// packet carries the result code. Nothing throws.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ddm/ddmpacket.h"
#include "ddm/devicemodelmgrddm.h"
#include "win/types.h"

struct IUnknown;
struct IPrintCoreHelper;
struct DEVMODEW;

namespace Kvpf {

// What the session says on the debug output before each setting the rules
// changed (the settings as the sheet would open them), followed by why, and
// before each item it did not set, with why.
inline constexpr char kDdmRuleNotePrefix[] = "Device data model: ";

// A watermark record as the session copies it, whole.
inline constexpr std::size_t kDdmWatermarkRecordSize = 784;
using DdmWatermarkRecord = std::array<BYTE, kDdmWatermarkRecordSize>;

class CDdmSession {
public:
    // Mode 0: the user's settings; 1: the printer's defaults.
    static constexpr std::int32_t kUserMode = 0;
    static constexpr std::int32_t kPrinterDefaultMode = 1;

    ~CDdmSession();
    CDdmSession(const CDdmSession&) = delete;
    CDdmSession& operator=(const CDdmSession&) = delete;

    // A new session for escape 0x1200 with a well-formed open packet (class 0,
    // function 1000; flags bit 0 printer defaults), result 1 written; else
    // null and the packet untouched.
    static std::unique_ptr<CDdmSession> Open(HANDLE printer, IUnknown* coreHelper, DWORD escape, void* input,
                                             std::size_t inputSize);
    // False when the request is not this session's (another escape, an
    // unknown class or function, a second open, a packet too short for its
    // header); the packet is then untouched.
    bool HandleRequest(IUnknown* coreHelper, DWORD escape, void* input, std::size_t inputSize, bool postScript);

    std::int32_t Mode() const { return mode_; }
    bool IsCreated() const { return manager_ != nullptr; }
    CDeviceModelMgrDdm* Manager() const { return manager_.get(); }
    const std::vector<BYTE>& Devmode() const { return devmode_; }
    const std::u16string& TempFilePath() const { return tempFile_; }

private:
    CDdmSession(HANDLE printer, IUnknown* coreHelper, std::int32_t mode);

    std::int32_t Dispatch(const DdmRequestHeader& header, DdmRequestPacket& packet, bool& handled);
    // Size queries; false for a function without one.
    bool SizeOf(WORD function, DWORD& size);

    std::int32_t Create();
    std::int32_t Commit(DWORD flags);
    // The settings as a sheet opened over them keeps them: what the
    // printer's installed options no longer allow becomes what the printer
    // can do, and the tray follows the finishing; each change is said on the
    // debug output (kDdmRuleNotePrefix), with why.
    void ApplyOpeningRules();
    // The rules of a DEVMODE the session took (its create, a DEVMODE set)
    // run once a request reads, changes or commits its settings: a DEVMODE
    // the application gives right after the create is the one they change
    // and say, and each change is said once.
    void ApplyPendingRules();
    // The core driver's settings of the DEVMODE become its helper's current
    // ones, or (`intoDevmode`) the current ones go into the DEVMODE.
    void CopyCoreSettings(bool intoDevmode);
    DWORD ItemListSize(std::vector<WORD>* ids);
    std::int32_t GetItems(BYTE* data, std::size_t room, DWORD stated);
    std::int32_t SetItems(const BYTE* data, std::size_t room);
    // Why the item takes no value of the packet's type: the printer has no
    // such item (no adapter), or it takes a value of another kind; empty
    // when the adapter is to be asked.
    std::string ItemTypeRefusal(WORD id, CDdmAdapter* adapter, WORD type) const;
    // Says on the debug output that the item is not set, and why
    // (kDdmRuleNotePrefix, "item N is not set: WHY").
    void SayRefusal(WORD publicId, const std::string& why) const;
    std::int32_t GetDevmode(BYTE* data, std::size_t room, DWORD flags);
    std::int32_t SetDevmode(const BYTE* data, std::size_t room, DWORD flags);
    std::int32_t GetFontTable(BYTE* data, std::size_t room);
    std::int32_t SetFontTable(const BYTE* data, std::size_t room);
    DWORD FontTableSize() const;
    // The private devmode inside the DEVMODE copy, or null.
    OemPrivateDevmode* LocatePrivateDevmode();
    void LoadFontTable();
    bool SaveFontTable(HANDLE printer);
    void LoadBlob();
    bool SaveBlob();
    bool EnsureTempFile();
    DEVMODEW* DevmodePointer() { return devmode_.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode_.data()); }
    // The core helper of the last event.
    IPrintCoreHelper* CoreHelper() const;
    DWORD DevmodeSize() const { return static_cast<DWORD>(devmode_.size()); }

    // Watermark and margins lists (ddmlists.cpp).
    void LoadWatermarks();
    bool SaveWatermarks();
    DWORD WatermarkNamesSize() const;
    std::int32_t GetWatermarkNames(BYTE* data, std::size_t room) const;
    std::int32_t WatermarkRequest(const BYTE* data, std::size_t room, DWORD flags);
    void LoadMarginsEntries();
    // The papers of the defined entries, then "0".
    std::vector<std::string> MarginsPapers();
    DWORD MarginsListSize();
    std::int32_t GetMarginsList(BYTE* data, std::size_t room);
    std::int32_t MarginsRequest(const BYTE* data, std::size_t room, DWORD flags);
    const char* const* MarginsSides();
    std::int32_t ReadMargins(const std::string& prefix);
    std::int32_t WriteMargins(const std::string& prefix);

    // The printer's context, bound by the first create; the session's
    // settings model and devmode handler answer from it.
    std::unique_ptr<CPrinterContext> context_;
    std::unique_ptr<CDeviceModelMgrDdm> manager_;
    IUnknown* coreHelper_;
    HANDLE printer_;
    std::vector<BYTE> devmode_;
    std::int32_t mode_;
    bool postScript_ = true;
    // The DEVMODE was taken since the rules last ran over it.
    bool rulesPending_ = false;
    std::map<std::string, std::string> fontTable_;
    std::u16string tempFile_;
    std::map<std::string, DdmWatermarkRecord> predefinedWatermarks_;
    std::map<std::string, DdmWatermarkRecord> userWatermarks_;
    // Names of the user store that failed to load: kept at commit.
    std::vector<std::string> unreadUserWatermarks_;
    std::array<WORD, 4> margins_{};
    std::vector<std::string> marginsEntries_;
    std::vector<BYTE> blob_;
    PasswordKey passwordKey_;
};

}  // namespace Kvpf
