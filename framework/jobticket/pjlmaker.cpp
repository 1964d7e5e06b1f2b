/*
 * Builds the job-control text around a job by running generator objects one after another and
 * appending what each returns to the caller's string. The order of the text lives in two tables of
 * factory functions, and pdlKind chooses the table. Generators share only the device model manager
 * and the job record; each is created for one call and destroyed after it. The constructor fills
 * pdlKind, and both write operations read the public fields afresh, so a caller changes those
 * fields after construction and leaves them alone between header and trailer.
 */
#include "pjlmaker.h"

#include <memory>

#include "pjlattrs.h"

namespace Kvpf {
namespace {

using GeneratorMaker = std::unique_ptr<CPjlAttr> (*)(IDeviceModelMgr&, JobInfoRecord&);

// Gives every generator type a plain function of one signature, so the constexpr tables can hold
// function pointers and no generator exists until its turn comes.
template <typename Generator>
std::unique_ptr<CPjlAttr> Make(IDeviceModelMgr& manager, JobInfoRecord& record)
{
    return std::make_unique<Generator>(manager, record);
}

// The attributes of PostScript jobs, in the order the device reads them.
constexpr GeneratorMaker kPostScriptList[] = {
    Make<PjlAttrWriteJobId>,
    Make<PjlAttrWriteExtraJobAttr>,
    Make<PjlAttrWriteHostName>,
    Make<PjlAttrWritePagesPerSheet>,
    Make<PjlAttrWriteJobOwnerIfAccounting>,
    Make<PjlAttrWriteJobOwnerPasswordIfAccounting>,
    Make<PjlAttrWriteDefaultAccountId>,
    Make<PjlAttrWriteAccount>,
    Make<PjlAttrWriteDocumentTitle>,
    Make<PjlAttrWriteHoldType>,
    Make<PjlAttrWriteUserNameIfHeld>,
    Make<PjlAttrWriteDocumentName>,
    Make<PjlAttrWriteBannerSheet>,
    Make<PjlAttrWriteJcrq>,
    Make<PjlAttrWriteTabShift>,
    Make<PjlAttrWriteFaxSettings>,
    Make<PjlAttrWriteLoginUserName>,
    Make<PjlAttrWriteJobOffset>,
    Make<PjlAttrWriteCollateSets>,
    Make<PjlAttrWriteBookletTrim>,
    Make<PjlAttrWriteSquareFold>,
};

// The attributes of PCL XL and PLW jobs, in the order the device reads them;
// two of them only for PLW jobs.
struct PclListRow {
    GeneratorMaker make;
    // True keeps the row out of PCL XL jobs; such a row runs for PLW alone.
    bool plwOnly;
};

// Row order is output order, so moving a row moves its lines in the header. Some generators, such
// as PjlAttrWriteJobId, stand in kPostScriptList as well, and a change to one of those reaches
// every kind of job.
constexpr PclListRow kPclList[] = {
    {Make<PjlAttrWriteLoginUserName>, false},
    {Make<PjlAttrWriteTrayChange>, false},
    {Make<PjlAttrWriteDuplex>, false},
    {Make<PjlAttrWriteSubstituteTray>, false},
    {Make<PjlAttrWriteBypassPaperType>, false},
    {Make<PjlAttrWritePaperType>, false},
    {Make<PjlAttrWriteHoldType>, false},
    {Make<PjlAttrWriteUserNameIfHeld>, false},
    {Make<PjlAttrWriteDocumentName>, false},
    {Make<PjlAttrWriteRenderMode>, false},
    {Make<PjlAttrWriteTonerSave>, false},
    {Make<PjlAttrWriteImageEnhancement>, false},
    {Make<PjlAttrWriteColorBalance>, false},
    {Make<PjlAttrWriteBitmapSmoothing>, false},
    {Make<PjlAttrWriteTrapping>, false},
    {Make<PjlAttrWriteImageExtend>, false},
    {Make<PjlAttrWriteJobId>, false},
    {Make<PjlAttrWriteJobOwnerPasswordIfAccounting>, false},
    {Make<PjlAttrWriteDefaultAccountId>, false},
    {Make<PjlAttrWriteAccount>, false},
    {Make<PjlAttrWriteDocumentTitle>, false},
    {Make<PjlAttrWriteMtfCorrection>, false},
    {Make<PjlAttrWriteTextSmoothing>, false},
    {Make<PjlAttrWriteLineSmoothing>, false},
    {Make<PjlAttrWriteSkipBlankPages>, false},
    {Make<PjlAttrWriteBannerSheet>, false},
    {Make<PjlAttrWriteJcrq>, false},
    {Make<PjlAttrWriteBookletType>, false},
    {Make<PjlAttrWritePagesPerSheet>, false},
    {Make<PjlAttrWriteExtraJobAttr>, false},
    {Make<PjlAttrWriteFaxSettings>, false},
    {Make<PjlAttrWriteJobOwnerIfAccounting>, false},
    {Make<PjlAttrWriteHostName>, false},
    {Make<PjlAttrWriteSeparators>, false},
    {Make<PjlAttrWriteBarcodeMode>, false},
    {Make<PjlAttrWriteOutputBin>, false},
    {Make<PjlAttrWriteFinisher>, false},
    {Make<PjlAttrWriteStaple>, false},
    {Make<PjlAttrWritePunchPosition>, false},
    {Make<PjlAttrWritePunchHoleCount>, false},
    {Make<PjlAttrWriteFoldType>, false},
    {Make<PjlAttrWriteCopies>, false},
    {Make<PjlAttrWriteBookletBinding>, false},
    {Make<PjlAttrWriteBooklet>, false},
    {Make<PjlAttrWriteBookletDivision>, false},
    {Make<PjlAttrWriteBookletTrim>, false},
    {Make<PjlAttrWriteSquareFold>, false},
    {Make<PjlAttrWriteJobOffset>, false},
    {Make<PjlAttrWriteInputTray>, false},
    {Make<PjlAttrWriteSlipSheet>, false},
    {Make<PjlAttrWritePaperDirection>, false},
    {Make<PjlAttrWriteResolution>, false},
    {Make<PjlAttrWritePrintAsGray>, true},
    {Make<PjlAttrWriteEcoMode>, true},
    {Make<PjlAttrWriteScreens>, false},
    {Make<PjlAttrWriteColorConversion>, false},
    {Make<PjlAttrWriteGrayGuarantee>, false},
    {Make<PjlAttrWriteTabShift>, false},
    {Make<PjlAttrWriteCollateSets>, false},
    {Make<PjlAttrWriteTransparency>, false},
    {Make<PjlAttrWriteGradationCorrection>, false},
    {Make<PjlAttrWritePaperColor>, false},
};

}  // namespace

// The base operations add no text and still report success, so a derived maker may override just
// one of them.
bool CJclMakerBase::WriteAttributes(std::string&)
{
    return true;
}

bool CJclMakerBase::WriteJobEnd(std::string&)
{
    return true;
}

CPJLMaker::CPJLMaker(CDeviceModelMgr& manager, JobInfoRecord& record) : manager_(manager), record_(record)
{
    // Read once, after manager_ is bound. A later change of the setting does not reach this object
    // unless the caller sets pdlKind.
    pdlKind = ReadPdlKind();
}

PdlKind CPJLMaker::ReadPdlKind()
{
    std::string kind;
    // Any result other than S_OK counts as unread. The comparisons below are case-sensitive, so
    // "pcl" ends up as PostScript too.
    if (manager_.GetOptionA("PDLKind", kind) != S_OK) return kPdlPostScript;
    if (kind == "PCL") return kPdlPclXl;
    if (kind == "PLW") return kPdlPlw;
    return kPdlPostScript;
}

bool CPJLMaker::WriteAttributes(std::string& out)
{
    // Success with the caller's text untouched; no generator is even created.
    if (outputMode == kJclNoOutput) return true;
    // A generator that asks whether the constraints let a setting count asks
    // for the settings now, one feature at a time (PjlAttrIsOptionSelectable):
    // the header reads only the arrays of the features it writes.
    auto run = [&](GeneratorMaker make) {
        // A fresh generator per call, so no state passes from one line to the next.
        std::unique_ptr<CPjlAttr> generator = make(manager_, record_);
        out += generator->MakeStringWithLineEnd(outputMode, pdlKind);
    };
    // The exit sequence has to come first: it makes the printer leave whatever language it was in
    // and read the following lines as PJL.
    run(Make<PjlAttrWriteUel>);
    // PLW jobs share the attribute table with PCL XL but do not get these two comment lines.
    if (pdlKind == kPdlPclXl) {
        run(Make<PjlAttrWriteDateTime>);
        run(Make<PjlAttrWriteDocumentNameComment>);
    }
    run(Make<PjlAttrWriteJobMode>);
    if (pdlKind == kPdlPostScript) {
        // MakeString receives the output mode only; the PDL kind and the booklet value go just to
        // the generators of the other branch.
        for (GeneratorMaker make : kPostScriptList) out += make(manager_, record_)->MakeString(outputMode);
    } else {
        for (const PclListRow& row : kPclList) {
            if (row.plwOnly && pdlKind != kPdlPlw) continue;
            // bookletTypeValue is passed on as it stands, and is null unless the caller has set
            // it.
            out += row.make(manager_, record_)->MakeStringWithData(outputMode, pdlKind, bookletTypeValue);
        }
    }
    // Must stay last: after the language switch the printer takes the bytes that follow as page
    // description, so an attribute line placed later would not be read as PJL.
    run(Make<PjlAttrWriteEnterLanguage>);
    return true;
}

bool CPJLMaker::WriteJobEnd(std::string& out)
{
    if (outputMode == kJclNoOutput) return true;
    // The exit sequence ends the page-description language; without it before the end-of-job line,
    // that line would be taken as page data.
    out += Make<PjlAttrWriteUel>(manager_, record_)->MakeStringWithLineEnd(outputMode, pdlKind);
    out += Make<PjlAttrWriteEoj>(manager_, record_)->MakeStringWithLineEnd(outputMode, pdlKind);
    return true;
}

}  // namespace Kvpf
