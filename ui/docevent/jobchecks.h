// What the start-of-document checks and prompts work on: a data manager
// made for the occasion over the event object's job device model, with the
// description's layout and resource handlers, the name of the library the
// constraint messages load their texts from, and the window that owns the
// messages (the one active when the check starts).
//
// Error style: Booleans; nothing throws.
#pragma once

#include <memory>
#include <string>

#include "datamgr.h"
#include "win/types.h"

namespace Kvpf {

class CDeviceDescription_PlugIn;
class CLayoutHandler;
class CResourceHandler;
class IDeviceModelMgr;

class CJobCheckContext {
public:
    CJobCheckContext(CDeviceDescription_PlugIn* description, IDeviceModelMgr& model);
    CJobCheckContext(const CJobCheckContext&) = delete;
    CJobCheckContext& operator=(const CJobCheckContext&) = delete;
    ~CJobCheckContext();

    CDataMgr& Data() { return data_; }
    const std::u16string& Library() const { return library_; }
    HWND Owner() const { return owner_; }

private:
    std::unique_ptr<CLayoutHandler> layout_;
    std::unique_ptr<CResourceHandler> resources_;
    CDataMgr data_;
    std::u16string library_;
    HWND owner_;
};

// The account-mode variant of a setting: the administrator's when
// "AccountMode" is "Administrator", the user's otherwise.
const char* AccountModeSetting(IDeviceModelMgr& model, const char* user, const char* administrator);

// Whether the enter-user-details dialog asks for the account details of a
// job of this type: the mode's pop-up is "On" and the account selection
// leaves something to enter.
bool NeedsUserDetailsPromptForJobType(IDeviceModelMgr& model, const std::string& jobType);

// Opens "DLG_D030_EnterUserDetails" over the data manager (settings restored
// on Cancel) and saves the settings of kind 4 after OK; message 76 when the
// dialog ends other than with OK or cannot be made. IDOK, else IDCANCEL.
INT_PTR RunEnterUserDetailsDialog(IDataMgr& dataMgr, const std::u16string& library, HWND owner);

// The fax library's answer text as the job information takes it: with
// `monitorLines` (the device's document monitoring) its first line and its
// second go to the monitor's two fields, each cut to 32 bytes at a character
// boundary, and the rest is the job-control text; a text without a line feed
// fills all three. Without `monitorLines` the whole text is the job-control
// text and the two lines stay empty.
struct FaxAnswerFields {
    std::string line1;
    std::string line2;
    std::string jobControl;
};
FaxAnswerFields SplitFaxAnswer(std::string text, bool monitorLines);

}  // namespace Kvpf
