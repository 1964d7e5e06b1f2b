// Building a manager's features: which description features take part, which
// core driver's features remain, the class of each keyword, and the keyword
// array the manager hands out.
#include "featurefactory.h"

#include "feature_fixture.h"

namespace Kvpf::featuretest {
namespace {

using Keywords = std::vector<std::string>;

// Copies the array into std::string values, so that comparing the result with a list of literals
// compares text and order, not pointers.
Keywords KeywordArray(const FeatureObjects& objects)
{
    return Keywords(objects.keywords.begin(), objects.keywords.end());
}

TEST_F(FeatureTest, KeywordArrayListsDescriptionFeaturesThenUnclaimedCoreFeatures)
{
    Build(false);
    const Keywords description = {"Duplex", "Staple", "Finisher", "Slot",     "Color", "Tray",
                                  "Badge",  "MarginShiftPosition", "Darkness", "Label", "Reset", "Dial",
                                  "Sides"};
    // Duplex and InputSlot are claimed, "RESDLL" and the "%" features are
    // never features, "RESDLLX" only begins like one.
    const Keywords core = {"RESDLLX", "Cassette"};
    // The array is the 13 description keywords followed by the 2 core ones, so 15 entries. With
    // the three system features the map holds 18, while plugInCount stays 13.
    Keywords expected = description;
    expected.insert(expected.end(), core.begin(), core.end());
    EXPECT_EQ(KeywordArray(objects_), expected);
    // plugInCount is also the index where the core's keywords begin; the Unidrv test below cuts
    // the array there.
    EXPECT_EQ(objects_.plugInCount, description.size());
    // The three system features are found by keyword but not listed.
    EXPECT_EQ(objects_.features.Size(), expected.size() + 3);
    EXPECT_EQ(objects_.features.Find("Punch"), nullptr) << "it stands for a keyword the core lacks";
    EXPECT_EQ(objects_.features.Find("RESDLL"), nullptr);
    EXPECT_EQ(objects_.features.Find("InputSlot"), nullptr);
}

TEST_F(FeatureTest, EachKeywordGetsItsClass)
{
    Build(false);
    struct Case {
        const char* keyword;
        // typeid compares the exact dynamic class, so a subclass of the expected class fails too.
        // The lambdas capture nothing, which lets them convert to this plain function pointer.
        bool (*is)(CFeature*);
        const char* className;
    };
    const Case cases[] = {
        {"Duplex", [](CFeature* f) { return typeid(*f) == typeid(CFeature_PlugIn); }, "CFeature_PlugIn"},
        {"Staple", [](CFeature* f) { return typeid(*f) == typeid(CFeature_PlugIn); }, "CFeature_PlugIn"},
        {"MarginShiftPosition", [](CFeature* f) { return typeid(*f) == typeid(CFeature_MarginShiftPosition); },
         "CFeature_MarginShiftPosition"},
        {"Cassette", [](CFeature* f) { return typeid(*f) == typeid(CFeature_GpdPpd); }, "CFeature_GpdPpd"},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.is(&Feature(c.keyword))) << c.keyword << " is " << c.className;
    EXPECT_EQ(Feature("Cassette").GetModelIndex(), kCoreDriverModel);
    EXPECT_EQ(Feature("Duplex").GetModelIndex(), kPlugInModel);
}

TEST_F(FeatureTest, FeatureMappedOnlyForPostScriptTakesPartUnderUnidrv)
{
    Build(false, true);
    ASSERT_NE(objects_.features.Find("Punch"), nullptr);
    // Punch has no core keyword under Unidrv. It still becomes a feature, with an empty core
    // keyword, instead of being left out as in the PostScript build above.
    EXPECT_TRUE(static_cast<CFeature_PlugIn&>(Feature("Punch")).GetCoreKeyword().empty());
    EXPECT_EQ(static_cast<CFeature_PlugIn&>(Feature("Duplex")).GetCoreKeyword(), "Duplex");
    // The Unidrv catalogue's features that no description feature claims.
    const Keywords core(objects_.keywords.begin() + static_cast<std::ptrdiff_t>(objects_.plugInCount),
                        objects_.keywords.end());
    EXPECT_EQ(core, (Keywords{"Orientation", "PaperSize", "InputBin", "ColorMode"}));
}

TEST_F(FeatureTest, RegisteredClassesAndSystemFeaturesComeFromTheRegistry)
{
    manager_.customized = false;
    // The build is done step by step here so that the factory can be given its own registry. The
    // plug-in model and the core helper must both be in the container before CreateFeatureObjects,
    // which returns false without a core.
    ASSERT_EQ(container_.CreatePlugInModel(description_.get(), Block(), printer_.get(), kCorePostScript), S_OK);
    container_.SetCoreHelperPS(ps_.get());

    CFeatureRegistry registry;
    std::vector<std::string> made;
    // Notes the keyword it is called for and returns the base class CFeature, which typeid can
    // tell from the default CFeature_PlugIn. It holds made by reference, so made must still exist
    // whenever the factory calls it.
    auto plain = [&made](const FeatureArgs& args) -> std::unique_ptr<CFeature> {
        made.push_back(args.keyword);
        return std::make_unique<CFeature>(args.manager, args.container, args.keyword, kPlugInModel, false);
    };
    registry.Register("Staple", plain);
    // A class that does not take the feature leaves it the default class.
    registry.Register("Finisher", [](const FeatureArgs&) { return std::unique_ptr<CFeature>(); });
    registry.RegisterSystemFeature("OSType", plain);
    registry.RegisterSystemFeature("Staple", plain);

    CSystemFeatureFactory factory(&manager_, &container_, description_.get(), PasswordKey(), registry);
    ASSERT_TRUE(factory.CreateFeatureObjects(objects_));
    // Taken before the system features are made, so that the later lookup can prove the very same
    // object is still in the map.
    CFeature* staple = objects_.features.Find("Staple");
    factory.CreateSystemFeatures(objects_);

    // Staple appears twice because it is registered both as a class and as a system feature, and
    // the system creator does run for it; its result is dropped since the keyword is already
    // taken.
    EXPECT_EQ(made, (std::vector<std::string>{"Staple", "OSType", "Staple"}));
    EXPECT_EQ(typeid(*objects_.features.Find("Staple")), typeid(CFeature));
    EXPECT_EQ(objects_.features.Find("Staple"), staple) << "the declared feature wins over a system feature";
    EXPECT_EQ(typeid(*objects_.features.Find("Finisher")), typeid(CFeature_PlugIn));
    ASSERT_NE(objects_.features.Find("OSType"), nullptr);
    EXPECT_EQ(std::count(objects_.keywords.begin(), objects_.keywords.end(), std::string_view("OSType")), 0)
        << "system features are not in the keyword array";
    EXPECT_EQ(objects_.features.InOrder().back()->GetKeyword(), std::string("OSType"));
}

TEST_F(FeatureTest, MissingCoreModelBuildsNothing)
{
    // The container gets a plug-in model but no core helper. The failed call must leave both the
    // map and the keyword array empty, not half filled with description features.
    ASSERT_EQ(container_.CreatePlugInModel(description_.get(), Block(), printer_.get(), kCorePostScript), S_OK);
    CSystemFeatureFactory factory(&manager_, &container_, description_.get(), PasswordKey());
    EXPECT_FALSE(factory.CreateFeatureObjects(objects_));
    EXPECT_TRUE(objects_.features.Empty());
    EXPECT_TRUE(objects_.keywords.empty());
}

TEST(FeatureMapTest, FirstFeatureOfAKeywordStaysAndOrderIsCreationOrder)
{
    CFeatureMap map;
    const char* b = "B";
    const char* a = "A";
    const char* again = "B";
    // A separate buffer with the same text as b: refusing it below shows that the map compares
    // keyword text, not addresses.
    std::string copy = "B";
    EXPECT_TRUE(map.Insert(std::make_unique<CFeature>(nullptr, nullptr, b, kPlugInModel, false)));
    EXPECT_TRUE(map.Insert(std::make_unique<CFeature>(nullptr, nullptr, a, kPlugInModel, false)));
    EXPECT_FALSE(map.Insert(std::make_unique<CFeature>(nullptr, nullptr, copy.c_str(), kPlugInModel, false)));
    EXPECT_FALSE(map.Insert(nullptr));
    // The refused duplicate and the refused null leave no trace, so the size is 2. B comes before
    // A in InOrder, which is the order of insertion and not the alphabet.
    ASSERT_EQ(map.Size(), 2u);
    EXPECT_EQ(map.Find(again)->GetKeyword(), b);
    EXPECT_EQ(map.InOrder()[0]->GetKeyword(), b);
    EXPECT_EQ(map.InOrder()[1]->GetKeyword(), a);
    EXPECT_EQ(map.Find("C"), nullptr);
}

}  // namespace
}  // namespace Kvpf::featuretest
