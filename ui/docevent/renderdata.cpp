// The job data of a document: the job-information record and the OEM data
// gathered into one job-data block, and the route by which the block
// reaches the rendering plug-in ('FPDj' on the application's context, the
// hand-over file, or the separate job-information job).
#include <memory>

#include "docevent/doceventobject.h"
#include "docevent/jobinfojob.h"
#include "docevent/rendersenddata.h"
#include "jobdatablock.h"
#include "routines/featurestorage.h"
#include "spooler/printercontext.h"
#include "support/levellog.h"

namespace Kvpf {

namespace {

constexpr const char* kFunction = "SendJobData";

}  // namespace

int CDocEvent::SendRenderData()
{
    CRenderSendData data;
    AddJobInfoRecord(data);
    AddOemData(data);
    if (GenerateFaxCoverSheet(data) == kEventFailure) return kEventFailure;
    return SendJobData(data);
}

int CDocEvent::AddJobInfoRecord(CRenderSendData& data)
{
    const std::size_t size = JobInfoSerializedSize(jobInfo_);
    if (size == 0) return kEventSuccess;
    std::vector<BYTE> buffer(size);
    const std::size_t written = JobInfoSerialize(jobInfo_, buffer.data(), buffer.size());
    if (written != 0) data.Write(kJobDataTagJobInfo, static_cast<DWORD>(written), buffer.data());
    return kEventSuccess;
}

int CDocEvent::AddOemData(CRenderSendData& data)
{
    std::vector<BYTE> bytes;
    if (!BuildOemData(bytes)) return kEventFailure;
    data.Write(kJobDataTagOemData, static_cast<DWORD>(bytes.size()), bytes.data());
    return kEventSuccess;
}

bool CDocEvent::BuildOemData(std::vector<BYTE>& bytes)
{
    bytes.clear();
    std::vector<std::string> features;
    jobDeviceModel_.EnumFeaturesToVector(features);
    for (const std::string& feature : features) {
        // The devmode carries its own values; these are kept elsewhere.
        const FeatureStorage storage = jobDeviceModel_.Context().Storage(feature);
        if (!storage.BesideDevmode() && !storage.IsDeviceOption()) continue;
        std::string option;
        if (jobDeviceModel_.GetOptionA(feature, option) != S_OK) continue;
        bytes.insert(bytes.end(), feature.begin(), feature.end());
        bytes.push_back(0);
        bytes.insert(bytes.end(), option.begin(), option.end());
        bytes.push_back(0);
    }
    if (bytes.empty()) return false;
    bytes.push_back(0);
    return true;
}

int CDocEvent::SendJobData(CRenderSendData& data)
{
    DWORD size = 0;
    const BYTE* block = nullptr;
    if (data.Read(&size, &block) == 0) return kEventSuccess;

    bool sent = false;
    const bool handOverFirst = IsInPrintHost32() && jobDataMode_ == kJobDataLater;
    if (!handOverFirst) {
        const int answer = SendEscape(kEscapeSendJobData, block, size, nullptr, 0);
        sent = answer > 0;
        if (!sent)
            Kvps::DebugLogPrintf(Kvps::kLogError, __FILE__, __LINE__, kFunction, "'FPDj' answered %d", answer);
    }
    if (!sent) {
        sent = CanWriteHandOverFile() && WriteHandOverFile(size, block);
        if (!sent)
            Kvps::DebugLogPrintf(Kvps::kLogError, __FILE__, __LINE__, kFunction, "no hand-over file for job %u",
                                 static_cast<unsigned>(jobId_));
    }
    if (!sent) {
        const JobInfoJobRequest request{printer_, driverKind_, jobId_, context_.get(), &devmodeCopy_};
        sent = SendJobInfoJob(request, size, block) == S_OK;
        if (!sent)
            Kvps::DebugLogPrintf(Kvps::kLogError, __FILE__, __LINE__, kFunction,
                                 "the job-information job for job %u failed", static_cast<unsigned>(jobId_));
    }
    if (sent) return kEventSuccess;
    // A held or secure job must not print as a plain one without its data.
    std::string type;
    if (jobDeviceModel_.GetOptionA("JobType", type) == S_OK && type != "NormalPrint") return kEventFailure;
    return kEventSuccess;
}

}  // namespace Kvpf
