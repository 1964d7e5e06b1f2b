// Registering a form overlay: the form file's page data goes to the printer
// as a raw spooler job of job type "Form", between a job-control header and
// trailer made for it, so that the device keeps it as a form that later jobs
// name in "FormOverlayName".
//
//   CUICmd_RegisterForm    the user's registration of one file: the account
//                          check, the job information, the job.
//   CFormPrinter           the raw job's printer link; a job that was
//                          started and not ended is aborted when it goes.
//   CCstMessage_Completed  the message that the form was sent (OK, Cancel).
//
// Error style: 0 / -1 for the job (PrintForm), Booleans inside; nothing
// throws. A form that is refused shows its message and leaves no job.
#pragma once

#include <string>

#include "cstmessage.h"
#include "docevent/accountpromptrun.h"
#include "jobinforecord.h"
#include "pjlmaker.h"
#include "win/scoped.h"
#include "win/types.h"

#include "display/uicommand.h"

namespace Kvpf {

class CDeviceModelMgr;
class CKvFormFile;
class IDataMgr;

// Message texts of the registration.
inline constexpr DWORD kFormRegisteredCaption = 23084;
inline constexpr DWORD kFormRegisteredText = 23085;
inline constexpr DWORD kFormRefusedText = 23086;
// Bytes the form body is copied in.
inline constexpr DWORD kFormBodyChunk = 512;

class CUICmd_RegisterForm : public CUICommand {
public:
    CUICmd_RegisterForm(IDataMgr* dataMgr, HWND owner, const std::u16string& path);
    ~CUICmd_RegisterForm() override;

    // 1 when the form was sent, 0 otherwise.
    INT_PTR Execute() override;
    // False cancels the registration: the account prompt or the user-details
    // dialog that "AccountingSystem" asks for was declined.
    virtual bool CheckAccount(IDataMgr& dataMgr, HWND owner);
    // The job's facts for the header: account block, port and printer,
    // document name, job type "Form". False when the printer cannot be read.
    virtual bool FillJobInfo(JobInfoRecord& record, const std::u16string& fileName);

    JobInfoRecord& JobInfo() { return jobInfo_; }
    IDataMgr* GetDataMgr() const { return dataMgr_; }
    HWND Owner() const { return owner_; }
    bool AccountPromptRan() const { return accountPromptRan_; }

private:
    IDataMgr* dataMgr_;
    HWND owner_;
    std::u16string path_;
    bool accountPromptRan_ = false;
    JobInfoRecord jobInfo_;
    // The account prompt's answers.
    PromptedAccountArea accountAnswers_{};
};

class CFormPrinter {
public:
    CFormPrinter() = default;
    CFormPrinter(const CFormPrinter&) = delete;
    CFormPrinter& operator=(const CFormPrinter&) = delete;
    // Aborts a started job (AbortPrinter) and closes the printer.
    ~CFormPrinter();

    // 0 when header, body and (unless the file ends the job itself) trailer
    // were written and the job ended; -1 otherwise.
    int PrintForm(CUICmd_RegisterForm& command, CDeviceModelMgr& model, CKvFormFile& file);
    bool WriteJobHeader(CJclMakerBase& maker);
    bool WriteJobTrailer(CJclMakerBase& maker);
    // The body in chunks of kFormBodyChunk bytes; false for a file without
    // a body, a read that fails or a short write.
    bool WriteFormBody(CKvFormFile& file);

private:
    // Header, body, trailer and the job's end; 0 or -1.
    int SendForm(CDeviceModelMgr& model, JobInfoRecord& record, CKvFormFile& file);
    // One WritePrinter call that must write every byte.
    bool WriteAll(const void* bytes, DWORD count);

    win::ScopedPrinter printer_;
    bool started_ = false;
};

class CCstMessage_Completed : public CCstMessage {
public:
    using CCstMessage::CCstMessage;
    using CCstMessage::Show;
    // OK and Cancel with the information icon (0x41): caption 23084, text
    // 23085 with the file name.
    virtual int Show(const std::u16string& fileName);
};

// Whether the form file holds a body the device can take: a language line,
// a last universal exit within the end, the body between them not empty.
bool IsRegistrableForm(CKvFormFile& file);

// "*CapSupport_DOCMON:" True, "UseDocumentMonitor" readable and not "Off",
// and the document-monitor client opens.
bool IsDocumentMonitorEnabled(IDeviceModelMgr& model);

}  // namespace Kvpf
