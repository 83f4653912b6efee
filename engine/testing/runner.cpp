#include "engine/testing/runner.h"

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_state.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/net/web_request.h"
#include "engine/physics/physics_system.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_renderer.h"
#include "engine/ui/event_system.h"
#include "engine/platform/platform.h"

namespace engine::testing {
namespace fs = std::filesystem;

Runner::Runner(RunnerOptions options) : options_(options) {
  app_ = std::make_unique<App>();
  Random::InitState(options_.seed);
  auto start = DateText::FromLocal(options_.start_time);
  clock_now_ = start ? *start : std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
  Clock::SetFixed(clock_now_);
  std::random_device rd;
  data_folder_ = fs::temp_directory_path() /
                 ("purrvale-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  fs::create_directories(data_folder_);
  Platform::Reset();
  Platform::SetDataFolder(data_folder_);
  // The same systems as the game, in frame order, with headless backends.
  auto scripted = std::make_unique<ScriptedInput>();
  input_ = scripted.get();
  app_->AddSystem(std::make_unique<InputSystem>(std::move(scripted)));
  app_->AddSystem(std::make_unique<UiSystem>());
  auto recording = std::make_unique<RecordingAudioBackend>();
  audio_ = recording.get();
  app_->AddSystem(std::make_unique<AudioSystem>(std::move(recording)));
  app_->AddSystem(std::make_unique<PhysicsSystem>());
  app_->AddSystem(std::make_unique<AnimationSystem>());
  PixelSize screen{options_.screen_width, options_.screen_height};
  std::unique_ptr<Renderer> renderer;
  if (options_.draw_pixels) renderer = SdlRenderer::CreateOffscreen(screen);
  if (!renderer) renderer = std::make_unique<NullRenderer>(screen);
  app_->AddSystem(std::make_unique<RenderSystem>(std::move(renderer)));
  app_->AddSystem(std::make_unique<HttpPollSystem>());
  store_ = std::make_unique<KeyValueStore>();
  if (options_.store_on_disk) store_->Open(data_folder_ / "prefs.db");
  Prefs::Install(store_.get());
}

void Runner::ReopenStore() {
  store_->Close();
  store_->Open(data_folder_ / "prefs.db");
}

Runner::~Runner() {
  app_.reset();
  Prefs::Install(nullptr);
  store_.reset();
  Platform::Reset();
  Clock::Set(nullptr);
  std::error_code ec;
  fs::remove_all(data_folder_, ec);
}

ScriptedInput& Runner::input() { return *input_; }
RecordingAudioBackend& Runner::audio() { return *audio_; }

bool Runner::Screenshot(const std::string& path) {
  RenderSystem* r = app_->GetSystem<RenderSystem>();
  return r != nullptr && r->SaveScreenshot(path);
}

void Runner::SetScenes(std::vector<SceneEntry> scenes) { SceneManager::SetBuildList(std::move(scenes)); }

void Runner::LoadScene(int build_index) {
  SceneManager::LoadScene(build_index);
  if (SceneManager::LoadPending()) SceneManager::PerformPendingLoad();
}

void Runner::LoadScene(std::string_view name) {
  SceneManager::LoadScene(name);
  if (SceneManager::LoadPending()) SceneManager::PerformPendingLoad();
}

void Runner::Step() {
  if (options_.clock_follows_frames) {
    clock_carry_ += options_.frame_step;
    float whole = std::floor(clock_carry_ * 1000.0f) / 1000.0f;
    if (whole > 0) {
      clock_now_ += std::chrono::milliseconds(static_cast<int64_t>(whole * 1000.0f));
      clock_carry_ -= whole;
      Clock::SetFixed(clock_now_);
    }
  }
  app_->Step(options_.frame_step);
  ++frames_;
}

void Runner::Step(int frames) {
  for (int i = 0; i < frames; ++i) Step();
}

bool Runner::StepUntil(int max_frames, const std::function<bool()>& predicate) {
  for (int i = 0; i < max_frames; ++i) {
    if (predicate()) return true;
    Step();
  }
  return predicate();
}

void Runner::StepSeconds(float seconds) {
  int frames = static_cast<int>(std::ceil(seconds / options_.frame_step - 1e-4f));
  Step(frames);
}

void Runner::AdvanceClock(std::chrono::seconds s) {
  clock_now_ += s;
  Clock::SetFixed(clock_now_);
}

}  // namespace engine::testing
