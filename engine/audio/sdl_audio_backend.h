#pragma once
// Sound through SDL2_mixer: one mixer channel per voice, one chunk per clip (the chunk
// reads the clip's samples in place, so the backend keeps the clip alive while a voice
// plays it). A chunk is let go once no voice plays its clip: a piece of music the game no
// longer plays is freed, and a one-channel effect's two-channel copy lives only while it
// sounds.
// When the audio device cannot be opened the backend stays silent but keeps time, so the
// game runs the same without sound.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/playhead.h"

struct Mix_Chunk;

namespace engine {

class SdlAudioBackend final : public AudioBackend {
 public:
  SdlAudioBackend();
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  // Sample frames the device asks for at a time: 46 ms at 44.1 kHz. The audio thread wakes
  // once per buffer, and on a screen that only plays music those wakes were a sixth of the
  // game's idle cost at 1024 frames; a sound effect now starts at most 46 ms after its frame
  // (23 ms on average), well inside the lag at which a sound stops seeming to belong to the
  // picture it goes with (about 100 ms). 4096 frames (93 ms) would come close to that.
  static constexpr int kBufferFrames = 2048;

  // False when the device could not be opened (the backend is then silent).
  bool deviceOpen() const { return open_; }
  // Clips handed to the mixer now (each with its chunk).
  std::size_t cachedChunks() const { return chunks_.size(); }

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

 private:
  struct Voice {
    bool open = false;
    std::string label;
    audio_detail::Playhead head;
    float volume = 1;
    bool mute = false;
    bool mixer_loops = false;  // the channel was started with endless loops
  };
  struct CachedChunk {
    std::shared_ptr<const AudioClip> clip;
    Mix_Chunk* chunk = nullptr;
    // The device's two channels made from a one-channel clip (the chunk points into it).
    std::vector<std::int16_t> widened;
  };
  Voice* Get(VoiceId voice);
  const Voice* Get(VoiceId voice) const;
  Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
  void ApplyVolume(VoiceId voice, const Voice& v);
  void StartChannel(VoiceId voice, Voice& v);
  // Frees the chunks of clips no voice is playing (after a voice stopped or ran out).
  void ReleaseIdleChunks();

  bool open_ = false;
  std::vector<Voice> voices_;
  std::vector<VoiceId> free_;
  std::unordered_map<const AudioClip*, CachedChunk> chunks_;
  bool voice_stopped_ = false;  // a voice stopped since the last ReleaseIdleChunks
};

}  // namespace engine
