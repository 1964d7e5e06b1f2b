// The font substitution table: the Unidrv table is stored byte for byte as
// "FontSubTable" with its length in "FontSubTableSize", device fonts by
// their file names; the stored pairs are read only within the stored bytes;
// the PostScript table goes through the core driver's substitution calls;
// the "DontSubstiture" display name heads the device fonts and means "none".
#include "devcaps/fontsubstitute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "spooler/printerdata.h"
#include "support/map_settings_model.h"
#include "ui/fixtures/devicefont_printer.h"
#include "ui/fixtures/ui_host_fixture.h"

namespace {

using Kvpf::FontTable;

// The text a user sees for "no substitute". SetUp registers it as the display name of
// "DontSubstiture", and the table recognises the choice by this text, so both must be the same
// string.
constexpr char16_t kNone[] = u"(Download as Soft Font)";

// Device fonts of the core driver: keyword, "DisplayName", "*XFMName:" and
// the TrueType fonts the core substitutes by it.
struct DeviceFontRow {
    // The name by which the core driver lists the font and by which its other calls look it up. It
    // is never shown or stored.
    std::string keyword;
    std::string display;
    // An empty string here or in the display name stands for a font without that attribute: asking
    // for it then fails.
    std::string file;
    // TrueType names. They become default substitutions only where the font is installed.
    std::list<std::string> replaces;
};

// Stands in for both core drivers: the Unidrv table reads the device fonts with their attributes,
// the PostScript table reads and writes the core's own substitution map.
class FontModel : public testsupport::MapDeviceModelMgr {
public:
    std::vector<DeviceFontRow> fonts;
    std::map<std::u16string, std::u16string> coreTable;
    // Records the calls in their order, so a test can tell a removal from a set and see that
    // nothing was asked twice.
    std::vector<std::string> coreCalls;

    HRESULT EnumDeviceFonts(std::list<std::string>& out) override
    {
        out.clear();
        for (const DeviceFontRow& row : fonts) out.push_back(row.keyword);
        return S_OK;
    }
    HRESULT GetDeviceFontSubstitution(const std::string& font, std::list<std::string>& out) override
    {
        for (const DeviceFontRow& row : fonts)
            if (row.keyword == font) {
                out = row.replaces;
                return S_OK;
            }
        // An unknown keyword is a failure, whereas a known font that replaces nothing succeeds
        // with an empty list.
        return E_FAIL;
    }
    HRESULT GetDeviceFontAttributeA(const std::string& font, const std::string& attribute,
                                    std::vector<std::string>& values) override
    {
        for (const DeviceFontRow& row : fonts) {
            if (row.keyword != font) continue;
            // Any attribute other than "DisplayName" is answered with the file name.
            const std::string& value = attribute == "DisplayName" ? row.display : row.file;
            if (value.empty()) return E_FAIL;
            values.assign(1, value);
            return S_OK;
        }
        return E_FAIL;
    }
    HRESULT GetFontSubstitution(const WCHAR* trueType, const WCHAR** device) override
    {
        coreCalls.push_back("get");
        // The pointer handed out belongs to the map and holds only until that entry is changed or
        // erased. A font without an entry gives S_OK with a null pointer, so success alone does
        // not mean there is a name.
        const auto found = coreTable.find(trueType);
        *device = found != coreTable.end() ? found->second.c_str() : nullptr;
        return S_OK;
    }
    HRESULT SetFontSubstitution(const WCHAR* trueType, const WCHAR* device) override
    {
        // A null device name means removal, and it is recorded even when there is no entry to
        // erase.
        coreCalls.push_back(device == nullptr ? "remove" : "set");
        if (device == nullptr)
            coreTable.erase(trueType);
        else
            coreTable[trueType] = device;
        return S_OK;
    }
};

// Low byte first, then a two-byte zero. "HELV" gives 10 bytes, and an empty string gives just the
// two zero bytes.
std::vector<BYTE> Utf16Bytes(const std::u16string& text)
{
    std::vector<BYTE> out;
    for (char16_t unit : text) {
        out.push_back(static_cast<BYTE>(unit & 0xFF));
        out.push_back(static_cast<BYTE>(unit >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

std::vector<BYTE> Join(std::initializer_list<std::vector<BYTE>> parts)
{
    std::vector<BYTE> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(FontSubTableFormatTest, OnePairOfFiveAndFourCharactersIsTwentyFourBytes)
{
    // "Arial" takes 12 bytes with its zero, "HELV" takes 10, and the end mark adds 2, which makes
    // 24.
    const std::vector<BYTE> bytes = Kvpf::EncodeFontSubTable({{u"Arial", u"HELV"}});
    EXPECT_EQ(bytes, Join({Utf16Bytes(u"Arial"), Utf16Bytes(u"HELV"), {0, 0}}));
    EXPECT_EQ(bytes.size(), 24u);
    // A table without pairs still has its end mark, so its encoding is two bytes long, not empty.
    EXPECT_EQ(Kvpf::EncodeFontSubTable({}), (std::vector<BYTE>{0, 0}));
    // Ascending code-unit order, whatever order the pairs were added in.
    EXPECT_EQ(Kvpf::EncodeFontSubTable({{u"b", u"2"}, {u"B", u"1"}}),
              Join({Utf16Bytes(u"B"), Utf16Bytes(u"1"), Utf16Bytes(u"b"), Utf16Bytes(u"2"), {0, 0}}));
}

TEST(FontSubTableFormatTest, PairsAreReadWithinTheStoredBytesOnly)
{
    using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;
    const std::vector<BYTE> two = Join({Utf16Bytes(u"Arial"), Utf16Bytes(u"HELV"), Utf16Bytes(u"Times"),
                                        Utf16Bytes(u"TIMES"), {0, 0}});
    // Length of the "Arial" and "HELV" pair with both zeros, 12 + 10. Three bytes further, at 25,
    // the cut falls inside the second letter of "Times".
    const std::size_t firstPair = 22;
    // A pair counts only when both strings end in a zero within the bytes. Cutting four bytes off
    // the end removes the end mark and the zero of "TIMES", so the second pair is lost although
    // all its letters are there. The end mark alone may be missing without any loss.
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
        Pairs pairs;
    } cases[] = {
        {"whole table", two, {{u"Arial", u"HELV"}, {u"Times", u"TIMES"}}},
        {"no end mark", std::vector<BYTE>(two.begin(), two.end() - 2), {{u"Arial", u"HELV"}, {u"Times", u"TIMES"}}},
        {"empty name ends the table", Join({Utf16Bytes(u"Arial"), Utf16Bytes(u"HELV"), {0, 0}, Utf16Bytes(u"X"),
                                            Utf16Bytes(u"Y")}),
         {{u"Arial", u"HELV"}}},
        {"second file name without its zero", std::vector<BYTE>(two.begin(), two.end() - 4),
         {{u"Arial", u"HELV"}}},
        {"second name cut in a code unit", std::vector<BYTE>(two.begin(), two.begin() + firstPair + 3),
         {{u"Arial", u"HELV"}}},
        {"first name without its zero", std::vector<BYTE>(two.begin(), two.begin() + 10), {}},
        {"empty table", {0, 0}, {}},
        {"one byte", {0x41}, {}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        // An exact-size copy, so a read past the bytes is caught.
        const std::vector<BYTE> copy = c.bytes;
        // An empty vector may have any data pointer, so null is passed explicitly: null with
        // length 0 must decode to no pairs.
        EXPECT_EQ(Kvpf::DecodeFontSubTable(copy.empty() ? nullptr : copy.data(), copy.size()), c.pairs) << c.name;
    }
}

// The Unidrv table on an installed printer, over a model with three device
// fonts (one without a file name).
class FontSubstituteTest : public uitest::SamplePrinterUiTest {
protected:
    void SetUp() override
    {
        // Opens the printer that the model and each table created later refer to, so it has to run
        // first.
        SamplePrinterUiTest::SetUp();
        model_.printer = printer_.get();
        model_.options["PluginType"] = "UniDrv";
        data_.featureNames["DontSubstiture"] = kNone;
        // "Not Installed" names a font the screen does not have, so by itself F1 gives no default
        // substitution. F3 has a display name but no file name to be stored under.
        model_.fonts = {{"F1", "Courier Device", "COUR.XFM", {"Not Installed"}},
                        {"F2", "Helvetica Device", "HELV.XFM", {}},
                        {"F3", "Plain Device", "", {}}};
    }
    // The class is picked here from "PluginType", so a test has to set that option before the
    // call. Tables created one after another share nothing but the printer's data and the model.
    std::unique_ptr<Kvpf::CFontSubstitute> Create() { return Kvpf::CFontSubstitute::Create(&data_, printer_.get()); }
    // Gives an empty vector when nothing is stored, which differs from a stored empty table of two
    // bytes.
    std::vector<BYTE> Stored()
    {
        std::vector<BYTE> bytes;
        Kvpf::GetPrinterDataBinary(printer_.get(), u"", u"FontSubTable", bytes);
        return bytes;
    }
    DWORD StoredSize()
    {
        DWORD size = 0;
        Kvpf::GetPrinterDataDword(printer_.get(), u"", u"FontSubTableSize", size);
        return size;
    }
    // Two TrueType fonts of the screen.
    std::vector<std::u16string> TrueTypeFonts(Kvpf::CFontSubstitute& table)
    {
        std::vector<std::u16string> fonts;
        // The names depend on the machine, so tests take them from this list instead of spelling
        // them out. EXPECT is used because ASSERT cannot leave a function that returns a value.
        EXPECT_EQ(table.GetTrueTypeFonts(fonts), S_OK);
        EXPECT_GE(fonts.size(), 2u);
        return fonts;
    }

    // Declared before the data manager that keeps a pointer to it, so it is destroyed after that
    // manager.
    FontModel model_;
    testsupport::NamedMapDataMgr data_{&model_};
};

TEST_F(FontSubstituteTest, PluginTypePicksTheClass)
{
    // The comparison is by case and only "PScript" picks the PostScript class. Everything else
    // here, "pscript" and a missing option included, gives the Unidrv class.
    const std::pair<const char*, bool> cases[] = {{"PScript", true}, {"UniDrv", false}, {"pscript", false}, {"", false}};
    for (const auto& [type, postScript] : cases) {
        // Removes the value of the previous case. The empty string then stands for an option that
        // is absent, not for one set to an empty value.
        model_.options.erase("PluginType");
        if (*type != '\0') model_.options["PluginType"] = type;
        auto table = Create();
        ASSERT_TRUE(table) << type;
        EXPECT_EQ(dynamic_cast<Kvpf::CFontSubstitutePS*>(table.get()) != nullptr, postScript) << type;
        EXPECT_EQ(dynamic_cast<Kvpf::CFontSubstituteUni*>(table.get()) != nullptr, !postScript) << type;
    }
}

TEST_F(FontSubstituteTest, DefaultsAreTheCoreSubstitutionsOfInstalledFontsStoredByFileName)
{
    auto table = Create();
    const std::vector<std::u16string> installed = TrueTypeFonts(*table);
    // The model holds its names as narrow strings, so the wide name is narrowed unit by unit,
    // which keeps ASCII names intact.
    const std::string first(installed[0].begin(), installed[0].end());
    const std::string second(installed[1].begin(), installed[1].end());
    // F1 and F2 both claim the first font, while only F2 claims the second. F2 is listed later and
    // wins, so both fonts end up with HELV.XFM.
    model_.fonts[0].replaces.push_back(first);
    model_.fonts[1].replaces = {second, first};
    // Stores the table itself: the bytes are checked below without a Save.
    table->LoadDefaults();
    // The later device font wins; fonts not installed are left out.
    const std::vector<BYTE> expected =
        Kvpf::EncodeFontSubTable({{installed[0], u"HELV.XFM"}, {installed[1], u"HELV.XFM"}});
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(StoredSize(), expected.size());

    // Load then Save writes the same bytes.
    auto again = Create();
    // Load turns the stored file names into display names and Save turns them back, so an
    // unchanged table must come out as the same bytes.
    again->Load();
    again->Save();
    EXPECT_EQ(Stored(), expected);
    std::u16string device;
    EXPECT_EQ(again->GetSubstitute(installed[0], device), S_OK);
    EXPECT_EQ(device, u"Helvetica Device");
}

TEST_F(FontSubstituteTest, NoDefaultsWritesNothing)
{
    // The only substitution the model offers is for a font that is not installed. The table stays
    // empty, and then not even an end mark is written.
    Create()->LoadDefaults();
    EXPECT_TRUE(Stored().empty());
}

TEST_F(FontSubstituteTest, StaleFileNameLoadsAsTheEmptyNameAndLoadKeepsEarlierEntries)
{
    ASSERT_TRUE(Kvpf::SetPrinterDataBinary(
        printer_.get(), u"", u"FontSubTable",
        Join({Utf16Bytes(u"Alpha"), Utf16Bytes(u"GONE.XFM"), Utf16Bytes(u"Beta"), Utf16Bytes(u"COUR.XFM"), {0, 0}})));
    auto table = Create();
    // Conflicts on purpose with the stored pair, which gives "Beta" the file COUR.XFM.
    FontTable given{{u"Beta", u"Helvetica Device"}};
    table->SetTable(given);
    // SetTable takes the contents over and leaves the caller's table empty, so a caller that still
    // needs the pairs has to keep a copy.
    EXPECT_TRUE(given.empty());
    // Adds only names the table does not have yet: "Beta" keeps Helvetica. No device font has the
    // file GONE.XFM, so "Alpha" comes in with an empty name instead of being dropped.
    table->Load();
    FontTable loaded;
    table->GetTable(loaded);
    EXPECT_EQ(loaded, (FontTable{{u"Alpha", u""}, {u"Beta", u"Helvetica Device"}}));
    table->Save();
    // An entry with an empty name is written out like the others, so saving does not lose the font
    // whose device font is gone.
    EXPECT_EQ(Stored(), Kvpf::EncodeFontSubTable({{u"Alpha", u""}, {u"Beta", u"HELV.XFM"}}));
}

TEST_F(FontSubstituteTest, NoSubstituteNameRemovesAnEntryAndAnswersForAFontWithout)
{
    auto table = Create();
    std::u16string device;
    EXPECT_EQ(table->SetSubstitute(u"Alpha", u"Courier Device"), S_OK);
    // An empty name makes an entry of its own. It is not the same as having no entry, which the
    // queries below tell apart.
    EXPECT_EQ(table->SetSubstitute(u"Beta", u""), S_OK);
    EXPECT_EQ(table->SetSubstitute(u"Alpha", kNone), S_OK);
    // "Alpha" has no entry any more, and the answer is the display name for "none", not an empty
    // string or an old value.
    table->GetSubstitute(u"Alpha", device);
    EXPECT_EQ(device, kNone);
    table->GetSubstitute(u"Beta", device);
    EXPECT_EQ(device, u"");
    FontTable now;
    table->GetTable(now);
    EXPECT_EQ(now, (FontTable{{u"Beta", u""}}));
}

TEST_F(FontSubstituteTest, DeviceFontListStartsWithNoSubstituteAndStopsAtAnUnnamedFont)
{
    auto table = Create();
    std::vector<std::u16string> fonts;
    EXPECT_EQ(table->GetDeviceFonts(fonts), S_OK);
    EXPECT_EQ(fonts, (std::vector<std::u16string>{kNone, u"Courier Device", u"Helvetica Device", u"Plain Device"}));
    // The new font comes second and has no display name. The list breaks off there with an error
    // and keeps what was found before it, so a caller must not take a filled list for success.
    model_.fonts.insert(model_.fonts.begin() + 1, DeviceFontRow{"F0", "", "X.XFM", {}});
    EXPECT_EQ(table->GetDeviceFonts(fonts), E_FAIL);
    EXPECT_EQ(fonts, (std::vector<std::u16string>{kNone, u"Courier Device"}));
}

TEST_F(FontSubstituteTest, PostScriptTableGoesThroughTheCoreDriver)
{
    model_.options["PluginType"] = "PScript";
    auto table = Create();
    // Filled beforehand so that the later empty answer is known to be written by the call, not
    // left over.
    std::u16string device = u"stale";
    EXPECT_EQ(table->SetSubstitute(u"Alpha", u"Courier"), S_OK);
    EXPECT_EQ(table->GetSubstitute(u"Alpha", device), S_OK);
    EXPECT_EQ(device, u"Courier");
    EXPECT_EQ(table->SetSubstitute(u"Alpha", kNone), S_OK);
    // An empty name removes the entry here, unlike in the Unidrv table, where it is kept as an
    // entry. "Beta" never had one, and the core is called all the same.
    EXPECT_EQ(table->SetSubstitute(u"Beta", u""), S_OK);
    // A font without a substitute gives an empty name here, where the Unidrv table answers with
    // the display name for "none".
    EXPECT_EQ(table->GetSubstitute(u"Alpha", device), S_OK);
    EXPECT_EQ(device, u"");
    EXPECT_EQ(model_.coreCalls, (std::vector<std::string>{"set", "get", "remove", "remove", "get"}));
    // The PostScript table is the core's: nothing is stored by the plug-in.
    table->Save();
    EXPECT_TRUE(Stored().empty());
}

TEST_F(FontSubstituteTest, PostScriptDeviceFontsAreThePrinterContextsPlainDeviceFontsSorted)
{
    model_.options["PluginType"] = "PScript";
    // "Alpha" is there twice and must be listed once, and the font flagged NTM_PS_OPENTYPE must be
    // left out. The object stays alive to the end of the test because the font list is read from
    // this printer.
    const uitest::DeviceFontPrinter printer(
        driverName_, {{u"Zeta", 0}, {u"Alpha", 0}, {u"Open Face", NTM_PS_OPENTYPE}, {u"Alpha", 0}});
    auto table = Create();
    // The device font list replaces what the caller holds, unlike the TrueType list further down,
    // so this entry must disappear.
    std::vector<std::u16string> fonts{u"dropped"};
    EXPECT_EQ(table->GetDeviceFonts(fonts), S_OK);
    EXPECT_EQ(fonts, (std::vector<std::u16string>{kNone, u"Alpha", u"Zeta"}));
    // The TrueType list goes in front of what the caller holds.
    std::vector<std::u16string> trueType{u"kept"};
    EXPECT_EQ(table->GetTrueTypeFonts(trueType), S_OK);
    EXPECT_EQ(trueType.back(), u"kept");
    EXPECT_GT(trueType.size(), 1u);
    // Only the part put in front is sorted. The last element is the caller's own "kept", so it is
    // left out of the check.
    EXPECT_TRUE(std::is_sorted(trueType.begin(), trueType.end() - 1));
}

}  // namespace
