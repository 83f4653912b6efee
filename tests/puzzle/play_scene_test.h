#pragma once
// The base of the scene tests that aim and shoot on the play scene: the runner and the
// controller, stage maps swapped in for one test and put back after it, and the way from
// a pointer on the board to the screen.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/testing/runner.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene.h"
#include "puzzle/shoot_bubble.h"
#include "stagedata/stage_data.h"
#include "tests/puzzle/game_fixture.h"

// One row of a stage map: `width` cells of `fill`, with the cells named in `cells` put in.
inline std::string Row(int width, const std::map<int, std::string>& cells, const std::string& fill = "0") {
  std::string out;
  for (int x = 0; x < width; ++x) {
    if (x > 0) out += ".";
    auto it = cells.find(x);
    out += it != cells.end() ? it->second : fill;
  }
  return out;
}

class PlaySceneTest : public ::testing::Test {
 public:
  void TearDown() override {
    for (const auto& [stage, map] : saved_) StageData::MapResource[static_cast<size_t>(stage)] = map;
    run.reset();
    GameController::ClearFlg = GameController::GameOverFlg = GameController::EndFlg = false;
  }

  engine::ScriptedInput& input() { return *run->app().GetSystem<engine::InputSystem>()->scripted(); }
  engine::Vector2 Screen(engine::Vector3 world) const {
    const engine::Vector3 s = gc->cam->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  engine::Vector3 SlotWorld(int x, int y) const {
    return gc->bubble->transform().parent()->TransformPoint(gc->SlotLocalPosition(x, y));
  }
  // Presses above the shooter, drags to `target`, releases and waits for the landing.
  bool ShootAt(engine::Vector3 target) {
    // The first play's guidance keeps presses off the board for a moment after its shot.
    run->StepUntil(120, [&] { return !(gc->guardObject && gc->guardObject->activeSelf()); });
    const engine::Vector3 shooter = gc->shootBubble->transform().position();
    input().Press(Screen(shooter + engine::Vector3{0, 0.5f, 0}));
    run->Step();
    input().Move(Screen(target));
    run->Step(3);
    input().Release(Screen(target));
    run->Step();
    if (!gc->shootFlg) return false;
    return run->StepUntil(400, [&] { return !gc->shootFlg; });
  }

  std::unique_ptr<engine::testing::Runner> run;
  GameController* gc = nullptr;

 protected:
  // `stage` is played on `map` until the test ends.
  void UseMap(int stage, const std::string& map) {
    if (!saved_.count(stage)) saved_[stage] = StageData::MapResource[static_cast<size_t>(stage)];
    StageData::MapResource[static_cast<size_t>(stage)] = map;
  }

  // Opens `stage` on `map` with frames of 1/50 s (so 0.1 s ticks and the effects' times
  // fall on whole frames), and lets the opening scroll and its pops settle.
  void OpenAtFiftyFrames(int stage, const std::string& map) {
    UseMap(stage, map);
    engine::testing::RunnerOptions options;
    options.frame_step = 1.0f / 50;
    game_fixture::OpenGameScene(run, stage, {}, options, true);
    WaitUntilAimable();
    run->StepSeconds(1);
  }

  // A cell of `kind` landed in empty slot (x, y) and its turn resolved (the loaded shot
  // stands for the one that landed).
  void Land(int x, int y, Bubble::BubbleType kind) {
    if (ShootBubble* s = gc->shootBubbleTemp.get()) s->intShootType = static_cast<int>(kind);
    Bubble* landed = gc->CellAt(x, y);
    ASSERT_TRUE(landed->noneFlg);
    landed->Initilize(gc->bubbleSpriteList[static_cast<size_t>(kind)], kind, x, y);
    landed->noneFlg = false;
    landed->gameObject().SetActive(true);
    gc->generateX = x;
    gc->generateY = y;
    gc->sameCount = 0;
    gc->DeleteBubbleCheck(x, y, false);
    gc->GimmickCheckHitAfter(x, y);
    gc->BubbleHitCall();
  }

  // Takes the opened scene's controller and steps until its first shot can be aimed: the
  // start dialog gone and the shot in place.
  void WaitUntilAimable() {
    gc = GameSceneController();
    ASSERT_NE(gc, nullptr);
    ASSERT_TRUE(run->StepUntil(1200, [&] { return gc->tutorialFirstFlg; }));
    ASSERT_TRUE(run->StepUntil(120, [&] { return gc->shootChangeTimer < 0 && !gc->shootChangeFlg; }));
  }

 private:
  std::map<int, std::string> saved_;
};
