// The questions asked about a feature's customization, and the customized
// build's kind kept in the printer data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"
#include "routines/customization.h"
#include "spooler/printerdata.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"
#include "support/map_settings_model.h"
#include "win/scoped.h"

namespace {

using namespace Kvpf;
using testsupport::MapDeviceModelMgr;

// A fresh model per row holds one feature F whose default is A, and the same questions are put to
// it. Locking needs the flag NotChange, a customized default needs NotChange or DefaultOption, and
// being fixed to A needs the lock together with the default A. The match question ignores the
// flag: it compares the default with the current option, so the rows without a flag still match.
TEST(CustomizeInfoTest, QuestionsFollowTheFlagTheDefaultAndTheCurrentOption)
{
    struct Case {
        const char* name;
        std::vector<std::string> flag;  // empty: no "*CustomizeFlag:"
        const char* current;            // null: the current option cannot be read
        bool locked;
        bool customized;
        bool fixedToA;
        bool matchesA;
    };
    const Case cases[] = {
        {"locked at A, A current", {"NotChange"}, "A", true, true, true, true},
        {"locked at A, B current", {"NotChange"}, "B", true, true, true, false},
        {"default only", {"DefaultOption"}, "A", false, true, false, true},
        {"none", {"None"}, "A", false, false, false, true},
        {"no flag", {}, "A", false, false, false, true},
        {"current unreadable", {"NotChange"}, nullptr, true, true, true, false},
    };
    for (const Case& c : cases) {
        MapDeviceModelMgr manager;
        if (!c.flag.empty()) manager.featureAttributes[{"F", "*CustomizeFlag:"}] = c.flag;
        manager.featureAttributes[{"F", "DefaultOption"}] = {"A"};
        // A null current leaves F out of the options, so reading it fails. The lock still holds,
        // since it rests on the flag, but nothing matches.
        if (c.current) manager.options["F"] = c.current;
        CCustomizeInfo info(&manager);
        EXPECT_EQ(info.IsNotChangeable("F"), c.locked) << c.name;
        EXPECT_EQ(info.HasCustomizedDefault("F"), c.customized) << c.name;
        EXPECT_EQ(info.IsFixedToOption("F", "A"), c.fixedToA) << c.name;
        EXPECT_EQ(info.MatchesCustomizedDefault("F", "A"), c.matchesA) << c.name;
        EXPECT_FALSE(info.MatchesCustomizedDefault("F", "B")) << c.name << ": B is not the default";
    }
}

// Without a model the attribute read reports E_FAIL and the questions answer no. The match is
// asked with an empty option on purpose: an unread default and an unread current option must not
// count as two equal empty texts.
TEST(CustomizeInfoTest, WithoutManagerNothingIsCustomized)
{
    CCustomizeInfo info(nullptr);
    std::vector<std::string> values;
    std::string option;
    EXPECT_EQ(info.GetFeatureAttributeList("F", "*CustomizeFlag:", values), E_FAIL);
    EXPECT_FALSE(info.IsNotChangeable("F"));
    EXPECT_FALSE(info.GetDefaultOption("F", option));
    EXPECT_FALSE(info.MatchesCustomizedDefault("F", ""));
}

class CustomizedDriverFlagTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        printer_ = testsupport::AddPrinter(u"Custom Printer", testsupport::InstallSampleDriver());
    }
    DWORD Stored()
    {
        // 99 stands for a value that is missing or cannot be read, so it has to stay different
        // from the kinds the tests store.
        DWORD value = 99;
        return GetPrinterDataDword(printer_.get(), u"", kCustomizedDriverValue, value) ? value : 99;
    }
    win::ScopedPrinter printer_;
};

// The kind goes full circle: it is detected from the description, written to the printer data and
// read back by an instance that has the printer handle alone. A stored kNotCustomized counts as an
// answer too, so detected is true although the build is not customized.
TEST_F(CustomizedDriverFlagTest, KindDetectedFromTheDescriptionIsStored)
{
    struct Case {
        const char* name;
        const char* id;
        DWORD kind;
    };
    const Case cases[] = {{"customized by id", "C7", kCustomizedById}, {"not customized", "", kNotCustomized}};
    for (const Case& c : cases) {
        MapDeviceModelMgr manager;
        manager.globalAttributes["*PDCTID:"] = c.id;
        CDriverCustomizeInfo info(&manager, printer_.get());
        ASSERT_TRUE(info.SetCustomizedDriverFlag()) << c.name;
        EXPECT_EQ(Stored(), c.kind) << c.name;
        // A printer-handle-only instance now knows the answer.
        CDriverCustomizeInfo later(nullptr, printer_.get());
        bool detected = false;
        EXPECT_EQ(later.IsCustomizedDriver(&detected), c.kind != kNotCustomized) << c.name;
        EXPECT_TRUE(detected) << c.name;
    }
}

TEST_F(CustomizedDriverFlagTest, UnknownKindOrRefusedWriteIsNoSuccess)
{
    CDriverCustomizeInfo unknown(nullptr, printer_.get());
    EXPECT_FALSE(unknown.SetCustomizedDriverFlag()) << "nothing to store while the kind is unknown";
    EXPECT_EQ(Stored(), 99u);

    MapDeviceModelMgr manager;
    manager.globalAttributes["*CustomizedDriver:"] = "True";
    CDriverCustomizeInfo info(&manager, printer_.get());
    // The fault refuses the write, and the same instance stores the kind once the fault is
    // cleared, so a failed attempt does not spoil the next one.
    machine::SetFault("SetPrinterDataExW", ERROR_ACCESS_DENIED);
    EXPECT_FALSE(info.SetCustomizedDriverFlag());
    machine::ClearFaults();
    EXPECT_EQ(Stored(), 99u);
    EXPECT_TRUE(info.SetCustomizedDriverFlag());
    EXPECT_EQ(Stored(), static_cast<DWORD>(kCustomizedByFlag));
}

}  // namespace
