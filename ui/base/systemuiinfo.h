// Where a user interface was opened: the printer, the common property
// sheet's callback through which pages are added, the user's permission to
// change settings, the classified invocation context (0 printer properties,
// 1 and 2 printing preferences, 3 an application's document properties, 4 no
// sheet) and the help file. Every display and control of a sheet has one as
// its owner.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "win/compstui.h"
#include "win/types.h"

struct OEMUIPSPARAM;

namespace Kvpf {

// The modes a sheet is opened in (GetMode).
enum SheetMode : std::int32_t {
    kModeDocumentProperties = 1,  // document properties, and the dialogs shown at print time
    kModePrinterProperties = 2,
};

class CSystemUIInfo {
public:
    // The sheet's mode: kModeDocumentProperties or kModePrinterProperties.
    CSystemUIInfo(HANDLE sheet, OEMUIPSPARAM* parameters, PFNCOMPROPSHEET callback, std::int32_t mode);
    CSystemUIInfo(const CSystemUIInfo&) = delete;
    CSystemUIInfo& operator=(const CSystemUIInfo&) = delete;
    virtual ~CSystemUIInfo() = default;

    // The first of the printer driver's dependent files ending in ".chm".
    virtual bool GetHelpFile(std::u16string& path);
    // Computed once, with the window of the first call.
    std::int32_t GetInvocationContext(HWND window, std::int32_t* detail = nullptr);

    HANDLE GetPrinter() const { return printer_; }
    HWND GetWindow() const { return window_; }
    void SetWindow(HWND window) { window_ = window; }
    const std::u16string& GetPrinterName() const { return printerName_; }
    // 1 when the user may change the settings.
    std::int32_t GetPermission() const { return permission_; }
    void SetPermission(std::int32_t permission) { permission_ = permission; }
    std::int32_t GetMode() const { return mode_; }
    HANDLE GetSheetHandle() const { return sheet_; }
    PFNCOMPROPSHEET GetSheetCallback() const { return callback_; }
    OEMUIPSPARAM* GetParameters() const { return parameters_; }
    bool HasParameters() const { return hasParameters_ != 0; }
    // True the first time it is asked: the sheet starts the device's
    // bidirectional-communication program once, whichever tab asks first.
    bool TakeBidiProgramStart() { return !std::exchange(bidiProgramStarted_, true); }

protected:
    HANDLE printer_ = nullptr;
    HWND window_ = nullptr;
    std::u16string printerName_;
    std::int32_t permission_ = 0;
    std::int32_t invocationContext_ = 9;
    std::int32_t contextDetail_ = 0;
    std::int32_t mode_;
    HANDLE sheet_;
    OEMUIPSPARAM* parameters_;
    PFNCOMPROPSHEET callback_;
    BYTE hasParameters_;
    bool bidiProgramStarted_ = false;
};

// The owner of a dialog shown at print time from a printer handle.
class CPrintingUIInfo : public CSystemUIInfo {
public:
    explicit CPrintingUIInfo(HANDLE printer);
};

}  // namespace Kvpf
