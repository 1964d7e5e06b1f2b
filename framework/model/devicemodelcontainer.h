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
    // Creates model 0 when there is none, then hands it the private devmode
    // (that call's code is the result). A null description throws, as the
    // plug-in model does.
    virtual HRESULT CreatePlugInModel(CDeviceDescription_PlugIn* description, OemPrivateDevmode* devmode,
                                      HANDLE printer, std::int32_t coreKind, const PasswordKey& key = PasswordKey());
    // Nothing happens when model 2 exists.
    virtual void CreatePublicModel(DEVMODEW* devmode, bool unidrv);
    // Null for an index without a model.
    virtual CDeviceModel* GetModel(std::int32_t index);
    // Takes the model under the index when none is there; otherwise the
    // model is destroyed and the existing one stays.
    virtual void AddModel(std::int32_t index, std::unique_ptr<CDeviceModel> model);
    // Whether model 1 was created over the Unidrv core.
    virtual bool IsUniDriver();
    // The description's keyword map under model 1's core (a core not yet
    // known while there is none: KeywordMapCore); an empty map before model
    // 0 exists.
    const CKeywordMap& KeywordMap();
    // Creates model 2 (even over a null devmode) or rebinds it.
    virtual void SetPublicDevmode(DEVMODEW* devmode, bool unidrv);
    virtual void SetOemDevmode(OemPrivateDevmode* devmode);
    // Creates model 1 or hands the helper to it (a model of the other kind
    // ignores it).
    virtual void SetCoreHelperPS(IPrintCoreHelperPS* helper);
    virtual void SetCoreHelperUni(IPrintCoreHelperUni* helper);

private:
    std::map<std::int32_t, std::unique_ptr<CDeviceModel>> models_;
    // The core of model 1; not yet known before one is created.
    CoreKind coreKind_ = CoreKind::Unknown;
    CDeviceDescription_PlugIn* description_ = nullptr;
};

}  // namespace Kvpf
