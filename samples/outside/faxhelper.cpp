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
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "helpers/calllog.h"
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
    kvhelper::AppendCallLog(kLogFile, line);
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
    std::string out("0x");
    out += text;
    return out;
}

// The confirmed answer: the result text in the caller's buffer, cut to it.
[[maybe_unused]] int Answer(BYTE* buffer)
{
    // The setting writes a line feed as a backslash followed by "n".
    const std::string setting = Setting("fax_text", "FAXNO=0312345678");
    std::string text;
    for (std::size_t i = 0; i < setting.size(); ++i) {
        if (setting[i] == '\\' && i + 1 < setting.size() && setting[i + 1] == 'n') {
            text += '\n';
            ++i;
        } else {
            text += setting[i];
        }
    }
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
    std::string line("SetHelpFax ");
    line += Narrow(helpPath);
    Log(line);
    return Setting("fax_help", "1") == "0" ? 0 : 1;
}

KV_FAX_EXPORT void uiPhonebook(HWND, const char16_t* key)
{
    std::string line("uiPhonebook ");
    line += Narrow(key);
    Log(line);
}

#ifndef KV_FAX_BARE

KV_FAX_EXPORT int StartDocFax(int, HWND, BYTE* buffer, int flags)
{
    std::string line("StartDocFax flags=");
    line += Hex(flags);
    line += " key=";
    line += Narrow(reinterpret_cast<const char16_t*>(buffer));
    Log(line);
    return Answer(buffer);
}

KV_FAX_EXPORT int StartDocFaxEx(int, HWND, BYTE* buffer, int flags, HANDLE printer, CoverRecord* record)
{
    std::string line("StartDocFaxEx flags=");
    line += Hex(flags);
    line += " key=";
    line += Narrow(reinterpret_cast<const char16_t*>(buffer));
    line += " printer=";
    line += printer != nullptr ? "set" : "none";
    Log(line);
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
