// The core driver's property sheet around a user-interface plug-in's sheet
// (machine/coresheet.h). The core's caller gets the request as its initial
// parameter; the plug-in's caller gets the OEMUIPSPARAM, which starts the
// record that also names the plug-in and the sheet wanted.
#include "machine/coresheet.h"

#include "machine/printcore.h"
#include "win/compstui.h"

namespace machine {
namespace {

struct SheetCall {
    OEMUIPSPARAM param;  // first: the plug-in reads its initial parameter as this
    IPrintOemUI2* plugin;
    bool document;
};

LONG CALLBACK PluginSheetCaller(PPROPSHEETUI_INFO info, LPARAM lParam)
{
    const auto* call = reinterpret_cast<const SheetCall*>(info->lParamInit);
    const HRESULT hr = call->document ? call->plugin->DocumentPropertySheets(info, lParam)
                                      : call->plugin->DevicePropertySheets(info, lParam);
    return SUCCEEDED(hr) ? 1 : -1;
}

LONG CALLBACK CoreSheetCaller(PPROPSHEETUI_INFO info, LPARAM lParam)
{
    static WCHAR documentTitle[] = u"Printing Preferences";
    static WCHAR deviceTitle[] = u"Printer Properties";
    auto* call = reinterpret_cast<SheetCall*>(info->lParamInit);
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PFNPROPSHEETUIW,
                                     reinterpret_cast<LPARAM>(&PluginSheetCaller),
                                     reinterpret_cast<LPARAM>(&call->param)) != 0
                   ? 1
                   : -1;
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
        reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam)->pTitle = call->document ? documentTitle : deviceTitle;
        return 1;
    default:
        return 1;
    }
}

}  // namespace

LONG OpenCoreSheet(const CoreSheetRequest& request, DWORD* result)
{
    std::u16string printerName = request.printerName;
    SheetCall call{};
    call.param.cbSize = sizeof call.param;
    call.param.poemuiobj = request.coreUI != nullptr ? CoreUIObject(request.coreUI) : nullptr;
    call.param.hPrinter = request.printer;
    call.param.pPrinterName = printerName.data();
    call.param.hModule = request.module;
    call.param.pPublicDM = request.devmode;
    call.param.pOEMDM = request.pluginBlock;
    call.param.dwFlags = DM_USER_DEFAULT;
    if (request.readOnly) call.param.dwFlags |= request.document ? DM_NOPERMISSION : DPS_NOPERMISSION;
    call.plugin = request.plugin;
    call.document = request.document;
    return CommonPropertySheetUIW(nullptr, &CoreSheetCaller, reinterpret_cast<LPARAM>(&call), result);
}

}  // namespace machine
