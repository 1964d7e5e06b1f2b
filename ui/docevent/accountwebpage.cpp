// The accounting web page opened after the start of a job: the address the
// settings give with the job's user name, so that the device's account
// portal shows that user's page.
#include <cstdio>
#include <string>

#include "docevent/doceventobject.h"
#include "jobinforecord.h"
#include "support/convert.h"
#include "win/debugapi.h"
#include "win/shell.h"
#include "win/user.h"

namespace Kvpf {

namespace {

// The shell answers success with a value above this.
constexpr INT_PTR kShellSuccessAbove = 32;

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= text.size()) return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool IsWebAddress(const std::string& address)
{
    return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://");
}

std::string AppendHexUserName(const std::string& address, const std::u16string& user)
{
    std::string url = address + "?kvid=";
    for (const unsigned char byte : WideToUtf8(user)) {
        char digits[3] = {};
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(byte));
        url += digits;
    }
    return url;
}

bool CDocEvent::LaunchAccountWebPage()
{
    if (startDocPostDone_) return false;
    std::string accounting;
    std::string selection;
    std::string address;
    if (jobDeviceModel_.GetOptionA("AccountingSystem", accounting) != S_OK || accounting == "None") return false;
    if (jobDeviceModel_.GetOptionA("AccountIDSelection", selection) != S_OK || selection == "BillingID") return false;
    if (jobDeviceModel_.GetOptionA("SpecifyURL", address) != S_OK) return false;
    // The address is a setting anyone with the printer's properties may
    // type: only a web page is opened, never a file or another program.
    if (!IsWebAddress(address)) {
        OutputDebugStringW(u"Account web page not opened: \"SpecifyURL\" is no http or https address");
        return false;
    }

    AccountBlock block{};
    std::u16string user;
    if (JobInfoCopyAccountBlock(jobInfo_, block.data())) {
        const std::uint32_t flags = AccountFlags(block);
        if ((flags & kAccountPromptOn) != 0)
            user = ReadAccountSlot(block, kAccountPromptJobOwnerName);
        else if ((flags & (kAccountFromPrompt | kAccountOwnerEntered)) != 0)
            user = ReadAccountSlot(block, kAccountJobOwnerName);
    }
    if (user.empty()) user = Utf8ToWide(JobInfoGetString(jobInfo_, kJobInfoUserName));
    if (user.empty() || user == u"UnknownUser") return false;

    const std::u16string url = Utf8ToWide(AppendHexUserName(address, user));
    const HINSTANCE result = ShellExecuteW(nullptr, u"open", url.c_str(), nullptr, nullptr, SW_SHOW);
    return reinterpret_cast<INT_PTR>(result) > kShellSuccessAbove;
}

}  // namespace Kvpf
