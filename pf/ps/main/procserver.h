// The procedure-set server: the rendering function that serves the core
// driver's injection points for the PostScript feature objects, framing what
// they write in "%-OEMPluginInsertBegin" / "%-OEMPluginInsertEnd". It owns
// the feature objects, the names of the procedure sets they define (held in
// "OEMPluginDict" and listed among the document's supplied resources) and
// the page and sheet count some of them need.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "invocation.h"
#include "renderingfunction.h"
#include "win/devmode.h"

namespace Kvpf {

class IDeviceModelMgr;

class RFPSProcServer : public RenderingFunction {
public:
    RFPSProcServer();
    ~RFPSProcServer() override;

    // The base initialisation (its failure unchanged), then the seventeen
    // feature objects; E_FAIL when they exist already.
    HRESULT Initialize(IKvpsRenderingSystem* system) override;
    // Serves one injection point; always S_OK.
    HRESULT OnCommand(DWORD index) override;

    const std::vector<std::unique_ptr<CInvocation>>& Features() const { return features_; }
    const std::vector<std::string>& ProcSetNames() const { return procSetNames_; }

    // The page tracker.
    struct PageTracker {
        DEVMODEW currentDevmode{};
        DEVMODEW previousDevmode{};
        std::string currentInputSlot;
        std::string previousInputSlot;
        std::uint32_t pages = 0;
        std::uint32_t sheet = 0;
        std::uint32_t pagesOnSheet = 0;
        std::int32_t pagesPerSheet = 0;
        bool newSheet = false;
        bool rotatedNup = false;
    };
    const PageTracker& Tracker() const { return tracker_; }

protected:
    // What one injection point works on.
    struct Binding {
        IDeviceModelMgr* settings = nullptr;
        DEVMODEW* devmode = nullptr;
        PDEVOBJ devobj = nullptr;
    };
    // Re-attaches to the system's current device; false when it has none.
    virtual bool Bind(Binding& binding);
    // The text into the job.
    virtual bool Emit(const std::string& text);
    // Creates the feature objects over the settings; false when they exist.
    bool CreateFeatures(IDeviceModelMgr* settings);

private:
    enum class Hook { BeginDefaults, ProcSet, BeginSetup, EndSetup, BeginPageSetup, EndPageSetup, BeginSheet, EndSheet,
                      ShowPage };

    void RunHook(Hook hook, DWORD index, const Binding& binding, std::string* collected);
    void RefreshContext(CInvocation& feature, DWORD index, const Binding& binding);
    void WriteFeatureText(const std::string& text);
    void TrackPage(const Binding& binding);
    void ServeEndProlog(const Binding& binding);

    std::vector<std::unique_ptr<CInvocation>> features_;
    std::vector<std::string> procSetNames_;
    bool insertOpen_ = false;
    PageTracker tracker_;
};

}  // namespace Kvpf
