// The fax prompt at the start of a fax job: the fax library asks the user
// for the destinations (and, when the device takes one, a cover sheet); its
// answer goes to the job information. And the cover-sheet page that the job
// data then carries in front of the job.
#include <cstring>
#include <utility>

#include "docevent/doceventobject.h"
#include "docevent/jobchecks.h"
#include "docevent/rendersenddata.h"
#include "host/systemuiinfo.h"
#include "jobdatablock.h"
#include "datamgr.h"
#include "support/levellog.h"
#include "win/msgbox.h"
#include "win/nls.h"

namespace Kvpf {

namespace {

// The fax messages of the sample's string library; the English text when
// the library lacks them.
constexpr DWORD kFaxMessageCaption = 22560;
constexpr DWORD kFaxMessageNoPhonebook = 22561;
constexpr DWORD kFaxMessageNoCoverSheet = 22562;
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

}  // namespace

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
