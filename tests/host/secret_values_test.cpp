// A password's or passcode's text on every road a person uses: taken or
// refused, it is never shown on the terminal, in a listing or in the logs the
// command writes, and a refusal still says why, by the text's length or a
// character's place. One table of the roads, run for each setting the
// description marks as a password's.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sample_host_fixture.h"
#include "support/startupsettings.h"
#include "win/registry.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

// A setting the sample's description marks "*Security:" "Encrypt": a text
// it keeps, and texts it refuses.
struct Secret {
    const char* feature;
    const char* taken;
    const char* tooLong;       // one character more than the setting takes
    const char* badCharacter;  // with a character its codes refuse; nullptr: it has no codes
    int badPlace;              // that character's place
    const char* item;          // the device data model's item of the plain text; nullptr: none
};

const Secret kSecrets[] = {
    {"MailboxPassword", "73915", "739157391", "73#15", 3, "36869"},
    {"SecurePrintPasscode", "48261", "4826148261482", "48+61", 3, "36865"},
    {"JobOwnerNamePassword_Admin", "Kx7pass", "Kx7passKx7passKx7", nullptr, 0, "36866"},
    {"DeviceCommunityName", "Dz8devcomm", "Dz8devcommDz8devcommDz8devcommDz8", nullptr, 0, nullptr},
};

// A road a person sets a text on: the command that gives the setting the
// text, and whether it refuses, saying why, a text longer than the setting
// takes and one with a character its codes refuse, wherever it takes the
// setting at all.
struct Road {
    const char* name;
    bool refusesLength;
    bool refusesCharacters;
    // The command's words; empty where the road does not reach the setting.
    std::function<std::vector<std::string>(const Secret&, const std::string& text)> words;
};

std::string PrintInput() { return std::string(KVPF_SOURCE_DIR) + "/samples/printer/jobs/letter.ps"; }

class SecretValuesTest : public hosttest::SamplePrinterHostTest, public testing::WithParamInterface<Secret> {
protected:
    void SetUp() override
    {
        SamplePrinterHostTest::SetUp();
        // Both logs on, as verbose as they go: the levelled log of the
        // program and the plug-ins' debug log with every dump.
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, Kvps::kStartupSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const DWORD level = 1;
        ASSERT_EQ(RegSetValueExW(key, u"DebugLevel", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&level),
                                 sizeof level),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        const std::string profile = Host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\kv5500.cfg");
        std::string text = ReadHostFile(profile);
        const std::size_t at = text.find("Log=0", text.find("[Log]"));
        ASSERT_NE(at, std::string::npos) << text;
        WriteHostFile(profile, text.replace(at, std::strlen("Log=0"), "Log=0x7000007"));
    }

    // What the command's run showed.
    static std::string Shown(const ProcessResult& result) { return result.out + result.err; }
    // The levelled log and the debug log, by their names.
    std::vector<std::pair<const char*, std::string>> Logs() const
    {
        return {{"the levelled log", ReadHostFile(Host(u"C:\\Users\\User\\AppData\\Local\\Temp\\drvhost.log"))},
                {"the debug log", ReadHostFile(Host(testsupport::UserDebugLogPath()))}};
    }

    // The text, or its first four characters (a box cuts a longer one), is
    // nowhere in what is shown.
    static void ExpectNotShown(const std::string& shown, const std::string& text, const std::string& where)
    {
        EXPECT_EQ(shown.find(text.substr(0, 4)), std::string::npos) << where << " shows " << text << ":\n" << shown;
    }

    const std::vector<Road> roads_ = {
        {"set", true, true, [](const Secret& s, const std::string& text) {
             return std::vector<std::string>{"set", kSamplePrinter, s.feature, text};
         }},
        {"set-value", true, true, [](const Secret& s, const std::string& text) {
             return std::vector<std::string>{"set-value", kSamplePrinter, s.feature, text};
         }},
        {"change", true, true, [](const Secret& s, const std::string& text) {
             return std::vector<std::string>{"change", kSamplePrinter, s.feature, text};
         }},
        {"check", true, true, [](const Secret& s, const std::string& text) {
             return std::vector<std::string>{"check", kSamplePrinter, s.feature, text};
         }},
        {"check --set", false, false, [](const Secret& s, const std::string& text) {
             return std::vector<std::string>{"check", kSamplePrinter, "Copies", "1", "--set",
                                             std::string(s.feature) + "=" + text};
         }},
        {"check-text", false, true, [](const Secret& s, const std::string& text) {
             return std::vector<std::string>{"check-text", kSamplePrinter, s.feature, text};
         }},
        {"print --set", true, true, [this](const Secret& s, const std::string& text) {
             return std::vector<std::string>{"print", kSamplePrinter, PrintInput(), File("job.prn"), "--set",
                                             std::string(s.feature) + "=" + text};
         }},
        {"ddm", true, true, [](const Secret& s, const std::string& text) {
             if (s.item == nullptr) return std::vector<std::string>{};
             return std::vector<std::string>{"ddm", kSamplePrinter, "set", std::string(s.item) + "=\"" + text + "\""};
         }},
    };
};

TEST_P(SecretValuesTest, NoRoadShowsOrLogsThePasswordAndARefusalSaysWhy)
{
    const Secret& secret = GetParam();
    enum Kind { kTaken, kLong, kCharacter };
    struct Given {
        Kind kind;
        std::string text;
        std::string why;  // what a refusal says
    };
    std::vector<Given> texts = {
        {kTaken, secret.taken, ""},
        {kLong, secret.tooLong, "has " + std::to_string(std::strlen(secret.tooLong)) + " characters"},
    };
    if (secret.badCharacter != nullptr)
        texts.push_back({kCharacter, secret.badCharacter,
                         "character " + std::to_string(secret.badPlace) + " is not allowed for " + secret.feature});
    for (const Road& road : roads_) {
        SCOPED_TRACE(road.name);
        bool takesTheSetting = false;
        for (const Given& given : texts) {
            const std::vector<std::string> words = road.words(secret, given.text);
            if (words.empty()) continue;
            const ProcessResult result = Run(words);
            const std::string shown = Shown(result);
            ExpectNotShown(shown, given.text, road.name);
            EXPECT_EQ(result.signal, 0) << shown;
            if (given.kind == kTaken) {
                takesTheSetting = result.exitCode == 0;
                continue;
            }
            if (!takesTheSetting || !(given.kind == kLong ? road.refusesLength : road.refusesCharacters)) continue;
            EXPECT_NE(result.exitCode, 0) << given.text << " is refused: " << shown;
            EXPECT_NE(shown.find(given.why), std::string::npos) << given.why << "\n" << shown;
        }
    }

    // The listings of the kept text, and the favorites that keep settings.
    ASSERT_EQ(Run({"set", kSamplePrinter, secret.feature, secret.taken}).exitCode, 0);
    const std::string devmode = File("kept.dm");
    const std::vector<std::vector<std::string>> listings = {
        {"options", kSamplePrinter},
        {"values", kSamplePrinter},
        {"devmode", kSamplePrinter, "default", devmode},
        {"show-devmode", kSamplePrinter, devmode},
        {"favorites", kSamplePrinter, "save", "Kept"},
        {"favorites", kSamplePrinter, "list"},
        {"favorites", kSamplePrinter, "show", "Kept"},
        {"favorites", kSamplePrinter, "export", "Kept", "C:\\kept.kvj"},
    };
    for (const std::vector<std::string>& words : listings) {
        const std::string name = words[0] + (words.size() > 2 ? " " + words[2] : "");
        const ProcessResult result = Run(words);
        EXPECT_EQ(result.exitCode, 0) << name << ": " << result.err;
        ExpectNotShown(Shown(result), secret.taken, name);
    }
    ExpectNotShown(ReadHostFile(Host(u"C:\\kept.kvj")), secret.taken, "the exported favorite");
    // `options` says a password is set, and nothing more.
    EXPECT_NE(Output({"options", kSamplePrinter, secret.feature}).find("(text): ****"), std::string::npos);

    const std::vector<std::pair<const char*, std::string>> logs = Logs();
    // The debug log records every dump, so the check below reads something;
    // the levelled log holds only what goes wrong, and may stay empty.
    EXPECT_FALSE(logs.back().second.empty()) << logs.back().first << " was written";
    for (const auto& [name, log] : logs) {
        for (const char* text : {secret.taken, secret.tooLong, secret.badCharacter})
            if (text != nullptr) ExpectNotShown(log, text, name);
    }
}

INSTANTIATE_TEST_SUITE_P(EverySecret, SecretValuesTest, testing::ValuesIn(kSecrets),
                         [](const testing::TestParamInfo<Secret>& info) { return std::string(info.param.feature); });

}  // namespace
