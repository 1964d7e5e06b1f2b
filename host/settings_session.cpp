#include "host/settings_session.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checkstringcode.h"
#include "cstmessage.h"
#include "cstmessages.h"
#include "feature.h"
#include "featurepaper.h"
#include "devicemodelcontainer.h"
#include "devicemodelpublic.h"
#include "devmodehandler.h"
#include "host/coredriver/coredriverui.h"
#include "host/delayed_print.h"
#include "host/devmode_file.h"
#include "host/given_devmode.h"
#include "host/host_error.h"
#include "host/printer_handle.h"
#include "host/secret_values.h"
#include "host/utf8_text.h"
#include "machine/machine.h"
#include "machine/printcore.h"
#include "markedpublicfields.h"
#include "modifydevmode.h"
#include "preconfigdefaults.h"
#include "printerdriversettings.h"
#include "stores.h"
#include "resources/resourcedllname.h"
#include "routines/publicfields.h"
#include "routines/queryroutines.h"
#include "sampleprint.h"
#include "settingsrules.h"
#include "spooler/printercontext.h"
#include "support/convert.h"
#include "textlimit.h"
#include "win/msgbox.h"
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

namespace host {

std::string Join(const std::vector<std::string>& items, const char* separator)
{
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
    return text;
}

static std::string JoinedOptions(const std::vector<std::string>& options)
{
    std::string text;
    for (const std::string& option : options) text += (text.empty() ? "" : " ") + option;
    return text;
}

std::string RefusedTextReason(Kvpf::IDeviceModelMgr& manager, const std::string& feature, const std::string& text,
                              const std::string* option)
{
    // The character as a message shows it, a control one written out; a
    // password's by its place alone.
    return ControlBytesShown(Kvpf::RefusedCharacterReason(manager, feature, Kvpf::Utf8ToWide(text), option,
                                                          !Kvpf::IsProtectedFeature(manager, feature)));
}

// The option is one the description gives the feature, offered now or not
// (an option the settings hide stays the description's).
static bool IsDescribedOption(Kvpf::CDeviceModelMgr& manager, Kvpf::CFeature& feature, const std::string& option)
{
    Kvpf::CDeviceModel* model = manager.GetContainer().GetModel(feature.GetModelIndex());
    const char* const* options = nullptr;
    DWORD count = 0;
    if (model == nullptr || model->EnumOptions(feature.GetKeyword(), &options, &count) != S_OK || options == nullptr)
        return false;
    return std::find(options, options + count, option) != options + count;
}

void RequireSettableOption(SettingsSession& session, const std::string& printer, const std::string& feature,
                           const std::string& option, OptionOffer offer)
{
    Kvpf::CDeviceModelMgr& manager = session.Manager();
    Kvpf::CFeature* found = manager.FindFeature(feature.c_str());
    std::string current;
    if (found == nullptr && manager.GetOptionA(feature, current) != S_OK)
        throw HostError(ShownText(printer) + " has no feature " + ShownText(feature));
    if (found == nullptr) {
        // One of the core driver's own features ("%PagePerSheet").
        const char* const* options = nullptr;
        DWORD count = 0;
        Kvpf::CDeviceModel* core = manager.GetContainer().GetModel(Kvpf::kCoreDriverModel);
        if (core != nullptr && core->EnumOptions(feature.c_str(), &options, &count) == S_OK && options != nullptr) {
            const std::vector<std::string> listed(options, options + count);
            if (std::find(listed.begin(), listed.end(), option) == listed.end())
                throw HostError(feature + " has no option " + ShownText(option) +
                                " (options: " + JoinedOptions(listed) + ")");
        }
        return;
    }
    if (Kvpf::IsDialogKeptFeature(feature))
        throw HostError(feature + " is kept by a dialog for itself: the Trimmer/Square Fold dialog keeps the sheet's "
                                  "long edge when it is closed with trimming on, to show the trimmed width while "
                                  "trimming is off; no one sets it and no job carries it");
    if (found->IsLocked() && option != found->GetCustomizedDefault()) {
        // A password is not repeated in the clear, neither the locked one
        // nor the one asked for.
        Kvpf::CDeviceDescription_PlugIn* description = session.Context().Description();
        const bool secret = description != nullptr && Kvpf::IsProtectedFeature(*description, feature);
        throw HostError(feature + " is locked at " + (secret ? "****" : found->GetCustomizedDefault()) +
                        " by the driver's customization; it cannot be set to " +
                        (secret ? "****" : ShownValue(option)));
    }
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    if (!found->TakesNumber(option.c_str()) && found->GetNumberRange(lowest, highest))
        throw HostError(RangeRefusal(feature, option, lowest, highest));
    if (manager.GetInputTypeA(feature) == Kvpf::kInputPickOne) {
        std::vector<std::string> options;
        manager.EnumOptionsToVector(feature, options, 0);
        if (std::find(options.begin(), options.end(), option) == options.end() &&
            !(offer == OptionOffer::Described && IsDescribedOption(manager, *found, option)))
            throw HostError(feature + " has no option " + ShownText(option) + " now (options: " +
                            JoinedOptions(options) + ")");
    }
    // A text keeps to the characters and the length the description allows,
    // as its edit box keeps the person to them: a longer one is refused
    // whole, never cut.
    if (manager.GetInputTypeA(feature) == Kvpf::kInputText)
        if (const std::string why = TextValueRefusal(manager, feature, option); !why.empty()) throw HostError(why);
    // A job type the copies do not allow, or copies the job type does not,
    // are refused as the sheet's job type list and copies box refuse them.
    if (const std::optional<Refusal> refusal = CopiesRuleRefusal(session, feature, option))
        throw HostError(RefusalText(feature, option, *refusal));
}

std::string TextValueRefusal(Kvpf::IDeviceModelMgr& manager, const std::string& feature, const std::string& text)
{
    // A password's text is not repeated: its length or a character's place
    // says why.
    const std::string given = GivenText(manager, feature, text);
    // A byte that begins no character would be kept as U+FFFD.
    if (const std::size_t bad = InvalidUtf8Offset(text); bad != std::string::npos)
        return given + " is no value of " + feature + ": it is not UTF-8 text, byte offset " + std::to_string(bad) +
               " begins no character";
    if (std::string tooLong = TextLengthRefusal(manager, feature, text); !tooLong.empty()) return tooLong;
    if (const std::string why = RefusedTextReason(manager, feature, text); !why.empty())
        return given + " is no value of " + feature + ": " + why;
    return {};
}

std::string TextLengthRefusal(Kvpf::IDeviceModelMgr& manager, const std::string& feature, const std::string& text)
{
    const std::string excess = Kvpf::TextLengthExcess(manager, feature, Kvpf::Utf8ToWide(text));
    if (excess.empty()) return {};
    return GivenText(manager, feature, text) + " is no value of " + feature + ": it " + excess;
}

std::string RangeRefusal(const std::string& feature, const std::string& value, std::int64_t lowest,
                         std::int64_t highest)
{
    const std::string time = TimeValuesText(feature);
    return ShownText(value) + " is no value of " + feature + " (" +
           (!time.empty() ? time
                          : "a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest)) +
           ")";
}

// A spooler form the paper feature offers (a common or local form) is
// taken when it is the selected form: the paper then reads as the core's
// size for it.
static bool IsSelectedForm(Kvpf::CDeviceModelMgr& manager, const std::string& feature, const std::string& option)
{
    if (feature != "PaperSize") return false;
    std::string selected;
    const std::optional<std::u16string> name = Kvpf::PaperFormName(manager, option);
    if (!name || manager.GetOptionA("SelectedFormName", selected) != S_OK || selected.empty()) return false;
    return Kvpf::WideToUtf8(*name) == selected;
}

namespace {

// What the message box `show` shows says, as the box shows it (shown to no
// one: the box is answered at once and forgotten): its caption, and its
// text on one line; both empty when no box was shown.
struct ShownBox {
    std::string caption;
    std::string text;
};

// A line that ends a sentence or leads into what follows (its last
// character . ! ? or :), as against an item of a list ("Staple: Off").
bool EndsSentence(const std::string& line)
{
    return !line.empty() && std::string_view(".!?:").find(line.back()) != std::string_view::npos;
}

// The box's text on one line, read as its lines read: a sentence goes on
// after a blank, items of a list are joined by ", ", and the list ends in
// ". " before the sentence after it (or the next paragraph), so that no two
// sentences run together.
std::string OneLineText(const std::string& box)
{
    std::vector<std::string> lines;
    std::vector<bool> paragraphBefore;
    bool blank = false;
    std::size_t start = 0;
    while (start <= box.size()) {
        std::size_t end = box.find('\n', start);
        if (end == std::string::npos) end = box.size();
        std::string line = box.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty()) {
            blank = true;
        } else {
            lines.push_back(line);
            paragraphBefore.push_back(blank);
            blank = false;
        }
        start = end + 1;
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += EndsSentence(lines[i - 1])                            ? " "
                    : paragraphBefore[i] || EndsSentence(lines[i])         ? ". "
                                                                           : ", ";
        text += lines[i];
    }
    return text;
}

ShownBox CaptureBox(const std::function<void()>& show)
{
    machine::ResetMessageBoxes();
    machine::QueueMessageBoxAnswer(IDOK);
    show();
    const std::vector<machine::MessageBoxRecord> boxes = machine::MessageBoxLog();
    machine::ResetMessageBoxes();
    if (boxes.empty()) return {};
    const std::string text = OneLineText(Kvpf::WideToUtf8(boxes.front().text));
    // A value the box inserts (a name given) is outside text.
    return {ControlBytesShown(Kvpf::WideToUtf8(boxes.front().caption)), ControlBytesShown(text)};
}

}  // namespace

std::string ConstraintMessageText(SettingsSession& session, std::int32_t action, const std::string& messageName,
                                  const std::string& feature, const std::string& option,
                                  const Kvpf::CstEntryList& causes)
{
    if (messageName.empty()) return {};
    Kvpf::CCstMessageCreator creator(session.Data(), session.StringLibraries(), nullptr);
    std::unique_ptr<Kvpf::CCstMessage> message = creator.CreateByType(action, messageName);
    if (!message) return {};
    return CaptureBox([&] { message->ShowForFeature(feature, option, Kvpf::FeatureOptionRefList(causes)); }).text;
}

std::optional<Refusal> CopiesRuleRefusal(SettingsSession& session, const std::string& feature,
                                         const std::string& option)
{
    if (!Kvpf::RefusedForCopies(session.Manager(), feature, option)) return std::nullopt;
    std::string other;
    session.Manager().GetOptionA(feature == Kvpf::kJobTypeFeature ? Kvpf::kCopiesFeature : Kvpf::kJobTypeFeature,
                                 other);
    // The job type list says message 106, which names no setting; the
    // copies box message 07 with the job type as its cause. The refusal
    // names the other setting either way.
    Refusal refusal{Kvpf::kCstActionNotAllowed, {}, {}, {}, {}};
    if (feature == Kvpf::kJobTypeFeature) {
        refusal.message = "106";
        refusal.causes = {{Kvpf::kCopiesFeature, other, Kvpf::kCstActionNotAllowed}};
        refusal.text =
            CaptureBox([&] { Kvpf::CCstMessage_106(session.Data(), session.StringLibraries(), nullptr).Show(); }).text;
    } else {
        refusal.message = "07";
        refusal.causes = {{Kvpf::kJobTypeFeature, other, Kvpf::kCstActionNotAllowed}};
        refusal.text = CaptureBox([&] {
                           Kvpf::CCstMessage_07(session.Data(), session.StringLibraries(), nullptr)
                               .ShowForFeature(feature, option, Kvpf::FeatureOptionRefList(refusal.causes));
                       }).text;
    }
    refusal.why = Kvpf::CopiesRuleReason();
    return refusal;
}

void RequireJobTypeTakesCopies(SettingsSession& session)
{
    std::string jobType;
    if (session.Manager().GetOptionA(Kvpf::kJobTypeFeature, jobType) != S_OK) return;
    if (const std::optional<Refusal> refusal = CopiesRuleRefusal(session, Kvpf::kJobTypeFeature, jobType))
        throw HostError(RefusalText(Kvpf::kJobTypeFeature, jobType, *refusal));
}

std::string RefusalText(const std::string& feature, const std::string& option, const Refusal& refusal)
{
    std::string causes;
    for (const Kvpf::CstEntry& cause : refusal.causes)
        causes += (causes.empty() ? "" : ", ") + SettingText(cause.feature, cause.option);
    return "the constraints refuse " + SettingText(feature, option) + ": code " + std::to_string(refusal.code) +
           ", message " + (refusal.message.empty() ? "(none)" : refusal.message) +
           // The message is the printer's own text, shown whole.
           (refusal.text.empty() ? "" : " \"" + refusal.text + "\"") + ", causes " +
           (causes.empty() ? "(none)" : causes) + (refusal.why.empty() ? "" : ": " + refusal.why);
}

Kvpf::RuleChanges ApplyRules(SettingsSession& session, unsigned rules)
{
    Kvpf::RuleChanges changes;
    if (session.Manager().EnsureCstHandler()) Kvpf::ApplySettingsRules(session.Data(), rules, &changes);
    return changes;
}

std::string SaidChange(SettingsSession& session, const Kvpf::RuleChange& change, ChangeTelling telling)
{
    // What changed to match a choice (the choice's own constraints, the
    // tray following it) the sheet tells with its message ("Settings
    // Changed"), a tray chosen that the settings overrule named with them;
    // what the printer's options no longer allow it changes silently, and
    // the roads say it in a sentence.
    if (telling.afterChoice && (change.rule == Kvpf::kRuleSelection || change.rule == Kvpf::kRuleOutputBin)) {
        Kvpf::CCstMessageCreator creator(session.Data(), session.StringLibraries(), nullptr);
        const bool overruled = telling.trayChosen && change.rule == Kvpf::kRuleOutputBin;
        const ShownBox box = CaptureBox([&] { Kvpf::ShowOutputBinMove(creator, change, overruled); });
        if (!box.text.empty()) return "message \"" + box.caption + "\": " + box.text;
    }
    return Kvpf::WideToUtf8(Kvpf::RuleChangeText(session.Data(), change));
}

void WarnIfRulesChange(SettingsSession& session, const std::string& command)
{
    for (const Kvpf::RuleChange& change : ApplyRules(session, Kvpf::kRulesOfJobStart))
        std::cerr << "drvhost " << command << ": " << change.feature << "=" << change.before << " is kept, but "
                  // A hidden value stays on the sheet, out of sight.
                  << (change.rule == Kvpf::kRuleHidden ? "a job takes " : "the sheet and drvhost print take ")
                  << change.feature << "=" << change.after << ": " << SaidChange(session, change) << "\n";
}

std::map<std::string, JobTake> JobTakes(SettingsSession& session, const Kvpf::RuleChanges& jobStart)
{
    std::map<std::string, JobTake> taken;
    for (const Kvpf::RuleChange& change : jobStart) {
        JobTake& take = taken[change.feature];
        take.option = change.after;
        if (!take.sentences.empty()) take.sentences += ' ';
        take.sentences += SaidChange(session, change);
    }
    return taken;
}

// A value the constraints dim out now is kept for when the settings that
// dim it change: the person is told so, as the sheet shows the control
// dimmed, with what a job takes of it meanwhile (a job's start leaves out
// a value the constraints hide, and uses a dimmed one).
void WarnIfDimmed(SettingsSession& session, const std::string& printer, const std::string& feature,
                  const std::string& command, const Kvpf::RuleChanges& jobStart, bool saidAlready)
{
    Kvpf::CDeviceModelMgr& manager = session.Manager();
    // The constraints are read again: the values set since they were last
    // read may dim the feature or lift its dimming.
    if (!manager.EnsureCstHandler() || manager.IsOptionSelectable(feature)) return;
    Kvpf::ICstHandler* handler = manager.GetCstHandler();
    const bool hidden = handler != nullptr && handler->GetFeatureConstraint(feature) == Kvpf::kCstActionHide;
    // The setting as the sheet names it; the command that shows its state
    // takes its keyword.
    std::u16string name;
    if (!session.Data().GetFeatureDisplayNameW(feature, name)) name.clear();
    name = Kvpf::PlainDisplayName(name.substr(0, name.find(u'\n')));
    const std::map<std::string, JobTake> taken = JobTakes(session, jobStart);
    const auto take = taken.find(feature);
    std::cerr << "drvhost " << command << ": " << (name.empty() ? feature : Kvpf::WideToUtf8(name)) << " is "
              << (hidden ? "hidden" : "dimmed") << " by the settings it depends on: it is kept, "
              << (take == taken.end() ? "and a job takes it as it is"
                                      : "but a job takes " + ShownOption(feature, take->second.option) +
                                            (saidAlready ? std::string() : " (" + take->second.sentences + ")"))
              << "; its state: drvhost options \"" << printer << "\" " << feature << "\n";
}

Kvpf::CstEntryList SetUnderConstraints(SettingsSession& session, const std::string& printer,
                                       const std::string& feature, const std::string& given,
                                       Kvpf::RuleChanges* changed)
{
    // A time of day is typed as HH:MM and kept as its number.
    const std::string option = KeptOption(feature, given);
    RequireSettableOption(session, printer, feature, option);
    Kvpf::CFinalSolutionsInfo solutions;
    if (!session.Data().CheckSelectionWithConstraints(nullptr, 0, feature, option, solutions)) {
        Kvpf::CWhyCstInfo why;
        session.Data().CheckSelectionFlagged(nullptr, 0, feature, option, why);
        const std::string text = ConstraintMessageText(session, why.GetAction(), why.GetMessageName(), feature, option,
                                                  why.GetCauses());
        throw HostError(
            RefusalText(feature, option, {why.GetAction(), why.GetMessageName(), text, why.GetCauses(), {}}));
    }
    Kvpf::CDeviceModelMgr& manager = session.Manager();
    std::vector<std::string> before;
    for (const Kvpf::CstEntry& item : solutions.GetItems()) manager.GetOptionA(item.feature, before.emplace_back());
    manager.ApplySettingsList(solutions);
    for (std::size_t i = 0; i < solutions.GetItems().size(); ++i) {
        const Kvpf::CstEntry& item = solutions.GetItems()[i];
        std::string now;
        manager.GetOptionA(item.feature, now);
        // The model changed the value on its way in (cut it to its store):
        // the command fails, and what it was before stays.
        if (now != item.option && !IsSelectedForm(manager, item.feature, item.option))
            throw HostError(SettingText(manager, item.feature, item.option) +
                            " is not taken: the settings would read " + SettingText(manager, item.feature, now) +
                            (item.feature == feature ? ""
                                                     : " (a setting " + SettingText(manager, feature, option) +
                                                           " needs)") +
                            "; " + item.feature + " stays " + ShownText(manager, item.feature, before[i]));
    }
    // Each other setting the solution changed is a change the person did
    // not make: told, with the setting that made it.
    if (changed != nullptr) changed->clear();
    for (std::size_t i = 0; i < solutions.GetItems().size() && changed != nullptr; ++i) {
        const Kvpf::CstEntry& item = solutions.GetItems()[i];
        std::string now;
        manager.GetOptionA(item.feature, now);
        if (item.feature != feature && now != before[i])
            changed->push_back({Kvpf::kRuleSelection, item.feature, before[i], now, {{feature, option, 0}}});
    }
    // The output tray follows the finishing settings as on the sheet: the
    // bin the rules move it to is the setting this change makes.
    Kvpf::CstEntryList applied = solutions.GetItems();
    for (const Kvpf::RuleChange& move : ApplyRules(session, Kvpf::kRuleOutputBin)) {
        std::erase_if(applied, [&](const Kvpf::CstEntry& earlier) { return earlier.feature == move.feature; });
        applied.push_back({move.feature, move.after, 0});
        if (changed != nullptr) changed->push_back(move);
    }
    return applied;
}

namespace {

// Why a setting of the store does not outlive the command, or does not go
// with a job; empty for a store that keeps it.
std::string StoreReason(const std::string& feature, const Kvpf::FeatureStorage& storage)
{
    if (storage.IsTemporary())
        return feature + " is a temporary setting: it lives only while a dialog that shows it is open";
    if (storage.PerUser() || storage.PerUserDevice())
        return feature + " is a per-user setting, kept in the user's own store (drvhost set), which the job reads "
                         "when it starts; a job's devmode does not carry it";
    if (storage.InPrinterData())
        return feature + " is a printer setting, kept in the printer's data (drvhost set, the printer's "
                         "properties), which the job reads when it starts; a job's devmode does not carry it";
    if (storage.BesideDevmode())
        return feature + " is a document setting kept beside the devmode, in the printer's or the user's settings "
                         "(drvhost set, the printing preferences), which the job reads when it starts; a job's "
                         "devmode does not carry it";
    return {};
}

}  // namespace

void RequireJobSetting(SettingsSession& session, const std::string& feature)
{
    const std::string reason = StoreReason(feature, session.Manager().Context().Storage(feature));
    if (!reason.empty()) throw HostError("--set " + feature + " is refused: " + reason);
}

void RequireKeptWhereRead(SettingsSession& session, const Kvpf::CstEntryList& settings)
{
    Kvpf::CDeviceModelMgr& manager = session.Manager();
    std::string lost;
    for (const Kvpf::CstEntry& item : settings) {
        // The settings are kept where the next command reads them
        // (SaveChangedSettings chooses the kind), all but a temporary one,
        // which that command finds at its default.
        const Kvpf::FeatureStorage storage = manager.Context().Storage(item.feature);
        if (!storage.IsTemporary()) continue;
        std::vector<std::string> defaults;
        if (SUCCEEDED(manager.GetFeatureAttributeList(item.feature, "DefaultOption", defaults)) &&
            !defaults.empty() && defaults.front() == item.option)
            continue;
        lost += (lost.empty() ? "" : "; ") + SettingText(manager, item.feature, item.option) + " (" +
                StoreReason(item.feature, storage) + ")";
    }
    if (!lost.empty()) throw HostError("not kept: " + lost);
}

void ArrangeSettings(SettingsSession& session, const std::string& printer,
                     const std::vector<std::pair<std::string, std::string>>& sets)
{
    for (const auto& set : sets) {
        RequireSettableOption(session, printer, set.first, set.second, OptionOffer::Described);
        CommitSettings(session.Manager(), {set});
    }
}

void CommitSettings(Kvpf::IDeviceModelMgr& manager, const std::vector<std::pair<std::string, std::string>>& sets)
{
    for (const auto& [feature, option] : sets) {
        std::string current;
        if (manager.GetOptionA(feature, current) != S_OK)
            throw HostError("the printer has no feature " + ShownText(feature));
        if (manager.SetOptionA(feature, option) == S_OK) continue;
        // A list feature names the options it has, as set does.
        std::vector<std::string> options;
        if (manager.GetInputTypeA(feature) == Kvpf::kInputPickOne &&
            SUCCEEDED(manager.EnumOptionsToVector(feature, options, 0)) && !options.empty())
            throw HostError(feature + " has no option " + ShownText(option) + " (options: " + Join(options) + ")");
        throw HostError("cannot set " + SettingText(manager, feature, option));
    }
}

}  // namespace host
