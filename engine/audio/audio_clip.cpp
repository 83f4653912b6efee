/*
 * Holds the samples of a clip and keeps their number a whole multiple of the channel count.
 */
#include "engine/audio/audio_clip.h"

#include <utility>

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<std::int16_t> interleaved, int frequency,
                     int channels)
    : name_(std::move(name)),
      data_(std::move(interleaved)),
      frequency_(frequency > 0 ? frequency : kFrequency),
      channels_(channels > 0 ? channels : kChannels) {
  // A trailing partial frame would make the mixer read past the end.
  data_.resize(data_.size() - data_.size() % static_cast<std::size_t>(channels_));
  // Five stereo samples are cut to four above, which gives two frames.
  frames_ = static_cast<int>(data_.size() / static_cast<std::size_t>(channels_));
}

std::shared_ptr<AudioClip> AudioClip::Silent(std::string name, float seconds) {
  // The negated test also turns NaN into 0, which would otherwise reach the cast to an unsigned
  // count.
  if (!(seconds > 0)) seconds = 0;
  const auto frames = static_cast<std::size_t>(seconds * static_cast<float>(kFrequency));
  return std::make_shared<AudioClip>(std::move(name),
                                     std::vector<std::int16_t>(frames * kChannels, 0));
}

}  // namespace engine
