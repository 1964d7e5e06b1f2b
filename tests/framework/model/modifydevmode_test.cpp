// The conversion between the plug-in's settings and the public devmode, as
// the property sheet's OK (ApplyToDevmode) and a page's initialisation
// (ApplyFromDevmode) run it over the manager: under the Unidrv core the
// TrueType choice, the colour mode and (while the application chooses the
// tray) the paper source go both ways, under the PostScript core collation
// is dropped from the public fields when the printer cannot collate, and
// the other core's rules leave the fields alone.
#include "modifydevmode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devicemodelmgr.h"
#include "devmodehandler.h"
#include "feature_fixture.h"
#include "machine/printcore.h"
#include "routines/publicfields.h"

namespace Kvpf {
namespace {

// TTOption, ColorMode and DefaultSource are not declared here, so in the rules those names mean
// the public devmode's fields. The defaults matter to rows that do not set a feature: no disk, no
// spooling, collation on, and trays chosen by the driver. Tray1 writes its number as 0x101 and
// Tray1Again as 257, the same value in two notations, so both forms must be understood.
constexpr const char* kRuleDescription = R"dxd(*Feature: TrueTypeFont
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: UsePrinterFont
    *Option: UseTrueTypeFont
    *Option: UsePrinterFont
    *Option: UseTrueTypeFontReplacePrinterFont
}
*Feature: OutputColor
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: Color
    *Option: Color
    *Option: Gray
}
*Feature: LimitColorMode
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: Off
    *Option: Off
    *Option: On
}
*Feature: ApplicationSpecifyDmColor
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: On
    *Option: Off
    *Option: On
}
*Feature: HalftonePrint
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: Off
    *Option: Off
    *Option: On
}
*Feature: Collate
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: On
    *Option: Off
    *Option: On
}
*Feature: MetafileSpool
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: False
    *Option: False
    *Option: True
}
*Feature: HardDisk
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: False
    *Option: False
    *Option: True
}
*Feature: RamDisk
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: False
    *Option: False
    *Option: True
}
*Feature: PaperTraySelectionMethod
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: Driver
    *Option: Driver
    *Option: Application
}
*Feature: InputBin
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: Auto
    *Option: Auto
    {
        *DdmMap: 7
    }
    *Option: Tray1
    {
        *DdmMap: 0x101
    }
    *Option: Tray2
    {
        *DdmMap: 258
    }
    *Option: Tray1Again
    {
        *DdmMap: 257
    }
}
)dxd";

using RuleSettings = std::vector<std::pair<std::string, std::string>>;

// One row is one call of CModifyDevmode. The settings in "before" are made in the order listed,
// and "after" names just the features worth reading back; where it is empty, the row checks the
// dmFields bits alone.
struct RuleCase {
    const char* name;
    bool unidrv;            // the core the plug-in runs under
    bool toDevmode;         // ApplyToDevmode (OK), else ApplyFromDevmode (initialisation)
    RuleSettings before;        // plug-in features and public fields set first
    RuleSettings after;          // what reads back then
    DWORD fieldsCleared;    // dmFields bits the rule clears (0: none)
};

// Installs the rule description for one printer and creates both cores up front. The test body
// then picks one of them through Bind, because the choice depends on the row.
class ModifyDevmodeTest : public testsupport::MachineTest, public testing::WithParamInterface<RuleCase> {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        featuretest::InstalledModel model;
        featuretest::InstallModel(u"Rules PS", u"Rules-1", u"rules.dxd", kRuleDescription, featuretest::kPrinterData,
                                  model);
        // The local model ends with SetUp, so the fixture takes over the printer, the description
        // and the core, to which the manager is later bound by plain pointers.
        printer_ = std::move(model.printer);
        description_ = std::move(model.description);
        postScript_ = std::move(model.postScript);
        unidrv_.reset(machine::CreateUnidrvCore());
        ASSERT_TRUE(postScript_ && unidrv_);
    }
    void TearDown() override
    {
        // The manager works on plain pointers to the printer, the description, a core and the
        // devmode, so it goes before the machine beneath them is taken down.
        manager_.reset();
        MachineTest::TearDown();
    }

    // Exactly one core is handed over and the other is null; that is how a row decides whether the
    // Unidrv or the PostScript rules apply. The devmode and its plug-in block belong to the
    // fixture and outlive the manager.
    void Bind(bool unidrv)
    {
        manager_ = std::make_unique<CDeviceModelMgr>();
        featuretest::BindNewDevmode(*manager_, unidrv ? nullptr : postScript_.get(), unidrv ? unidrv_.get() : nullptr,
                                    devmode_.Devmode(), devmode_.Block(), printer_.get(), description_.get());
    }

    // A failed read answers a text that no row expects, so it shows up as a mismatch naming the
    // feature instead of passing for an empty option.
    std::string Current(const std::string& feature)
    {
        std::string option;
        return manager_->GetOptionA(feature, option) == S_OK ? option : "<failed>";
    }

    win::ScopedPrinter printer_;
    std::unique_ptr<CDeviceDescription_PlugIn_bin> description_;
    win::ScopedInterface<IPrintCoreHelperPS> postScript_;
    win::ScopedInterface<IPrintCoreHelperUni> unidrv_;
    modeltest::PlugInDevmode devmode_;
    std::unique_ptr<CDeviceModelMgr> manager_;
};

TEST_P(ModifyDevmodeTest, TheSheetsCallKeepsThePluginAndThePublicDevmodeInStep)
{
    const RuleCase& c = GetParam();
    Bind(c.unidrv);
    for (const auto& [feature, option] : c.before)
        ASSERT_EQ(manager_->SetOptionA(feature, option), S_OK) << feature << "=" << option;
    // Both bits are set after the row's settings and before the snapshot. If a bit were not set to
    // begin with, a rule that clears it could not be told from one that leaves it alone.
    devmode_.Devmode()->dmFields |= DM_COLLATE | DM_COLOR;
    const DWORD fieldsBefore = devmode_.Devmode()->dmFields;
    CModifyDevmode modify(manager_.get());
    if (c.toDevmode)
        modify.ApplyToDevmode();
    else
        modify.ApplyFromDevmode();
    for (const auto& [feature, option] : c.after) EXPECT_EQ(Current(feature), option) << feature;
    // Leaves the bits that were set before the call and are gone after it; bits the call adds do
    // not count. With 0x8800 before (DM_COLLATE 0x8000, DM_COLOR 0x800) and 0x0800 after, the
    // result is 0x8000, which is DM_COLLATE.
    EXPECT_EQ(fieldsBefore & ~devmode_.Devmode()->dmFields & (DM_COLLATE | DM_COLOR), c.fieldsCleared);
}

// Where a rule should act, the row starts from a value other than the expected one, so doing
// nothing fails. Source 258 moves the tray from Auto to Tray2, but 257 keeps Tray1Again, whose
// number already agrees, instead of switching to Tray1, the first bin with that number. Sources 15
// and 4 match no bin and change nothing. The PostScript rows about other rules set HardDisk to
// "True" because Collate defaults to "On": without a store the collation rule would clear
// DM_COLLATE and their expected 0 would fail.
const RuleCase kRules[] = {
    {"UnidrvOkGivesTrueTypeAsBitmap", true, true, {{"TrueTypeFont", "UseTrueTypeFont"}, {"TTOption", "SubDev"}},
     {{"TTOption", "Bitmap"}}, 0},
    {"UnidrvOkGivesPrinterFontsAsSubstitution", true, true, {{"TrueTypeFont", "UsePrinterFont"}, {"TTOption", "Bitmap"}},
     {{"TTOption", "SubDev"}}, 0},
    {"UnidrvOpeningTakesTheApplicationsBitmapFonts", true, false,
     {{"TrueTypeFont", "UsePrinterFont"}, {"TTOption", "Bitmap"}}, {{"TrueTypeFont", "UseTrueTypeFont"}}, 0},
    {"UnidrvOpeningKeepsPrinterFontsBesideSubstitution", true, false,
     {{"TrueTypeFont", "UsePrinterFont"}, {"TTOption", "SubDev"}}, {{"TrueTypeFont", "UsePrinterFont"}}, 0},
    {"UnidrvOkLimitsColourToGrayAndMono", true, true, {{"LimitColorMode", "On"}, {"OutputColor", "Color"}},
     {{"OutputColor", "Gray"}, {"ColorMode", "Mono"}}, 0},
    {"UnidrvOpeningTakesTheApplicationsMono", true, false,
     {{"ApplicationSpecifyDmColor", "On"}, {"OutputColor", "Color"}, {"ColorMode", "Mono"}},
     {{"OutputColor", "Gray"}}, 0},
    {"UnidrvOpeningUnderALimitGivesGrayBack", true, false,
     {{"LimitColorMode", "On"}, {"OutputColor", "Color"}, {"ColorMode", "Color"}},
     {{"OutputColor", "Gray"}, {"ColorMode", "Mono"}, {"ApplicationSpecifyDmColor", "Off"}}, 0},
    {"PostScriptOkDropsCollationWithoutAStore", false, true, {{"Collate", "On"}}, {}, DM_COLLATE},
    {"PostScriptOkKeepsCollationWithADisk", false, true, {{"Collate", "On"}, {"HardDisk", "True"}}, {}, 0},
    {"PostScriptOkKeepsCollationWhileSpooling", false, true, {{"Collate", "On"}, {"MetafileSpool", "True"}}, {}, 0},
    {"PostScriptOkLeavesTrueTypeAndColourAlone", false, true,
     {{"TrueTypeFont", "UseTrueTypeFont"}, {"LimitColorMode", "On"}, {"OutputColor", "Color"}, {"HardDisk", "True"}},
     {{"OutputColor", "Color"}}, 0},
    // The public paper source is dmDefaultSource's number; a bin's number is
    // its "*DdmMap:" (Tray1 and Tray1Again both stand for 257).
    {"UnidrvOkGivesTheApplicationThePluginsTray", true, true,
     {{"PaperTraySelectionMethod", "Application"}, {"InputBin", "Tray1"}, {"DefaultSource", "7"}},
     {{"DefaultSource", "257"}, {"InputBin", "Tray1"}}, 0},
    {"UnidrvOpeningTakesTheApplicationsTray", true, false,
     {{"PaperTraySelectionMethod", "Application"}, {"InputBin", "Auto"}, {"DefaultSource", "258"}},
     {{"InputBin", "Tray2"}, {"DefaultSource", "258"}}, 0},
    {"UnidrvOpeningKeepsATrayOfTheSameNumber", true, false,
     {{"PaperTraySelectionMethod", "Application"}, {"InputBin", "Tray1Again"}, {"DefaultSource", "257"}},
     {{"InputBin", "Tray1Again"}}, 0},
    {"UnidrvOpeningLeavesTheTrayBesideTheFormSource", true, false,
     {{"PaperTraySelectionMethod", "Application"}, {"InputBin", "Tray2"}, {"DefaultSource", "15"}},
     {{"InputBin", "Tray2"}, {"DefaultSource", "15"}}, 0},
    {"UnidrvOpeningLeavesTheTrayBesideABinNoTrayStandsFor", true, false,
     {{"PaperTraySelectionMethod", "Application"}, {"InputBin", "Tray2"}, {"DefaultSource", "4"}},
     {{"InputBin", "Tray2"}, {"DefaultSource", "4"}}, 0},
    {"UnidrvOkUnderTheDriversTraysLeavesBothAlone", true, true,
     {{"PaperTraySelectionMethod", "Driver"}, {"InputBin", "Tray2"}, {"DefaultSource", "7"}},
     {{"DefaultSource", "7"}, {"InputBin", "Tray2"}}, 0},
    {"UnidrvOpeningUnderTheDriversTraysLeavesBothAlone", true, false,
     {{"PaperTraySelectionMethod", "Driver"}, {"InputBin", "Tray2"}, {"DefaultSource", "257"}},
     {{"InputBin", "Tray2"}, {"DefaultSource", "257"}}, 0},
    {"PostScriptOkLeavesThePaperSourceAlone", false, true,
     {{"PaperTraySelectionMethod", "Application"}, {"InputBin", "Tray2"}, {"DefaultSource", "7"}, {"HardDisk", "True"}},
     {{"DefaultSource", "7"}}, 0},
};

// The row's name becomes the last part of the test's name, so it must be unique in the table and
// made of letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Rules, ModifyDevmodeTest, testing::ValuesIn(kRules),
                         [](const testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

// A description that keeps the TrueType choice as its own feature, whose
// options carry the public field's names.
constexpr const char* kTrueTypeDescription = R"dxd(*Feature: TTOption
{
    *OEMDataType: OEMDM_MUST
    *DataType: CHAR
    *InputType: PickOne
    *DefaultOption: Download
    *Option: Download
    *Option: SubDev
}
)dxd";

// Binds a manager to the PostScript core alone, over a description that has TTOption as a feature
// of its own. The choice and the public field are therefore two separate values here: the tests
// reach the first through the manager and the second directly as dmTTOption.
class TrueTypeFieldTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        featuretest::InstalledModel model;
        featuretest::InstallModel(u"TrueType PS", u"TrueType-1", u"truetype.dxd", kTrueTypeDescription,
                                  featuretest::kPrinterData, model);
        // Ownership moves to the fixture before the manager is bound, since the local model ends
        // with SetUp while the manager keeps working on plain pointers to these objects.
        printer_ = std::move(model.printer);
        description_ = std::move(model.description);
        postScript_ = std::move(model.postScript);
        ASSERT_TRUE(postScript_);
        manager_ = std::make_unique<CDeviceModelMgr>();
        featuretest::BindNewDevmode(*manager_, postScript_.get(), nullptr, devmode_.Devmode(), devmode_.Block(),
                                    printer_.get(), description_.get());
    }
    void TearDown() override
    {
        // Released ahead of the machine, as the manager still refers to the printer, the
        // description and the core.
        manager_.reset();
        MachineTest::TearDown();
    }
    // Answers the description's choice and not the public field: in the unmarked case dmTTOption
    // is given DMTT_SUBDEV, yet "Download" is expected from here.
    std::string Choice()
    {
        std::string option;
        return manager_->GetOptionA("TTOption", option) == S_OK ? option : "<failed>";
    }

    win::ScopedPrinter printer_;
    std::unique_ptr<CDeviceDescription_PlugIn_bin> description_;
    win::ScopedInterface<IPrintCoreHelperPS> postScript_;
    modeltest::PlugInDevmode devmode_;
    std::unique_ptr<CDeviceModelMgr> manager_;
};

// The sheet's OK under the PostScript core: the public field, which the
// core reads, holds the description's choice and is marked.
TEST_F(TrueTypeFieldTest, TheSheetsOkWritesTheChoiceIntoTheMarkedPublicField)
{
    // "SubDev" comes first because "Download" is the description's default; each round then has to
    // change the choice left by the one before.
    for (const auto& [choice, field] : {std::pair{"SubDev", DMTT_SUBDEV}, {"Download", DMTT_DOWNLOAD}}) {
        ASSERT_EQ(manager_->SetOptionA("TTOption", choice), S_OK);
        // The mark is removed and the field set to DMTT_BITMAP, which neither choice stands for.
        // Both the value and the mark found afterwards must therefore have been written by
        // ApplyToDevmode.
        devmode_.Devmode()->dmFields &= ~DWORD{DM_TTOPTION};
        devmode_.Devmode()->dmTTOption = DMTT_BITMAP;
        CModifyDevmode(manager_.get()).ApplyToDevmode();
        EXPECT_EQ(devmode_.Devmode()->dmTTOption, field) << choice;
        EXPECT_NE(devmode_.Devmode()->dmFields & DM_TTOPTION, 0u) << choice;
    }
}

// An application's devmode, as a page opening over it takes it and as the
// job's merge (the rendering plug-in's, which has no settings model) takes
// it: a marked field the description offers is the choice, as the other
// marked fields are; an unmarked one, or a handling the description does
// not offer, leaves the choice as it is, and the merge writes that choice
// into the field, marked.
TEST_F(TrueTypeFieldTest, AMarkedFieldIsTheChoiceWhereTheDescriptionOffersItOnOpeningAndAtTheJobsMerge)
{
    // The fields "field" and "marked" are what the application's devmode brings, "kept" is the
    // choice in force before, and "taken" the choice expected afterwards.
    struct Case {
        const char* name;
        short field;
        bool marked;
        const char* kept;
        const char* taken;
    };
    // Where the marked field should win, "kept" and "taken" differ; where it should be ignored,
    // they are equal and the field says something else. In the last row DMTT_BITMAP is marked, but
    // the description has no such option, so "SubDev" stays.
    const Case cases[] = {
        {"substitute, marked", DMTT_SUBDEV, true, "Download", "SubDev"},
        {"download, marked", DMTT_DOWNLOAD, true, "SubDev", "Download"},
        {"substitute, not marked", DMTT_SUBDEV, false, "Download", "Download"},
        {"as bitmaps, which the description does not offer", DMTT_BITMAP, true, "SubDev", "SubDev"},
    };
    // Puts the choice, the field and the mark into the case's starting state. The ASSERT inside
    // returns from the lambda alone, which is why the lambda has no return value.
    const auto given = [&](const Case& c) {
        ASSERT_EQ(manager_->SetOptionA("TTOption", c.kept), S_OK);
        devmode_.Devmode()->dmTTOption = c.field;
        if (c.marked)
            devmode_.Devmode()->dmFields |= DM_TTOPTION;
        else
            devmode_.Devmode()->dmFields &= ~DWORD{DM_TTOPTION};
    };
    for (const Case& c : cases) {
        given(c);
        CModifyDevmode(manager_.get()).ApplyFromDevmode();
        EXPECT_EQ(Choice(), c.taken) << c.name << ", opening";

        // The opening has already worked on this same devmode and block, so the starting state is
        // set up again; otherwise the merge would be tested on what the opening left.
        given(c);
        // The merge gets the devmode, the block and the core directly and no manager, so it has to
        // find the current choice in the block by itself.
        CDevmodeHandler(printer_.get(), 2, kCorePostScript)
            .ApplyTrueTypeChoiceToJob(devmode_.Devmode(), devmode_.Block(), postScript_.get());
        // The expected number is looked up by the option's name in the public field's table, so
        // "SubDev" stands for DMTT_SUBDEV. In the bitmap case the field must therefore change from
        // DMTT_BITMAP to DMTT_SUBDEV.
        EXPECT_EQ(devmode_.Devmode()->dmTTOption,
                  FindFieldOption(FindPublicField("TTOption")->options, c.taken)->value)
            << c.name << ", the job's merge";
        // The mark is expected in the unmarked case too, because the merge writes the choice back
        // and marks it.
        EXPECT_NE(devmode_.Devmode()->dmFields & DM_TTOPTION, 0u) << c.name << ", the job's merge";
    }
}

}  // namespace
}  // namespace Kvpf
