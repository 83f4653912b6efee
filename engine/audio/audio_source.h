#pragma once
// A sound source on an object: one clip, played through a voice of its own.
// Playing restarts the clip; disabling the source (or its object) stops it; with
// playOnAwake set it plays whenever it becomes enabled.

#include <memory>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {

class AudioSource final : public Behaviour {
 public:
  AudioSource() = default;
  AudioSource(const AudioSource& other);
  ~AudioSource() override;
  ENGINE_CLONEABLE(AudioSource)

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  // Changing the clip stops the source.
  void clip(std::shared_ptr<AudioClip> c);
  bool loop() const { return loop_; }
  void loop(bool value);
  float volume() const { return volume_; }
  void volume(float value);  // clamped to 0..1
  bool mute() const { return mute_; }
  void mute(bool value);
  bool playOnAwake() const { return play_on_awake_; }
  void playOnAwake(bool value) { play_on_awake_ = value; }

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;
  // Seconds into the clip; setting it moves the start of the next Play.
  float time() const;
  void time(float seconds);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  AudioBackend* Backend() const;
  VoiceId Voice();  // opens the voice on first use (or after the backend changed)
  void CloseVoice();

  std::shared_ptr<AudioClip> clip_;
  bool loop_ = false;
  float volume_ = 1;
  bool mute_ = false;
  bool play_on_awake_ = true;
  float start_time_ = 0;

  VoiceId voice_ = kNoVoice;
  AudioBackend* voice_backend_ = nullptr;
};

// Marks the object that hears the sound; the desktop mixer has one output, so it carries
// no state of its own.
class AudioListener final : public Behaviour {
 public:
  ENGINE_CLONEABLE(AudioListener)
};

}  // namespace engine
