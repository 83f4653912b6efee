// Map blocks and their decorations: the ground level that follows the stars, hidden blocks,
// the raise, placing a decoration once, and the decoration's opening and idle animations.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/runner.h"
#include "foundation/save_data.h"
#include "stagedata/stage_select_data.h"
#include "tests/worldmap/map_fixture.h"
#include "worldmap/deco_anim_manager.h"
#include "worldmap/stage_block.h"
#include "worldmap/stage_block_edit.h"

namespace {

using engine::GameObject;

// A block with eight distinguishable ground pictures and two decoration templates.
class BlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    map_fixture::ResetStatics();
    run.SetScenes({{"Main", [] {}}});
    run.LoadScene(0);
    GameObject* go = GameObject::Create("Block");
    block = go->AddComponent<StageBlock>();
    block->spriteRenderer = GameObject::Create("Ground", &go->transform())->AddComponent<engine::SpriteRenderer>();
    for (int i = 0; i < 8; ++i) {
      block->spritesData.push_back(engine::Sprite::FromSvg(
          "ground" + std::to_string(i), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>"));
    }
    for (const char* name : {"DecoA", "DecoB"}) {
      GameObject* t = GameObject::Create(name);
      t->AddComponent<DecoAnimManager>();
      t->SetActive(false);
      block->decorationData.emplace_back(t);
    }
  }
  void TearDown() override { map_fixture::ResetStatics(); }

  int Shown() const {
    for (size_t i = 0; i < block->spritesData.size(); ++i) {
      if (block->spritesData[i] == block->spriteRenderer->sprite()) return static_cast<int>(i);
    }
    return -1;
  }

  engine::testing::Runner run;
  StageBlock* block = nullptr;
};

struct LevelCase {
  const char* name;
  std::vector<int> stages;  // world-relative, world 0
  std::vector<int> stars;   // earned, one per stage
  int type;
  int sprite;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class BlockLevel : public BlockTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(BlockLevel, ShowsTheFloorOfItsStagesAverageStars) {
  const LevelCase& c = GetParam();
  for (size_t i = 0; i < c.stages.size(); ++i) SaveData::StarRecord(c.stages[i], c.stars[i]);
  block->SetInfo(BlockData(c.stages, c.type, 0, 0, 1));
  EXPECT_EQ(Shown(), c.sprite);
}
INSTANTIATE_TEST_SUITE_P(
    Stars, BlockLevel,
    ::testing::Values(LevelCase{"ThreeAndNoneIsLevelOne", {3, 4}, {3, 0}, 1, 1},
                      LevelCase{"ThreeAndThreeIsLevelThree", {3, 4}, {3, 3}, 1, 3},
                      LevelCase{"SecondKindAtLevelThreeIsSeven", {3, 4}, {3, 3}, 2, 7},
                      LevelCase{"NoStarsIsLevelZero", {5}, {0}, 2, 4},
                      LevelCase{"TwoTwoAndOneIsLevelOne", {6, 7, 8}, {2, 2, 1}, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlockTest, ReadsTheStarsOfItsOwnWorld) {
  SaveData::SelectWorld(1);
  SaveData::StarRecord(2, 3);       // world 1's stage 2
  SaveData::StarRecord(80 + 2, 2);  // world 2's stage 2
  block->SetInfo(BlockData({2}, 1, 0, 0, 1));
  EXPECT_EQ(block->totleMax, 80);
  EXPECT_EQ(Shown(), 2);
}

TEST_F(BlockTest, BeforeOpeningItShowsOneLevelBelowWhatTheMapHasRevealed) {
  SaveData::StarRecord(3, 3);
  SaveData::StarRecord(4, 3);
  SaveData::OpenStarRecord(3, 3);
  SaveData::OpenStarRecord(4, 0);
  block->SetInfo(BlockData({3, 4}, 1, 0, 0, 1));
  block->PreLevelBlock();
  EXPECT_EQ(Shown(), 0) << "revealed average 1.5 floors to 1, one below is 0";
  SaveData::OpenStarRecord(4, 3);
  block->PreLevelBlock();
  EXPECT_EQ(Shown(), 2);
}

TEST_F(BlockTest, AHiddenBlockIsStillRaisedAndGivenItsGround) {
  SaveData::StarRecord(1, 3);
  block->transform().localPosition({1, 2, -3});
  block->SetInfo(BlockData({0}, 1, 1, 0.5f, 1));
  EXPECT_FALSE(block->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(block->transform().localPosition().y, 2.5f);
  EXPECT_FLOAT_EQ(block->transform().localPosition().x, 1);
  EXPECT_FLOAT_EQ(block->startHeight, 2);
  EXPECT_FLOAT_EQ(block->GetSubHieght(), 0.5f);
  EXPECT_EQ(Shown(), 0);
}

TEST_F(BlockTest, AGroundKindWithoutPicturesKeepsTheLookAndLogs) {
  block->SetInfo(BlockData({1}, 1, 0, 0, 1));
  engine::LogCapture log;
  block->EditBlockData(3, 0);
  EXPECT_EQ(Shown(), 0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no ground picture"));
}

TEST_F(BlockTest, ADecorationIsPlacedOnceAndTakesTheBlocksMirror) {
  block->transform().localPosition({0, 0, -1.4f});
  block->SetInfo(BlockData({1}, 1, 0, 0, -1));
  block->DecorationActive(true);
  EXPECT_EQ(block->DecorationClone(), nullptr) << "deco type 0 places nothing";

  block->EditBlockData(1, 2);
  block->DecorationActive(true);
  DecoAnimManager* first = block->DecorationClone();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject().name(), "DecoB(Clone)");
  EXPECT_TRUE(first->gameObject().activeSelf());
  EXPECT_EQ(first->transform().parent(), &block->transform());
  EXPECT_FLOAT_EQ(first->transform().localScale().x, -1);
  EXPECT_FLOAT_EQ(first->transform().position().z, -1.4f);

  block->EditBlockData(1, 1);
  block->DecorationActive(true);
  EXPECT_EQ(block->DecorationClone(), first) << "the first decoration stays";

  block->DecorationActive(false);
  EXPECT_EQ(block->DecorationClone(), nullptr);
  run.Step();
  EXPECT_EQ(GameObject::Find("DecoB(Clone)"), nullptr) << "removing destroys it";
}

// ---- the editor's handle ----

TEST_F(BlockTest, TheEditorDimsABlockWhoseFirstStageWasChangedAndCopiesItsEditsIn) {
  block->SetInfo(BlockData({4, 5}, 1, 1, 0, 1));
  auto* edit = block->gameObject().AddComponent<StageBlockEdit>();
  edit->stageBlock = block;
  edit->sprite = block->spriteRenderer;
  run.Step();
  EXPECT_EQ(edit->start_order, 4);
  EXPECT_EQ(edit->order_id, (std::vector<int>{4, 5}));
  EXPECT_FLOAT_EQ(block->spriteRenderer->color().a, 1.0f);

  edit->order_id = {6, 5};
  edit->blockType = 2;
  edit->decoActive = true;
  edit->deco_release = {6, 7};
  run.Step();
  EXPECT_FLOAT_EQ(block->spriteRenderer->color().a, 0.5f);
  EXPECT_EQ(block->Data().order_id, (std::vector<int>{6, 5}));
  EXPECT_EQ(Shown(), 4) << "ground kind 2, no stars";
  EXPECT_NE(block->DecorationClone(), nullptr);
  EXPECT_EQ(block->deco_release, (std::vector<int>{6, 7}));

  edit->order_id = {4, 5};
  run.Step();
  EXPECT_FLOAT_EQ(block->spriteRenderer->color().a, 1.0f);
}

// ---- decoration animations ----

std::shared_ptr<const engine::AnimatorController> Controller(const std::string& name, float length) {
  auto clip = std::make_shared<engine::AnimationClip>(name);
  clip->length(length);
  clip->wrapMode(engine::WrapMode::Clamp);
  auto c = std::make_shared<engine::AnimatorController>(name);
  c->AddLayer("Base");
  c->AddState(0, name, clip);
  std::string error;
  EXPECT_TRUE(c->Finish(error)) << error;
  return c;
}

class DecoAnim : public ::testing::Test {
 protected:
  void SetUp() override {
    run.app().AddSystem(std::make_unique<engine::AnimationSystem>());
    run.SetScenes({{"Main", [] {}}});
    run.LoadScene(0);
    GameObject* blockObj = GameObject::Create("Block");
    GameObject* decoObj = GameObject::Create("Deco", &blockObj->transform());
    deco = decoObj->AddComponent<DecoAnimManager>();
    art = GameObject::Create("Anim", &decoObj->transform());
    deco->animator = art->AddComponent<engine::Animator>();
    deco->open = Controller("Open", 0.5f);
    deco->normal = Controller("Idle", 2.0f);
  }

  engine::testing::Runner run;
  DecoAnimManager* deco = nullptr;
  GameObject* art = nullptr;
};

TEST_F(DecoAnim, WithoutAnOpeningControllerIsOpenStaysFalse) {
  deco->open = nullptr;
  deco->Open();
  EXPECT_FALSE(deco->IsOpen());
  EXPECT_EQ(deco->animator->runtimeAnimatorController(), nullptr);
}

TEST_F(DecoAnim, TheOpeningShowsAfterItsDelayAndTheIdleFollowsWhenItHasPlayedOnce) {
  deco->Open();
  EXPECT_TRUE(deco->IsOpen());
  EXPECT_FALSE(art->activeSelf()) << "hidden during the delay";
  run.StepSeconds(0.95f);
  EXPECT_FALSE(art->activeSelf());
  run.StepSeconds(0.1f);
  EXPECT_TRUE(art->activeSelf());
  EXPECT_EQ(deco->animator->runtimeAnimatorController(), deco->open);
  ASSERT_TRUE(run.StepUntil(60, [&] { return !deco->IsOpen(); }));
  run.Step();
  EXPECT_EQ(deco->animator->runtimeAnimatorController(), deco->normal);
}

TEST_F(DecoAnim, OnAnInactiveBlockNothingStarts) {
  deco->transform().parent()->gameObject().SetActive(false);
  deco->Open();
  EXPECT_TRUE(deco->IsOpen());
  deco->transform().parent()->gameObject().SetActive(true);
  run.StepSeconds(1.5f);
  EXPECT_NE(deco->animator->runtimeAnimatorController(), deco->open);
}

// ---- decorations on the map ----

class MapDecorations : public map_fixture::MapTest {};

TEST_F(MapDecorations, ABlockShowsItsDecorationOnceEveryListedStageHasThreeStars) {
  // Blocks 0 and 1 hold stages 1 and 2; block 0 wants both perfected, block 1 only itself.
  StageSelectData::stageData[0] = {"2,1,Test,Test,1", "1,1,2,0", "2,1,1,0"};
  StageSelectData::openStageData[0] = {"1,2", "2"};
  SaveData::StarRecord(1, 3);
  SaveData::StarRecord(2, 3);
  StageSelectManager* m = OpenMap();
  ASSERT_EQ(m->blockList.size(), 2u);
  ASSERT_NE(m->blockList[0]->DecorationClone(), nullptr);
  EXPECT_EQ(m->blockList[0]->DecorationClone()->gameObject().name(), "DecoTower(Clone)");
  EXPECT_NE(m->blockList[1]->DecorationClone(), nullptr);

  SaveData::StarRecord(2, 2);
  m = OpenMap();
  EXPECT_EQ(m->blockList[0]->DecorationClone(), nullptr) << "stage 2 is one star short";
  EXPECT_EQ(m->blockList[1]->DecorationClone(), nullptr);
}

}  // namespace
