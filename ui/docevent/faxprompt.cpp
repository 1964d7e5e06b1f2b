// The fax prompt at the start of a fax job: the fax library asks the user
// for the destinations (and, when the device takes one, a cover sheet); its
// answer goes to the job information. And the cover-sheet page that the job
// data then carries in front of the job. Or, instead of the prompt, the
// job-control text a one-time file in the user's fax folder holds.
#include <cstring>
#include <utility>
#include <vector>

#include "docevent/doceventobject.h"
#include "base/devicekeyword.h"
#include "docevent/jobchecks.h"
#include "docevent/rendersenddata.h"
#include "base/systemuiinfo.h"
#include "jobdatablock.h"
#include "datamgr.h"
#include "devinfo/faxproxy.h"
#include "support/levellog.h"
#include "win/files.h"
#include "win/msgbox.h"
#include "win/nls.h"
#include "win/scoped.h"

namespace Kvpf {

namespace {

// The fax messages of the sample's string library; the English text when
// the library lacks them.
constexpr DWORD kFaxMessageCaption = 22560;
constexpr DWORD kFaxMessageNoPhonebook = 22561;
constexpr DWORD kFaxMessageNoCoverSheet = 22562;
constexpr DWORD kFaxMessageOneTimeRefused = 22563;
// The job-control text field holds at most this many bytes and a terminator.
constexpr DWORD kOneTimeFaxMaxBytes = 25711;
// Fields 23 and 24 of the job information hold a line each.
constexpr std::size_t kFaxLineBytes = 32;

void ShowFaxMessage(CJobCheckContext& context, DWORD id, const char16_t* fallback)
{
    std::u16string caption, text;
    if (!context.Data().LoadString(context.Library(), kFaxMessageCaption, caption) || caption.empty())
        caption = u"Fax";
    if (!context.Data().LoadString(context.Library(), id, text) || text.empty()) text = fallback;
    MessageBoxW(context.Owner(), text.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP);
}

// At most `room` bytes of the line, never half a double-byte character.
std::string CutAtCharacter(const std::string& line, std::size_t room)
{
    std::size_t used = 0;
    while (used < line.size()) {
        const std::size_t step =
            IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(line[used])) && used + 1 < line.size() ? 2 : 1;
        if (used + step > room) break;
        used += step;
    }
    return line.substr(0, used);
}

// The next line of the text (without its line feed), removed from it.
std::string TakeLine(std::string& text)
{
    const std::size_t feed = text.find('\n');
    std::string line = text.substr(0, feed);
    text.erase(0, feed == std::string::npos ? text.size() : feed + 1);
    return line;
}

// The absolute form of a path; empty when it has none.
std::u16string OneTimeFaxFullPath(const std::u16string& path)
{
    // Asked without a buffer, the call answers the characters the path needs
    // with its terminator; given enough, the length it wrote without it; a
    // path that grew in between (the current folder changed) is asked again.
    constexpr int kReads = 3;
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    for (int read = 0; read < kReads && size != 0; ++read) {
        std::u16string full(size, u'\0');
        const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
        if (length == 0) return {};
        if (length < size) {
            full.resize(length);
            return full;
        }
        size = length;
    }
    return {};
}

bool OneTimeFaxHasParentStep(const std::u16string& name)
{
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of(u"\\/", start);
        if (end == std::u16string::npos) end = name.size();
        if (name.compare(start, end - start, u"..") == 0) return true;
        start = end + 1;
    }
    return false;
}

bool OneTimeFaxSameFolder(const std::u16string& a, const std::u16string& b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

}  // namespace

OneTimeFaxFile TakeOneTimeFaxFile(const std::u16string& name, const std::u16string& faxFolder,
                                  JobInfoRecord& record)
{
    if (name.empty()) return OneTimeFaxFile::kNotRead;
    if (faxFolder.empty() || OneTimeFaxHasParentStep(name)) return OneTimeFaxFile::kRefused;
    const std::u16string path = OneTimeFaxFullPath(name);
    std::u16string folder = OneTimeFaxFullPath(faxFolder);
    while (folder.size() > 1 && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
    const std::size_t slash = path.find_last_of(u"\\/");
    if (path.empty() || folder.empty() || slash == std::u16string::npos || slash + 1 == path.size() ||
        !OneTimeFaxSameFolder(path.substr(0, slash), folder))
        return OneTimeFaxFile::kRefused;

    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return OneTimeFaxFile::kRefused;
    std::vector<char> bytes;
    {
        // The link itself is opened, never what it points to, so that a link
        // placed in the folder cannot hand out another file.
        win::ScopedFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!file.valid()) return OneTimeFaxFile::kNotRead;
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(file.get(), &info)) return OneTimeFaxFile::kNotRead;
        if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
            info.nNumberOfLinks != 1)
            return OneTimeFaxFile::kRefused;
        if (info.nFileSizeHigh != 0 || info.nFileSizeLow == 0 || info.nFileSizeLow > kOneTimeFaxMaxBytes)
            return OneTimeFaxFile::kNotRead;
        bytes.assign(info.nFileSizeLow + 1, '\0');
        DWORD got = 0;
        if (!ReadFile(file.get(), bytes.data(), info.nFileSizeLow, &got, nullptr) || got != info.nFileSizeLow)
            return OneTimeFaxFile::kNotRead;
    }
    if (!JobInfoSetBytes(record, kJobInfoJobControlText, bytes.data(), bytes.size()))
        return OneTimeFaxFile::kNotRead;
    // The file is sent once: it goes now that the job holds its bytes.
    if (!DeleteFileW(path.c_str()))
        Kvps::DebugLogPrintf(Kvps::kLogError, __FILE__, __LINE__, "TakeOneTimeFaxFile",
                             "the one-time fax file could not be deleted (error %lu)",
                             static_cast<unsigned long>(GetLastError()));
    return OneTimeFaxFile::kRead;
}

bool CDocEvent::ReadOneTimeFaxFile(CJobCheckContext& context, bool& refused)
{
    refused = false;
    std::u16string name;
    if (jobDeviceModel_.GetOptionW("FileNameOneTime", name) != S_OK || name.empty()) return false;
    const OneTimeFaxFile taken =
        TakeOneTimeFaxFile(name, CDFaxHandlerProxy::GetPhonebookFolderPath(&jobDeviceModel_), jobInfo_);
    if (taken == OneTimeFaxFile::kRefused) {
        refused = true;
        ShowFaxMessage(context, kFaxMessageOneTimeRefused,
                       u"The one-time fax file is not a file of your fax folder. The fax is not sent.");
    }
    return taken == OneTimeFaxFile::kRead;
}

FaxAnswerFields SplitFaxAnswer(std::string text, bool monitorLines)
{
    FaxAnswerFields fields;
    if (monitorLines) {
        if (text.find('\n') == std::string::npos) {
            fields.line1 = fields.line2 = CutAtCharacter(text, kFaxLineBytes);
        } else {
            fields.line1 = CutAtCharacter(TakeLine(text), kFaxLineBytes);
            fields.line2 = CutAtCharacter(TakeLine(text), kFaxLineBytes);
        }
    }
    fields.jobControl = std::move(text);
    return fields;
}

bool CDocEvent::RunFaxPrompt(CJobCheckContext& context)
{
    CPrintingUIInfo uiInfo(printer_);
    CDFaxHandlerProxy proxy(&uiInfo, &context.Data());
    std::string text;
    int result = 0;
    if (IsDeviceKeywordTrue(jobDeviceModel_, "CapSupport_ENABLE_FAX_COVER_SHEET")) {
        // Without a phone book the library's dialog is not shown: say so
        // rather than failing the job without a word.
        if (proxy.IsBound() && proxy.GetPhonebookFolder().empty()) {
            ShowFaxMessage(context, kFaxMessageNoPhonebook,
                           u"The fax phone book could not be prepared. The fax is not sent.");
            return false;
        }
        result = proxy.StartDocFaxEx(context.Owner(), text, faxCoverSheet_);
    } else {
        result = proxy.StartDocFax(context.Owner(), text);
    }
    if (result != 1) return false;
    const bool monitorLines = IsDeviceKeywordTrue(jobDeviceModel_, "CapSupport_DOCMON");
    const FaxAnswerFields fields = SplitFaxAnswer(std::move(text), monitorLines);
    if (monitorLines) {
        JobInfoSetString(jobInfo_, kJobInfoFaxLine1, fields.line1.c_str());
        JobInfoSetString(jobInfo_, kJobInfoFaxLine2, fields.line2.c_str());
    }
    JobInfoSetString(jobInfo_, kJobInfoJobControlText, fields.jobControl.c_str());
    return true;
}

int CDocEvent::GenerateFaxCoverSheet(CRenderSendData& data)
{
    const FaxCoverRecord* record = faxCoverSheet_.Record();
    if (record == nullptr || record->wanted == 0) return kEventSuccess;
    CJobCheckContext context(description_, jobDeviceModel_);
    std::unique_ptr<CharBuffer> page;
    const auto* devmode = reinterpret_cast<const DEVMODEW*>(devmodeCopy_.empty() ? nullptr : devmodeCopy_.data());
    CFaxCoverSheetJobGenerator().Generate(page, &context.Data(), printer_, faxCoverSheet_, devmode);
    if (!page || page->used == 0) {
        // A fax asked for with a cover sheet is not sent without it.
        Kvps::DebugLogPrintf(Kvps::kLogError, __FILE__, __LINE__, "GenerateFaxCoverSheet", "no cover-sheet page");
        ShowFaxMessage(context, kFaxMessageNoCoverSheet,
                       u"The fax cover sheet could not be made. The fax is not sent.");
        return kEventFailure;
    }
    // The buffer as it lies in memory: used length, capacity, the bytes and
    // four spare zero bytes.
    std::vector<BYTE> block(kCoverSheetHeaderSize + page->capacity + 4, 0);
    std::memcpy(block.data(), &page->used, 4);
    std::memcpy(block.data() + 4, &page->capacity, 4);
    std::memcpy(block.data() + kCoverSheetHeaderSize, page->bytes.get(), page->used);
    data.Write(kJobDataTagCoverSheet, static_cast<DWORD>(block.size()), block.data());
    return kEventSuccess;
}

}  // namespace Kvpf
