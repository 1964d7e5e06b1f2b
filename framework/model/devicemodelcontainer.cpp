/*
 * Builds the device models on first need, keeps one per index in a map, and routes later devmodes
 * and helpers to the model already there. Creating the plug-in model sets context_, and creating
 * the core model then writes its core kind into that context. A core model made first finds no
 * context to tell, so the plug-in model has to come first if the context is to learn the kind this
 * way.
 */
#include "devicemodelcontainer.h"

#include "devicemodelcore.h"
#include "devicemodelplugin.h"
#include "devicemodelpublic.h"

namespace Kvpf {

// Members are destroyed in reverse order, which would take ownContext_ before models_. Clearing
// here lets model 0 go while the context it was made over still exists.
CDeviceModelContainer::~CDeviceModelContainer() { models_.clear(); }

void CDeviceModelContainer::Clear()
{
    // ownContext_ is left alone and lives until it is replaced or the container goes.
    models_.clear();
    context_ = nullptr;
}

void CDeviceModelContainer::CreateGpdModel(IPrintCoreHelperUni* helper)
{
    if (models_.count(kCoreDriverModel) != 0) return;
    models_[kCoreDriverModel] = std::make_unique<CDeviceModel_Gpd>(helper);
    unidrvModel_ = true;
    if (context_ != nullptr) context_->SetCore(CoreKind::Unidrv);
}

void CDeviceModelContainer::CreatePpdModel(IPrintCoreHelperPS* helper)
{
    if (models_.count(kCoreDriverModel) != 0) return;
    models_[kCoreDriverModel] = std::make_unique<CDeviceModel_Ppd>(helper);
    unidrvModel_ = false;
    if (context_ != nullptr) context_->SetCore(CoreKind::PostScript);
}

HRESULT CDeviceModelContainer::CreatePlugInModel(CPrinterContext& context, OemPrivateDevmode* devmode, HANDLE printer,
                                                 const PasswordKey& key)
{
    // With a model present, the context, printer and key are ignored and only the devmode is used.
    if (models_.count(kPlugInModel) == 0) {
        models_[kPlugInModel] = std::make_unique<CDeviceModel_PlugIn>(context, devmode, printer, key);
        context_ = &context;
    }
    return models_[kPlugInModel]->SetOemDevmode(devmode);
}

HRESULT CDeviceModelContainer::CreatePlugInModel(CDeviceDescription_PlugIn* description, OemPrivateDevmode* devmode,
                                                 HANDLE printer, std::int32_t coreKind, const PasswordKey& key)
{
    // Must return before ownContext_ is assigned: replacing it would destroy the context an
    // existing model may stand on.
    if (models_.count(kPlugInModel) != 0) return models_[kPlugInModel]->SetOemDevmode(devmode);
    ownContext_ = CPrinterContext::OfDescription(description, CoreKindOf(coreKind));
    return CreatePlugInModel(*ownContext_, devmode, printer, key);
}

void CDeviceModelContainer::ContextMoved(CPrinterContext* context)
{
    if (context_ != nullptr) context_ = context;
}

void CDeviceModelContainer::CreatePublicModel(DEVMODEW* devmode, bool unidrv)
{
    if (models_.count(kPublicModel) != 0) return;
    models_[kPublicModel] = std::make_unique<CDeviceModel_public>(devmode, unidrv);
}

CDeviceModel* CDeviceModelContainer::GetModel(std::int32_t index)
{
    // Uses find because operator[] would insert a null entry, which the count checks would then
    // take for an existing model.
    auto it = models_.find(index);
    return it == models_.end() ? nullptr : it->second.get();
}

void CDeviceModelContainer::AddModel(std::int32_t index, std::unique_ptr<CDeviceModel> model)
{
    if (models_.count(index) == 0) models_[index] = std::move(model);
}

bool CDeviceModelContainer::IsUniDriver() { return unidrvModel_; }

const CKeywordMap& CDeviceModelContainer::KeywordMap()
{
    // Static, so the returned reference stays valid after the call.
    static const CKeywordMap kNone;
    return context_ != nullptr ? context_->KeywordMap() : kNone;
}

void CDeviceModelContainer::SetPublicDevmode(DEVMODEW* devmode, bool unidrv)
{
    // The unidrv flag matters only when the model is created; rebinding ignores it.
    if (CDeviceModel* model = GetModel(kPublicModel))
        model->SetPublicDevmode(devmode);
    else
        CreatePublicModel(devmode, unidrv);
}

void CDeviceModelContainer::SetOemDevmode(OemPrivateDevmode* devmode)
{
    // Creates nothing when model 0 is absent, since there is no context here to build it over.
    if (CDeviceModel* model = GetModel(kPlugInModel)) model->SetOemDevmode(devmode);
}

void CDeviceModelContainer::SetCoreHelperPS(IPrintCoreHelperPS* helper)
{
    if (CDeviceModel* model = GetModel(kCoreDriverModel))
        model->SetCoreHelperPS(helper);
    else
        CreatePpdModel(helper);
}

void CDeviceModelContainer::SetCoreHelperUni(IPrintCoreHelperUni* helper)
{
    if (CDeviceModel* model = GetModel(kCoreDriverModel))
        model->SetCoreHelperUni(helper);
    else
        CreateGpdModel(helper);
}

}  // namespace Kvpf
