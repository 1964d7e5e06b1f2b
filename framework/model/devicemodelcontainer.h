// The device models of one device-model manager: model 0 the plug-in model,
// model 1 the core driver's model, model 2 the public-devmode model. Each is
// created on first need and owned here; later devmodes and helpers go to the
// existing model. Once model 1 exists its kind never changes: a PostScript
// model stays when a Unidrv helper arrives later, and the reverse.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "devicemodel.h"
#include "routines/keywordmap.h"
#include "profile/passwordscramble.h"
#include "spooler/printercontext.h"

namespace Kvpf {

inline constexpr std::int32_t kPlugInModel = 0;
inline constexpr std::int32_t kCoreDriverModel = 1;
inline constexpr std::int32_t kPublicModel = 2;

class CDeviceModelContainer {
public:
    CDeviceModelContainer() = default;
    virtual ~CDeviceModelContainer();
    CDeviceModelContainer(const CDeviceModelContainer&) = delete;
    CDeviceModelContainer& operator=(const CDeviceModelContainer&) = delete;

    // Destroys every model.
    virtual void Clear();
    // Nothing happens when model 1 exists.
    virtual void CreateGpdModel(IPrintCoreHelperUni* helper);
    virtual void CreatePpdModel(IPrintCoreHelperPS* helper);
    // Creates model 0 over the printer's context (the caller keeps it) when
    // there is none, then hands it the private devmode (that call's code is
    // the result). A context without a description throws, as the plug-in
    // model does.
    virtual HRESULT CreatePlugInModel(CPrinterContext& context, OemPrivateDevmode* devmode, HANDLE printer,
                                      const PasswordKey& key = PasswordKey());
    // The same over a context of the description and core alone, which the
    // container keeps (a model made outside any bound printer).
    HRESULT CreatePlugInModel(CDeviceDescription_PlugIn* description, OemPrivateDevmode* devmode, HANDLE printer,
                              std::int32_t coreKind, const PasswordKey& key = PasswordKey());
    // Nothing happens when model 2 exists.
    virtual void CreatePublicModel(DEVMODEW* devmode, bool unidrv);
    // Null for an index without a model.
    virtual CDeviceModel* GetModel(std::int32_t index);
    // Takes the model under the index when none is there; otherwise the
    // model is destroyed and the existing one stays.
    virtual void AddModel(std::int32_t index, std::unique_ptr<CDeviceModel> model);
    // Whether model 1 was created over the Unidrv core.
    virtual bool IsUniDriver();
    // The keyword map of model 0's context (under the core it knows); an
    // empty map before model 0 exists.
    const CKeywordMap& KeywordMap();
    // The context model 0 was made over (its core learns model 1's); null
    // before model 0 exists.
    CPrinterContext* Context() const { return context_; }
    // The manager moved to another context: model 0's answers come from it.
    void ContextMoved(CPrinterContext* context);
    // Creates model 2 (even over a null devmode) or rebinds it.
    virtual void SetPublicDevmode(DEVMODEW* devmode, bool unidrv);
    virtual void SetOemDevmode(OemPrivateDevmode* devmode);
    // Creates model 1 or hands the helper to it (a model of the other kind
    // ignores it).
    virtual void SetCoreHelperPS(IPrintCoreHelperPS* helper);
    virtual void SetCoreHelperUni(IPrintCoreHelperUni* helper);

private:
    std::map<std::int32_t, std::unique_ptr<CDeviceModel>> models_;
    // Whether model 1 was made over the Unidrv core.
    bool unidrvModel_ = false;
    CPrinterContext* context_ = nullptr;
    std::unique_ptr<CPrinterContext> ownContext_;
};

}  // namespace Kvpf
