// The device-data-model session: dispatch of the request packets, the
// session's DEVMODE copy and manager, item lists, DEVMODE exchange, font
// substitution table, blob and commit.
#include "ddm/ddmsession.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "datamgr.h"
#include "ddm/ddmitemids.h"
#include "devcaps/devcapshandler.h"
#include "devmodehandler.h"
#include "featurepaper.h"
#include "forms.h"
#include "glbinfo.h"
#include "privatedevmode.h"
#include "resources/resourcehandler.h"
#include "routines/keywordmap.h"
#include "routines/publicfields.h"
#include "settingsrules.h"
#include "spooler/printercontext.h"
#include "spooler/spoolerblock.h"
#include "support/convert.h"
#include "win/devcaps.h"
#include "win/debugapi.h"
#include "win/devmode.h"
#include "win/files.h"
#include "win/littleendian.h"
#include "win/printcore.h"
#include "win/scoped.h"
#include "win/spooler.h"

namespace Kvpf {

namespace {

// Settings kinds of the stores (persistence): the session saves the
// devmode's and the accounting kinds, then the printer's or the user's.
constexpr DWORD kKindDevmode = 0;
constexpr DWORD kKindPrinter = 1;
constexpr DWORD kKindUser = 2;
constexpr DWORD kKindAccounting = 4;
constexpr DWORD kKindDocPropFile = 6;

// Public item IDs the Unidrv core treats specially on a set; internal IDs
// whose current values they are compared with.
constexpr WORD kPublicPaperSize = 8;
constexpr WORD kPublicMemorySelect = 803;
constexpr WORD kPublicSecureId = 1428;
constexpr WORD kInternalMemorySelect = 4355;
constexpr WORD kInternalSecureId = 8210;

// The capability indexes whose stored answers a commit renews.
constexpr WORD kCommitCapabilities[] = {DC_PAPERS, DC_BINS, DC_MAXEXTENT, DC_COLLATE, DC_DUPLEX, DC_STAPLE};

DWORD WholeDevmodeSize(const DEVMODEW* devmode)
{
    return devmode == nullptr ? 0 : static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra;
}

// The DEVMODE a printer record holds, copied whole; empty when the level
// has none.
std::vector<BYTE> ReadPrinterDevmode(HANDLE printer, DWORD level)
{
    const SpoolerBlock record = ReadSpoolerBlock([&](BYTE* buffer, DWORD capacity, DWORD* needed) {
        return GetPrinterW(printer, level, buffer, capacity, needed);
    });
    const DEVMODEW* devmode = nullptr;
    if (level == 2 && record.As<PRINTER_INFO_2W>() != nullptr)
        devmode = record.As<PRINTER_INFO_2W>()->pDevMode;
    else if (level == 8 && record.As<PRINTER_INFO_8W>() != nullptr)
        devmode = record.As<PRINTER_INFO_8W>()->pDevMode;
    else if (level == 9 && record.As<PRINTER_INFO_9W>() != nullptr)
        devmode = record.As<PRINTER_INFO_9W>()->pDevMode;
    const DWORD size = WholeDevmodeSize(devmode);
    if (size == 0) return {};
    const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
    // The record's own bytes bound the copy.
    const BYTE* start = record.data.get();
    const BYTE* end = start + record.size;
    if (bytes < start || bytes > end || static_cast<std::size_t>(end - bytes) < size) return {};
    return std::vector<BYTE>(bytes, bytes + size);
}

std::u16string PrinterName(HANDLE printer)
{
    const SpoolerBlock record = ReadSpoolerBlock(
        [&](BYTE* buffer, DWORD capacity, DWORD* needed) { return GetPrinterW(printer, 4, buffer, capacity, needed); });
    const auto* info = record.As<PRINTER_INFO_4W>();
    if (info == nullptr) return {};
    return info->pPrinterName != nullptr ? std::u16string(info->pPrinterName) : std::u16string();
}

// Copies a NUL-ended text into the data area at `at`; false when it does not
// fit.
bool PutText(BYTE* data, std::size_t room, std::size_t& at, const std::string& text)
{
    if (room - at < text.size() + 1 || at > room) return false;
    std::memcpy(data + at, text.data(), text.size());
    data[at + text.size()] = 0;
    at += text.size() + 1;
    return true;
}

}  // namespace

CDdmSession::CDdmSession(HANDLE printer, IUnknown* coreHelper, std::int32_t mode)
    : coreHelper_(coreHelper), printer_(printer), mode_(mode)
{
}

CDdmSession::~CDdmSession()
{
    if (!tempFile_.empty()) DeleteFileW(tempFile_.c_str());
    manager_.reset();
}

std::unique_ptr<CDdmSession> CDdmSession::Open(HANDLE printer, IUnknown* coreHelper, DWORD escape, void* input,
                                               std::size_t inputSize)
{
    if (escape != kDdmEscape) return nullptr;
    DdmRequestPacket packet(static_cast<BYTE*>(input), inputSize);
    DdmRequestHeader header;
    if (!packet.ReadHeader(header) || header.requestClass != kDdmClassSession || header.function != kDdmOpen)
        return nullptr;
    std::unique_ptr<CDdmSession> session(
        new CDdmSession(printer, coreHelper, (header.flags & 1) != 0 ? kPrinterDefaultMode : kUserMode));
    packet.WriteResult(kDdmOk);
    return session;
}

bool CDdmSession::HandleRequest(IUnknown* coreHelper, DWORD escape, void* input, std::size_t inputSize,
                                bool postScript)
{
    if (escape != kDdmEscape) return false;
    DdmRequestPacket packet(static_cast<BYTE*>(input), inputSize);
    DdmRequestHeader header;
    if (!packet.ReadHeader(header)) return false;
    postScript_ = postScript;
    if (coreHelper != coreHelper_) {
        coreHelper_ = coreHelper;
        if (manager_) {
            if (postScript_)
                manager_->SetCoreHelperPS(static_cast<IPrintCoreHelperPS*>(coreHelper_));
            else
                manager_->SetCoreHelperUni(static_cast<IPrintCoreHelperUni*>(coreHelper_));
            manager_->Initialize(0);
        }
    }
    bool handled = true;
    const std::int32_t result = Dispatch(header, packet, handled);
    if (handled) packet.WriteResult(result);
    return handled;
}

std::int32_t CDdmSession::Dispatch(const DdmRequestHeader& header, DdmRequestPacket& packet, bool& handled)
{
    const WORD function = header.function;
    const bool takesDevmode = (header.requestClass == kDdmClassSession && function == kDdmCreate) ||
                              (header.requestClass == kDdmClassSet && function == kDdmDevmode);
    if (!takesDevmode) ApplyPendingRules();
    switch (header.requestClass) {
    case kDdmClassSession:
        if (function == kDdmCreate) return Create();
        if (function == kDdmCommit) return Commit(header.flags);
        break;
    case kDdmClassSize: {
        DWORD size = 0;
        if (function == kDdmItems && !manager_) return kDdmFailed;
        if (!SizeOf(function, size)) break;
        packet.WriteSize(size);
        return kDdmOk;
    }
    case kDdmClassGet:
    case kDdmClassSet: {
        const bool get = header.requestClass == kDdmClassGet;
        static constexpr WORD kGets[] = {kDdmItems, kDdmDevmode, kDdmFontTable, kDdmBlob,
                                         kDdmWatermarkNames, kDdmMarginsList, kDdmMarginsValues};
        static constexpr WORD kSets[] = {kDdmItems, kDdmDevmode, kDdmFontTable, kDdmBlob,
                                         kDdmWatermark, kDdmMargins, kDdmMarginsValues};
        const auto& known = get ? kGets : kSets;
        if (std::find(std::begin(known), std::end(known), function) == std::end(known)) break;
        // The data area the header states must lie inside what the escape
        // carried; nothing is read or written otherwise.
        if (!packet.DataFits()) return kDdmTooSmall;
        BYTE* data = packet.Data();
        const std::size_t room = packet.DataRoom();
        switch (function) {
        case kDdmItems: return get ? GetItems(data, room, header.size) : SetItems(data, room);
        case kDdmDevmode: return get ? GetDevmode(data, room, header.flags) : SetDevmode(data, room, header.flags);
        case kDdmFontTable: return get ? GetFontTable(data, room) : SetFontTable(data, room);
        case kDdmBlob:
            if (get) {
                if (room < blob_.size()) return kDdmTooSmall;
                if (!blob_.empty()) std::memcpy(data, blob_.data(), blob_.size());
                return kDdmOk;
            }
            if (room == 0) return kDdmFailed;
            blob_.assign(data, data + room);
            return kDdmOk;
        case kDdmWatermarkNames: return GetWatermarkNames(data, room);
        case kDdmWatermark: return WatermarkRequest(data, room, header.flags);
        case kDdmMarginsList: return GetMarginsList(data, room);
        case kDdmMargins: return MarginsRequest(data, room, header.flags);
        case kDdmMarginsValues:
            if (room < kDdmMarginsSize) return kDdmTooSmall;
            for (std::size_t i = 0; i < margins_.size(); ++i) {
                if (get)
                    win::StoreLe16({data, room}, 2 * i, margins_[i]);
                else
                    margins_[i] = win::LoadLe16({data, room}, 2 * i);
            }
            return kDdmOk;
        default: break;
        }
        break;
    }
    default: break;
    }
    handled = false;
    return 0;
}

bool CDdmSession::SizeOf(WORD function, DWORD& size)
{
    switch (function) {
    case kDdmItems: size = ItemListSize(nullptr); return true;
    case kDdmDevmode: size = DevmodeSize(); return true;
    case kDdmFontTable: size = FontTableSize(); return true;
    case kDdmBlob: size = static_cast<DWORD>(blob_.size()); return true;
    case kDdmWatermarkNames: size = WatermarkNamesSize(); return true;
    case kDdmMarginsList: size = MarginsListSize(); return true;
    default: return false;
    }
}

OemPrivateDevmode* CDdmSession::LocatePrivateDevmode()
{
    DEVMODEW* devmode = DevmodePointer();
    if (devmode == nullptr || WholeDevmodeSize(devmode) > devmode_.size()) return nullptr;
    return GetOemPrivateDevmode(devmode, postScript_ ? kCorePostScript : kCoreUnidrv);
}

std::int32_t CDdmSession::Create()
{
    if (!devmode_.empty()) return kDdmFailed;
    std::vector<BYTE> devmode;
    if (mode_ == kPrinterDefaultMode) {
        devmode = ReadPrinterDevmode(printer_, 8);
    } else {
        // The user's own default DEVMODE when one is kept, else the printer's.
        devmode = ReadPrinterDevmode(printer_, 9);
        if (devmode.empty()) devmode = ReadPrinterDevmode(printer_, 2);
    }
    if (devmode.empty()) return kDdmFailed;
    if (!context_) {
        context_ = CPrinterContext::Bind(printer_);
        context_->SetCore(postScript_ ? CoreKind::PostScript : CoreKind::Unidrv);
    }
    if (context_->Description() == nullptr) return kDdmFailed;
    passwordKey_ = context_->GetPasswordKey();
    devmode_ = std::move(devmode);

    OemPrivateDevmode* privateDevmode = LocatePrivateDevmode();
    {
        CDevmodeHandler handler(*context_, printer_, 2);
        handler.ConvertPublicDevmode(DevmodePointer(), privateDevmode, static_cast<IPrintCoreHelper*>(
                                                                           static_cast<void*>(coreHelper_)));
    }
    // A manager that cannot initialise is not kept half-made: the session
    // stays open and a later create starts over.
    auto manager = std::make_unique<CDeviceModelMgrDdm>();
    manager->SetPasswordKey(passwordKey_);
    manager->SetPrinterContext(context_.get());
    if (postScript_)
        manager->SetCoreHelperPS(static_cast<IPrintCoreHelperPS*>(coreHelper_));
    else
        manager->SetCoreHelperUni(static_cast<IPrintCoreHelperUni*>(coreHelper_));
    manager->SetPublicDevmode(DevmodePointer());
    manager->SetOemDevmode(privateDevmode);
    manager->SetPrinterHandle(printer_);
    if (privateDevmode == nullptr || FAILED(manager->Initialize(0))) {
        devmode_.clear();
        return kDdmFailed;
    }
    manager->LoadSettings(printer_, mode_ == kPrinterDefaultMode ? kKindPrinter : kKindUser, false, false);
    manager_ = std::move(manager);
    rulesPending_ = true;

    LoadFontTable();
    LoadWatermarks();
    LoadMarginsEntries();
    LoadBlob();
    return kDdmOk;
}

std::int32_t CDdmSession::Commit(DWORD flags)
{
    if (!manager_ || devmode_.empty()) return kDdmFailed;
    win::ScopedPrinter opened;
    HANDLE printer = printer_;
    if ((flags & 1) != 0) {
        const std::u16string name = PrinterName(printer_);
        if (!name.empty()) {
            PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
            HANDLE handle = nullptr;
            if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &handle, &defaults)) return kDdmFailed;
            opened.reset(handle);
            printer = handle;
        }
    } else if (mode_ == kPrinterDefaultMode) {
        return kDdmFailed;
    }

    // What the sets left that the printer's options do not allow is not
    // kept as it is.
    ApplyOpeningRules();
    BOOL written = FALSE;
    if (mode_ == kPrinterDefaultMode) {
        PRINTER_INFO_8W info{DevmodePointer()};
        written = SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&info), 0);
    } else {
        manager_->SetOptionInDevmode(DevmodePointer(), DevmodeSize(), "PrinterPreference", "True");
        PRINTER_INFO_9W info{DevmodePointer()};
        written = SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&info), 0);
    }
    if (!written) return kDdmFailed;

    // The stores in order; the first that fails is the commit's answer and
    // the later ones are not written over a half-saved state. The devmode
    // kind also writes printer-wide stores, which only a handle with full
    // access may write: without one its failure is expected.
    const DWORD ownKind = mode_ == kPrinterDefaultMode ? kKindPrinter : kKindUser;
    const bool printerWide = SUCCEEDED(manager_->SaveSettings(printer, kKindDevmode)) || !static_cast<bool>(opened);
    const bool stored = printerWide && SUCCEEDED(manager_->SaveSettings(printer, kKindAccounting)) &&
                        SUCCEEDED(manager_->SaveSettings(printer, ownKind)) && SaveFontTable(printer) &&
                        SaveWatermarks() && SaveBlob();
    if (!stored) return kDdmFailed;
    {
        // The capability answers are a cache: renewing them is not the
        // commit's result.
        CDevCaps_Handler capabilities(manager_.get(), postScript_, printer, true);
        capabilities.Invalidate(kCommitCapabilities, std::size(kCommitCapabilities),
                                (flags & 1) != 0 ? kKindPrinter : kKindUser, false);
    }
    return kDdmOk;
}

DWORD CDdmSession::ItemListSize(std::vector<WORD>* ids)
{
    std::vector<WORD> own;
    std::vector<WORD>& list = ids != nullptr ? *ids : own;
    list.clear();
    if (!manager_) return kDdmItemListHeaderSize;
    manager_->GetAllItemIDs(list);
    std::size_t total = kDdmItemListHeaderSize + kDdmItemEntrySize * list.size();
    for (WORD id : list) total += manager_->GetItemSize(id, nullptr);
    return static_cast<DWORD>(std::min<std::size_t>(total, 0xFFFFFFFFu));
}

std::int32_t CDdmSession::GetItems(BYTE* data, std::size_t room, DWORD stated)
{
    if (!manager_) return kDdmFailed;
    std::vector<WORD> ids;
    const DWORD total = ItemListSize(&ids);
    if (stated != total || room < total || ids.size() > 0xFFFF) return kDdmFailed;
    const std::size_t valuesAt = kDdmItemListHeaderSize + kDdmItemEntrySize * ids.size();
    const std::size_t valuesSize = total - valuesAt;
    const std::span<BYTE> list(data, room);
    win::StoreLe16(list, 0, static_cast<WORD>(ids.size()));
    win::StoreLe32(list, 4, static_cast<DWORD>(valuesSize));
    BYTE* values = data + valuesAt;
    std::size_t offset = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const WORD id = ids[i];
        std::int32_t valueClass = -1;
        const DWORD size = manager_->GetItemSize(id, &valueClass);
        const std::size_t entry = kDdmItemListHeaderSize + kDdmItemEntrySize * i;
        win::StoreLe16(list, entry, ToPublicItemID(id));
        win::StoreLe32(list, entry + 4, size);
        win::StoreLe32(list, entry + 8, static_cast<DWORD>(offset));
        std::vector<BYTE> value;
        if (valueClass == kDdmValueInteger) {
            win::StoreLe16(list, entry + 2, kDdmTypeInteger);
            std::int32_t number = 0;
            if (FAILED(manager_->GetItemInteger(DevmodePointer(), DevmodeSize(), id, &number))) number = 0;
            value.resize(4);
            win::StoreLe32(value, 0, static_cast<DWORD>(number));
        } else if (valueClass == kDdmValueString) {
            win::StoreLe16(list, entry + 2, kDdmTypeString);
            value.assign(size, 0);
            DWORD length = size;
            if (size > 0)
                manager_->GetItemString(DevmodePointer(), DevmodeSize(), id, reinterpret_cast<char*>(value.data()),
                                        &length);
            value.resize(size);  // a failed get leaves its own size untouched
        } else if (valueClass == kDdmValueFont) {
            win::StoreLe16(list, entry + 2, kDdmTypeFont);
            LOGFONTA font{};
            manager_->GetItemFontA(id, &font);
            value.resize(sizeof font);
            std::memcpy(value.data(), &font, sizeof font);
        } else {
            return kDdmFailed;
        }
        if (value.size() > valuesSize - offset) return kDdmFailed;
        std::memcpy(values + offset, value.data(), value.size());
        offset += size;
        if (offset > valuesSize) return kDdmFailed;
    }
    return kDdmOk;
}

namespace {

// A number attribute of the paper option (four bytes); false when missing.
bool PaperNumber(IDeviceModelMgr& manager, const std::string& option, const char* attribute, std::int32_t& number)
{
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (FAILED(manager.GetOptionAttribute("PaperSize", option.c_str(), attribute, &type, &data, &size)) ||
        data == nullptr || size < sizeof number)
        return false;
    std::memcpy(&number, data, sizeof number);
    return true;
}

// The public fields of the paper follow the paper the item selected (the
// option whose form number it is): its number, its form's name, its width
// and length (tenths of a millimetre) and their dmFields bits, as the core
// driver fills them when its paper changes, so every paper item and the
// job read the same paper. A custom or local size keeps what its own
// setting wrote.
void PublicPaperFollowsSelection(IDeviceModelMgr& manager, DEVMODEW* devmode, std::int32_t number)
{
    std::vector<std::string> options;
    if (devmode == nullptr || number <= 0 || FAILED(manager.EnumOptionsToVector("PaperSize", options, 0))) return;
    const auto selected = std::find_if(options.begin(), options.end(), [&](const std::string& option) {
        std::int32_t id = 0, kind = 0;
        return PaperNumber(manager, option, "FormID", id) && id == number &&
               PaperNumber(manager, option, "FormType", kind) && (kind == kFormFixed || kind == kFormCommon);
    });
    if (selected == options.end()) return;
    const std::string& option = *selected;
    DWORD type = 0, bytes = 0;
    const BYTE* data = nullptr;
    if (FAILED(manager.GetOptionAttribute("PaperSize", option.c_str(), "PaperDimension", &type, &data, &bytes)) ||
        data == nullptr || bytes < 2 * sizeof(std::int32_t))
        return;
    std::int32_t dimension[2] = {};
    std::memcpy(dimension, data, sizeof dimension);
    const std::optional<std::u16string> form = PaperFormName(manager, option);
    if (!form) return;
    const std::u16string& name = *form;
    devmode->dmPaperSize = static_cast<short>(number);
    std::fill(std::begin(devmode->dmFormName), std::end(devmode->dmFormName), u'\0');
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), CCHFORMNAME - 1), devmode->dmFormName);
    devmode->dmPaperWidth = static_cast<short>(TenthsOfMillimetre(dimension[0]));
    devmode->dmPaperLength = static_cast<short>(TenthsOfMillimetre(dimension[1]));
    devmode->dmFields = (devmode->dmFields | DM_PAPERSIZE | DM_FORMNAME) & ~(DM_PAPERWIDTH | DM_PAPERLENGTH);
}

}  // namespace

std::int32_t CDdmSession::SetItems(const BYTE* data, std::size_t room)
{
    if (room < kDdmItemListHeaderSize) return kDdmFailed;
    const std::span<const BYTE> list(data, room);
    const std::size_t count = win::LoadLe16(list, 0);
    const std::size_t valuesSize = win::LoadLe32(list, 4);
    const std::size_t valuesAt = kDdmItemListHeaderSize + kDdmItemEntrySize * count;
    if (room != valuesAt + valuesSize) return kDdmFailed;
    // Every entry must keep its value inside the values area (and a font its
    // whole record) before anything is set.
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = kDdmItemListHeaderSize + kDdmItemEntrySize * i;
        const WORD type = win::LoadLe16(list, entry + 2);
        const std::size_t size = win::LoadLe32(list, entry + 4);
        const std::size_t offset = win::LoadLe32(list, entry + 8);
        std::size_t needed = size;
        if (type == kDdmTypeInteger) needed = 4;
        if (type == kDdmTypeFont) needed = kDdmLogfontSize;
        if (type != kDdmTypeInteger && type != kDdmTypeString && type != kDdmTypeFont) continue;
        if (offset > valuesSize || needed > valuesSize - offset) return kDdmTooSmall;
    }
    if (!manager_) return kDdmFailed;
    const BYTE* values = data + valuesAt;
    std::int32_t currentMemory = 0, currentSecure = 0;
    if (!postScript_) {
        manager_->GetItemInteger(DevmodePointer(), DevmodeSize(), kInternalMemorySelect, &currentMemory);
        manager_->GetItemInteger(DevmodePointer(), DevmodeSize(), kInternalSecureId, &currentSecure);
    }
    bool paperSet = false, paperRefused = false, failed = false;
    std::int32_t paper = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = kDdmItemListHeaderSize + kDdmItemEntrySize * i;
        const WORD publicId = win::LoadLe16(list, entry);
        const WORD type = win::LoadLe16(list, entry + 2);
        const DWORD size = win::LoadLe32(list, entry + 4);
        const BYTE* value = values + win::LoadLe32(list, entry + 8);
        if (type != kDdmTypeInteger && type != kDdmTypeString && type != kDdmTypeFont) continue;
        const WORD id = ToInternalItemID(publicId);
        CDdmAdapter* adapter = id != 0 ? manager_->FindAdapter(id) : nullptr;
        // An item the printer does not have, or a value of another type than
        // the item's, is refused before any adapter sees it.
        if (const std::string why = ItemTypeRefusal(id, adapter, type); !why.empty()) {
            failed = true;
            SayRefusal(publicId, why);
            continue;
        }
        adapter->ClearRefusal();
        HRESULT set = S_OK;
        if (type == kDdmTypeInteger) {
            const auto number = static_cast<std::int32_t>(win::LoadLe32({value, 4}));
            if (!postScript_ && ((publicId == kPublicMemorySelect && number == currentMemory) ||
                                 (publicId == kPublicSecureId && number == currentSecure)))
                continue;
            set = manager_->SetItemInteger(DevmodePointer(), DevmodeSize(), id, number);
            if (publicId == kPublicPaperSize) {
                paperSet = true;
                paperRefused = FAILED(set);
                paper = number;
            }
        } else if (type == kDdmTypeString) {
            // The text ends at its NUL or at the end of its buffer.
            const std::string text(reinterpret_cast<const char*>(value),
                                   strnlen(reinterpret_cast<const char*>(value), size));
            set = manager_->SetItemString(DevmodePointer(), DevmodeSize(), id, text.c_str(),
                                          static_cast<DWORD>(text.size()));
        } else {
            LOGFONTA font{};
            std::memcpy(&font, value, sizeof font);
            set = manager_->SetItemFontA(id, &font);
        }
        if (FAILED(set)) {
            failed = true;
            SayRefusal(publicId, adapter->Refusal());
        }
    }
    // The paper size goes last: other items may have changed it.
    if (paperSet) {
        const WORD id = ToInternalItemID(kPublicPaperSize);
        CDdmAdapter* adapter = manager_->FindAdapter(id);
        if (adapter != nullptr) adapter->ClearRefusal();
        const HRESULT set = manager_->SetItemInteger(DevmodePointer(), DevmodeSize(), id, paper);
        failed |= FAILED(set);
        if (SUCCEEDED(set)) PublicPaperFollowsSelection(*manager_, DevmodePointer(), paper);
        // A refusal is said once, where the paper was first set.
        if (FAILED(set) && !paperRefused) SayRefusal(kPublicPaperSize, adapter != nullptr ? adapter->Refusal() : "");
    }
    // Every item was tried; one that could not be set is reported.
    return failed ? kDdmItemNotSet : kDdmOk;
}

std::string CDdmSession::ItemTypeRefusal(WORD id, CDdmAdapter* adapter, WORD type) const
{
    if (adapter == nullptr) return "the printer has no such item";
    std::int32_t itemClass = -1;
    manager_->GetItemSize(id, &itemClass);
    // The value classes of the items and the types of the packet's values,
    // in step, as an item's kind is named.
    static constexpr struct {
        std::int32_t itemClass;
        WORD type;
        const char* kind;
    } kKinds[] = {{kDdmValueInteger, kDdmTypeInteger, "a number"},
                  {kDdmValueString, kDdmTypeString, "a text"},
                  {kDdmValueFont, kDdmTypeFont, "a font"}};
    const char* takes = nullptr;
    const char* given = nullptr;
    for (const auto& kind : kKinds) {
        if (kind.itemClass == itemClass) takes = kind.kind;
        if (kind.type == type) given = kind.kind;
    }
    if (takes == nullptr || given == nullptr || takes == given) return {};
    return std::string("the item takes ") + takes + ", not " + given;
}

void CDdmSession::SayRefusal(WORD publicId, const std::string& why) const
{
    // Every refusal says why; a reason no adapter gave is the one the
    // request's result code stands for.
    const std::string note = std::string(kDdmRuleNotePrefix) + "item " + std::to_string(publicId) + " is not set: " +
                             (why.empty() ? std::string("the printer's settings did not take the value") : why) + "\n";
    OutputDebugStringW(Utf8ToWide(note).c_str());
}

bool CDdmSession::EnsureTempFile()
{
    if (!tempFile_.empty()) return true;
    WCHAR folder[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH) return false;
    WCHAR path[MAX_PATH] = {};
    // A unique number makes GetTempFileNameW create the file, failing on a
    // name that exists.
    if (GetTempFileNameW(folder, u"ddm", 0, path) == 0) return false;
    tempFile_ = path;
    return true;
}

std::int32_t CDdmSession::GetDevmode(BYTE* data, std::size_t room, DWORD flags)
{
    if (room < devmode_.size()) return kDdmTooSmall;
    // An open session has an empty DEVMODE to give, and no file to name.
    if (devmode_.empty()) return (flags & 3) != 0 ? kDdmFailed : kDdmOk;
    std::string earlier;
    if ((flags & 3) != 0) {
        if (!manager_) return kDdmFailed;
        const char* current = nullptr;
        if (FAILED(manager_->GetOptionFromDevmode(DevmodePointer(), DevmodeSize(), "DocPropFileName", &current)))
            return kDdmFailed;
        earlier = current != nullptr ? current : "";
    }
    if ((flags & 2) != 0) {
        if (!EnsureTempFile()) return kDdmFailed;
        if (FAILED(manager_->SetOptionInDevmode(DevmodePointer(), DevmodeSize(), "DocPropFileName",
                                                WideToUtf8(tempFile_).c_str())))
            return kDdmFailed;
        manager_->SaveSettings(printer_, kKindDocPropFile);
    } else if ((flags & 1) != 0 && !earlier.empty()) {
        manager_->SaveSettings(printer_, kKindDocPropFile);
    }
    std::memcpy(data, devmode_.data(), devmode_.size());
    if ((flags & 2) != 0 &&
        FAILED(manager_->SetOptionInDevmode(DevmodePointer(), DevmodeSize(), "DocPropFileName", earlier.c_str())))
        return kDdmFailed;
    return kDdmOk;
}

std::int32_t CDdmSession::SetDevmode(const BYTE* data, std::size_t room, DWORD flags)
{
    if (room != devmode_.size()) return kDdmWrongDevmodeSize;
    if (!manager_) return kDdmFailed;
    // The new DEVMODE must state the same sizes as the one it replaces.
    const auto* given = reinterpret_cast<const DEVMODEW*>(data);
    DEVMODEW sizes{};
    std::memcpy(&sizes, given, std::min<std::size_t>(sizeof sizes, room));
    if (WholeDevmodeSize(&sizes) != devmode_.size()) return kDdmFailed;
    std::memcpy(devmode_.data(), data, room);
    OemPrivateDevmode* privateDevmode = LocatePrivateDevmode();
    manager_->SetPublicDevmode(DevmodePointer());
    manager_->SetOemDevmode(privateDevmode);
    if (privateDevmode == nullptr || FAILED(manager_->Initialize(0))) return kDdmFailed;
    if ((flags & 1) != 0) {
        const char* file = nullptr;
        if (FAILED(manager_->GetOptionFromDevmode(DevmodePointer(), DevmodeSize(), "DocPropFileName", &file)))
            return kDdmFailed;
        if (file != nullptr && *file != '\0') manager_->LoadSettings(printer_, kKindDocPropFile, false, false);
    }
    rulesPending_ = true;
    return kDdmOk;
}

namespace {

// The core's option of each of its features, in its order: the DEVMODE's,
// or (null) its current ones.
using CoreOptionList = std::vector<std::pair<std::string, std::string>>;

CoreOptionList CoreOptions(IPrintCoreHelper* core, const DEVMODEW* devmode, DWORD size)
{
    LPCSTR* features = nullptr;
    DWORD count = 0;
    if (core == nullptr || FAILED(core->EnumFeatures(&features, &count)) || features == nullptr) return {};
    CoreOptionList options;
    for (DWORD i = 0; i < count; ++i) {
        LPCSTR option = nullptr;
        if (features[i] != nullptr &&
            core->GetOption(devmode, devmode != nullptr ? size : 0, features[i], &option) == S_OK && option != nullptr)
            options.emplace_back(features[i], option);
    }
    return options;
}

// The option of the feature in the list; null when it has none.
const std::string* OptionOf(const CoreOptionList& options, std::string_view feature)
{
    const auto found = std::find_if(options.begin(), options.end(),
                                    [&](const auto& pair) { return pair.first == feature; });
    return found != options.end() ? &found->second : nullptr;
}

// Writes a 16-bit public field and marks it.
void SetPublicField(DEVMODEW* devmode, const PublicField& field, std::int32_t value)
{
    const auto number = static_cast<std::int16_t>(value);
    std::memcpy(reinterpret_cast<BYTE*>(devmode) + field.offset, &number, sizeof number);
    devmode->dmFields |= field.bit;
}

// The public fields the PostScript core keeps beside its own features
// follow the features whose option in the DEVMODE differs from `before`,
// as the core fills them when its options change: the paper source by the
// number the core gives it (its place among the core's sources, from
// DMBIN_USER, as its device capabilities number them), two-sided printing
// and colour by the field value of the description's option that maps onto
// the core's. The core takes a devmode's marked fields over its own data,
// so a field left behind would bring back what the core's data no longer
// holds.
void PublicFieldsFollowCore(IPrintCoreHelper* core, const CKeywordMap& map, DEVMODEW* devmode, DWORD size,
                            const CoreOptionList& before)
{
    if (core == nullptr || devmode == nullptr) return;
    const CoreOptionList now = CoreOptions(core, devmode, size);
    const auto changed = [&](const std::string& feature) -> const std::string* {
        const std::string* option = OptionOf(now, feature);
        const std::string* old = OptionOf(before, feature);
        return option != nullptr && old != nullptr && *old == *option ? nullptr : option;
    };
    const PublicField& source = *FindPublicField("InputBin");
    if (const std::string* slot = changed(source.postScriptFeature)) {
        LPCSTR* options = nullptr;
        DWORD count = 0;
        if (SUCCEEDED(core->EnumOptions(source.postScriptFeature, &options, &count)) && options != nullptr)
            for (DWORD i = 0; i < count; ++i)
                if (options[i] != nullptr && *slot == options[i])
                    SetPublicField(devmode, source, DMBIN_USER + static_cast<std::int32_t>(i));
    }
    for (const DescribedPublicField* described : {&kDescribedDuplex, &kDescribedColour}) {
        const std::string* option = changed(CoreFeatureOf(map, *described));
        if (option == nullptr) continue;
        for (const CoreFieldOption& row : CoreOptionsOf(map, *described))
            if (row.coreOption == *option) {
                SetPublicField(devmode, *FindPublicField(described->keyword), row.value);
                break;
            }
    }
}

}  // namespace

IPrintCoreHelper* CDdmSession::CoreHelper() const
{
    return static_cast<IPrintCoreHelper*>(coreHelper_);
}

void CDdmSession::CopyCoreSettings(bool intoDevmode)
{
    IPrintCoreHelper* core = CoreHelper();
    DEVMODEW* devmode = DevmodePointer();
    if (core == nullptr || devmode == nullptr) return;
    const CoreOptionList options = CoreOptions(core, intoDevmode ? nullptr : devmode, DevmodeSize());
    std::vector<PRINT_FEATURE_OPTION> pairs;
    for (const auto& [feature, option] : options) pairs.push_back({feature.c_str(), option.c_str()});
    DWORD written = 0, result = 0;
    core->SetOptions(intoDevmode ? devmode : nullptr, intoDevmode ? DevmodeSize() : 0, FALSE, pairs.data(),
                     static_cast<DWORD>(pairs.size()), &written, &result);
}

void CDdmSession::ApplyPendingRules()
{
    if (!rulesPending_) return;
    rulesPending_ = false;
    ApplyOpeningRules();
}

void CDdmSession::ApplyOpeningRules()
{
    if (!manager_ || context_ == nullptr || context_->Description() == nullptr || !manager_->EnsureCstHandler())
        return;
    CResourceHandler resources(context_->Description()->GetDirectory());
    CDataMgr data;
    data.SetDeviceModelMgr(manager_.get());
    data.SetCstHandler(manager_->GetCstHandler());
    data.SetResourceHandler(&resources);
    // The rules read and change the settings through the core's current
    // ones: those of the session's DEVMODE while they run.
    const CoreOptionList before = CoreOptions(CoreHelper(), DevmodePointer(), DevmodeSize());
    CopyCoreSettings(false);
    RuleChanges changes;
    ApplySettingsRules(data, kRulesOfOpening, &changes);
    CopyCoreSettings(true);
    // Each change is made in the DEVMODE as an item's set makes it: the
    // public fields follow the settings they stand for, those the core
    // keeps as the core fills them, so that the DEVMODE kept at the commit
    // reads as what the rules made of it on every road.
    for (const RuleChange& change : changes)
        manager_->SetOptionInDevmode(DevmodePointer(), DevmodeSize(), change.feature.c_str(), change.after.c_str());
    if (postScript_)
        PublicFieldsFollowCore(CoreHelper(), context_->KeywordMap(), DevmodePointer(), DevmodeSize(), before);
    for (const RuleChange& change : changes) {
        const std::u16string note = Utf8ToWide(kDdmRuleNotePrefix) + RuleChangeText(data, change) + u"\n";
        OutputDebugStringW(note.c_str());
    }
}

DWORD CDdmSession::FontTableSize() const
{
    std::size_t size = 1;
    for (const auto& [name, device] : fontTable_) size += name.size() + device.size() + 2;
    return static_cast<DWORD>(size);
}

std::int32_t CDdmSession::GetFontTable(BYTE* data, std::size_t room)
{
    if (room < FontTableSize()) return kDdmTooSmall;
    std::size_t at = 0;
    for (const auto& [name, device] : fontTable_)
        if (!PutText(data, room, at, name) || !PutText(data, room, at, device)) return kDdmFailed;
    return PutText(data, room, at, std::string()) ? kDdmOk : kDdmFailed;
}

std::int32_t CDdmSession::SetFontTable(const BYTE* data, std::size_t room)
{
    const char* text = reinterpret_cast<const char*>(data);
    std::size_t at = 0;
    while (at < room) {
        const std::size_t nameLength = strnlen(text + at, room - at);
        if (nameLength == room - at) return kDdmFailed;  // no NUL inside the data
        if (nameLength == 0) return kDdmOk;               // the closing empty name
        const std::size_t deviceAt = at + nameLength + 1;
        if (deviceAt >= room) return kDdmFailed;
        const std::size_t deviceLength = strnlen(text + deviceAt, room - deviceAt);
        if (deviceLength == room - deviceAt) return kDdmFailed;
        fontTable_[std::string(text + at, nameLength)] = std::string(text + deviceAt, deviceLength);
        at = deviceAt + deviceLength + 1;
    }
    return kDdmFailed;
}

void CDdmSession::LoadFontTable()
{
    CDataMgr data;
    data.SetDeviceModelMgr(manager_.get());
    std::unique_ptr<CFontSubstitute> substitute = CFontSubstitute::Create(&data, printer_);
    if (!substitute) return;
    substitute->Load();
    FontTable table;
    substitute->GetTable(table);
    fontTable_.clear();
    for (const auto& [name, device] : table) fontTable_[WideToAnsi(name)] = WideToAnsi(device);
}

bool CDdmSession::SaveFontTable(HANDLE printer)
{
    CDataMgr data;
    data.SetDeviceModelMgr(manager_.get());
    std::unique_ptr<CFontSubstitute> substitute = CFontSubstitute::Create(&data, printer);
    if (!substitute) return false;
    FontTable table;
    for (const auto& [name, device] : fontTable_) table[AnsiToWide(name)] = AnsiToWide(device);
    substitute->SetTable(table);
    // A failed write of the printer data is not reported.
    substitute->Save();
    return true;
}

void CDdmSession::LoadBlob()
{
    CGlbInfo info(manager_.get());
    if (info.Load(printer_, mode_ == kPrinterDefaultMode ? kKindPrinter : kKindUser)) blob_ = info.GetBlob();
}

bool CDdmSession::SaveBlob()
{
    if (blob_.empty()) return true;
    CGlbInfo info(manager_.get());
    info.SetBlob(blob_);
    return info.Save(printer_, mode_ == kPrinterDefaultMode ? kKindPrinter : kKindUser);
}

}  // namespace Kvpf
