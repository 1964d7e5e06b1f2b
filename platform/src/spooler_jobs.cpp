// Documents and jobs: a document written through a printer handle goes to
// the job's spool file; the job's row keeps its state, size and pages.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "filepath.h"
#include "spooler_internal.h"
#include "win/sysinfo.h"

namespace fs = std::filesystem;
using namespace platform::spooler;

namespace {

// Must name the same folder that machine::SpoolFilePath builds its paths in, because
// StartDocPrinterW creates this folder just before it opens a file there.
std::string SpoolFolder() { return machine::Root() + "/spool"; }

// Adds a row with zero size and page counts and returns its id, which serves as the job id and
// names the spool file. It works inside the caller's transaction and does not commit, so the row
// lasts only if the caller commits.
std::int64_t InsertJob(Transaction& tx, std::int64_t printer, const std::u16string& document,
                       const std::u16string& user, const std::u16string& datatype, DWORD status, DWORD priority)
{
    auto st = tx.Prepare(
        "INSERT INTO jobs(printer, document, user_name, machine_name, datatype, status, priority, submitted, "
        "size, total_pages, pages_printed) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0, 0, 0)");
    st.Bind(1, printer)
        .Bind(2, Utf8(document))
        .Bind(3, Utf8(user))
        .Bind(4, Utf8(u"\\\\" + ComputerName()))
        .Bind(5, Utf8(datatype))
        .Bind(6, static_cast<std::int64_t>(status))
        .Bind(7, static_cast<std::int64_t>(priority))
        .Bind(8, machinedb::NowFileTime())
        .Run();
    return tx.LastInsertId();
}

}  // namespace

namespace platform::spooler {

DWORD SpoolFileRemovalError(std::int64_t job)
{
    const std::string path = machine::SpoolFilePath(static_cast<DWORD>(job));
    // A fault code taken here replaces the unlink altogether, so the file stays on disk just as it
    // would after a real failure.
    DWORD error = machine::TakeFault("RemoveSpoolFile");
    // ENOENT counts as success because a job need not have a file: AddJob inserts a row without
    // creating one.
    if (error == 0 && ::unlink(path.c_str()) != 0 && errno != ENOENT) error = platform::ErrorFromErrno(errno, path);
    return error;
}

void RemoveSpoolFile(std::int64_t job)
{
    const DWORD error = SpoolFileRemovalError(job);
    if (error == 0) return;
    // The thrown text is fixed, so the path of the file is passed on through the error detail, set
    // under the same code.
    machine::SetErrorDetail(error, "the spool file " + machine::SpoolFilePath(static_cast<DWORD>(job)) +
                                       " cannot be removed");
    Throw(error, "the spool file cannot be removed");
}

// Ends the handle's open document (the caller holds docLock).
void FinishDocument(PrinterHandle& handle)
{
    if (!handle.doc) return;
    // The document leaves the handle before anything can fail, so even when this function throws,
    // the handle is free for the next StartDocPrinterW.
    Document doc = std::move(*handle.doc);
    handle.doc.reset();
    // Buffered bytes may reach the disk only now, so a write error can first show here.
    bool written = std::fflush(doc.file.get()) == 0;
    // fclose stands left of && so that the file is closed even after a failed flush. release()
    // gives up ownership first, otherwise the closer would close the same file a second time.
    written = std::fclose(doc.file.release()) == 0 && written;
    Transaction tx(Mode::Write);
    // ?4 is used twice: the pages counted on the handle become both the total and the printed
    // count.
    auto st = tx.Prepare(
        "UPDATE jobs SET status = ?2, size = ?3, total_pages = ?4, pages_printed = ?4 WHERE id = ?1");
    st.Bind(1, static_cast<std::int64_t>(doc.jobId))
        .Bind(2, static_cast<std::int64_t>(written ? JOB_STATUS_PRINTED : JOB_STATUS_ERROR))
        .Bind(3, static_cast<std::int64_t>(doc.size))
        .Bind(4, static_cast<std::int64_t>(doc.pages))
        .Run();
    tx.Commit();
    // Thrown only after the commit, so the job's row keeps JOB_STATUS_ERROR although the call
    // fails.
    if (!written) Throw(ERROR_WRITE_FAULT, "spool file could not be written");
}

}  // namespace platform::spooler

extern "C" {

// Opens a document in a fixed order: the job's row, the spool file named after the row's id, the
// commit, and last the document on the handle. Returns the job id, or 0 on failure.
DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo)
{
    return LastErrorCall("StartDocPrinterW", DWORD{0}, [&]() -> DWORD {
        auto handle = GetHandle(hPrinter);
        if (Level != 1) Throw(ERROR_INVALID_LEVEL, "document level");
        if (pDocInfo == nullptr) Throw(ERROR_INVALID_PARAMETER, "no document information");
        // Copied into a local structure because the caller passes a plain byte pointer, which need
        // not be aligned for DOC_INFO_1W.
        DOC_INFO_1W info{};
        std::memcpy(&info, pDocInfo, sizeof(info));
        // Held to the end of the call, so two threads on one handle cannot both find it free and
        // open a document.
        std::lock_guard<std::mutex> guard(handle->docLock);
        if (handle->doc) Throw(ERROR_INVALID_PRINTER_STATE, "a document is already open");
        std::error_code ec;
        fs::create_directories(SpoolFolder(), ec);
        if (ec) Throw(ERROR_CANTWRITE, "spool folder cannot be created");

        Transaction tx(Mode::Write);
        PrinterRow printer = HandlePrinter(tx, *handle);
        // The caller's datatype wins, then the printer's, then RAW. An empty string counts as not
        // given: with pDatatype "" and a printer row without a datatype, the job gets RAW.
        std::u16string datatype = info.pDatatype != nullptr && *info.pDatatype != 0 ? info.pDatatype
                                  : printer.datatype                              ? *printer.datatype
                                                                                  : u"RAW";
        std::int64_t id = InsertJob(tx, printer.id, info.pDocName != nullptr ? info.pDocName : u"",
                                    Wide(machine::Setting("user")), datatype, JOB_STATUS_SPOOLING,
                                    printer.defaultPriority);
        Document doc;
        doc.jobId = static_cast<DWORD>(id);
        std::string path = machine::SpoolFilePath(doc.jobId);
        // Mode "wb" empties a file left over under the same job id, so old output cannot end up in
        // the new document.
        doc.file.reset(std::fopen(path.c_str(), "wb"));
        // Leaves before the commit, so no job row is kept for a file that could not be created.
        if (!doc.file) Throw(ERROR_CANTWRITE, "spool file cannot be created");
        try {
            tx.Commit();
        } catch (...) {
            // The job was not committed, so its file must not stay behind. It is closed and then
            // removed; a failed removal only lands in ec, and the commit's own error is the one
            // passed on.
            doc.file.reset();
            fs::remove(path, ec);
            throw;
        }
        // The handle takes the document only after the commit, so an open document has a committed
        // job row behind it.
        handle->doc = std::move(doc);
        return static_cast<DWORD>(id);
    });
}

// Only checks that a document is open and changes nothing; pages are counted in EndPagePrinter.
BOOL WINAPI StartPagePrinter(HANDLE hPrinter)
{
    return LastErrorCall("StartPagePrinter", FALSE, [&]() -> BOOL {
        auto handle = GetHandle(hPrinter);
        std::lock_guard<std::mutex> guard(handle->docLock);
        if (!handle->doc) Throw(ERROR_SPL_NO_STARTDOC, "no document");
        return TRUE;
    });
}

BOOL WINAPI EndPagePrinter(HANDLE hPrinter)
{
    return LastErrorCall("EndPagePrinter", FALSE, [&]() -> BOOL {
        auto handle = GetHandle(hPrinter);
        std::lock_guard<std::mutex> guard(handle->docLock);
        if (!handle->doc) Throw(ERROR_SPL_NO_STARTDOC, "no document");
        // The count lives on the handle and reaches the job's row only in FinishDocument. After
        // three calls the finished job shows 3 total and 3 printed pages, while GetJobW shows 0
        // until then.
        ++handle->doc->pages;
        return TRUE;
    });
}

BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten)
{
    return LastErrorCall("WritePrinter", FALSE, [&]() -> BOOL {
        auto handle = GetHandle(hPrinter);
        // A null buffer is accepted only together with a byte count of zero.
        if (pcWritten == nullptr || (pBuf == nullptr && cbBuf != 0)) Throw(ERROR_INVALID_PARAMETER, "no buffer");
        *pcWritten = 0;
        std::lock_guard<std::mutex> guard(handle->docLock);
        if (!handle->doc) Throw(ERROR_SPL_NO_STARTDOC, "no document");
        DWORD taken = cbBuf;
        // This may change taken. The call then still returns TRUE, so a caller has to compare
        // *pcWritten with cbBuf to notice a short write.
        machine::TakeShortWrite("WritePrinter", cbBuf, taken);
        if (taken != 0 && std::fwrite(pBuf, 1, taken, handle->doc->file.get()) != taken)
            Throw(ERROR_WRITE_FAULT, "spool file write failed");
        // Reached only when fwrite took all the bytes; after a failure *pcWritten stays 0 and the
        // size does not grow. fwrite may just have filled the stream's buffer, so a full disk can
        // still surface later in FinishDocument.
        handle->doc->size += taken;
        *pcWritten = taken;
        return TRUE;
    });
}

BOOL WINAPI EndDocPrinter(HANDLE hPrinter)
{
    return LastErrorCall("EndDocPrinter", FALSE, [&]() -> BOOL {
        auto handle = GetHandle(hPrinter);
        std::lock_guard<std::mutex> guard(handle->docLock);
        if (!handle->doc) Throw(ERROR_SPL_NO_STARTDOC, "no document");
        // FinishDocument returns quietly when nothing is open, which is why the check above is
        // needed to report the missing document.
        FinishDocument(*handle);
        return TRUE;
    });
}

BOOL WINAPI AbortPrinter(HANDLE hPrinter)
{
    return LastErrorCall("AbortPrinter", FALSE, [&]() -> BOOL {
        auto handle = GetHandle(hPrinter);
        std::lock_guard<std::mutex> guard(handle->docLock);
        if (!handle->doc) Throw(ERROR_SPL_NO_STARTDOC, "no document");
        // Read before the reset below, which destroys the document holding the id.
        const std::int64_t job = handle->doc->jobId;
        handle->doc.reset();  // closes the spool file
        // The spool file goes first, and the job only once it is gone: a
        // file that cannot be removed keeps its job in the queue, marked in
        // error and being deleted, and the call fails naming the file.
        Transaction tx(Mode::Write);
        if (const DWORD error = SpoolFileRemovalError(job); error != 0) {
            tx.Prepare("UPDATE jobs SET status = ?2 WHERE id = ?1")
                .Bind(1, job)
                .Bind(2, static_cast<std::int64_t>(JOB_STATUS_ERROR | JOB_STATUS_DELETING))
                .Run();
            // Committed before the throw, since the exception would otherwise leave the new status
            // unsaved.
            tx.Commit();
            machine::SetErrorDetail(error, "the spool file " + machine::SpoolFilePath(static_cast<DWORD>(job)) +
                                               " cannot be removed: its job stays");
            Throw(error, "the spool file cannot be removed");
        }
        tx.Prepare("DELETE FROM jobs WHERE id = ?1").Bind(1, job).Run();
        tx.Commit();
        return TRUE;
    });
}

// Reads the printer and the job in one read transaction, closes it, and then packs the copies.
// When the buffer is missing or too small the call fails with ERROR_INSUFFICIENT_BUFFER, and
// *pcbNeeded holds the size to come back with.
BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded)
{
    return LastErrorCall("GetJobW", FALSE, [&]() -> BOOL {
        auto handle = GetHandle(hPrinter);
        if (Level != 1 && Level != 2) Throw(ERROR_INVALID_LEVEL, "job level");
        if (pcbNeeded == nullptr) Throw(ERROR_INVALID_PARAMETER, "no size");
        struct JobRow {
            std::u16string document, user, machineName, datatype;
            DWORD status = 0, priority = 0, position = 0, size = 0, totalPages = 0, pagesPrinted = 0;
            std::int64_t submitted = 0;
        } job;
        PrinterRow printer;
        {
            Transaction tx(Mode::Read);
            printer = HandlePrinter(tx, *handle);
            // The subquery gives the position by counting this printer's jobs with an id up to
            // this one: with jobs 4, 7 and 9, job 7 is at position 2, and at 1 once job 4 is
            // deleted. Matching the printer as well keeps a handle from reading another printer's
            // job.
            auto st = tx.Prepare(
                "SELECT document, user_name, machine_name, datatype, status, priority, size, total_pages, "
                "pages_printed, submitted, (SELECT count(*) FROM jobs j WHERE j.printer = jobs.printer AND j.id <= "
                "jobs.id) FROM jobs WHERE id = ?1 AND printer = ?2");
            st.Bind(1, static_cast<std::int64_t>(JobId)).Bind(2, printer.id);
            if (!st.Step()) Throw(ERROR_INVALID_PARAMETER, "unknown job");
            job.document = Wide(st.Text(0));
            job.user = Wide(st.Text(1));
            job.machineName = Wide(st.Text(2));
            job.datatype = Wide(st.Text(3));
            job.status = static_cast<DWORD>(st.Int(4));
            job.priority = static_cast<DWORD>(st.Int(5));
            // The row keeps a 64-bit size but the result has 32 bits. A job of 5 GiB is reported
            // as 0xFFFFFFFF; a bare cast would wrap it to 1 GiB.
            job.size = static_cast<DWORD>(std::min<std::int64_t>(st.Int(6), 0xFFFFFFFF));
            job.totalPages = static_cast<DWORD>(st.Int(7));
            job.pagesPrinted = static_cast<DWORD>(st.Int(8));
            job.submitted = st.Int(9);
            job.position = static_cast<DWORD>(st.Int(10));
        }
        SYSTEMTIME submitted{};
        // Splits the 64-bit time into its low and high halves: 0x01DA000012345678 becomes low
        // 0x12345678 and high 0x01DA0000.
        FILETIME ft{static_cast<DWORD>(static_cast<std::uint64_t>(job.submitted) & 0xFFFFFFFFu),
                    static_cast<DWORD>(static_cast<std::uint64_t>(job.submitted) >> 32)};
        FileTimeToSystemTime(&ft, &submitted);
        // Pack runs this twice, first to measure and then to write, so both runs must pack the
        // same strings in the same order. The record is put last because it needs the pointers
        // that Str returns; while measuring they are null and Put does nothing.
        auto fill = [&](Packer& p) {
            if (Level == 1) {
                JOB_INFO_1W info{};
                info.JobId = JobId;
                info.pPrinterName = p.Str(printer.name);
                info.pMachineName = p.Str(job.machineName);
                info.pUserName = p.Str(job.user);
                info.pDocument = p.Str(job.document);
                info.pDatatype = p.Str(job.datatype);
                info.Status = job.status;
                info.Priority = job.priority;
                info.Position = job.position;
                info.TotalPages = job.totalPages;
                info.PagesPrinted = job.pagesPrinted;
                info.Submitted = submitted;
                p.Put(0, info);
                return;
            }
            JOB_INFO_2W info{};
            info.JobId = JobId;
            info.pPrinterName = p.Str(printer.name);
            info.pMachineName = p.Str(job.machineName);
            info.pUserName = p.Str(job.user);
            info.pDocument = p.Str(job.document);
            // The job's row has no separate name to notify, so the user's name is packed a second
            // time.
            info.pNotifyName = p.Str(job.user);
            info.pDatatype = p.Str(job.datatype);
            info.pPrintProcessor = p.Str(printer.printProcessor);
            info.pParameters = p.Str(printer.parameters);
            info.pDriverName = p.Str(printer.driver);
            info.pDevMode = PackDevmode(p, printer.devmode);
            info.Status = job.status;
            info.Priority = job.priority;
            info.Position = job.position;
            // Start and until times are the printer's; the job's row holds none of its own.
            info.StartTime = printer.startTime;
            info.UntilTime = printer.untilTime;
            info.TotalPages = job.totalPages;
            info.Size = job.size;
            info.Submitted = submitted;
            info.PagesPrinted = job.pagesPrinted;
            p.Put(0, info);
        };
        return PackResult(Pack(Level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W), fill, pJob, cbBuf, pcbNeeded));
    });
}

// Accepts two forms: level 0 without data and with JOB_CONTROL_SENT_TO_PRINTER ends a spooled job,
// and level 1 without a command sets priority and document name. Another command at level 0 fails
// with ERROR_INVALID_LEVEL.
BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command)
{
    return LastErrorCall("SetJobW", FALSE, [&]() -> BOOL {
        auto handle = GetHandle(hPrinter);
        if (Level == 0 && pJob == nullptr && Command == JOB_CONTROL_SENT_TO_PRINTER) {
            // The job's output is written: a printer that does not keep
            // printed jobs loses the job and its spool file, as the spooler
            // drops a finished job; one that keeps them marks it complete.
            Transaction tx(Mode::Write);
            PrinterRow printer = HandlePrinter(tx, *handle);
            DWORD status = 0;
            {
                auto st = tx.Prepare("SELECT status FROM jobs WHERE id = ?1 AND printer = ?2");
                st.Bind(1, static_cast<std::int64_t>(JobId)).Bind(2, printer.id);
                if (!st.Step()) Throw(ERROR_INVALID_PARAMETER, "unknown job");
                status = static_cast<DWORD>(st.Int(0));
            }
            // FinishDocument sets this bit only after the file was flushed and closed without
            // error, so a job still spooling or one whose write failed is refused.
            if ((status & JOB_STATUS_PRINTED) == 0) Throw(ERROR_INVALID_PARAMETER, "the job is not spooled whole");
            const bool keep = (printer.attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS) != 0;
            if (keep) {
                // The new bit is added to the old status. JOB_STATUS_PRINTED stays set, so
                // repeating the command on a kept job succeeds again.
                tx.Prepare("UPDATE jobs SET status = ?2 WHERE id = ?1")
                    .Bind(1, static_cast<std::int64_t>(JobId))
                    .Bind(2, static_cast<std::int64_t>(status | JOB_STATUS_COMPLETE))
                    .Run();
            } else {
                // The spool file goes first, and the job's record only once
                // it is gone: a file that cannot be removed keeps its job in
                // the queue (the call fails, saying so), never a file no job
                // names.
                RemoveSpoolFile(static_cast<std::int64_t>(JobId));
                tx.Prepare("DELETE FROM jobs WHERE id = ?1").Bind(1, static_cast<std::int64_t>(JobId)).Run();
            }
            tx.Commit();
            return TRUE;
        }
        if (Level != 1) Throw(ERROR_INVALID_LEVEL, "job level");
        if (pJob == nullptr || Command != 0) Throw(ERROR_INVALID_PARAMETER, "no job information or a command");
        JOB_INFO_1W info{};
        std::memcpy(&info, pJob, sizeof(info));
        // The priority is written on every level 1 call, so a caller who only wants to rename the
        // document must still pass a valid one.
        if (info.Priority < MIN_PRIORITY || info.Priority > MAX_PRIORITY) Throw(ERROR_INVALID_PARAMETER, "priority");
        // Positions follow from the job ids, so a request to move a job is refused.
        if (info.Position != JOB_POSITION_UNSPECIFIED) Throw(ERROR_INVALID_PARAMETER, "position");
        Transaction tx(Mode::Write);
        PrinterRow printer = HandlePrinter(tx, *handle);
        auto st = tx.Prepare(
            "UPDATE jobs SET priority = ?3, document = coalesce(?4, document) WHERE id = ?1 AND printer = ?2");
        st.Bind(1, static_cast<std::int64_t>(JobId)).Bind(2, printer.id).Bind(3, static_cast<std::int64_t>(info.Priority));
        // Without a name ?4 stays unbound and counts as NULL, so coalesce keeps the stored name.
        // An empty but non-null name is bound and does replace it.
        if (info.pDocument != nullptr) st.Bind(4, Utf8(info.pDocument));
        st.Run();
        // No row changed means that the id is unknown or belongs to another printer.
        if (tx.Changes() == 0) Throw(ERROR_INVALID_PARAMETER, "unknown job");
        tx.Commit();
        return TRUE;
    });
}

}  // extern "C"

namespace machine {

// Queues a job by printer name, without a handle or a spool file. Its status is 0, so SetJobW's
// sent-to-printer command refuses it as not spooled whole. Returns the job id, or 0 on failure.
DWORD AddJob(const std::u16string& printer, const std::u16string& document, const std::u16string& user)
{
    return LastErrorCall(nullptr, DWORD{0}, [&]() -> DWORD {
        Transaction tx(Mode::Write);
        auto row = FindPrinterByName(tx, printer);
        if (!row) Throw(ERROR_INVALID_PRINTER_NAME, "unknown printer");
        std::int64_t id = InsertJob(tx, row->id, document, user, row->datatype.value_or(u"RAW"), 0,
                                    row->defaultPriority);
        tx.Commit();
        return static_cast<DWORD>(id);
    });
}

// Job 12 gives "<root>/spool/12.spl". The folder part must match SpoolFolder.
std::string SpoolFilePath(DWORD jobId) { return Root() + "/spool/" + std::to_string(jobId) + ".spl"; }

}  // namespace machine
