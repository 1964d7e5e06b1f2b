// The colour-profile check over synthesised ICC headers: each result code,
// the order of the tests, and the path and read limits that refuse before
// anything past the 132 bytes is looked at.
#include <gtest/gtest.h>

#include <string>

#include "pages/iccprofilecheck.h"
#include "support/machine_fixture.h"
#include "support/map_settings_model.h"

namespace {

using Kvpf::CCommCheckICCProFile;

// A 132-byte header with the four fields the check reads.
std::string IccHeader(const char* kind, const char* space, const char* reference, const char* signature,
                      std::size_t size = 132)
{
    std::string bytes(size, '\0');
    auto put = [&](std::size_t offset, const char* text) {
        if (offset + 4 <= bytes.size()) bytes.replace(offset, 4, text, 4);
    };
    put(12, kind);
    put(16, space);
    put(20, reference);
    put(36, signature);
    return bytes;
}

class IccProfileCheckTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        model_.featureAttributes[{"MonitorICCSetting", "*MaxLength:"}] = {"40"};
    }
    std::int32_t CheckFile(const std::u16string& path)
    {
        CCommCheckICCProFile check("MonitorICCSetting", path.c_str(), &model_);
        const bool passed = check.Check();
        EXPECT_EQ(passed, check.GetResult() == 1 || check.GetResult() == 2);
        return check.GetResult();
    }

    testsupport::MapDeviceModelMgr model_;
};

TEST_F(IccProfileCheckTest, EachHeaderGivesItsResultCode)
{
    const struct {
        const char* name;
        std::string bytes;
        std::int32_t code;
    } cases[] = {
        {"display", IccHeader("mntr", "RGB ", "XYZ ", "acsp"), 1},
        {"scanner other sign", IccHeader("scnr", "RGB ", "Lab ", "nicc"), 2},
        // The colour space is tested before the reference space.
        {"four-colour printer", IccHeader("prtr", "CMYK", "Foo ", "acsp"), -6},
        // Both spaces pass, the class does not.
        {"rgb printer", IccHeader("prtr", "RGB ", "Lab ", "acsp"), -6},
        {"bad reference", IccHeader("mntr", "RGB ", "Luv ", "acsp"), -7},
        {"wrong signature", IccHeader("mntr", "RGB ", "XYZ ", "xxxx"), -5},
        {"131 bytes", IccHeader("mntr", "RGB ", "XYZ ", "acsp", 131), -3},
        {"empty file", std::string(), -3},
    };
    for (const auto& c : cases) {
        WriteHostFile(Host(u"C:\\icc\\" + std::u16string(c.name, c.name + std::string(c.name).size()) + u".icc"),
                  c.bytes);
        EXPECT_EQ(CheckFile(u"C:\\icc\\" + std::u16string(c.name, c.name + std::string(c.name).size()) + u".icc"),
                  c.code)
            << c.name;
    }
}

TEST_F(IccProfileCheckTest, PathsOutsideTheLimitAndMissingFilesAreRefused)
{
    // 40 bytes of UTF-8: "C:\icc\" (7) + 29 + ".icc" (4).
    const std::u16string fits = u"C:\\icc\\" + std::u16string(29, u'a') + u".icc";
    WriteHostFile(Host(fits), IccHeader("mntr", "RGB ", "XYZ ", "acsp"));
    EXPECT_EQ(CheckFile(fits), 1);
    // One byte more (a two-byte character in place of one letter) is refused
    // without opening the file.
    const std::u16string longer = u"C:\\icc\\" + std::u16string(28, u'a') + u"\u00e9.icc";
    WriteHostFile(Host(longer), IccHeader("mntr", "RGB ", "XYZ ", "acsp"));
    EXPECT_EQ(CheckFile(longer), -10);
    EXPECT_EQ(CheckFile(u""), -10);
    EXPECT_EQ(CheckFile(u"C:\\icc\\missing.icc"), -2);
    // Without a limit nothing is known to fit.
    CCommCheckICCProFile unlimited("InputImageICCSetting", fits.c_str(), &model_);
    EXPECT_FALSE(unlimited.Check());
    EXPECT_EQ(unlimited.GetResult(), -10);
}

}  // namespace
