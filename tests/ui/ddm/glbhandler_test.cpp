// The security-marking link: the registration of drivers in the product's
// key, the handler's own adapters and their precedence, and the binding to
// the product's library (its stand-in, samples/outside/glbproduct.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ddm/ddmpaperout.h"
#include "ddm/glbhandler.h"
#include "ddm/glblink.h"
#include "machine/machine.h"
#include "support/ddm_item_model.h"
#include "support/machine_fixture.h"
#include "win/msgbox.h"
#include "win/registry.h"
#include "win/user.h"

namespace {

using Kvpf::IsQuotedNameInValue;

TEST(GlbQuotedName, EveryQuotedOccurrenceIsLookedAt)
{
    struct Case {
        const char* label;
        const char* data;
        bool registered;
    };
    // In the case with the longer name first, the text KV PS is found inside "KV PS Plus" but no
    // quote follows it. The search has to go on to the second entry instead of giving up at the
    // first hit.
    const Case cases[] = {
        {"alone", "\"KV PS\"", true},
        {"second of two", "\"Other\",\"KV PS\"", true},
        {"without quotes", "KV PS", false},
        {"quote only before", "\"KV PS", false},
        {"at the very start", "KV PS\"", false},
        {"longer name first, exact later", "\"KV PS Plus\",\"KV PS\"", true},
        {"only a longer name", "\"KV PS Plus\"", false},
        {"empty data", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsQuotedNameInValue("KV PS", c.data), c.registered) << c.label;
    // The data is two adjacent quotes, which is exactly an empty name in quotes, so a plain text
    // search would find it. The empty name has to be refused separately.
    EXPECT_FALSE(IsQuotedNameInValue("", "\"\"")) << "an empty driver name registers nothing";
}

// The product's key on a fresh machine.
class GlbRegistryTest : public testsupport::MachineTest {
protected:
    // Failed assertions in this helper leave only the helper; the calling test records the failure
    // and carries on.
    void SetText(const std::u16string& path, const std::u16string& name, const std::u16string& text)
    {
        HKEY key = nullptr;
        // Opens the key if it exists and otherwise creates it along with missing parent keys, so
        // callers need no set order.
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        // The registry takes the size in bytes: two per UTF-16 unit, with the terminating null
        // counted. A text of 3 units is stored as (3 + 1) * 2 = 8 bytes.
        ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * 2)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void Register(const std::u16string& name, const std::u16string& data)
    {
        SetText(u"SOFTWARE\\Brenmark\\Glimsure Basic\\PRINTERS", name, data);
    }
    // The library path the key names, and the file there when given.
    void Install(const std::string& sourceLibrary)
    {
        // The path is written before the check for an empty argument, so Install("") leaves a key
        // that names a file which is not there.
        SetText(u"SOFTWARE\\Brenmark\\Glimsure Basic", u"DRVIFInstallPath", u"C:\\Glb\\GlbDrvIf.dll");
        if (sourceLibrary.empty()) return;
        std::filesystem::create_directories(Host(u"C:\\Glb"));
        // The same library is copied under both names, while the key names only the .dll.
        // Overwriting lets a test install again over earlier copies.
        for (const char16_t* name : {u"C:\\Glb\\GlbDrvIf.so", u"C:\\Glb\\GlbDrvIf.dll"})
            std::filesystem::copy_file(sourceLibrary, Host(name), std::filesystem::copy_options::overwrite_existing);
    }
    std::string ProductLog() { return ReadHostFile(Host(u"C:\\ProgramData\\KvpfOutside\\glb.log")); }
};

TEST_F(GlbRegistryTest, RegistrationNeedsATypeNameWithADigitAndTheQuotedDriver)
{
    struct Case {
        const char16_t* name;
        const char16_t* data;
        bool registered;
    };
    const Case cases[] = {
        {u"TYPE_1", u"\"KV PS\"", true},
        {u"TYPE_2", u"\"A\",\"KV PS\"", true},
        {u"TYPE_1", u"KV PS", false},
        {u"XTYPE_1", u"\"KV PS\"", false},  // the sixth character is the underscore
        {u"TYPE_A", u"\"KV PS\"", false},
        {u"OTHER1", u"\"KV PS\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(machine::ToUtf8(c.name) + " = " + machine::ToUtf8(c.data));
        // Values left by the previous case would otherwise stay in the key: the TYPE_1 entry that
        // registers the driver in the first case would still be there for the later ones.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Brenmark");
        EXPECT_FALSE(Kvpf::IsGlbPrinterRegistered("KV PS")) << "no key";
        Register(c.name, c.data);
        EXPECT_EQ(Kvpf::IsGlbPrinterRegistered("KV PS"), c.registered);
    }
    // A later value registers when an earlier one does not.
    Register(u"TYPE_1", u"\"Other\"");
    // The loop leaves OTHER1 behind, whose data holds the quoted driver but whose name does not
    // count. The TYPE_1 value holds another driver, so only TYPE_9 can give the match, and the
    // scan must not stop at the first well-named value.
    Register(u"TYPE_9", u"\"KV PS\"");
    EXPECT_TRUE(Kvpf::IsGlbPrinterRegistered("KV PS"));
}

TEST_F(GlbRegistryTest, InstalledOnlyWhenTheNamedLibraryCanBeRead)
{
    // The states are passed through in order: no key, a key without its file, then both. Only the
    // last counts as installed, and creating a handle in the second gives an empty one and leaves
    // the product's log empty.
    EXPECT_FALSE(Kvpf::IsGlbProductInstalled()) << "no key";
    Install("");
    EXPECT_FALSE(Kvpf::IsGlbProductInstalled()) << "no file at the path";
    EXPECT_FALSE(Kvpf::GlbLibCreateHandle("P", "D", "PCLXL", 1033)) << "nothing is loaded from elsewhere";
    EXPECT_EQ(ProductLog(), "");
    Install(KVPF_GLB_LIBRARY);
    EXPECT_TRUE(Kvpf::IsGlbProductInstalled());
    EXPECT_FALSE(Kvpf::IsFileReadable(nullptr));
}

TEST_F(GlbRegistryTest, EachHandleHoldsItsOwnLoadAndEveryCallReachesTheProduct)
{
    Install(KVPF_GLB_LIBRARY);
    ASSERT_TRUE(Kvpf::BindKernel32Loader());
    // The two handles differ only in the language passed, which lets the log lines at the end be
    // told apart.
    Kvpf::GlbProduct first = Kvpf::GlbLibCreateHandle("Printer", "Driver", "PCLXL", 1033);
    Kvpf::GlbProduct second = Kvpf::GlbLibCreateHandle("Printer", "Driver", "VANTA", 1033);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // Releasing one handle leaves the library loaded for the other.
    EXPECT_EQ(Kvpf::GlbLibReleaseHandle(first), 1);
    // Releasing also clears the caller's variable, so a released handle tests false and later
    // calls on it can be recognised.
    EXPECT_FALSE(first);
    EXPECT_EQ(Kvpf::GlbLibGetNumOfIDs(second), 2);
    // The caller provides the space for the records, so the count has to be known before the list
    // is asked for; here it is the 2 just checked.
    std::vector<Kvpf::GlbDriverSetting> records(2);
    EXPECT_NE(Kvpf::GlbLibGetIDList(second, records.data()), 0);
    // Items 8 and 262 are the two that the handler's own adapters answer in the tests further
    // down.
    EXPECT_EQ(records[0].itemId, 8);
    EXPECT_EQ(records[1].itemId, 262);
    EXPECT_EQ(Kvpf::GlbLibGetNumOfOutputs(second), 1);
    EXPECT_EQ(Kvpf::GlbLibReleaseHandle(second), 1);
    // Here -1 marks the failed call, which keeps it apart from a product that reports 0 IDs.
    EXPECT_EQ(Kvpf::GlbLibGetNumOfIDs(second), -1) << "a released product answers nothing";

    const std::string log = ProductLog();
    // The whole line is looked for, so the four arguments must reach the product unchanged and in
    // this order.
    EXPECT_NE(log.find("create printer=Printer driver=Driver pdl=PCLXL model=1033"), std::string::npos) << log;
    EXPECT_NE(log.find("pdl=VANTA"), std::string::npos) << log;
}

TEST_F(GlbRegistryTest, MissingDialogAndCheckFailWithTheGivenMessageOnlyWithAnOwner)
{
    // This library still yields a handle, so the failures below come from the single calls and not
    // from loading.
    Install(KVPF_GLB_BARE_LIBRARY);
    Kvpf::GlbProduct product = Kvpf::GlbLibCreateHandle("Printer", "Driver", "PCLXL", 1033);
    ASSERT_TRUE(product);
    const Kvpf::GlbFailureMessage failure{u"Caption", u"Changes are discarded."};
    // Boxes recorded earlier would upset the count, so the log is emptied before the first call.
    machine::ResetMessageBoxes();
    std::int32_t enabled = 0;
    BYTE buffer[16] = {};
    EXPECT_EQ(Kvpf::GlbLibDisplayUI(product, nullptr, buffer, 16, &enabled, failure), -1);
    EXPECT_TRUE(machine::MessageBoxLog().empty()) << "no owner, no message";

    HWND owner = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    // One answer for each of the two calls that have an owner. The call before them shows no box
    // and so needs none.
    machine::QueueMessageBoxAnswer(IDOK);
    machine::QueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(Kvpf::GlbLibDisplayUI(product, owner, buffer, 16, &enabled, failure), -1);
    EXPECT_EQ(Kvpf::GlbLibCheckConflict(product, nullptr, buffer, 16, owner, failure), -1);
    // The records are copied into a local list first, because the reset that follows clears the
    // log they come from.
    const std::vector<machine::MessageBoxRecord> boxes = machine::MessageBoxLog();
    machine::ResetMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, u"Caption");
    EXPECT_EQ(boxes[0].text, u"Changes are discarded.");
    // The style is the icon flag alone. MB_OK is 0, so the box has just an OK button.
    EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_ICONEXCLAMATION));
    Kvpf::GlbLibReleaseHandle(product);
}

// The handler's adapters over settings kept in maps.
class GlbAdapterTest : public ::testing::Test {
protected:
    GlbAdapterTest() : model_("PCL")
    {
        // Option numbers are kept as text, in decimal, in hexadecimal with 0x, or malformed as in
        // 12ab. SpecifySize and Plain are put in the list directly and so have no number at all.
        model_.AddNumberedOption("PaperSize", "A4", "9");
        model_.AddNumberedOption("PaperSize", "Tabloid", "0x1A");
        model_.AddNumberedOption("PaperSize", "Odd", "12ab");
        model_.optionLists["PaperSize"].push_back("SpecifySize");
        model_.optionLists["PaperSize"].push_back("Plain");
    }
    // Adapters and the handler are given a pointer to this model; as a fixture member it outlives
    // those made inside a test body.
    ddmtest::DdmItemModel model_;
};

TEST_F(GlbAdapterTest, PaperSizeItemReadsTheOptionsNumber)
{
    struct Case {
        const char* paper;  // null: no paper size to read
        HRESULT result;
        std::int32_t value;
    };
    // Text 0x1A reads as 1 * 16 + 10 = 26. An option without a number, or no paper size at all,
    // succeeds with 256, while a number that does not parse as a whole, 12ab, is an error and does
    // not fall back to 256.
    const Case cases[] = {
        {"A4", S_OK, 9},           {"Tabloid", S_OK, 26},     {"SpecifySize", S_OK, 256},
        {"Plain", S_OK, 256},      {nullptr, S_OK, 256},      {"Odd", E_FAIL, 0},
    };
    Kvpf::CDdmAdpt_PaperSizeForGLB adapter(&model_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper != nullptr ? c.paper : "(none)");
        if (c.paper != nullptr)
            model_.options["PaperSize"] = c.paper;
        else
            model_.options.erase("PaperSize");
        std::int32_t value = 0;
        EXPECT_EQ(adapter.GetInteger(nullptr, 0, 8, &value), c.result);
        // The output is compared only after success, so what a failed call leaves in it is not
        // fixed by this test.
        if (c.result == S_OK) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST_F(GlbAdapterTest, OutputPaperSizeItem)
{
    struct Case {
        const char* pdl;
        const char* fit;
        const char* output;  // null: not readable
        HRESULT result;
        std::int32_t value;
    };
    // PCL with fitting off gives 267 even though the output size cannot be read, so it is not
    // needed there. PLW does need it: with the same fit setting, SameAsPaperSize gives 267 and a
    // missing option fails.
    const Case cases[] = {
        {"PCL", "Off", nullptr, S_OK, 267},
        {"PLW", "Off", "SameAsPaperSize", S_OK, 267},
        {"PCL", "On", "SameAsPaperSize", S_OK, 267},
        {"PLW", "Off", nullptr, E_FAIL, 0},
    };
    Kvpf::CDdmAdpt_OutputPaperSizeForGLB adapter(&model_);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pdl) + " fit " + c.fit);
        // The model is shared by the cases, so each one sets or erases all three options; a
        // leftover OutputPaperSize would make the last case succeed.
        model_.options["PDLKind"] = c.pdl;
        model_.options["FitToNewPage"] = c.fit;
        if (c.output != nullptr)
            model_.options["OutputPaperSize"] = c.output;
        else
            model_.options.erase("OutputPaperSize");
        std::int32_t value = 0;
        EXPECT_EQ(adapter.GetInteger(nullptr, 0, 262, &value), c.result);
        if (c.result == S_OK) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST_F(GlbAdapterTest, TheHandlersOwnAdaptersAnswerTheirItemsFirst)
{
    Kvpf::CGlbHandler handler(nullptr, &model_);
    // Adapters are made by this call and not expected from the constructor, so it comes before the
    // lookups.
    handler.CreateAdapters();
    ASSERT_GE(handler.Adapters().size(), 3u);
    // The cast shows which class serves the item. It also gives null when no adapter is found, so
    // a missing adapter fails the check too.
    EXPECT_NE(dynamic_cast<Kvpf::CDdmAdpt_PaperSizeForGLB*>(handler.FindAdapter(8)), nullptr)
        << "item 8 is also the simple map's";
    EXPECT_NE(dynamic_cast<Kvpf::CDdmAdpt_OutputPaperSizeForGLB*>(handler.FindAdapter(262)), nullptr);
    // A cast to a base class would succeed as well, so this also requires that the handler's own
    // output adapter does not derive from CDdmAdpt_OutputPaperSize.
    for (const auto& adapter : handler.Adapters())
        EXPECT_EQ(dynamic_cast<Kvpf::CDdmAdpt_OutputPaperSize*>(adapter.get()), nullptr)
            << "the manager's output paper size adapter is not made";
    const std::size_t count = handler.Adapters().size();
    // A second call must leave the list as it is; building again would add each adapter twice.
    handler.CreateAdapters();
    EXPECT_EQ(handler.Adapters().size(), count) << "made once";
}

}  // namespace
