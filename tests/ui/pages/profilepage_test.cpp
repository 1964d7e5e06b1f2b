// The colour-profile page's refusal message: the caption names the reason
// (cannot open, bad path, any other refusal), the text names the file; a
// stored path without a folder is dropped without a message. The file test
// gives 0 for a profile that passes and the check's code otherwise.
#include <gtest/gtest.h>

#include <string>

#include "../controls/controls_fixture.h"
#include "machine/machine.h"
#include "pages/iccprofilecheck.h"
#include "pages/profilepage.h"

namespace controlstest {
namespace {

// Texts by id: "caption N" for the captions, "file %1" for the texts.
class ProfileTextDataMgr : public ControlsDataMgr {
public:
    using ControlsDataMgr::ControlsDataMgr;
    bool LoadString(const std::u16string&, DWORD id, std::u16string& text) override
    {
        if (id < 4087 || id > 4094) return false;
        text = (id % 2 == 1) ? u"caption " + std::u16string(1, static_cast<char16_t>(u'0' + id % 10)) : u"file %1";
        return true;
    }
    bool LoadStringResource(const std::string&, std::u16string& library) override
    {
        library = u"res.dll";
        return true;
    }
};

class ProfilePageTest : public ControlsTest {
protected:
    ProfileTextDataMgr texts_{&model_};
};

TEST_F(ProfilePageTest, TheMessageCaptionFollowsTheReasonAndNamesTheFile)
{
    const struct {
        std::int32_t code;
        const char16_t* caption;
    } cases[] = {
        {Kvpf::kIccCannotOpen, u"caption 7"},
        {Kvpf::kIccBadPath, u"caption 1"},
        {Kvpf::kIccNotRgbDevice, u"caption 3"},
        {Kvpf::kIccShortRead, u"caption 3"},
    };
    for (const auto& c : cases) {
        machine::ResetMessageBoxes();
        machine::QueueMessageBoxAnswer(IDOK);
        Kvpf::ShowProfileFileMessage(&texts_, nullptr, u"C:\\icc\\display.icc", c.code);
        const auto log = machine::MessageBoxLog();
        ASSERT_EQ(log.size(), 1u) << c.code;
        EXPECT_EQ(log[0].caption, c.caption) << c.code;
        EXPECT_NE(log[0].text.find(u"display.icc"), std::u16string::npos) << c.code;
        EXPECT_EQ(log[0].text.find(u"C:\\icc"), std::u16string::npos) << "only the file is named";
    }
}

TEST_F(ProfilePageTest, APathWithoutAFolderShowsNoMessageButAnEmptyOneDoes)
{
    machine::ResetMessageBoxes();
    machine::QueueMessageBoxAnswer(IDOK);
    Kvpf::ShowProfileFileMessage(&texts_, nullptr, u"display.icc", Kvpf::kIccCannotOpen);
    EXPECT_TRUE(machine::MessageBoxLog().empty());
    Kvpf::ShowProfileFileMessage(&texts_, nullptr, u"", Kvpf::kIccBadPath);
    EXPECT_EQ(machine::MessageBoxLog().size(), 1u);
    machine::ResetMessageBoxes();
}

TEST_F(ProfilePageTest, TheFileTestGivesZeroOnlyForAProfileThatPasses)
{
    std::string header(132, '\0');
    header.replace(12, 4, "mntr");
    header.replace(16, 4, "RGB ");
    header.replace(20, 4, "XYZ ");
    header.replace(36, 4, "acsp");
    WriteHostFile(Host(u"C:\\icc\\display.icc"), header);
    model_.featureAttributes[{"MonitorICCSetting", "*MaxLength:"}] = {"260"};
    EXPECT_EQ(Kvpf::TestProfileFile(&texts_, "MonitorICCSetting", u"C:\\icc\\display.icc"), 0);
    EXPECT_EQ(Kvpf::TestProfileFile(&texts_, "MonitorICCSetting", u"C:\\icc\\missing.icc"), Kvpf::kIccCannotOpen);
    EXPECT_EQ(Kvpf::TestProfileFile(&texts_, "MonitorICCSetting", u""), Kvpf::kIccBadPath);
}

}  // namespace
}  // namespace controlstest
