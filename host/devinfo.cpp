// devinfo: a retrieval of the device's information through the printer's
// device-communication library, as the device-option controls (mode 1), the
// printer-status button (mode 2) or a page's initialisation (mode 3) run it;
// prints the outcome and every setting the device's answers decided, and
// keeps the printer's settings.
#include <string>

#include "devinfo/adcinfo.h"
#include "host/commands.h"
#include "host/host_error.h"
#include "host/settings_session.h"
#include "host/utf8_text.h"
#include "layout/layouthandler.h"
#include "routines/queryroutines.h"
#include "support/convert.h"

namespace host {
namespace {

std::string Current(Kvpf::CDataMgr& data, const std::string& feature)
{
    std::string value;
    if (FAILED(data.GetOptionA(feature, value))) return "(unreadable)";
    return value.empty() ? "\"\"" : value;
}

}  // namespace

int RunDevinfo(const Arguments& args, std::ostream& out)
{
    const int mode = args.mode.value_or(Kvpf::kAdcModeInteractive);
    SettingsSession session(args[0], args.devmodeFile);
    Kvpf::CDataMgr& data = session.Data();
    // The retrieval finds its texts ("String") through the printer's layout.
    Kvpf::CLayoutHandler layout;
    layout.Initialize(session.Manager().GetDeviceDescription(), &session.Manager());
    data.SetLayoutHandler(&layout);
    struct LayoutRelease {
        Kvpf::CDataMgr& data;
        ~LayoutRelease() { data.SetLayoutHandler(nullptr); }
    } release{data};
    // The printer's own settings are what a retrieval starts from.
    data.LoadSettings(session.Printer(), 0, false, false);

    Kvpf::CADCInfomationControl control(nullptr, &data);
    std::string address;
    std::int32_t code = 0;
    if (mode == Kvpf::kAdcModeInteractive) {
        control.NotifyCapsChanged(address);
        std::u16string wide;
        data.GetOptionW("ADCResult", wide);
        out << "result " << ListedText(Kvpf::WideToUtf8(wide)) << "\n";
        std::string bidi;
        if (SUCCEEDED(Kvpf::GetBidiFeatureName(data, bidi))) out << bidi << "=" << Current(data, bidi) << "\n";
    } else {
        code = control.Execute(static_cast<std::uint16_t>(mode), address);
        out << "code " << code << "\n";
    }
    out << "address " << ListedText(address) << "\n";
    for (const auto& [feature, option] : control.PendingSettings()) {
        const std::string now = Current(data, feature);
        out << "device " << feature << "=" << (option.empty() ? "\"\"" : option);
        if (now != (option.empty() ? "\"\"" : option)) out << " (kept " << now << ")";
        out << "\n";
    }
    if (mode != Kvpf::kAdcModeAddressOnly) {
        if (FAILED(data.SaveSettings(session.Printer(), 0)))
            throw HostError("the printer's settings could not all be saved");
        session.Keep();
    }
    // Mode 1 tells its outcome by the bidirectional-communication state.
    if (mode == Kvpf::kAdcModeInteractive) {
        std::string bidi;
        return SUCCEEDED(Kvpf::GetBidiFeatureName(data, bidi)) && Current(data, bidi) == "On" ? kExitOk
                                                                                               : kExitFailed;
    }
    return Kvpf::AdcSucceeded(code) ? kExitOk : kExitFailed;
}

}  // namespace host
