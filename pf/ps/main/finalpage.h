// The final-page patch: a rendering function that, on an N-up job, empties
// the core driver's "finalpage" procedure during the page setup of the first
// page of every sheet after the first, and puts it back at the end of that
// page setup, so that the sheet the previous page began is not ejected early.
#pragma once

#include <string>

#include "renderingfunction.h"
#include "win/devmode.h"

namespace Kvpf {

class CFinalPageReplacer : public RenderingFunction {
public:
    CFinalPageReplacer() = default;
    ~CFinalPageReplacer() override;

    // BEGINPAGESETUP may write the patch, ENDPAGESETUP writes the restore
    // after a patch; every other index does nothing. Always S_OK.
    HRESULT OnCommand(DWORD index) override;

    // The texts written between the insert framing (lines end with "\n").
    static const char* PatchText();
    static const char* RestoreText(bool portability);

private:
    // Decides whether the page beginning now starts a new sheet.
    void CheckNewSheet();
    void WritePatch();
    void WriteRestore();

    DEVMODEW previousDevmode_{};
    std::string previousInputSlot_;
    std::uint32_t pagesSoFar_ = 0;
    std::uint32_t pagesOnSheet_ = 0;
    std::int32_t pagesPerSheet_ = 0;
    bool patched_ = false;
};

}  // namespace Kvpf
