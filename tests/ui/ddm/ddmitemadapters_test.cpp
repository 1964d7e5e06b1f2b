// The special item adapters through the manager's item operations, one table
// of cases per family: the settings before, the item read or written, the
// result and the settings afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ddm/ddmadapter.h"
#include "support/ddm_item_model.h"
#include "support/machine_fixture.h"

namespace {

using ddmtest::DdmItemModel;
using Kvpf::CDdmAdapter;
using Settings = std::vector<std::pair<std::string, std::string>>;

// Items the description would declare, kept as the settings "#<id>".
class SettingItems : public CDdmAdapter {
public:
    // The model goes to the base class and is kept here as well, because the methods below read
    // and write its options directly.
    SettingItems(DdmItemModel* model, std::vector<WORD> ids, std::int32_t kind, DWORD size)
        : CDdmAdapter(model, kind, size), model_(model), ids_(std::move(ids))
    {
    }
    // Appends to the caller's list and leaves what is already in it.
    void GetItemIDs(std::vector<WORD>& ids) override { ids.insert(ids.end(), ids_.begin(), ids_.end()); }
    HRESULT GetInteger(DEVMODEW*, DWORD, WORD id, std::int32_t* value) override
    {
        // The key is the id in decimal after a "#", so item 267 lives in the setting "#267".
        auto found = model_->options.find("#" + std::to_string(id));
        // A setting that is not there makes the item unreadable. The cases use this to let an item
        // fail: they leave its "#" setting out of the given ones.
        if (found == model_->options.end()) return E_FAIL;
        *value = std::stoi(found->second);
        return S_OK;
    }
    HRESULT SetInteger(DEVMODEW*, DWORD, WORD id, std::int32_t value) override
    {
        // Creates the setting if it is missing, so a write succeeds even for an item that could
        // not be read before.
        model_->options["#" + std::to_string(id)] = std::to_string(value);
        return S_OK;
    }
    HRESULT GetStringValue(DEVMODEW*, DWORD, WORD id, std::u16string& value) override
    {
        auto found = model_->options.find("#" + std::to_string(id));
        if (found == model_->options.end()) return E_FAIL;
        // Widens character by character, which is enough for the plain ASCII texts of these tests.
        value.assign(found->second.begin(), found->second.end());
        return S_OK;
    }
    HRESULT SetStringValue(DEVMODEW*, DWORD, WORD id, const std::u16string& value) override
    {
        // The reverse of the widening above: each UTF-16 unit becomes one char, so only ASCII
        // comes through unchanged.
        model_->options["#" + std::to_string(id)] = std::string(value.begin(), value.end());
        return S_OK;
    }

private:
    // Not owned. The model takes this adapter over through RegisterAdapter, so the pointer leads
    // back to the adapter's own holder.
    DdmItemModel* model_;
    std::vector<WORD> ids_;
};

// The description-declared items the special adapters lean on.
void AddSettingItems(DdmItemModel& model)
{
    // Items other adapters read or write on the way: 7, 295 and 267 for the margin edge of item
    // 325, 465 for the multiple fold of item 448, 1314 for the adjustment of item 273, and 1855
    // for the stamp colour of item 301.
    std::vector<WORD> numbers{7, 267, 295, 465, 1314, 1855};
    // 274 to 285, both ends included: the range from which item 273 draws its answer.
    for (WORD id = 274; id <= 285; ++id) numbers.push_back(id);
    model.RegisterAdapter(std::make_unique<SettingItems>(&model, numbers, 1, 4));
    // Kind and size belong to the adapter and not to the single id, so the text item 297 needs an
    // adapter of its own.
    model.RegisterAdapter(std::make_unique<SettingItems>(&model, std::vector<WORD>{297}, 2, 64));
}

// What a case expects where item 385 answers S_OK although there is no usable font size. It lies
// far from any size in the tables, so it cannot be mistaken for one.
constexpr std::int32_t kNoRead = -12345;

// One row of a table. A row either reads or writes the item, and the meaning of value follows from
// that.
struct ItemCase {
    const char* name;
    const char* pdl;
    // Put into the model after the table's setup and before Build, so a row can override what the
    // setup chose.
    Settings given;
    WORD id;
    // True writes value to the item, false reads the item and compares the answer with value.
    bool set;
    std::int32_t value;  // written, or the value read
    // Compared exactly. For a read that is to fail, value is not looked at, and the rows carry 0
    // there.
    HRESULT result;
    // Settings not named here are not compared, so a row that guards a setting against a change
    // has to list it with its old value.
    Settings after;  // settings expected after a write
};

// Runs each row on a model of its own. The order is fixed: helper items, the table's setup, the
// row's settings, Build, then one read or write, and last the comparison of the settings. The
// setup is any callable taking the model, and modelId reaches the model's constructor, for items
// that behave differently from one device to the next.
template <class Setup>
void RunItemCases(const std::vector<ItemCase>& cases, Setup setup, const char* modelId = "0x07A2")
{
    for (const ItemCase& c : cases) {
        // Puts the row's name into the message of any check that fails below, since the checks
        // share their lines.
        SCOPED_TRACE(c.name);
        // A new model for each row, so that a write in one row cannot reach the next.
        DdmItemModel model(c.pdl, modelId);
        AddSettingItems(model);
        setup(model);
        for (const auto& [feature, option] : c.given) model.options[feature] = option;
        model.Build();
        if (c.set) {
            EXPECT_EQ(model.Write(c.id, c.value), c.result);
        } else {
            HRESULT hr = S_OK;
            const std::int32_t value = model.Read(c.id, &hr);
            EXPECT_EQ(hr, c.result);
            // After an expected failure the returned number means nothing, so it is compared only
            // where the read is to succeed.
            if (SUCCEEDED(c.result)) {
                EXPECT_EQ(value, c.value);
            }
        }
        // Indexing creates a missing setting as an empty text, so a setting that was never written
        // fails against the expected option instead of being passed over.
        for (const auto& [feature, option] : c.after) EXPECT_EQ(model.options[feature], option) << feature;
    }
}

// For tables whose items need no option lists.
void NoSetup(DdmItemModel&) {}

// Items 326 and 342 are about stapling; 343, 344, 445 and 1360 are about punching. The two meet in
// the settings: EnableMixSizePrint serves both, and the punching edge is read from "2Staple", the
// setting that also holds the position of two or four staples. A change to one family can
// therefore move the other.
TEST(DdmItemAdapters, StaplingAndPunchingEdgeCodes)
{
    // The mixed sizes are looked at first: with them on, four staples at P_L_L_T read as 1799,
    // while without them two staples at the same position read as 771. Staple1 takes its position
    // from "1Staple", Staple2 and Staple4 from "2Staple". An unknown position of one staple reads
    // as 516, but a position that is missing is E_FAIL. The written code carries number and edge
    // together: 2827 sets both Staple4 and P_L_L_T. Writing 0 to item 343 sets the punching to
    // None and leaves the mixed sizes on.
    const std::vector<ItemCase> cases = {
        {"mixed stapling answers whatever the staples", "PS",
         {{"EnableMixSizePrint", "True"}, {"StapleInMenu", "Staple4"}, {"2Staple", "P_L_L_T"}}, 326, false, 1799, S_OK, {}},
        {"one staple bottom right", "PS", {{"StapleInMenu", "Staple1"}, {"1Staple", "P_BR_L_BL"}}, 326, false, 516, S_OK, {}},
        {"one staple unknown position", "PS", {{"StapleInMenu", "Staple1"}, {"1Staple", "P_X"}}, 326, false, 516, S_OK, {}},
        {"two staples left", "PS", {{"StapleInMenu", "Staple2"}, {"2Staple", "P_L_L_T"}}, 326, false, 771, S_OK, {}},
        {"staple position unreadable", "PS", {{"StapleInMenu", "Staple2"}}, 326, false, 0, E_FAIL, {}},
        {"four staples left", "PS", {{"StapleInMenu", "Off"}, {"EnableMixSizePrint", "False"}}, 326, true, 2827, S_OK,
         {{"StapleInMenu", "Staple4"}, {"2Staple", "P_L_L_T"}}},
        {"no such edge", "PS", {{"StapleInMenu", "Off"}}, 326, true, 100, E_FAIL, {{"StapleInMenu", "Off"}}},
        {"mixed two staples", "PS", {{"StapleInMenu", "Off"}}, 326, true, 1799, S_OK,
         {{"EnableMixSizePrint", "True"}, {"StapleInMenu", "Staple2"}}},
        {"mixed stapling of no value keeps the staples", "PS",
         {{"EnableMixSizePrint", "True"}, {"StapleInMenu", "Staple1"}}, 342, true, 3, E_FAIL,
         {{"EnableMixSizePrint", "True"}, {"StapleInMenu", "Staple1"}}},
        {"punch edge of two holes", "PS",
         {{"PunchHoleInMenu", "2Hole"}, {"2Staple", "P_R_L_B"}, {"EnableMixSizePrint", "False"}}, 344, false, 1028,
         S_OK, {}},
        {"no punching", "PS", {{"PunchHoleInMenu", "None"}}, 344, false, 0, S_OK, {}},
        {"holes of no punching", "PS", {{"PunchHoleInMenu", "None"}}, 445, false, 0, S_OK, {}},
        {"holes 0 is two holes", "PS", {{"PunchHoleInMenu", "None"}}, 445, true, 0, S_OK, {{"PunchHoleInMenu", "2Hole"}}},
        {"coil keeps tab paper", "PS", {{"PunchHoleInMenu", "CoilPunchTab"}}, 445, true, 3, S_OK,
         {{"PunchHoleInMenu", "CoilPunchTab"}}},
        {"coil without tab paper", "PS", {{"PunchHoleInMenu", "3Hole"}}, 445, true, 3, S_OK,
         {{"PunchHoleInMenu", "CoilPunch"}}},
        {"tab paper off leaves holes", "PS", {{"PunchHoleInMenu", "4Hole"}}, 1360, true, 0, S_OK,
         {{"PunchHoleInMenu", "4Hole"}}},
        {"tab paper off ends tab coil", "PS", {{"PunchHoleInMenu", "CoilPunchTab"}}, 1360, true, 0, S_OK,
         {{"PunchHoleInMenu", "CoilPunch"}}},
        {"mixed punching on", "PS", {{"EnableMixSizePrint", "False"}, {"PunchHoleInMenu", "2Hole"}}, 343, true, 1, S_OK,
         {{"EnableMixSizePrint", "True"}}},
        {"mixed punching off stops punching", "PS", {{"EnableMixSizePrint", "True"}, {"PunchHoleInMenu", "2Hole"}}, 343,
         true, 0, S_OK, {{"EnableMixSizePrint", "True"}, {"PunchHoleInMenu", "None"}}},
    };
    RunItemCases(cases, [](DdmItemModel& model) {
        // The list holds both coil options, because item 1360 and item 445 move between them: 3
        // written to item 445 keeps CoilPunchTab where it is set and chooses CoilPunch otherwise.
        model.optionLists["PunchHoleInMenu"] = {"None", "2Hole", "3Hole", "4Hole", "CoilPunch", "CoilPunchTab"};
    });
}

// The punching edge's set fails where a write it needs fails, or where no
// punching is chosen for it to place, with why; from mixed-size punching an
// edge turns the mixed sizes off and keeps the punching.
TEST(DdmItemAdapters, ThePunchingEdgeFailsWithTheWriteItNeeds)
{
    // The rows follow the writes an edge needs. 257 puts P_T_L_R into "2Staple"; 771 from mixed
    // sizes writes P_L_L_T and also turns EnableMixSizePrint off; 1542 needs it on; 0 needs the
    // punching at None. Refusing one of these writes has to fail the whole set. 1028 without
    // punching fails with no write refused, and the old P_L_L_T stays.
    const struct {
        const char* name;
        Settings given;
        std::vector<std::string> refused;  // the writes the settings refuse
        std::int32_t value;
        HRESULT result;
        // Holds settings that must have changed as well as those that must not, such as the 4Hole
        // kept when the mixed sizes end.
        Settings after;
        const char* why;  // in the refusal; empty for none
    } cases[] = {
        {"an edge", {{"PunchHoleInMenu", "2Hole"}, {"EnableMixSizePrint", "False"}}, {}, 257, S_OK,
         {{"2Staple", "P_T_L_R"}, {"PunchHoleInMenu", "2Hole"}}, ""},
        {"an edge ends mixed-size punching, not the punching",
         {{"PunchHoleInMenu", "4Hole"}, {"EnableMixSizePrint", "True"}}, {}, 771, S_OK,
         {{"2Staple", "P_L_L_T"}, {"PunchHoleInMenu", "4Hole"}, {"EnableMixSizePrint", "False"}}, ""},
        {"the edge's position refused", {{"PunchHoleInMenu", "2Hole"}, {"EnableMixSizePrint", "False"}}, {"2Staple"},
         257, E_FAIL, {{"PunchHoleInMenu", "2Hole"}}, "the settings do not keep \"P_T_L_R\" for 2Staple"},
        {"the mixed sizes' end refused", {{"PunchHoleInMenu", "2Hole"}, {"EnableMixSizePrint", "True"}},
         {"EnableMixSizePrint"}, 514, E_FAIL, {{"EnableMixSizePrint", "True"}},
         "the settings do not keep \"False\" for EnableMixSizePrint"},
        {"mixed-size punching refused", {{"PunchHoleInMenu", "2Hole"}, {"EnableMixSizePrint", "False"}},
         {"EnableMixSizePrint"}, 1542, E_FAIL, {{"EnableMixSizePrint", "False"}},
         "the settings do not keep \"True\" for EnableMixSizePrint"},
        {"punching off refused", {{"PunchHoleInMenu", "2Hole"}, {"EnableMixSizePrint", "False"}},
         {"PunchHoleInMenu"}, 0, E_FAIL, {{"PunchHoleInMenu", "2Hole"}},
         "the settings do not keep \"None\" for PunchHoleInMenu"},
        {"an edge without punching", {{"PunchHoleInMenu", "None"}, {"2Staple", "P_L_L_T"}}, {}, 1028, E_FAIL,
         {{"2Staple", "P_L_L_T"}, {"PunchHoleInMenu", "None"}},
         "PunchHoleInMenu is None: there is no punching to place until item 445 chooses its holes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DdmItemModel model("PS");
        AddSettingItems(model);
        // None is in the list, so where punching off fails, the refused write is the cause and not
        // a missing option.
        model.optionLists["PunchHoleInMenu"] = {"None", "2Hole", "4Hole"};
        for (const auto& [feature, option] : c.given) model.options[feature] = option;
        // Filled from the row by feature name: a refusal covers whatever option is written to that
        // feature.
        model.refusedWrites.insert(c.refused.begin(), c.refused.end());
        model.Build();
        EXPECT_EQ(model.Write(344, c.value), c.result);
        for (const auto& [feature, option] : c.after) EXPECT_EQ(model.options[feature], option) << feature;
        // The adapter keeps the reason after the write, so it is asked for once the write has
        // returned.
        const std::string said = model.FindAdapter(344)->Refusal();
        // A write that succeeds must leave no reason behind. For a failure only a part of the text
        // is compared, so the words around it may change without breaking the row.
        if (*c.why == '\0')
            EXPECT_EQ(said, "");
        else
            EXPECT_NE(said.find(c.why), std::string::npos) << said;
    }
}

// The first row repeats a case that succeeds in the stapling and punching table, with the same
// settings, item 343 and the value 0. The difference is the option list: without None there is
// nothing to write, so the item fails and both settings stay. The second row shows that a value
// other than 0 and 1 is refused too.
TEST(DdmItemAdapters, MixedPunchingOffNeverWritesAnOptionTheFeatureLacks)
{
    const std::vector<ItemCase> cases = {
        {"no None among the punch options", "PS", {{"EnableMixSizePrint", "True"}, {"PunchHoleInMenu", "2Hole"}}, 343,
         true, 0, E_FAIL, {{"EnableMixSizePrint", "True"}, {"PunchHoleInMenu", "2Hole"}}},
        {"a value of no meaning", "PS", {{"EnableMixSizePrint", "True"}, {"PunchHoleInMenu", "2Hole"}}, 343, true, 7,
         E_FAIL, {{"EnableMixSizePrint", "True"}, {"PunchHoleInMenu", "2Hole"}}},
    };
    // The list leaves None out on purpose; adding it would turn the first row into a success.
    RunItemCases(cases, [](DdmItemModel& model) { model.optionLists["PunchHoleInMenu"] = {"2Hole", "3Hole"}; });
}

// Item 262 depends on the printer language. For PCL a fit of Off reads as 267 whatever paper is
// set, while PLW reads the paper alone. For PS the booklet fit, where it is on, brings in the
// booklet's own paper, so A5 reads as 11 although FitToNewPage is Off.
TEST(DdmItemAdapters, OutputPaperSizePerLanguage)
{
    // Writing 267 takes two roads: PLW chooses SameAsPaperSize, PCL turns FitToNewPage off.
    // Writing a paper number for PCL or PS turns the fit on and sets the paper. 77 belongs to no
    // paper, and the row checks that the fit is not left switched on by the failed write. Poster
    // has no number of its own and reads as 256.
    const std::vector<ItemCase> cases = {
        {"fit off keeps the paper", "PCL", {{"FitToNewPage", "Off"}, {"OutputPaperSize", "A4"}}, 262, false, 267, S_OK, {}},
        {"PLW does not look at the fit", "PLW", {{"FitToNewPage", "Off"}, {"OutputPaperSize", "A4"}}, 262, false, 9, S_OK,
         {}},
        {"PLW same size", "PLW", {{"OutputPaperSize", "A4"}}, 262, true, 267, S_OK,
         {{"OutputPaperSize", "SameAsPaperSize"}}},
        {"PCL same size turns the fit off", "PCL", {{"FitToNewPage", "On"}}, 262, true, 267, S_OK, {{"FitToNewPage", "Off"}}},
        {"PCL fits to A5", "PCL", {{"FitToNewPage", "Off"}, {"OutputPaperSize", "A4"}}, 262, true, 11, S_OK,
         {{"FitToNewPage", "On"}, {"OutputPaperSize", "A5"}}},
        {"no paper of that number", "PCL", {{"FitToNewPage", "Off"}, {"OutputPaperSize", "A4"}}, 262, true, 77, E_FAIL,
         {{"FitToNewPage", "Off"}, {"OutputPaperSize", "A4"}}},
        {"PS booklet size", "PS",
         {{"BookletFitToNewPage", "On"}, {"BookletOutputPaperSize", "A5"}, {"FitToNewPage", "Off"}}, 262, false, 11, S_OK,
         {}},
        {"PS size without number", "PS",
         {{"BookletFitToNewPage", "Off"}, {"FitToNewPage", "On"}, {"OutputPaperSize", "Poster"}}, 262, false, 256, S_OK,
         {}},
        {"PS fit to A4", "PS", {{"BookletFitToNewPage", "Off"}, {"FitToNewPage", "Off"}}, 262, true, 9, S_OK,
         {{"FitToNewPage", "On"}, {"OutputPaperSize", "A4"}}},
    };
    RunItemCases(cases, [](DdmItemModel& model) {
        model.AddNumberedOption("PaperSize", "A4", "9");
        // Written in hexadecimal here and as 11 in the output list below; both stand for the same
        // number, so either notation has to be read.
        model.AddNumberedOption("PaperSize", "A5", "0xB");
        // Poster gets no "*DdmMap:" entry below, which is what makes it a size without a number.
        model.optionLists["OutputPaperSize"] = {"SameAsPaperSize", "A4", "A5", "Poster"};
        model.optionAttributes[{"OutputPaperSize", "A4", "*DdmMap:"}] = {"9"};
        model.optionAttributes[{"OutputPaperSize", "A5", "*DdmMap:"}] = {"11"};
        // The booklet has its own paper list, so its options need their numbers again.
        model.AddNumberedOption("BookletOutputPaperSize", "A5", "11");
    });
}

TEST(DdmItemAdapters, FormNameKeepsItsTerminator)
{
    DdmItemModel model("PS");
    model.Build();
    // dmFormName holds 32 characters, and one of them is the terminator, so 31 is the longest name
    // that fits.
    const std::string longest(31, 'F');
    EXPECT_EQ(model.WriteText(19, longest), S_OK);
    EXPECT_EQ(model.ReadText(19), std::u16string(31, u'F'));
    EXPECT_EQ(model.WriteText(19, std::string(32, 'G')), E_FAIL) << "no room for the terminator";
    // The last place of the field still holds the terminator after the refused write.
    EXPECT_EQ(model.devmode.dmFormName[31], u'\0');
    EXPECT_EQ(model.ReadText(19), std::u16string(31, u'F')) << "unchanged";
}

// Several items read a different setting depending on the language or on what the device can do.
// Gamma, item 288, uses ProGammaCorrection for PS and RGBGammaCorrection for PCL, so the same two
// settings give 4 and 1. For toner, item 1320, the value 1 means Lighter where pfsst_TonerSave is
// On and plain On where it is Off. Item 29199 accepts a level on a device without levels and
// changes nothing.
TEST(DdmItemAdapters, ImageQualityAndColour)
{
    // A density level is a single bit in the item's value. For the middle band the bit is 11 +
    // level: level 2 reads as 8192, which is bit 13, and 1024, bit 10, is written as level -1. The
    // high band starts at 65536, bit 16, for level -3. A level out of range counts as 0, so 9 in
    // the low band reads as 8, bit 3. Item 273 depends on other items: with "#1314" at 0 it needs
    // 274, 278 and 282, and fails when the last two are missing.
    const std::vector<ItemCase> cases = {
        {"PS gamma", "PS", {{"ProGammaCorrection", "Darkest"}, {"RGBGammaCorrection", "Light"}}, 288, false, 4, S_OK, {}},
        {"PCL gamma", "PCL", {{"ProGammaCorrection", "Darkest"}, {"RGBGammaCorrection", "Light"}}, 288, false, 1, S_OK, {}},
        {"PS gamma set", "PS", {{"ProGammaCorrection", "Dark"}}, 288, true, 0, S_OK, {{"ProGammaCorrection", "Lightest"}}},
        {"gamma out of range", "PS", {{"ProGammaCorrection", "Dark"}}, 288, true, 5, E_FAIL, {{"ProGammaCorrection", "Dark"}}},
        {"colour temperature unknown", "PCL", {{"RGBColorTemperature", "7000K"}}, 287, false, 0, E_FAIL, {}},
        {"toner levels", "PS", {{"pfsst_TonerSave", "On"}, {"TonerSave", "Off"}}, 1320, true, 1, S_OK,
         {{"TonerSave", "Lighter"}}},
        {"toner on or off", "PS", {{"pfsst_TonerSave", "Off"}, {"TonerSave", "Off"}}, 1320, true, 1, S_OK,
         {{"TonerSave", "On"}}},
        {"no toner levels", "PS", {{"pfsst_TonerSave", "Off"}, {"TonerSave", "On"}}, 29199, true, 3, S_OK,
         {{"TonerSave", "On"}}},
        {"toner level read", "PS", {{"TonerSave", "Lightest"}}, 29199, false, 3, S_OK, {}},
        {"middle magenta", "PS", {{"MiddleDensity_Magenta", "2"}}, 396, false, 8192, S_OK, {}},
        {"high black lowest", "PS", {{"HighDensity_Black", "-3"}}, 403, false, 65536, S_OK, {}},
        {"level out of range counts 0", "PS", {{"LowDensity_Cyan", "9"}}, 392, false, 8, S_OK, {}},
        {"middle magenta set", "PS", {{"MiddleDensity_Magenta", "2"}}, 396, true, 1024, S_OK,
         {{"MiddleDensity_Magenta", "-1"}}},
        {"icm general", "PLW", {{"GraphicsMode", "General"}}, 293, false, 2, S_OK, {}},
        {"icm adjustment", "PLW", {{"GraphicsMode", "Expert"}, {"ImageAdjustmentMode", "ICMAdjustment"}}, 293, false, 3,
         S_OK, {}},
        {"icm unknown adjustment fails", "PLW", {{"GraphicsMode", "Expert"}, {"ImageAdjustmentMode", "Vivid"}}, 293, false,
         0, E_FAIL, {}},
        {"icm unknown mode fails", "PLW", {{"GraphicsMode", "Photo"}}, 293, false, 0, E_FAIL, {}},
        {"icm complementary", "PLW", {{"GraphicsMode", "General"}}, 293, true, 4, S_OK,
         {{"GraphicsMode", "Expert"}, {"ImageAdjustmentMode", "ComplementaryColorConversion"}}},
        {"profile from file", "PCL", {{"ProfileInputImage", "Monitor"}}, 1305, true, 0, S_OK,
         {{"ProfileInputImage", "FileName"}}},
        {"profile stays", "PCL", {{"ProfileInputImage", "Monitor"}}, 1305, true, 1, S_OK,
         {{"ProfileInputImage", "Monitor"}}},
        {"adjust per object", "PCL", {{"#1314", "1"}, {"#275", "0"}, {"#279", "0"}, {"#283", "0"}, {"#276", "0"},
                                      {"#280", "1"}, {"#277", "0"}, {"#281", "0"}, {"#285", "0"}},
         273, false, 2, S_OK, {}},
        {"adjust all objects", "PCL", {{"#1314", "0"}, {"#274", "0"}, {"#278", "0"}, {"#282", "5"}}, 273, false, 7, S_OK, {}},
        {"adjust item unreadable", "PCL", {{"#1314", "0"}, {"#274", "0"}}, 273, false, 0, E_FAIL, {}},
    };
    RunItemCases(cases, NoSetup);
}

TEST(DdmItemAdapters, NegativeImageExistsForMonochromePostScript)
{
    for (const char* imager : {"Mono", "Color"}) {
        DdmItemModel model("PS");
        // NegativeImage is True for both imagers, so the imager type alone decides whether item
        // 29215 can be read. It is set before Build.
        model.options["pfsst_ImagerType"] = imager;
        model.options["NegativeImage"] = "True";
        model.Build();
        HRESULT hr = S_OK;
        const std::int32_t value = model.Read(29215, &hr);
        EXPECT_EQ(hr, std::string(imager) == "Mono" ? S_OK : E_FAIL) << imager;
        if (SUCCEEDED(hr)) {
            EXPECT_EQ(value, 1);
        }
    }
}

TEST(DdmItemAdapters, PrintQualityCombinesTheResolutionFields)
{
    DdmItemModel model("PS");
    // A value different from the 1200 written below, so that a write to this field would show.
    model.devmode.dmYResolution = 300;
    model.Build();
    // The high 16 bits go to dmPrintQuality: 600 * 65536 + 1200 gives 600 there, and the 1200 is
    // dropped.
    ASSERT_EQ(model.Write(14, 600 * 65536 + 1200), S_OK);
    EXPECT_EQ(model.devmode.dmPrintQuality, 600);
    EXPECT_EQ(model.devmode.dmYResolution, 300) << "the low half is not written";
    // Reading joins both fields, so the result is not the number written: the low half is the 300
    // that was there from the start.
    EXPECT_EQ(model.Read(14), 600 * 65536 + 300);
    EXPECT_EQ(model.Read(21), 300);
    // A resolution its field cannot hold is refused, not cut to its low 16
    // bits; the field keeps its value.
    const struct {
        WORD id;
        // The values lie just outside a signed 16-bit field or far beyond it. Cut to 16 bits,
        // 0x10258 would become 600 and 70000 would become 4464, both believable resolutions; 32768
        // would turn into -32768 and -32769 into 32767.
        std::int32_t value;
    } refused[] = {{21, 0x10258}, {21, 70000}, {20, 65536}, {20, 32768}, {20, -32769}};
    for (const auto& r : refused) {
        SCOPED_TRACE(std::to_string(r.id) + "=" + std::to_string(r.value));
        // Any failure code will do here; what counts is that both fields stay as they were.
        EXPECT_TRUE(FAILED(model.Write(r.id, r.value)));
        EXPECT_EQ(model.devmode.dmPrintQuality, 600);
        EXPECT_EQ(model.devmode.dmYResolution, 300);
    }
    // The largest value the field can hold, one below the 32768 refused for item 20.
    ASSERT_EQ(model.Write(21, 32767), S_OK);
    EXPECT_EQ(model.devmode.dmYResolution, 32767);
    ASSERT_EQ(model.Write(20, -4), S_OK) << "a negative quality (draft .. high) is a value of the field";
    EXPECT_EQ(model.devmode.dmPrintQuality, -4);
}

// Items 334 and 336 share the setting JobType: Form reads as 0 in the first and as 1 in the
// second, and writing 0 to 336 leaves Form in place. Items 5186 and 5203 share AccountingSystem in
// the same way, so a write to one must not undo what the other expresses: accounting on keeps
// UseTool, and tool off turns UseTool into Standard but leaves Standard alone.
TEST(DdmItemAdapters, JobTypeDelayAndAccounting)
{
    // The delay is one number, hour * 256 + minute: 2334 is 9 * 256 + 30. Writing minute 45 gives
    // 2349, and writing hour 10 gives 2590, so the other half is kept both times. The hour 0x10A
    // is 266; cut to a byte it would pass as 10, which is why the row expects a failure and the
    // old time.
    const std::vector<ItemCase> cases = {
        {"form job type", "PCL", {{"JobType", "Form"}}, 334, false, 0, S_OK, {}},
        {"form job", "PCL", {{"JobType", "Form"}}, 336, false, 1, S_OK, {}},
        {"form job stays", "PCL", {{"JobType", "Form"}}, 336, true, 0, S_OK, {{"JobType", "Form"}}},
        {"job type of no meaning", "PCL", {{"JobType", "NormalPrint"}}, 334, true, 6, E_FAIL, {{"JobType", "NormalPrint"}}},
        {"delayed print", "PCL", {{"JobType", "NormalPrint"}}, 334, true, 4, S_OK, {{"JobType", "DelayedPrint"}}},
        {"unknown job type", "PCL", {{"JobType", "Proof"}}, 334, false, 0, E_FAIL, {}},
        // Sample Print needs two copies or more, as on every road.
        {"sample print at one copy", "PCL", {{"JobType", "NormalPrint"}, {"Copies", "1"}}, 334, true, 2, E_FAIL,
         {{"JobType", "NormalPrint"}}},
        {"sample print at two copies", "PCL", {{"JobType", "NormalPrint"}, {"Copies", "2"}}, 334, true, 2, S_OK,
         {{"JobType", "SamplePrint"}}},
        {"delay hours", "PS", {{"DelayedPrintTime", "2334"}}, 451, false, 9, S_OK, {}},
        {"delay minutes", "PS", {{"DelayedPrintTime", "2334"}}, 452, false, 30, S_OK, {}},
        {"delay minutes set", "PS", {{"DelayedPrintTime", "2334"}}, 452, true, 45, S_OK, {{"DelayedPrintTime", "2349"}}},
        {"delay hours set", "PS", {{"DelayedPrintTime", "2334"}}, 451, true, 10, S_OK, {{"DelayedPrintTime", "2590"}}},
        // An hour or minute beyond its byte is refused, not cut to it.
        {"delay hours beyond the byte", "PS", {{"DelayedPrintTime", "2334"}}, 451, true, 0x10A, E_FAIL,
         {{"DelayedPrintTime", "2334"}}},
        {"delay minutes below 0", "PS", {{"DelayedPrintTime", "2334"}}, 452, true, -1, E_FAIL,
         {{"DelayedPrintTime", "2334"}}},
        {"tool off keeps standard", "PS", {{"AccountingSystem", "Standard"}}, 5186, true, 0, S_OK,
         {{"AccountingSystem", "Standard"}}},
        {"tool off", "PS", {{"AccountingSystem", "UseTool"}}, 5186, true, 0, S_OK, {{"AccountingSystem", "Standard"}}},
        {"accounting on keeps the tool", "PS", {{"AccountingSystem", "UseTool"}}, 5203, true, 1, S_OK,
         {{"AccountingSystem", "UseTool"}}},
        {"accounting on", "PS", {{"AccountingSystem", "None"}}, 5203, true, 1, S_OK, {{"AccountingSystem", "Standard"}}},
        {"accounting value of no meaning", "PS", {{"AccountingSystem", "None"}}, 5203, true, 2, E_FAIL,
         {{"AccountingSystem", "None"}}},
        {"accounting through the tool", "PS", {{"AccountingSystem", "UseTool"}}, 5186, false, 1, S_OK, {}},
    };
    RunItemCases(cases, NoSetup);
}

TEST(DdmItemAdapters, PasswordsTravelScrambledOrOnlyInward)
{
    DdmItemModel model("PS");
    // Both sizes below follow from this maximum of 12 characters, so changing it changes them too.
    model.featureAttributes[{"SecurePrintPasscode", "*MaxLength:"}] = {"12"};
    model.options["SecurePrintPasscode"] = "";
    model.Build();
    std::int32_t valueClass = -1;
    // Base64 turns 3 bytes into 4 characters, so 12 bytes become 16, and the terminator makes 17.
    EXPECT_EQ(model.GetItemSize(5159, &valueClass), 17u) << "Base64 of 12 bytes and a terminator";
    EXPECT_EQ(valueClass, Kvpf::kDdmValueString);
    // The plain form needs no encoding: 12 characters and the terminator. The value class may be
    // left out by passing null.
    EXPECT_EQ(model.GetItemSize(29186, nullptr), 13u);
    EXPECT_EQ(model.GetItemSize(5160, nullptr), 0u) << "no \"*MaxLength:\"";

    EXPECT_EQ(model.ReadText(5159), u"") << "an empty passcode";
    // Changed after Build, and the next read already sees it: the item is read from the settings
    // at the time of the call.
    model.options["SecurePrintPasscode"] = "4711";
    const std::u16string stored = model.ReadText(5159);
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored.find(u"4711"), std::u16string::npos) << "never the plain passcode";
    // Item 29186 can be written but reads as empty even while a passcode is set, as it is here.
    EXPECT_EQ(model.ReadText(29186), u"") << "plain items never give a passcode out";

    // The scrambled text is accepted back and unscrambled, so saving and restoring the item keeps
    // the passcode.
    ASSERT_EQ(model.WriteText(5159, std::string(stored.begin(), stored.end())), S_OK);
    EXPECT_EQ(model.options["SecurePrintPasscode"], "4711") << "the read value written back";
    ASSERT_EQ(model.WriteText(29186, ""), S_OK);
    EXPECT_EQ(model.options["SecurePrintPasscode"], "4711") << "an empty plain value changes nothing";
    // A plain text that is not empty is stored as it stands, without scrambling.
    ASSERT_EQ(model.WriteText(29186, "0815"), S_OK);
    EXPECT_EQ(model.options["SecurePrintPasscode"], "0815");
    EXPECT_EQ(model.WriteText(29186, std::string(14, '1')), E_FAIL) << "beyond the item's size";
    // The two items treat an empty text differently: here it clears the passcode, while for item
    // 29186 above it changes nothing.
    ASSERT_EQ(model.WriteText(5159, ""), S_OK);
    EXPECT_EQ(model.options["SecurePrintPasscode"], "") << "an empty stored value clears it";
    EXPECT_EQ(model.WriteText(5160, "x"), E_FAIL) << "size 0 refuses every text";
}

TEST(DdmItemAdapters, MailboxNumberIsText)
{
    DdmItemModel model("PS");
    model.options["MailboxNumber"] = "00012";
    model.Build();
    // The leading zeros must survive, which they would not if the item went through a number.
    EXPECT_EQ(model.ReadText(435), u"00012");
    ASSERT_EQ(model.WriteText(435, "42"), S_OK);
    EXPECT_EQ(model.options["MailboxNumber"], "42");
    // Six characters, one more than fits.
    EXPECT_EQ(model.WriteText(435, "123456"), E_FAIL) << "five characters at most";
}

// The tray table runs inside the machine fixture; the other tests of these adapters use the item
// model alone.
class DdmTrayItems : public testsupport::MachineTest {};

// The item ids count up with the tray. The size of tray n is item 6144 + n, so 6145 is tray 1 and
// 6156 is tray 12; the width is 6189 + n, so 6190 is tray 1 and 6195 is tray 6. Widths and lengths
// are kept a hundred times finer than the item's value: 210000 reads as 2100, and 1500 is written
// as 150000.
TEST_F(DdmTrayItems, PaperInTheTrays)
{
    // Which trays answer depends on TrayComposition: A4 in tray 3 reads as 273 with 4TrayHC, and
    // A4 in tray 5 does so with 4Tray. Writing 275 builds a custom size from the tray's width and
    // length settings. While a size is custom, a new width is carried into it; a named size such
    // as A4 keeps its name when the length changes. Values without meaning differ by item: feed 7
    // becomes *Undefined, but paper type 99 and size 12 fail and change nothing.
    const std::vector<ItemCase> cases = {
        {"tray 3 without the module", "PS", {{"TrayComposition", "4TrayHC"}, {"PaperSize_Tray3", "A4"}}, 6147, false, 273,
         S_OK, {}},
        {"tray 5 needs the module", "PS", {{"TrayComposition", "4Tray"}, {"PaperSize_Tray5", "A4"}}, 6149, false, 273,
         S_OK, {}},
        {"tray 5 with the module", "PS", {{"TrayComposition", "4TrayHC"}, {"PaperSize_Tray5", "A4"}}, 6149, false, 9,
         S_OK, {}},
        {"a custom size", "PS", {{"PaperSize_Tray1", "*Size:100000,200000"}}, 6145, false, 275, S_OK, {}},
        {"a paper of no output size", "PS", {{"PaperSize_Tray2", "Tabloid"}}, 6146, false, 273, S_OK, {}},
        {"tray 12 has no feature", "PS", {}, 6156, false, 0, S_OK, {}},
        {"tray 12 ignores a size", "PS", {}, 6156, true, 9, S_OK, {}},
        {"tray 6 width without the module", "PS", {{"TrayComposition", "4Tray"}, {"PaperWidth_Tray6", "210000"}}, 6195,
         false, 0, S_OK, {}},
        {"tray 1 width", "PS", {{"PaperWidth_Tray1", "210000"}}, 6190, false, 2100, S_OK, {}},
        {"short edge first front to back", "PS", {{"pfsst_FeedDirection", "FB"}, {"PaperDirection_Tray1", "SEF"}}, 6160,
         false, 1, S_OK, {}},
        {"short edge first", "PS", {{"PaperDirection_Tray1", "SEF"}}, 6160, false, 2, S_OK, {}},
        {"feed of no meaning", "PS", {{"PaperDirection_Tray1", "SEF"}}, 6160, true, 7, S_OK,
         {{"PaperDirection_Tray1", "*Undefined"}}},
        {"unknown paper type", "PS", {{"PaperType_Tray1", "Vellum"}}, 6175, false, 28, S_OK, {}},
        {"paper type", "PS", {{"PaperType_Tray1", "Thick"}}, 6175, false, 3, S_OK, {}},
        {"no paper type", "PS", {{"PaperType_Tray1", "Thick"}}, 6175, true, 28, S_OK, {{"PaperType_Tray1", "*Undefined"}}},
        {"paper type of no option", "PS", {{"PaperType_Tray1", "Thick"}}, 6175, true, 99, E_FAIL,
         {{"PaperType_Tray1", "Thick"}}},
        {"colour", "PS", {{"PaperColor_Tray7", "Blue"}}, 6301, false, 2, S_OK, {}},
        {"unknown colour", "PS", {{"PaperColor_Tray7", "Teal"}}, 6301, false, 0, S_OK, {}},
        {"size by number", "PS", {{"PaperSize_Tray2", "A4"}}, 6146, true, 11, S_OK, {{"PaperSize_Tray2", "A5"}}},
        {"size of no paper", "PS", {{"PaperSize_Tray2", "A4"}}, 6146, true, 273, S_OK,
         {{"PaperSize_Tray2", "*Undefined"}}},
        {"size of no number", "PS", {{"PaperSize_Tray2", "A4"}}, 6146, true, 12, E_FAIL, {{"PaperSize_Tray2", "A4"}}},
        {"custom size from width and length", "PS",
         {{"PaperSize_Tray2", "*Size:100000,200000"}, {"PaperWidth_Tray2", "150000"}, {"PaperLength_Tray2", "250000"}},
         6146, true, 275, S_OK, {{"PaperSize_Tray2", "*Size:150000,250000"}}},
        {"a custom size follows its width", "PS",
         {{"PaperSize_Tray2", "*Size:100000,200000"}, {"PaperWidth_Tray2", "100000"}, {"PaperLength_Tray2", "200000"}},
         6191, true, 1500, S_OK, {{"PaperWidth_Tray2", "150000"}, {"PaperSize_Tray2", "*Size:150000,200000"}}},
        {"a named size keeps its name", "PS",
         {{"PaperSize_Tray2", "A4"}, {"PaperWidth_Tray2", "210000"}, {"PaperLength_Tray2", "297000"}}, 6206, true, 3000,
         S_OK, {{"PaperLength_Tray2", "300000"}, {"PaperSize_Tray2", "A4"}}},
    };
    RunItemCases(cases, [](DdmItemModel& model) {
        // Tabloid is not listed, so a tray holding it reads as 273. The numbers of the tray sizes
        // come from this list.
        model.optionLists["OutputPaperSize"] = {"SameAsPaperSize", "A4", "A5"};
        model.optionAttributes[{"OutputPaperSize", "A4", "*DdmMap:"}] = {"9"};
        model.optionAttributes[{"OutputPaperSize", "A5", "*DdmMap:"}] = {"11"};
        // The tray settings hold option names of PaperType and PaperColor. Vellum and Teal are
        // left out, which gives the unknown type 28 and the unknown colour 0.
        model.AddNumberedOption("PaperType", "Plain", "1");
        model.AddNumberedOption("PaperType", "Thick", "3");
        model.AddNumberedOption("PaperColor", "White", "1");
        model.AddNumberedOption("PaperColor", "Blue", "2");
    });
}

// Item 4357 has three behaviours, chosen by the model id: the position in the option list, a fixed
// pair of values, or four trays throughout.
TEST(DdmItemAdapters, TrayModuleByPositionOrByOlderModel)
{
    // The value is the index in the list of options: None is 0, 4Tray 1 and 4TrayHC 2. With three
    // options 3 is the first index past the end, and -1 lies before the start; both must be
    // refused before the list is indexed.
    const std::vector<ItemCase> positions = {
        {"position", "PS", {{"TrayComposition", "4TrayHC"}}, 4357, false, 2, S_OK, {}},
        {"set position", "PS", {{"TrayComposition", "4TrayHC"}}, 4357, true, 0, S_OK, {{"TrayComposition", "None"}}},
        {"position beyond the list", "PS", {{"TrayComposition", "4Tray"}}, 4357, true, 3, E_FAIL,
         {{"TrayComposition", "4Tray"}}},
        {"negative position", "PS", {{"TrayComposition", "4Tray"}}, 4357, true, -1, E_FAIL, {{"TrayComposition", "4Tray"}}},
    };
    // The three tables share this list, so a difference between them comes from the model id.
    auto lists = [](DdmItemModel& model) { model.optionLists["TrayComposition"] = {"None", "4Tray", "4TrayHC"}; };
    RunItemCases(positions, lists, "0x07A2");
    // Here 1 stands for 4Tray and 2 for 4TrayHC. These agree with the positions above, but None is
    // not among the values the model offers, as the value list at the end shows.
    const std::vector<ItemCase> older = {
        {"high capacity", "PS", {{"TrayComposition", "4TrayHC"}}, 4357, false, 2, S_OK, {}},
        {"set high capacity", "PS", {{"TrayComposition", "4Tray"}}, 4357, true, 2, S_OK, {{"TrayComposition", "4TrayHC"}}},
        {"set four trays", "PS", {{"TrayComposition", "4TrayHC"}}, 4357, true, 1, S_OK, {{"TrayComposition", "4Tray"}}},
    };
    RunItemCases(older, lists, "0x07B3");
    // The setting has no influence on the read, and writing 2 still stores 4Tray. A write
    // therefore succeeds without keeping the value it was given.
    const std::vector<ItemCase> fixed = {
        {"always four trays", "PS", {{"TrayComposition", "4TrayHC"}}, 4357, false, 1, S_OK, {}},
        {"writes four trays", "PS", {{"TrayComposition", "4TrayHC"}}, 4357, true, 2, S_OK, {{"TrayComposition", "4Tray"}}},
    };
    RunItemCases(fixed, lists, "0x07C5");

    for (const auto& [model, expected] : {std::pair{"0x07B3", std::vector<std::int32_t>{1, 2}},
                                          std::pair{"0x07C5", std::vector<std::int32_t>{1}}}) {
        // No option list is set up for this model, so the expected values must come from the model
        // id and not from TrayComposition.
        DdmItemModel items("PS", model);
        items.Build();
        std::vector<std::int32_t> values;
        EXPECT_TRUE(items.GetItemValueList(4357, values)) << model << ": the list is answered";
        EXPECT_EQ(values, expected) << model;
    }
}

// One setting often carries two items. FoldingType holds the kind for item 448 and the side for
// item 450, so changing one has to keep the other: a bi-fold outside becomes a Z-fold outside, and
// from Off the side starts as inside. The multiple bi-fold has no side, and a side written to it
// is accepted without effect.
TEST(DdmItemAdapters, FoldingOffsetMarginEdgeAndPageLayout)
{
    // Item 448 also asks item 465: with 2 there, the multiple fold gets staples, with 1 it does
    // not. Item 325 works out the binding code from items 7 and 295; 2 and 2 with edge 1 give 6 in
    // item 267, and a sheet class or orientation it does not know fails without touching 267. Item
    // 264 joins MultipleUp and ImageOrder: 4Up with Regular_Vert reads as 4, writing 6 changes
    // just the order, and writing 0 resets both.
    const std::vector<ItemCase> cases = {
        {"C-fold outside kind", "PS", {{"FoldingType", "CTriFoldSingleOutside"}}, 448, false, 3, S_OK, {}},
        {"C-fold outside side", "PS", {{"FoldingType", "CTriFoldSingleOutside"}}, 450, false, 1, S_OK, {}},
        {"Z-fold keeps outside", "PS", {{"FoldingType", "BiFoldSingleOutside"}}, 448, true, 2, S_OK,
         {{"FoldingType", "ZTriFoldSingleOutside"}}},
        {"Z-fold inside", "PS", {{"FoldingType", "Off"}}, 448, true, 2, S_OK, {{"FoldingType", "ZTriFoldSingleInside"}}},
        {"multiple bi-fold with staples", "PS", {{"FoldingType", "Off"}, {"#465", "2"}}, 448, true, 5, S_OK,
         {{"FoldingType", "BiFoldAndStapleMultiple"}}},
        {"multiple bi-fold", "PS", {{"FoldingType", "Off"}, {"#465", "1"}}, 448, true, 5, S_OK,
         {{"FoldingType", "BiFoldMutiple"}}},
        {"multiple bi-fold has no side", "PS", {{"FoldingType", "BiFoldMutiple"}}, 450, true, 1, S_OK,
         {{"FoldingType", "BiFoldMutiple"}}},
        {"side beyond outside", "PS", {{"FoldingType", "CTriFoldSingleInside"}}, 450, true, 2, E_FAIL,
         {{"FoldingType", "CTriFoldSingleInside"}}},
        {"fold kind of no row", "PS", {{"FoldingType", "Off"}}, 448, true, 6, E_FAIL, {{"FoldingType", "Off"}}},
        {"per page needs no set offset", "PS", {{"OffsetStacking", "OffsetPerJob"}}, 474, true, 2, S_OK,
         {{"OffsetStacking", "OffsetPerJob"}}},
        {"per collate", "PS", {{"OffsetStacking", "None"}}, 474, true, 2, S_OK, {{"OffsetStacking", "OffsetPerCollate"}}},
        {"per set", "PS", {{"OffsetStacking", "None"}}, 331, true, 2, S_OK, {{"OffsetStacking", "OffsetPerSet"}}},
        {"margin edge", "PS", {{"#7", "2"}, {"#295", "2"}, {"#267", "0"}}, 325, true, 1, S_OK, {{"#267", "6"}}},
        {"margin edge read", "PS", {{"#267", "6"}}, 325, false, 1, S_OK, {}},
        {"margin edge of no sheet class", "PS", {{"#7", "2"}, {"#295", "6"}, {"#267", "0"}}, 325, true, 1, E_FAIL,
         {{"#267", "0"}}},
        {"margin edge of an orientation of no code", "PS", {{"#7", "3"}, {"#295", "1"}, {"#267", "0"}}, 325, true, 1,
         E_FAIL, {{"#267", "0"}}},
        {"binding code of no edge", "PS", {{"#267", "9"}}, 325, false, 0, E_FAIL, {}},
        {"no poster for PostScript", "PS", {{"PageLayout", "None"}}, 321, true, 1, E_FAIL, {{"PageLayout", "None"}}},
        {"poster", "PCL", {{"PageLayout", "None"}}, 321, true, 1, S_OK, {{"PageLayout", "Poster"}, {"BookletLayout", "Off"}}},
        {"booklet", "PS", {{"PageLayout", "None"}}, 321, true, 2, S_OK, {{"PageLayout", "Booklet"}, {"BookletLayout", "On"}}},
        {"two up reversed", "PCL", {{"MultipleUp", "2Up"}, {"ImageOrder", "Converse_Horz"}}, 264, false, 2, S_OK, {}},
        {"four up vertical", "PCL", {{"MultipleUp", "4Up"}, {"ImageOrder", "Regular_Vert"}}, 264, false, 4, S_OK, {}},
        {"arrangement off", "PCL", {{"MultipleUp", "4Up"}, {"ImageOrder", "Regular_Vert"}}, 264, true, 0, S_OK,
         {{"MultipleUp", "None"}, {"ImageOrder", "Regular_Horz"}}},
        {"order only", "PCL", {{"MultipleUp", "4Up"}, {"ImageOrder", "Regular_Vert"}}, 264, true, 6, S_OK,
         {{"MultipleUp", "4Up"}, {"ImageOrder", "Converse_Vert"}}},
        {"arrangement of no meaning", "PCL", {{"MultipleUp", "4Up"}}, 264, true, 7, E_FAIL, {{"MultipleUp", "4Up"}}},
        {"no arrangement item for PostScript", "PS", {{"OSType", "WindowsXP"}, {"MultipleUp", "None"}, {"ImageOrder", "x"}},
         264, false, 0, E_FAIL, {}},
    };
    RunItemCases(cases, NoSetup);
}

// The stored text and the item differ by a factor of ten for the stamp scale and the font size: 85
// reads as 850, and 10.5 reads as 105. On the way back 855 loses its last digit and stays 85,
// while a font size of 120 is stored with its decimal as 12.0.
TEST(DdmItemAdapters, StampAndFontSizes)
{
    // 999999999 times ten is more than a signed 32-bit value holds, so the scale fails instead of
    // wrapping. The font size, item 385, answers S_OK even without a usable size, so callers
    // cannot tell from the result alone. The header height, item 359, fails in that case, and also
    // for "14pt", because the whole text has to be a number. Item 301 passes reads and writes on
    // to item 1855.
    const std::vector<ItemCase> cases = {
        {"stamp scale", "PCL", {{"wmScale", "85"}}, 1856, false, 850, S_OK, {}},
        {"stamp scale set", "PCL", {{"wmScale", "85"}}, 1856, true, 855, S_OK, {{"wmScale", "85"}}},
        {"stamp scale beyond an item value", "PCL", {{"wmScale", "999999999"}}, 1856, false, 0, E_FAIL, {}},
        {"font size beyond an item value", "PCL", {{"FontSetupNotAppFontSize", "1e300"}}, 385, false, kNoRead, S_OK, {}},
        {"font size", "PCL", {{"FontSetupNotAppFontSize", "10.5"}}, 385, false, 105, S_OK, {}},
        {"font size set", "PCL", {{"FontSetupNotAppFontSize", "10.5"}}, 385, true, 120, S_OK,
         {{"FontSetupNotAppFontSize", "12.0"}}},
        {"font size unreadable", "PCL", {}, 385, false, kNoRead, S_OK, {}},
        {"header height unreadable", "PCL", {}, 359, false, 0, E_FAIL, {}},
        {"header height", "PCL", {{"HFFontSize", "14"}}, 359, false, 14, S_OK, {}},
        {"header height that is no number", "PCL", {{"HFFontSize", "14pt"}}, 359, false, 0, E_FAIL, {}},
        {"stamp colour", "PCL", {{"#1855", "3"}}, 301, false, 3, S_OK, {}},
        {"stamp colour fails with its item", "PCL", {}, 301, false, 0, E_FAIL, {}},
        {"stamp colour set", "PCL", {{"#1855", "3"}}, 301, true, 5, S_OK, {{"#1855", "5"}}},
    };
    RunItemCases(cases, NoSetup);

    // The text pair 298 and 297 needs text calls, which the table does not offer, so it gets a
    // model of its own.
    DdmItemModel model("PS");
    AddSettingItems(model);
    model.Build();
    HRESULT hr = S_OK;
    // No "#297" has been set yet, so the item behind 298 cannot be read, and 298 has to pass that
    // failure on.
    model.ReadText(298, &hr);
    EXPECT_EQ(hr, E_FAIL) << "fails as item 297 fails";
    ASSERT_EQ(model.WriteText(298, "Confidential"), S_OK);
    // The text written through 298 is found in the setting of 297: item 298 keeps nothing itself.
    EXPECT_EQ(model.options["#297"], "Confidential");
    EXPECT_EQ(model.ReadText(298), u"Confidential");
}

// Four ids, 257, 258, 1793 and 8204, give the same version number. The write to 258 shows that a
// read-only item answers S_OK and drops the value instead of failing.
TEST(DdmItemAdapters, IdentityAndConfiguration)
{
    // The feature set decides which setting stands behind item 5199: BiDirectionalCommunication
    // for MN, GetTrayInfomation for KV. The memory item 4355 works by position, so 512MB, the
    // third of three options, reads as 2, and 3 is already past the end.
    const std::vector<ItemCase> cases = {
        {"driver version", "PS", {}, 258, false, 24774, S_OK, {}},
        {"structure version", "PS", {}, 257, false, 24774, S_OK, {}},
        {"structure version again", "PS", {}, 8204, false, 24774, S_OK, {}},
        {"structure version third", "PS", {}, 1793, false, 24774, S_OK, {}},
        {"driver version is read only", "PS", {}, 258, true, 1, S_OK, {}},
        {"bidi of the MN family", "PS", {{"pfsst_FeatureSet", "MN"}, {"BiDirectionalCommunication", "On"}}, 5199, false, 1,
         S_OK, {}},
        {"bidi of the others", "PS", {{"pfsst_FeatureSet", "KV"}, {"GetTrayInfomation", "On"}}, 5199, true, 0, S_OK,
         {{"GetTrayInfomation", "Off"}}},
        {"bidi of no meaning", "PS", {{"pfsst_FeatureSet", "KV"}, {"GetTrayInfomation", "On"}}, 5199, true, 2, E_FAIL,
         {{"GetTrayInfomation", "On"}}},
        {"memory position", "PCL", {{"InstalledMemory", "512MB"}}, 4355, false, 2, S_OK, {}},
        {"memory beyond the list", "PCL", {{"InstalledMemory", "512MB"}}, 4355, true, 3, E_FAIL,
         {{"InstalledMemory", "512MB"}}},
        {"memory set", "PCL", {{"InstalledMemory", "512MB"}}, 4355, true, 0, S_OK, {{"InstalledMemory", "128MB"}}},
    };
    RunItemCases(cases, [](DdmItemModel& model) {
        // The order matters here, since the items' values are positions in this list.
        model.optionLists["InstalledMemory"] = {"128MB", "256MB", "512MB"};
    });

    // The same model id in both notations: 0x07C3 is 7 * 256 + 195 = 1987.
    for (const char* text : {"0x07C3", "1987"}) {
        DdmItemModel model("PS", text);
        model.Build();
        EXPECT_EQ(model.Read(5137), 1987) << text;
    }
}

// One setting feeds two items. An address with a colon shows in item 8213, one without in item
// 8209, and the other item reads as empty.
TEST(DdmItemAdapters, NetworkAddressIsSplitByColon)
{
    struct Case {
        const char* address;
        const char16_t* plain;  // item 8209
        const char16_t* colon;  // item 8213
    };
    const Case cases[] = {{"192.168.0.20", u"192.168.0.20", u""}, {"fe80::1", u"", u"fe80::1"}};
    for (const Case& c : cases) {
        DdmItemModel model("PS");
        model.options["NetworkAddress"] = c.address;
        model.Build();
        EXPECT_EQ(model.ReadText(8209), c.plain) << c.address;
        EXPECT_EQ(model.ReadText(8213), c.colon) << c.address;
        // Because one of the two items is empty for any given address, writing back what was read
        // must not wipe the setting through the empty one.
        ASSERT_EQ(model.WriteText(8213, ""), S_OK);
        EXPECT_EQ(model.options["NetworkAddress"], c.address) << "an empty address changes nothing";
    }
    DdmItemModel model("PS");
    model.Build();
    // The split applies to reading alone: this address has no colon and is still taken by item
    // 8213.
    ASSERT_EQ(model.WriteText(8213, "10.0.0.1"), S_OK) << "either item writes the address";
    EXPECT_EQ(model.options["NetworkAddress"], "10.0.0.1");
}

TEST(DdmItemAdapters, DevmodeFieldsAndNames)
{
    DdmItemModel model("PS");
    model.devmode.dmSpecVersion = 0x401;
    model.devmode.dmDriverVersion = 0x600;
    // Needs more than 16 bits, so a read that cut the field to a WORD would give 0x2345 and fail.
    model.devmode.dmFields = 0x12345;
    std::u16string name = u"KV Sample";
    // Copies the nine characters without a terminator, so the comparison below relies on the rest
    // of the field being zero.
    std::copy(name.begin(), name.end(), model.devmode.dmDeviceName);
    model.Build();
    EXPECT_EQ(model.Read(2), 0x401);
    EXPECT_EQ(model.Read(3), 0x600);
    EXPECT_EQ(model.Read(6), 0x12345);
    ASSERT_EQ(model.Write(6, 0x10), S_OK);
    EXPECT_EQ(model.devmode.dmFields, 0x10u);
    // The write reports success although the field is not changed, the same answer as for the
    // read-only driver version.
    ASSERT_EQ(model.Write(2, 7), S_OK);
    EXPECT_EQ(model.devmode.dmSpecVersion, 0x401) << "read only";
    EXPECT_EQ(model.ReadText(1), name);
    HRESULT hr = S_OK;
    model.ReadText(259, &hr);
    EXPECT_EQ(hr, E_FAIL) << "no printer to ask for its driver";
}

TEST(DdmItemAdapters, AllFiftySixRegistrationsAreLive)
{
    // The loop walks the whole table, so a row added later is checked without a change here, and
    // its name appears in the message if its make is null.
    for (const Kvpf::DdmAdapterRow& row : Kvpf::DdmAdapterRows()) EXPECT_NE(row.make, nullptr) << row.name;
}

}  // namespace
