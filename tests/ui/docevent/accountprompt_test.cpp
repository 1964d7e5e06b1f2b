// The account prompt's exchange with the component: the rules each field is
// asked with, the order of the calls, and how the answers land in the
// prompted-account area (what fits, what is left as it was, what fails).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "accountprompt.h"
#include "docevent/accountpromptrun.h"

namespace {

using Kvpf::AccountPromptRequest;
using Kvpf::PromptedAccountArea;

// The entries of a multi-string, in order.
std::vector<std::string> Entries(const char* list)
{
    std::vector<std::string> entries;
    // Each step skips one entry and its null, and an empty entry ends the walk: "a\0b\0\0" gives a
    // and b. The list must therefore end in two nulls, or be a single null when it has no entries.
    for (const char* at = list; *at != '\0'; at += std::strlen(at) + 1) entries.emplace_back(at);
    return entries;
}

// A multi-string from entries.
std::string MultiString(const std::vector<std::string>& entries)
{
    std::string list;
    // Each entry brings its own null and the last push_back closes the list, so {"a", "b"} becomes
    // five characters. An empty entry would end the list early for whoever reads it.
    for (const std::string& entry : entries) list.append(entry).push_back('\0');
    list.push_back('\0');
    return list;
}

TEST(AccountPromptRulesTest, EachFieldRuleListFollowsItsFlags)
{
    // Bit 0x20 turns NullValid to False, as rows 0x31 and 0x20 show. Bit 0x10 leaves no trace in
    // the list: 0x02 and 0x12 differ only in the length limits they are given. The limits are
    // copied into ValidLength as they are, zero included.
    const struct {
        unsigned flags;
        int minimum;
        int maximum;
        std::vector<std::string> rules;
    } cases[] = {
        {0x31, 1, 32, {"CodeRange=0x20-0x7e,0xa1-0xdf,0x8140-0xfcfc", "ValidLength=1-32", "NullValid=False"}},
        {0x02, 4, 12, {"CodeRange=0x20-0x7e", "ValidLength=4-12", "NullValid=True"}},
        {0x12, 0, 32, {"CodeRange=0x20-0x7e", "ValidLength=0-32", "NullValid=True"}},
        // The first set flag of 1, 4, 2, 8 picks the range.
        {0x0F, 0, 8, {"CodeRange=0x20-0x7e,0xa1-0xdf,0x8140-0xfcfc", "ValidLength=0-8", "NullValid=True"}},
        {0x0E, 0, 8, {"CodeRange=0xa0-0xff", "ValidLength=0-8", "NullValid=True"}},
        {0x0A, 0, 8, {"CodeRange=0x20-0x7e", "ValidLength=0-8", "NullValid=True"}},
        {0x08, 0, 8, {"CodeRange=0x30-0x39", "ValidLength=0-8", "NullValid=True"}},
        // No range flag: no range entry at all.
        {0x20, 2, 3, {"ValidLength=2-3", "NullValid=False"}},
    };
    for (const auto& c : cases) {
        Kvps::CMultiSzA rules;
        Kvpf::BuildPromptFieldRules(c.flags, c.minimum, c.maximum, rules);
        EXPECT_EQ(Entries(rules.Data()), c.rules) << "flags " << c.flags;
    }
}

// An in-process component that records its calls and answers as scripted.
class ScriptedPrompt final : public Kvpf::IAccountPrompt {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constant because the object lives on the test's stack; Release must not
    // delete it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE SetResourceValue(int value) override
    {
        calls.push_back("resource " + std::to_string(value));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reserved() override
    {
        calls.emplace_back("reserved");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetFieldRules(const char* field, const char* rules) override
    {
        calls.push_back(std::string("rules ") + field + " " + std::to_string(Entries(rules).size()));
        // The refusal is 1, which as an HRESULT is a success code, so the caller has to compare
        // with 0 instead of testing for failure. An empty refuseField matches none of the named
        // fields.
        return refuseField == field ? 1 : 0;
    }
    HRESULT STDMETHODCALLTYPE Prompt(HWND, const char* fields, char* answers, DWORD size) override
    {
        std::string asked;
        for (const std::string& f : Entries(fields)) asked += " " + f;
        calls.push_back("prompt" + asked + " " + std::to_string(size));
        // The reply carries its closing nulls within its size, so the copy is a complete
        // multi-string. Nothing here compares it with the size given, so a scripted reply must
        // fit; the default one takes 41 bytes. A declined prompt leaves the buffer untouched.
        if (promptResult == 0) std::memcpy(answers, reply.data(), reply.size());
        return promptResult;
    }

    std::vector<std::string> calls;
    std::string refuseField;
    HRESULT promptResult = 0;
    std::string reply = MultiString({"UserID=ann", "Password=secret", "AccountID=42"});
};

TEST(AccountPromptExchangeTest, ResourceValueRulesAndPromptInTheirOrder)
{
    ScriptedPrompt prompt;
    // Zeroed and two bytes longer than the 1024 the component is told, so the bytes past its share
    // stay null and end the list.
    char answers[1026] = {};
    EXPECT_TRUE(Kvpf::ShowAccountPrompt(prompt, 1033, nullptr, answers));
    // The 3 after each field name is the number of rule entries: code range, length and null rule.
    // The last number is the buffer size passed to the prompt.
    EXPECT_EQ(prompt.calls, (std::vector<std::string>{"resource 1033", "rules UserID 3", "rules Password 3",
                                                      "rules AccountID 3", "prompt UserID Password AccountID 1024"}));
    EXPECT_EQ(Entries(answers), (std::vector<std::string>{"UserID=ann", "Password=secret", "AccountID=42"}));
}

TEST(AccountPromptExchangeTest, RefusedRuleOrDeclinedPromptFails)
{
    ScriptedPrompt refused;
    refused.refuseField = "Password";
    char answers[1026] = {};
    EXPECT_FALSE(Kvpf::ShowAccountPrompt(refused, 0, nullptr, answers));
    // Password is the second field, so this being the last call proves that neither the AccountID
    // rules nor the prompt followed.
    EXPECT_EQ(refused.calls.back(), "rules Password 3") << "nothing is asked after a refused rule";

    ScriptedPrompt declined;
    // Here all rules are accepted and only the prompt itself answers nonzero.
    declined.promptResult = 1;
    EXPECT_FALSE(Kvpf::ShowAccountPrompt(declined, 0, nullptr, answers));
}

std::u16string Text(const WCHAR* field) { return field; }

TEST(AccountPromptAnswersTest, AnswersLandInTheAreaOrLeaveItAsItWas)
{
    const std::string userId33(33, 'u');
    const std::string userId32(32, 'u');
    const std::string account33(33, 'a');
    const struct {
        const char* name;
        std::vector<std::string> answers;
        bool taken;
        std::u16string userId;
        std::u16string accountId;
        bool passwordEmpty;
    } cases[] = {
        {"all three", {"UserID=ann", "Password=secret12", "AccountID=42"}, true, u"ann", u"42", false},
        {"no account id keeps the old one", {"UserID=ann", "Password=x1234"}, true, u"ann", u"old", false},
        {"a 32-character user id fits", {"UserID=" + userId32}, true, std::u16string(32, u'u'), u"old", false},
        {"a 33-character user id fails the prompt", {"UserID=" + userId33, "AccountID=42"}, false, u"old", u"old",
         false},
        {"an account id too long is left out", {"UserID=ann", "AccountID=" + account33}, true, u"ann", u"old", false},
        {"an empty password stores an empty text", {"UserID=ann", "Password="}, true, u"ann", u"old", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PromptedAccountArea area{};
        // Eight bytes are the three UTF-16 characters of "old" and their null. Filling the fields
        // first tells a field left alone from one that was cleared.
        std::memcpy(area.userId, u"old", 8);
        std::memcpy(area.accountId, u"old", 8);
        std::memcpy(area.password, u"old", 8);
        AccountPromptRequest request;
        request.answers = &area;
        // A user id that is too long fails the whole call and the valid AccountID=42 beside it is
        // not stored, whereas an account id that is too long is dropped and the call still
        // succeeds.
        EXPECT_EQ(Kvpf::TakePromptAnswers(MultiString(c.answers).c_str(), request), c.taken);
        EXPECT_EQ(Text(area.userId), c.userId);
        EXPECT_EQ(Text(area.accountId), c.accountId);
        // Only emptiness is compared, because the password is scrambled by default and its stored
        // text differs from the answer. Without a password answer the field still holds "old" and
        // counts as not empty.
        EXPECT_EQ(Text(area.password).empty(), c.passwordEmpty);
    }
}

TEST(AccountPromptAnswersTest, PasswordIsStoredScrambledOnlyWhenAsked)
{
    const Kvpf::PasswordKey key({0x11, 0x22, 0x33, 0x44});
    PromptedAccountArea area{};
    AccountPromptRequest request;
    request.answers = &area;
    request.passwordKey = key;
    ASSERT_TRUE(Kvpf::TakePromptAnswers(MultiString({"Password=abcdefghijkl"}).c_str(), request));
    const std::u16string stored = Text(area.password);
    ASSERT_EQ(stored.size(), 16u) << "twelve characters make sixteen Base64 characters";
    // The stored text is Base64, so narrowing each UTF-16 character to a char loses nothing;
    // decoding with the same key must give the password back.
    EXPECT_EQ(Kvpf::DecodeScrambled(std::string(stored.begin(), stored.end()), key), "abcdefghijkl");

    // A password longer than the rules allow is cut to 16 characters, whose
    // encoded form does not fit: the field keeps what it had.
    ASSERT_TRUE(Kvpf::TakePromptAnswers(MultiString({"Password=" + std::string(20, 'p')}).c_str(), request));
    // Sixteen bytes need 24 Base64 characters. Unlike a user id that is too long, this does not
    // fail the call.
    EXPECT_EQ(Text(area.password), stored);

    // The request and area are reused, so the plain text has to replace the scrambled one, its
    // null included, for the comparison to hold.
    request.scramblePassword = false;
    ASSERT_TRUE(Kvpf::TakePromptAnswers(MultiString({"Password=plain"}).c_str(), request));
    EXPECT_EQ(Text(area.password), u"plain");
}

}  // namespace
