// ddm: an application of the device data model. It creates the named mutex
// by which such an application asks the driver for escape events, makes a
// printer device context and talks to the printer's user-interface plug-in
// by request packets in escape 0x1200: open, create, then the sets, the
// watermark requests (select, store, delete by name), the size queries and
// the gets asked for, and commit when asked. Each packet's
// result code is printed, then the items (public ID, value type, value).
#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "ddm/ddmpacket.h"
#include "ddm/ddmsession.h"
#include "host/commands.h"
#include "host/coredriver/coredriver.h"
#include "host/delayed_print.h"
#include "host/devmode_file.h"
#include "host/host_error.h"
#include "host/plugin_notes.h"
#include "host/setting_refusals.h"
#include "host/utf8_text.h"
#include "host/printer_handle.h"
#include "host/secret_values.h"
#include "host/settings_session.h"
#include "host/watermark_by_name.h"
#include "support/convert.h"
#include "machine/machine.h"
#include "spooler/spoolerblock.h"
#include "support/timeofday.h"
#include "watermark/wmlist.h"
#include "win/gdi.h"
#include "win/littleendian.h"
#include "win/scoped.h"
#include "win/threads.h"

namespace host {

namespace {

constexpr int kDdmEscape = 0x1200;
constexpr char16_t kDdmMutex[] = u"Local\\Mutex for DDM IF";

// A watermark request (class 3, function 6) and the flag of its kind.
struct WatermarkRequest {
    const char* word;
    DWORD flag;
    std::string name;
};
constexpr DWORD kSelectWatermark = 1, kStoreWatermark = 2, kDeleteWatermark = 4;
constexpr struct {
    const char* word;
    DWORD flag;
} kWatermarkRequests[] = {
    {"select-watermark", kSelectWatermark}, {"store-watermark", kStoreWatermark}, {"delete-watermark", kDeleteWatermark}};

struct Options {
    std::string printer;
    std::string devmodeFile;
    bool get = false;
    std::vector<WORD> getIds;
    std::vector<std::pair<WORD, std::string>> sets;
    // In the order given, after the sets.
    std::vector<WatermarkRequest> watermarkRequests;
    bool watermarks = false;
    bool margins = false;
    bool commit = false;
    bool mutex = true;
};

// A number as C writes it: an optional minus sign, then "0x" and
// hexadecimal digits, "0" and octal digits, or decimal digits; nothing else
// (no blanks, no plus sign).
bool ReadNumber(const std::string& text, long& value)
{
    const bool negative = !text.empty() && text[0] == '-';
    const char* first = text.data() + (negative ? 1 : 0);
    const char* const last = text.data() + text.size();
    int base = 10;
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        base = 16;
        first += 2;
    } else if (last - first > 1 && first[0] == '0') {
        base = 8;
        ++first;
    }
    unsigned long magnitude = 0;
    const auto [end, error] = std::from_chars(first, last, magnitude, base);
    if (first == last || error != std::errc() || end != last) return false;
    if (magnitude > static_cast<unsigned long>(std::numeric_limits<long>::max())) return false;
    value = negative ? -static_cast<long>(magnitude) : static_cast<long>(magnitude);
    return true;
}

WORD ParseId(const std::string& text)
{
    long id = 0;
    if (!ReadNumber(text, id) || id <= 0 || id > 0xFFFF) throw UsageError(ShownText(text) + " is no item ID");
    return static_cast<WORD>(id);
}

Options Parse(const Arguments& args)
{
    Options options;
    options.printer = args[0];
    options.devmodeFile = args.devmodeFile;
    options.commit = args.commit;
    options.mutex = !args.noMutex;
    enum { None, Get, Set } list = None;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "get") {
            options.get = true;
            list = Get;
        } else if (word == "set") {
            list = Set;
        } else if (const auto* request = std::find_if(std::begin(kWatermarkRequests), std::end(kWatermarkRequests),
                                                      [&word](const auto& row) { return word == row.word; });
                   request != std::end(kWatermarkRequests)) {
            if (i + 1 >= args.size()) throw UsageError(word + " needs a watermark name");
            options.watermarkRequests.push_back({request->word, request->flag, args[++i]});
            list = None;
        } else if (word == "watermarks") {
            options.watermarks = true;
            list = None;
        } else if (word == "margins") {
            options.margins = true;
            list = None;
        } else if (list == Get) {
            options.getIds.push_back(ParseId(word));
        } else if (list == Set) {
            const std::size_t equals = word.find('=');
            if (equals == std::string::npos) throw UsageError(ShownText(word) + " is no ID=VALUE");
            const std::string value = word.substr(equals + 1);
            options.sets.emplace_back(ParseId(word.substr(0, equals)), value);
            // A number travels as the packet's 32 bits: a decimal one is
            // signed, a hexadecimal or octal one may set the top bit.
            long number = 0;
            const std::size_t digits = !value.empty() && value[0] == '-' ? 1 : 0;
            const bool decimal = value.size() <= digits + 1 || value[digits] != '0';
            const long highest = decimal ? std::numeric_limits<std::int32_t>::max()
                                         : static_cast<long>(std::numeric_limits<std::uint32_t>::max());
            if (ReadNumber(value, number) && (number < std::numeric_limits<std::int32_t>::min() || number > highest))
                throw UsageError(ShownText(value) + " is no 32-bit number (from " +
                                 std::to_string(std::numeric_limits<std::int32_t>::min()) + " to " +
                                 std::to_string(highest) + ")");
        } else {
            throw UsageError("unknown word " + ShownText(word));
        }
    }
    return options;
}

// One request packet: the 16-byte header and its data area.
class Packet {
public:
    Packet(WORD requestClass, WORD function, DWORD flags, std::size_t dataSize) : bytes_(16 + dataSize, 0)
    {
        win::StoreLe16(bytes_, 4, requestClass);
        win::StoreLe16(bytes_, 6, function);
        win::StoreLe32(bytes_, 8, flags);
        win::StoreLe32(bytes_, 12, static_cast<DWORD>(dataSize));
    }
    std::int32_t Result() const { return static_cast<std::int32_t>(win::LoadLe32(bytes_)); }
    DWORD Size() const { return win::LoadLe32(bytes_, 12); }
    BYTE* Data() { return bytes_.data() + 16; }
    const BYTE* Data() const { return bytes_.data() + 16; }
    std::vector<BYTE>& Bytes() { return bytes_; }

private:
    std::vector<BYTE> bytes_;
};

class Application {
public:
    Application(HDC dc, std::ostream& out) : dc_(dc), out_(out), notes_(Kvpf::kDdmRuleNotePrefix) {}

    // Sends the packet and prints "NAME -> RESULT", then what the session
    // said of the settings since.
    std::int32_t Send(const std::string& name, Packet& packet)
    {
        Exchange(packet);
        out_ << name << " -> " << packet.Result() << "\n";
        SaySessionNotes();
        return packet.Result();
    }
    // What the session said of the settings on the debug output since the
    // last time (a setting the rules changed, an item it refused, with why),
    // each on a line of its own after "Plug-in: ".
    void SaySessionNotes() { ShowPluginNotes(notes_, out_); }
    // Sends the packet without a word; its result.
    std::int32_t Exchange(Packet& packet)
    {
        ExtEscape(dc_, kDdmEscape, static_cast<int>(packet.Bytes().size()),
                  reinterpret_cast<LPCSTR>(packet.Bytes().data()), 0, nullptr);
        return packet.Result();
    }
    // Sends the packet, printed as Send prints it unless `quiet`; its result.
    std::int32_t Request(const std::string& name, Packet& packet, bool quiet)
    {
        return quiet ? Exchange(packet) : Send(name, packet);
    }
    // A size query; 0 when it failed.
    DWORD SizeOf(WORD function, const std::string& name, bool quiet = false)
    {
        Packet packet(1, function, 0, 0);
        if (Request("size " + name, packet, quiet) != 1) return 0;
        return packet.Size();
    }
    // The NUL-separated texts of a get (function 5 or 9), each printed
    // unless `quiet`, where the packets are not printed either.
    std::vector<std::string> Texts(WORD function, const std::string& name, bool quiet = false)
    {
        const DWORD size = SizeOf(function, name, quiet);
        if (size == 0) return {};
        Packet packet(2, function, 0, size);
        if (Request("get " + name, packet, quiet) != 1) return {};
        const char* text = reinterpret_cast<const char*>(packet.Data());
        std::vector<std::string> texts;
        std::size_t at = 0;
        while (at < size && text[at] != '\0') {
            texts.emplace_back(text + at, strnlen(text + at, size - at));
            if (!quiet) out_ << "  " << name << " " << ListedText(texts.back()) << "\n";
            at += texts.back().size() + 1;
        }
        return texts;
    }

private:
    HDC dc_;
    std::ostream& out_;
    // The debug output's lines the run has looked at.
    PluginNotes notes_;
};

void PrintItems(const Packet& packet, const std::vector<WORD>& only, std::ostream& out)
{
    const BYTE* data = packet.Data();
    const std::size_t size = packet.Size();
    if (size < 8) return;
    const std::span<const BYTE> area(data, size);
    const std::size_t count = win::LoadLe16(area, 0);
    const std::size_t values = 8 + 12 * count;
    for (std::size_t i = 0; i < count && values <= size; ++i) {
        const std::size_t entry = 8 + 12 * i;
        const WORD id = win::LoadLe16(area, entry);
        const WORD type = win::LoadLe16(area, entry + 2);
        const std::size_t valueSize = win::LoadLe32(area, entry + 4);
        const std::size_t offset = values + win::LoadLe32(area, entry + 8);
        if (!only.empty() && std::find(only.begin(), only.end(), id) == only.end()) continue;
        if (offset > size || valueSize > size - offset) continue;
        const BYTE* value = data + offset;
        out << "  " << id << " ";
        if (type == 1) {
            out << "integer " << static_cast<std::int32_t>(win::LoadLe32({value, 4}));
        } else if (type == 2) {
            const char* text = reinterpret_cast<const char*>(value);
            out << "string " << ListedText(std::string(text, strnlen(text, valueSize)));
        } else if (type == 3) {
            const char* face = reinterpret_cast<const char*>(value) + 28;
            out << "font height " << static_cast<std::int32_t>(win::LoadLe32({value, 4})) << " "
                << ListedText(std::string(face, strnlen(face, 32)));
        } else {
            out << "type " << type;
        }
        out << "\n";
    }
}

// The integer items of a get packet by their IDs.
std::map<WORD, std::int32_t> IntegerItems(const Packet& packet)
{
    std::map<WORD, std::int32_t> items;
    const std::size_t size = packet.Size();
    if (size < 8) return items;
    const std::span<const BYTE> area(packet.Data(), size);
    const std::size_t count = win::LoadLe16(area, 0);
    const std::size_t values = 8 + 12 * count;
    for (std::size_t i = 0; i < count && values <= size; ++i) {
        const std::size_t entry = 8 + 12 * i;
        const std::size_t offset = values + win::LoadLe32(area, entry + 8);
        if (win::LoadLe16(area, entry + 2) != 1 || win::LoadLe32(area, entry + 4) != 4 || offset > size - 4) continue;
        items[win::LoadLe16(area, entry)] = static_cast<std::int32_t>(win::LoadLe32(area, offset));
    }
    return items;
}

// The job type's item and its Delayed Print value, and the delayed print's
// hour and minute items.
constexpr WORD kJobTypeItem = 334;
constexpr std::int32_t kDelayedPrintJobType = 4;
constexpr WORD kDelayHourItem = 4100;
constexpr WORD kDelayMinuteItem = 4101;

// When the session's settings, after the sets, make a delayed job: the
// line that says when the printer starts it, as `set` says it; empty
// otherwise (or when the printer serves no job type item). The time's name
// is the description's: the command's session names it where there is one
// (`settings`, or null), else a quiet session of the printer.
std::string DelayedStartAfterSets(Application& application, SettingsSession* settings, const std::string& printer)
{
    Packet size(1, 1, 0, 0);
    if (application.Exchange(size) != 1 || size.Size() == 0) return {};
    Packet get(2, 1, 0, size.Size());
    if (application.Exchange(get) != 1) return {};
    const std::map<WORD, std::int32_t> items = IntegerItems(get);
    const auto type = items.find(kJobTypeItem);
    const auto hour = items.find(kDelayHourItem);
    const auto minute = items.find(kDelayMinuteItem);
    if (type == items.end() || type->second != kDelayedPrintJobType || hour == items.end() || minute == items.end())
        return {};
    std::unique_ptr<SettingsSession> quiet;
    SettingsSession& wording = settings != nullptr ? *settings : *(quiet = WordingSession(printer));
    return DelayedStartNotice("DelayedPrint", std::to_string(Kvpf::TimeOfDayValue(hour->second, minute->second)),
                              false, false, SettingName(wording.Manager(), Kvpf::kDelayedPrintTimeFeature));
}

// Why the session did not store a watermark, where the host can tell, as
// `set` says it of a name: none, or one longer than a watermark's name
// takes. Nothing for another cause (a predefined watermark's name).
void SayWhyNotStored(SettingsSession& settings, const std::string& name, std::ostream& out)
{
    std::string why = "a watermark is stored under a name";
    if (!name.empty()) why = TextValueRefusal(settings.Manager(), "wmName", Kvpf::WideToUtf8(Kvpf::AnsiToWide(name)));
    if (!why.empty()) out << "  not stored: " << why << "\n";
}

// Why the session found no watermark of the name to choose or delete, as
// `set` says it of a name: the names the session holds (for a delete, the
// user's), or that a predefined watermark is not deleted.
void SayWhyNoWatermark(Application& application, SettingsSession& settings, const WatermarkRequest& request,
                       std::ostream& out)
{
    const auto shown = [](const std::string& ansi) { return Kvpf::WideToUtf8(Kvpf::AnsiToWide(ansi)); };
    Kvpf::CWaterMarkList* list = Kvpf::CWaterMarkList::GetInstance(&settings.Data());
    const auto predefined = [&](const std::string& name) {
        return list != nullptr && list->ExistsPredefined(Kvpf::AnsiToWide(name));
    };
    const bool deleting = request.flag == kDeleteWatermark;
    out << "  not " << (deleting ? "deleted" : "chosen") << ": ";
    if (deleting && predefined(request.name)) {
        out << ShownText(shown(request.name)) << " is a predefined watermark: only the user's are deleted\n";
        return;
    }
    std::vector<std::string> names;
    for (const std::string& name : application.Texts(Kvpf::kDdmWatermarkNames, "watermark", true))
        if (!deleting || !predefined(name)) names.push_back(shown(name));
    out << NoWatermarkText(shown(request.name), names, deleting ? "the user's watermarks" : "the watermarks")
        << "\n";
}

// The item list record of the sets: integers for numbers, else strings; a
// value in double quotes is always a string (passcodes and box numbers are
// digits).
Packet SetPacket(const std::vector<std::pair<WORD, std::string>>& sets)
{
    std::vector<BYTE> values;
    std::vector<BYTE> entries;
    for (const auto& [id, given] : sets) {
        BYTE entry[12] = {};
        win::StoreLe16(entry, 0, id);
        win::StoreLe32(entry, 8, static_cast<DWORD>(values.size()));
        const bool quoted = given.size() >= 2 && given.front() == '"' && given.back() == '"';
        const std::string text = quoted ? given.substr(1, given.size() - 2) : given;
        long number = 0;
        if (!quoted && ReadNumber(text, number)) {
            win::StoreLe16(entry, 2, 1);
            win::StoreLe32(entry, 4, 4);
            win::AppendLe32(values, static_cast<DWORD>(number));
        } else {
            win::StoreLe16(entry, 2, 2);
            win::StoreLe32(entry, 4, static_cast<DWORD>(text.size() + 1));
            values.insert(values.end(), text.begin(), text.end());
            values.push_back(0);
        }
        entries.insert(entries.end(), entry, entry + 12);
    }
    Packet packet(3, 1, 0, 8 + entries.size() + values.size());
    win::StoreLe16(packet.Bytes(), 16, static_cast<WORD>(sets.size()));
    win::StoreLe32(packet.Bytes(), 20, static_cast<DWORD>(values.size()));
    std::memcpy(packet.Data() + 8, entries.data(), entries.size());
    if (!values.empty()) std::memcpy(packet.Data() + 8 + entries.size(), values.data(), values.size());
    return packet;
}

// The spooler hands out the driver's default DEVMODE for a printer that
// keeps none; this machine's spooler keeps only what was stored, so the host
// stores the driver's default first, as the spooler would have made it.
void EnsurePrinterDevmode(const std::string& printerName, std::ostream& out)
{
    const win::ScopedPrinter printer = OpenPrinterOrThrow(printerName, PRINTER_ALL_ACCESS);
    const Kvpf::SpoolerBlock record = Kvpf::ReadSpoolerBlock(
        [&](BYTE* buffer, DWORD capacity, DWORD* needed) {
            return GetPrinterW(printer.get(), 8, buffer, capacity, needed);
        },
        sizeof(PRINTER_INFO_8W));
    if (record.As<PRINTER_INFO_8W>() == nullptr)
        throw HostError("the spooler gives no printer devmode: " + WinErrorText(record.error));
    PRINTER_INFO_8W info{};
    std::memcpy(&info, record.data.get(), sizeof info);
    if (info.pDevMode != nullptr) return;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("drvhost-ddm-" + std::to_string(GetCurrentProcessId()) + ".dm");
    std::ostringstream ignored;
    RunDevmode({printerName, "default", file.string()}, ignored);
    std::vector<BYTE> devmode = ReadDevmodeFile(file.string());
    std::error_code error;
    std::filesystem::remove(file, error);
    PRINTER_INFO_8W stored{reinterpret_cast<DEVMODEW*>(devmode.data())};
    if (!SetPrinterW(printer.get(), 8, reinterpret_cast<LPBYTE>(&stored), 0))
        throw HostError("the spooler does not keep the printer's devmode: " + WinErrorText(GetLastError()));
    out << "the printer kept no devmode: stored the driver's default\n";
}

}  // namespace

void CheckDdmWords(const Arguments& args) { Parse(args); }

int RunDdm(const Arguments& args, std::ostream& out)
{
    const Options options = Parse(args);
    // The printer's settings as the other commands read them: the given
    // devmode taken as `print` and `options` take it (the core driver's
    // fields, bits and ranges, the plug-in's marked fields), else the user's
    // default devmode. Made once, so that what the drivers say of the
    // devmode is said once.
    std::unique_ptr<SettingsSession> settings;
    const auto settingsView = [&]() -> SettingsSession& {
        if (!settings) settings = std::make_unique<SettingsSession>(options.printer, options.devmodeFile);
        return *settings;
    };
    // The application's devmode is the one the drivers took.
    std::vector<BYTE> devmode;
    if (!options.devmodeFile.empty()) {
        ReadDevmodeFile(options.devmodeFile);
        devmode = settingsView().Devmode();
    }
    EnsurePrinterDevmode(options.printer, out);
    std::shared_ptr<coredriver::PostScriptCoreDriver> driver;
    {
        const win::ScopedPrinter printer = OpenPrinterOrThrow(options.printer, PRINTER_ACCESS_USE);
        driver = coredriver::RegisterCoreDriver(printer.get());
    }
    win::ScopedKernelHandle mutex;
    if (options.mutex) {
        mutex.reset(CreateMutexW(nullptr, TRUE, kDdmMutex));
        if (!mutex) throw HostError("cannot create the mutex: " + WinErrorText(GetLastError()));
    }
    const std::u16string name = machine::FromUtf8(options.printer);
    win::ScopedDc dc(CreateDCW(u"WINSPOOL", name.c_str(), nullptr,
                               devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data())));
    if (!dc) {
        const DWORD error = GetLastError();
        std::string notes;
        for (const std::string& line : driver->Log()) notes += (notes.empty() ? " (" : "; ") + line;
        throw HostError("no printer context for " + ShownText(options.printer) + ": " + WinErrorText(error) +
                        (notes.empty() ? "" : notes + ")"));
    }
    Application application(dc.get(), out);

    Packet open(0, 1000, 0, 0);
    if (application.Send("open", open) != 1)
        throw HostError("the printer context asked for no escape events, so no session opened (an application of the "
                        "device data model creates \"Local\\Mutex for DDM IF\" first)");
    Packet create(0, 1001, 0, 0);
    if (application.Send("create", create) != 1) throw HostError("the session could not read the printer's settings");

    int exit = kExitOk;
    // The session reads the printer's DEVMODE; the application's replaces it
    // (class 3, function 2), so the sets and gets work on its settings.
    if (!devmode.empty()) {
        Packet replace(3, 2, 0, devmode.size());
        std::memcpy(replace.Data(), devmode.data(), devmode.size());
        if (application.Send("set devmode", replace) != 1) exit = kExitFailed;
    }
    if (!options.sets.empty()) {
        Packet set = SetPacket(options.sets);
        if (application.Send("set items", set) != 1) exit = kExitFailed;
        // Choosing Delayed Print, or its time, says when the job will start.
        if (std::any_of(options.sets.begin(), options.sets.end(), [](const auto& item) {
                return item.first == kJobTypeItem || item.first == kDelayHourItem || item.first == kDelayMinuteItem;
            }))
            if (const std::string notice = DelayedStartAfterSets(application, settings.get(), options.printer);
                !notice.empty())
                out << notice << "\n";
    }
    for (const WatermarkRequest& request : options.watermarkRequests) {
        // The data is the ANSI name with its NUL.
        Packet packet(3, 6, request.flag, request.name.size() + 1);
        std::memcpy(packet.Data(), request.name.c_str(), request.name.size() + 1);
        if (application.Send(std::string(request.word) + " " + ShownText(request.name), packet) != 1) {
            exit = kExitFailed;
            if (request.flag == kStoreWatermark) SayWhyNotStored(settingsView(), request.name, out);
            if (request.flag != kStoreWatermark && packet.Result() == Kvpf::kDdmNoWatermark)
                SayWhyNoWatermark(application, settingsView(), request, out);
        }
    }
    if (options.get) {
        const DWORD size = application.SizeOf(1, "items");
        Packet get(2, 1, 0, size);
        if (size == 0 || application.Send("get items", get) != 1)
            exit = kExitFailed;
        else
            PrintItems(get, options.getIds, out);
    }
    if (options.watermarks) application.Texts(Kvpf::kDdmWatermarkNames, "watermark");
    if (options.margins) application.Texts(Kvpf::kDdmMarginsList, "margins");
    if (options.commit) {
        Packet commit(0, 1002, 0, 0);
        if (application.Send("commit", commit) != 1) exit = kExitFailed;
    }
    application.SaySessionNotes();
    return exit;
}

}  // namespace host
