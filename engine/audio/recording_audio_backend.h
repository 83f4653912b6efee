#pragma once
// Headless audio: nothing is heard, every call is recorded with the frame it came in, and a
// simulated playhead makes IsPlaying end after the clip's length unless the voice loops.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/playhead.h"

namespace engine {

enum class AudioCallKind { Play, Stop, Pause, Resume, Volume, Mute, Loop };
const char* AudioCallKindName(AudioCallKind kind);

struct AudioCall {
  std::int64_t frame = 0;
  VoiceId voice = kNoVoice;
  std::string voiceLabel;
  AudioCallKind kind = AudioCallKind::Play;
  std::string clip;    // the clip on the voice at the time of the call ("" when none)
  float value = 0;     // volume; 1/0 for mute and loop flags; start time for Play
};

class RecordingAudioBackend final : public AudioBackend {
 public:
  VoiceId OpenVoice(std::string_view label) override;
  void CloseVoice(VoiceId voice) override;
  void Play(VoiceId voice, std::shared_ptr<const AudioClip> clip, float start_seconds) override;
  void Stop(VoiceId voice) override;
  void Pause(VoiceId voice) override;
  void Resume(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  void SetMute(VoiceId voice, bool mute) override;
  void SetLoop(VoiceId voice, bool loop) override;
  bool IsPlaying(VoiceId voice) const override;
  bool IsPaused(VoiceId voice) const override;
  float Time(VoiceId voice) const override;
  void Advance(float dt, std::int64_t frame) override;

  // --- for tests ---
  const std::vector<AudioCall>& Calls() const { return calls_; }
  std::vector<AudioCall> CallsOf(AudioCallKind kind) const;
  // Number of Play calls of the clip named `clip`.
  int PlayCount(std::string_view clip) const;
  // The clips that started playing, in order.
  std::vector<std::string> PlayedClips() const;
  void ClearCalls() { calls_.clear(); }
  std::int64_t frame() const { return frame_; }

  // Current state of a voice.
  float Volume(VoiceId voice) const;
  bool Muted(VoiceId voice) const;
  bool Looping(VoiceId voice) const;
  std::string ClipName(VoiceId voice) const;
  // Voices open now, and the first open voice with that label (kNoVoice when none).
  int OpenVoiceCount() const;
  VoiceId FindVoice(std::string_view label) const;

 private:
  struct Voice {
    bool open = false;
    std::string label;
    audio_detail::Playhead head;
    float volume = 1;
    bool mute = false;
  };
  Voice* Get(VoiceId voice);
  const Voice* Get(VoiceId voice) const;
  void Record(VoiceId voice, const Voice& v, AudioCallKind kind, float value);

  std::vector<Voice> voices_;
  std::vector<AudioCall> calls_;
  std::int64_t frame_ = 0;
};

}  // namespace engine
