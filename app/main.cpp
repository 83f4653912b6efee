// The desktop entry point: opens the window, wires the engine's systems, opens the save
// store, sets the build list and runs the frame loop until the window closes.
//
//   purrvale [--frames N --screenshot PATH] [--timing PATH] [--cycle]
//
// With --frames the game runs N frames of 1/60 s each, writes a screenshot of the last one
// and quits (the screenshot smoke test). PURRVALE_SCREENSHOT_AT="N:PATH" does the same.
// --timing writes a line per frame (frame, ms since start, ms of work without the frame
// limiter's sleep, scene) for the start-up measurements in scripts/measure-startup.
// --cycle opens a paid cycle game once the start-up has reached the title. --help lists them.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/cycle_launch.h"
#include "app/game_setup.h"
#include "app/launch_options.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sdl_audio_backend.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/net/web_request.h"
#include "engine/physics/physics_system.h"
#include "engine/platform/platform.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_renderer.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/event_system.h"
#include "foundation/scene_change.h"

namespace {

// Enough for many runs' worth of start-ups and scene changes; the file never grows past it.
constexpr std::uintmax_t kLogFileCap = 1024 * 1024;

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
#if defined(__GLIBC__)
  // Rasters, sound clips and the synthesiser's work buffers are large blocks made and let
  // go at scene changes. glibc's default raises its mapping threshold to the largest block
  // freed so far, after which such blocks come from the heap, and the holes they leave keep
  // memory that is never given back (about 8 MB by the first play board). A fixed threshold
  // maps every large block on its own, and freeing it returns the pages.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  std::optional<LaunchOptions> options = ParseLaunchOptions(argc, argv, std::getenv("PURRVALE_SCREENSHOT_AT"), std::cerr);
  if (!options) return 2;
  if (options->help) {
    std::cout << LaunchUsage();
    return 0;
  }
  std::ofstream timing;
  if (!options->timing.empty()) {
    timing.open(options->timing);
    if (!timing) {
      std::cerr << "--timing: cannot write " << options->timing << "\n";
      return 2;
    }
  }

  // A player's console shows warnings and errors; everything goes to the data folder's log.
  engine::SetConsoleLogLevel(engine::LogLevel::Warning);
  engine::OpenLogFile(engine::Platform::DataFolder() / "purrvale.log", kLogFileCap);

  engine::App app;
  // The window first: it starts SDL video, which the input source needs.
  std::unique_ptr<engine::SdlRenderer> window = engine::SdlRenderer::CreateWindow();
  if (!window) {
    engine::LogError("purrvale: no window could be opened");
    return 1;
  }
  auto input = std::make_unique<engine::SdlInputSource>();
  {
    const engine::SdlRenderer* watch = window.get();
    // The window's sleep watches the X connection: a frame after a quiet sleep with
    // nothing queued need not pump (the renderer lives as long as the loop runs).
    input->SetPumpProbe([watch] {
      engine::PumpCheck c;
      c.watched = watch->watchesInput();
      c.readable = !watch->inputQuiet();
      c.queued = c.watched && watch->inputQueued();
      return c;
    });
  }
  app.AddSystem(std::make_unique<engine::InputSystem>(std::move(input)));
  app.AddSystem(std::make_unique<engine::UiSystem>());
  // A request's transfer moves only when a frame polls it: no slot is skipped while one is
  // in flight, so a still screen waiting on the server gets its answer as soon as before.
  window->keepEveryFrameWhile([] { return engine::HttpClient::Default().activeCount() > 0; });
  const engine::SdlRenderer* screen = window.get();
  app.AddSystem(std::make_unique<engine::RenderSystem>(std::move(window)));
  app.AddSystem(std::make_unique<engine::AudioSystem>(std::make_unique<engine::SdlAudioBackend>()));
  app.AddSystem(std::make_unique<engine::AnimationSystem>());
  app.AddSystem(std::make_unique<engine::PhysicsSystem>());
  app.AddSystem(std::make_unique<engine::HttpPollSystem>());

  engine::KeyValueStore store;
  if (!store.Open(engine::Platform::DataFolder() / "prefs.db")) {
    engine::LogError("purrvale: the save store could not be opened; this run keeps its values in memory");
  }
  engine::Prefs::Install(&store);
  app.AddQuitHook([&store] { store.Close(); });

  GameSetup::InstallSeams();
  SceneChange::RegisterEffectPrefabs();
  GameSetup::Scenes().Install();
  engine::SceneManager::LoadScene(0);
  if (engine::SceneManager::LoadPending()) engine::SceneManager::PerformPendingLoad();

  std::optional<CycleLaunch> cycleLaunch;
  if (options->cycle) cycleLaunch.emplace();

  int exit_code = 0;
  using SteadyClock = std::chrono::steady_clock;
  auto last = SteadyClock::now();
  for (int frame = 1; !app.quitRequested(); ++frame) {
    float dt = 1.0f / 60.0f;
    // One clock read a frame: the frame's start is also where its work begins.
    const auto work_start = SteadyClock::now();
    if (options->frames == 0) {
      // Real frame time; the renderer's present paces the loop.
      dt = std::chrono::duration<float>(work_start - last).count();
      last = work_start;
    }
    app.Step(dt);
    if (cycleLaunch) cycleLaunch->Step();
    if (timing) {
      using Ms = std::chrono::duration<double, std::milli>;
      const auto end = SteadyClock::now();
      timing << frame << '\t' << Ms(end - started).count() << '\t'
             << Ms(end - work_start - screen->lastWait()).count() << '\t'
             << engine::SceneManager::GetActiveScene().name << '\n';
    }
    if (options->frames > 0 && frame >= options->frames) {
      if (!options->screenshot.empty()) {
        auto* render = app.GetSystem<engine::RenderSystem>();
        if (render == nullptr || !render->SaveScreenshot(options->screenshot)) exit_code = 1;
      }
      break;
    }
  }
  app.Shutdown();
  engine::Prefs::Install(nullptr);
  engine::CloseLogFile();
  return exit_code;
}
