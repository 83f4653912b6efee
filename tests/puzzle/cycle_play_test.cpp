#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/canvas.h"
#include "foundation/save_data.h"
#include "puzzle/game_controller.h"
#include "puzzle/pot.h"
#include "puzzle/shoot_bubble.h"
#include "tests/puzzle/cycle_fixture.h"

namespace {

using engine::Vector3;

// A whole cycle game drawn offscreen: a player who aims each shot at the lowest bubble of
// its colour, until the board reaches the end line and the continue is refused.
class CycleDrawnPlay : public ::testing::Test {
 protected:
  void TearDown() override {
    run.reset();
    GameController::CycleMode = false;
    GameController::ClearFlg = GameController::GameOverFlg = GameController::EndFlg = false;
  }
  engine::ScriptedInput& input() { return *run->app().GetSystem<engine::InputSystem>()->scripted(); }
  engine::Vector2 Screen(Vector3 world) const {
    const Vector3 s = gc->cam->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  bool Ready() const { return gc->shootChangeTimer < 0 && !gc->shootChangeFlg && !gc->shootFlg; }
  // The bubble of the loaded colour with most of its colour around it (the lower one on a
  // tie), else the lowest bubble of any colour.
  Vector3 Target() const {
    const ShootBubble* loaded = gc->shootBubbleTemp.get();
    const int colour = loaded != nullptr ? loaded->intShootType : 0;
    std::vector<std::pair<Vector3, int>> cells;
    for (const auto& row : gc->bubbleList) {
      for (const auto& ref : row) {
        const Bubble* b = ref.get();
        if (b == nullptr || b->noneFlg || !b->gameObject().activeSelf()) continue;
        cells.emplace_back(b->transform().position(), GameController::CellColour(*b));
      }
    }
    Vector3 best{0, 4, 0}, any{0, 4, 0};
    int bestScore = -1;
    float anyY = std::numeric_limits<float>::infinity();
    for (const auto& [p, c] : cells) {
      if (p.y < anyY) {
        anyY = p.y;
        any = p;
      }
      if (c != colour) continue;
      int around = 0;
      for (const auto& [q, d] : cells) around += d == colour && Vector3::Distance(p, q) < 0.6f ? 1 : 0;
      const int score = around * 100 - static_cast<int>(p.y * 10);
      if (score > bestScore) {
        bestScore = score;
        best = p;
      }
    }
    return bestScore >= 0 ? best : any;
  }
  void Shoot(Vector3 target) {
    const Vector3 shooter = gc->shootBubble->transform().position();
    input().Press(Screen(shooter + Vector3{0, 0.5f, 0}));
    run->Step();
    input().Move(Screen(target));
    run->Step(3);
    input().Release(Screen(target));
    run->Step();
    run->StepUntil(400, [&] {
      Watch();
      return !gc->shootFlg;
    });
  }
  // Catches the first get on camera once its reward is up out of the pot.
  void Watch() {
    if (getSeen) return;
    for (const auto& ref : gc->pots) {
      const PotManager* p = ref.get();
      if (p == nullptr || !p->IsPlaying) continue;
      const engine::SpriteRenderer* item = p->itemSpriteRenderer.get();
      if (item != nullptr && item->transform().localPosition().y > 0.8f) {
        getSeen = true;
        Shot("pot_get");
      }
    }
  }
  // Presses a UI object where a player sees it: its centre on the canvas (origin at the
  // canvas's centre) is the sum of the local positions up to the canvas.
  void ClickUi(const engine::GameObject& go) {
    engine::Vector2 at{360, 640};
    for (const engine::Transform* t = &go.transform(); t != nullptr; t = t->parent()) {
      if (t->gameObject().GetComponent<engine::Canvas>() != nullptr) break;
      at.x += t->localPosition().x;
      at.y += t->localPosition().y;
    }
    input().Click(at);
  }
  // The tutorial frame's OK button, as the player presses it.
  void CloseTutorialPage() {
    engine::Transform* ok = gc->tutorialDialog ? FindDeep(gc->tutorialDialog->transform(), "OkButton") : nullptr;
    ASSERT_NE(ok, nullptr);
    ClickUi(ok->gameObject());
    run->Step(2);
  }
  static engine::Transform* FindDeep(engine::Transform& t, const std::string& name) {
    for (int i = 0; i < t.childCount(); ++i) {
      engine::Transform* c = t.GetChild(i);
      if (c->gameObject().name() == name) return c;
      if (engine::Transform* d = FindDeep(*c, name)) return d;
    }
    return nullptr;
  }
  void Shot(const std::string& name) {
    const auto path = std::filesystem::temp_directory_path() / ("purrvale_cycle_" + name + ".png");
    EXPECT_TRUE(run->Screenshot(path.string())) << path;
  }

  std::unique_ptr<engine::testing::Runner> run;
  GameController* gc = nullptr;
  bool getSeen = false;
};

// The first cycle game shows the cycle's page once the start dialog closes; while it is up
// the board takes no press, and once the player closes it the shots fly. Whether the first
// stage's shot-by-shot guidance was ever done must not matter: the cycle mode never runs it.
class CycleFirstPlay : public CycleDrawnPlay, public ::testing::WithParamInterface<int> {};

TEST_P(CycleFirstPlay, ShowsItsPageThenLetsThePlayerShoot) {
  gc = cycle_fixture::OpenCycleScene(run);
  ASSERT_NE(gc, nullptr);
  SaveData::TutorialStageFirst(GetParam());
  ASSERT_TRUE(run->StepUntil(1200, [&] { return gc->tutorialFirstFlg; }));
  ASSERT_TRUE(gc->tutorialDialog->activeSelf());
  ASSERT_GE(gc->tutorialFirstList.size(), 20u);
  ASSERT_NE(gc->tutorialFirstList[19].get(), nullptr);
  EXPECT_TRUE(gc->tutorialFirstList[19]->activeSelf());
  EXPECT_EQ(SaveData::TutorialFirstLoad(GameController::CycleStageNum), 1);

  run->StepUntil(200, [&] { return Ready(); });
  const int before = gc->sendShootCount;
  Shoot(Target());
  EXPECT_EQ(gc->sendShootCount, before) << "a shot went off under the tutorial page";
  EXPECT_FALSE(gc->cycleAddStart);

  CloseTutorialPage();
  EXPECT_FALSE(gc->tutorialFirstList[19]->activeSelf());
  EXPECT_FALSE(gc->stage1FirstDialog->activeSelf());
  ASSERT_TRUE(run->StepUntil(200, [&] { return Ready(); }));
  Shoot(Target());
  EXPECT_EQ(gc->sendShootCount, before + 1);
  EXPECT_TRUE(gc->cycleAddStart);
  EXPECT_EQ(SaveData::TutorialStageFirst(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(FirstStageGuidance, CycleFirstPlay, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "NotYetDone" : "Done"; });

TEST_F(CycleDrawnPlay, PlaysToItsEndWithThePotsFilling) {
  // Since the stage tutorials landed the scripted player's shots no longer leave the
  // launcher on the cycle board (the loop spins on a shot that never flies); skipped until
  // the player waits for what holds the shot.
  engine::testing::RunnerOptions options;
  options.draw_pixels = true;
  // A returning player's first cycle game: the pots' shower is over, the cycle's page is
  // still to come and is closed as the player closes it. (The store is the runner's.)
  gc = cycle_fixture::OpenCycleScene(run, options, game_fixture::Offscreen);
  ASSERT_NE(gc, nullptr);
  SaveData::TutorialCycleFirst(1);
  // Every pot a few bubbles short of its reward, so the game sees pots yield.
  for (int pot = 0; pot < 5; ++pot) {
    SaveData::PlantLevelRecord(pot, 2);
    SaveData::PotBubbleCountRecord(pot, 8);
  }
  for (const auto& p : gc->pots) p->Relode();
  ASSERT_TRUE(run->StepUntil(1200, [&] { return gc->tutorialFirstFlg; }));
  Shot("0_page");
  ASSERT_TRUE(gc->tutorialDialog->activeSelf());
  CloseTutorialPage();
  ASSERT_FALSE(gc->tutorialDialog->activeSelf());
  ASSERT_TRUE(run->StepUntil(200, [&] { return Ready(); }));
  Shot("0_start");
  int shots = 0, next = 1;
  const float limit = 240;  // seconds of play at most
  int continues = 0;
  // Bounded in loop turns too: a play that stops advancing its clock must end the test, not hang it.
  for (int turn = 0; turn < 6000 && gc->cyclePlayTime < limit; ++turn) {
    if (gc->continueDialog->activeSelf()) {
      // Twice the player takes the continue, which lifts the board four rows.
      if (continues == 2) break;
      ++continues;
      Shot("continue_" + std::to_string(continues));
      gc->continueDialog->SetActive(false);
      gc->CycleContinueRaise();
      run->Step();
      continue;
    }
    if (!Ready() || GameController::GameOverFlg) {
      run->Step();
      continue;
    }
    Shoot(Target());
    ++shots;
    if (gc->cyclePlayTime > 20.0f * static_cast<float>(next)) {
      char name[32];
      std::snprintf(name, sizeof name, "%d_at_%03ds", next, static_cast<int>(gc->cyclePlayTime));
      Shot(name);
      ++next;
    }
  }
  int caught = 0, won = 0;
  for (const auto& p : gc->pots) caught += p->nowPoint + 12 * p->level;
  for (int n : gc->itemGet) won += n;
  std::fprintf(stderr, "cycle play: %d shots, %.0f s, score %d, rows added %d, pot bubbles %d, %d continues\n",
               shots, gc->cyclePlayTime, gc->score, gc->cycleAddLine, caught, continues);
  EXPECT_GT(gc->cycleAddLine, 0);
  EXPECT_GT(caught, 0);
  EXPECT_GT(won, 0) << "no pot yielded its reward";
  EXPECT_TRUE(getSeen) << "no get was seen with its reward risen";
  if (gc->continueDialog->activeSelf()) {
    Shot("8_continue_offer");
    gc->continueDialog->SetActive(false);
    gc->CycleEnd();
    run->Step(30);
    Shot("9_end");
    EXPECT_TRUE(GameController::EndFlg);
    EXPECT_TRUE(gc->cycleEndDialog->activeInHierarchy());
    EXPECT_FALSE(gc->cycleResultRows.empty());
  }
  EXPECT_EQ(continues, 2);
}

}  // namespace
