// The words for a tray's paper: custom sizes in the description's unit,
// size and type names without their last parenthesised part, feed
// directions in the device's convention, user names of custom types.
#include "pages/traypaper.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../controls/controls_fixture.h"

namespace traypapertest {

std::string TrayNarrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// The paper sizes' "DisplayNameBase" as the paper feature answers it (UTF-16,
// terminated).
class TrayPaperDataMgr : public controlstest::ControlsDataMgr {
public:
    using ControlsDataMgr::ControlsDataMgr;
    std::map<std::string, std::u16string> nameBases;
    std::map<std::string, std::int32_t> formTypes;

    HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                               const BYTE** data, DWORD* size) override
    {
        if (std::string(feature) != "PaperSize") return E_FAIL;
        if (std::string(attribute) == "DisplayNameBase") {
            auto found = nameBases.find(option);
            if (found == nameBases.end()) return E_FAIL;
            *type = 0;
            *data = reinterpret_cast<const BYTE*>(found->second.c_str());
            *size = static_cast<DWORD>((found->second.size() + 1) * sizeof(char16_t));
            return S_OK;
        }
        if (std::string(attribute) == "FormType") {
            auto found = formTypes.find(option);
            if (found == formTypes.end()) return E_FAIL;
            *type = 0;
            *data = reinterpret_cast<const BYTE*>(&found->second);
            *size = sizeof(std::int32_t);
            return S_OK;
        }
        return E_FAIL;
    }
};

class TrayPaperTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        data_.nameBases = {{"A4", u"A4 (210 x 297 mm)"}, {"Odd", u"unknown"}, {"Folio", u"Folio [8.5x13]"}};
        data_.optionNames[{"PaperType", "Thick"}] = u"Thick (106-163 g/m2)";
        data_.optionNames[{"PaperType", "Mystery"}] = u"unknown";
        data_.optionNames[{"PaperType", "Custom2"}] = u"Custom Type 2";
        data_.optionNames[{"PaperColor", "Blue"}] = u"Blue (Pastel)";
        data_.strings = {{35089, u"Long Edge"}, {35090, u"Short Edge"}, {35091, u"()"}, {35092, u"()"}};
        model_.featureAttributes[{"Units", "*DefaultOption:"}] = {"Millimeter"};
    }

    std::string Text(bool (*fn)(const std::string&, std::u16string&, Kvpf::IDataMgr*), const std::string& value)
    {
        model_.options["Setting_Tray1"] = value;
        std::u16string text = u"(untouched)";
        return fn("Setting_Tray1", text, &data_) ? TrayNarrow(text) : "(none)";
    }

    testsupport::MapDeviceModelMgr model_;
    TrayPaperDataMgr data_{&model_};
};

TEST_F(TrayPaperTest, SizesAreCustomDimensionsOrTheShortenedBaseName)
{
    const struct {
        const char* unit;
        const char* value;
        const char* text;
    } cases[] = {
        {"Millimeter", "*Size:210000,297000", "210x297mm"},
        {"Inches", "*Size:210000,297000", "8.2x11.6\""},
        {"Inches", "*Size:215900,279400", "8.5x11.0\""},
        {"Millimeter", "*Size:210000", "(none)"},
        {"Millimeter", "*Size,1:2", "(none)"},
        {"Millimeter", "A4", "A4"},
        // Another bracket pair is not the size's parentheses.
        {"Millimeter", "Folio", "Folio [8.5x13]"},
        {"Millimeter", "Odd", "(none)"},
        {"Millimeter", "Nowhere", "(none)"},
        {"Millimeter", "", "(none)"},
        // A unit that cannot be read gives no custom size.
        {nullptr, "*Size:210000,297000", "(none)"},
    };
    for (const auto& c : cases) {
        if (c.unit != nullptr)
            model_.featureAttributes[{"Units", "*DefaultOption:"}] = {c.unit};
        else
            model_.featureAttributes.erase({"Units", "*DefaultOption:"});
        EXPECT_EQ(Text(Kvpf::GetPaperSizeDisplayName, c.value), c.text) << c.value;
    }
}

TEST_F(TrayPaperTest, TypesColoursAndFeedDirections)
{
    model_.options["Custom1_CustomName"] = "Letterhead (ours)";
    model_.options["Custom2_CustomName"] = "";
    EXPECT_EQ(Text(Kvpf::GetPaperTypeDisplayName, "Thick"), "Thick");
    EXPECT_EQ(Text(Kvpf::GetPaperTypeDisplayName, "Mystery"), "(none)");
    EXPECT_EQ(Text(Kvpf::GetPaperTypeDisplayName, "Custom1"), "Letterhead (ours)");
    EXPECT_EQ(Text(Kvpf::GetPaperTypeDisplayName, "Custom2"), "Custom Type 2");
    EXPECT_EQ(Text(Kvpf::GetPaperTypeDisplayName, ""), "(none)");
    // Colour names keep their parentheses.
    EXPECT_EQ(Text(Kvpf::GetPaperColorDisplayName, "Blue"), "Blue (Pastel)");

    const struct {
        const char* convention;
        const char* value;
        const char* text;
    } feeds[] = {
        {"", "LEF", "Long Edge"},   {"", "SEF", "Short Edge"}, {"FB", "LEF", "Short Edge"},
        {"FB", "SEF", "Long Edge"}, {"", "lef", "(none)"},     {"", "", "(none)"},
    };
    for (const auto& f : feeds) {
        model_.options["pfsst_FeedDirection"] = f.convention;
        EXPECT_EQ(Text(Kvpf::GetFeedDirectionText, f.value), f.text) << f.convention << " " << f.value;
    }
}

TEST_F(TrayPaperTest, ParenthesesAreCutOnlyWhenTheyOpenBeforeTheyClose)
{
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"A4 (210 x 297 mm)", "A4"},
        {u"Tab (a) (b) end", "Tab (a) end"},
        {u"Closed) before (open", "Closed) before (open"},
        {u"No parentheses", "No parentheses"},
        {u"(Whole)", ""},
    };
    for (const auto& [name, expected] : cases) {
        std::u16string text = name;
        Kvpf::RemoveLastParenthesis(text, Kvpf::kIdsSizeParentheses, &data_);
        EXPECT_EQ(TrayNarrow(text), expected);
    }
}

}  // namespace traypapertest
