/*
 * Checks the model layer in which constraint code tries out settings without committing them.
 * Writes stay in the layer and are read back first, while the committed option stays reachable
 * through its own getter and the manager records no change. The layer also converts between UTF-16
 * and UTF-8 and limits how deep evaluations nest. The tests share manager_, whose options some of
 * them edit directly behind the model.
 */
#include "cstdmm.h"

#include <gtest/gtest.h>

#include "support/map_settings_model.h"

namespace {

using namespace Kvpf;

class CstDmmTest : public ::testing::Test {
protected:
    void SetUp() override { manager_.options = {{"Staple", "Staple1"}, {"UserName", "abc"}}; }
    testsupport::MapDeviceModelMgr manager_;
};

TEST_F(CstDmmTest, TentativeValuesHideCommittedOnesWithoutReachingTheManager)
{
    CCstDMM model(&manager_);
    model.SetOption("Staple", "None");
    model.SetOptionInt("Copies", -5);
    std::string value;
    EXPECT_EQ(model.GetOption("Staple", value), S_OK);
    EXPECT_EQ(value, "None");
    EXPECT_EQ(model.GetCommittedOption("Staple", value), S_OK);
    EXPECT_EQ(value, "Staple1");
    EXPECT_EQ(model.GetOption("Copies", value), S_OK);
    EXPECT_EQ(value, "-5");
    EXPECT_TRUE(manager_.changes.empty());

    model.ResetOption("Staple");
    model.GetOption("Staple", value);
    EXPECT_EQ(value, "Staple1");
    // Seeded with text, so that the empty string below shows the failed read cleared it.
    value = "stale";
    EXPECT_NE(model.GetOption("Punch", value), S_OK);
    EXPECT_EQ(value, "") << "a failed read leaves no text";

    model.SetOption("Staple", "None");
    testsupport::MapDeviceModelMgr other;
    model.SetDeviceModelMgr(&other);
    EXPECT_TRUE(model.GetTentativeValues().empty());
    EXPECT_EQ(model.GetDeviceModelMgr(), &other);
}

TEST_F(CstDmmTest, KnownFeaturesAreTheManagersAndPageOrder)
{
    CCstDMM model(&manager_);
    const std::pair<const char*, bool> cases[] = {{"Staple", true}, {"PageOrder", true}, {"Punch", false}};
    for (const auto& [feature, known] : cases) EXPECT_EQ(model.IsKnownFeature(feature), known) << feature;

    // A manager whose features change is answered from its new list, and so
    // is another manager.
    manager_.options.erase("UserName");
    // Edited behind the model's back, so a feature list cached by the checks above would give the
    // wrong answer here.
    manager_.options["Punch"] = "2Hole";
    EXPECT_TRUE(model.IsKnownFeature("Punch"));
    EXPECT_FALSE(model.IsKnownFeature("UserName"));
    testsupport::MapDeviceModelMgr other;
    other.options = {{"UserName", "abc"}};
    model.SetDeviceModelMgr(&other);
    EXPECT_TRUE(model.IsKnownFeature("UserName"));
    EXPECT_FALSE(model.IsKnownFeature("Staple"));
}

TEST_F(CstDmmTest, WideTextsRoundTripAsUtf8)
{
    CCstDMM model(&manager_);
    // Besides the empty text, these need two, three and four UTF-8 bytes for a character, and the
    // last is a surrogate pair in UTF-16.
    const std::u16string texts[] = {u"", u"Ma\u00dfe", u"\u5370\u5237", u"\U0001F5A8 printer"};
    for (const std::u16string& text : texts) {
        ASSERT_EQ(model.SetOptionW("UserName", text), S_OK);
        std::u16string back;
        EXPECT_EQ(model.GetOptionW("UserName", back), S_OK);
        EXPECT_EQ(back, text);
    }
    model.SetOptionW("UserName", u"Ma\u00dfe");
    std::string narrow;
    model.GetOption("UserName", narrow);
    // The literal is split because a hex escape takes every hex digit that follows, so an e right
    // after \x9f would become part of the number.
    EXPECT_EQ(narrow, "Ma\xc3\x9f" "e") << "the settings model's narrow form";

    EXPECT_EQ(model.SetOptionW("UserName", std::u16string(1, char16_t(0xD800))), E_FAIL);
    model.GetOption("UserName", narrow);
    EXPECT_EQ(narrow, "Ma\xc3\x9f" "e") << "a text without UTF-8 form sets nothing";
}

TEST_F(CstDmmTest, EvaluationsFailAsAWholeOnceTooDeep)
{
    CCstDMM model(&manager_);
    {
        std::vector<std::unique_ptr<CCstDMM::EvaluationLevel>> levels;
        for (int i = 0; i < CCstDMM::kMaxEvaluationDepth; ++i)
            levels.push_back(std::make_unique<CCstDMM::EvaluationLevel>(model));
        EXPECT_TRUE(levels.back()->Ok());
        // One level beyond the limit, opened while the others are still alive, since the depth
        // counts live levels.
        CCstDMM::EvaluationLevel tooDeep(model);
        EXPECT_FALSE(tooDeep.Ok());
        EXPECT_FALSE(levels.front()->Ok()) << "the outer levels see the failure too";
    }
    // The levels of the block above are gone here, and the failure with them.
    CCstDMM::EvaluationLevel next(model);
    EXPECT_TRUE(next.Ok()) << "a new evaluation starts afresh";
}

}  // namespace
