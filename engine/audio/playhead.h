#pragma once
// The position of one voice in its clip, advanced by frame time. The recording backend
// uses it as the truth; the SDL backend uses it for Time() (the mixer does not report a
// chunk's position).

#include <cmath>
#include <memory>

#include "engine/audio/audio_clip.h"

namespace engine::audio_detail {

struct Playhead {
  std::shared_ptr<const AudioClip> clip;
  float position = 0;  // seconds
  bool playing = false;
  bool paused = false;
  bool loop = false;

  void Start(std::shared_ptr<const AudioClip> c, float at) {
    clip = std::move(c);
    const float len = clip ? clip->length() : 0.0f;
    position = at > 0 && at < len ? at : 0.0f;
    playing = clip != nullptr && len > 0;
    paused = false;
  }
  void Stop() {
    playing = false;
    paused = false;
    position = 0;
  }
  // Returns true when a one-shot clip reached its end during this advance.
  bool Advance(float dt) {
    if (!playing || paused || !(dt > 0)) return false;
    const float len = clip ? clip->length() : 0.0f;
    position += dt;
    // Half a sample of slack: frame times summed in float land a hair short of the end.
    if (position < len - 0.5f / static_cast<float>(AudioClip::kFrequency)) return false;
    if (loop && len > 0) {
      position = std::fmod(position, len);
      return false;
    }
    playing = false;
    position = 0;
    return true;
  }
};

}  // namespace engine::audio_detail
