#include "puzzle/colour_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/random.h"

namespace {

// Feeds Random::Range(int, int) from a list of indexes (then 0).
struct Script {
  std::vector<int> values;
  size_t next = 0;
  std::vector<int> spans;  // max - min of every draw
  static int Draw(void* ctx, int min, int max) {
    auto* s = static_cast<Script*>(ctx);
    s->spans.push_back(max - min);
    const int v = s->next < s->values.size() ? s->values[s->next++] : 0;
    return min + v;
  }
};

class ColourQueueTest : public ::testing::Test {
 protected:
  void Use(std::vector<int> values) {
    script.values = std::move(values);
    script.next = 0;
    engine::Random::ScriptInts(&Script::Draw, &script);
  }
  void TearDown() override { engine::Random::ScriptInts(nullptr, nullptr); }
  Script script;
  ColourQueue q;
};

TEST_F(ColourQueueTest, FirstShotOfAFreshSaveIsColourThree) {
  engine::Random::InitState(7);
  const auto deal = q.CreateShoot({1, 2, 4}, false);
  EXPECT_EQ(deal.loaded, 3);
  EXPECT_FALSE(deal.hadPreview);
  EXPECT_EQ(q.bubbleRuleList[2], 4) << "colour 3's weight is lowered though it is not on the board";
}

TEST_F(ColourQueueTest, BagsRepeatEachPresentColourByItsWeight) {
  Use({0, 0});
  q.CreateShoot({2, 5}, true);
  ASSERT_GE(script.spans.size(), 2u);
  EXPECT_EQ(script.spans[0], 10);  // bag A: 5 + 5
  EXPECT_EQ(script.spans[1], 9);   // bag B after colour 2 lost one
}

TEST_F(ColourQueueTest, LoadedWeightRefillsToFiveAndPreviewWeightStopsAtOne) {
  // Always the first entry: colour 1 is loaded and previewed every time.
  Use(std::vector<int>(40, 0));
  q.CreateShoot({1}, true);
  EXPECT_EQ(q.bubbleRuleList[0], 3);  // -1 loaded, -1 preview
  q.CreateShoot({1}, true);
  EXPECT_EQ(q.bubbleRuleList[0], 1);
  q.CreateShoot({1}, true);
  EXPECT_EQ(q.bubbleRuleList[0], 4) << "loaded draw from 1 refills to 5, then the preview takes one";
  ColourQueue fresh;
  // Colour 1 loaded five times running from weight 5, the previews going to colour 2.
  Use({0, 4, 0, 3, 0, 2, 0, 1, 0, 5});
  for (int i = 0; i < 5; ++i) {
    fresh.lastCreateType = -1;
    fresh.bubbleRuleList[1] = 5;
    fresh.CreateShoot({1, 2}, true);
    EXPECT_EQ(fresh.shootColorSub, 2);
  }
  EXPECT_EQ(fresh.bubbleRuleList[0], 5);
  // A preview drawn at weight 1 leaves it at 1: it neither reaches 0 nor refills to 5.
  ColourQueue low;
  low.bubbleRuleList[1] = 1;
  // Bag A [1 x5, 2]: colour 1 loaded; bag B [1 x4, 2]: index 4 is colour 2; the next deal
  // loads colour 1 again and its bag B [1 x3, 2] has colour 2 at index 3.
  Use({0, 4, 0, 3});
  for (int i = 0; i < 2; ++i) {
    low.lastCreateType = -1;
    low.CreateShoot({1, 2}, true);
    EXPECT_EQ(low.shootColorSub, 2);
    EXPECT_EQ(low.bubbleRuleList[1], 1) << "deal " << i;
  }
}

TEST_F(ColourQueueTest, PreviewRepeatsTheLastOnlyWhenAllThreeDrawsGiveIt) {
  q.lastCreateType = 3;
  q.shootColorSub = -1;
  // bag A = [1 x5, 3 x5]: a = index 0 (colour 1). Bag B = [1 x4, 3 x5].
  Use({0, 5, 5, 0});  // preview draws: 3, then 3 from A, then 1 from A
  auto d = q.CreateShoot({1, 3}, true);
  EXPECT_EQ(d.preview, 1);
  ColourQueue q2;
  q2.lastCreateType = 3;
  Use({0, 5, 5, 5});
  d = q2.CreateShoot({1, 3}, true);
  EXPECT_EQ(d.preview, 3);
}

TEST_F(ColourQueueTest, AColourMissingFromSixPreviewsIsForced) {
  Use(std::vector<int>(100, 0));  // always colour 1 for the preview
  for (int i = 0; i < 5; ++i) q.CreateShoot({1, 4}, true);
  EXPECT_EQ(q.chainIntList[3], 5) << "five previews without colour 4";
  const auto d = q.CreateShoot({1, 4}, true);
  EXPECT_EQ(d.preview, 4);
  EXPECT_EQ(q.chainIntList[3], 0);
}

TEST_F(ColourQueueTest, ThePreviewMovesUpToTheLoadedPlace) {
  Use({0, 0, 5, 0});
  const auto first = q.CreateShoot({2, 3}, true);
  const auto second = q.CreateShoot({2, 3}, true);
  EXPECT_TRUE(second.hadPreview);
  EXPECT_EQ(second.loaded, first.preview);
}

TEST_F(ColourQueueTest, EmptyBoardDealsColourOne) {
  engine::Random::InitState(1);
  const auto d = q.CreateShoot({}, true);
  EXPECT_EQ(d.loaded, 1);
  EXPECT_EQ(d.preview, 1);
}

TEST_F(ColourQueueTest, ColourSixOnTheBoardHasAWeightOfItsOwn) {
  engine::Random::InitState(3);
  for (int i = 0; i < 20; ++i) {
    const auto d = q.CreateShoot({6}, true);
    EXPECT_EQ(d.preview, 6);
  }
}

TEST_F(ColourQueueTest, VanishedColoursAreRerolledWithoutTouchingWeights) {
  q.shootColor = 3;
  q.shootColorSub = 3;
  const auto weights = q.bubbleRuleList;
  Use({1, 0});
  const auto r = q.RestBubbleCheck({2, 5}, 0, 0);
  EXPECT_TRUE(r.loaded);
  EXPECT_TRUE(r.preview);
  EXPECT_EQ(q.shootColor, 5);
  EXPECT_EQ(q.shootColorSub, 2);
  EXPECT_EQ(q.bubbleRuleList, weights);
  const auto none = q.RestBubbleCheck({}, 0, 0);
  EXPECT_FALSE(none.loaded);
}

}  // namespace
