// What the start-of-document checks and prompts work on: a data manager
// made for the occasion over the event object's job device model, with the
// description's layout and resource handlers, the name of the library the
// constraint messages load their texts from, and the window that owns the
// messages (the one active when the check starts). The handlers and the
// library's name are made on the first use of Data() or Library(): a job
// whose checks pass shows nothing and needs none of them.
//
// Error style: Booleans; nothing throws.
#pragma once

#include <memory>
#include <string>

#include "datamgr.h"
#include "jobinforecord.h"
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

    CDataMgr& Data()
    {
        Prepare();
        return data_;
    }
    const std::u16string& Library()
    {
        Prepare();
        return library_;
    }
    HWND Owner() const { return owner_; }

private:
    void Prepare();

    CDeviceDescription_PlugIn* description_;
    IDeviceModelMgr& model_;
    bool prepared_ = false;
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

// The one-time fax file a job names instead of asking the fax library: kRead
// when its bytes (1 to 25,711 of them) are in the job-control text field and
// the file is deleted; kNotRead when there is no name, no such file, or the
// file is empty, too large or cannot be read whole (the file stays, the fax
// library asks instead); kRefused, with nothing read or deleted, when the
// name is not a regular file directly inside the fax folder: a ".."
// anywhere in it, another folder, a link (symbolic or a second name) or a
// folder.
enum class OneTimeFaxFile { kNotRead, kRead, kRefused };
OneTimeFaxFile TakeOneTimeFaxFile(const std::u16string& name, const std::u16string& faxFolder,
                                  JobInfoRecord& record);

}  // namespace Kvpf
