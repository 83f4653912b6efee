#pragma once
// A headless run with the recording audio backend and a small build list, for the tests of
// the sound manager and the components that play through it.

#include <memory>

#include "engine/audio/audio_system.h"
#include "engine/audio/recording_audio_backend.h"
#include "engine/core/scene.h"
#include "engine/testing/runner.h"
#include "foundation/game_statics.h"
#include "foundation/scene_list.h"
#include "foundation/sound_manager.h"

class SoundRun {
 public:
  SoundRun() {
    auto backend = std::make_unique<engine::RecordingAudioBackend>();
    recording_ = backend.get();
    run_.app().AddSystem(std::make_unique<engine::AudioSystem>(std::move(backend)));
    run_.SetScenes(SceneList().Entries());
    // The game's statics outlive a run; each test starts from the program's first state.
    GameStatics::ResetAll();
  }

  engine::testing::Runner& run() { return run_; }
  engine::RecordingAudioBackend& audio() { return *recording_; }

 private:
  engine::testing::Runner run_;
  engine::RecordingAudioBackend* recording_ = nullptr;
};
