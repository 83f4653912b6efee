/*
 * Connects an audio backend to the frame loop and gives access to the running App's instance.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/recording_audio_backend.h"
#include "engine/core/app.h"
#include "engine/core/time.h"

namespace engine {

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
  // A null backend is replaced by the recording one, so backend() has an object to return.
  if (!backend_) backend_ = std::make_unique<RecordingAudioBackend>();
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::OnFrameStart() { backend_->Advance(Time::unscaledDeltaTime(), Time::frameCount()); }

AudioSystem* AudioSystem::Current() {
  App* app = App::TryCurrent();
  return app == nullptr ? nullptr : app->GetSystem<AudioSystem>();
}

RecordingAudioBackend* AudioSystem::Recording() {
  AudioSystem* s = Current();
  // The cast gives nullptr when another kind of backend is in use.
  return s == nullptr ? nullptr : dynamic_cast<RecordingAudioBackend*>(&s->backend());
}

}  // namespace engine
