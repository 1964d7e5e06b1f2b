// Linked and derived features over real models: InputBin kept in step with
// the PostScript core's InputSlot, WarningDisplaying in the user's store of
// suppressed dialogs, FunctionSettings derived from finishing, and the
// watermark font's default.
#include "featurelinked.h"

#include <gtest/gtest.h>

#include <string>

#include "feature_fixture.h"
#include "currentuserregaccess.h"
#include "routines/queryroutines.h"
#include "spooler/printerid.h"
#include "win/registry.h"
#include "win/shell.h"

namespace Kvpf::featuretest {
namespace {

// Bins A, B and C are fed from the core's slots U, U and L; "HCF" decides
// which bins the macro refuses.
constexpr const char* kLinkedDescription = R"dxd(*PDCTID: "C7"
*Feature: InputBin
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: A
    *Option: A
    {
        *PPDKeywordMap: U
    }
    *Option: B
    {
        *PPDKeywordMap: U
    }
    *Option: C
    {
        *PPDKeywordMap: L
    }
}
*Feature: HCF
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: None
    *Option: None
    *Option: A
    *Option: AB
}
*ConstraintMacro: CM_InputBin_CannotSelectWhen_HCFTray
{
    *Switch: HCF
    {
        *Case: .A
        {
            *Return: .LIST(A)
        }
        *Case: .AB
        {
            *Return: .LIST(A,B)
        }
    }
    *Return: .LIST(Z)
}
*Feature: WarningDisplaying
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: Show
    *Option: Show
    *Option: NotShow
}
*Feature: FunctionSettings
{
    *OEMDataType: TEMPORARY
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: FS_Default
    *Option: FS_Default
    *Option: FS_Staple
}
*Feature: StapleInMenu
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: Off
    *Option: Off
    *Option: On
}
*Feature: OffsetStacking
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: None
    *Option: None
    *Option: Job
}
*Feature: PunchHoleInMenu
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: None
    *Option: None
    *Option: Two
}
*Feature: Stacker
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: False
    *Option: False
    *Option: True
}
*Feature: FoldingType
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: None
    *Option: None
    *Option: BiFoldAndStapleMultiple
    *Option: BiFoldMutiple
    *Option: CTriFoldSingleInside
    *Option: ZTriFoldSingleOutside
}
*Feature: AddFrontCover
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: Off
    *Option: Off
    *Option: On
}
*Feature: FrontCoverTray
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: Tray1
    *Option: Tray1
    *Option: Interposer
}
*Feature: DefaultSource
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: Auto
    *Option: Auto
    *Option: FormSource
}
*Feature: wmLogfont
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE(92)
    *InputType: Text
    *DefaultOption: ""
}
)dxd";

// The option names U and L are the ones the bins give in *PPDKeywordMap; renaming one here without
// the other breaks the link between InputBin and InputSlot.
constexpr const char* kLinkedPrinterData = R"ppd(*OpenUI *InputSlot/Slot: PickOne
*DefaultInputSlot: U
*InputSlot U/Upper: ""
*InputSlot L/Lower: ""
*CloseUI: *InputSlot
)ppd";

// Runs the shared fixture with this description and core data by overriding the two text sources,
// and gives it a devmode whose private block has room for the 92-byte font.
class LinkedFeatureTest : public FeatureTest {
protected:
    std::string Description() const override { return kLinkedDescription; }
    std::string PrinterData() const override { return kLinkedPrinterData; }
    // The font alone takes 92 bytes of the private block.
    static constexpr DWORD kValueBytes = 512;

    void SetUp() override
    {
        FeatureTest::SetUp();
        devmode_ = modeltest::PlugInDevmode(kValueBytes);
        manager_.setThroughFeatures = true;
        manager_.printer = printer_.get();
    }
    void Set(const char* feature, const char* option)
    {
        // A fatal assertion in a helper returns from the helper alone, so after a failure here the
        // calling test still runs on.
        ASSERT_EQ(manager_.SetOptionA(feature, option), S_OK) << feature << " " << option;
    }
    // The user's printer key, which exists once the user has settings of
    // the printer (the user's store of warnings is kept only then).
    void MakeUsersPrinterKey()
    {
        std::u16string printerKey;
        ASSERT_TRUE(CCurrentUserRegAccess::GetPrinterKeyPath(printer_.get(), printerKey));
        HKEY raw = nullptr;
        // Creates the key, or opens it if it exists, so calling this twice does no harm. The
        // handle is closed at once because the key's existence is what counts.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, printerKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &raw, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(raw);
    }
};

TEST_F(LinkedFeatureTest, InputBinFollowsInputSlotPastTheBinsTheMacroRefuses)
{
    struct Case {
        const char* refused;  // option of "HCF"
        const char* bin;
        const char* slot;
    };
    // Each case stores bin C and then puts the slot back to U, so the two disagree. The bins of U
    // are A and B: with A refused, B is the first free one; with both refused none is left, so C
    // stays and the slot goes to L; with None the macro returns Z, which names no bin here, and A
    // is taken.
    const Case cases[] = {
        {"A", "B", "U"},   // first bin of slot U that is not refused
        {"AB", "C", "L"},  // no bin of U is free: the slot follows the bin
        {"None", "A", "U"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        Build(false);
        Set("InputBin", "C");
        ASSERT_EQ(CoreOption(ps_.get(), "InputSlot"), "L") << "storing a bin sets its slot";
        Set("InputSlot", "U");
        Set("HCF", c.refused);

        EXPECT_EQ(Current("InputBin"), c.bin);
        EXPECT_EQ(CoreOption(ps_.get(), "InputSlot"), c.slot);
        // Read again once bin and slot agree: the answer must not fall back to C or move on to
        // another bin.
        EXPECT_EQ(Current("InputBin"), c.bin) << "the repair was stored";
        // Empties what Build filled before the next pass builds again; the fresh devmode drops the
        // values stored by this case.
        objects_.features.Clear();
        objects_.keywords.clear();
        container_.Clear();
        devmode_ = modeltest::PlugInDevmode(kValueBytes);
    }
}

TEST_F(LinkedFeatureTest, InputBinIsAPlainFeatureUnderUnidrv)
{
    Build(false, true);
    Set("InputBin", "C");
    EXPECT_EQ(Current("InputBin"), "C");
    // The one recorded change is InputBin itself; under the PostScript core the same call also
    // sets InputSlot.
    EXPECT_TRUE(manager_.changes.size() == 1) << "no InputSlot change under Unidrv";
}

TEST_F(LinkedFeatureTest, WarningDisplayingRoundTripsThroughTheUsersStore)
{
    Build(false);
    std::u16string id;
    ASSERT_TRUE(EnsurePrinterId(printer_.get(), &id));
    // Reads a string value straight from the registry, past the feature, so the store's contents
    // are checked independently. A value that is absent or does not fit the 16 characters comes
    // back as the placeholder text.
    auto value = [&](const std::u16string& name) {
        WCHAR text[16] = {};
        DWORD bytes = sizeof(text);
        if (RegGetValueW(HKEY_CURRENT_USER, kDontShowAgainKeyPath, name.c_str(), RRF_RT_REG_SZ, nullptr, text,
                         &bytes) != ERROR_SUCCESS)
            return std::u16string(u"<none>");
        return std::u16string(text);
    };

    EXPECT_EQ(Current("WarningDisplaying"), "Show") << "a new printer answers the description's default";

    // Has to come before the first Set: without this key the store is not kept, and the values
    // checked below would not be there.
    MakeUsersPrinterKey();

    Set("WarningDisplaying", "NotShow");
    // NotShow writes two values: "no" under the printer's id, and "On" under the id with
    // IsInitialized appended. Show then removes the first, so a missing value reads as shown.
    EXPECT_EQ(value(id), u"no");
    EXPECT_EQ(value(id + u"IsInitialized"), u"On");
    EXPECT_EQ(Current("WarningDisplaying"), "NotShow");

    Set("WarningDisplaying", "Show");
    EXPECT_EQ(value(id), u"<none>");
    EXPECT_EQ(Current("WarningDisplaying"), "Show");

    // Another program of the user suppresses the warning: the next query sees it.
    HKEY store = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kDontShowAgainKeyPath, 0, KEY_ALL_ACCESS, &store), ERROR_SUCCESS);
    const std::u16string no = u"no";
    // The size is in bytes and counts the terminator: two letters and the null at 2 bytes each
    // make 6.
    RegSetValueExW(store, id.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(no.c_str()), 6);
    RegCloseKey(store);
    // No Set came in between, so the answer must come from the registry at query time and not from
    // a value remembered from the earlier Show.
    EXPECT_EQ(Current("WarningDisplaying"), "NotShow");
}

// A refresh reads whether warnings are shown once; a change through the
// feature during the refresh is seen at once, a change by another program
// of the user at the next refresh.
TEST_F(LinkedFeatureTest, WarningsReadOnceARefreshFollowTheFeatureAndTheNextRefresh)
{
    Build(false);
    MakeUsersPrinterKey();
    std::u16string id;
    ASSERT_TRUE(EnsurePrinterId(printer_.get(), &id));
    {
        // The inner block ends the first refresh before the registry is changed directly. An
        // answer read during a refresh is kept for the life of its scope, and the second scope
        // below reads anew.
        WarningDisplayScope refresh;
        EXPECT_TRUE(IsWarningDisplayEnabled(manager_));
        // The call above has already read true in this scope, so Set must replace the remembered
        // answer.
        Set("WarningDisplaying", "NotShow");
        EXPECT_FALSE(IsWarningDisplayEnabled(manager_)) << "changed through the feature";
    }
    HKEY store = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kDontShowAgainKeyPath, 0, KEY_ALL_ACCESS, &store), ERROR_SUCCESS);
    RegDeleteValueW(store, id.c_str());
    RegCloseKey(store);
    WarningDisplayScope refresh;
    EXPECT_TRUE(IsWarningDisplayEnabled(manager_)) << "changed elsewhere before the next refresh";
}

TEST_F(LinkedFeatureTest, FunctionSettingsIsDerivedFromTheFinishing)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> settings;
        const char* expected;
    };
    // The settings have a precedence: offset beats staple, punch beats staple, the stacker beats
    // offset, and punch with offset has a result of its own. An Interposer tray counts for nothing
    // while AddFrontCover is Off. Results such as FS_Offset are not options of FunctionSettings in
    // the description, so the derived value is not limited to the declared list.
    const Case cases[] = {
        {{}, "FS_Default"},
        {{{"StapleInMenu", "On"}}, "FS_Staple"},
        {{{"StapleInMenu", "On"}, {"OffsetStacking", "Job"}}, "FS_Offset"},
        {{{"OffsetStacking", "Job"}, {"PunchHoleInMenu", "Two"}}, "FS_Punch_Offset"},
        {{{"PunchHoleInMenu", "Two"}, {"StapleInMenu", "On"}}, "FS_Punch"},
        {{{"Stacker", "True"}, {"OffsetStacking", "Job"}}, "FS_HCStacker"},
        {{{"FoldingType", "BiFoldAndStapleMultiple"}}, "FS_SaddleStaple"},
        {{{"FoldingType", "BiFoldMutiple"}}, "FS_BiFold"},
        {{{"FoldingType", "CTriFoldSingleInside"}}, "FS_CFold"},
        {{{"FoldingType", "ZTriFoldSingleOutside"}}, "FS_ZFold"},
        {{{"AddFrontCover", "On"}, {"FrontCoverTray", "Interposer"}}, "FS_Interposer"},
        {{{"AddFrontCover", "Off"}, {"FrontCoverTray", "Interposer"}}, "FS_Default"},
    };
    for (const Case& c : cases) {
        Build(false);
        for (const auto& [feature, option] : c.settings) Set(feature, option);
        EXPECT_EQ(Current("FunctionSettings"), c.expected) << c.expected;
        objects_.features.Clear();
        objects_.keywords.clear();
        container_.Clear();
        devmode_ = modeltest::PlugInDevmode(kValueBytes);
    }
}

TEST_F(LinkedFeatureTest, DefaultSourceReportsTheDevmodesFormSource)
{
    Build(false);
    devmode_.Devmode()->dmDefaultSource = DMBIN_FORMSOURCE;
    const char* option = nullptr;
    // Nothing has been stored yet and the description's default is Auto, so FormSource has to come
    // from dmDefaultSource of the devmode passed in.
    ASSERT_EQ(Feature("DefaultSource").GetOptionFromDevmode(devmode_.Devmode(), devmode_.Size(), &option), S_OK);
    EXPECT_STREQ(option, "FormSource") << "whatever is stored";
    // Without a devmode of the form source the stored option answers.
    Set("DefaultSource", "Auto");
    EXPECT_EQ(Current("DefaultSource"), "Auto");
}

TEST_F(LinkedFeatureTest, BlankWatermarkFontBecomesTheDefaultFont)
{
    Build(false);
    CFeature& font = Feature("wmLogfont");
    // Without a text library the default is the fixed part of the font:
    // height 72, weight 400, quality 2, no character set, no face.
    const std::string expected = "48000000" "00000000" "00000000" "00000000" "90010000" "000000" "00" "00" "00"
                                 "02" "00" + std::string(128, '0');
    // The hex text is a LOGFONTW, byte by byte and little-endian: 48000000 is 0x48 = 72 and
    // 90010000 is 0x190 = 400. Five 4-byte fields, eight single bytes and 32 two-byte face
    // characters make 20 + 8 + 64 = 92 bytes, so 184 digits, matching BYTE(92) in the description.
    ASSERT_EQ(expected.size(), 184u);

    EXPECT_EQ(Current("wmLogfont"), expected) << "an empty stored value reads as the default";
    DWORD status = 0;
    // 184 zeros are a full-length value, not an empty one, so the default is put in place when
    // storing, not just when reading as above.
    ASSERT_EQ(font.SetOption(std::string(184, '0').c_str(), &status), S_OK);
    const char* stored = nullptr;
    ASSERT_EQ(font.QueryOption(&stored), S_OK);
    EXPECT_EQ(std::string(stored), expected) << "a blank font is stored as the default";

    // A marker that the call would overwrite if it reported a type.
    DWORD type = 99;
    const BYTE* data = nullptr;
    DWORD size = 0;
    ASSERT_EQ(font.GetFeatureAttributeRaw("DefaultOption", &type, &data, &size), S_OK);
    EXPECT_EQ(size, 92u);
    EXPECT_EQ(type, 99u) << "the type is left as it was";
    // The raw attribute holds bytes, not hex digits: 72 is the low byte of the height.
    EXPECT_EQ(data[0], 72);
}

}  // namespace
}  // namespace Kvpf::featuretest
