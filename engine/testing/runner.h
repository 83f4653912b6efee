#pragma once
// The headless runner for scene tests: an App with null backends, a fixed frame step,
// a temporary data folder, a seeded random generator and an injected clock.
//
//   engine::testing::Runner run;                 // frame step 1/60 s, seed 12345
//   run.SetScenes({{"Main", BuildMain}, ...});
//   run.LoadScene(0);
//   ASSERT_TRUE(run.StepUntil(600, [] { return GeneralController::GeneralChecked; }));

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/clock.h"
#include "engine/core/scene.h"
#include "engine/store/key_value_store.h"

namespace engine {
class ScriptedInput;
class RecordingAudioBackend;
}  // namespace engine

namespace engine::testing {

struct RunnerOptions {
  float frame_step = 1.0f / 60.0f;
  std::uint64_t seed = 12345;
  // The wall clock starts here and moves with the frames.
  LocalDateTime start_time{2026, 12, 1, 9, 0, 0};
  bool clock_follows_frames = true;
  // The save store: in memory by default; a file in the data folder when true.
  bool store_on_disk = false;
  // Draw for real into an offscreen surface (screenshots, pixel checks) instead of the
  // null renderer that only keeps sizes.
  bool draw_pixels = false;
  int screen_width = 720, screen_height = 1280;
};

class Runner {
 public:
  explicit Runner(RunnerOptions options = {});
  virtual ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  App& app() { return *app_; }
  // The store installed in engine::Prefs for this run.
  KeyValueStore& store() { return *store_; }
  // Scripted pointer, touch and key input, delivered from the next frame on.
  ScriptedInput& input();
  // Everything the audio system was asked to play.
  RecordingAudioBackend& audio();
  // Draws the current frame to a PNG (needs draw_pixels); false when it could not.
  bool Screenshot(const std::string& path);
  // Closes the store (saving) and opens it again from its file, as a restart would.
  void ReopenStore();
  const std::filesystem::path& dataFolder() const { return data_folder_; }
  float frameStep() const { return options_.frame_step; }

  void SetScenes(std::vector<SceneEntry> scenes);
  // Loads a scene now (as the frame loop's end would) without stepping a frame.
  void LoadScene(int build_index);
  void LoadScene(std::string_view name);

  // Runs one frame.
  void Step();
  void Step(int frames);
  // Steps until the predicate holds (tested before each frame and after the last);
  // true only when it held within maxFrames frames.
  bool StepUntil(int max_frames, const std::function<bool()>& predicate);
  // Steps for a span of game time (rounded up to whole frames).
  void StepSeconds(float seconds);
  std::int64_t framesStepped() const { return frames_; }

  // Moves the wall clock by hand.
  void AdvanceClock(std::chrono::seconds s);

 private:
  RunnerOptions options_;
  std::unique_ptr<KeyValueStore> store_;
  ScriptedInput* input_ = nullptr;
  RecordingAudioBackend* audio_ = nullptr;
  std::unique_ptr<App> app_;
  std::filesystem::path data_folder_;
  TimePoint clock_now_;
  std::int64_t frames_ = 0;
  float clock_carry_ = 0;
};

}  // namespace engine::testing
