/*
 * Writes diagnostic text and devmode dumps to a per-user log file through short-lived streams. The
 * process keeps one LogState: the first CLog reads the mask from the profile and opens the file if
 * the mask is not 0, and later ones reuse that result. A CLog holds the state's lock for its whole
 * life and points its stream at the shared FileAppendBuffer. The dump functions take a plain
 * std::ostream, so they neither lock nor check the mask themselves. SetProfilePath has to come
 * before the first CLog, because the profile is not read again until ResetProcessState.
 */
#include "support/debuglog.h"

#include <iomanip>
#include <streambuf>
#include <vector>

#include "idevicemodelmgr.h"
#include "support/convert.h"
#include "win/files.h"
#include "win/ini.h"
#include "win/scoped.h"

namespace Kvpf {

namespace {

// Appends everything written to it to one open file; every write goes out at
// once, so other processes' lines land between ours, never inside them.
class FileAppendBuffer : public std::streambuf {
public:
    void Attach(win::ScopedFile file) { file_ = std::move(file); }
    bool HasFile() const { return file_.valid(); }
    void Close() { file_.reset(); }

protected:
    // No put area is ever set, so a single character arrives here and is written at once. An
    // end-of-file argument writes nothing and still reports success.
    int_type overflow(int_type ch) override
    {
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        const char c = traits_type::to_char_type(ch);
        return Write(&c, 1) ? ch : traits_type::eof();
    }
    // A whole block goes out in one WriteFile call. Returning 0 on failure makes the inserting
    // stream record an error.
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        return Write(text, count) ? count : 0;
    }

private:
    bool Write(const char* text, std::streamsize count)
    {
        // Reporting success keeps the stream good, so callers can write without asking whether a
        // file is open.
        if (!file_.valid()) return true;  // no file: the text is dropped
        DWORD written = 0;
        return WriteFile(file_.get(), text, static_cast<DWORD>(count), &written, nullptr) && written == count;
    }

    win::ScopedFile file_;
};

// The process's log state. Everything in it, the file included, is used
// only under `lock`.
struct LogState {
    // Recursive, so a thread that holds a CLog can still call Mask() or IsWriting(), or build a
    // second CLog, without blocking itself.
    std::recursive_mutex lock;
    std::int32_t mask = 0;
    // Set after the first attempt even when no file could be opened, so the attempt is not
    // repeated.
    bool opened = false;
    std::u16string profilePath;
    std::u16string folder;  // the user's temporary folder + "DEBUG_LOG\", once found
    FileAppendBuffer file;
};

LogState& State()
{
    // Built on first use with thread-safe initialisation, so the order in which static objects are
    // constructed does not matter.
    static LogState state;
    return state;
}

// The log lives in the user's own temporary folder: what it shows of a
// user's documents and settings is not for the machine's other users.
std::u16string UserTempFolder()
{
    WCHAR temp[MAX_PATH] = {};
    const DWORD n = GetTempPathW(MAX_PATH, temp);
    // On success the count excludes the terminator. A larger count is the size the buffer would
    // have needed, and temp then holds no usable path.
    if (n == 0 || n >= MAX_PATH) return {};
    std::u16string text(temp, n);
    if (text.back() != u'\\') text += u'\\';
    return text;
}

// The log's folder with its trailing backslash; empty when it is not a
// folder and cannot be made one (then nothing is written).
std::u16string LogFolder(LogState& state)
{
    if (!state.folder.empty()) return state.folder;
    const std::u16string temp = UserTempFolder();
    if (temp.empty()) return {};
    const std::u16string path = temp + u"DEBUG_LOG";
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A reparse point does not count as a folder here, even if it leads to one. The folder is
    // created only when no attributes could be read; an existing file or link under the name gives
    // the empty result.
    const bool isFolder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                          !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (isFolder || (attributes == INVALID_FILE_ATTRIBUTES && CreateDirectoryW(path.c_str(), nullptr))) {
        state.folder = path + u"\\";
        return state.folder;
    }
    return {};
}

// A path that exists must be a plain file: a link, a folder or anything else
// is not written through.
bool IsPlainFileOrMissing(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // Unreadable attributes count as a missing file, which lets CreateFileW create the log on the
    // first run.
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

void OpenLogFile(LogState& state)
{
    if (state.file.HasFile()) return;
    const std::u16string folder = LogFolder(state);
    if (folder.empty()) return;
    const std::u16string path = folder + u"DEBUG_LOG.txt";
    if (!IsPlainFileOrMissing(path)) return;
    // FILE_APPEND_DATA without general write access puts each write at the current end of the
    // file, and the sharing flags let other processes keep it open as well. OPEN_ALWAYS creates a
    // missing file and keeps the text of an existing one.
    win::ScopedFile file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return;
    // A link put in place while the file was being opened is caught here.
    if (!IsPlainFileOrMissing(path)) return;
    // Ownership of the handle passes to the process state here; on the earlier returns the local
    // object closes it.
    state.file.Attach(std::move(file));
}

void OpenOnce(LogState& state)
{
    if (state.opened) return;
    // Without a profile path the mask stays as it is, 0 in a fresh process, and no file is opened.
    if (!state.profilePath.empty()) {
        WCHAR text[261] = {};
        // The current mask is the default, so a profile without the key leaves it unchanged: mask
        // 0 gives the fallback "0".
        const std::u16string fallback = Utf8ToWide(std::to_string(state.mask));
        const DWORD n = GetPrivateProfileStringW(u"Log", u"Log", fallback.c_str(), text, 261,
                                                 state.profilePath.c_str());
        // Lenient: a hand-edited profile.
        if (n > 0) state.mask = StringToInt(WideToUtf8(std::u16string_view(text, n)));
    }
    if (state.mask != 0) OpenLogFile(state);
    state.opened = true;
}

// The name arrays of a devmode can be filled to the last character without a terminator, so the
// scan also stops at capacity, for dmDeviceName after 32 characters.
std::string Narrow(const WCHAR* text, std::size_t capacity)
{
    std::size_t length = 0;
    while (length < capacity && text[length]) ++length;
    return WideToUtf8(std::u16string_view(text, length));
}

}  // namespace

// lock_ is taken before the body runs, so OpenOnce and the shared buffer are used under the lock.
CLog::CLog() : std::ostream(nullptr), lock_(State().lock)
{
    LogState& state = State();
    OpenOnce(state);
    previous_ = rdbuf(&state.file);
    // A stream constructed on a null buffer has badbit set and drops its output; the state must be
    // good before the first insertion.
    clear();
    setf(std::ios::left, std::ios::adjustfield);
}

CLog::~CLog()
{
    // The shared buffer is detached while lock_ is still held: members are destroyed after this
    // body, so the lock is released last.
    rdbuf(previous_);
    unsetf(std::ios::left);
}

std::int32_t CLog::Mask()
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().mask;
}

bool CLog::IsWriting()
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().file.HasFile();
}

void CLog::SetProfilePath(const std::u16string& cfgPath)
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    // An empty cfgPath does not count as the first one; a later path can still be stored.
    if (State().profilePath.empty()) State().profilePath = cfgPath;
}

std::u16string CLog::ProfilePath()
{
    std::lock_guard<std::recursive_mutex> guard(State().lock);
    return State().profilePath;
}

void CLog::ResetProcessState()
{
    LogState& state = State();
    // The lock makes this wait for a CLog alive on another thread. A CLog alive on the calling
    // thread does not block it and would go on with a closed file, its text dropped.
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    state.file.Close();
    state.mask = 0;
    // Clearing this flag is what makes the next CLog read the profile and try the file again.
    state.opened = false;
    state.profilePath.clear();
    state.folder.clear();
}

void WriteLogField(std::ostream& out, const std::string& name, const std::string& value)
{
    // setw applies to the next insertion only, so just the name is padded: "dmSize" gets 19
    // blanks. A name longer than 25 characters is written whole.
    out << std::left << std::setw(25) << name << "=  " << value << '\n';
    out.flush();
}

void DumpPublicDevmode(std::ostream& out, const DEVMODEW* dm)
{
    if (!dm) {
        out << "lpDevmode = NULL\n";
        out.flush();
        return;
    }
    out << "<PublicDevmode>\n";
    // std::to_string widens the short fields to int, so a negative dmPrintQuality of -4 is written
    // as "-4".
    const auto field = [&out](const char* name, auto value) { WriteLogField(out, name, std::to_string(value)); };
    WriteLogField(out, "dmDeviceName", Narrow(dm->dmDeviceName, CCHDEVICENAME));
    field("dmSpecVersion", dm->dmSpecVersion);
    field("dmDriverVersion", dm->dmDriverVersion);
    field("dmSize", dm->dmSize);
    field("dmDriverExtra", dm->dmDriverExtra);
    field("dmFields", dm->dmFields);
    field("dmOrientation", dm->dmOrientation);
    field("dmPaperSize", dm->dmPaperSize);
    field("dmPaperLength", dm->dmPaperLength);
    field("dmPaperWidth", dm->dmPaperWidth);
    field("dmScale", dm->dmScale);
    field("dmCopies", dm->dmCopies);
    field("dmDefaultSource", dm->dmDefaultSource);
    field("dmPrintQuality", dm->dmPrintQuality);
    field("dmColor", dm->dmColor);
    field("dmDuplex", dm->dmDuplex);
    field("dmYResolution", dm->dmYResolution);
    field("dmTTOption", dm->dmTTOption);
    field("dmCollate", dm->dmCollate);
    WriteLogField(out, "dmFormName", Narrow(dm->dmFormName, CCHFORMNAME));
    field("dmLogPixels", dm->dmLogPixels);
    field("dmBitsPerPel", dm->dmBitsPerPel);
    field("dmPelsWidth", dm->dmPelsWidth);
    field("dmPelsHeight", dm->dmPelsHeight);
    field("dmDisplayFlags", dm->dmNup);  // shares its place with dmNup
    field("dmDisplayFrequency", dm->dmDisplayFrequency);
    field("dmICMMethod", dm->dmICMMethod);
    field("dmICMIntent", dm->dmICMIntent);
    field("dmMediaType", dm->dmMediaType);
    field("dmDitherType", dm->dmDitherType);
    field("dmReserved1", dm->dmReserved1);
    field("dmReserved2", dm->dmReserved2);
    field("dmPanningWidth", dm->dmPanningWidth);
    field("dmPanningHeight", dm->dmPanningHeight);
}

void DumpDmFields(std::ostream& out, const DEVMODEW* dm)
{
    if (!dm) {
        out << "lpDevmode = NULL\n";
        out.flush();
        return;
    }
    struct Bit {
        DWORD bit;
        const char* name;
    };
    // The names as the log has always written them.
    static constexpr Bit kBits[] = {
        {0x1, "dmOrientation"},      {0x2, "dmPaperSize"},        {0x4, "dmPaperLength"},
        {0x8, "dmPaperWidth"},       {0x10, "dmScale"},           {0x20, "dmPosition"},
        {0x40, "dmNup"},             {0x80, "dmDisplayOrientation"}, {0x100, "dmCopies"},
        {0x200, "dmDefaultSource"},  {0x400, "dmPrintQuality"},   {0x800, "dmColor"},
        {0x1000, "dmDuplex"},        {0x2000, "dmYResolution"},   {0x4000, "dmTTOption"},
        {0x8000, "dmCollate"},       {0x10000, "dmFormName"},     {0x20000, "dmLogPixels"},
        {0x40000, "dmBitsPerPel"},   {0x80000, "dmPelsWidth"},    {0x100000, "dmPelsheight"},
        {0x200000, "dmDisplayFlags"}, {0x400000, "dmDisplayFrequen"}, {0x800000, "dmICMMetHod"},
        {0x1000000, "dmICMintent"},  {0x2000000, "dmMediaType"},  {0x4000000, "dmDitherType"},
        {0x10000000, "dmPanningHeight"}, {0x20000000, "dmDisplayFixedOutPut"},
    };
    out << "<dmFields>\n";
    // Every table entry gets a line, set or not: dmFields 0x3 gives "ON" for dmOrientation and
    // dmPaperSize and "OFF" for the others.
    for (const Bit& entry : kBits) WriteLogField(out, entry.name, (dm->dmFields & entry.bit) ? "ON" : "OFF");
}

void DumpPrivateDevmode(std::ostream& out, const LogOptionReader& readOption, bool postScript)
{
    out << "<PrivateDevmode>\n";
    for (const char* feature : {"OutputBin", "OutputMethod", "OutputColor", "BypassPaperType"}) {
        // The string_view compares characters; two const char* pointers would be compared by
        // address.
        if (postScript && std::string_view(feature) == "BypassPaperType") continue;
        std::string option;
        // An empty readOption counts as a failed read, since calling an empty std::function
        // throws. A failure does not end the loop.
        if (readOption && readOption(feature, option)) {
            WriteLogField(out, feature, option);
        } else {
            out << "Failed to get the setting of " << feature << '\n';
            out.flush();
        }
    }
}

void DumpManagerSettings(std::ostream& out, IDeviceModelMgr& manager)
{
    std::vector<std::string> pdl;
    manager.GetFeatureAttributeList("PDLKind", "DefaultOption", pdl);
    // An empty list counts as not PostScript, so BypassPaperType is then included.
    const bool postScript = !pdl.empty() && pdl.front() == "PS";
    DumpPrivateDevmode(
        out,
        [&manager](const char* feature, std::string& option) {
            // Any result other than S_OK, further success codes included, is logged as a failed
            // read.
            return manager.GetOptionA(feature, option) == S_OK;
        },
        postScript);
}

}  // namespace Kvpf
