/*
 * Loads the fax library that the device model names from the plug-in's own folder and runs its fax
 * and phone-book dialogs. The constructor binds the entry points, and the calls that need them
 * check the binding first. Before a fax dialog opens, the help file is passed on and the
 * phone-book folder is created and recorded in the registry; the key then travels to the library
 * in a buffer that brings the result text back. The extended dialog also returns a cover-sheet
 * record, which is copied into one self-contained block before the library's memory is released.
 */
#include "devinfo/faxproxy.h"

#include <algorithm>
#include <cstring>

#include "datafolders.h"
#include "base/systemuiinfo.h"
#include "base/uimodule.h"
#include "idatamgr.h"
#include "idevicemodelmgr.h"
#include "currentuserregaccess.h"
#include "support/convert.h"
#include "win/actctx.h"
#include "win/modules.h"
#include "win/shell.h"

namespace Kvpf {

namespace {

// Description string naming the registry key of the phone-book folder.
constexpr DWORD kPhonebookKeyText = 20835;
constexpr DWORD kModulePathRoom = 260;

// The plug-in's own activation context around the load, so the library
// binds the assemblies the plug-in's manifest names; none when the plug-in
// has no manifest.
class ScopedModuleContext {
public:
    // A failed creation leaves the invalid handle, and the destructor then does nothing; the load
    // goes on without a context of its own.
    explicit ScopedModuleContext(HMODULE module)
    {
        ACTCTXW context{};
        context.cbSize = sizeof context;
        context.dwFlags = ACTCTX_FLAG_HMODULE_VALID;
        context.hModule = module;
        context_ = CreateActCtxW(&context);
        if (context_ == INVALID_HANDLE_VALUE) return;
        // A zero cookie marks a context that was created but never activated: it still has to be
        // released, but not deactivated.
        if (!ActivateActCtx(context_, &cookie_)) cookie_ = 0;
    }
    // A copy would deactivate and release the same context twice.
    ScopedModuleContext(const ScopedModuleContext&) = delete;
    ScopedModuleContext& operator=(const ScopedModuleContext&) = delete;
    // Activation belongs to the calling thread, so the object must end on the thread that made it,
    // and deactivation comes before the release.
    ~ScopedModuleContext()
    {
        if (context_ == INVALID_HANDLE_VALUE) return;
        if (cookie_ != 0) DeactivateActCtx(0, cookie_);
        ReleaseActCtx(context_);
    }

private:
    HANDLE context_ = INVALID_HANDLE_VALUE;
    ULONG_PTR cookie_ = 0;
};

// Gives null for a name the library does not export. Binding does not fail for that, so callers
// test each pointer before using it.
template <class Fn>
Fn Entry(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Size in bytes with the terminator: a text of two characters takes 6. The text must not be null.
std::size_t TextBytes(const char16_t* text)
{
    return (std::char_traits<char16_t>::length(text) + 1) * sizeof(char16_t);
}

}  // namespace

CDFaxHandlerProxy::CDFaxHandlerProxy(CSystemUIInfo* uiInfo, IDataMgr* dataMgr)
    : uiInfo_(uiInfo), dataMgr_(dataMgr), binding_(std::make_unique<Binding>())
{
    // The load result is not kept: a proxy without its library is still built, and its calls then
    // return 0 or false.
    LoadFaxLibrary(*binding_, dataMgr_ != nullptr ? dataMgr_->GetDeviceModelMgr() : nullptr);
}

CDFaxHandlerProxy::~CDFaxHandlerProxy()
{
    if (binding_ && binding_->module != nullptr) FreeLibrary(binding_->module);
}

// Expects an empty binding, as an earlier module would be overwritten without being freed. A
// failure leaves the binding untouched.
bool CDFaxHandlerProxy::LoadFaxLibrary(Binding& binding, IDeviceModelMgr* model)
{
    if (model == nullptr) return false;
    WCHAR path[kModulePathRoom] = {};
    const DWORD length = GetModuleFileNameW(UIModuleHandle(), path, kModulePathRoom);
    // A path that does not fit is cut and reported with the full buffer size, so a length of 260
    // is refused along with 0.
    if (length == 0 || length >= kModulePathRoom) return false;
    std::string name;
    if (model->GetGlobalAttributeString("*DFaxDLL:", name) != S_OK) return false;
    const std::u16string file = Utf8ToWide(name);
    // The library lies beside the plug-in: a name that climbs out of its
    // folder or names another drive is not loaded.
    if (!IsPlainFileName(file)) return false;
    std::u16string library(path, length);
    const std::size_t slash = library.find_last_of(u'\\');
    // Keeps the folder up to and including its last backslash and puts the library's name in place
    // of the plug-in's.
    library = (slash == std::u16string::npos ? std::u16string() : library.substr(0, slash + 1)) + file;

    HMODULE module = nullptr;
    {
        const ScopedModuleContext context(UIModuleHandle());
        // The altered search path makes Windows look for the library's own dependencies in the
        // library's folder instead of the application's. It relies on the full path built above.
        module = LoadLibraryExW(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    if (module == nullptr) return false;
    binding.module = module;
    binding.setHelpFax = Entry<SetHelpFaxFn>(module, "SetHelpFax");
    binding.uiPhonebook = Entry<PhonebookFn>(module, "uiPhonebook");
    binding.startDocFax = Entry<StartDocFaxFn>(module, "StartDocFax");
    binding.startDocFaxEx = Entry<StartDocFaxExFn>(module, "StartDocFaxEx");
    binding.freeAllocatedMemory = Entry<FreeFaxFn>(module, "FreeAllocatedMemory_Fax");
    binding.bound = 1;
    return true;
}

// Both fax dialogs stop when this returns 0, so a missing help file or a missing entry point keeps
// them from opening. The library receives a writable, terminated copy of the path, which lives
// only for the duration of the call.
int CDFaxHandlerProxy::SetHelpFax()
{
    if (!IsBound() || binding_->setHelpFax == nullptr || uiInfo_ == nullptr) return 0;
    std::u16string help;
    if (!uiInfo_->GetHelpFile(help) || help.empty()) return 0;
    std::vector<char16_t> buffer(help.size() + 1, u'\0');
    std::memcpy(buffer.data(), help.data(), help.size() * sizeof(char16_t));
    return binding_->setHelpFax(buffer.data());
}

std::u16string CDFaxHandlerProxy::GetPhonebookFolderPath(IDeviceModelMgr* model)
{
    // The phone book is the user's own: it lies below the user's documents,
    // where no other user of the machine reads or changes it.
    FolderTextSource source(model != nullptr ? model->GetDeviceDescription() : nullptr, kFolderTextPhoneBook);
    std::u16string folder;
    GetUserDataFolderPath(source, folder);
    return folder;
}

// Returns the registry key under which the folder was recorded, not the folder itself; empty when
// any step fails. The folder is created first, so the registry is not pointed at one that could
// not be made.
std::u16string CDFaxHandlerProxy::GetPhonebookFolder()
{
    if (dataMgr_ == nullptr) return {};
    const std::u16string folder = GetPhonebookFolderPath(dataMgr_->GetDeviceModelMgr());
    if (folder.empty()) return {};
    const int created = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    // An existing folder is the normal case from the second use on and counts as success.
    if (created != ERROR_SUCCESS && created != ERROR_ALREADY_EXISTS) return {};
    std::u16string key;
    if (!dataMgr_->LoadDescriptionString(kPhonebookKeyText, key) || key.empty()) return {};
    CCurrentUserRegAccess access(key);
    if (!access.WriteString(u"", folder)) return {};
    return key;
}

std::int32_t CDFaxHandlerProxy::GetFaxFlags()
{
    std::int32_t flags = kFaxFlagAlways;
    if (dataMgr_ == nullptr) return flags;
    std::string value;
    // The status is tested before the text, because the same string serves both options and could
    // still hold the earlier answer.
    if (dataMgr_->GetOptionA("PDLKind", value) == S_OK && value == "PS") flags |= kFaxFlagPostScript;
    if (dataMgr_->GetOptionA("PhonebookExpansion", value) == S_OK && value == "True")
        flags |= kFaxFlagPhonebookExpansion;
    return flags;
}

std::int32_t CDFaxHandlerProxy::GetFaxFlagsEx()
{
    std::int32_t flags = GetFaxFlags() | kFaxFlagExtended;
    std::vector<std::string> defaults;
    // Only the first default of the paper size feature decides, and only the exact name "Letter"
    // sets the flag.
    if (dataMgr_ != nullptr && dataMgr_->GetFeatureAttributeList("PaperSize", "DefaultOption", defaults) == S_OK &&
        !defaults.empty() && defaults.front() == "Letter")
        flags |= kFaxFlagLetter;
    return flags;
}

void CDFaxHandlerProxy::FillBuffer(std::vector<BYTE>& buffer, const std::u16string& key)
{
    buffer.assign(kFaxBufferSize, 0);
    // The key and its terminator, never past the buffer.
    const std::size_t room = kFaxBufferSize / sizeof(char16_t) - 1;
    const std::size_t count = key.size() < room ? key.size() : room;
    std::memcpy(buffer.data(), key.data(), count * sizeof(char16_t));
}

// The buffer goes in as UTF-16 but is read back as bytes, so this is meaningful only after a
// result of 1. An untouched key starting with "SO" would read as just "S", its second byte being
// zero. The length limit covers a text that fills the buffer without a terminator.
std::string CDFaxHandlerProxy::ResultText(const std::vector<BYTE>& buffer)
{
    const char* text = reinterpret_cast<const char*>(buffer.data());
    return std::string(text, strnlen(text, buffer.size()));
}

int CDFaxHandlerProxy::StartDocFax(HWND owner, std::string& text)
{
    if (!IsBound() || SetHelpFax() == 0) return 0;
    std::vector<BYTE> buffer;
    // An empty key is passed on here as a zero-filled buffer, whereas StartDocFaxEx gives up on
    // it.
    FillBuffer(buffer, GetPhonebookFolder());
    if (binding_->startDocFax == nullptr) return 0;
    const int result = binding_->startDocFax(0, owner, buffer.data(), GetFaxFlags());
    if (result == 1) text = ResultText(buffer);
    return result;
}

int CDFaxHandlerProxy::StartDocFaxEx(HWND owner, std::string& text, FaxCoverSheetHolder& holder)
{
    if (!IsBound() || SetHelpFax() == 0) return 0;
    FaxCoverRecord record{};
    const std::u16string key = GetPhonebookFolder();
    if (key.empty()) return 0;
    std::vector<BYTE> buffer;
    FillBuffer(buffer, key);
    if (binding_->startDocFaxEx == nullptr) return 0;
    HANDLE printer = uiInfo_ != nullptr ? uiInfo_->GetPrinter() : nullptr;
    const int result = binding_->startDocFaxEx(0, owner, buffer.data(), GetFaxFlagsEx(), printer, &record);
    // Any other result leaves both the text and the holder as the caller passed them.
    if (result == 1) {
        holder.copy.reset();
        std::size_t size = GetFaxRecordSize(&record);
        if (size < sizeof(FaxCoverRecord)) size = sizeof(FaxCoverRecord);
        holder.copy.reset(new BYTE[size]());
        // The record's strings are still the library's at this point, so the copy has to be
        // finished before the memory is freed below.
        CopyFaxRecord(record, holder.copy.get(), size);
        if (binding_->freeAllocatedMemory != nullptr) binding_->freeAllocatedMemory(&record);
        text = ResultText(buffer);
    }
    return result;
}

// True means that the phone book was called, not that the user changed anything. What the library
// writes into the buffer is dropped.
bool CDFaxHandlerProxy::ShowPhonebook(HWND owner, const std::u16string& key)
{
    if (!IsBound() || binding_->uiPhonebook == nullptr) return false;
    // The library may write a path of up to MAX_PATH characters back into
    // the folder it is given: it gets a zero-filled buffer at least that long.
    std::vector<char16_t> buffer(std::max<std::size_t>(key.size() + 1, MAX_PATH + 1), u'\0');
    std::copy(key.begin(), key.end(), buffer.begin());
    binding_->uiPhonebook(owner, buffer.data());
    return true;
}

void CDFaxHandlerProxy::MultiSzToStringList(const FaxCoverSheetHolder& holder, std::vector<std::u16string>& list)
{
    list.clear();
    const FaxCoverRecord* record = holder.Record();
    if (record == nullptr || record->recipients == nullptr) return;
    // The list is a run of terminated strings closed by an empty one. For "101" and "7" the
    // pointer advances 4 and then 2 characters and stops at the closing zero.
    for (const char16_t* item = record->recipients; *item != 0; item += list.back().size() + 1)
        list.emplace_back(item);
}

// Counts every terminator and the closing zero: "101" and "7" give 8 + 4 + 2 = 14 bytes. An empty
// list still needs 2 bytes, a null one none.
std::size_t CDFaxHandlerProxy::GetMultiSzSize(const char16_t* strings)
{
    if (strings == nullptr) return 0;
    std::size_t bytes = 0;
    for (const char16_t* item = strings; *item != 0;) {
        const std::size_t itemBytes = TextBytes(item);
        bytes += itemBytes;
        item += itemBytes / sizeof(char16_t);
    }
    return bytes + sizeof(char16_t);
}

// Must count the same strings that CopyFaxRecord appends. A field added there but not here would
// leave the block too small, and the strings that no longer fit would be lost.
std::size_t CDFaxHandlerProxy::GetFaxRecordSize(const FaxCoverRecord* record)
{
    if (record == nullptr) return 0;
    std::size_t size = sizeof(FaxCoverRecord) + GetMultiSzSize(record->recipients);
    for (const char16_t* text : {record->recipientText, record->message, record->senderLine1, record->senderLine2,
                                 record->senderValue22551, record->senderValue22550, record->senderLine3})
        if (text != nullptr) size += TextBytes(text);
    return size;
}

// Builds a flat copy: the record first, its strings behind it, and the pointers aimed into the
// same block. One release frees it all, but moving the bytes to another address would leave the
// pointers behind.
bool CDFaxHandlerProxy::CopyFaxRecord(const FaxCoverRecord& record, BYTE* copy, std::size_t size)
{
    if (copy == nullptr || size < sizeof(FaxCoverRecord)) return false;
    FaxCoverRecord header{};
    // Plain values are carried over one by one; a field not named here stays zero in the copy.
    header.wanted = record.wanted;
    header.paper = record.paper;
    header.recipientForm = record.recipientForm;
    header.senderWanted = record.senderWanted;
    std::size_t used = sizeof(FaxCoverRecord);
    bool fits = true;
    auto append = [&](const char16_t* text, std::size_t bytes) -> const char16_t* {
        if (text == nullptr || !fits) return nullptr;
        // The used part never exceeds the size, so the subtraction cannot wrap. After the first
        // string that does not fit, the later ones become null as well, even if they are shorter,
        // and the function returns false.
        if (bytes > size - used) {
            fits = false;
            return nullptr;
        }
        BYTE* at = copy + used;
        std::memcpy(at, text, bytes);
        used += bytes;
        return reinterpret_cast<const char16_t*>(at);
    };
    header.recipients = append(record.recipients, GetMultiSzSize(record.recipients));
    const char16_t* FaxCoverRecord::*const texts[] = {
        &FaxCoverRecord::recipientText,    &FaxCoverRecord::message,          &FaxCoverRecord::senderLine1,
        &FaxCoverRecord::senderLine2,      &FaxCoverRecord::senderValue22551, &FaxCoverRecord::senderValue22550,
        &FaxCoverRecord::senderLine3};
    for (const auto field : texts) {
        const char16_t* text = record.*field;
        const char16_t* placed = text != nullptr ? append(text, TextBytes(text)) : nullptr;
        header.*field = placed;
    }
    // The header goes in last, once its pointers are known; its room was kept free by starting the
    // strings behind it. It is written even when some strings did not fit.
    std::memcpy(copy, &header, sizeof header);
    return fits;
}

}  // namespace Kvpf
