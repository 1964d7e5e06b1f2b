// Stand-in of the account-prompt component that the accounting tool
// installs: one in-process class that asks nobody. It writes every call it
// receives to C:\ProgramData\KvpfOutside\accountprompt.log, one line each
// (the resource value, each field's rules, the fields asked), and answers as
// the settings say.
//
// Settings (drvhost setting NAME VALUE):
//   accountprompt_answers  the answers, entries key=value separated by "|"
//                          (default "UserID=KvUser|Password=pass1234|AccountID=1001");
//                          a key left out is not answered
//   accountprompt_prompt   "refuse" makes Prompt answer 1 (the user declined)
//   accountprompt_rules    "refuse" makes SetFieldRules refuse every field
//   accountprompt_delay_ms Prompt answers only after this many milliseconds
// The DWORD value "LoadDelay" under the class's key (milliseconds) makes
// creating an object that slow, as a component that takes long to start.
#include <atomic>
#include <cstring>
#include <string>

#include "accountprompt.h"
#include "helpers/calllog.h"
#include "machine/machine.h"
#include "one_interface.h"
#include "win/files.h"
#include "win/registry.h"
#include "win/sysinfo.h"
#include "win/threads.h"

#define KV_ACCOUNT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr char16_t kAccountLogFolder[] = u"C:\\ProgramData\\KvpfOutside";
constexpr char16_t kAccountLogFile[] = u"C:\\ProgramData\\KvpfOutside\\accountprompt.log";
constexpr char kDefaultAnswers[] = "UserID=KvUser|Password=pass1234|AccountID=1001";

std::atomic<LONG> g_liveObjects{0};

void Record(const std::string& line)
{
    CreateDirectoryW(kAccountLogFolder, nullptr);
    kvhelper::AppendCallLog(kAccountLogFile, line);
}

// A multi-string's entries joined by ";".
std::string Joined(const char* multiString)
{
    std::string text;
    for (const char* at = multiString; at != nullptr && *at != '\0'; at += std::strlen(at) + 1)
        text.append(text.empty() ? "" : ";").append(at);
    return text;
}

DWORD Milliseconds(const std::string& text)
{
    DWORD value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || value > 10000000) break;
        value = value * 10 + static_cast<DWORD>(c - '0');
    }
    return value;
}

DWORD LoadDelay()
{
    WCHAR clsid[40] = {};
    if (StringFromGUID2(Kvpf::CLSID_AccountPrompt, clsid, 40) == 0) return 0;
    const std::u16string key = u"CLSID\\" + std::u16string(clsid);
    DWORD delay = 0;
    DWORD size = sizeof(delay);
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), u"LoadDelay", RRF_RT_REG_DWORD, nullptr, &delay, &size) !=
        ERROR_SUCCESS)
        return 0;
    return delay;
}

class AccountPrompt final : public comserver::OneInterface<Kvpf::IAccountPrompt, Kvpf::IID_IAccountPrompt> {
public:
    AccountPrompt() { ++g_liveObjects; }

    HRESULT STDMETHODCALLTYPE SetResourceValue(int value) override
    {
        Record("resource " + std::to_string(value));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reserved() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetFieldRules(const char* field, const char* rules) override
    {
        const bool refuse = machine::Setting("accountprompt_rules") == "refuse";
        Record(std::string("rules ") + (field ? field : "") + " " + Joined(rules) + (refuse ? " -> 1" : " -> 0"));
        return refuse ? 1 : 0;
    }
    HRESULT STDMETHODCALLTYPE Prompt(HWND, const char* fields, char* answers, DWORD size) override
    {
        if (const DWORD delay = Milliseconds(machine::Setting("accountprompt_delay_ms"))) Sleep(delay);
        if (machine::Setting("accountprompt_prompt") == "refuse") {
            Record("prompt " + Joined(fields) + " -> 1");
            return 1;
        }
        std::string scripted = machine::Setting("accountprompt_answers");
        if (scripted.empty()) scripted = kDefaultAnswers;
        // The entries one after another, each ended by a zero, and a final
        // zero; what does not fit the caller's buffer is left out.
        std::string list;
        for (std::size_t at = 0; at <= scripted.size();) {
            const std::size_t bar = scripted.find('|', at);
            const std::string entry = scripted.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
            if (!entry.empty() && list.size() + entry.size() + 2 <= size) list.append(entry).push_back('\0');
            if (bar == std::string::npos) break;
            at = bar + 1;
        }
        list.push_back('\0');
        if (answers != nullptr && list.size() <= size) std::memcpy(answers, list.data(), list.size());
        Record("prompt " + Joined(fields) + " size " + std::to_string(size) + " -> 0");
        return 0;
    }

private:
    ~AccountPrompt() override { --g_liveObjects; }
};

// A component that takes long to start: creating an object waits the
// class key's "LoadDelay".
void WaitLoadDelay()
{
    if (const DWORD delay = LoadDelay()) Sleep(delay);
}

}  // namespace

KV_ACCOUNT_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

KV_ACCOUNT_EXPORT HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    return comserver::ServeClass<AccountPrompt>(rclsid, Kvpf::CLSID_AccountPrompt, riid, ppv, nullptr, &WaitLoadDelay);
}

KV_ACCOUNT_EXPORT HRESULT STDMETHODCALLTYPE DllCanUnloadNow() { return g_liveObjects.load() == 0 ? S_OK : S_FALSE; }
