// The link of one printer and its device model to the security-marking
// product (ddm/glblink.h): whether the link may be used, the product's
// settings dialog, its conflict check, and the hand-over of the stored
// marking settings at print time. The product sees the driver's settings as
// numbered items; the handler answers them through its own adapters: the
// device-data-model manager's set (made under the same conditions, without
// the output paper size adapter, in a slightly different order) after two
// of its own for the paper size (item 8) and the output paper size (item
// 262), which therefore answer those items.
//
// Every public operation opens and releases its own product handle. The
// driver name a handle is opened with is the one the last enabled test
// recorded.
//
// Error style: the results the operations document; nothing throws.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ddm/ddmadapter.h"
#include "ddm/glblink.h"

namespace Kvpf {

class CDdmFeature;
class IDataMgr;
class IDeviceModelMgr;

// Item 8: the paper size's "*DdmMap:" number; 256 for a specified size, an
// option without a number, or a paper size that cannot be read.
class CDdmAdpt_PaperSizeForGLB : public CDdmAdapter {
public:
    explicit CDdmAdpt_PaperSizeForGLB(IDeviceModelMgr* manager) : CDdmAdapter(manager, 0, 4) {}
    HRESULT GetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t* value) override;
    void GetItemIDs(std::vector<WORD>& ids) override;
};

// Item 262: the output paper size's paper number; 267 for the paper size
// itself (and for PCL without fitting to a new page), 262 above 9999.
class CDdmAdpt_OutputPaperSizeForGLB : public CDdmAdapter {
public:
    explicit CDdmAdpt_OutputPaperSizeForGLB(IDeviceModelMgr* manager) : CDdmAdapter(manager, 0, 4) {}
    HRESULT GetInteger(DEVMODEW* devmode, DWORD size, WORD id, std::int32_t* value) override;
    void GetItemIDs(std::vector<WORD>& ids) override;
};

// String ids of the failure message of the product's dialog and check.
inline constexpr DWORD kGlbFailureCaptionId = 8320;
inline constexpr DWORD kGlbFailureTextId = 8321;
// String of the description's library holding the model number.
inline constexpr DWORD kGlbModelNumberId = 8308;

class CGlbHandler {
public:
    CGlbHandler(HANDLE printer, IDeviceModelMgr* model);
    virtual ~CGlbHandler();
    CGlbHandler(const CGlbHandler&) = delete;
    CGlbHandler& operator=(const CGlbHandler&) = delete;

    // "*CapSupport_ENABLE_GLB_INTERACTION:" is "True", the product is
    // installed and the printer's driver is registered with it.
    virtual bool IsInteractionEnabled();
    // 1 accepted and taken over ("Glimsure" and the stored block), 2 when the
    // dialog cannot be shown, else the product's answer (-1 after the
    // failure message).
    virtual std::int32_t DisplayUI(HWND owner);
    // -1 when no check can be made, 1 without stored settings, else the
    // product's answer (0: the settings conflict).
    virtual std::int32_t CheckConflict(HWND owner);
    // Both blocks to the product; the number of outputs it will produce.
    virtual bool SetGlbSettings(const std::vector<BYTE>& settings, const std::vector<BYTE>& renderer,
                                std::int32_t& outputs);

    GlbProduct CreateGlbHandle();
    // The records the product asks for, valued by the adapters. Always true.
    bool FillDriverSettings(const GlbProduct& product);
    void CreateAdapters();
    void AddAdapter(std::unique_ptr<CDdmAdapter> adapter);
    bool IsPrinterRegistered();

    const std::vector<GlbDriverSetting>& DriverSettings() const { return driverSettings_; }
    const std::vector<std::unique_ptr<CDdmAdapter>>& Adapters() const { return adapters_; }
    CDdmAdapter* FindAdapter(WORD id) const;
    const std::string& DriverName() const { return driverName_; }
    const std::string& PrinterName() const { return printerName_; }

protected:
    // The failure message's texts from the description's string library.
    virtual GlbFailureMessage FailureMessage();

private:
    HANDLE printer_;
    std::vector<GlbDriverSetting> driverSettings_;
    IDeviceModelMgr* model_;
    std::vector<std::unique_ptr<CDdmAdapter>> adapters_;
    std::unordered_map<WORD, CDdmAdapter*> items_;
    std::unique_ptr<CDdmFeature> features_;
    std::string driverName_;
    std::string printerName_;
};

// On a document sheet's apply: true when the security-marking product's
// interaction is enabled and it finds a conflict, which keeps the page.
bool MarkingRefusesApply(IDataMgr* dataMgr, HWND page);

}  // namespace Kvpf
