/*
 * Sends one form file to the printer as a spooler job of its own, wrapped in a header and trailer
 * built from a job information record. The command opens and tests the file, then hands itself to
 * a stack-local printer object, which calls back for the account check and for filling the record.
 * That order matters: the account check leaves its answers and a flag in the command, and filling
 * the record reads both before the header is made. Once the spooler has accepted the document,
 * each failure ends in the printer object's destructor, which aborts the job.
 */
#include "docevent/formjob.h"

#include <cstring>
#include <string>
#include <vector>

#include "accountprompt.h"
#include "base/devicekeyword.h"
#include "devicemodelmgr.h"
#include "devinfo/docmon.h"
#include "docevent/faxcoversheet.h"
#include "docevent/formfile.h"
#include "docevent/jobchecks.h"
#include "idatamgr.h"
#include "spooler/infobuffers.h"
#include "win/spooler.h"
#include "win/user.h"

namespace Kvpf {

namespace {

constexpr const char* kFormJobType = "Form";

// The printer's name from its level-2 information.
std::u16string PrinterNameOf(HANDLE printer)
{
    CPrinterInfoBuffer info(printer, 2);
    if (printer == nullptr || !info.LoadPrinterInfo()) return {};
    // The block and the name it points to lie in the buffer that info owns, so the name is copied
    // into a string before info goes out of scope.
    const auto* block = reinterpret_cast<const PRINTER_INFO_2W*>(info.Get());
    return block->pPrinterName != nullptr ? std::u16string(block->pPrinterName) : std::u16string();
}

}  // namespace

// --- CUICmd_RegisterForm

CUICmd_RegisterForm::CUICmd_RegisterForm(IDataMgr* dataMgr, HWND owner, const std::u16string& path)
    : dataMgr_(dataMgr), owner_(owner), path_(path)
{
    // The record is created here and released in the destructor, so it lives as long as the
    // command. The path is only stored; the file is not touched before Execute.
    JobInfoCreate(jobInfo_);
    JobInfoSetDefaults(jobInfo_);
}

CUICmd_RegisterForm::~CUICmd_RegisterForm()
{
    JobInfoRelease(jobInfo_);
}

// Turns the 0 / -1 of PrintForm into the command's 1 / 0. Without a data manager, a
// CDeviceModelMgr or a readable file it returns 0 without a message; only a file that fails the
// form test is reported to the user.
INT_PTR CUICmd_RegisterForm::Execute()
{
    if (dataMgr_ == nullptr) return 0;
    auto* model = dynamic_cast<CDeviceModelMgr*>(dataMgr_->GetDeviceModelMgr());
    if (model == nullptr) return 0;
    CKvFormFile file;
    if (!file.Open(path_, CKvFile::kRead)) return 0;
    // A file the device cannot take is refused before any job is started, so
    // that no empty or cut job reaches the queue.
    if (!IsRegistrableForm(file)) {
        CMessage refused(*dataMgr_, StringLibraryOf(dataMgr_), owner_, kMessageStyleWarning);
        refused.LoadCaption(kFormRegisteredCaption);
        refused.AddText(kFormRefusedText, {file.GetFileName()});
        refused.Show();
        return 0;
    }
    // Both fields must be set before PrintForm: CheckAccount passes this password key to the
    // account prompt, and the record goes to the header maker.
    jobInfo_.manager = model;
    jobInfo_.passwordKey = model->GetPasswordKey();
    CFormPrinter printer;
    const int result = printer.PrintForm(*this, *model, file);
    file.Close();
    return result == 0 ? 1 : 0;
}

// The server prompt's outcome is both the return value and accountPromptRan_, which FillJobInfo
// reads later, so this has to run first. An unreadable option, any other accounting value, or
// "UseTool" without a reachable server lets the job go on unasked.
bool CUICmd_RegisterForm::CheckAccount(IDataMgr& dataMgr, HWND owner)
{
    std::string accounting;
    if (dataMgr.GetOptionA("AccountingSystem", accounting) != S_OK) return true;
    if (accounting == "UseTool") {
        if (!IsAccountingServerAvailable()) return true;
        AccountPromptRequest request;
        request.scramblePassword = true;
        request.answers = &accountAnswers_;
        request.passwordKey = jobInfo_.passwordKey;
        RememberUIPlugInFolder();
        accountPromptRan_ = RunAccountPrompt(request, owner);
        if (request.late) ShowAccountPromptLate(dataMgr, StringLibraryOf(&dataMgr), owner);
        return accountPromptRan_;
    }
    if (accounting == "Standard") {
        IDeviceModelMgr* model = dataMgr.GetDeviceModelMgr();
        if (model == nullptr || !NeedsUserDetailsPromptForJobType(*model, kFormJobType)) return true;
        return RunEnterUserDetailsDialog(dataMgr, StringLibraryOf(&dataMgr), owner) != IDCANCEL;
    }
    return true;
}

// The account block is written twice when the prompt ran: first with the kAccountFromPrompt flag,
// before the owner is converted, and at the end with the answers themselves.
bool CUICmd_RegisterForm::FillJobInfo(JobInfoRecord& record, const std::u16string& fileName)
{
    AccountBlock block{};
    const auto markPrompted = [&] {
        if (!accountPromptRan_) return;
        SetAccountFlags(block, AccountFlags(block) | kAccountFromPrompt);
    };
    JobInfoCopyAccountBlock(record, block.data());
    markPrompted();
    JobInfoSetBytes(record, kJobInfoAccountBlock, block.data(), block.size());

    // Level 5 supplies the port and printer names, and either pointer may be null, in which case
    // that field of the record is left as it was.
    CPrinterInfoBuffer info(dataMgr_ != nullptr ? dataMgr_->GetPrinterHandle() : nullptr, 5);
    if (dataMgr_ == nullptr || dataMgr_->GetPrinterHandle() == nullptr || !info.LoadPrinterInfo()) return false;
    const auto* printer = reinterpret_cast<const PRINTER_INFO_5W*>(info.Get());
    if (printer->pPortName != nullptr) JobInfoSetWideString(record, kJobInfoPortName, printer->pPortName);
    if (printer->pPrinterName != nullptr) JobInfoSetWideString(record, kJobInfoPrinterName, printer->pPrinterName);

    // The destination and the document name both get the file name without its extension, while
    // the spooler's own document title in PrintForm keeps the full name.
    const std::u16string formName = StripFileExtension(fileName);
    JobInfoSetWideString(record, kJobInfoDestination, formName);
    JobInfoSetWideString(record, kJobInfoDocumentName, formName);
    JobInfoSetJobTypeFields(record);
    JobInfoConvertJobOwner(record);
    JobInfoSetString(record, kJobInfoJobType, kFormJobType);
    JobInfoSetWord(record, kJobInfoPagesPerSheet, 1);

    if (accountPromptRan_) {
        // The block is fetched again rather than reused, so that whatever the calls since the
        // first write stored in it is kept when the answers are added.
        JobInfoCopyAccountBlock(record, block.data());
        WritePromptedAnswers(block, accountAnswers_);
        JobInfoSetBytes(record, kJobInfoAccountBlock, block.data(), block.size());
    }
    return true;
}

// --- CFormPrinter

CFormPrinter::~CFormPrinter()
{
    // started_ is true only between a successful StartDocPrinterW and a completed EndDocPrinter,
    // so a finished job is never aborted here.
    if (started_ && printer_.valid()) AbortPrinter(printer_.get());
}

int CFormPrinter::PrintForm(CUICmd_RegisterForm& command, CDeviceModelMgr& model, CKvFormFile& file)
{
    // The job gets a printer handle of its own, opened by name, so that aborting or closing it
    // leaves the model manager's handle alone.
    std::u16string name = PrinterNameOf(model.GetPrinterHandle());
    HANDLE opened = nullptr;
    if (name.empty() || !OpenPrinterW(name.data(), &opened, nullptr)) return -1;
    printer_.reset(opened);
    IDataMgr* dataMgr = command.GetDataMgr();
    if (dataMgr == nullptr || !command.CheckAccount(*dataMgr, command.Owner())) return -1;

    // pDocName points into this string and wants a writable buffer, so the string is a local that
    // outlives the StartDocPrinterW call.
    std::u16string documentName = file.GetFileName();
    DOC_INFO_1W document{};
    document.pDocName = documentName.data();
    JobInfoRecord& record = command.JobInfo();
    command.FillJobInfo(record, documentName);
    if (StartDocPrinterW(printer_.get(), 1, reinterpret_cast<LPBYTE>(&document)) == 0) return -1;
    // Set before the page is started: if StartPagePrinter fails, the document already exists in
    // the queue and the destructor must abort it.
    started_ = true;
    if (!StartPagePrinter(printer_.get())) return -1;

    DocMonJobRecord monitor;
    DocMonJobInit(monitor);
    if (IsDocumentMonitorEnabled(model) && DocMonJobStart(monitor, record, model)) DocMonJobSubmit(monitor);
    const int result = SendForm(model, record, file);
    // The monitor shows the job only when the form was sent; its handle is
    // closed whatever the outcome.
    if (monitor.submitted != 0 && result == 0)
        DocMonExec(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(monitor.handle)));
    DocMonJobReset(monitor);
    return result;
}

int CFormPrinter::SendForm(CDeviceModelMgr& model, JobInfoRecord& record, CKvFormFile& file)
{
    CPJLMaker maker(model, record);
    // The short circuit keeps the order header, body, trailer and stops at the first failure. A
    // file of kind kKindOwnJobEnd is sent through to its own job end, so a second trailer would
    // follow a job that is already closed.
    if (!WriteJobHeader(maker) || !WriteFormBody(file) ||
        (file.Kind() != CKvFormFile::kKindOwnJobEnd && !WriteJobTrailer(maker)))
        return -1;
    // A page or document the spooler could not end is no registered form:
    // the job is aborted with the printer link.
    if (!EndPagePrinter(printer_.get()) || !EndDocPrinter(printer_.get())) return -1;
    // Cleared before the handle is closed; otherwise the destructor would take the ended job for
    // an open one.
    started_ = false;
    printer_.reset();
    return 0;
}

bool CFormPrinter::WriteAll(const void* bytes, DWORD count)
{
    DWORD written = 0;
    // A call that succeeds but takes fewer bytes than asked counts as a failure, since the missing
    // part is not sent again.
    return WritePrinter(printer_.get(), const_cast<void*>(bytes), count, &written) && written == count;
}

bool CFormPrinter::WriteJobHeader(CJclMakerBase& maker)
{
    std::string bytes;
    maker.WriteAttributes(bytes);
    return !bytes.empty() && WriteAll(bytes.data(), static_cast<DWORD>(bytes.size()));
}

bool CFormPrinter::WriteJobTrailer(CJclMakerBase& maker)
{
    std::string bytes;
    maker.WriteJobEnd(bytes);
    return !bytes.empty() && WriteAll(bytes.data(), static_cast<DWORD>(bytes.size()));
}

bool CFormPrinter::WriteFormBody(CKvFormFile& file)
{
    // The test runs again because it also analyses the file, and the kind and body offsets used
    // below come from that analysis. It also ensures that the body start fits the signed LONG the
    // seek takes.
    if (!IsRegistrableForm(file)) return false;
    const DWORD end = file.Kind() == CKvFormFile::kKindOwnJobEnd ? file.FileSize() : file.BodyEnd();
    if (file.Seek(static_cast<LONG>(file.BodyStart()), FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
    BYTE chunk[kFormBodyChunk];
    // A body of 1200 bytes goes out as 512, 512 and 176. The inner loop gathers short reads until
    // the chunk is full, and a read of 0 before that means the file ended early or failed.
    for (DWORD left = end - file.BodyStart(); left > 0;) {
        const DWORD want = left < kFormBodyChunk ? left : kFormBodyChunk;
        DWORD got = 0;
        while (got < want) {
            const DWORD read = file.Read(chunk + got, want - got);
            if (read == 0) return false;
            got += read;
        }
        if (!WriteAll(chunk, want)) return false;
        left -= want;
    }
    return true;
}

// --- The messages and tests

int CCstMessage_Completed::Show(const std::u16string& fileName)
{
    CMessage message(GetDataMgr(), GetStringDllName(), GetOwnerWindow(), kMessageStyleOkCancel);
    message.LoadCaption(kFormRegisteredCaption);
    message.AddText(kFormRegisteredText, {fileName});
    return message.Show();
}

bool IsRegistrableForm(CKvFormFile& file)
{
    // Analyze comes first because the offsets mean nothing before it has succeeded.
    return file.Analyze() && file.BodyEnd() > file.BodyStart() &&
           file.BodyStart() <= static_cast<DWORD>(0x7FFFFFFF);
}

bool IsDocumentMonitorEnabled(IDeviceModelMgr& model)
{
    std::string use;
    // Any readable value but "Off" will do here, whereas StartDocumentMonitorJob insists on "On".
    // The client is opened last, merely as a probe, and closed at once.
    if (!IsDeviceKeywordTrue(model, "CapSupport_DOCMON") || model.GetOptionA("UseDocumentMonitor", use) != S_OK ||
        use == "Off")
        return false;
    HANDLE handle = OpenDocMon(0);
    if (handle == nullptr) return false;
    CloseDocMon(handle);
    return true;
}

}  // namespace Kvpf
