/*
 * Tests the queries of a compiled description: finding children by key and value, reading values
 * with their sizes, listing and caching child values, and asking from several threads at once.
 * Most tests compile a small text in the fixture and reach their node through the Feature helper.
 * The later ones build image bytes by hand, write them to a file and load that, to get node tables
 * the parser would not produce. Throughout, node index 0 means no node, and a null parent means
 * the top level.
 */
#include "dxd/devicedescriptionbin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "dxd/dxdimage.h"
#include "dxd/dxdtree.h"
#include "support/description_compile.h"
#include "support/driver_install.h"
#include "support/machine_fixture.h"

namespace {

using namespace Kvpf;

// The raw string needs the delimiter dxd because the A4 name contains a parenthesis followed by a
// quote, which would end a plain one. Legal has an empty block, and *OptionGroup: shares the start
// of its key with *Option:, which separates prefix matches from exact ones.
constexpr const char* kBinDescription = R"dxd(*RegSubKey: "Drivers\Model A"
*Feature: PaperSize
{
    *DefaultOption: A4
    *Option: A4 { *Name: "A4 (210 x 297 mm)" }
    *Option: Letter { *Name: Letter }
    *Option: Legal
    {
    }
    *OptionGroup: Big
}
*Feature: Duplex
{
    *DefaultOption: None
    *Option: None
    *Option: Long
}
)dxd";

class DescriptionQueryTest : public testsupport::MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        dxd_ = testsupport::CompileDescription(u"C:\\drv\\model.dxd", kBinDescription);
    }

    // Finds a top-level feature. A failed search is reported but does not stop the test, so the
    // caller then goes on with an unset handle.
    DxdNodeHandle Feature(const char* keyword)
    {
        DxdNodeHandle node;
        EXPECT_EQ(dxd_->FindChild(nullptr, &node, "*Feature:", keyword), S_OK) << keyword;
        return node;
    }

    std::unique_ptr<CDeviceDescription_PlugIn_bin> dxd_;
};

TEST_F(DescriptionQueryTest, FirstChildIndexOfTopLevelLeafAndNoNode)
{
    DxdNodeHandle none;
    DxdNodeHandle paper = Feature("PaperSize");
    DxdNodeHandle leaf;
    ASSERT_EQ(dxd_->FindChildByKey(&paper, &leaf, "*DefaultOption:", 0), S_OK);

    // A null handle stands for the top level, whose first node is 1. A handle that names no node
    // and a leaf both give 0.
    EXPECT_EQ(dxd_->GetFirstChildIndex(nullptr), 1u);
    EXPECT_EQ(dxd_->GetFirstChildIndex(&none), 0u);
    EXPECT_EQ(dxd_->GetFirstChildIndex(&leaf), 0u);
    EXPECT_NE(dxd_->GetFirstChildIndex(&paper), 0u);
}

TEST_F(DescriptionQueryTest, FindChildResultsByKeyAndValue)
{
    struct Case {
        const char* key;
        const char* value;
        HRESULT expected;
    };
    const Case cases[] = {
        {"*Feature:", "PaperSize", S_OK},
        {"*Feature:", "Staple", E_FAIL},          // the feature index answers
        {"*RegSubKey:", "Drivers\\Model A", S_OK},
        {"*RegSubKey:", "Other", E_INVALIDARG},   // a group walk answers
        {"", "x", E_INVALIDARG},
    };
    // The error depends on who answers: an unknown feature gives E_FAIL from the feature index,
    // other misses give E_INVALIDARG from the walk through the group.
    for (const Case& c : cases) {
        DxdNodeHandle node;
        EXPECT_EQ(dxd_->FindChild(nullptr, &node, c.key, c.value), c.expected) << c.key << c.value;
    }
    DxdNodeHandle node;
    // A null output, key or value gives E_FAIL, unlike the empty key above, which is merely not
    // found.
    EXPECT_EQ(dxd_->FindChild(nullptr, nullptr, "*Feature:", "PaperSize"), E_FAIL);
    EXPECT_EQ(dxd_->FindChild(nullptr, &node, nullptr, "PaperSize"), E_FAIL);
    EXPECT_EQ(dxd_->FindChild(nullptr, &node, "*Feature:", nullptr), E_FAIL);
}

TEST_F(DescriptionQueryTest, FeatureLookupIgnoresTheParent)
{
    DxdNodeHandle paper = Feature("PaperSize");
    DxdNodeHandle viaChild;
    // Duplex is a sibling of PaperSize and not its child, yet it is found.
    ASSERT_EQ(dxd_->FindChild(&paper, &viaChild, "*Feature:", "Duplex"), S_OK);
    EXPECT_EQ(viaChild.index, Feature("Duplex").index);
}

TEST_F(DescriptionQueryTest, FindChildByKeyCountsMatchesFromZero)
{
    DxdNodeHandle paper = Feature("PaperSize");
    DxdNodeHandle node;
    ASSERT_EQ(dxd_->FindChildByKey(&paper, &node, "*Option:", 1), S_OK);
    EXPECT_STREQ(dxd_->GetValueText(&node), "Letter");
    // The three options have numbers 0 to 2. *OptionGroup: does not count as a fourth, since the
    // whole key must match.
    EXPECT_EQ(dxd_->FindChildByKey(&paper, &node, "*Option:", 3), E_INVALIDARG);
    EXPECT_EQ(dxd_->FindChildByKey(&paper, &node, "", 0), E_INVALIDARG);
    EXPECT_EQ(dxd_->FindChildByKey(&paper, nullptr, "*Option:", 0), E_FAIL);
}

TEST_F(DescriptionQueryTest, ChildValueGivesTextAndSizeWithTerminator)
{
    DxdNodeHandle paper = Feature("PaperSize");
    DxdNodeHandle a4;
    ASSERT_EQ(dxd_->FindChild(&paper, &a4, "*Option:", "A4"), S_OK);
    const char* text = nullptr;
    DWORD size = 0;
    ASSERT_EQ(dxd_->GetChildValue(&a4, &text, &size, "*Name:", 0), S_OK);
    EXPECT_STREQ(text, "A4 (210 x 297 mm)");
    // 17 characters and the terminator.
    EXPECT_EQ(size, 18u);

    EXPECT_EQ(dxd_->GetChildValue(&a4, &text, &size, "*Name:", 1), E_INVALIDARG);
    // The text output is required here, while GetNodeValue accepts null for it.
    EXPECT_EQ(dxd_->GetChildValue(&a4, nullptr, &size, "*Name:", 0), E_INVALIDARG);
    EXPECT_EQ(dxd_->GetChildValue(&a4, &text, &size, "", 0), E_INVALIDARG);
}

TEST_F(DescriptionQueryTest, NodeValueOfNullHandleLeavesOutputsAlone)
{
    const char* text = "unchanged";
    DWORD size = 77;
    // A null handle counts as success with nothing to give, so callers must set their outputs
    // beforehand.
    EXPECT_EQ(dxd_->GetNodeValue(nullptr, &text, &size), S_OK);
    EXPECT_STREQ(text, "unchanged");
    EXPECT_EQ(size, 77u);
}

TEST_F(DescriptionQueryTest, NodeValueSizeComesOnlyWithTheText)
{
    DxdNodeHandle paper = Feature("PaperSize");
    DWORD size = 77;
    EXPECT_EQ(dxd_->GetNodeValue(&paper, nullptr, &size), S_OK);
    // Without a text output the size is not written either, although the call succeeds.
    EXPECT_EQ(size, 77u);
    const char* text = nullptr;
    EXPECT_EQ(dxd_->GetNodeValue(&paper, &text, &size), S_OK);
    EXPECT_STREQ(text, "PaperSize");
    // Nine letters and the terminator.
    EXPECT_EQ(size, 10u);
}

TEST_F(DescriptionQueryTest, HandlesOutsideTheNodeTableFindNothing)
{
    DxdNodeHandle bogus;
    // Far beyond the node table of this small description, so each query has to check the index
    // before it uses it as a position.
    bogus.index = 1u << 30;
    const char* text = "unchanged";
    DWORD size = 0;
    EXPECT_EQ(dxd_->GetNodeValue(&bogus, &text, &size), E_INVALIDARG);
    EXPECT_STREQ(text, "unchanged");
    EXPECT_EQ(dxd_->GetValueByIndex(bogus.index), nullptr);
    EXPECT_EQ(dxd_->GetFirstChildIndex(&bogus), 0u);
    std::vector<DxdNodeHandle> nodes;
    dxd_->FindNode(&bogus, "*Option:", nodes);
    EXPECT_TRUE(nodes.empty());
}

TEST_F(DescriptionQueryTest, FindNodeAndCollectValuesKeepNodeOrder)
{
    DxdNodeHandle paper = Feature("PaperSize");
    std::vector<DxdNodeHandle> nodes;
    dxd_->FindNode(&paper, "*Option:", nodes);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_STREQ(dxd_->GetValueText(&nodes[0]), "A4");
    EXPECT_STREQ(dxd_->GetValueText(&nodes[2]), "Legal");

    std::vector<std::string> values{"kept"};
    dxd_->CollectValues(&paper, values, "*Option", true);
    // Values are appended, so the earlier entry stays in front. As a prefix, "*Option" takes in
    // both *Option: and *OptionGroup:, but not *DefaultOption:, which starts differently.
    EXPECT_EQ(values, (std::vector<std::string>{"kept", "A4", "Letter", "Legal", "Big"}));
}

TEST_F(DescriptionQueryTest, EnumChildValuesCachesEachGroupKeyAndMode)
{
    DxdNodeHandle paper = Feature("PaperSize");
    const char* const* exact = nullptr;
    const char* const* again = nullptr;
    const char* const* prefix = nullptr;
    DWORD exactCount = 0, againCount = 0, prefixCount = 0;

    ASSERT_EQ(dxd_->EnumChildValues(&paper, &exact, &exactCount, "*Option:", false), S_OK);
    ASSERT_EQ(dxd_->EnumChildValues(&paper, &again, &againCount, "*Option:", false), S_OK);
    ASSERT_EQ(dxd_->EnumChildValues(&paper, &prefix, &prefixCount, "*Opt", true), S_OK);

    EXPECT_EQ(exactCount, 3u);
    // The same pointer, not just equal contents: the second query is answered with the array made
    // by the first.
    EXPECT_EQ(again, exact);
    EXPECT_EQ(againCount, 3u);
    EXPECT_STREQ(exact[2], "Legal");
    // A null entry follows the last value, so the array can also be walked without the count.
    EXPECT_EQ(exact[3], nullptr);
    // The prefix "*Opt" adds Big to the three options. It needs a cached array of its own beside
    // the exact one.
    EXPECT_EQ(prefixCount, 4u);
    EXPECT_STREQ(prefix[3], "Big");
    EXPECT_EQ(dxd_->EnumChildValues(&paper, &exact, &exactCount, nullptr, false), E_FAIL);
}

// Every child line of a node with its key, in the order written; a leaf,
// a node of no description and an empty block list none.
TEST_F(DescriptionQueryTest, ListChildrenGivesEveryLineWithItsKeyInOrder)
{
    DxdNodeHandle paper = Feature("PaperSize");
    std::vector<DxdChild> children;
    ASSERT_EQ(dxd_->ListChildren(&paper, children), S_OK);
    std::vector<std::string> lines;
    for (const DxdChild& child : children) {
        ASSERT_NE(child.key, nullptr);
        const char* value = dxd_->GetValueText(&child.node);
        lines.push_back(std::string(child.key) + " " + (value != nullptr ? value : "(null)"));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"*DefaultOption: A4", "*Option: A4", "*Option: Letter",
                                               "*Option: Legal", "*OptionGroup: Big"}));
    // The handles are those a search by key and value finds.
    DxdNodeHandle letter;
    ASSERT_EQ(dxd_->FindChild(&paper, &letter, "*Option:", "Letter"), S_OK);
    EXPECT_EQ(children[2].node.index, letter.index);

    std::vector<DxdChild> top;
    ASSERT_EQ(dxd_->ListChildren(nullptr, top), S_OK);
    // Top-level lines are listed in the same way: *RegSubKey: and the two features.
    ASSERT_EQ(top.size(), 3u);
    EXPECT_STREQ(top[0].key, "*RegSubKey:");
    EXPECT_EQ(top[2].node.index, Feature("Duplex").index);

    DxdNodeHandle leaf;
    ASSERT_EQ(dxd_->FindChildByKey(&paper, &leaf, "*DefaultOption:", 0), S_OK);
    DxdNodeHandle legal;
    ASSERT_EQ(dxd_->FindChild(&paper, &legal, "*Option:", "Legal"), S_OK);
    // Index 0, a handle that belongs to no description; it lists nothing and is still no error.
    const DxdNodeHandle none;
    for (const DxdNodeHandle node : {leaf, legal, none}) {
        std::vector<DxdChild> nothing;
        EXPECT_EQ(dxd_->ListChildren(&node, nothing), S_OK);
        EXPECT_TRUE(nothing.empty()) << node.index;
    }
}

TEST_F(DescriptionQueryTest, EnumChildValuesWithoutMatchesGivesEmptyArray)
{
    DxdNodeHandle paper = Feature("PaperSize");
    DxdNodeHandle legal;
    ASSERT_EQ(dxd_->FindChild(&paper, &legal, "*Option:", "Legal"), S_OK);  // an empty block
    DxdNodeHandle leaf;
    ASSERT_EQ(dxd_->FindChildByKey(&paper, &leaf, "*DefaultOption:", 0), S_OK);

    // Three ways to have no match: an empty block, a node without a block, and a block whose keys
    // all differ.
    for (const DxdNodeHandle* parent : {&legal, &leaf, &paper}) {
        const char* const* values = nullptr;
        // Starts at 99 to show that the count is written even when nothing matches.
        DWORD count = 99;
        ASSERT_EQ(dxd_->EnumChildValues(parent, &values, &count, "*Missing:", false), S_OK);
        ASSERT_NE(values, nullptr);
        EXPECT_EQ(values[0], nullptr);
        EXPECT_EQ(count, 0u);
    }
}

TEST_F(DescriptionQueryTest, CountOnlyQueryDoesNotSpoilTheCache)
{
    DxdNodeHandle duplex = Feature("Duplex");
    DWORD count = 0;
    // With a null array output only the count is wanted. The full query that follows uses the same
    // node, key and mode, so it must not get a cached result that lacks the values.
    ASSERT_EQ(dxd_->EnumChildValues(&duplex, nullptr, &count, "*Option:", false), S_OK);
    EXPECT_EQ(count, 2u);
    const char* const* values = nullptr;
    ASSERT_EQ(dxd_->EnumChildValues(&duplex, &values, &count, "*Option:", false), S_OK);
    ASSERT_NE(values, nullptr);
    EXPECT_STREQ(values[1], "Long");
}

TEST_F(DescriptionQueryTest, RootAndFirstChildNodes)
{
    DxdNodeHandle root;
    ASSERT_TRUE(dxd_->GetRootNode(&root));
    EXPECT_EQ(root.index, 1u);
    DxdNodeHandle child;
    ASSERT_TRUE(dxd_->GetFirstChildNode(nullptr, &child));
    // The first child of the top level is the root node itself, index 1.
    EXPECT_EQ(child.index, 1u);
    DxdNodeHandle paper = Feature("PaperSize");
    ASSERT_TRUE(dxd_->GetFirstChildNode(&paper, &child));
    EXPECT_STREQ(dxd_->GetValueText(&child), "A4");  // *DefaultOption: A4
    DxdNodeHandle none;
    EXPECT_FALSE(dxd_->GetFirstChildNode(&none, &child));
    EXPECT_FALSE(dxd_->GetFirstChildNode(&root, &child));  // *RegSubKey: has no children
}

TEST_F(DescriptionQueryTest, ConcurrentQueriesAgree)
{
    std::vector<std::thread> threads;
    // One counter for each thread, so the threads need no lock to report.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            // Odd rounds ask for the exact key and expect 3 values, even rounds ask by prefix and
            // expect 4. The threads thus fill and read two cache entries of the same node at once.
            for (int i = 0; i < 200; ++i) {
                DxdNodeHandle paper;
                const char* const* values = nullptr;
                DWORD count = 0;
                if (dxd_->FindChild(nullptr, &paper, "*Feature:", "PaperSize") != S_OK ||
                    dxd_->EnumChildValues(&paper, &values, &count, i % 2 ? "*Option:" : "*Opt", i % 2 == 0) !=
                        S_OK ||
                    count != (i % 2 ? 3u : 4u))
                    ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(8, 0));
}

// One entry of a hand-made node table: key and value as 1-based string
// numbers (0 0: a group's end), and the first child's entry.
struct ImageEntry {
    WORD key, value;
    DWORD child;
};

// The bytes of a compiled image of these strings and node table.
std::string ImageOf(const std::vector<std::string>& strings, const std::vector<ImageEntry>& entries)
{
    std::string pool;
    // The first slot holds the number of slots, itself included: 6 for five strings. The offset of
    // string n is therefore in slot n, which makes string numbers start at 1.
    std::vector<DWORD> table{static_cast<DWORD>(strings.size() + 1)};
    for (const std::string& s : strings) {
        // The offset is taken before the text is added, so it points at the string's first
        // character.
        table.push_back(static_cast<DWORD>(pool.size()));
        pool += s;
        pool.push_back('\0');
    }
    DxdImageHeader header{};
    std::memcpy(header.magic, "CDXD", 4);
    header.format = 1;
    header.headerSize = 44;
    header.nodeCount = static_cast<DWORD>(entries.size());
    header.stringCount = static_cast<WORD>(table.size());
    header.poolSize = static_cast<DWORD>(pool.size());
    header.nodeTableOffset = 44;
    // Each node takes 12 bytes and each string slot 4. With 8 nodes and 6 slots the string table
    // starts at 44 + 96 = 140 and the pool at 140 + 24 = 164.
    header.stringTableOffset = 44 + header.nodeCount * 12;
    header.poolOffset = header.stringTableOffset + header.stringCount * 4;
    header.totalSize = header.poolOffset + header.poolSize;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (const ImageEntry& e : entries) {
        DxdImageNode node{e.key, e.value, 0, 0, e.child};
        // A group's end has no strings, so its hashes stay 0. For the others, subtracting 1 turns
        // a string number into a position in the vector.
        if (e.key != 0) {
            node.keyHash = DxdNodeHash(strings[e.key - 1]);
            node.valueHash = DxdNodeHash(strings[e.value - 1]);
        }
        bytes.append(reinterpret_cast<const char*>(&node), sizeof node);
    }
    // Nodes, string table and pool must be written in just this order, as the offsets in the
    // header assume it.
    bytes.append(reinterpret_cast<const char*>(table.data()), table.size() * 4);
    return bytes + pool;
}

// An image with two top-level features of the same keyword cannot come from
// the parser (it merges them); it can come from a cache file.
std::string ImageWithTwinFeatures()
{
    // Entry 0 holds the entry count, 8. Entries 1 and 2 are both *Feature: A, with children at 4
    // and 6, and entry 3 ends the top level. Entry 4 is option X and entry 6 is option Y, each
    // followed by its group's end.
    return ImageOf({"*Feature:", "*Option:", "A", "X", "Y"},
                   {{0, 0, 8}, {1, 3, 4}, {1, 3, 6}, {0, 0, 0}, {2, 4, 0}, {0, 0, 0}, {2, 5, 0}, {0, 0, 0}});
}

TEST_F(DescriptionQueryTest, TwinFeaturesFindTheFirst)
{
    WriteHostFile(Host(u"C:\\drv\\twins.dxdc"), ImageWithTwinFeatures());
    auto image = std::make_unique<CDxdImage>(std::u16string(u"C:\\drv\\twins.dxdc"));
    // Makes sure the bytes were accepted as an image, so that a later failure points to the lookup
    // and not to the table built above.
    ASSERT_FALSE(image->IsEmpty());
    CDeviceDescription_PlugIn_bin twins(std::move(image));

    DxdNodeHandle feature;
    ASSERT_EQ(twins.FindChild(nullptr, &feature, "*Feature:", "A"), S_OK);
    EXPECT_EQ(feature.index, 1u);
    const char* text = nullptr;
    ASSERT_EQ(twins.GetChildValue(&feature, &text, nullptr, "*Option:", 0), S_OK);
    // X belongs to the first feature and Y to its twin, so the text confirms which of the two was
    // found.
    EXPECT_STREQ(text, "X");
}

// A top-level group large enough to be looked up through its index: forty
// macros M0 to M39, then a twin of M7, two features A (the first with option
// X, the second with Y) and a top-level option X.
std::string ImageWithManyTopLevelNodes()
{
    std::vector<std::string> strings{"*Feature:", "*Macro:", "*Option:", "A", "X", "Y"};
    // 52 is the number of entries: this one, 40 macros, 5 entries that finish the top level and 6
    // in the child groups.
    std::vector<ImageEntry> entries{{0, 0, 52}};
    for (WORD i = 0; i < 40; ++i) {
        strings.push_back("M" + std::to_string(i));
        // After push_back the size is the new string's 1-based number: 7 for M0, which follows six
        // fixed strings. Macro Mi becomes node i + 1.
        entries.push_back({2, static_cast<WORD>(strings.size()), 0});
    }
    const WORD m7 = 7 + 7;  // the string number of "M7"
    // Nodes 41 and 43 are the features A with children at 46 and 50, node 42 is the twin of M7
    // with its child at 48, node 44 is the top-level option X, and 45 ends the group.
    entries.insert(entries.end(), {{1, 4, 46}, {2, m7, 48}, {1, 4, 50}, {3, 5, 0}, {0, 0, 0},  // 41 to 45
                                   {3, 5, 0}, {0, 0, 0}, {3, 6, 0}, {0, 0, 0}, {3, 6, 0}, {0, 0, 0}});
    return ImageOf(strings, entries);
}

TEST_F(DescriptionQueryTest, LargeGroupFindsTheFirstMatchOfKeyAndValue)
{
    WriteHostFile(Host(u"C:\\drv\\many.dxdc"), ImageWithManyTopLevelNodes());
    auto image = std::make_unique<CDxdImage>(std::u16string(u"C:\\drv\\many.dxdc"));
    ASSERT_FALSE(image->IsEmpty());
    CDeviceDescription_PlugIn_bin many(std::move(image));

    struct Case {
        std::uint64_t parent;  // 0: the top level
        const char* key;
        const char* value;
        HRESULT expected;
        std::uint64_t index;
    };
    // The misses include the start of an existing value (M), a key without its colon, and an
    // option Y that exists only under node 43. A missing feature gives E_FAIL, the other misses
    // E_INVALIDARG.
    const Case cases[] = {
        {0, "*Macro:", "M7", S_OK, 8},  // not its twin at 42
        {0, "*Macro:", "M0", S_OK, 1},
        {0, "*Macro:", "M39", S_OK, 40},
        {0, "*Feature:", "A", S_OK, 41},  // not its twin at 43
        {46, "*Feature:", "A", S_OK, 41},  // a feature whatever the parent
        {0, "*Option:", "X", S_OK, 44},
        {41, "*Option:", "X", S_OK, 46},
        {43, "*Option:", "Y", S_OK, 50},
        {0, "*Option:", "Y", E_INVALIDARG, 0},
        {41, "*Option:", "Y", E_INVALIDARG, 0},
        {0, "*Macro:", "M40", E_INVALIDARG, 0},
        {0, "*Macro:", "M", E_INVALIDARG, 0},
        {0, "*Macro", "M7", E_INVALIDARG, 0},
        {0, "*Switch:", "M7", E_INVALIDARG, 0},
        {0, "*Feature:", "B", E_FAIL, 0},
        {0, "*Feature:", "M7", E_FAIL, 0},
    };
    // Four threads ask at once on the fresh description, then again: the
    // first answers come from a search in order, the later ones from the
    // group's index, made while the others ask.
    std::vector<std::thread> threads;
    // Each thread writes only to its own text, so no lock is needed.
    std::vector<std::string> wrong(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // The second round repeats every question, so that both ways of searching must give
            // the same node.
            for (int round = 0; round < 2; ++round) {
                for (const Case& c : cases) {
                    DxdNodeHandle parent;
                    parent.index = c.parent;
                    DxdNodeHandle node;
                    const HRESULT result = many.FindChild(c.parent != 0 ? &parent : nullptr, &node, c.key, c.value);
                    // The index counts only when something was found; after a miss the handle is
                    // not checked.
                    if (result != c.expected || (result == S_OK && node.index != c.index))
                        wrong[t] += std::string(c.key) + " " + c.value + " gave " + std::to_string(result) + " at " +
                                    std::to_string(node.index) + "; ";
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Empty texts mean full agreement; otherwise they name the key, value, result and node of each
    // wrong answer.
    EXPECT_EQ(wrong, std::vector<std::string>(4));
}

TEST_F(DescriptionQueryTest, EmptyImageAnswersNothing)
{
    // An image made without a file has no nodes, and each query must cope with that.
    CDeviceDescription_PlugIn_bin empty(std::make_unique<CDxdImage>());
    DxdNodeHandle node;
    const char* const* values = nullptr;
    DWORD count = 5;
    // The same split of errors as in a filled description: the feature lookup gives E_FAIL and the
    // search by key E_INVALIDARG. Listing values succeeds and sets the count from 5 to 0.
    EXPECT_EQ(empty.FindChild(nullptr, &node, "*Feature:", "PaperSize"), E_FAIL);
    EXPECT_EQ(empty.FindChildByKey(nullptr, &node, "*Feature:", 0), E_INVALIDARG);
    EXPECT_EQ(empty.EnumChildValues(nullptr, &values, &count, "*Feature:", false), S_OK);
    EXPECT_EQ(count, 0u);
}

}  // namespace
