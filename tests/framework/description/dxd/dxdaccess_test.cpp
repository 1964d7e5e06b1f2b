/*
 * Checks how CDXDAccess answers queries on a compiled description: child nodes by key, values by
 * exact key or key prefix, one value by position, and a node by key and value. DxdAccessTest
 * compiles a small Duplex feature and resolves its handle in SetUp, while SamplePrinterQueryTest
 * takes an installed driver's description from CDXDSingleton. Two derived accesses override
 * virtual methods to show that node queries list the values first and then look each one up again.
 * Several tests start from a filled result to show that a failed query leaves it alone.
 */
#include "dxd/dxdaccess.h"

#include <gtest/gtest.h>

#include "dxd/devicedescriptionbin.h"
#include "dxd/dxdimage.h"
#include "dxd/dxdsingleton.h"
#include "dxd/dxdtree.h"
#include "machine/machine.h"
#include "support/description_compile.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"

namespace {

using namespace Kvpf;
using namespace testsupport;

// The keys are chosen to tell exact matches from prefix matches: "*Option" is a prefix of
// "*Option:" and "*OptionGroup:", but not of "*DefaultOption:", which merely contains the word.
constexpr const char* kAccessDescription = R"dxd(*Feature: Duplex
{
    *DefaultOption: None
    *Option: None
    *Option: Long
    *Option: Short
    *OptionGroup: Both
}
)dxd";

class DxdAccessTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        dxd_ = testsupport::CompileDescription(u"C:\\drv\\model.dxd", kAccessDescription);
        // The handle outlives the temporary access that found it. It is tied to the description,
        // so each test can use it with its own access over the same dxd_.
        ASSERT_TRUE(CDXDAccess(dxd_.get()).FindChild(nullptr, "*Feature:", "Duplex", &duplex_));
    }
    std::unique_ptr<CDeviceDescription_PlugIn_bin> dxd_;
    DxdNodeHandle duplex_;
};

// Both container kinds must give the same nodes in the order of the text: None, Long, Short. The
// last list entry therefore has the index of nodes[2].
TEST_F(DxdAccessTest, ChildNodesAreFoundInNodeOrder)
{
    CDXDAccess access(dxd_.get());
    std::vector<DxdNodeHandle> nodes;
    std::list<DxdNodeHandle> list;

    EXPECT_EQ(access.FindChildNodes(&duplex_, "*Option:", nodes), 3u);
    EXPECT_EQ(access.FindChildNodeList(&duplex_, "*Option:", list), 3u);

    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_STREQ(dxd_->GetValueText(&nodes[0]), "None");
    EXPECT_STREQ(dxd_->GetValueText(&nodes[2]), "Short");
    EXPECT_EQ(list.back().index, nodes[2].index);
}

// A query without matches returns 0 and does not clear its output, so a caller has to go by the
// count and not by the container's size. The 42 is a marker that would be lost if the vector were
// reset.
TEST_F(DxdAccessTest, MissingKeyFindsNoNodesAndLeavesTheVector)
{
    CDXDAccess access(dxd_.get());
    std::vector<DxdNodeHandle> nodes(1);
    nodes[0].index = 42;
    EXPECT_EQ(access.FindChildNodes(&duplex_, "*Missing:", nodes), 0u);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].index, 42u);
}

// Results are added behind what the container already holds, hence "kept" comes first. With the
// prefix flag the key "*Option" also picks up "*OptionGroup: Both", giving four values where the
// exact key gives three.
TEST_F(DxdAccessTest, ValuesAreAppendedExactlyOrByPrefix)
{
    CDXDAccess access(dxd_.get());
    std::vector<std::string> exact{"kept"};
    std::list<std::string> prefix;
    ASSERT_TRUE(access.GetValuesToVector(&duplex_, "*Option:", exact));
    ASSERT_TRUE(access.GetValuesToList(&duplex_, "*Option", prefix, true));
    EXPECT_EQ(exact, (std::vector<std::string>{"kept", "None", "Long", "Short"}));
    EXPECT_EQ(prefix, (std::list<std::string>{"None", "Long", "Short", "Both"}));
}

// Positions count from 0, so with three options 2 is "Short" and 3 is past the end. A
// default-constructed handle names no node and has no value string either.
TEST_F(DxdAccessTest, StringResultsAreCopiedAndUntouchedOnFailure)
{
    CDXDAccess access(dxd_.get());
    std::string value = "kept";
    DxdNodeHandle node;
    EXPECT_FALSE(access.GetChildValue(&duplex_, "*Option:", 3, value));
    EXPECT_FALSE(access.GetValueString(&node, value));
    EXPECT_EQ(value, "kept");
    ASSERT_TRUE(access.FindKey(&duplex_, "*Option:", 2, &node));
    ASSERT_TRUE(access.GetValueString(&node, value));
    EXPECT_EQ(value, "Short");
    ASSERT_TRUE(access.GetChildValue(&duplex_, "*DefaultOption:", 0, value));
    EXPECT_EQ(value, "None");
}

// A derived access (as the layout access is) that answers value lists itself.
class ListingAccess : public CDXDAccess {
public:
    using CDXDAccess::CDXDAccess;
    // Inherits the constructors so that the counting class is built from a description just like
    // its base.
    bool GetValuesToVector(const DxdNodeHandle* parent, const std::string& key, std::vector<std::string>& values,
                           bool prefix) override
    {
        // Counts the call and passes it on, so the query still gives its real result and the test
        // sees only which virtual method was used.
        ++vectorCalls;
        return CDXDAccess::GetValuesToVector(parent, key, values, prefix);
    }
    bool GetValuesToList(const DxdNodeHandle* parent, const std::string& key, std::list<std::string>& values,
                         bool prefix) override
    {
        ++listCalls;
        return CDXDAccess::GetValuesToList(parent, key, values, prefix);
    }
    int vectorCalls = 0;
    int listCalls = 0;
};

// The vector query must reach only GetValuesToVector and the list query only GetValuesToList, each
// exactly once. A derived class that overrides one of them would otherwise see calls meant for the
// other.
TEST_F(DxdAccessTest, NodeQueriesListValuesThroughTheirOwnContainerKind)
{
    ListingAccess access(dxd_.get());
    std::vector<DxdNodeHandle> nodes;
    std::list<DxdNodeHandle> list;

    EXPECT_EQ(access.FindChildNodes(&duplex_, "*Option:", nodes), 3u);
    EXPECT_EQ(access.vectorCalls, 1);
    EXPECT_EQ(access.listCalls, 0);
    EXPECT_EQ(access.FindChildNodeList(&duplex_, "*Option:", list), 3u);
    EXPECT_EQ(access.vectorCalls, 1);
    EXPECT_EQ(access.listCalls, 1);
}

TEST_F(DxdAccessTest, NodeOfAValueThatCannotBeFoundAgainIsZeroed)
{
    // Values listed under one key and found again by key and value: a derived
    // access whose FindChild fails still gets one (zeroed) handle per value.
    class NoFind : public CDXDAccess {
    public:
        using CDXDAccess::CDXDAccess;
        // The handle is not written here, so the zeros checked below do not come from this
        // override.
        bool FindChild(const DxdNodeHandle*, const std::string&, const std::string&, DxdNodeHandle*) override
        {
            return false;
        }
    } access(dxd_.get());
    std::list<DxdNodeHandle> list;
    // The count follows the listed values, not the successful lookups: three values give three
    // handles even though each lookup fails. Callers must be ready for a handle with index 0.
    EXPECT_EQ(access.FindChildNodeList(&duplex_, "*Option:", list), 3u);
    ASSERT_EQ(list.size(), 3u);
    for (const DxdNodeHandle& node : list) {
        EXPECT_EQ(node.index, 0u);
        EXPECT_EQ(node.reserved, 0u);
    }
}

TEST_F(DxdAccessTest, NullHandleGivesNoValueString)
{
    CDXDAccess access(dxd_.get());
    std::string value = "kept";
    EXPECT_FALSE(access.GetValueString(nullptr, value));
    EXPECT_EQ(value, "kept");
}

// An access built on a null description is allowed: each query returns false, and the string
// passed in keeps its text.
TEST_F(DxdAccessTest, NoDescriptionAnswersNothing)
{
    CDXDAccess access(nullptr);
    std::vector<std::string> values;
    std::string value = "kept";
    DxdNodeHandle node;
    EXPECT_FALSE(access.GetValuesToVector(nullptr, "*Feature:", values));
    EXPECT_FALSE(access.FindChild(nullptr, "*Feature:", "Duplex", &node));
    EXPECT_FALSE(access.GetChildValue(nullptr, "*Feature:", 0, value));
    EXPECT_EQ(value, "kept");
}

// The sample printer's description, loaded as the plug-ins load it.
class SamplePrinterQueryTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        printer_ = AddPrinter(u"Sample", InstallSampleDriver());
        DxdLoadInfo info;
        dxd_ = cache_.GetDxdWithInfo(printer_.get(), info);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use dxd_
        // without checking it again. The load error is printed with the file it concerns.
        ASSERT_NE(dxd_, nullptr) << machine::ToUtf8(info.errorFile) << ": " << info.errorText;
    }
    win::ScopedPrinter printer_;
    CDXDSingleton cache_;
    // Obtained from cache_ and not deleted here, so it must not be used beyond the fixture's
    // lifetime.
    CDeviceDescription_PlugIn* dxd_ = nullptr;
};

// Walks three levels: a null parent searches the top level, the feature handle its options, and
// the option handle the lines in its block.
TEST_F(SamplePrinterQueryTest, TopLevelAndFeatureQueriesAnswer)
{
    CDXDAccess access(dxd_);
    std::string regSubKey, finisherDefault, tabName;
    DxdNodeHandle finisher, paperType, tab;

    ASSERT_TRUE(access.GetChildValue(nullptr, "*RegSubKey:", 0, regSubKey));
    ASSERT_TRUE(access.FindChild(nullptr, "*Feature:", "Finisher", &finisher));
    ASSERT_TRUE(access.GetChildValue(&finisher, "*DefaultOption:", 0, finisherDefault));
    ASSERT_TRUE(access.FindChild(nullptr, "*Feature:", "PaperType", &paperType));
    ASSERT_TRUE(access.FindChild(&paperType, "*Option:", "Tab1", &tab));
    ASSERT_TRUE(access.GetChildValue(&tab, "*Name:", 0, tabName));

    EXPECT_EQ(regSubKey, "KVPF\\Sample C5500 PS");
    EXPECT_EQ(finisherDefault, "CFinisher");  // the supplement file is loaded last
    EXPECT_EQ(tabName, "Tab Stock");
}

// The option added by the supplement must be a full member of the feature: it comes last in both
// the value list and the node list, and its own *Name: can be read through the node.
TEST_F(SamplePrinterQueryTest, SupplementOptionJoinsTheFeaturesOptions)
{
    CDXDAccess access(dxd_);
    DxdNodeHandle paperType;
    ASSERT_TRUE(access.FindChild(nullptr, "*Feature:", "PaperType", &paperType));
    std::vector<std::string> options;
    std::list<DxdNodeHandle> nodes;

    ASSERT_TRUE(access.GetValuesToVector(&paperType, "*Option:", options));
    EXPECT_EQ(access.FindChildNodeList(&paperType, "*Option:", nodes), options.size());

    ASSERT_FALSE(options.empty());
    EXPECT_EQ(options.back(), "Tab1");  // the supplement is loaded last
    ASSERT_EQ(nodes.size(), options.size());
    std::string name;
    ASSERT_TRUE(access.GetChildValue(&nodes.back(), "*Name:", 0, name));
    EXPECT_EQ(name, "Tab Stock");
}

// Index 0 is what a failed lookup leaves, so each feature must have another one. The value text is
// compared with the listed string by content, since one side is a std::string.
TEST_F(SamplePrinterQueryTest, EveryFeatureIsFoundThroughTheIndex)
{
    CDXDAccess access(dxd_);
    std::vector<std::string> features;
    ASSERT_TRUE(access.GetValuesToVector(nullptr, "*Feature:", features));
    ASSERT_GT(features.size(), 20u);
    std::vector<DxdNodeHandle> nodes;
    EXPECT_EQ(access.FindChildNodes(nullptr, "*Feature:", nodes), features.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_NE(nodes[i].index, 0u) << features[i];
        EXPECT_EQ(dxd_->GetValueText(&nodes[i]), features[i]);
    }
}

// Compares two routes to the same options: listing values and finding each by key and value,
// against FindNode by key alone. A value that led to another option's node would show up as a
// differing index. Features without options give two empty vectors and pass.
TEST_F(SamplePrinterQueryTest, EveryOptionIsFoundAgainByItsKeyword)
{
    CDXDAccess access(dxd_);
    std::vector<DxdNodeHandle> features;
    access.FindChildNodes(nullptr, "*Feature:", features);
    for (const DxdNodeHandle& feature : features) {
        std::vector<DxdNodeHandle> byValue, byKey;
        access.FindChildNodes(&feature, "*Option:", byValue);
        dxd_->FindNode(&feature, "*Option:", byKey);
        ASSERT_EQ(byValue.size(), byKey.size()) << dxd_->GetValueText(&feature);
        for (std::size_t i = 0; i < byKey.size(); ++i)
            EXPECT_EQ(byValue[i].index, byKey[i].index) << dxd_->GetValueText(&feature) << " option " << i;
    }
}

}  // namespace
