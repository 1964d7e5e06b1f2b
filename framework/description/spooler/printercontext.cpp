/*
 * Gathers what is needed of one printer in a single pass and answers feature questions from the
 * result. Bind takes the driver snapshot first, because the model lookup needs it and the profile
 * path, then derives the password key, registry root and printer identifier. Failures along the
 * way leave fields empty but still yield a context. The keyword map and storage lookups work from
 * the description pointer alone and give empty answers when it is null.
 */
#include "spooler/printercontext.h"

#include <exception>

#include "dxd/attributecache.h"
#include "dxd/devicedescription.h"
#include "dxd/dxdfilelist.h"
#include "spooler/printerid.h"
#include "spooler/userregistrypath.h"

namespace Kvpf {

CPrinterContext::CPrinterContext() = default;

CPrinterContext::CPrinterContext(HANDLE hPrinter) : printer_(hPrinter) {}

CPrinterContext::~CPrinterContext() = default;

std::unique_ptr<CPrinterContext> CPrinterContext::Bind(HANDLE hPrinter)
{
    return Bind(hPrinter, *CDXDSingleton::GetInstance());
}

std::unique_ptr<CPrinterContext> CPrinterContext::Bind(HANDLE hPrinter, CDXDSingleton& cache)
{
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<CPrinterContext> context(new CPrinterContext(hPrinter));
    const DxdModel* model = nullptr;
    try {
        context->driver_ = std::make_unique<CDxdFileInfo>(hPrinter);
        context->driverName_ = context->driver_->GetDriverName();
        context->profilePath_ = context->driver_->FindDependentFile(u".cfg");
        model = cache.GetModel(hPrinter, *context->driver_, context->profilePath_, context->loadInfo_);
    } catch (const std::exception& error) {
        // An exception also discards the snapshot, so Driver() is null, but a name or profile path
        // copied before the throw stays. The model is still null here, which leads to the branch
        // without a description below.
        context->driver_.reset();
        context->loadInfo_.errorText = error.what();
    }
    if (model != nullptr) {
        // Only a plain pointer is kept, so the cache's model must outlive this context.
        context->description_ = model->description.get();
        // A handle that the spooler rejects is answered with the latest
        // model: its profile and key go with it.
        if (context->driverName_.empty()) context->driverName_ = model->driverName;
        if (context->profilePath_.empty()) context->profilePath_ = model->profilePath;
        context->passwordKey_ = model->passwordKey;
    } else {
        // Without a model the key comes from the profile path, which may itself be empty at this
        // point.
        context->passwordKey_ = PasswordKey::FromProfile(context->profilePath_);
    }
    // This has to follow the model lookup, since the root is derived from the description.
    context->userRegistryRoot_ = GetUserRegistryPath(context->description_);
    if (!EnsurePrinterId(hPrinter, &context->printerId_)) context->printerId_.clear();
    return context;
}

std::unique_ptr<CPrinterContext> CPrinterContext::OfDescription(CDeviceDescription_PlugIn* description, CoreKind core)
{
    std::unique_ptr<CPrinterContext> context(new CPrinterContext());
    context->description_ = description;
    context->SetCore(core);
    return context;
}

const CKeywordMap& CPrinterContext::KeywordMap() const
{
    // The map is returned by reference, so the empty one needs static lifetime.
    static const CKeywordMap kNone;
    return description_ != nullptr ? description_->KeywordMap(Core()) : kNone;
}

FeatureStorage CPrinterContext::Storage(const std::string& feature) const
{
    DxdNodeHandle node;
    if (description_ == nullptr || description_->FindChild(nullptr, &node, "*Feature:", feature.c_str()) != S_OK)
        return FeatureStorage();
    return Storage(node);
}

FeatureStorage CPrinterContext::Storage(const DxdNodeHandle& feature) const
{
    if (description_ == nullptr) return FeatureStorage();
    return FeatureStorage::Read([&](const char* key, std::string& text) {
        const char* value = CAttributeCache_Singleton::ReadCachedAttribute(*description_, feature, key);
        if (value == nullptr) return false;
        // The text is copied, so the result does not depend on how long the cache keeps its
        // string.
        text = value;
        return true;
    });
}

}  // namespace Kvpf
