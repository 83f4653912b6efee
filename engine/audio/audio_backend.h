#pragma once
// The audio output behind AudioSource. Each source owns one voice (one mixer channel), so a
// source restarts rather than overlaps itself. Backends: SdlAudioBackend (SDL2_mixer) for
// the desktop, RecordingAudioBackend for headless runs and tests.

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace engine {

using VoiceId = int;
inline constexpr VoiceId kNoVoice = -1;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // `label` names the voice in logs and recordings (the source's object name).
  virtual VoiceId OpenVoice(std::string_view label) = 0;
  virtual void CloseVoice(VoiceId voice) = 0;

  // Starts `clip` from `start_seconds`; a voice that is playing is restarted.
  virtual void Play(VoiceId voice, std::shared_ptr<const AudioClip> clip, float start_seconds) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual void Pause(VoiceId voice) = 0;
  virtual void Resume(VoiceId voice) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  virtual void SetMute(VoiceId voice, bool mute) = 0;
  virtual void SetLoop(VoiceId voice, bool loop) = 0;

  virtual bool IsPlaying(VoiceId voice) const = 0;
  virtual bool IsPaused(VoiceId voice) const = 0;
  // Playback position in seconds within the clip.
  virtual float Time(VoiceId voice) const = 0;

  // Once per frame, before anything plays in it: moves the playheads on by `dt` seconds of
  // real time; `frame` is the frame that is starting.
  virtual void Advance(float dt, std::int64_t frame) = 0;
};

}  // namespace engine
