/*
 * Plays one clip through a backend voice that is opened on demand. Settings live in the source and
 * are pushed to the voice when it opens and whenever a setter runs. The backend is looked up
 * afresh through AudioSystem on each use, and a voice counts as valid only while voice_backend_ is
 * still that backend.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

// The voice and start position are left out, so the copy opens a voice of its own instead of
// sharing one.
AudioSource::AudioSource(const AudioSource& other)
    : Behaviour(other),
      clip_(other.clip_),
      loop_(other.loop_),
      volume_(other.volume_),
      mute_(other.mute_),
      play_on_awake_(other.play_on_awake_) {}

// A source that never woke gets no OnDestroy, yet setting it up opened its voice: the
// destructor gives it back too. CloseVoice touches only the running App's current backend
// (the App destroys its objects before its systems), never one that is gone.
AudioSource::~AudioSource() { CloseVoice(); }

AudioBackend* AudioSource::Backend() const {
  AudioSystem* s = AudioSystem::Current();
  return s == nullptr ? nullptr : &s->backend();
}

VoiceId AudioSource::Voice() {
  AudioBackend* b = Backend();
  if (b == nullptr) {
    voice_ = kNoVoice;
    voice_backend_ = nullptr;
    return kNoVoice;
  }
  // A voice id means nothing to another backend, so a changed backend gets a new voice, which must
  // then be given all three settings.
  if (voice_ == kNoVoice || voice_backend_ != b) {
    voice_ = b->OpenVoice(gameObject().name());
    voice_backend_ = b;
    b->SetVolume(voice_, volume_);
    b->SetMute(voice_, mute_);
    b->SetLoop(voice_, loop_);
  }
  return voice_;
}

void AudioSource::CloseVoice() {
  // A voice from a backend that is no longer current is just forgotten, not closed. Resetting both
  // fields lets OnDestroy and the destructor each call this.
  if (voice_ != kNoVoice && voice_backend_ != nullptr && voice_backend_ == Backend()) {
    voice_backend_->CloseVoice(voice_);
  }
  voice_ = kNoVoice;
  voice_backend_ = nullptr;
}

void AudioSource::clip(std::shared_ptr<AudioClip> c) {
  // Setting the same clip again neither interrupts it nor resets the start position.
  if (c == clip_) return;
  if (voice_ != kNoVoice && Backend() == voice_backend_ && voice_backend_ != nullptr) {
    voice_backend_->Stop(voice_);
  }
  clip_ = std::move(c);
  start_time_ = 0;
}

void AudioSource::loop(bool value) {
  loop_ = value;
  if (VoiceId v = Voice(); v != kNoVoice) voice_backend_->SetLoop(v, value);
}

void AudioSource::volume(float value) {
  // 1.5 becomes 1; NaN and infinity become 0, because clamp would let NaN through.
  volume_ = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
  if (VoiceId v = Voice(); v != kNoVoice) voice_backend_->SetVolume(v, volume_);
}

void AudioSource::mute(bool value) {
  mute_ = value;
  if (VoiceId v = Voice(); v != kNoVoice) voice_backend_->SetMute(v, value);
}

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    LogWarning("AudioSource on '" + gameObject().name() + "' cannot play while disabled");
    return;
  }
  if (!clip_) return;
  VoiceId v = Voice();
  if (v == kNoVoice) {
    LogWarning("AudioSource on '" + gameObject().name() + "': no audio system, nothing plays");
    return;
  }
  voice_backend_->Play(v, clip_, start_time_);
  // The start position serves one Play; the next begins at 0 unless time() is set again.
  start_time_ = 0;
}

void AudioSource::Stop() {
  start_time_ = 0;
  if (voice_ == kNoVoice || Backend() != voice_backend_ || voice_backend_ == nullptr) return;
  voice_backend_->Stop(voice_);
}

void AudioSource::Pause() {
  if (voice_ == kNoVoice || Backend() != voice_backend_ || voice_backend_ == nullptr) return;
  voice_backend_->Pause(voice_);
}

void AudioSource::UnPause() {
  if (voice_ == kNoVoice || Backend() != voice_backend_ || voice_backend_ == nullptr) return;
  voice_backend_->Resume(voice_);
}

bool AudioSource::isPlaying() const {
  // Tests the voice directly rather than through Voice(), which would open one just to answer a
  // query.
  if (voice_ == kNoVoice || Backend() != voice_backend_ || voice_backend_ == nullptr) return false;
  return voice_backend_->IsPlaying(voice_);
}

float AudioSource::time() const {
  if (voice_ == kNoVoice || Backend() != voice_backend_ || voice_backend_ == nullptr) return start_time_;
  if (voice_backend_->IsPlaying(voice_) || voice_backend_->IsPaused(voice_)) return voice_backend_->Time(voice_);
  return start_time_;
}

void AudioSource::time(float seconds) {
  const float len = clip_ ? clip_->length() : 0.0f;
  // Without a clip the length is 0, so the position becomes 0 too.
  start_time_ = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, len) : 0.0f;
  if (isPlaying()) voice_backend_->Play(voice_, clip_, start_time_);
}

void AudioSource::OnEnable() {
  if (play_on_awake_ && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { CloseVoice(); }

}  // namespace engine
