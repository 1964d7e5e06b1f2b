// The account prompt at start of document: the account-prompt component
// asks the user for the job's account details.
#include "accountprompt.h"
#include "docevent/doceventobject.h"
#include "docevent/jobchecks.h"
#include "win/com.h"

namespace Kvpf {

bool CDocEvent::RunAccountPromptForJob(CJobCheckContext& context)
{
    return PromptAccountComponent(context.Owner());
}

bool PromptAccountComponent(HWND owner)
{
    IAccountPrompt* prompt = nullptr;
    const HRESULT initialised = CoInitialize(nullptr);
    bool answered = false;
    if (SUCCEEDED(CoCreateInstance(CLSID_AccountPrompt, nullptr, CLSCTX_INPROC_SERVER, IID_IAccountPrompt,
                                   reinterpret_cast<void**>(&prompt))) &&
        prompt != nullptr) {
        answered = prompt->Prompt(owner) == S_OK;
        prompt->Release();
    }
    if (initialised == S_OK || initialised == S_FALSE) CoUninitialize();
    return answered;
}

}  // namespace Kvpf
