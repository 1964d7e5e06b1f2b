// The security-marking link of one printer and device model: the enabled
// test, the product handle, the driver settings valued by the handler's own
// adapters, and the dialog, conflict check and print-time hand-over.
#include "ddm/glbhandler.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "base/devicekeyword.h"
#include "ddm/ddmfeature.h"
#include "ddm/devicemodelmgrddm.h"
#include "ddm/ddmitemids.h"
#include "dxd/devicedescription.h"
#include "glbinfo.h"
#include "idatamgr.h"
#include "idevicemodelmgr.h"
#include "resources/resourcedllname.h"
#include "resources/resourcehandler.h"
#include "routines/queryroutines.h"
#include "spooler/spoolerblock.h"
#include "support/convert.h"
#include "win/debugapi.h"
#include "win/spooler.h"

namespace Kvpf {

namespace {

constexpr WORD kGlbPaperSizeItem = 8;
constexpr WORD kGlbOutputPaperSizeItem = 262;
constexpr std::int32_t kGlbNoPaperNumber = 256;
constexpr std::int32_t kGlbSameAsPaperSize = 267;
constexpr std::int32_t kGlbOutOfRangePaper = 262;

// The registration order of the device-data-model manager with its rows 6
// and 7 swapped, rows 11 to 14 in the order 12, 11, 14, 13, and row 44 (the
// output paper size, answered by the handler's own adapter) left out.
constexpr int kGlbAdapterOrder[] = {1,  2,  3,  4,  5,  7,  6,  8,  9,  10, 12, 11, 14, 13, 15, 16, 17, 18, 19,
                                    20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38,
                                    39, 40, 41, 42, 43, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56};

// A feature's option on the request's DEVMODE, or of the current settings
// when there is none.
bool GlbReadOption(IDeviceModelMgr* manager, DEVMODEW* devmode, DWORD size, const char* feature, std::string& option)
{
    // Cleared first, so a failed DEVMODE read hands back an empty string and no text from an
    // earlier call.
    option.clear();
    if (manager == nullptr) return false;
    // The two sources judge success differently: here S_OK alone counts, while the DEVMODE read
    // below accepts a non-failing result as long as it also yields a pointer.
    if (devmode == nullptr) return manager->GetOptionA(feature, option) == S_OK;
    const char* text = nullptr;
    if (FAILED(manager->GetOptionFromDevmode(devmode, size, feature, &text)) || text == nullptr) return false;
    option = text;
    return true;
}

// The printer's name from its level-4 information; false when that cannot
// be read.
bool GlbReadPrinterName(HANDLE printer, std::string& name)
{
    const SpoolerBlock block = ReadSpoolerBlock(
        [&](BYTE* buffer, DWORD capacity, DWORD* needed) { return GetPrinterW(printer, 4, buffer, capacity, needed); });
    // info points into block, so the name is copied into a string while block is still alive. A
    // null name still counts as read: the result is true with an empty string.
    const auto* info = block.As<PRINTER_INFO_4W>();
    if (info == nullptr) return false;
    name = info->pPrinterName != nullptr ? WideToAnsi(reinterpret_cast<const char16_t*>(info->pPrinterName)) : "";
    return true;
}

std::string GlbReadDriverName(HANDLE printer)
{
    const SpoolerBlock block = ReadSpoolerBlock([&](BYTE* buffer, DWORD capacity, DWORD* needed) {
        return GetPrinterDriverW(printer, nullptr, 1, buffer, capacity, needed);
    });
    const auto* info = block.As<DRIVER_INFO_1W>();
    // A failed read and a driver without a name both give an empty string, which the registration
    // search in glblink.cpp never matches.
    if (info == nullptr) return {};
    return info->pName != nullptr ? WideToAnsi(reinterpret_cast<const char16_t*>(info->pName)) : "";
}

// A string of the description's string library; false when it cannot be had.
bool GlbLoadString(IDeviceModelMgr* model, DWORD id, std::u16string& text)
{
    text.clear();
    CDeviceDescription_PlugIn* description = model != nullptr ? model->GetDeviceDescription() : nullptr;
    std::u16string library;
    if (description == nullptr || !GetResourceDllName(description, "String", library)) return false;
    CResourceHandler resources(description->GetDirectory());
    // A string that loads but is empty counts as missing, so callers take their fallback or give
    // up.
    return resources.LoadString(library, id, text) && !text.empty();
}

}  // namespace

// --- The handler's own adapters.

void CDdmAdpt_PaperSizeForGLB::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kGlbPaperSizeItem); }

HRESULT CDdmAdpt_PaperSizeForGLB::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    if (value == nullptr) return E_FAIL;
    std::string option;
    std::vector<std::string> numbers;
    // The order of these tests matters: GlbReadOption returns false for a null manager, so the
    // attribute query behind it is not reached without one. Each case that has no number still
    // succeeds, with 256 as its value.
    if (!GlbReadOption(manager_, devmode, size, "PaperSize", option) || option == "SpecifySize" ||
        FAILED(manager_->GetOptionAttributeList("PaperSize", option, "*DdmMap:", numbers)) || numbers.empty()) {
        *value = kGlbNoPaperNumber;
        return S_OK;
    }
    std::int32_t number = 0;
    // An entry that does not parse is a failure, unlike a missing one, and leaves *value
    // untouched.
    if (!ParseWholeNumber(numbers.front(), number, kBaseHexPrefixed)) return E_FAIL;
    *value = number;
    return S_OK;
}

void CDdmAdpt_OutputPaperSizeForGLB::GetItemIDs(std::vector<WORD>& ids) { ids.push_back(kGlbOutputPaperSizeItem); }

HRESULT CDdmAdpt_OutputPaperSizeForGLB::GetInteger(DEVMODEW* devmode, DWORD size, WORD, std::int32_t* value)
{
    if (value == nullptr) return E_FAIL;
    std::string pdl;
    std::string fit;
    // The shortcut needs both options to be readable. When either read fails, the OutputPaperSize
    // option below decides instead.
    if (GlbReadOption(manager_, devmode, size, "PDLKind", pdl) && pdl != "PLW" &&
        GlbReadOption(manager_, devmode, size, "FitToNewPage", fit) && fit == "Off") {
        *value = kGlbSameAsPaperSize;
        return S_OK;
    }
    std::string option;
    if (!GlbReadOption(manager_, devmode, size, "OutputPaperSize", option)) return E_FAIL;
    if (option == "SameAsPaperSize") {
        *value = kGlbSameAsPaperSize;
        return S_OK;
    }
    // Numbers up to 9999 pass unchanged and larger ones collapse into one value: 9999 stays 9999,
    // 10000 becomes 262.
    std::int32_t number = 0;
    // manager_ can be dereferenced here because the successful GlbReadOption above has ruled out
    // null.
    if (!ParseWholeNumber(MapPaperSizeToDevmode(*manager_, option), number, kBaseHexPrefixed)) return E_FAIL;
    *value = number > 9999 ? kGlbOutOfRangePaper : number;
    return S_OK;
}

// --- CGlbHandler.

CGlbHandler::CGlbHandler(HANDLE printer, IDeviceModelMgr* model) : printer_(printer), model_(model) {}

// items_ holds raw pointers to objects that adapters_ owns, so the map is emptied before its
// targets are destroyed.
CGlbHandler::~CGlbHandler()
{
    features_.reset();
    if (!adapters_.empty()) {
        items_.clear();
        adapters_.clear();
    }
}

// The tests run from left to right and stop at the first failure. The registration test comes last
// and is the one that records driverName_, so a failure before it leaves the earlier name in
// place.
bool CGlbHandler::IsInteractionEnabled()
{
    return model_ != nullptr && IsDeviceKeywordTrue(*model_, "CapSupport_ENABLE_GLB_INTERACTION") &&
           IsGlbProductInstalled() && IsPrinterRegistered();
}

// Reads the driver name afresh on each call and keeps it in driverName_, even when the answer is
// false. CreateGlbHandle passes on that member without reading it again.
bool CGlbHandler::IsPrinterRegistered()
{
    driverName_ = GlbReadDriverName(printer_);
    return IsGlbPrinterRegistered(driverName_);
}

// Collects the printer name, the page-description language and the model number, and opens the
// product with them. The result is empty as soon as one of them cannot be had. A non-empty result
// therefore also proves that model_ is not null, which DisplayUI and CheckConflict rely on when
// they use it.
GlbProduct CGlbHandler::CreateGlbHandle()
{
    if (model_ == nullptr || !GlbReadPrinterName(printer_, printerName_)) return {};
    std::string kind;
    // Stays null for kinds other than PLW and PCL, such as PS, and no handle is opened for those.
    const char* pdl = nullptr;
    if (model_->GetOptionA("PDLKind", kind) == S_OK) {
        if (kind == "PLW") pdl = "VANTA";
        if (kind == "PCL") pdl = "PCLXL";
    }
    if (pdl == nullptr) return {};
    // Lenient: the model number is the leading decimal number of the string.
    std::u16string text;
    if (!GlbLoadString(model_, kGlbModelNumberId, text)) return {};
    const std::string digits = WideToAnsi(text);
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    const long model = std::strtol(digits.c_str(), &end, 10);
    // Text such as "1234 x" gives 1234, while "x1234" leaves end at the start and is refused. The
    // INT32 limits matter where long has 64 bits, since the cast below would cut off larger
    // numbers.
    if (end == digits.c_str() || errno == ERANGE || model < INT32_MIN || model > INT32_MAX) return {};
    return GlbLibCreateHandle(printerName_, driverName_, pdl, static_cast<std::int32_t>(model));
}

void CGlbHandler::AddAdapter(std::unique_ptr<CDdmAdapter> adapter)
{
    if (!adapter) return;
    // Mapping comes before the move, which leaves adapter null. The mapped pointers stay valid
    // when the vector grows, because the adapters live on the heap and only their owners move.
    MapDdmAdapterItems(*adapter, items_);
    adapters_.push_back(std::move(adapter));
}

CDdmAdapter* CGlbHandler::FindAdapter(WORD id) const
{
    const auto found = items_.find(id);
    return found == items_.end() ? nullptr : found->second;
}

// Builds the set once per handler. The conditions are judged against the model at that moment, and
// later calls keep the same adapters even if the model's options have changed since.
void CGlbHandler::CreateAdapters()
{
    if (model_ == nullptr) return;
    // The table must exist before the loop below, which passes its raw pointer to each row's
    // maker.
    if (!features_) features_ = std::make_unique<CDdmFeature>(model_);
    if (!adapters_.empty()) return;
    // These two go in first because MapDdmAdapterItems lets the first adapter keep an ID; placed
    // after the table rows, they could lose items 8 and 262.
    AddAdapter(std::make_unique<CDdmAdpt_PaperSizeForGLB>(model_));
    AddAdapter(std::make_unique<CDdmAdpt_OutputPaperSizeForGLB>(model_));
    const DdmConditionFacts facts = ReadDdmConditionFacts(*model_);
    // The whole table is scanned for each number, so rows sharing a number are all considered and
    // their conditions choose between them, as with the two classes of row 37.
    for (int number : kGlbAdapterOrder)
        for (const DdmAdapterRow& row : DdmAdapterRows())
            if (row.number == number && row.make != nullptr && IsDdmConditionMet(row.condition, facts))
                AddAdapter(row.make(model_, features_.get()));
}

// Asks the product which items it wants and writes the driver's current value into each record.
// The result turns false at the first adapter that fails, leaving the later records without
// values, so callers must not pass the records on after false.
bool CGlbHandler::FillDriverSettings(const GlbProduct& product)
{
    driverSettings_.clear();
    // The count is -1 when the entry point is missing; zero and negative counts leave the vector
    // empty, and the conversion to size_t sees positive numbers only.
    const std::int32_t count = GlbLibGetNumOfIDs(product);
    if (count > 0) driverSettings_.resize(static_cast<std::size_t>(count));
    // Without an ID list there is nothing to value, so this ends as a success before the adapters
    // are built.
    if (GlbLibGetIDList(product, driverSettings_.data()) == 0) return true;
    CreateAdapters();
    for (GlbDriverSetting& record : driverSettings_) {
        const WORD internal = ToInternalItemID(record.itemId);
        CDdmAdapter* adapter = internal != 0 ? FindAdapter(internal) : nullptr;
        // An item the driver does not know is no error: its record keeps the value it already has
        // and the loop goes on.
        if (adapter == nullptr) continue;
        // With a null DEVMODE the handler's own adapters read the current settings of the model.
        if (adapter->GetInteger(nullptr, 0, internal, &record.value) != S_OK) {
            // 80 characters are enough: the fixed text, four hex digits for a WORD, the newline
            // and the terminator take 57.
            char line[80];
            std::snprintf(line, sizeof line, "Fail to access Oxbow Devmode from GLB. a_wFuncID = %04x\n", internal);
            const std::u16string wide = AnsiToWide(line);
            OutputDebugStringW(reinterpret_cast<LPCWSTR>(wide.c_str()));
            record.value = 0;
            // No record goes to the product with a value the driver could
            // not give: the whole transfer fails.
            return false;
        }
    }
    return true;
}

GlbFailureMessage CGlbHandler::FailureMessage()
{
    // Caption and text fall back separately, so one can come from the library and the other from
    // here. A null model gives both fallbacks.
    GlbFailureMessage message;
    if (!GlbLoadString(model_, kGlbFailureCaptionId, message.caption)) message.caption = u"Warning";
    if (!GlbLoadString(model_, kGlbFailureTextId, message.text))
        message.text = u"An unexpected error occurred.\nThe changes to the security-marking settings are discarded.";
    return message;
}

// Hands over the driver settings, then the stored block, and only then asks for the result size
// and shows the dialog. Each path after the handle is opened releases it before returning, because
// GlbProduct is released by an explicit call.
std::int32_t CGlbHandler::DisplayUI(HWND owner)
{
    constexpr std::int32_t kNotShown = 2;
    GlbProduct product = CreateGlbHandle();
    if (!product) return kNotShown;
    CGlbInfo* info = model_->GetGlbInfo();
    if (!FillDriverSettings(product) || GlbLibSetDriverSettings(product, driverSettings_.data()) == 0 ||
        info == nullptr) {
        GlbLibReleaseHandle(product);
        return kNotShown;
    }
    // A copy, since the product takes a writable pointer; the stored block changes only through
    // SetBlob below.
    std::vector<BYTE> block = info->GetBlob();
    std::int32_t result = kNotShown;
    if (GlbLibSetGlbSettings(product, block.empty() ? nullptr : block.data(), static_cast<std::int32_t>(block.size()),
                             nullptr, 0) != 0) {
        const std::int32_t size = GlbLibGetSizeOfSettings(product);
        // A negative size, which a missing entry point also gives, must be caught before it is
        // converted to size_t and turns into a huge allocation.
        if (size < 0) {
            GlbLibReleaseHandle(product);
            return kNotShown;
        }
        std::vector<BYTE> buffer(static_cast<std::size_t>(size), 0);
        std::int32_t enabled = 0;
        result = GlbLibDisplayUI(product, owner, buffer.empty() ? nullptr : buffer.data(), size, &enabled,
                                 FailureMessage());
        // Only an accepted dialog changes the model. Other results discard both the buffer and the
        // enabled flag.
        if (result == 1) {
            model_->SetOptionA("Glimsure", enabled != 0 ? "On" : "Off");
            info->SetBlob(buffer);
        }
    }
    GlbLibReleaseHandle(product);
    return result;
}

// Passes the records straight to the check, so no GlbLibSetDriverSettings call comes before it as
// in DisplayUI.
std::int32_t CGlbHandler::CheckConflict(HWND owner)
{
    GlbProduct product = CreateGlbHandle();
    if (!product) return -1;
    CGlbInfo* info = model_->GetGlbInfo();
    if (!FillDriverSettings(product) || info == nullptr) {
        GlbLibReleaseHandle(product);
        return -1;
    }
    std::vector<BYTE> block = info->GetBlob();
    std::int32_t result = 1;
    // Without a stored block the product is not asked, and the preset 1 reports no conflict.
    if (!block.empty())
        result = GlbLibCheckConflict(product, driverSettings_.data(), block.data(),
                                     static_cast<std::int32_t>(block.size()), owner, FailureMessage());
    GlbLibReleaseHandle(product);
    return result;
}

// Writes outputs only when it returns true; otherwise the caller's value stays as it was.
bool CGlbHandler::SetGlbSettings(const std::vector<BYTE>& settings, const std::vector<BYTE>& renderer,
                                 std::int32_t& outputs)
{
    GlbProduct product = CreateGlbHandle();
    if (!product) return false;
    // Copies, because the product's function takes writable pointers and the arguments are const.
    std::vector<BYTE> first = settings;
    std::vector<BYTE> second = renderer;
    bool done = false;
    if (GlbLibSetGlbSettings(product, first.empty() ? nullptr : first.data(), static_cast<std::int32_t>(first.size()),
                             second.empty() ? nullptr : second.data(),
                             static_cast<std::int32_t>(second.size())) != 0) {
        const std::int32_t count = GlbLibGetNumOfOutputs(product);
        // -1 stands for no answer, including a missing entry point, while a count of 0 is a valid
        // result.
        if (count != -1) {
            outputs = count;
            done = true;
        }
    }
    GlbLibReleaseHandle(product);
    return done;
}

// dataMgr must not be null. Only a result of 0 refuses; a check that could not be made (-1) lets
// the apply go on.
bool MarkingRefusesApply(IDataMgr* dataMgr, HWND page)
{
    CGlbHandler glb(dataMgr->GetPrinterHandle(), dataMgr->GetDeviceModelMgr());
    // The enabled test has to run first on this new handler, since it records the driver name that
    // CheckConflict opens its handle with.
    return glb.IsInteractionEnabled() && glb.CheckConflict(page) == 0;
}

}  // namespace Kvpf
