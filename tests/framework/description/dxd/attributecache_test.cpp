/*
 * Tests reading attributes from a compiled printer description, the process-wide attribute cache,
 * and the feature data cache kept in printer data. The attribute tests put a description and a
 * resource library in one directory, so that a reference such as RESDLL.Main.100 can be followed
 * from the option's library name to a text in that library. The attribute cache is a singleton, so
 * its entries would outlive a test and are cleared before and after each one. The feature data
 * tests install a driver and a printer instead, and a stored id word decides whether a cached
 * value may be read back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dxd/attributecache.h"
#include "dxd/ddattribute.h"
#include "dxd/devicedescriptionbin.h"
#include "dxd/dxdimage.h"
#include "dxd/dxdtree.h"
#include "machine/machine.h"
#include "spooler/featuredatacache.h"
#include "spooler/printerdata.h"
#include "support/description_compile.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"

namespace {

using namespace Kvpf;

// Each *SubstFont covers one outcome of following a reference of the form RESDLL.option.number.
// Main leads to the library that SetUp writes, while no library is written for gone.dll. Arial is
// the first font and the only one with a *Name, which the reader test relies on.
constexpr const char* kDescription = R"(*Feature: RESDLL
{
    *Option: Main { *Name: "res.dll" }
    *Option: Missing { *Name: "gone.dll" }
}
*Feature: Fonts
{
    *OEMDataType: OEMDM_MUST
    *GPDKeywordMap: GpdFonts
    *PPDKeywordMap: PpdFonts
    *SubstFont: Arial { *rcNameID: RESDLL.Main.100
                        *Name: Arial }
    *SubstFont: Courier { *rcNameID: "plain text" }
    *SubstFont: Times { *rcNameID: RESDLL.Nowhere.100 }
    *SubstFont: Symbol { *rcNameID: RESDLL.Missing.100 }
    *SubstFont: Wingdings { *rcNameID: RESDLL.Main.999 }
    *SubstFont: Verdana { *rcNameID: RESDLL.Main.101 }
}
)";

// Only 100 and 101 exist, so the reference to 999 reaches a library that loads but finds no text.
constexpr const char* kTexts = R"(STRINGTABLE
BEGIN
    100 "Helvetica"
    101 "Arial Unicode"
END
)";

class AttributeTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        const std::u16string path = u"C:\\drv\\attr\\model.dxd";
        WriteResourceLibrary(Host(u"C:\\drv\\attr\\res.rc"), kTexts);
        description_ = testsupport::CompileDescription(path, kDescription);
        description_->SetDirectoryFromPath(path);
        ASSERT_EQ(description_->FindChild(nullptr, &fonts_, "*Feature:", "Fonts"), S_OK);
        // Starts the test without entries that an earlier one left in the shared cache.
        CAttributeCache_Singleton::Instance().Clear();
    }
    void TearDown() override
    {
        // Runs while description_ is still alive, because the fixture's members are destroyed only
        // after TearDown.
        CAttributeCache_Singleton::Instance().Clear();
        MachineTest::TearDown();
    }

    std::unique_ptr<CDeviceDescription_PlugIn_bin> description_;
    // The Fonts feature of description_, found again for each test in SetUp; it means nothing to
    // another description.
    DxdNodeHandle fonts_;
};

TEST_F(AttributeTest, ResourceReferencesBecomeTextsAndOthersAreSkipped)
{
    struct Case {
        const char* font;
        std::vector<std::u16string> texts;
    } cases[] = {
        {"Arial", {u"Helvetica"}},
        {"Verdana", {u"Arial Unicode"}},
        {"Courier", {}},    // a plain text is no reference
        {"Times", {}},      // no such library option
        {"Symbol", {}},     // the library does not load
        {"Wingdings", {}},  // no such text
    };
    for (const Case& c : cases) {
        DxdNodeHandle node;
        ASSERT_EQ(description_->FindChild(&fonts_, &node, "*SubstFont:", c.font), S_OK) << c.font;
        CDDAttribute font;
        font.Bind(description_.get(), node);
        std::vector<std::u16string> texts;
        // A reference that cannot be followed is left out of the list and is no error: the call
        // still gives S_OK, with an empty list.
        EXPECT_EQ(font.GetAttributeList("*rcNameID:", texts), S_OK) << c.font;
        EXPECT_EQ(texts, c.texts) << c.font;
        std::vector<std::string> narrow;
        EXPECT_EQ(font.GetValueList("*rcNameID:", narrow), S_OK);
        // The narrow list must skip the same references; only its length is compared here.
        EXPECT_EQ(narrow.size(), c.texts.size());
    }

    // The first child with the key binds a reader to it.
    CDDAttribute feature;
    feature.Bind(description_.get(), fonts_);
    CDDAttribute first;
    // Several children have this key, and the reader is bound to the first one, Arial, whose *Name
    // is then read.
    ASSERT_EQ(feature.GetAttributeNode("*SubstFont:", first), S_OK);
    std::string value;
    EXPECT_EQ(first.GetValue("*Name:", value), S_OK);
    EXPECT_EQ(value, "Arial");
}

TEST_F(AttributeTest, UnboundReaderAndNullKeyFail)
{
    // Without Bind there is no description to ask, so each getter must fail before it looks at its
    // key.
    CDDAttribute unbound;
    std::string value;
    std::vector<std::u16string> texts;
    CDDAttribute out;
    EXPECT_EQ(unbound.GetValue("*Name:", value), E_FAIL);
    EXPECT_EQ(unbound.GetAttributeList("*Name:", texts), E_FAIL);
    EXPECT_EQ(unbound.GetAttributeNode("*Name:", out), E_FAIL);
    CDDAttribute bound;
    bound.Bind(description_.get(), fonts_);
    EXPECT_EQ(bound.GetValue(nullptr, value), E_FAIL);
    // The failed GetAttributeNode above must leave its output reader unbound.
    EXPECT_FALSE(out.IsBound());
}

TEST_F(AttributeTest, CacheKeepsSevenKeysAndSharesTheKeywordMapTable)
{
    CAttributeCache_Singleton& cache = CAttributeCache_Singleton::Instance();
    // The first read takes the value from the node and stores it, which makes the GPD value the
    // one that later keyword map reads get.
    const char* gpd = CAttributeCache_Singleton::ReadCachedAttribute(*description_, fonts_, "*GPDKeywordMap:");
    ASSERT_NE(gpd, nullptr);
    EXPECT_STREQ(gpd, "GpdFonts");
    // Whichever keyword map is cached first answers for both keys.
    EXPECT_STREQ(CAttributeCache_Singleton::ReadCachedAttribute(*description_, fonts_, "*PPDKeywordMap:"),
                 "GpdFonts");
    // The data type has a table of its own, so the keyword map stored above does not answer for
    // it.
    EXPECT_STREQ(CAttributeCache_Singleton::ReadCachedAttribute(*description_, fonts_, "*OEMDataType:"),
                 "OEMDM_MUST");
    // A key the node lacks is not cached; a key without a table never is.
    EXPECT_EQ(CAttributeCache_Singleton::ReadCachedAttribute(*description_, fonts_, "*Security:"), nullptr);
    // GetAttribute only looks in the cache, so null here shows that the failed read stored
    // nothing.
    EXPECT_EQ(cache.GetAttribute(description_.get(), fonts_, "*Security:"), nullptr);
    cache.SetAttribute(description_.get(), fonts_, "*Name:", "x");
    EXPECT_EQ(cache.GetAttribute(description_.get(), fonts_, "*Name:"), nullptr);
    // An existing entry is not replaced.
    cache.SetAttribute(description_.get(), fonts_, "*OEMDataType:", "other");
    EXPECT_STREQ(cache.GetAttribute(description_.get(), fonts_, "*OEMDataType:"), "OEMDM_MUST");
}

TEST_F(AttributeTest, CacheEntriesBelongToTheirDescription)
{
    // A second model whose node of the same index says something else.
    const std::u16string path = u"C:\\drv\\other\\model.dxd";
    // The empty RESDLL feature puts Fonts second at the top level, as in the fixture's
    // description, so both nodes get the same index.
    const auto compiled = testsupport::CompileDescription(
        path, "*Feature: RESDLL\r\n{\r\n}\r\n*Feature: Fonts\r\n{\r\n*OEMDataType: OEMDM_ONE\r\n}\r\n");
    CDeviceDescription_PlugIn_bin& other = *compiled;
    DxdNodeHandle otherFonts;
    ASSERT_EQ(other.FindChild(nullptr, &otherFonts, "*Feature:", "Fonts"), S_OK);
    // With different indices the test would pass even if the cache told entries apart by node
    // index alone.
    ASSERT_EQ(otherFonts.index, fonts_.index);

    EXPECT_STREQ(CAttributeCache_Singleton::ReadCachedAttribute(*description_, fonts_, "*OEMDataType:"),
                 "OEMDM_MUST");
    EXPECT_STREQ(CAttributeCache_Singleton::ReadCachedAttribute(other, otherFonts, "*OEMDataType:"), "OEMDM_ONE");
}

class FeatureDataCacheTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        // The printer is added for this model, so the driver has to be installed first.
        testsupport::InstallDriver(u"Cache Model", {{u"model.dxd", "*Feature: A\r\n"}});
        printer_ = testsupport::AddPrinter(u"Cache Printer", u"Cache Model");
    }
    void SetWord(const char16_t* name, std::uint32_t word)
    {
        // Stores the word with its lowest byte first: 0x1234 becomes 34 12 00 00.
        const BYTE bytes[4] = {BYTE(word), BYTE(word >> 8), BYTE(word >> 16), BYTE(word >> 24)};
        ASSERT_TRUE(SetPrinterDataRaw(printer_.get(), name, bytes, 4));
    }
    win::ScopedPrinter printer_;
};

TEST_F(FeatureDataCacheTest, IdValidityAndConfirmation)
{
    HANDLE h = printer_.get();
    // With no id stored, the printer's id counts as 0, so 0 is valid and 0x1234 is not. The id and
    // its check word are both absent and therefore agree.
    EXPECT_TRUE(IsFeatureDataCacheIdValid(h, 0));
    EXPECT_FALSE(IsFeatureDataCacheIdValid(h, 0x1234));
    EXPECT_TRUE(IsFeatureDataCacheIdConfirmed(h));

    // Only the check word is set, so it differs from the absent id until the next SetWord stores
    // the same number there.
    SetWord(u"FeatureDataCache_ID_Check", 0x1234);
    EXPECT_FALSE(IsFeatureDataCacheIdConfirmed(h));
    SetWord(u"FeatureDataCache_ID", 0x1234);
    EXPECT_TRUE(IsFeatureDataCacheIdConfirmed(h));
    EXPECT_TRUE(IsFeatureDataCacheIdValid(h, 0x1234));
    EXPECT_FALSE(IsFeatureDataCacheIdValid(h, 0));
}

TEST_F(FeatureDataCacheTest, WrittenValueCarriesTheHeaderAndReadsBackWhenValid)
{
    HANDLE h = printer_.get();
    const BYTE data[24] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    ASSERT_TRUE(WriteFeatureDataCache(h, u"FeatureDataCache_Devmode", data, sizeof(data)));
    SetWord(u"FeatureDataCache_ID", 77);

    DWORD size = 0;
    // The stored id is 77, so asking with 78 gives nothing although the value exists.
    EXPECT_EQ(ReadFeatureDataCacheIfValid(h, u"FeatureDataCache_Devmode", size, 78), nullptr);
    std::unique_ptr<BYTE[]> value = ReadFeatureDataCacheIfValid(h, u"FeatureDataCache_Devmode", size, 77);
    ASSERT_NE(value, nullptr);
    // 8 header bytes and 24 data bytes.
    ASSERT_EQ(size, 32u);
    const BYTE header[8] = {0, 0, 0, 0, 1, 0, 8, 0};
    EXPECT_EQ(std::memcmp(value.get(), header, 8), 0);
    // Byte 6 of the header is 8, the offset at which the data starts.
    EXPECT_EQ(std::memcmp(value.get() + value[6], data, sizeof(data)), 0);

    // A missing name, missing data and a size of 0 are each refused, and a read without a name
    // gives null.
    EXPECT_FALSE(WriteFeatureDataCache(h, nullptr, data, 4));
    EXPECT_FALSE(WriteFeatureDataCache(h, u"X", nullptr, 4));
    EXPECT_FALSE(WriteFeatureDataCache(h, u"X", data, 0));
    EXPECT_EQ(ReadFeatureDataCacheIfValid(h, nullptr, size, 77), nullptr);
}

TEST_F(FeatureDataCacheTest, RefusedSpoolerWriteIsReportedAndLeavesTheOldValue)
{
    HANDLE h = printer_.get();
    const BYTE before[2] = {1, 2};
    const BYTE after[3] = {7, 8, 9};
    ASSERT_TRUE(WriteFeatureDataCache(h, u"FeatureDataCache_Devmode", before, sizeof(before)));
    // Makes the spooler call itself fail, so the second write gets past the argument checks and is
    // refused only there.
    machine::SetFault("SetPrinterDataExW", ERROR_ACCESS_DENIED);
    EXPECT_FALSE(WriteFeatureDataCache(h, u"FeatureDataCache_Devmode", after, sizeof(after)));
    machine::ClearFaults();
    DWORD size = 0;
    // No id word was stored in this test, so 0 is the valid id.
    std::unique_ptr<BYTE[]> value = ReadFeatureDataCacheIfValid(h, u"FeatureDataCache_Devmode", size, 0);
    ASSERT_NE(value, nullptr);
    // 8 header bytes and the 2 old data bytes; the refused value would have given 11.
    ASSERT_EQ(size, 10u);
    EXPECT_EQ(value[8], 1);
    EXPECT_EQ(value[9], 2);
}

}  // namespace
