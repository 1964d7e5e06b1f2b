// The secure-print and sample-print dialogs ("DLG_D002_SecurePrint",
// "DLG_D003_SamplePrint", declared with the displays) with their user-ID
// and passcode boxes, and the minimum passcode length that these dialogs,
// the accounting dialog and the print-time job checks share.
//
// Error style: Booleans and the dialog results of the display framework
// (EndDialog's result, 0 while the dialog stays open); nothing throws.
#pragma once

#include <string>

#include "controls/dlgclasses/edits.h"
#include "pages/pageclasses.h"

namespace Kvpf {

class IDataMgr;
class IDeviceModelMgr;

// The minimum passcode length, 0 to 12: the option keyword of
// "MinDigitPasscode" when it is "1" to "12"; 0 when the setting cannot be
// read or holds anything else.
int CheckPasscodeLength(IDataMgr& dataMgr);
int CheckPasscodeLength(IDeviceModelMgr& model);

// Enables or disables the dialog item of a layout entry ("Resource") and its
// title ("Title") together, and only when both exist.
void EnableLayoutItemPair(IDataMgr& dataMgr, HWND dialog, const std::string& entry, bool enable);
// Whether the dialog item of a layout entry exists and shows no text.
bool IsLayoutItemEmpty(IDataMgr& dataMgr, HWND dialog, const std::string& entry);

// The user ID under which a secure or sample job is held.
class CEditBox_SecurePrintUserID : public CEditBoxMBCS_UserID {
public:
    using CEditBoxMBCS_UserID::CEditBoxMBCS_UserID;

    // The characters pass, the byte count in the description's code page is
    // within the maximum, and a non-empty text is long enough and not only
    // blanks.
    bool IsValidText(const std::u16string& text) override;
    // Cuts the text to the byte limit; an empty user ID clears the passcode
    // and disables it with its title.
    bool OnChange(CMsgInfo& msg) override;
};

// The secure-print passcode: any refusal is answered with message 55 and
// the minimum length.
class CEditBox_SecurePrintPasscode : public CEditBoxSBCS {
public:
    using CEditBoxSBCS::CEditBoxSBCS;

    bool Validate() override;
    bool OnChange(CMsgInfo& msg) override;
    void ShowInputError() override;
    // Disabled, with its title, while the user ID is empty: every refresh
    // keeps what the user ID's change decided.
    DWORD GetCtrlState() override;
};

}  // namespace Kvpf
