/*
 * Finds, builds, stores and converts the private devmode block that lies in the driver-extra area
 * behind the public devmode. The description and the feature store are fetched on first need, and
 * the layout taken from that store decides whether a block's bytes may be read as they stand. A
 * default is looked for in memory, then in the printer data, then in a file; a newly built one
 * goes through the feature manager and is then written to both places. Conversion copies a
 * matching block's values or carries them over by keyword, and merging adds a new header and the
 * paper reconciliation. defaultBuffer_ is shared state: the readers return pointers into it, and
 * the size used for later blocks comes from it once it is valid.
 */
#include "devmodehandler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "dxd/dxdsingleton.h"
#include "oemblockheader.h"
#include "routines/featurestorage.h"
#include "spooler/printercontext.h"
#include "spooler/driverinfo.h"
#include "spooler/spoolerblock.h"
#include "support/convert.h"
#include "support/debuglog.h"
#include "support/kvfile.h"
#include "support/levellog.h"
#include "support/measure.h"
#include "win/files.h"
#include "win/littleendian.h"
#include "win/nls.h"
#include "win/registry.h"
#include "win/scoped.h"
#include "win/spooler.h"

namespace Kvpf {
namespace {

constexpr const char16_t* kPrinterDriverData = u"PrinterDriverData";
// Printer-data value names ignore case: both forms name one value.
constexpr const char16_t* kDefaultValueWritten = u"Default OEM Devmode";
constexpr const char16_t* kDefaultValueRead = u"Default OEM DevMode";
// The layouts of the defaults stored so far, most recent first.
constexpr const char16_t* kLayoutsValue = u"Default OEM Devmode Layouts";
constexpr const char16_t* kDefaultFileExtension = u".dxdm";
constexpr const char16_t* kProfileExtension = u".cfg";
// The driver version the headers carry.
constexpr const char* kDriverVersionText = "6.3.6.1";
// The byte a shipped default may carry to end the payload of an old block.
constexpr BYTE kPayloadEndMarker = 0xA5;
// The shortest public devmode the paper reconciliation works on. In DEVMODEW, dmPaperWidth is the
// two bytes at offset 82, so 84 bytes just cover dmFields, the orientation and the three paper
// fields it reads and writes.
constexpr DWORD kMinPublicSize = 84;

// The printer's name as the spooler gives it at level 4.
bool PrinterName(HANDLE printer, std::u16string& name)
{
    const SpoolerBlock block = ReadSpoolerBlock(
        [&](BYTE* buffer, DWORD capacity, DWORD* needed) { return GetPrinterW(printer, 4, buffer, capacity, needed); });
    const auto* info = block.As<PRINTER_INFO_4W>();
    if (info == nullptr || info->pPrinterName == nullptr) return false;
    name = info->pPrinterName;
    return true;
}

// The printer opened again by name with full access; empty for a user
// without it.
win::ScopedPrinter OpenWithFullAccess(HANDLE printer)
{
    // A printer handle keeps the access it was opened with, so writing needs a second handle
    // opened by name. The caller's handle stays open and is not changed; the new one belongs to
    // the returned wrapper.
    std::u16string name;
    if (!PrinterName(printer, name)) return {};
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE opened = nullptr;
    if (!OpenPrinterW(name.c_str(), &opened, &defaults)) return {};
    return win::ScopedPrinter(opened);
}

}  // namespace

// Looks up the feature's node in the description and compares its "*Security:" value exactly, case
// included. A feature that is not found, or has no such value, counts as not protected. LogDevmode
// relies on the answer to mask values.
bool IsProtectedFeature(CDeviceDescription_PlugIn& description, const std::string& feature)
{
    DxdNodeHandle node;
    const char* security = nullptr;
    DWORD size = 0;
    return description.FindChild(nullptr, &node, "*Feature:", feature.c_str()) == S_OK &&
           description.GetChildValue(&node, &security, &size, "*Security:", 0) == S_OK && security != nullptr &&
           std::string_view(security) == "Encrypt";
}

bool IsProtectedFeature(IDeviceModelMgr& manager, const std::string& feature)
{
    CDeviceDescription_PlugIn* description = manager.GetDeviceDescription();
    return description != nullptr && IsProtectedFeature(*description, feature);
}

// Counts the bytes from the block's start to the end of the driver-extra area, or 0 when the block
// starts outside it. With dmSize 220, dmDriverExtra 1000 and a block at offset 420, the area ends
// at 1220 and the answer is 800. Conversion and logging take this as their read limit instead of
// the size the block claims for itself.
DWORD OemBlockBytesInside(const DEVMODEW* devmode, const void* block)
{
    if (devmode == nullptr || block == nullptr) return 0;
    const auto* start = reinterpret_cast<const BYTE*>(devmode) + devmode->dmSize;
    const auto* end = start + devmode->dmDriverExtra;
    const auto* at = static_cast<const BYTE*>(block);
    if (at < start || at >= end) return 0;
    return static_cast<DWORD>(end - at);
}

// Works on the caller's context, which must outlive the handler. EnsureDescription never replaces
// such a context: if it has no description, the handler goes on without one.
CDevmodeHandler::CDevmodeHandler(CPrinterContext& context, HANDLE printer, std::int32_t hostKind)
    : printer_(printer), context_(&context), hostKind_(hostKind), madeUnder_(Core())
{
    OpenProfile();
}

// Starts with a context of its own that has a core kind but no description yet; EnsureDescription
// looks for the description when something first needs it.
CDevmodeHandler::CDevmodeHandler(HANDLE printer, std::int32_t hostKind, std::int32_t coreKind)
    : printer_(printer),
      ownContext_(CPrinterContext::OfDescription(nullptr, CoreKindOf(coreKind))),
      context_(ownContext_.get()),
      hostKind_(hostKind),
      madeUnder_(coreKind)
{
    OpenProfile();
}

void CDevmodeHandler::OpenProfile()
{
    // The store gets its context before anything can initialize it. EnsureDescription has to
    // repeat this call when it replaces the context.
    store_.SetPrinterContext(context_);
    const std::u16string profile = printer_ != nullptr ? FindDependentFile(printer_, kProfileExtension) : u"";
    if (!profile.empty()) {
        // The first handler's profile is the process's: the log keeps it.
        CLog::SetProfilePath(profile);
        dme_.reset(LoadDmeProfile(profile.c_str()));
    }
}

CDevmodeHandler::~CDevmodeHandler() = default;

std::u16string CDevmodeHandler::GetProcessProfilePath() { return CLog::ProfilePath(); }

DWORD CDevmodeHandler::GetDriverVersion()
{
    // A part counts only when a '.' follows it, so the fourth never does; each
    // is read as atoi reads it.
    DWORD parts[4] = {0, 0, 0, 0};
    const std::string text = kDriverVersionText;
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t dot = text.find('.', start);
        if (dot == std::string::npos) break;
        parts[i] = static_cast<DWORD>(LeadingDecimal(std::string_view(text).substr(start, dot - start)));
        start = dot + 1;
    }
    return (((parts[0] << 12) | ((parts[1] & 0xF) << 8) | (parts[2] & 0xFF)) << 16) | (parts[3] & 0xFFFF);
}

bool CDevmodeHandler::EnsureDescription()
{
    if (context_->Description() != nullptr) return true;
    // Only a handler with its own context may swap it. A failed search leaves everything as it
    // was, so the next call searches again.
    if (context_ == ownContext_.get() && printer_ != nullptr) {
        // The handler's own context takes the description the first time
        // one is found; nothing has asked it for one before.
        if (CDeviceDescription_PlugIn* found = CDXDSingleton::GetInstance()->GetDxd(printer_)) {
            // The assignment destroys the old context, so context_ and the store must be pointed
            // at the new one before either is used again.
            ownContext_ = CPrinterContext::OfDescription(found, ownContext_->Core());
            context_ = ownContext_.get();
            store_.SetPrinterContext(context_);
        }
    }
    return context_->Description() != nullptr;
}

bool CDevmodeHandler::EnsureDescriptionAndStore()
{
    if (!EnsureDescription()) return false;
    // Initialization succeeds at most once and then stays in force; a failure is tried again on
    // the next call. layout_ is filled only here, so code that reads layout_ must call this method
    // first.
    if (!storeReady_) {
        storeReady_ =
            store_.Initialize(context_->Description(), printer_, FeatureStorage::kDevmode, nullptr, nullptr, false);
        if (storeReady_) layout_ = LayoutOfStore(store_);
    }
    return storeReady_;
}

DWORD CDevmodeHandler::StoreBlockSize()
{
    const DWORD values = EnsureDescriptionAndStore() ? store_.GetRequiredSize() : 0;
    // Adds 3 and clears the two low bits, which rounds the size up to a multiple of four: 101
    // becomes 104, while 100 stays 100. Without a description the values count as 0 bytes and only
    // the rounded header size is left.
    return (kOemDevmodeHeaderSize + values + 3) & ~DWORD{3};
}

const DevmodeLayout& CDevmodeHandler::CurrentLayout()
{
    // The result is ignored on purpose: without a description the caller gets layout_ as it was
    // constructed.
    EnsureDescriptionAndStore();
    return layout_;
}

bool CDevmodeHandler::HasCurrentLayout(const BYTE* block, DWORD bytes, DWORD blockSize)
{
    // Without a description there is nothing to compare with.
    if (!EnsureDescriptionAndStore() || layout_.identity == 0) return true;
    const WORD identity = ReadLayoutIdentity(block, bytes);
    // A block that carries a layout identity is judged by that alone. One without an identity (0)
    // can only be judged by its size, which must equal the size the current store would give.
    return identity != 0 ? identity == layout_.identity : blockSize == StoreBlockSize();
}

// Collects the layouts of earlier defaults, which ConvertLayout needs to read a block written
// under another description. Entries from the printer data come first; the file adds only
// identities not yet in the list, until kMaxKeptLayouts is reached.
const std::vector<DevmodeLayout>& CDevmodeHandler::KnownLayouts()
{
    if (knownLayoutsRead_ || printer_ == nullptr) return knownLayouts_;
    // Set before the reading starts, so a missing value or file is not looked for again during
    // this handler's life.
    knownLayoutsRead_ = true;
    std::vector<BYTE> bytes(kMaxDefaultDevmodeSize);
    DWORD type = 0, needed = 0;
    if (GetPrinterDataExW(printer_, kPrinterDriverData, kLayoutsValue, &type, bytes.data(),
                          static_cast<DWORD>(bytes.size()), &needed) == ERROR_SUCCESS && type == REG_BINARY)
        knownLayouts_ = ParseLayouts(bytes.data(), std::min<DWORD>(needed, kMaxDefaultDevmodeSize));
    // The ".dxdm" file keeps them behind its block.
    const std::u16string path = FindDependentFile(printer_, kDefaultFileExtension);
    CKvFile file;
    if (path.empty() || !file.Open(path, CKvFile::kRead)) return knownLayouts_;
    DWORD total = 0;
    while (total < bytes.size()) {
        const DWORD read = file.Read(bytes.data() + total, static_cast<DWORD>(bytes.size()) - total);
        if (read == 0) break;
        total += read;
    }
    if (total < kMinStoredDefaultSize) return knownLayouts_;
    const DWORD size = win::LoadLe32(bytes);
    // The block's own size field tells where the layouts begin: in a file of 1000 bytes whose
    // field says 900, the last 100 bytes are parsed. A field equal to or above the bytes read
    // means nothing follows the block.
    if (size < kMinStoredDefaultSize || size >= total) return knownLayouts_;
    for (const DevmodeLayout& layout : ParseLayouts(bytes.data() + size, total - size))
        if (FindLayout(knownLayouts_, layout.identity) == nullptr && knownLayouts_.size() < kMaxKeptLayouts)
            knownLayouts_.push_back(layout);
    return knownLayouts_;
}

std::vector<BYTE> CDevmodeHandler::LayoutsToStore()
{
    // Works on a copy, so adding the current layout for storage does not change the list
    // ConvertLayout searches.
    std::vector<DevmodeLayout> layouts = KnownLayouts();
    RememberLayout(layouts, CurrentLayout());
    return SerializeLayouts(layouts);
}

// Fills the header only; the values behind it are not touched. The caller must have checked that
// the buffer holds at least the header. With fresh set, the block is marked as holding initial
// defaults and records the measure system in force, which PrepareDefaultDevmode compares later;
// without it, both flags keep what the block already had.
void CDevmodeHandler::WriteHeader(OemPrivateDevmode* block, DWORD size, bool fresh)
{
    block->size = block->sizeCopy = size;
    block->signature = block->signatureCopy = kOemDevmodeSignature;
    block->version = block->versionCopy = GetDriverVersion();
    // The identity of the layout the values follow; a handler without a
    // description leaves it as it is.
    if (EnsureDescriptionAndStore()) WriteLayoutIdentity(reinterpret_cast<BYTE*>(block), layout_.identity);
    if (fresh) {
        block->initialDefaultsPending = 1;
        block->usMeasure = IsUsMeasure() ? 1 : 0;
    }
}

// Asks in the same order as PrepareDefaultDevmode, so both speak of the same default. The readers
// fill defaultBuffer_ on success, and later calls then answer from memory. Only when no stored
// default is accepted does the size come from the feature store.
DWORD CDevmodeHandler::GetOemDevmodeSize()
{
    if (defaultValid_) return reinterpret_cast<const OemPrivateDevmode*>(defaultBuffer_.data())->size;
    if (const OemPrivateDevmode* block = ReadDefaultDevmodeFromPrinterData()) return block->size;
    if (const OemPrivateDevmode* block = ReadDefaultDevmodeFromFile()) return block->size;
    return StoreBlockSize();
}

const OemPrivateDevmode* CDevmodeHandler::AcceptStoredDefault(const std::vector<BYTE>& bytes)
{
    // Each refusal returns before defaultBuffer_ is touched, so a default accepted earlier stays
    // valid.
    if (bytes.size() < kMinStoredDefaultSize || bytes.size() > kMaxDefaultDevmodeSize) return nullptr;
    const DWORD size = win::LoadLe32(bytes);
    const DWORD version = win::LoadLe32(bytes, 8);
    // The size field must describe bytes that were read.
    if (size < kMinStoredDefaultSize || size > bytes.size()) return nullptr;
    // The lower half of the version is left out of the comparison, so a default stays usable as
    // long as the first three version parts agree.
    if ((version >> 16) != (GetDriverVersion() >> 16)) return nullptr;
    // A default of another layout (the description changed since it was
    // stored) is rebuilt, never read as the current one.
    if (!HasCurrentLayout(bytes.data(), size, size)) return nullptr;
    // The buffer always has the full maximum size and is zeroed first, so no bytes of an earlier
    // default remain. From a file, the layouts behind the block may be copied in as well; users of
    // the buffer must stop at the block's size field.
    defaultBuffer_.assign(kMaxDefaultDevmodeSize, 0);
    std::copy(bytes.begin(), bytes.end(), defaultBuffer_.begin());
    defaultValid_ = true;
    return reinterpret_cast<const OemPrivateDevmode*>(defaultBuffer_.data());
}

const OemPrivateDevmode* CDevmodeHandler::ReadDefaultDevmodeFromPrinterData()
{
    if (printer_ == nullptr) return nullptr;
    std::vector<BYTE> bytes(kMaxDefaultDevmodeSize);
    DWORD type = 0, needed = 0;
    // The buffer is as large as the largest default allowed. A longer value makes the call fail
    // with ERROR_MORE_DATA and is treated as no default at all.
    if (GetPrinterDataExW(printer_, kPrinterDriverData, kDefaultValueRead, &type, bytes.data(),
                          static_cast<DWORD>(bytes.size()), &needed) != ERROR_SUCCESS)
        return nullptr;
    bytes.resize(std::min<DWORD>(needed, kMaxDefaultDevmodeSize));
    return AcceptStoredDefault(bytes);
}

const OemPrivateDevmode* CDevmodeHandler::ReadDefaultDevmodeFromFile()
{
    if (printer_ == nullptr) return nullptr;
    const std::u16string path = FindDependentFile(printer_, kDefaultFileExtension);
    if (path.empty()) return nullptr;
    CKvFile file;
    if (!file.Open(path, CKvFile::kRead)) return nullptr;
    std::vector<BYTE> bytes(kMaxDefaultDevmodeSize);
    DWORD total = 0;
    // A read may return fewer bytes than asked for, so the loop goes on until nothing more comes
    // or the buffer is full. The vector is then cut to what was read, because AcceptStoredDefault
    // checks the block's size field against that length.
    while (total < bytes.size()) {
        const DWORD read = file.Read(bytes.data() + total, static_cast<DWORD>(bytes.size()) - total);
        if (read == 0) break;
        total += read;
    }
    bytes.resize(total);
    return AcceptStoredDefault(bytes);
}

bool CDevmodeHandler::WriteDefaultDevmodeToPrinterData(const OemPrivateDevmode* block)
{
    if (block == nullptr || printer_ == nullptr) return false;
    win::ScopedPrinter full = OpenWithFullAccess(printer_);
    if (!full) return false;
    // The layouts are written before the default, and a failure here stops the method. A default
    // stored here therefore has its layout on record, so its values can still be carried over
    // after the description changes.
    const std::vector<BYTE> layouts = LayoutsToStore();
    if (SetPrinterDataExW(full.get(), kPrinterDriverData, kLayoutsValue, REG_BINARY, layouts.data(),
                          static_cast<DWORD>(layouts.size())) != ERROR_SUCCESS)
        return false;
    return SetPrinterDataExW(full.get(), kPrinterDriverData, kDefaultValueWritten, REG_BINARY,
                             reinterpret_cast<const BYTE*>(block), block->size) == ERROR_SUCCESS;
}

bool CDevmodeHandler::WriteDefaultDevmodeToFile(const OemPrivateDevmode* block)
{
    if (block == nullptr || printer_ == nullptr) return false;
    const std::u16string path = FindDependentFile(printer_, kDefaultFileExtension);
    if (path.empty()) return false;
    // The layouts go behind the block; readers of the default stop at its size.
    const std::vector<BYTE> layouts = LayoutsToStore();
    // The file's time stays as installed, so the description cache (which
    // hashes the driver's files) is not made stale by a default.
    win::ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    FILETIME lastWrite{};
    // OPEN_ALWAYS reports an existing file through the last error, which must be read before
    // another system call can change it. A file created just now has no earlier time to restore.
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS && GetFileTime(file.get(), nullptr, nullptr, &lastWrite);
    DWORD written = 0;
    // The block goes to the start of the file and the layouts directly behind it. SetEndOfFile
    // then cuts off what a longer earlier file would leave behind, which KnownLayouts would
    // otherwise try to parse as layouts.
    const bool ok = SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN) == 0 &&
                    WriteFile(file.get(), block, block->size, &written, nullptr) && written == block->size &&
                    WriteFile(file.get(), layouts.data(), static_cast<DWORD>(layouts.size()), &written, nullptr) &&
                    written == layouts.size() && SetEndOfFile(file.get());
    // Done even when a write failed, so a partly written file keeps its earlier time too.
    if (existed) SetFileTime(file.get(), nullptr, nullptr, &lastWrite);
    return ok;
}

// Copies the default from the file into the printer data when the printer data has none that is
// accepted. If the file has none either, the writer receives null and returns false.
bool CDevmodeHandler::UpdateDefaultDevmodeStore()
{
    if (ReadDefaultDevmodeFromPrinterData() != nullptr) return true;
    return WriteDefaultDevmodeToPrinterData(ReadDefaultDevmodeFromFile());
}

bool CDevmodeHandler::NeedsLocaleRebuild(const OemPrivateDevmode* block)
{
    // The access test comes second because it opens the printer. Storing a rebuilt default in the
    // printer data needs the same full access, so a user without it keeps the stored default
    // despite the other measure system.
    if ((IsUsMeasure() ? 1 : 0) == block->usMeasure) return false;
    return static_cast<bool>(OpenWithFullAccess(printer_));
}

// Hands out an existing default and never builds one. E_FAIL means that none was found or that it
// should be rebuilt for the measure system; E_OUTOFMEMORY means that the output is missing or too
// small. In both cases nothing is written to the output.
HRESULT CDevmodeHandler::PrepareDefaultDevmode(OEMDMPARAM* param, bool measureTest)
{
    if (param == nullptr) return E_FAIL;
    const OemPrivateDevmode* source =
        defaultValid_ ? reinterpret_cast<const OemPrivateDevmode*>(defaultBuffer_.data()) : nullptr;
    if (source == nullptr) source = ReadDefaultDevmodeFromPrinterData();
    if (source == nullptr) source = ReadDefaultDevmodeFromFile();
    if (source == nullptr) return E_FAIL;
    // Only a default still marked as holding initial values can be turned down for its measure
    // system.
    if (measureTest && source->initialDefaultsPending != 0 && NeedsLocaleRebuild(source)) return E_FAIL;
    if (param->pOEMDMOut == nullptr || param->cbBufSize < source->size) return E_OUTOFMEMORY;
    std::memcpy(param->pOEMDMOut, source, source->size);
    return S_OK;
}

// Writes the default of each feature the devmode keeps through the manager, one pair per call and
// without conflict resolution. A default that cannot be set does not stop the rest: false means
// only that there was no manager or no feature list. The devmode's dmDriverExtra must already
// include the new block, since the size passed on is computed from it.
bool CDevmodeHandler::ApplyDefaultOptions(DEVMODEW* devmode, IDeviceModelMgr* manager)
{
    EnsureDescriptionAndStore();
    const char* const* features = nullptr;
    DWORD count = 0;
    if (manager == nullptr || manager->EnumFeatures(&features, &count) != S_OK) return false;
    const DWORD size = DWORD{devmode->dmSize} + devmode->dmDriverExtra;
    for (DWORD i = 0; i < count; ++i) {
        std::vector<std::string> type;
        std::vector<std::string> parts;
        // Byte arrays keep the zeros of the new block.
        CDeviceDescription_PlugIn* description = context_->Description();
        // A data type that splits into "BYTE" and at least one more part, such as a length, is an
        // array and is skipped. "BYTE" alone is not, and the feature goes on to take its default.
        if (manager->GetFeatureAttributeList(features[i], "*DataType:", type) == S_OK && !type.empty() &&
            description != nullptr && description->SplitValueList(type.front().c_str(), parts) && parts.size() >= 2 &&
            parts.front() == "BYTE")
            continue;
        // Only the values the devmode keeps take their defaults: a printer
        // property or a user's stored value set here would change the
        // manager's live value, which the sheet opened over this default
        // goes on to show.
        const FeatureStorage storage = manager->Context().Storage(features[i]);
        // A feature whose storage is not described is not skipped; its default is still offered to
        // the manager.
        if (storage.IsDescribed() && !storage.InDevmode() && !storage.BesideDevmode()) continue;
        DWORD dataType = 0, dataSize = 0;
        const BYTE* data = nullptr;
        if (manager->GetFeatureAttribute(features[i], "DefaultOption", &dataType, &data, &dataSize) != S_OK ||
            dataType != kADT_ASCII || data == nullptr)
            continue;
        // Copied so that the pair does not depend on the manager's own buffer while SetOptions
        // runs.
        const std::string option(reinterpret_cast<const char*>(data));
        const PRINT_FEATURE_OPTION pair{features[i], option.c_str()};
        DWORD written = 0, status = 0;
        manager->SetOptions(devmode, size, FALSE, &pair, 1, &written, &status);
    }
    return true;
}

HRESULT CDevmodeHandler::BuildDefaultDevmode(OEMDMPARAM* param, IDeviceModelMgr* manager)
{
    if (param == nullptr) return E_FAIL;
    // This may load a stored default into defaultBuffer_. Only its size is used; the values are
    // built anew below and then replace the buffer's content.
    const DWORD size = GetOemDevmodeSize();
    if (param->pOEMDMOut == nullptr || param->cbBufSize < size || size < kOemDevmodeHeaderSize) return E_OUTOFMEMORY;
    auto* block = static_cast<OemPrivateDevmode*>(param->pOEMDMOut);
    // The header has to be in place before the block is copied into the work devmode, because the
    // manager finds the block there by looking at that devmode.
    WriteHeader(block, size, true);
    const DEVMODEW* in = param->pPublicDMIn;
    if (in == nullptr) return E_FAIL;
    // A devmode that already carries a block of ours keeps only what lies
    // before it: the new block takes its place, where the manager finds it,
    // so the defaults are not written into the old block.
    std::size_t publicBytes = std::size_t{in->dmSize} + in->dmDriverExtra;
    if (const OemPrivateDevmode* old = GetOemPrivateDevmode(in, Core()); old != nullptr)
        publicBytes = static_cast<std::size_t>(reinterpret_cast<const BYTE*>(old) - reinterpret_cast<const BYTE*>(in));
    // dmDriverExtra is a WORD, so core data and new block together may not exceed 65535 bytes.
    // With dmSize 220, an old block at offset 720 and a new size of 800, the core data is 500
    // bytes and dmDriverExtra becomes 1300.
    if (publicBytes - in->dmSize + size > 0xFFFF) return E_FAIL;
    // The new block behind a copy of the input devmode's public part and
    // core data.
    std::vector<BYTE> work(publicBytes + size);
    std::memcpy(work.data(), in, publicBytes);
    std::memcpy(work.data() + publicBytes, block, size);
    auto* devmode = reinterpret_cast<DEVMODEW*>(work.data());
    devmode->dmDriverExtra = static_cast<WORD>(publicBytes - in->dmSize + size);
    if (!ApplyDefaultOptions(devmode, manager)) return E_FAIL;
    // The defaults were set in the work copy, so the block is copied back to the caller and into
    // defaultBuffer_ before it is stored.
    std::memcpy(block, work.data() + publicBytes, size);
    defaultBuffer_.assign(kMaxDefaultDevmodeSize, 0);
    std::memcpy(defaultBuffer_.data(), block, size);
    defaultValid_ = true;
    // The results of both writes are ignored: a user without the rights to store still gets the
    // block just built, and this handler goes on using it from memory.
    WriteDefaultDevmodeToPrinterData(block);
    WriteDefaultDevmodeToFile(block);
    return S_OK;
}

// Logs the incoming devmode and then converts. MergeDevmode calls ConvertBlock directly, so a
// merge leaves no convert entry in the log.
HRESULT CDevmodeHandler::ConvertDevmode(OEMDMPARAM* param)
{
    if (param != nullptr)
        LogDevmode(kLogConvertIn, "<IOemUI::DevMode OEMDM_CONVERT> in", param->pPublicDMIn, param->pOEMDMIn,
                   OemBlockBytesInside(param->pPublicDMIn, param->pOEMDMIn));
    return ConvertBlock(param);
}

// Brings the values of the input block into the output block. The output must arrive with header
// and values already filled in, since its signature, version and size are what the input is
// compared with. Whatever cannot be taken over keeps the output's value, and the result is still
// S_OK.
HRESULT CDevmodeHandler::ConvertBlock(OEMDMPARAM* param)
{
    if (param == nullptr || param->pOEMDMOut == nullptr || param->cbBufSize < kOemDevmodeHeaderSize) return E_FAIL;
    // Reset on each call that gets this far, so both fields describe the latest conversion; only
    // ConvertLayout changes them afterwards.
    lastConversion_ = LayoutConversion::kSameLayout;
    lastCarried_ = 0;
    auto* out = static_cast<OemPrivateDevmode*>(param->pOEMDMOut);
    auto* outBytes = static_cast<BYTE*>(param->pOEMDMOut);
    // The input is read only inside the driver-extra area that carries it.
    const DWORD inBytes = OemBlockBytesInside(param->pPublicDMIn, param->pOEMDMIn);
    const auto* in = static_cast<const BYTE*>(param->pOEMDMIn);
    const std::span<const BYTE> inBlock(in, inBytes);
    OemBlockHeader header;
    // An input that is absent, lies outside the driver-extra area or has another signature gives
    // no values. The output then only gets a new header, without the fresh flags.
    const bool sameSignature = ReadOemBlockHeader(inBlock, header) && header.signature == out->signature;
    if (!sameSignature) {
        const DWORD size = GetOemDevmodeSize();
        if (size > param->cbBufSize || size < kOemDevmodeHeaderSize) return E_OUTOFMEMORY;
        WriteHeader(out, size, false);
    } else {
        const DWORD inSize = header.size;
        const DWORD inVersion = header.version;
        // The output's size counts only inside the buffer the core gave.
        // Read by value: the block may sit at any offset, and a reference to
        // its packed field would be misaligned.
        const DWORD outSizeField = out->size;
        const DWORD outSize = std::min(outSizeField, param->cbBufSize);
        // A block of this driver version laid out by another description.
        const bool otherLayout = header.copied && inVersion == GetDriverVersion() && header.CarriesValues() &&
                                 !HasCurrentLayout(in, inBytes, inSize);
        if (otherLayout) {
            ConvertLayout(in, inBytes, outBytes, outSize);
        } else if (!header.CarriesValues()) {
            // A header without values still has the two flags to pass on, provided both blocks are
            // long enough to hold a full header.
            if (inBytes >= kOemDevmodeHeaderSize && outSize >= kOemDevmodeHeaderSize) {
                out->initialDefaultsPending = in[offsetof(OemPrivateDevmode, initialDefaultsPending)];
                out->usMeasure = in[offsetof(OemPrivateDevmode, usMeasure)];
            }
        } else {
            // source is the offset in the input where the values start, length the number of bytes
            // to copy. A length below zero copies nothing.
            std::int64_t source = 0, length = -1;
            // With equal version and size, a header of the copied form gives the length through
            // its second size field. An old header has no such field, so the end is sought in the
            // output: the last marker byte there, at offset 300 for example, gives 300 less the
            // copied header size. Without a marker the length reaches to the output's end.
            if (inVersion == out->version && inSize == out->size) {
                if (header.copied) {
                    source = kOemCopiedHeaderSize;
                    length = std::int64_t{header.sizeCopy} - kOemCopiedHeaderSize;
                } else {
                    source = kOemOldHeaderSize;
                    std::int64_t marker = -1;
                    for (std::int64_t k = std::int64_t{outSize} - 1; k >= 1; --k) {
                        if (outBytes[k] == kPayloadEndMarker) {
                            marker = k;
                            break;
                        }
                    }
                    length = marker >= 0 ? marker - kOemCopiedHeaderSize : std::int64_t{outSize} - kOemCopiedHeaderSize;
                }
            } else if (inVersion < kOemLowestCopiedHeaderVersion) {
                source = kOemOldHeaderSize;
                length = std::int64_t{inSize} - kOemOldHeaderSize;
            } else {
                source = kOemCopiedHeaderSize;
                length = std::int64_t{inSize} - kOemCopiedHeaderSize;
            }
            // Copies all or nothing: the values must fit into the output behind its header and lie
            // wholly within the bytes really present in the input. Computing in 64 bits keeps odd
            // size fields from wrapping around. memmove allows input and output to overlap.
            if (length >= 0 && length + kOemCopiedHeaderSize <= outSize && source + length <= inBytes)
                std::memmove(outBytes + kOemCopiedHeaderSize, in + source, static_cast<std::size_t>(length));
        }
        // The values now follow the current layout, whatever identity the
        // copy brought along.
        if (outSize >= kOemDevmodeHeaderSize && EnsureDescriptionAndStore())
            WriteLayoutIdentity(outBytes, layout_.identity);
    }
    DEVMODEW* publicOut = param->pPublicDMOut;
    // A negative print quality is one of the predefined levels, not a number of dots. With
    // dmPrintQuality -4 and dmYResolution 600 the quality becomes 600. The size test makes sure
    // the devmode is long enough to have dmYResolution.
    if (publicOut != nullptr && publicOut->dmSize >= offsetof(DEVMODEW, dmYResolution) + sizeof(SHORT) &&
        publicOut->dmPrintQuality < 0 && publicOut->dmYResolution > 0)
        publicOut->dmPrintQuality = publicOut->dmYResolution;
    return S_OK;
}

// Takes the values of a block laid out by another description, matching them by keyword between
// the old layout and layout_. Relies on ConvertBlock having called HasCurrentLayout, which fills
// layout_.
void CDevmodeHandler::ConvertLayout(const BYTE* in, DWORD inBytes, BYTE* out, DWORD outSize)
{
    if (inBytes >= kOemDevmodeHeaderSize && outSize >= kOemDevmodeHeaderSize) {
        for (const std::size_t flag :
             {offsetof(OemPrivateDevmode, initialDefaultsPending), offsetof(OemPrivateDevmode, usMeasure)})
            out[flag] = in[flag];
    }
    const WORD identity = ReadLayoutIdentity(in, inBytes);
    const DWORD inSize = win::LoadLe32({in, inBytes});
    const DevmodeLayout* old = identity != 0 ? FindLayout(KnownLayouts(), identity) : nullptr;
    // Without a recorded old layout the bytes cannot be assigned to features. The output keeps the
    // values it came with, and only the two flags above are taken over.
    if (old == nullptr || std::min(inSize, inBytes) < kOemDevmodeHeaderSize || outSize < kOemDevmodeHeaderSize) {
        lastConversion_ = LayoutConversion::kUnknownLayout;
        Kvps::DebugLogPrintf(Kvps::kLogWarn, __FILE__, __LINE__, "ConvertDevmode",
                             "private devmode of unknown layout %u: its values are replaced by the defaults",
                             unsigned{identity});
        return;
    }
    // The size the block claims and the bytes really there both limit the source; the header is
    // not part of the values.
    const std::size_t fromBytes = std::min<std::size_t>(inSize, inBytes) - kOemDevmodeHeaderSize;
    lastCarried_ = CarryOverValues(*old, in + kOemDevmodeHeaderSize, fromBytes, layout_,
                                   out + kOemDevmodeHeaderSize, outSize - kOemDevmodeHeaderSize);
    lastConversion_ = LayoutConversion::kCarriedByKeyword;
    Kvps::DebugLogPrintf(Kvps::kLogNotice, __FILE__, __LINE__, "ConvertDevmode",
                         "private devmode of layout %u: %zu values carried over by keyword", unsigned{identity},
                         lastCarried_);
}

// Converts first and stamps the header afterwards, so that size and version are the current ones
// whatever the conversion left there. The flags for pending defaults and measure system survive,
// since fresh is false. The paper fields are reconciled only under Unidrv.
HRESULT CDevmodeHandler::MergeDevmode(OEMDMPARAM* param)
{
    if (param == nullptr || ConvertBlock(param) != S_OK) return E_FAIL;
    const DWORD size = GetOemDevmodeSize();
    if (size > param->cbBufSize || size < kOemDevmodeHeaderSize) return E_FAIL;
    WriteHeader(static_cast<OemPrivateDevmode*>(param->pOEMDMOut), size, false);
    if (Core() == kCoreUnidrv) {
        MergePaperInfo(param);
        if (param->pPublicDMOut != nullptr) param->pPublicDMOut->dmFields &= ~DWORD{DM_NUP};
    }
    LogDevmode(kLogMergeOut, "<IOemUI::DevMode OEMDM_MERGE> out", param->pPublicDMOut, param->pOEMDMOut,
               param->cbBufSize);
    return S_OK;
}

// Writes nothing unless the bit of this request is set in the mask; further bits choose the public
// fields, the dmFields and the private settings one by one. blockBytes is the number of bytes that
// may be read from the block, and a count too small for a header makes the block count as absent.
void CDevmodeHandler::LogDevmode(std::int32_t requestBit, const char* title, const DEVMODEW* devmode, void* block,
                                 DWORD blockBytes)
{
    CLog log;
    const std::int32_t mask = CLog::Mask();
    if ((mask & requestBit) == 0 || !CLog::IsWriting()) return;
    log << title << '\n';
    log.flush();
    // Only the fields the devmode says it has are read; the others show 0.
    DEVMODEW fields{};
    if (devmode != nullptr)
        std::memcpy(&fields, devmode, std::min<std::size_t>(devmode->dmSize, sizeof fields));
    const DEVMODEW* shown = devmode != nullptr ? &fields : nullptr;
    if ((mask & kLogPublicDevmode) != 0) DumpPublicDevmode(log, shown);
    if ((mask & kLogDmFields) != 0) DumpDmFields(log, shown);
    if ((mask & kLogPrivateSettings) == 0) return;
    // Must come before BindLiteAccess, which builds the access object over the current context:
    // this call may replace that context.
    if (!EnsureDescription()) {
        DumpPrivateDevmode(log, nullptr, false);
        return;
    }
    auto* header = blockBytes >= kOemDevmodeHeaderSize ? static_cast<OemPrivateDevmode*>(block) : nullptr;
    BindLiteAccess(const_cast<DEVMODEW*>(devmode), header, blockBytes, nullptr);
    std::vector<std::string> pdl;
    const bool postScript = lite_->GetDescriptionAttribute("PDLKind", "*DefaultOption:", pdl) == S_OK &&
                            !pdl.empty() && pdl.front() == "PS";
    DumpPrivateDevmode(
        log,
        [this](const char* feature, std::string& option) {
            if (lite_->GetOptionValue(feature, option) != S_OK) return false;
            // Protected features appear in the log by name only; their value is replaced before
            // the dump sees it.
            if (IsProtectedFeature(*context_->Description(), feature)) option = "****";
            return true;
        },
        postScript);
}

// Creates the access object and loads its feature cache once, then only points it at other data.
// Each use must bind again, because the devmode and block of the previous call may be gone.
void CDevmodeHandler::BindLiteAccess(DEVMODEW* devmode, OemPrivateDevmode* block, DWORD blockBytes,
                                     IPrintCoreHelper* core)
{
    if (!lite_) {
        lite_ = std::make_unique<CDMLiteAccess>(printer_, *context_, devmode, block, core);
        lite_->LoadFeatureDataCache();
    }
    // Each call brings its own core: a bind without one (the paper
    // reconciliation, the log) must not leave a later call without it.
    lite_->SetCoreInterface(core);
    lite_->Rebind(devmode, block, blockBytes);
}

// Settles which paper the merged devmode names. With "ChangePaperInfoHandling" on and a paper size
// in the input, the input's paper wins; otherwise MatchFormSize tries to find the form from the
// output's measures. Missing devmodes, or ones too short for the paper fields, leave the output as
// it is.
void CDevmodeHandler::MergePaperInfo(OEMDMPARAM* param)
{
    DEVMODEW* in = param->pPublicDMIn;
    DEVMODEW* out = param->pPublicDMOut;
    if (printer_ == nullptr || in == nullptr || in->dmSize < kMinPublicSize || param->pOEMDMIn == nullptr ||
        out == nullptr || out->dmSize < kMinPublicSize)
        return;
    if (!EnsureDescription()) return;
    const DWORD inBytes = OemBlockBytesInside(in, param->pOEMDMIn);
    auto* inBlock = inBytes >= kOemDevmodeHeaderSize ? static_cast<OemPrivateDevmode*>(param->pOEMDMIn) : nullptr;
    BindLiteAccess(in, inBlock, inBytes, nullptr);
    std::string handling;
    if (lite_->GetOptionValue("ChangePaperInfoHandling", handling) == S_OK && handling == "On" &&
        (in->dmFields & DM_PAPERSIZE) != 0 && in->dmPaperSize != 0) {
        out->dmPaperSize = in->dmPaperSize;
        out->dmFields |= DM_PAPERSIZE;
        std::int32_t shortSide = 0, longSide = 0;
        if (in->dmPaperSize == DMPAPER_USER) {
            // A user-defined size is taken over only when both sides are given; otherwise the
            // output keeps its own measures.
            if (in->dmPaperWidth != 0 && in->dmPaperLength != 0) {
                out->dmPaperWidth = in->dmPaperWidth;
                out->dmPaperLength = in->dmPaperLength;
                out->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
            }
        } else if (GetFormSize(static_cast<DWORD>(in->dmPaperSize), shortSide, longSide)) {
            out->dmPaperWidth = static_cast<SHORT>(shortSide);
            out->dmPaperLength = static_cast<SHORT>(longSide);
            out->dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
        }
    } else {
        MatchFormSize(in, out);
    }
    // Turns a wide user-defined paper upright and changes the orientation to match: 2970 by 2100
    // with orientation 2 becomes 2100 by 2970 with orientation 1.
    if (hostKind_ == 1 && out->dmPaperSize == DMPAPER_USER && out->dmPaperWidth > out->dmPaperLength) {
        std::swap(out->dmPaperWidth, out->dmPaperLength);
        out->dmOrientation = out->dmOrientation == 1 ? 2 : 1;
    }
}

void CDevmodeHandler::MatchFormSize(const DEVMODEW* in, DEVMODEW* out)
{
    // Acts only when the output gives width and length but no paper size; an output that already
    // names its paper is left alone.
    if ((out->dmFields & DM_PAPERSIZE) != 0 || (out->dmFields & DM_PAPERWIDTH) == 0 ||
        (out->dmFields & DM_PAPERLENGTH) == 0)
        return;
    std::int32_t shortSide = 0, longSide = 0;
    const SHORT paper = in->dmPaperSize;
    if ((in->dmFields & DM_PAPERSIZE) != 0 && paper > 0 && GetFormSize(static_cast<DWORD>(paper), shortSide, longSide)) {
        // Both sides are in tenths of a millimetre, so the tolerance is 1 mm. Either direction
        // counts: an output of 2794 by 2159 matches a form of 2159 by 2794 and is then stored with
        // the short side as its width.
        const auto near = [](std::int32_t a, std::int32_t b) { return a - b <= 10 && b - a <= 10; };
        const std::int32_t width = out->dmPaperWidth, length = out->dmPaperLength;
        if ((near(width, shortSide) && near(length, longSide)) || (near(width, longSide) && near(length, shortSide))) {
            out->dmFields |= DM_PAPERSIZE;
            out->dmPaperSize = paper;
            out->dmPaperWidth = static_cast<SHORT>(shortSide);
            out->dmPaperLength = static_cast<SHORT>(longSide);
            // The paper number alone now stands for the size, so the bits for the two measures are
            // cleared. A user-defined paper still needs them, as its number says nothing about its
            // size.
            if (paper != DMPAPER_USER) out->dmFields &= ~(DWORD{DM_PAPERLENGTH} | DM_PAPERWIDTH);
            return;
        }
    }
    // No form fits, so the paper becomes user-defined and keeps the width and length the output
    // already has.
    out->dmFields |= DM_PAPERSIZE;
    out->dmPaperSize = DMPAPER_USER;
}

// Treats the paper number as a position in the spooler's form list, counted from 1. The sides are
// sorted, so a form defined wide still gives its shorter side first.
bool CDevmodeHandler::GetFormSize(DWORD position, std::int32_t& shortSide, std::int32_t& longSide)
{
    if (printer_ == nullptr || position == 0) return false;
    DWORD count = 0;
    const SpoolerBlock block = ReadSpoolerBlock([&](BYTE* buffer, DWORD capacity, DWORD* needed) {
        return EnumFormsW(printer_, 1, buffer, capacity, needed, &count);
    });
    if (block.As<FORM_INFO_1W>() == nullptr || count < position) return false;
    const auto* form = block.As<FORM_INFO_1W>() + (position - 1);
    // The spooler gives form sizes in thousandths of a millimetre, the devmode wants tenths:
    // 210000 by 297000 becomes 2100 by 2970.
    const std::int32_t a = form->Size.cx / 100, b = form->Size.cy / 100;
    shortSide = std::min(a, b);
    longSide = std::max(a, b);
    return true;
}

}  // namespace Kvpf
