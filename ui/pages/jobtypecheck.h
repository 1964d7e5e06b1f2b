// The job-type check of the Basic and Paper/Output tabs: the values the
// selected job type needs (mailbox number, document name, user ID, passcode
// length, form name) must be present before the page is applied or left.
// The first missing one is reported by its numbered constraint message and
// its job-type dialog opens with the focus on the box that takes it.
//
// Error style: Booleans; the user is told through the message and dialog.
#pragma once

#include <cstdint>
#include <string>

#include "win/types.h"

namespace Kvpf {

class CDspDlg;
class CSystemUIInfo;
class IDataMgr;

// What a job type lacks: which message tells it, the dialog that takes the
// value and the box that gets the focus.
enum class JobValueMessage {
    None,
    NullMailboxNumber,  // CCstMessage_42_forNullMailboxNumber ("JobType", value)
    NullDocName,        // CCstMessage_42_forNullDocName (12300, "RetrieveDocType")
    NullUserID,         // CCstMessage_07_forNullUserID ("JobType", value)
    ShortPasscode,      // CCstMessage_55 ("SecurePrintPasscode", minimum)
    NullFormName,       // CCstMessage_41 ("FormName")
};

struct MissingJobValue {
    JobValueMessage message = JobValueMessage::None;
    const char* dialog = nullptr;
    const char* focus = nullptr;
    std::string jobType;
    std::int32_t minimum = 0;  // the passcode's minimum length
};

// The first value the current job type lacks. False when the mailbox number
// cannot be read (nothing is reported then); otherwise true, with
// `missing.message` None when nothing is missing.
bool FindMissingJobValue(IDataMgr* dataMgr, MissingJobValue& missing);

// True when the job type's values are present; otherwise the message has
// been shown, the dialog run (whatever the user did there) and the answer
// is false.
bool ValidateJobTypeSettings(IDataMgr* dataMgr, CSystemUIInfo* uiInfo, HWND owner);

// The job type is at its customized or pre-configured default for the
// secure or sample print, tested in that order.
bool IsJobTypeAtDefault(IDataMgr* dataMgr);

// Runs the dialog with the settings backed up and restored on cancel. With
// `fallbackOnCancel` a cancel that leaves the job's user ID (or form name)
// empty also returns the job to a normal print, and the owner's controls
// are refreshed at once.
void RunJobDialog(CDspDlg& dialog, IDataMgr* dataMgr, HWND owner, const std::string& dialogName,
                  bool fallbackOnCancel);

// Creates the named dialog and runs it modally with the focus on the named
// control, backing the settings up and restoring them on cancel. The secure
// and sample print dialogs of a "PLW" device whose job type is at its
// customized or pre-configured default fall back to normal printing when
// cancelled without a user ID. Nothing happens for a name that is no dialog.
void OpenDialogByName(IDataMgr* dataMgr, CSystemUIInfo* uiInfo, HWND owner, const std::string& dialogName,
                      const std::string& focusName);

}  // namespace Kvpf
