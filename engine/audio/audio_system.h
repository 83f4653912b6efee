#pragma once
// Plugs the audio backend into the frame loop: at the start of every frame the playheads
// move on by the real (unscaled) frame time, since sound does not slow with timeScale.

#include <memory>

#include "engine/audio/audio_backend.h"
#include "engine/core/system.h"

namespace engine {

class RecordingAudioBackend;

class AudioSystem final : public System {
 public:
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
  ~AudioSystem() override;

  const char* Name() const override { return "audio"; }
  void OnFrameStart() override;

  AudioBackend& backend() { return *backend_; }

  // The running App's audio system, or nullptr when it has none.
  static AudioSystem* Current();
  // The running App's recording backend (headless runs and tests), or nullptr.
  static RecordingAudioBackend* Recording();

 private:
  std::unique_ptr<AudioBackend> backend_;
};

}  // namespace engine
