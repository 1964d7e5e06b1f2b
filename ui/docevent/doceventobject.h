// The document-event object: one per printer handle of a printer device
// context, from DOCUMENTEVENT_CREATEDCPRE to DOCUMENTEVENT_DELETEDC. It keeps
// a private copy of the job's devmode, binds its own device model (the job
// device model, through which every print-time setting is read and written)
// to that copy, the printer and the core driver, and handles the events the
// dispatcher (docevent.h) routes to it.
//
// With the PostScript core driver (CDocEventPS) the rendering side is our
// own rendering plug-in, reached by private escapes on the application's
// device context; with the Unidrv core driver (CDocEventPCLPLW) the renderer
// is another program's, and its escapes are handled there.
//
// Error style: event operations answer the spooler's event results (1
// success, 0 not handled, -1 failure; -1 at start of document or start of
// document post fails the application's job); inside, Booleans.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ddm/ddmsession.h"
#include "docevent/accountpromptrun.h"
#include "docevent/pcljobcontext.h"
#include "docevent/faxcoversheet.h"
#include "devicemodelmgr.h"
#include "jobinforecord.h"
#include "privatedevmode.h"
#include "win/devmode.h"
#include "win/gdi.h"
#include "win/types.h"

struct IUnknown;

namespace Kvpf {

class CDeviceDescription_PlugIn;
class CJobCheckContext;
class CRenderSendData;

// The driver kinds of a dispatch: 1 the PostScript core published its
// helper, 3 the Unidrv core (2 is treated like 3), 4 refused at once.
inline constexpr int kDriverKindPostScript = 1;
inline constexpr int kDriverKindUnidrvOld = 2;
inline constexpr int kDriverKindUnidrv = 3;
inline constexpr int kDriverKindNone = 4;

// The event results.
inline constexpr int kEventSuccess = 1;
inline constexpr int kEventUnsupported = 0;
inline constexpr int kEventFailure = -1;

// The private escapes to the rendering plug-in; a four-character code has its
// first character in the most significant byte.
inline constexpr DWORD kEscapeAnnounceDocument = 0x4650446C;  // 'FPDl'
inline constexpr DWORD kEscapeRenderQuery = 0x4650446D;       // 'FPDm'
inline constexpr DWORD kEscapeSendJobData = 0x4650446A;       // 'FPDj'
inline constexpr DWORD kEscapeHandOverName = 0x4650446E;      // 'FPDn'
inline constexpr DWORD kEscapeFormJob = 0x502B;

// 'FPDm' requests.
inline constexpr DWORD kRenderQueryJobDataMode = 2;
inline constexpr DWORD kRenderQueryDevmodeUnidrv = 3;
inline constexpr DWORD kRenderQueryDevmodePostScript = 4;
inline constexpr DWORD kRenderQuerySettings = 5;
inline constexpr DWORD kRenderQueryStartDocSeen = 6;

// Where the job data goes (JobDataMode).
enum JobDataMode : BYTE {
    kJobDataNone = 0,       // no start of document yet
    kJobDataAnnounced = 1,  // announced to the rendering plug-in
    kJobDataBegun = 2,      // the rendering plug-in of this context began the document
    kJobDataLater = 3,      // the document is rendered later, or was begun before we saw it
};

// A devmode smaller than this is no answer to the devmode query.
inline constexpr std::int32_t kMinimumRenderDevmode = 220;

class CDocEvent {
public:
    CDocEvent(HANDLE printer, int driverKind);
    CDocEvent(const CDocEvent&) = delete;
    CDocEvent& operator=(const CDocEvent&) = delete;
    virtual ~CDocEvent();

    virtual int HandleDocumentEvent(int event, HDC dc, ULONG inputSize, void* input, ULONG outputSize, void* output,
                                    IUnknown* coreHelper);
    virtual int OnCreateDCPre(ULONG inputSize, void* input, ULONG outputSize, void* output);
    virtual int OnCreateDCPost(ULONG, void*, ULONG, void*) { return kEventSuccess; }
    virtual int OnResetDCPre(ULONG, void*, ULONG, void*) { return kEventUnsupported; }
    virtual int OnResetDCPost(ULONG inputSize, void* input, ULONG outputSize, void* output);
    virtual int OnStartDoc(ULONG inputSize, void* input, ULONG outputSize, void* output);
    virtual int OnStartDocPost(ULONG inputSize, void* input, ULONG outputSize, void* output);
    virtual int OnStartPage(ULONG, void*, ULONG, void*) { return kEventUnsupported; }
    virtual int OnEndPage(ULONG inputSize, void* input, ULONG outputSize, void* output);
    virtual int OnEscape(ULONG inputSize, void* input, ULONG outputSize, void* output);
    virtual int OnAbortDoc(ULONG, void*, ULONG, void*) { return kEventUnsupported; }
    virtual int OnEndDoc(ULONG, void*, ULONG, void*) { return kEventUnsupported; }
    virtual int OnEndDocPost(ULONG, void*, ULONG, void*) { return kEventUnsupported; }
    virtual int OnDeleteDC(ULONG, void*, ULONG, void*) { return kEventUnsupported; }
    // The OEM part inside the devmode copy, or none; and the size of the core
    // driver's private part that the devmode states.
    virtual void LocateOemDevmode() = 0;
    virtual WORD GetCoreDevmodeSize(const DEVMODEW* devmode) = 0;
    virtual int SendRenderData();
    virtual DWORD GetDevmodeRequestCode() = 0;
    virtual int AddOemData(CRenderSendData& data);
    virtual int AddJobInfoRecord(CRenderSendData& data);
    virtual bool BuildOemData(std::vector<BYTE>& bytes);
    virtual int GenerateFaxCoverSheet(CRenderSendData& data);
    virtual int SendJobData(CRenderSendData& data);
    virtual int RunStartDocPrompts();
    // The fax library's prompt for a "Fax" job (faxprompt.cpp): its answer
    // in the job information, the cover sheet it describes kept; false when
    // the user did not confirm or the library cannot be used.
    virtual bool RunFaxPrompt(CJobCheckContext& context);
    // The job's one-time fax file ("FileNameOneTime") as the job-control
    // text instead of the fax prompt: true when it was taken. False when
    // there is none to take; `refused` is then set when the name points
    // outside the user's fax folder (a message was shown; the job fails).
    bool ReadOneTimeFaxFile(CJobCheckContext& context, bool& refused);

    // 1, or -1 when the job device model cannot be initialised.
    int BindDeviceModel();
    // The size of the copy kept (0 for no devmode); `size` bounds what is
    // read from `devmode` (0: the devmode's own sizes are trusted, as for
    // the application's devmode that the spooler checked).
    DWORD StoreDevmodeCopy(const DEVMODEW* devmode, bool skipLocate, DWORD size = 0);
    void QueryRenderDevmode(bool skipLocate);
    void QueryRenderSettings();
    bool IsInPrintHost32();

    // The start-of-document checks (jobchecks.cpp). The job type the device
    // gets goes to field 17 of the job information; the checks read it there.
    virtual void RecordJobType();
    // False when "JobType" cannot be read. A type forced by the
    // pre-configuration or locked by the customisation is fixed; another is
    // "NormalPrint" when the device lacks an option it needs.
    bool ResolveJobType(std::string& jobType);
    // Mailbox, form and account settings the device would refuse: message
    // and -1.
    virtual int CheckJobSettings();
    bool CheckSecurePrintSettings(CJobCheckContext& context);
    bool NeedsUserDetailsPrompt();
    bool IsBillingPasswordTooShort();
    int GetMinPasscodeDigits();
    // The account-prompt component's questions for this job, the answers
    // kept in the prompted-account area; false when the job must fail.
    virtual bool RunAccountPromptForJob(CJobCheckContext& context);
    // The job completion after the start of document (jobcompletion.cpp).
    // A form job on a shared network printer: message 44 and escape 0x502B
    // (PostScript), message 104 and a refusal (PCL); false refuses the job.
    virtual bool CheckFormJob();
    // The prompted account details, the destination text, the job id and
    // the collected names in the job information.
    virtual void CompleteJobInformation(DWORD jobId);
    // The destination text (field 11) of the job type: mailbox, form name,
    // or the output method or bin.
    virtual bool SetJobDestinationText();
    // Announces the job to the document-monitor client when the description
    // allows it, the client is installed and "UseDocumentMonitor" is "On".
    virtual void StartDocumentMonitorJob();
    bool IsDocumentMonitorWanted();
    // Opens "SpecifyURL" + "?kvid=" + the job's user name in hexadecimal
    // UTF-8 with the shell; only an http or https address is opened.
    virtual bool LaunchAccountWebPage();
    // A "Form" job rendered later on a printer both shared and networked.
    virtual bool IsFormJobOnSharedPrinter();

    // The hand-over file and the separate job-information job.
    bool CanWriteHandOverFile();
    bool WriteHandOverFile(DWORD size, const BYTE* block);

    // "DocEventCreateJobType" of the job device model; false when it cannot
    // be read.
    bool ReadCreateJobType(std::int32_t& type);
    // The private escape on the application's device context.
    int SendEscape(DWORD code, const void* input, DWORD inputSize, void* output, DWORD outputSize);

    HANDLE Printer() const { return printer_; }
    HDC Dc() const { return dc_; }
    int DriverKind() const { return driverKind_; }
    JobDataMode Mode() const { return jobDataMode_; }
    DWORD JobId() const { return jobId_; }
    const std::vector<BYTE>& DevmodeCopy() const { return devmodeCopy_; }
    OemPrivateDevmode* OemPart() const { return oemPart_; }
    CDeviceModelMgr& JobDeviceModel() { return jobDeviceModel_; }
    bool InDocument() const { return inDocument_; }
    bool StartDocPostDone() const { return startDocPostDone_; }

    // Taken at creation, released at destruction (null when the module's
    // file name could not be had).
    HMODULE moduleReference_ = nullptr;

protected:
    // The OEM part at dmSize + core size when its header lies inside the copy
    // and carries the plug-in's signature.
    void LocateOemPartAfterCore(WORD coreSize);
    WORD ReadCoreSize(const DEVMODEW* devmode, DWORD sizeOffset) const;

    OemPrivateDevmode* oemPart_ = nullptr;
    std::vector<BYTE> devmodeCopy_;
    HANDLE printer_;
    HDC dc_ = nullptr;
    // The printer's context, bound once by the first event; the job's
    // settings model answers from it.
    std::unique_ptr<CPrinterContext> context_;
    CDeviceDescription_PlugIn* description_ = nullptr;
    CDeviceModelMgr jobDeviceModel_;
    IUnknown* coreHelper_ = nullptr;
    bool startDocPostDone_ = false;
    bool inDocument_ = false;
    bool devmodeToReread_ = false;
    bool jobTypeFixed_ = false;
    // A held job type (secure, sample, mailbox) that the device's options
    // turned into "NormalPrint"; empty when none was.
    std::string downgradedJobType_;
    JobDataMode jobDataMode_ = kJobDataNone;
    BYTE printHostCache_ = 0;  // 0 not asked, 1 not in the print host, 2 in it
    int driverKind_;
    JobInfoRecord jobInfo_;
    // The account prompt's answers, filled at start of document.
    PromptedAccountArea promptedAccount_{};
    bool accountPromptUsed_ = false;
    FaxCoverSheetHolder faxCoverSheet_;
    DWORD jobId_ = 0;
    bool boundOnce_ = false;
    bool settingsReceived_ = false;
    PasswordKey passwordKey_;
    // The device-data-model session of an application's escapes; opened by
    // the first well-formed open request.
    std::unique_ptr<CDdmSession> ddmSession_;
};

class CDocEventPS : public CDocEvent {
public:
    explicit CDocEventPS(HANDLE printer) : CDocEvent(printer, kDriverKindPostScript) {}

    int OnStartPage(ULONG inputSize, void* input, ULONG outputSize, void* output) override;
    void LocateOemDevmode() override;
    WORD GetCoreDevmodeSize(const DEVMODEW* devmode) override;
    DWORD GetDevmodeRequestCode() override { return kRenderQueryDevmodePostScript; }

    // The watermark texts of the page, sent to the rendering plug-in with
    // 'FPDo' (watermark/print/wmjobgen.h).
    virtual void GenerateWatermarkTexts();

    std::uint16_t PageCounter() const { return pageCounter_; }

private:
    std::uint16_t pageCounter_ = 0;
    std::unique_ptr<BYTE[]> watermarkEscapes_;
};

// The object under the Unidrv core driver: its renderer is another
// program's, reached by the escapes of docevent/pcljobcontext.h. It adds the
// header/footer record and the renderer's job answer to the job data, and
// draws the watermark and header/footer on the application's context where
// the renderer asks for them (overlaypages.cpp).
class CDocEventPCLPLW : public CDocEvent {
public:
    static constexpr std::size_t kPclJobRecordSize = 12;
    static constexpr std::size_t kOverlayRequestSize = 44;

    explicit CDocEventPCLPLW(HANDLE printer);
    ~CDocEventPCLPLW() override;

    int OnResetDCPost(ULONG inputSize, void* input, ULONG outputSize, void* output) override;
    int OnStartDoc(ULONG inputSize, void* input, ULONG outputSize, void* output) override;
    int OnStartDocPost(ULONG inputSize, void* input, ULONG outputSize, void* output) override;
    int OnEndPage(ULONG inputSize, void* input, ULONG outputSize, void* output) override;
    int OnEndDoc(ULONG inputSize, void* input, ULONG outputSize, void* output) override;
    void LocateOemDevmode() override;
    WORD GetCoreDevmodeSize(const DEVMODEW* devmode) override;
    int SendRenderData() override;
    DWORD GetDevmodeRequestCode() override { return kRenderQueryDevmodeUnidrv; }

    // What the renderer asks drawn in the pass (0 at the end of a page, 1 at
    // the end of the document): -1 without a device context, else 1 or the
    // last painter's result (1, 255 for a failed watermark, the header/footer
    // painter's own answer).
    int GenerateOverlayPages(std::int32_t pass);
    // StartPage, then escape 0x5044 {1}; true when the escape went through.
    bool BeginOverlayPage();
    // EndPage, then escape 0x5044 {0}; true when the escape went through.
    bool EndOverlayPage();
    // The watermark between escapes 0x5003 {1} and {0}: 1 when drawn and
    // closed, else 255 (the closing escape is always sent).
    int DrawWatermark(const BYTE* request);

    // The security-marking link (pclplwmarking.cpp). CheckGlimsure: the job
    // cannot go on from the print host for 32-bit applications (a
    // header/footer, a watermark or marking asked for there); the start of
    // document post then shows the message and fails. ShowMessage: message
    // 111 owned by the active window. AddGlimsureData: the marking blocks
    // 0x2005 to 0x2007 when the product takes the settings; 1, or -1 when
    // the job asked for marking ("Glimsure" "On") and cannot have it.
    virtual bool CheckGlimsure();
    virtual void ShowMessage();
    virtual int AddGlimsureData(CRenderSendData& data);

    PclJobContext* JobContext() const { return pclJobContext_.get(); }
    const std::array<BYTE, kPclJobRecordSize>& PclJobRecord() const { return pclJobRecord_; }
    const std::vector<BYTE>& RendererMarkingData() const { return rendererMarkingData_; }

protected:
    // The job context, made when there is none, its references refreshed.
    PclJobContext& RefreshJobContext();

    std::unique_ptr<PclJobContext> pclJobContext_;
    std::array<BYTE, kPclJobRecordSize> pclJobRecord_{};
    std::vector<BYTE> rendererMarkingData_;
};

// Whether the address starts with "http://" or "https://" (any case).
bool IsWebAddress(const std::string& address);
// The address + "?kvid=" + the user name's UTF-8 bytes, each as two
// upper-case hexadecimal digits.
std::string AppendHexUserName(const std::string& address, const std::u16string& user);

}  // namespace Kvpf
