/*
 * Brackets the page setup of chosen pages with two PostScript fragments, one that empties
 * finalpage and one that brings it back. OnCommand drives it: at BEGINPAGESETUP CheckNewSheet
 * counts the page and sets patched_, and at ENDPAGESETUP that flag alone decides whether the
 * restore goes out. The counters advance with every BEGINPAGESETUP, so that command must come once
 * per page.
 */
#include "finalpage.h"

#include "devicemodelmgrps.h"

namespace Kvpf {
namespace {

constexpr const char kInsertBegin[] = "%-OEMPluginInsertBegin\r\n";
constexpr const char kInsertEnd[] = "%-OEMPluginInsertEnd\r\n";

// Runs finalpage once, then empties it. A writable dictionary keeps the old procedure under
// kvreplacedfinalpage; otherwise an empty finalpage in the current dictionary hides the original,
// and kvoverwritefinalpageflag tells the restore to undefine it.
constexpr const char kPatch[] =
    "/finalpage where\n{\ndup\nwcheck\n{\nfinalpage\ndup dup\n/finalpage get\n/kvreplacedfinalpage exch put\n"
    "/finalpage {} put\n}\n{\npop\ncurrentdict\nwcheck\n{\nfinalpage\ncurrentdict dup\n"
    "/kvoverwritefinalpageflag {} put\n/finalpage {} put\n}if\n}ifelse\n}if\n";

// The restore; a portable job also ends the page's save and opens a new one.
#define KV_RESTORE_BODY                                                                                       \
    "/kvoverwritefinalpageflag where\n{\ndup\n/kvoverwritefinalpageflag undef\n/finalpage undef\n}if\n"       \
    "/kvreplacedfinalpage where\n{\ndup dup\n/kvreplacedfinalpage get\n/finalpage exch put\n"                  \
    "/kvreplacedfinalpage undef\n}if\n"
constexpr const char kRestore[] = KV_RESTORE_BODY;
// The new pagesave is taken after the restore body, so going back to it later keeps the finalpage
// put back here.
constexpr const char kRestorePortability[] =
    "pagesave restore\n" KV_RESTORE_BODY "userdict begin /pagesave save def end mysetup concat colspRefresh\n";
#undef KV_RESTORE_BODY

}  // namespace

CFinalPageReplacer::~CFinalPageReplacer() = default;

const char* CFinalPageReplacer::PatchText()
{
    return kPatch;
}

const char* CFinalPageReplacer::RestoreText(bool portability)
{
    return portability ? kRestorePortability : kRestore;
}

HRESULT CFinalPageReplacer::OnCommand(DWORD index)
{
    if (index == PSINJECT_BEGINPAGESETUP) {
        CheckNewSheet();
        if (patched_) WritePatch();
    } else if (index == PSINJECT_ENDPAGESETUP) {
        if (patched_) WriteRestore();
        // Cleared so that another ENDPAGESETUP writes no second restore.
        patched_ = false;
    }
    return S_OK;
}

void CFinalPageReplacer::CheckNewSheet()
{
    patched_ = false;
    std::string inputSlot;
    if (accessor_ == nullptr || accessor_->GetOptionA("InputSlot", inputSlot) != S_OK) inputSlot.clear();

    // The count is read once, at the first page; an unreadable one becomes 0, which turns the
    // sheet check off for the job.
    if (pagesSoFar_ == 0) {
        std::int32_t perSheet = 0;
        if (accessor_ == nullptr || accessor_->GetOptionInt("%PagePerSheet", perSheet) != S_OK) perSheet = 0;
        pagesPerSheet_ = perSheet;
    } else if (pagesPerSheet_ > 1) {
        // With 4 pages per sheet, page 5 finds pagesOnSheet_ at 4 and starts a sheet; a changed
        // input slot at page 3 starts one there and moves the next to page 7.
        bool newSheet = inputSlot != previousInputSlot_ ||
                        pagesOnSheet_ == static_cast<std::uint32_t>(pagesPerSheet_);
        if (publicDevmode_ != nullptr) {
            const DEVMODEW& now = *publicDevmode_;
            newSheet = newSheet || now.dmPaperSize != previousDevmode_.dmPaperSize ||
                       now.dmPaperWidth != previousDevmode_.dmPaperWidth ||
                       now.dmPaperLength != previousDevmode_.dmPaperLength ||
                       now.dmDuplex != previousDevmode_.dmDuplex;
        }
        if (newSheet) {
            pagesOnSheet_ = 0;
            patched_ = true;
        }
    }

    ++pagesSoFar_;
    ++pagesOnSheet_;
    if (publicDevmode_ != nullptr) previousDevmode_ = *publicDevmode_;
    previousInputSlot_ = std::move(inputSlot);
}

void CFinalPageReplacer::WritePatch()
{
    WriteString(std::string(kInsertBegin) + kPatch + kInsertEnd);
}

void CFinalPageReplacer::WriteRestore()
{
    std::string format;
    const bool portability =
        accessor_ != nullptr && accessor_->GetOptionA("%OutputFormat", format) == S_OK && format == "Portability";
    WriteString(std::string(kInsertBegin) + RestoreText(portability) + kInsertEnd);
}

}  // namespace Kvpf
