#include "engine/audio/sdl_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"

namespace engine {

SdlAudioBackend::SdlAudioBackend() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogError(std::string("Audio: SDL audio could not start, playing silently: ") + SDL_GetError());
    return;
  }
  // No format changes allowed: the chunks hand the mixer our 44.1 kHz 16-bit stereo samples
  // as they are, so any other device format would play them at the wrong pitch.
  if (Mix_OpenAudioDevice(AudioClip::kFrequency, AUDIO_S16SYS, AudioClip::kChannels, kBufferFrames,
                          nullptr, 0) != 0) {
    LogError(std::string("Audio: the audio device could not be opened, playing silently: ") +
             Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(16);
  open_ = true;
}

SdlAudioBackend::~SdlAudioBackend() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [key, cached] : chunks_) Mix_FreeChunk(cached.chunk);
  chunks_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SdlAudioBackend::Voice* SdlAudioBackend::Get(VoiceId voice) {
  if (voice < 0 || static_cast<std::size_t>(voice) >= voices_.size()) return nullptr;
  Voice& v = voices_[static_cast<std::size_t>(voice)];
  return v.open ? &v : nullptr;
}

const SdlAudioBackend::Voice* SdlAudioBackend::Get(VoiceId voice) const {
  return const_cast<SdlAudioBackend*>(this)->Get(voice);
}

VoiceId SdlAudioBackend::OpenVoice(std::string_view label) {
  VoiceId id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  } else {
    id = static_cast<VoiceId>(voices_.size());
    voices_.emplace_back();
  }
  Voice& v = voices_[static_cast<std::size_t>(id)];
  v = Voice{};
  v.open = true;
  v.label = std::string(label);
  if (open_) {
    const int have = Mix_AllocateChannels(-1);
    if (id >= have) Mix_AllocateChannels(std::max(id + 1, have * 2));
    Mix_HaltChannel(id);
    ApplyVolume(id, v);
  }
  return id;
}

void SdlAudioBackend::CloseVoice(VoiceId voice) {
  Voice* v = Get(voice);
  if (v == nullptr) return;
  if (open_) Mix_HaltChannel(voice);
  *v = Voice{};
  free_.push_back(voice);
  voice_stopped_ = true;
}

Mix_Chunk* SdlAudioBackend::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
  auto it = chunks_.find(clip.get());
  if (it != chunks_.end()) return it->second.chunk;
  if (clip->data().empty()) return nullptr;
  if (clip->channels() != 1 && clip->channels() != AudioClip::kChannels) {
    LogError("Audio: clip '" + clip->name() + "' has " + std::to_string(clip->channels()) +
             " channels; only one or two can be played");
    return nullptr;
  }
  CachedChunk cached{clip, nullptr, {}};
  if (clip->channels() == 1) {
    cached.widened.resize(clip->data().size() * 2);
    for (std::size_t i = 0; i < clip->data().size(); ++i) {
      cached.widened[2 * i] = cached.widened[2 * i + 1] = clip->data()[i];
    }
  }
  const std::vector<std::int16_t>& data = clip->channels() == 1 ? cached.widened : clip->data();
  // The vector's buffer stays put when the entry moves into the map.
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(
      reinterpret_cast<Uint8*>(const_cast<std::int16_t*>(data.data())),
      static_cast<Uint32>(data.size() * sizeof(std::int16_t)));
  if (chunk == nullptr) {
    LogError("Audio: clip '" + clip->name() + "' could not be handed to the mixer: " +
             Mix_GetError());
    return nullptr;
  }
  cached.chunk = chunk;
  chunks_[clip.get()] = std::move(cached);
  return chunk;
}

void SdlAudioBackend::ApplyVolume(VoiceId voice, const Voice& v) {
  if (!open_) return;
  const float vol = v.mute ? 0.0f : std::clamp(v.volume, 0.0f, 1.0f);
  Mix_Volume(voice, static_cast<int>(std::lround(vol * MIX_MAX_VOLUME)));
}

void SdlAudioBackend::StartChannel(VoiceId voice, Voice& v) {
  if (!open_ || !v.head.clip) return;
  Mix_Chunk* chunk = ChunkFor(v.head.clip);
  if (chunk == nullptr) return;
  v.mixer_loops = v.head.loop;
  if (Mix_PlayChannel(voice, chunk, v.head.loop ? -1 : 0) < 0) {
    LogError("Audio: '" + v.head.clip->name() + "' could not be played: " + Mix_GetError());
  }
}

void SdlAudioBackend::Play(VoiceId voice, std::shared_ptr<const AudioClip> clip,
                           float start_seconds) {
  Voice* v = Get(voice);
  if (v == nullptr) return;
  if (open_) Mix_HaltChannel(voice);
  voice_stopped_ = true;
  // The mixer always starts a chunk at its beginning; the playhead keeps the asked offset
  // only for Time().
  v->head.Start(std::move(clip), start_seconds);
  if (v->head.playing) StartChannel(voice, *v);
}

void SdlAudioBackend::Stop(VoiceId voice) {
  if (Voice* v = Get(voice)) {
    v->head.Stop();
    if (open_) Mix_HaltChannel(voice);
    voice_stopped_ = true;
  }
}

void SdlAudioBackend::Pause(VoiceId voice) {
  if (Voice* v = Get(voice); v != nullptr && v->head.playing) {
    v->head.paused = true;
    if (open_) Mix_Pause(voice);
  }
}

void SdlAudioBackend::Resume(VoiceId voice) {
  if (Voice* v = Get(voice); v != nullptr && v->head.paused) {
    v->head.paused = false;
    if (open_) Mix_Resume(voice);
  }
}

void SdlAudioBackend::SetVolume(VoiceId voice, float volume) {
  if (Voice* v = Get(voice)) {
    v->volume = volume;
    ApplyVolume(voice, *v);
  }
}

void SdlAudioBackend::SetMute(VoiceId voice, bool mute) {
  if (Voice* v = Get(voice)) {
    v->mute = mute;
    ApplyVolume(voice, *v);
  }
}

void SdlAudioBackend::SetLoop(VoiceId voice, bool loop) {
  Voice* v = Get(voice);
  if (v == nullptr) return;
  v->head.loop = loop;
  if (!open_ || !v->head.playing) return;
  if (!loop && v->mixer_loops && v->head.clip) {
    // The mixer cannot change a playing chunk's loop count: let this pass run out instead.
    const float left = v->head.clip->length() - v->head.position;
    Mix_ExpireChannel(voice, std::max(1, static_cast<int>(std::lround(left * 1000.0f))));
    v->mixer_loops = false;
  }
  // Turning looping on while a one-shot pass plays: Advance restarts it when the pass ends.
}

bool SdlAudioBackend::IsPlaying(VoiceId voice) const {
  const Voice* v = Get(voice);
  if (v == nullptr || !v->head.playing || v->head.paused) return false;
  return open_ ? Mix_Playing(voice) != 0 || v->head.loop : true;
}

bool SdlAudioBackend::IsPaused(VoiceId voice) const {
  const Voice* v = Get(voice);
  return v != nullptr && v->head.playing && v->head.paused;
}

float SdlAudioBackend::Time(VoiceId voice) const {
  const Voice* v = Get(voice);
  return v == nullptr ? 0.0f : v->head.position;
}

void SdlAudioBackend::ReleaseIdleChunks() {
  voice_stopped_ = false;
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    // A paused voice still plays its clip: it can be resumed.
    const bool in_use = std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) {
      return v.open && v.head.playing && v.head.clip.get() == it->first;
    });
    if (in_use) {
      ++it;
      continue;
    }
    Mix_FreeChunk(it->second.chunk);
    it = chunks_.erase(it);
  }
}

void SdlAudioBackend::Advance(float dt, std::int64_t /*frame*/) {
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    Voice& v = voices_[i];
    if (!v.open) continue;
    if (v.head.Advance(dt)) voice_stopped_ = true;
    if (!open_ || !v.head.playing || v.head.paused) continue;
    const auto id = static_cast<VoiceId>(i);
    if (Mix_Playing(id) == 0) {
      if (v.head.loop) {
        StartChannel(id, v);  // looping was switched on during a one-shot pass
        v.head.position = 0;
      } else {
        v.head.Stop();
        voice_stopped_ = true;
      }
    }
  }
  if (voice_stopped_ && open_) ReleaseIdleChunks();
}

}  // namespace engine
