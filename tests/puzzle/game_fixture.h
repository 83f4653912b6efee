#pragma once
// The play scene opened on one stage on the headless runner, for the scene tests and the
// play-scene benchmarks: scripted input, the UI system and a renderer, with the stage's
// first frame already stepped.
//
// The runner goes into `run` before anything is built, so a runner a test had open is gone
// before the new scene starts, and the renderer is made once the runner stands, as the
// scene tests always did. Without a renderer source, or when it gives none, a null
// renderer of the canvas' size stands in. `withStageSelect` adds an empty "StageSelect"
// to the build list, for the tests that follow the ways out of a stage. `showTutorial`
// leaves the stage's tutorial page unseen.

#include <functional>
#include <memory>

#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_renderer.h"
#include "engine/testing/runner.h"
#include "engine/ui/event_system.h"
#include "foundation/save_data.h"
#include "foundation/scene_list.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene.h"

namespace game_fixture {

using RendererSource = std::function<std::unique_ptr<engine::Renderer>()>;

// An offscreen renderer of the canvas' size, for the tests that read pixels.
inline std::unique_ptr<engine::Renderer> Offscreen() { return engine::SdlRenderer::CreateOffscreen({720, 1280}); }

// A fresh runner with scripted input, the UI system and the renderer `makeRenderer` gives
// (a null one of the canvas' size when it gives none).
inline void MakeRunner(std::unique_ptr<engine::testing::Runner>& run, const RendererSource& makeRenderer,
                       engine::testing::RunnerOptions options) {
  run.reset();  // one App at a time
  run = std::make_unique<engine::testing::Runner>(options);
  run->app().AddSystem(std::make_unique<engine::InputSystem>(std::make_unique<engine::ScriptedInput>()));
  run->app().AddSystem(std::make_unique<engine::UiSystem>());
  std::unique_ptr<engine::Renderer> renderer = makeRenderer ? makeRenderer() : nullptr;
  if (!renderer) renderer = std::make_unique<engine::NullRenderer>(engine::PixelSize{720, 1280});
  run->app().AddSystem(std::make_unique<engine::RenderSystem>(std::move(renderer)));
}

inline void OpenGameScene(std::unique_ptr<engine::testing::Runner>& run, int stage,
                          const RendererSource& makeRenderer = {}, engine::testing::RunnerOptions options = {},
                          bool withStageSelect = false, bool showTutorial = false) {
  MakeRunner(run, makeRenderer, options);
  SceneList scenes;
  scenes.Set(SceneName::Game, BuildGameScene);
  if (!withStageSelect) scenes.EndAt(SceneName::Game);
  run->SetScenes(scenes.Entries());
  GameController::StageNumber = stage;
  GameController::CycleMode = false;
  // The stage's tutorial page has been seen, so it does not cover the board; the tutorial
  // tests open the scene on a fresh store instead.
  if (!showTutorial) SaveData::TutorialFirstRecord(stage, 1);
  run->LoadScene(ToString(SceneName::Game));
  run->Step();
}

}  // namespace game_fixture
