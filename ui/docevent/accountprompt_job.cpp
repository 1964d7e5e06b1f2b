// The account prompt at start of document and for the raw form job: the
// account-prompt component asks the user for the job's account details on a
// worker thread of its own; the answers go to the prompted-account area.
#include <cstring>
#include <memory>

#include "accountprompt.h"
#include "datamgr.h"
#include "dhdllproxy.h"
#include "docevent/accountpromptrun.h"
#include "docevent/docevent.h"
#include "docevent/doceventobject.h"
#include "docevent/jobchecks.h"
#include "base/uimodule.h"
#include "win/modules.h"
#include "win/com.h"
#include "win/msgbox.h"
#include "win/nls.h"
#include "win/resources.h"
#include "win/scoped.h"
#include "win/threads.h"
#include "win/user.h"

namespace Kvpf {

namespace {

// The printer library's string whose number the component is given.
constexpr UINT kAccountResourceValueString = 8308;
constexpr int kAccountResourceTextMax = 1024;
// The component writes its answers into this many bytes.
constexpr DWORD kAccountAnswerBytes = 1024;
// The password answer is taken up to this many characters.
constexpr std::size_t kAccountPasswordMax = 16;
// The message of a component that did not answer in time.
constexpr DWORD kAccountLateCaption = 22570;
constexpr DWORD kAccountLateText = 22571;

// The rules the three fields are asked with.
struct AccountFieldRule {
    const char* field;
    unsigned flags;
    int minimum;
    int maximum;
};
constexpr AccountFieldRule kAccountFieldRules[] = {
    {"UserID", 0x31, 1, 32},
    {"Password", 0x02, 4, 12},
    {"AccountID", 0x12, 0, 32},
};

// What the worker works on: the component's raw answers land here, so that
// a worker that outlives the caller's wait never writes into the caller's
// storage. The worker only talks to the component; the answers are read on
// the caller's thread once the worker is done.
struct AccountPromptWork {
    int resourceValue = 0;
    char answers[kAccountAnswerBytes + 2] = {};
    bool answered = false;
};

DWORD WINAPI AccountPromptThreadProc(LPVOID parameter)
{
    std::unique_ptr<std::shared_ptr<AccountPromptWork>> owned(
        static_cast<std::shared_ptr<AccountPromptWork>*>(parameter));
    AccountPromptWork& work = **owned;
    const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (initialised != S_OK && initialised != S_FALSE) return 0;
    IAccountPrompt* prompt = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_AccountPrompt, nullptr, CLSCTX_INPROC_SERVER, IID_IAccountPrompt,
                                   reinterpret_cast<void**>(&prompt))) &&
        prompt != nullptr) {
        work.answered = ShowAccountPrompt(*prompt, work.resourceValue, GetDesktopWindow(), work.answers);
        prompt->Release();
    }
    CoUninitialize();
    return 0;
}

// The leading decimal digits of the printer library's string, 0 without any.
int AccountResourceValue()
{
    WCHAR text[kAccountResourceTextMax + 1] = {};
    if (LoadStringW(PrinterDllModule(), kAccountResourceValueString, text, kAccountResourceTextMax) <= 0) return 0;
    int value = 0;
    for (const WCHAR* at = text; *at >= u'0' && *at <= u'9' && value < 100000000; ++at) value = value * 10 + (*at - u'0');
    return value;
}

// Narrow text (system code page) as wide text; false when it cannot be
// converted.
bool AccountWiden(const char* text, std::u16string& wide)
{
    wide.clear();
    if (*text == '\0') return true;
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0) return false;
    wide.assign(static_cast<std::size_t>(length), u'\0');
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length) != length) return false;
    wide.resize(static_cast<std::size_t>(length - 1));
    return true;
}

// Stores the text with its terminator when it fits the field.
template <std::size_t N>
bool AccountStoreText(WCHAR (&field)[N], const std::u16string& text)
{
    if (text.size() + 1 > N) return false;
    std::memcpy(field, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return true;
}

}  // namespace

void RememberUIPlugInFolder()
{
    if (!PlugInModuleFolder().empty()) return;
    WCHAR path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(UIModuleHandle(), path, MAX_PATH);
    const std::u16string full(path, length < MAX_PATH ? length : 0);
    const std::size_t slash = full.find_last_of(u'\\');
    if (slash != std::u16string::npos) SetPlugInModule(UIModuleHandle(), full.substr(0, slash + 1));
}

std::string BuildValidLengthRule(int minimum, int maximum)
{
    std::string rule("ValidLength=");
    rule.append(std::to_string(minimum)).append("-").append(std::to_string(maximum));
    return rule;
}

void BuildPromptFieldRules(unsigned flags, int minimum, int maximum, Kvps::CMultiSzA& rules)
{
    rules.Assign(nullptr);
    if ((flags & kPromptCodeDoubleByte) != 0)
        rules.Add("CodeRange=0x20-0x7e,0xa1-0xdf,0x8140-0xfcfc");
    else if ((flags & kPromptCodeLatin) != 0)
        rules.Add("CodeRange=0xa0-0xff");
    else if ((flags & kPromptCodePrintable) != 0)
        rules.Add("CodeRange=0x20-0x7e");
    else if ((flags & kPromptCodeDigits) != 0)
        rules.Add("CodeRange=0x30-0x39");
    rules.Add(BuildValidLengthRule(minimum, maximum).c_str());
    rules.Add((flags & kPromptNotEmpty) != 0 ? "NullValid=False" : "NullValid=True");
}

bool SetPromptFieldRules(IAccountPrompt& prompt, const char* field, unsigned flags, int minimum, int maximum)
{
    Kvps::CMultiSzA rules;
    BuildPromptFieldRules(flags, minimum, maximum, rules);
    return prompt.SetFieldRules(field, rules.Data()) == 0;
}

bool GetPromptAnswer(const Kvps::CMultiSzPairA& answers, const char* key, WCHAR* destination, std::size_t size)
{
    const char* value = answers.GetValue(key);
    std::u16string wide;
    if (value == nullptr || !AccountWiden(value, wide)) return false;
    if (2 * wide.size() + 2 > size) return false;
    std::memcpy(destination, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    return true;
}

bool ShowAccountPrompt(IAccountPrompt& prompt, int resourceValue, HWND parent, char* answers)
{
    prompt.SetResourceValue(resourceValue);
    for (const AccountFieldRule& rule : kAccountFieldRules)
        if (!SetPromptFieldRules(prompt, rule.field, rule.flags, rule.minimum, rule.maximum)) return false;
    static constexpr char kFields[] = "UserID\0Password\0AccountID\0";
    return prompt.Prompt(parent, kFields, answers, kAccountAnswerBytes) == 0;
}

bool TakePromptAnswers(const char* list, AccountPromptRequest& request)
{
    if (request.answers == nullptr) return false;
    Kvps::CMultiSzPairA answers('=');
    answers.Assign(list);

    PromptedAccountArea& area = *request.answers;
    // A user ID that does not fit its field would name another user: the
    // prompt fails rather than going on with the previous one.
    if (answers.GetValue("UserID") != nullptr && !GetPromptAnswer(answers, "UserID", area.userId, sizeof area.userId))
        return false;
    GetPromptAnswer(answers, "AccountID", area.accountId, sizeof area.accountId);

    if (const char* password = answers.GetValue("Password")) {
        const std::string text(password, strnlen(password, kAccountPasswordMax));
        std::u16string stored;
        if (!request.scramblePassword)
            AccountWiden(text.c_str(), stored) && AccountStoreText(area.password, stored);
        else if (text.empty())
            area.password[0] = u'\0';
        else if (AccountWiden(EncodeScrambled(text, request.passwordKey).c_str(), stored) && !stored.empty())
            AccountStoreText(area.password, stored);
    }
    return true;
}

bool RunAccountPrompt(AccountPromptRequest& request, HWND)
{
    request.late = false;
    if (request.answers == nullptr) return false;
    auto work = std::make_shared<AccountPromptWork>();
    // The printer library only lends its string: without it the value is
    // read where the system looks for a null module, and the prompt goes on.
    LoadPrinterDll();
    work->resourceValue = AccountResourceValue();
    // The worker runs the plug-in's code: the plug-in stays loaded while it
    // may still return into it.
    win::ScopedModule pin(TakeModuleReference());
    auto parameter = std::make_unique<std::shared_ptr<AccountPromptWork>>(work);
    HANDLE started = CreateThread(nullptr, 0, AccountPromptThreadProc, parameter.get(), 0, nullptr);
    if (started == nullptr) return false;
    parameter.release();
    win::ScopedKernelHandle thread(started);
    // A component that never comes back must not hold the application's
    // print call for ever: after the wait limit the job fails, and the
    // worker finishes into its own storage. Its reference on the plug-in is
    // then kept for the process, so that the plug-in is never unloaded under
    // the worker.
    if (WaitForSingleObject(thread.get(), GetComponentWaitLimit()) != WAIT_OBJECT_0) {
        pin.release();
        request.late = true;
        return false;
    }
    return work->answered && TakePromptAnswers(work->answers, request);
}

void WritePromptedAnswers(AccountBlock& block, const PromptedAccountArea& area)
{
    // Each field holds its terminator; a field without one is taken whole.
    const auto text = [](const WCHAR* field, std::size_t room) {
        std::size_t length = 0;
        while (length < room && field[length] != u'\0') ++length;
        return std::u16string_view(field, length);
    };
    SetAccountFlags(block, AccountFlags(block) | kAccountFromPrompt);
    WriteAccountSlot(block, kAccountJobOwnerName, text(area.userId, std::size(area.userId)));
    WriteAccountSlot(block, kAccountId, text(area.accountId, std::size(area.accountId)));
    WriteAccountSlot(block, kAccountJobOwnerPassword, text(area.password, std::size(area.password)));
    WriteAccountSlot(block, kAccountBillingId, u"");
    WriteAccountSlot(block, kAccountBillingPassword, u"");
}

void ShowAccountPromptLate(IDataMgr& dataMgr, const std::u16string& library, HWND owner)
{
    std::u16string caption, text;
    if (!dataMgr.LoadString(library, kAccountLateCaption, caption) || caption.empty()) caption = u"Account";
    if (!dataMgr.LoadString(library, kAccountLateText, text) || text.empty())
        text = u"The accounting tool did not answer in time. The job is not printed.";
    MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP);
}

bool CDocEvent::RunAccountPromptForJob(CJobCheckContext& context)
{
    AccountPromptRequest request;
    request.scramblePassword = true;
    request.answers = &promptedAccount_;
    request.passwordKey = passwordKey_;
    RememberUIPlugInFolder();
    if (RunAccountPrompt(request, context.Owner())) return true;
    if (request.late) ShowAccountPromptLate(context.Data(), context.Library(), context.Owner());
    return false;
}

}  // namespace Kvpf
