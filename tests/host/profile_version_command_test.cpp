// profile-check and version-info of the host program on the sample printer:
// a monitor profile is accepted and a printer profile refused with its result
// code, and the sample's resource library shows the version texts the About
// dialog reads.
#include <gtest/gtest.h>

#include <string>

#include "sample_host_fixture.h"

namespace {

using hosttest::kSamplePrinter;
using hosttest::ProcessResult;

using ProfileVersionCommandTest = hosttest::SamplePrinterHostTest;

std::string Header(const char* kind, const char* space)
{
    std::string bytes(132, '\0');
    bytes.replace(12, 4, kind, 4);
    bytes.replace(16, 4, space, 4);
    bytes.replace(20, 4, "XYZ ", 4);
    bytes.replace(36, 4, "acsp", 4);
    return bytes;
}

TEST_F(ProfileVersionCommandTest, ProfilesAreAcceptedOrRefusedWithTheirResultCode)
{
    WriteHostFile(Host(u"C:\\icc\\display.icc"), Header("mntr", "RGB "));
    WriteHostFile(Host(u"C:\\icc\\printer.icc"), Header("prtr", "CMYK"));
    const struct {
        const char* use;
        const char* file;
        int exitCode;
        const char* line;
    } cases[] = {
        {"monitor", "C:\\icc\\display.icc", 0, "accepted (result 1)"},
        {"input", "C:\\icc\\printer.icc", 1, "refused (result -6)"},
        {"monitor", "C:\\icc\\missing.icc", 1, "refused (result -2)"},
        {"printer", "C:\\icc\\display.icc", 2, nullptr},
    };
    for (const auto& c : cases) {
        const ProcessResult r = Run({"profile-check", kSamplePrinter, c.use, c.file});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.file << r.err;
        if (c.line != nullptr) {
            EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
        }
    }
}

TEST_F(ProfileVersionCommandTest, TheSampleLibraryCarriesItsVersionTexts)
{
    const std::string out = Output({"version-info", "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\res.dll"});
    EXPECT_NE(out.find("product version 5.1.0.0\ntranslation 040904b0\nProductVersion \"5.1.0.0\"\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("LegalCopyRight \"Copyright (C) KVPF Sample Printers\""), std::string::npos) << out;
    // A name that is not there, a host path (read on the machine's drive C:)
    // and a file that is no library are each named for what they are.
    WriteHostFile(Root() + "/drive_c/notes.dll", "plain text");
    struct Refused {
        const char* file;
        const char* message;
    };
    for (const Refused& r : {Refused{"C:\\Windows\\System32\\kvnone.dll",
                                     "the library \"C:\\Windows\\System32\\kvnone.dll\" is not found"},
                             Refused{"/dev/zero", "the library \"/dev/zero\" is not found (a path without a drive is "
                                                  "on the machine's drive C:, \""},
                             Refused{"C:\\notes.dll", "the file \"C:\\notes.dll\" is no library the loader can load"}}) {
        const ProcessResult refused = Run({"version-info", r.file});
        EXPECT_EQ(refused.exitCode, 1) << r.file;
        EXPECT_NE(refused.err.find(r.message), std::string::npos) << refused.err;
    }
}

}  // namespace
