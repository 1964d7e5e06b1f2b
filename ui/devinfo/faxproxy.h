// The fax helper library shipped beside the driver: it owns the fax
// destination dialog, the phone book and the cover-sheet questions. The
// proxy binds it from the file that "*DFaxDLL:" names in the folder of this
// plug-in, prepares what it needs (help file, phone-book folder and key,
// option flags from the settings) and calls it; it also copies the
// cover-sheet record the library fills into one self-contained block.
//
// Error style: the library's int results pass through (1 the user
// confirmed); 0 whenever the library is not bound, refuses its help file or
// lacks the entry point; inside, Booleans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "win/types.h"

namespace Kvpf {

class CSystemUIInfo;
class IDataMgr;
class IDeviceModelMgr;

// The buffer the library gets: the phone-book key in, its result text out.
inline constexpr std::size_t kFaxBufferSize = 25712;

// The cover-sheet record the library fills (72 bytes); the stored copy
// appends the texts after it and points into itself.
struct FaxCoverRecord {
    std::int32_t wanted;          // non-zero: a cover sheet is wanted
    std::uint8_t paper;           // 0 A4, 1 Letter
    std::uint8_t recipientForm;   // 0 none, 1 list, 2 text
    std::uint8_t senderWanted;    // non-zero: the sender block
    std::uint8_t unused;          // not copied
    const char16_t* recipients;   // strings one after another, closed by an empty one
    const char16_t* recipientText;
    const char16_t* message;
    const char16_t* senderLine1;
    const char16_t* senderLine2;
    const char16_t* senderValue22551;  // shown after label 22551
    const char16_t* senderValue22550;  // shown after label 22550
    const char16_t* senderLine3;
};
static_assert(sizeof(FaxCoverRecord) == 72, "the cover-sheet record is 72 bytes");
static_assert(offsetof(FaxCoverRecord, recipients) == 8 && offsetof(FaxCoverRecord, message) == 24 &&
                  offsetof(FaxCoverRecord, senderValue22551) == 48 && offsetof(FaxCoverRecord, senderLine3) == 64,
              "the cover-sheet record's fields lie where the library writes them");

// The stored copy of a record: owned by the document event.
struct FaxCoverSheetHolder {
    std::unique_ptr<BYTE[]> copy;
    const FaxCoverRecord* Record() const { return reinterpret_cast<const FaxCoverRecord*>(copy.get()); }
};

// Flag bits passed to the library.
inline constexpr std::int32_t kFaxFlagAlways = 0x20;
inline constexpr std::int32_t kFaxFlagPostScript = 0x10;
inline constexpr std::int32_t kFaxFlagPhonebookExpansion = 0x02;
inline constexpr std::int32_t kFaxFlagExtended = 0x04;
inline constexpr std::int32_t kFaxFlagLetter = 0x08;

class CDFaxHandlerProxy {
public:
    // The UI information gives the help file and the printer handle; neither
    // it nor the data manager is owned.
    CDFaxHandlerProxy(CSystemUIInfo* uiInfo, IDataMgr* dataMgr);
    CDFaxHandlerProxy(const CDFaxHandlerProxy&) = delete;
    CDFaxHandlerProxy& operator=(const CDFaxHandlerProxy&) = delete;
    virtual ~CDFaxHandlerProxy();

    using SetHelpFaxFn = int (*)(const char16_t*);
    using PhonebookFn = void (*)(HWND, char16_t*);
    using StartDocFaxFn = int (*)(int, HWND, BYTE*, int);
    using StartDocFaxExFn = int (*)(int, HWND, BYTE*, int, HANDLE, FaxCoverRecord*);
    using FreeFaxFn = void (*)(FaxCoverRecord*);

    struct Binding {
        HMODULE module = nullptr;
        std::int32_t bound = 0;
        SetHelpFaxFn setHelpFax = nullptr;
        PhonebookFn uiPhonebook = nullptr;
        StartDocFaxFn startDocFax = nullptr;
        StartDocFaxExFn startDocFaxEx = nullptr;
        FreeFaxFn freeAllocatedMemory = nullptr;
    };

    static bool LoadFaxLibrary(Binding& binding, IDeviceModelMgr* model);
    bool IsBound() const { return binding_ && binding_->bound == 1; }

    int SetHelpFax();
    // The registry key (below HKEY_CURRENT_USER) whose default value names
    // the phone-book folder, or empty.
    std::u16string GetPhonebookFolder();
    // The user's own fax folder (the phone book's, below the user's
    // documents) for the model's description; not created; empty when the
    // documents folder is unknown.
    static std::u16string GetPhonebookFolderPath(IDeviceModelMgr* model);
    std::int32_t GetFaxFlags();
    std::int32_t GetFaxFlagsEx();
    int StartDocFax(HWND owner, std::string& text);
    int StartDocFaxEx(HWND owner, std::string& text, FaxCoverSheetHolder& holder);
    // "uiPhonebook" with the key; false when it cannot be called.
    bool ShowPhonebook(HWND owner, const std::u16string& key);

    static void MultiSzToStringList(const FaxCoverSheetHolder& holder, std::vector<std::u16string>& list);
    static bool CopyFaxRecord(const FaxCoverRecord& record, BYTE* copy, std::size_t size);
    static std::size_t GetFaxRecordSize(const FaxCoverRecord* record);
    static std::size_t GetMultiSzSize(const char16_t* strings);
    // The library's narrow answer: up to its first NUL, never past the buffer.
    static std::string ResultText(const std::vector<BYTE>& buffer);

private:
    void FillBuffer(std::vector<BYTE>& buffer, const std::u16string& key);

    CSystemUIInfo* uiInfo_;
    IDataMgr* dataMgr_;
    std::unique_ptr<Binding> binding_;
};

}  // namespace Kvpf
