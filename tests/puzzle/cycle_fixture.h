#pragma once
// The play scene opened on the cycle board on the headless runner, for the cycle tests and
// benchmarks: as the stage fixture, with the cycle mode chosen before the scene loads.

#include <memory>

#include "tests/puzzle/game_fixture.h"

namespace cycle_fixture {

inline GameController* OpenCycleScene(std::unique_ptr<engine::testing::Runner>& run,
                                      engine::testing::RunnerOptions options = {},
                                      const game_fixture::RendererSource& makeRenderer = {}) {
  game_fixture::MakeRunner(run, makeRenderer, options);
  SceneList scenes;
  scenes.Set(SceneName::Game, BuildGameScene);
  run->SetScenes(scenes.Entries());
  GameController::StageNumber = 1;
  GameController::CycleMode = true;
  run->LoadScene(ToString(SceneName::Game));
  run->Step();
  return GameSceneController();
}

}  // namespace cycle_fixture
