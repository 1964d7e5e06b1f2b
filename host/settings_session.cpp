#include "host/settings_session.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "devicemodelcontainer.h"
#include "devicemodelpublic.h"
#include "devmodehandler.h"
#include "host/coredriver/coredriverui.h"
#include "host/devmode_file.h"
#include "host/given_devmode.h"
#include "host/host_error.h"
#include "host/printer_handle.h"
#include "host/utf8_text.h"
#include "machine/printcore.h"
#include "markedpublicfields.h"
#include "modifydevmode.h"
#include "preconfigdefaults.h"
#include "printerdriversettings.h"
#include "stores.h"
#include "resources/resourcedllname.h"
#include "routines/publicfields.h"
#include "spooler/printercontext.h"
#include "support/convert.h"
#include "privatedevmode.h"

namespace host {
namespace {

// The size the devmode store needs for this description: its layout alone
// is read, as the settings' own devmode store reads it; the other stores
// are read once, by the manager.
DWORD PrivateValuesSize(Kvpf::CPrinterContext& context)
{
    const Kvpf::StorageKind& devmodeKind = Kvpf::kStorageKinds[0];
    Kvpf::CPreservation_Devmode probe;
    probe.SetPasswordKey(context.GetPasswordKey());
    probe.SetPrinterContext(&context);
    probe.Initialize(context.Description(), context.Printer(), devmodeKind.type, devmodeKind.subtype,
                     devmodeKind.subtype2, true);
    return probe.GetRequiredSize();
}

// The paper-size feature's custom size.
constexpr const char* kCustomPaperOption = "SpecifySize";

// The settings kind read when settings are opened: the printer's data and
// the user's stores; the devmode's own values stay as they are.
constexpr DWORD kOpeningKind = 0;

// The job fields of the public model; the paper's fields are marked where
// the core's paper is followed.
constexpr const Kvpf::PublicField* kJobFields[] = {
    Kvpf::FindPublicField("Orientation"), Kvpf::FindPublicField("AppZoomValue"), Kvpf::FindPublicField("Copies"),
    Kvpf::FindPublicField("InputBin"),    Kvpf::FindPublicField("PrintQuality"), Kvpf::FindPublicField("ColorMode"),
    Kvpf::FindPublicField("Duplex"),      Kvpf::FindPublicField("YResolution"),  Kvpf::FindPublicField("TTOption"),
    Kvpf::FindPublicField("Collate"),     Kvpf::FindPublicField("ICMMethod"),    Kvpf::FindPublicField("ICMIntent"),
    Kvpf::FindPublicField("PaperType")};
static_assert(std::find(std::begin(kJobFields), std::end(kJobFields), nullptr) == std::end(kJobFields),
              "every job field is a field of the public field table");

// The public devmode's bit in dmFields of a job field of the public model
// ("Copies", "Orientation", "Collate"...); 0 for any other name, the paper's
// fields among them, whose bits the public field table's PublicFieldBit
// gives: the paper's fields are marked where the core's paper is followed.
DWORD JobFieldBit(const std::string& field)
{
    for (const Kvpf::PublicField* row : kJobFields)
        if (field == row->keyword) return row->bit;
    return 0;
}

// A job field (copies, orientation, collation, scale, source, colour,
// duplex, resolution, TrueType, colour matching, media) set since `before`
// carries its dmFields bit, as a devmode filled by a person does: the core
// driver honours only the fields the devmode marks.
void MarkSetPublicFields(DEVMODEW* devmode, const DEVMODEW& before)
{
    const auto* now = reinterpret_cast<const BYTE*>(devmode);
    const auto* old = reinterpret_cast<const BYTE*>(&before);
    for (const Kvpf::PublicField* row : kJobFields)
        if (std::memcmp(now + row->offset, old + row->offset, row->size) != 0) devmode->dmFields |= row->bit;
}

}  // namespace

SettingsSession::SettingsSession(const std::string& printerName, const std::string& devmodeFile,
                                 std::unique_ptr<Kvpf::CDeviceModelMgr> manager, Start start, NotesTold notes)
    : printer_(OpenPrinterOrThrow(printerName, PRINTER_ALL_ACCESS)),
      devmodeFile_(devmodeFile),
      sayNotes_(notes == NotesTold::Said),
      manager_(manager ? std::move(manager) : std::make_unique<Kvpf::CDeviceModelMgr>())
{
    context_ = Kvpf::CPrinterContext::Bind(printer_.get());
    if (!context_ || context_->Description() == nullptr)
        throw HostError(ShownText(printerName) + " has no device description");
    // This program is the PostScript core driver.
    context_->SetCore(Kvpf::CoreKind::PostScript);
    core_ = OpenPostScriptCore(printer_.get(), printerName);
    coreUI_ = win::ScopedInterface<IPrintCoreUI2>(machine::CreateCoreUI());
    BindDevmode(printerName, devmodeFile, start);
    CopyCoreSettings(false);
    // A devmode made here shows the core's settings; one given (a file, the
    // user's default, an application's) was taken as the core driver takes
    // it: its public fields hold what the core prints.
    if (!givenDevmode_)
        PublicFieldsFollowCore(printer_.get(), core_.get(), reinterpret_cast<DEVMODEW*>(devmode_.data()), nullptr);
    coreBefore_ = ReadCoreOptions(core_.get(), nullptr, 0);
    publicBefore_ = *reinterpret_cast<const DEVMODEW*>(devmode_.data());

    auto* devmode = reinterpret_cast<DEVMODEW*>(devmode_.data());
    manager_->SetPrinterContext(context_.get());
    manager_->SetCoreHelperPS(core_.get());
    manager_->SetPublicDevmode(devmode);
    manager_->SetPrinterHandle(printer_.get());
    manager_->SetOemDevmode(Kvpf::GetOemPrivateDevmode(devmode, Kvpf::StoredKindOf(context_->Core())));
    manager_->SetPasswordKey(context_->GetPasswordKey());
    if (manager_->Initialize(1) != S_OK)
        throw HostError("the settings model of " + ShownText(printerName) + " does not start");
    // The public fields as given: a new block's defaults (which reach the
    // fields they are linked to) do not change what an application set.
    const DEVMODEW given = *devmode;
    if (newDevmode_) {
        // A new private block starts from the description's defaults of
        // the features it keeps.
        const char* const* keywords = nullptr;
        DWORD count = 0;
        manager_->EnumFeatures(&keywords, &count);
        for (std::size_t i = 0; i < manager_->GetPlugInKeywordCount() && i < count; ++i) {
            if (manager_->Context().Storage(keywords[i]).InDevmode()) manager_->SetToDefaultOption(keywords[i]);
        }
        // The defaults a user gets are the profile's where it chose some.
        Kvpf::ApplyPreConfiguredDefaults(*manager_, printer_.get());
        if (givenDevmode_) *devmode = given;
    }
    if (!otherLayout_.empty()) {
        // A block of an earlier description, or of another driver version,
        // goes through the plug-in's conversion into the new block, as the
        // plug-in's merge takes it when the devmode prints.
        const std::string carried = CarryOverBlock(printer_.get(), otherLayout_, devmode_);
        // Another version's block was said when it was found.
        if (!otherVersion_) source_ += " (" + carried + ")";
        manager_->SetOemDevmode(Kvpf::GetOemPrivateDevmode(devmode, Kvpf::kCorePostScript));
    }
    // The printer's and the user's stored settings, as a sheet opens.
    manager_->LoadSettings(printer_.get(), kOpeningKind, false, false);
    // A custom size an application put into a devmode's public fields
    // reaches the settings, as the plug-in takes it when its pages
    // initialise.
    if (givenDevmode_) {
        Kvpf::CModifyDevmode(manager_.get()).CopyCustomPageSize();
        // The public fields the devmode marks win over the plug-in's values:
        // over the defaults of a block made here (which went to the core's
        // features too), and over a block written before an application
        // changed the fields. What they ask outside a setting's range is
        // brought into it, and said.
        if (newDevmode_) host::CoreFollowsPublicFields(printer_.get(), core_.get(), devmode);
        for (const std::string& note : Kvpf::TakeMarkedPublicFields(*manager_)) Say(note);
    }
    manager_->EnsureCstHandler();
    data_.SetDeviceModelMgr(manager_.get());
    data_.SetCstHandler(manager_->GetCstHandler());
    data_.SetCoreUI(coreUI_.get(), machine::CoreUIObject(coreUI_.get()));
    resources_ = std::make_unique<Kvpf::CResourceHandler>(context_->Description()->GetDirectory());
    data_.SetResourceHandler(resources_.get());
}

std::u16string SettingsSession::StringLibraries()
{
    std::u16string names;
    if (!Kvpf::GetResourceDllName(context_->Description(), "String", names)) names.clear();
    return names;
}

SettingsSession::~SettingsSession() = default;

void SettingsSession::BindDevmode(const std::string& printerName, const std::string& devmodeFile, Start start)
{
    std::vector<BYTE> given;
    if (!devmodeFile.empty() && HostFileIsThere(devmodeFile)) {
        given = ReadDevmodeFile(devmodeFile);
        source_ = "devmode file " + ShownPath(devmodeFile);
    } else if (devmodeFile.empty() && start == Start::UserDefault) {
        given = ReadUserDevmode(printer_.get());
        source_ = "the user's default devmode";
    }
    GivenDevmode::Block block = GivenDevmode::Block::None;
    if (!given.empty()) {
        // Taken as the core driver and the plug-in's merge take it, and said
        // as every road that reads it says it.
        GivenDevmode taken = TakeGivenDevmode(printer_.get(), core_.get(), std::move(given));
        devmode_ = std::move(taken.bytes);
        givenDevmode_ = true;
        block = taken.block;
        for (const std::string& note : taken.notes) Say(note);
    } else {
        coredriver::CoreDriverUI ui(printer_.get(), printerName, core_.get());
        devmode_ = NewCoreDevmode(ui);
        newDevmode_ = true;
        source_ =
            devmodeFile.empty() ? "the defaults" : "new devmode file " + ShownPath(devmodeFile) + " at the defaults";
    }
    if (block == GivenDevmode::Block::OtherLayout || block == GivenDevmode::Block::OtherVersion) {
        otherLayout_ = devmode_;
        otherVersion_ = block == GivenDevmode::Block::OtherVersion;
    } else if (block == GivenDevmode::Block::Current) {
        const Kvpf::OemPrivateDevmode* own =
            Kvpf::GetOemPrivateDevmode(reinterpret_cast<const DEVMODEW*>(devmode_.data()), Kvpf::kCorePostScript);
        if (own != nullptr && own->size >= Kvpf::kOemDevmodeHeaderSize + PrivateValuesSize(*context_)) return;
    }
    // No private block of this description yet (a new devmode, or one the
    // core driver alone wrote): one is added behind the core's data, with
    // every value at its default.
    devmode_ = WithNewPluginBlock(core_.get(), devmode_, Kvpf::kOemDevmodeHeaderSize + PrivateValuesSize(*context_));
    newDevmode_ = true;
    MarkCurrentLayout(printer_.get(), devmode_);
}

void SettingsSession::CopyCoreSettings(bool intoDevmode)
{
    auto* devmode = reinterpret_cast<DEVMODEW*>(devmode_.data());
    const auto size = static_cast<DWORD>(devmode_.size());
    if (intoDevmode)
        CopyCoreOptions(core_.get(), nullptr, 0, devmode, size);
    else
        CopyCoreOptions(core_.get(), devmode, size, nullptr, 0);
}

void SettingsSession::SyncDevmode()
{
    CopyCoreSettings(true);
    auto* devmode = reinterpret_cast<DEVMODEW*>(devmode_.data());
    // The core's features are what the job prints: their public fields
    // hold them, whatever was set in the fields on the way (a setting the
    // constraints then moved back); the paper's follow a paper changed since
    // the devmode was read, and a form it names stays named.
    const auto paperRead = coreBefore_.find("PageSize");
    PublicFieldsHoldCore(printer_.get(), core_.get(), devmode,
                         paperRead != coreBefore_.end() ? paperRead->second : std::string());
    // A paper the plug-in wrote into the public fields itself (a local
    // form's size) is the core's paper too, as the core takes a devmode's
    // marked paper: a size of the user's own goes the custom size's road.
    if (CoreFollowsPublicPaper(printer_.get(), core_.get(), devmode)) CopyCoreSettings(true);
    // The description's own "Collate" (kept in the plug-in's block) is the
    // collation the user chose; the job is collated by the public field.
    std::string collate;
    if (manager_->GetOptionA("Collate", collate) == S_OK)
        if (const auto* collation = Kvpf::FindFieldOption(Kvpf::FindPublicField("Collate")->options, collate))
            devmode->dmCollate = static_cast<short>(collation->value);
    // So is the description's own TrueType choice: the job's is the field.
    Kvpf::CModifyDevmode(manager_.get()).ApplyTrueTypeChoice();
    MarkSetPublicFields(devmode, publicBefore_);
    // The custom size's width and length are the paper's while the custom
    // size is the paper; a local form keeps its own size.
    std::string paper;
    std::int32_t width = 0, length = 0;
    if (manager_->GetOptionA("PaperSize", paper) == S_OK && paper == kCustomPaperOption &&
        manager_->GetOptionInt("CustomPageWidth", width) == S_OK &&
        manager_->GetOptionInt("CustomPageLength", length) == S_OK)
        PaperFollowsCustomSize(core_.get(), devmode, width, length);
}

void SettingsSession::Say(const std::string& note)
{
    notes_.push_back(note);
    if (sayNotes_) std::cerr << "drvhost: " << source_ << ": " << note << "\n";
}

bool SettingsSession::SetPublicField(const std::string& field, const std::string& option)
{
    Kvpf::CDeviceModel* publicModel = manager_->GetContainer().GetModel(Kvpf::kPublicModel);
    if (publicModel == nullptr) return false;
    bool known = false;
    for (const char* keyword : Kvpf::CDeviceModel_public::Keywords()) known = known || field == keyword;
    if (!known) return false;
    const PRINT_FEATURE_OPTION pair{field.c_str(), option.c_str()};
    auto* devmode = reinterpret_cast<DEVMODEW*>(devmode_.data());
    if (FAILED(publicModel->SetOptionInDevmode(devmode, static_cast<DWORD>(devmode_.size()), &pair, nullptr)))
        return false;
    // The field now counts: its dmFields bit is set.
    devmode->dmFields |= JobFieldBit(field);
    return true;
}

void SettingsSession::CoreFollowsPublicFields()
{
    host::CoreFollowsPublicFields(printer_.get(), core_.get(), reinterpret_cast<const DEVMODEW*>(devmode_.data()));
}

std::vector<BYTE> SettingsSession::Devmode()
{
    SyncDevmode();
    return devmode_;
}

void SettingsSession::Keep()
{
    SyncDevmode();
    if (devmodeFile_.empty())
        WriteUserDevmode(printer_.get(), devmode_);
    else
        WriteDevmodeFile(devmodeFile_, devmode_);
}

}  // namespace host

