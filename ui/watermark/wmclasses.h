// The watermark dialog and tabs that need a class of their own (their
// operations live in this folder); the display creator's rows pick them by
// layout name.
#pragma once

#include <cstdint>
#include <string>

#include "display/dspclasses.h"

namespace Kvpf {

// Sets "IsOpenWatermarkDialog" when made, and back to "False" when closed,
// so that the watermark features do not stay constrained as if it were open.
class CDlgEditWatermark : public CDspDlgWithOpenState {
public:
    CDlgEditWatermark(CSystemUIInfo* owner, IDataMgr* dataMgr, const std::string& name, BYTE canChange);
    // (Its operations live with the watermarks.) A new watermark starts
    // from the defaults; the preview shows the current paper.
    LRESULT OnInitDialog(CMsgInfo& msg) override;
    // Checks the name against the stores, clears what the type does not
    // use and stores the watermark as a user watermark.
    LRESULT OnOK(CMsgInfo& msg) override;
};

// The watermark pages reconcile the current watermark with the stores and
// refresh the preview settings each time they become active.
class CTabLayoutWatermark : public CDspTab {
public:
    using CDspTab::CDspTab;
    LRESULT OnSetActive(CMsgInfo& msg) override;
};

class CTabWatermarkForm : public CTabLayoutWatermark {
public:
    using CTabLayoutWatermark::CTabLayoutWatermark;
};

}  // namespace Kvpf
