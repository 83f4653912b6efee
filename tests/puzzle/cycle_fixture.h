#pragma once
// The play scene opened on the cycle board on the headless runner, for the cycle tests and
// benchmarks: as the stage fixture, with the cycle mode chosen before the scene loads.

#include <memory>

#include "tests/puzzle/game_fixture.h"

namespace cycle_fixture {

inline GameController* OpenCycleScene(std::unique_ptr<engine::testing::Runner>& run,
                                      engine::testing::RunnerOptions options = {},
                                      const game_fixture::RendererSource& makeRenderer = {}) {
  run.reset();  // one App at a time
  run = std::make_unique<engine::testing::Runner>(options);
  run->app().AddSystem(std::make_unique<engine::InputSystem>(std::make_unique<engine::ScriptedInput>()));
  run->app().AddSystem(std::make_unique<engine::UiSystem>());
  std::unique_ptr<engine::Renderer> renderer = makeRenderer ? makeRenderer() : nullptr;
  if (!renderer) renderer = std::make_unique<engine::NullRenderer>(engine::PixelSize{720, 1280});
  run->app().AddSystem(std::make_unique<engine::RenderSystem>(std::move(renderer)));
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
