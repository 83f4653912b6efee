/*
 * Simulates voices without producing sound and logs the calls made on them. A voice has a playhead
 * that Play, Stop, Pause and Resume change and Advance moves by frame time. Each of those four
 * calls, and each volume, mute or loop change, updates the voice first and is then recorded with
 * the current frame, so the log shows the resulting state. Calls on closed or unknown voices are
 * ignored and leave no record.
 */
#include "engine/audio/recording_audio_backend.h"

#include <algorithm>


namespace engine {

const char* AudioCallKindName(AudioCallKind kind) {
  switch (kind) {
    case AudioCallKind::Play: return "Play";
    case AudioCallKind::Stop: return "Stop";
    case AudioCallKind::Pause: return "Pause";
    case AudioCallKind::Resume: return "Resume";
    case AudioCallKind::Volume: return "Volume";
    case AudioCallKind::Mute: return "Mute";
    case AudioCallKind::Loop: return "Loop";
  }
  return "?";
}

VoiceId RecordingAudioBackend::OpenVoice(std::string_view label) {
  Voice v;
  v.open = true;
  v.label = std::string(label);
  voices_.push_back(std::move(v));
  // The id is the index in voices_, so the first voice is 0 and no id equals kNoVoice.
  return static_cast<VoiceId>(voices_.size() - 1);
}

void RecordingAudioBackend::CloseVoice(VoiceId voice) {
  if (Voice* v = Get(voice)) {
    // The slot stays in place so that the ids of later voices do not shift. Resetting the head
    // also releases the clip.
    v->open = false;
    v->head = {};
  }
}

// Gatekeeper for the other methods: negative, too large and closed ids all give nullptr. The
// pointer must not be kept across OpenVoice, whose push_back may move the voices.
RecordingAudioBackend::Voice* RecordingAudioBackend::Get(VoiceId voice) {
  if (voice < 0 || static_cast<std::size_t>(voice) >= voices_.size()) return nullptr;
  Voice& v = voices_[static_cast<std::size_t>(voice)];
  return v.open ? &v : nullptr;
}

const RecordingAudioBackend::Voice* RecordingAudioBackend::Get(VoiceId voice) const {
  return const_cast<RecordingAudioBackend*>(this)->Get(voice);
}

void RecordingAudioBackend::Record(VoiceId voice, const Voice& v, AudioCallKind kind, float value) {
  AudioCall c;
  c.frame = frame_;
  c.voice = voice;
  c.voiceLabel = v.label;
  c.kind = kind;
  c.clip = v.head.clip ? v.head.clip->name() : std::string();
  c.value = value;
  calls_.push_back(std::move(c));
}

void RecordingAudioBackend::Play(VoiceId voice, std::shared_ptr<const AudioClip> clip,
                                 float start_seconds) {
  Voice* v = Get(voice);
  if (v == nullptr) return;
  v->head.Start(std::move(clip), start_seconds);
  // Logs the position the playhead accepted, not the one requested: a start at 5 seconds in a 3
  // second clip is recorded as 0.
  Record(voice, *v, AudioCallKind::Play, v->head.position);
}

void RecordingAudioBackend::Stop(VoiceId voice) {
  if (Voice* v = Get(voice)) {
    // The playhead keeps its clip when stopped, so the record can still name it.
    v->head.Stop();
    Record(voice, *v, AudioCallKind::Stop, 0);
  }
}

void RecordingAudioBackend::Pause(VoiceId voice) {
  if (Voice* v = Get(voice)) {
    // Pausing an idle voice changes nothing but is still recorded.
    if (v->head.playing) v->head.paused = true;
    Record(voice, *v, AudioCallKind::Pause, 0);
  }
}

void RecordingAudioBackend::Resume(VoiceId voice) {
  if (Voice* v = Get(voice)) {
    v->head.paused = false;
    Record(voice, *v, AudioCallKind::Resume, 0);
  }
}

void RecordingAudioBackend::SetVolume(VoiceId voice, float volume) {
  if (Voice* v = Get(voice)) {
    v->volume = volume;
    Record(voice, *v, AudioCallKind::Volume, volume);
  }
}

void RecordingAudioBackend::SetMute(VoiceId voice, bool mute) {
  if (Voice* v = Get(voice)) {
    v->mute = mute;
    Record(voice, *v, AudioCallKind::Mute, mute ? 1.0f : 0.0f);
  }
}

void RecordingAudioBackend::SetLoop(VoiceId voice, bool loop) {
  if (Voice* v = Get(voice)) {
    // Starting a clip leaves this flag alone, so looping carries over to the next Play.
    v->head.loop = loop;
    Record(voice, *v, AudioCallKind::Loop, loop ? 1.0f : 0.0f);
  }
}

bool RecordingAudioBackend::IsPlaying(VoiceId voice) const {
  const Voice* v = Get(voice);
  return v != nullptr && v->head.playing && !v->head.paused;
}

bool RecordingAudioBackend::IsPaused(VoiceId voice) const {
  const Voice* v = Get(voice);
  return v != nullptr && v->head.playing && v->head.paused;
}

float RecordingAudioBackend::Time(VoiceId voice) const {
  const Voice* v = Get(voice);
  return v == nullptr ? 0.0f : v->head.position;
}

void RecordingAudioBackend::Advance(float dt, std::int64_t frame) {
  // Set before any call of the new frame, since Record stamps calls with it.
  frame_ = frame;
  for (Voice& v : voices_) {
    // The result is dropped: a clip that ends by itself leaves no Stop in the log.
    if (v.open) v.head.Advance(dt);
  }
}

std::vector<AudioCall> RecordingAudioBackend::CallsOf(AudioCallKind kind) const {
  std::vector<AudioCall> out;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out),
               [kind](const AudioCall& c) { return c.kind == kind; });
  return out;
}

int RecordingAudioBackend::PlayCount(std::string_view clip) const {
  // Counts by clip name, so different clips with the same name are added together.
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [clip](const AudioCall& c) {
    return c.kind == AudioCallKind::Play && c.clip == clip;
  }));
}

std::vector<std::string> RecordingAudioBackend::PlayedClips() const {
  std::vector<std::string> out;
  for (const AudioCall& c : calls_) {
    if (c.kind == AudioCallKind::Play) out.push_back(c.clip);
  }
  return out;
}

float RecordingAudioBackend::Volume(VoiceId voice) const {
  const Voice* v = Get(voice);
  return v == nullptr ? 0.0f : v->volume;
}

bool RecordingAudioBackend::Muted(VoiceId voice) const {
  const Voice* v = Get(voice);
  return v != nullptr && v->mute;
}

bool RecordingAudioBackend::Looping(VoiceId voice) const {
  const Voice* v = Get(voice);
  return v != nullptr && v->head.loop;
}

std::string RecordingAudioBackend::ClipName(VoiceId voice) const {
  const Voice* v = Get(voice);
  return v != nullptr && v->head.clip ? v->head.clip->name() : std::string();
}

int RecordingAudioBackend::OpenVoiceCount() const {
  return static_cast<int>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.open; }));
}

VoiceId RecordingAudioBackend::FindVoice(std::string_view label) const {
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    // When open voices share a label, the one opened first is returned.
    if (voices_[i].open && voices_[i].label == label) return static_cast<VoiceId>(i);
  }
  return kNoVoice;
}

}  // namespace engine
