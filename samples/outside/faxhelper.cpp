// Stand-in of the fax helper library that ships beside the driver and owns
// the fax destination dialog. It shows no dialog: it answers from machine
// settings and writes every call it receives to
// C:\ProgramData\KvpfOutside\fax.log, one line each.
//
// Settings (drvhost setting NAME VALUE):
//   fax_result  what StartDocFax and StartDocFaxEx return (default 1, the
//               user confirmed)
//   fax_text    the narrow result text left in the caller's buffer; "\n"
//               stands for a line feed (default "FAXNO=0312345678")
//   fax_help    0 makes SetHelpFax refuse (default 1)
//   fax_cover   the cover sheet StartDocFaxEx describes: "a4" (default),
//               "letter", "text" (A4, the recipients as one text), "nosender"
//               (A4, sender flag set but every sender text empty) or "none"
//   fax_message the cover sheet's message (default a short sentence)
// Built with KV_FAX_BARE the library exports only SetHelpFax and
// uiPhonebook, as an older library that the driver must get by without.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "win/files.h"
#include "win/handleapi.h"

#define KV_FAX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr char16_t kLogFolder[] = u"C:\\ProgramData\\KvpfOutside";
constexpr char16_t kLogFile[] = u"C:\\ProgramData\\KvpfOutside\\fax.log";
constexpr std::size_t kBufferBytes = 25712;

void Log(const std::string& line)
{
    CreateDirectoryW(kLogFolder, nullptr);
    HANDLE file = CreateFileW(kLogFile, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    SetFilePointer(file, 0, nullptr, FILE_END);
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::string Narrow(const char16_t* text)
{
    return text == nullptr ? std::string("(null)") : machine::ToUtf8(text);
}

std::string Setting(const char* name, const std::string& fallback)
{
    const std::string value = machine::Setting(name);
    return value.empty() ? fallback : value;
}

[[maybe_unused]] std::string Hex(int value)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(static_cast<unsigned>(value) >> shift) & 0xF];
    while (text.size() > 2 && text[0] == '0') text.erase(0, 1);
    return "0x" + text;
}

// The confirmed answer: the result text in the caller's buffer, cut to it.
[[maybe_unused]] int Answer(BYTE* buffer)
{
    std::string text = Setting("fax_text", "FAXNO=0312345678");
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    if (buffer != nullptr) {
        const std::size_t length = text.size() < kBufferBytes - 1 ? text.size() : kBufferBytes - 1;
        std::memcpy(buffer, text.data(), length);
        buffer[length] = 0;
    }
    const std::string result = machine::Setting("fax_result");
    return result.empty() ? 1 : std::atoi(result.c_str());
}

// The 72-byte cover-sheet record the caller hands in.
struct CoverRecord {
    std::int32_t wanted;
    BYTE paper;
    BYTE recipientForm;
    BYTE senderWanted;
    BYTE unused;
    const char16_t* recipients;
    const char16_t* recipientText;
    const char16_t* message;
    const char16_t* senderLine1;
    const char16_t* senderLine2;
    const char16_t* senderValue22551;
    const char16_t* senderValue22550;
    const char16_t* senderLine3;
};
static_assert(sizeof(CoverRecord) == 72, "the cover-sheet record is 72 bytes");

// The texts the last record points at, ours until FreeAllocatedMemory_Fax.
std::vector<std::u16string> g_texts;

const char16_t* Keep(std::u16string text)
{
    g_texts.push_back(std::move(text));
    return g_texts.back().c_str();
}

[[maybe_unused]] void FillCover(CoverRecord& record)
{
    const std::string kind = Setting("fax_cover", "a4");
    std::memset(&record, 0, sizeof record);
    g_texts.clear();
    g_texts.reserve(16);
    if (kind == "none") return;
    record.wanted = 1;
    record.paper = kind == "letter" ? 1 : 0;
    record.senderWanted = 1;
    if (kind == "text") {
        record.recipientForm = 2;
        record.recipientText = Keep(u"Accounts department, all staff");
    } else {
        record.recipientForm = 1;
        record.recipients = Keep(std::u16string(u"Ann Baker\0Carl Dunn\0Eve Fox\0", 28));
    }
    record.message = Keep(machine::FromUtf8(Setting("fax_message", "Please find the order attached.")));
    if (kind == "nosender") {
        record.senderLine1 = Keep(u"");
        return;
    }
    record.senderLine1 = Keep(u"Quill Office Supplies");
    record.senderLine2 = Keep(u"12 Harbour Road");
    record.senderLine3 = Keep(u"Springfield");
    record.senderValue22550 = Keep(u"+1 555 0100");
    record.senderValue22551 = Keep(u"+1 555 0101");
}

}  // namespace

KV_FAX_EXPORT int SetHelpFax(const char16_t* helpPath)
{
    Log("SetHelpFax " + Narrow(helpPath));
    return Setting("fax_help", "1") == "0" ? 0 : 1;
}

KV_FAX_EXPORT void uiPhonebook(HWND, const char16_t* key)
{
    Log("uiPhonebook " + Narrow(key));
}

#ifndef KV_FAX_BARE

KV_FAX_EXPORT int StartDocFax(int, HWND, BYTE* buffer, int flags)
{
    Log("StartDocFax flags=" + Hex(flags) + " key=" + Narrow(reinterpret_cast<const char16_t*>(buffer)));
    return Answer(buffer);
}

KV_FAX_EXPORT int StartDocFaxEx(int, HWND, BYTE* buffer, int flags, HANDLE printer, CoverRecord* record)
{
    Log("StartDocFaxEx flags=" + Hex(flags) + " key=" + Narrow(reinterpret_cast<const char16_t*>(buffer)) +
        " printer=" + (printer != nullptr ? "set" : "none"));
    if (record != nullptr) FillCover(*record);
    return Answer(buffer);
}

KV_FAX_EXPORT void FreeAllocatedMemory_Fax(CoverRecord* record)
{
    Log("FreeAllocatedMemory_Fax");
    if (record != nullptr) std::memset(&record->recipients, 0, sizeof(CoverRecord) - 8);
    g_texts.clear();
}

#endif
