// The colour-profile settings page: whether colour matching uses ICC profile
// files and which file serves the monitor and the input image. A profile
// file that fails the file check (iccprofilecheck.h) never stays in the
// settings: the page's activation and the browse button refuse it with
// message 10 naming the reason. The page and button classes are declared
// with the other display and control classes (display/dspclasses.h,
// controls/dlgclasses/buttons.h).
//
// Error style: result codes of the file check (0 when the file passes or is
// not in use); messages are shown, not returned.
#pragma once

#include <cstdint>
#include <string>

#include "csthandler_override.h"
#include "win/types.h"

namespace Kvpf {

class IDataMgr;

// Caption ids of message 10 by the check's result; the text is the next id.
inline constexpr DWORD kProfileCannotOpenCaption = 4087;
inline constexpr DWORD kProfileBadPathCaption = 4091;
inline constexpr DWORD kProfileRefusedCaption = 4093;

// Runs the file check on `path` for the path feature ("MonitorICCSetting"
// or "InputImageICCSetting"): 0 when it passes, else the negative result.
std::int32_t TestProfileFile(IDataMgr* dataMgr, const char* feature, const std::u16string& path);

// Message 10 for a refused profile, naming the file (the part of the path
// after its last backslash). A path that is not empty and holds no
// backslash shows nothing.
void ShowProfileFileMessage(IDataMgr* dataMgr, HWND owner, const std::u16string& path, std::int32_t code);

// The handlers of the page's choices. A choice that makes a stored profile
// file count (the monitor's or the input image's) tests the file: a file
// that fails makes the change silent, is cleared when the choice is applied,
// its reason shown, and its profile feature goes to its "DefaultOption".
class CCstHandler_ProFileRule : public CCstHandler_Override {
public:
    CCstHandler_ProFileRule(ICstHandler* wrapped, IDataMgr* dataMgr, HWND dialog)
        : CCstHandler_Override(wrapped), dataMgr_(dataMgr), dialog_(dialog)
    {
    }
    bool CheckSelectionFlagged(const std::string& feature, const std::string& option, CWhyCstInfo& result) override;
    bool ApplySolutions(const std::string& feature, const std::string& option,
                        CFinalSolutionsInfo& solutions) override;

    // 0 when the choice leaves the file out of use or the file passes, else
    // the check's negative result.
    std::int32_t CheckMonitorProfile(const std::string& feature, const std::string& option);
    std::int32_t CheckInputImageProfile(const std::string& feature, const std::string& option);

protected:
    // The choice makes the file of this profile feature count.
    virtual bool MakesFileCount(const std::string& feature, const std::string& option,
                                const char* profileFeature) = 0;

    IDataMgr* dataMgr_;
    HWND dialog_;

private:
    std::int32_t CheckProfile(const std::string& feature, const std::string& option, const char* profileFeature,
                              const char* pathFeature);
};

// "ProFileSettings" going to "ICCFile" while a profile is on "FileName".
class CCstHandler_ProFile_RadioButtons : public CCstHandler_ProFileRule {
public:
    using CCstHandler_ProFileRule::CCstHandler_ProFileRule;

protected:
    bool MakesFileCount(const std::string& feature, const std::string& option, const char* profileFeature) override;
};

// A profile feature going to "FileName".
class CCstHandler_ProFile_ComboBox : public CCstHandler_ProFileRule {
public:
    using CCstHandler_ProFileRule::CCstHandler_ProFileRule;

protected:
    bool MakesFileCount(const std::string& feature, const std::string& option, const char* profileFeature) override;
};

}  // namespace Kvpf
