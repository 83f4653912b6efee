#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "engine/store/key_value_store.h"
#include "foundation/save_data.h"
#include "engine/anim/animator.h"
#include "puzzle/cycle_pot_animation.h"
#include "puzzle/cycle_reward.h"
#include "puzzle/game_controller.h"
#include "puzzle/pot.h"
#include "tests/puzzle/cycle_fixture.h"

namespace {

class Pots : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Prefs::DeleteAll();
    gc = cycle_fixture::OpenCycleScene(run);
    ASSERT_NE(gc, nullptr);
    ASSERT_EQ(gc->pots.size(), 5u);
  }
  void TearDown() override {
    GameController::CycleMode = false;
    GameController::SetRewardWeights(CycleReward::kDefaultWeights);
  }
  PotManager& Pot(int i) { return *gc->pots[static_cast<size_t>(i)]; }
  static std::string Key(const char* name, int pot) { return name + std::to_string(pot); }
  std::unique_ptr<engine::testing::Runner> run;
  GameController* gc = nullptr;
};

TEST_F(Pots, EveryPotHasAKindOnceTheCyclePlayStarts) {
  for (int i = 0; i < 5; ++i) {
    const int kind = SaveData::PlantItemLoad(i);
    EXPECT_GE(kind, 0) << i;
    EXPECT_LT(kind, CycleReward::kKindCount) << i;
    EXPECT_EQ(Pot(i).type, kind) << "read back by the pot";
  }
  EXPECT_EQ(SaveData::CyclePlayCount(), 1);
}

// Twelve bubbles a level: the 12th and 24th raise it, the 36th yields the reward.
TEST_F(Pots, ThirtySixBubblesGrowTwoLevelsAndYieldTheReward) {
  SaveData::PlantMaxPoint(12);
  SaveData::TutorialCycleFirst(1);
  SaveData::PlantItemRecord(3, CycleReward::Ticket);
  Pot(3).Relode();
  GameController::SetRewardWeights({1, 0, 0, 0, 0, 0, 0});  // the next kind: almighty
  struct Step {
    int caught, level, count;
  };
  const Step steps[] = {{1, 0, 1}, {11, 0, 11}, {12, 1, 0}, {23, 1, 11}, {24, 2, 0}, {35, 2, 11}};
  int caught = 0;
  for (const Step& s : steps) {
    while (caught < s.caught) {
      Pot(3).BubbleGet();
      ++caught;
    }
    EXPECT_EQ(Pot(3).GetLevel(), s.level) << s.caught;
    EXPECT_EQ(engine::Prefs::GetInt(Key("PlantLevelSave", 3)), s.level) << s.caught;
    EXPECT_EQ(engine::Prefs::GetInt(Key("PotBubbleCountSave", 3)), s.count) << s.caught;
    EXPECT_FALSE(engine::Prefs::GetString(Key("PlantTimeSave", 3)).empty());
  }
  EXPECT_EQ(gc->itemGet[CycleReward::Ticket], 0);
  Pot(3).BubbleGet();
  EXPECT_EQ(gc->itemGet[CycleReward::Ticket], 1);
  EXPECT_EQ(Pot(3).typeStack, (std::deque<int>{CycleReward::Ticket}));
  EXPECT_EQ(Pot(3).GetLevel(), 0);
  EXPECT_EQ(engine::Prefs::GetInt(Key("PlantLevelSave", 3)), 0);
  EXPECT_EQ(engine::Prefs::GetInt(Key("PotBubbleCountSave", 3)), 0);
  EXPECT_EQ(engine::Prefs::GetInt(Key("PlantItemSave", 3), -1), CycleReward::Almighty) << "the new kind, stored at once";
  EXPECT_EQ(Pot(3).type, CycleReward::Almighty);
  EXPECT_EQ(engine::Prefs::GetString(Key("PlantTimeSave", 3)), "");
  // The other pots are untouched.
  EXPECT_EQ(engine::Prefs::GetInt(Key("PotBubbleCountSave", 2)), 0);
  EXPECT_EQ(gc->score, 36 * 100);
}

TEST_F(Pots, TheFirstPlaysShowerCountsWithoutPoints) {
  SaveData::TutorialCycleFirst(0);
  for (int i = 0; i < 13; ++i) Pot(0).BubbleGet();
  EXPECT_EQ(Pot(0).GetLevel(), 1);
  EXPECT_EQ(gc->score, 0);
  SaveData::TutorialCycleFirst(1);
  Pot(0).BubbleGet();
  EXPECT_EQ(gc->score, 100);
}

TEST_F(Pots, TheFirstBubbleStampsTheTimeAndAnUnreadableStampStartsAgain) {
  engine::Clock::SetFixed(*engine::DateText::Parse("2026/12/27 20:30:00"));
  Pot(1).BubbleGet();
  EXPECT_EQ(SaveData::PlantTimeLoad(1), "2026/12/27 20:30:00");
  engine::Clock::Advance(std::chrono::seconds(60));
  Pot(1).BubbleGet();
  EXPECT_EQ(SaveData::PlantTimeLoad(1), "2026/12/27 20:30:00") << "kept from the first bubble";

  SaveData::PlantTimeRecord(2, "12/27/2026 8:00:00 PM");
  engine::LogCapture log;
  Pot(2).BubbleGet();
  EXPECT_EQ(SaveData::PlantTimeLoad(2), "2026/12/27 20:31:00");
  EXPECT_TRUE(log.Contains("unreadable time"));
  engine::Clock::Set({});
}

// What a frame of the get shows: the reward picture, the shake and water states, and
// whether the reward is up out of the pot.
struct GetFrame {
  bool playing;
  int picture;  // the reward kind on the pot, -1 for none of them
  bool shaking, boiling, risen;
};

TEST_F(Pots, RewardsWaitInLineForTheirGetAnimation) {
  SaveData::PlantMaxPoint(1);
  SaveData::PlantLevelRecord(4, 2);
  SaveData::PlantItemRecord(4, CycleReward::Life);
  Pot(4).Relode();
  PotManager& pot = Pot(4);
  ASSERT_NE(pot.shakeAnimator.get(), nullptr);
  ASSERT_NE(pot.waterAnimator.get(), nullptr);
  engine::Transform* item = &pot.itemSpriteRenderer->transform();
  const float restY = item->localPosition().y;
  GameController::SetRewardWeights({0, 0, 0, 0, 0, 1, 0});  // every new kind a diamond

  const auto sample = [&] {
    const engine::SpritePtr s = pot.itemSpriteRenderer->sprite();
    int picture = -1;
    for (int k = 0; k < 7; ++k) picture = s == pot.itemSprites[static_cast<size_t>(k)] ? k : picture;
    return GetFrame{pot.IsPlaying, picture,
                    pot.shakeAnimator->GetCurrentAnimatorStateInfo(0).IsName("Shake Animation_Get"),
                    pot.waterAnimator->GetCurrentAnimatorStateInfo(0).IsName("Water Animation_Boil"),
                    item->localPosition().y > restY + 1.0f};
  };
  std::vector<GetFrame> frames;
  pot.BubbleGet();  // the life is yielded
  for (int f = 0; f < 20; ++f) {
    run->Step();
    frames.push_back(sample());
  }
  // A second reward while the first get runs waits for it.
  SaveData::PlantLevelRecord(4, 2);
  pot.BubbleGet();  // a diamond
  ASSERT_EQ(pot.typeStack, (std::deque<int>{CycleReward::Life, CycleReward::Diamond}));
  for (int f = 0; f < 600 && !(pot.typeStack.empty() && !pot.IsPlaying); ++f) {
    run->Step();
    frames.push_back(sample());
  }
  ASSERT_TRUE(pot.typeStack.empty());
  run->Step(2);

  // The gets as runs of playing frames: which reward each showed, how long, and whether it
  // was seen shaking, boiling and with the reward risen out of the pot.
  struct Run {
    int picture, length;
    bool shook, boiled, rose;
  };
  std::vector<Run> gets;
  bool was = false;
  for (const GetFrame& g : frames) {
    if (g.playing && !was) gets.push_back({g.picture, 0, false, false, false});
    if (g.playing) {
      Run& r = gets.back();
      EXPECT_EQ(g.picture, r.picture) << "one reward's picture through its get";
      ++r.length;
      r.shook = r.shook || g.shaking;
      r.boiled = r.boiled || g.boiling;
      r.rose = r.rose || g.risen;
    }
    was = g.playing;
  }
  ASSERT_EQ(gets.size(), 2u);
  const int expected = static_cast<int>(CyclePotAnimation::GetLength() * 60);
  const int kinds[2] = {CycleReward::Life, CycleReward::Diamond};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(gets[i].picture, kinds[i]) << i;
    EXPECT_NEAR(gets[i].length, expected, 3) << i;
    EXPECT_TRUE(gets[i].shook && gets[i].boiled && gets[i].rose) << i;
  }
  // At the end the pot is back at rest, showing the kind it now grows.
  EXPECT_FALSE(pot.IsPlaying);
  EXPECT_TRUE(pot.shakeAnimator->GetCurrentAnimatorStateInfo(0).IsName("Shake Animation"));
  EXPECT_TRUE(pot.waterAnimator->GetCurrentAnimatorStateInfo(0).IsName("Water Animation"));
  EXPECT_EQ(sample().picture, CycleReward::Diamond);
  EXPECT_NEAR(item->localPosition().y, restY, 1e-3f);
  EXPECT_NEAR(pot.itemSpriteRenderer->color().a, 1.0f, 1e-3f);
  EXPECT_EQ(gc->itemGet[CycleReward::Life], 1);
  EXPECT_EQ(gc->itemGet[CycleReward::Diamond], 1);
}

TEST_F(Pots, TheBoilingLoopRunsWhileAnyPotHasALevel) {
  PotSoundManager* sound = Pot(0).transform().parent()->gameObject().GetComponent<PotSoundManager>();
  ASSERT_NE(sound, nullptr);
  run->Step();
  EXPECT_FALSE(sound->seBoil);
  Pot(2).level = 1;
  run->Step();
  EXPECT_TRUE(sound->seBoil);
  Pot(4).level = 2;
  Pot(2).level = 0;
  run->Step();
  EXPECT_TRUE(sound->seBoil);
  Pot(4).level = 0;
  run->Step();
  EXPECT_FALSE(sound->seBoil);
  Pot(1).level = 1;
  run->Step();
  EXPECT_TRUE(sound->seBoil) << "starts again";
}

// A falling copy keeps a solid body in the cycle mode and drops into the pot under it.
TEST_F(Pots, ADroppedBubbleLandsInThePotBelowWhereItFell) {
  for (int target = 0; target < 5; ++target) {
    Bubble* cell = gc->CellAt(target * 2, 5);
    ASSERT_NE(cell, nullptr);
    Bubble* copy = gc->MakeFallingCopy(*cell);
    ASSERT_NE(copy, nullptr);
    // Its sideways push is spent in the first step; from then on it falls straight.
    run->Step();
    const float x = Pot(target).transform().position().x;
    copy->transform().position({x, -3.0f, 0});
    copy->rigidBody->velocity({0, 0, 0});
    engine::Ref<Bubble> watched(copy);
    ASSERT_TRUE(run->StepUntil(240, [&] { return watched.get() == nullptr; })) << target;
    for (int p = 0; p < 5; ++p) EXPECT_EQ(Pot(p).nowPoint, p <= target ? 1 : 0) << "pot " << p << " after " << target;
  }
}

// An odd row's end cell falls with the wall piece it carries; the cell counts once even
// when, turned in its fall, its wall piece reaches a pot first.
TEST_F(Pots, AnEndCellWithItsWallPieceCountsOnce) {
  Bubble* end = gc->CellAt(9, 5);
  ASSERT_NE(end, nullptr);
  Bubble* copy = gc->MakeFallingCopy(*end);
  ASSERT_NE(copy, nullptr);
  bool carriesDummy = false;
  for (engine::Transform* child : copy->transform().children()) {
    carriesDummy = carriesDummy || child->gameObject().name().find("SideDummy") != std::string::npos;
  }
  ASSERT_TRUE(carriesDummy);
  run->Step();
  copy->transform().position({Pot(1).transform().position().x, -3.0f, 0});
  copy->transform().rotation(engine::Quaternion::Euler(0, 0, -90));  // the wall piece below
  copy->rigidBody->velocity({0, 0, 0});
  copy->rigidBody->angularVelocity({0, 0, 0});
  engine::Ref<Bubble> watched(copy);
  ASSERT_TRUE(run->StepUntil(240, [&] { return watched.get() == nullptr; }));
  run->Step(30);
  int total = 0;
  for (int p = 0; p < 5; ++p) total += Pot(p).nowPoint;
  EXPECT_EQ(total, 1);
}

// On a fresh save the first play's shower leaves every pot one bubble short of its reward,
// without points, and the first rewards are fixed.
TEST_F(Pots, TheFirstPlaysShowerFillsEachPotToOneShortOfItsReward) {
  SaveData::TutorialCycleFirst(0);
  SaveData::PlantMaxPoint(12);
  gc->CycleGameFirstServiceChack();
  const int kinds[5] = {6, 0, 5, 3, 6};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(SaveData::PlantItemLoad(i), kinds[i]);
    EXPECT_EQ(Pot(i).type, kinds[i]);
  }
  gc->CycleFirstBubbleCreate();
  EXPECT_TRUE(gc->guardObject->activeSelf());
  ASSERT_TRUE(run->StepUntil(60 * 10, [] { return SaveData::TutorialCycleFirst() == 1; }));
  EXPECT_FALSE(gc->guardObject->activeSelf());
  run->Step(120);  // the last wave lands
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Pot(i).GetLevel(), 2) << i;
    EXPECT_EQ(Pot(i).nowPoint, 11) << i;
  }
  EXPECT_EQ(gc->score, 0);
  for (int n : gc->itemGet) EXPECT_EQ(n, 0);
}

TEST_F(Pots, OnlyBubblesAreCaught) {
  engine::GameObject* stone = engine::GameObject::Create("Stone");
  stone->transform().position({Pot(2).transform().position().x, -4.5f, 0});
  stone->AddComponent<engine::SphereCollider>()->radius(0.2f);
  stone->AddComponent<engine::Rigidbody>()->useGravity(true);
  engine::Ref<engine::GameObject> watched(stone);
  run->Step(120);
  EXPECT_NE(watched.get(), nullptr);
  EXPECT_EQ(Pot(2).nowPoint, 0);
}

}  // namespace
