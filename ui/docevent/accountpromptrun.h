// The account prompt at print time: the account-prompt component (installed
// with the accounting tool, see accountprompt.h) asks the user for a user ID,
// a password and an account ID; the answers land in a PromptedAccountArea.
// The component runs on a worker thread with its own single-threaded
// apartment; the caller waits for it at most the machine's component wait
// limit.
//
// Error style: Booleans; a late component is told apart by the request's
// `late` flag so that the caller can say so.
#pragma once

#include <cstddef>
#include <string>

#include "jobinforecord.h"
#include "profile/passwordscramble.h"
#include "support/multistring.h"
#include "win/types.h"

namespace Kvpf {

class IDataMgr;
struct IAccountPrompt;

// The answers of one prompt (166 bytes), each text with its terminator.
struct PromptedAccountArea {
    WCHAR userId[33];
    WCHAR password[17];  // scrambled and Base64-encoded when asked so
    WCHAR accountId[33];
};
static_assert(sizeof(PromptedAccountArea) == 166);
static_assert(offsetof(PromptedAccountArea, password) == 66);
static_assert(offsetof(PromptedAccountArea, accountId) == 100);

struct AccountPromptRequest {
    bool scramblePassword = true;
    PromptedAccountArea* answers = nullptr;
    // The key the password is scrambled with.
    PasswordKey passwordKey{};
    // Set by RunAccountPrompt when the component did not finish within the
    // wait limit; the answer area is then left as it was.
    bool late = false;
};

// The field flags of BuildPromptFieldRules.
inline constexpr unsigned kPromptCodeDoubleByte = 0x01;  // printable ASCII, half-width kana, double-byte
inline constexpr unsigned kPromptCodePrintable = 0x02;   // printable ASCII
inline constexpr unsigned kPromptCodeLatin = 0x04;       // 0xa0-0xff
inline constexpr unsigned kPromptCodeDigits = 0x08;      // '0'-'9'
inline constexpr unsigned kPromptNotEmpty = 0x20;

// Runs the prompt on a worker thread and waits for it; true when the prompt
// ran and its answers were taken into the request's area.
bool RunAccountPrompt(AccountPromptRequest& request, HWND owner);
// The component's calls, on the thread that created it: the resource value,
// the three fields' rules and the prompt, whose answers (a multi-string of
// key=value entries) go to `answers` (at least 1,024 bytes); true when the
// rules were accepted and the prompt answered 0.
bool ShowAccountPrompt(IAccountPrompt& prompt, int resourceValue, HWND parent, char* answers);
// The answers into the request's area: user ID and account ID as wide text,
// the password (at most 16 characters) scrambled and Base64-encoded when
// asked. A missing answer, or one that does not fit, leaves its field as it
// was; a user ID that does not fit fails.
bool TakePromptAnswers(const char* answers, AccountPromptRequest& request);
bool SetPromptFieldRules(IAccountPrompt& prompt, const char* field, unsigned flags, int minimum, int maximum);
// The key's value as wide text (system code page) with its terminator in a
// destination of `size` bytes; false when the key is missing or its value
// does not fit.
bool GetPromptAnswer(const Kvps::CMultiSzPairA& answers, const char* key, WCHAR* destination, std::size_t size);
// The rule list of a field: a code-range entry (the first flag of 1, 4, 2, 8
// that is set), the length entry and the empty-value entry.
void BuildPromptFieldRules(unsigned flags, int minimum, int maximum, Kvps::CMultiSzA& rules);
std::string BuildValidLengthRule(int minimum, int maximum);
// Gives the helper libraries' loader the UI plug-in's module and folder
// (the printer library and the job-owner helper lie beside the plug-in),
// when no folder was given yet.
void RememberUIPlugInFolder();
// The prompted answers into an account block: bit 31 of its flags set, the
// user ID, account ID and password in the job owner's entries, the billing
// entries emptied.
void WritePromptedAnswers(AccountBlock& block, const PromptedAccountArea& area);
// Tells the user that the component did not answer within the wait limit
// and the job is not printed.
void ShowAccountPromptLate(IDataMgr& dataMgr, const std::u16string& library, HWND owner);

}  // namespace Kvpf
