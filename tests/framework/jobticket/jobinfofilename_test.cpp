/*
 * Checks how a job's submission time, user and machine become a fixed-size key, and how that key
 * is spelled out as a file name. SetKey has to succeed before GetFileName can give a name; the
 * key's 83 bytes then make 166 digits and an extension.
 */
#include "jobinfofilename.h"

#include <gtest/gtest.h>

#include <string>

namespace Kvpf {
namespace {

// Keeps the pointers without copying the texts, so they must outlive the returned structure, as
// literals do.
JOB_INFO_1W Job(const char16_t* user, const char16_t* machine)
{
    JOB_INFO_1W job{};
    job.pUserName = const_cast<LPWSTR>(user);
    job.pMachineName = const_cast<LPWSTR>(machine);
    job.Submitted.wYear = 2024;
    job.Submitted.wMonth = 1;
    job.Submitted.wDay = 15;
    job.Submitted.wDayOfWeek = 1;
    job.Submitted.wHour = 9;
    job.Submitted.wMinute = 30;
    job.Submitted.wSecond = 45;
    job.Submitted.wMilliseconds = 500;
    return job;
}

TEST(JobInfoFileNameTest, NameIsTheKeyInUpperCaseHexadecimal)
{
    CJobInfoFileName name;
    ASSERT_EQ(name.SetKey(Job(u"abc", u"\\\\PC1")), S_OK);
    std::u16string made;
    ASSERT_EQ(name.GetFileName(made), S_OK);
    // Numbers are stored low byte first: 2024 is 0x07E8 and gives E807, 500 milliseconds give
    // F401. The day of the week is left out. The user fills 42 bytes and the machine 32, both
    // padded with zeros.
    const std::u16string expected = u"E807010F091E2DF401" u"610062006300" + std::u16string(72, u'0') +
                                    u"5C005C00500043003100" + std::u16string(44, u'0') + u".fif";
    EXPECT_EQ(made, expected);
    EXPECT_EQ(made.size(), 170u);
}

TEST(JobInfoFileNameTest, LongNamesKeepTheUsersEndAndTheMachinesStart)
{
    CJobInfoFileName name;
    name.SetKey(Job(u"ABCDEFGHIJKLMNOPQRSTUVWXY", u"MACHINE-NAME-OF-20CH"));
    // The user starts at byte 9 and the machine at byte 51, with two bytes for each character.
    const auto& key = name.Key();
    EXPECT_EQ(key[9], 'F') << "the last 20 of 25 characters";
    EXPECT_EQ(key[9 + 2 * 19], 'Y');
    EXPECT_EQ(key[9 + 2 * 20], 0);
    EXPECT_EQ(key[51 + 2 * 14], 'F');
    EXPECT_EQ(key[51 + 2 * 15], 0) << "the first 15 of 20 characters";
    std::u16string made;
    name.GetFileName(made);
    EXPECT_EQ(made.size(), 170u);
}

TEST(JobInfoFileNameTest, NoKeyNoName)
{
    CJobInfoFileName name;
    std::u16string made = u"kept";
    EXPECT_EQ(name.GetFileName(made), E_FAIL);
    EXPECT_EQ(made, u"kept");
}

}  // namespace
}  // namespace Kvpf
