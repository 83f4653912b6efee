#pragma once
// A clip of sound in memory: interleaved signed 16-bit samples. Clips are made by the
// synthesiser from text recipes at load, so they are shared (immutable) between sources.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip final {
 public:
  static constexpr int kFrequency = 44100;
  static constexpr int kChannels = 2;

  AudioClip(std::string name, std::vector<std::int16_t> interleaved, int frequency = kFrequency,
            int channels = kChannels);

  // A clip of `seconds` of silence; stands in for a clip whose recipe could not be read.
  static std::shared_ptr<AudioClip> Silent(std::string name, float seconds);

  const std::string& name() const { return name_; }
  // Sample frames per channel.
  int samples() const { return frames_; }
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  // Seconds.
  float length() const {
    return frequency_ > 0 ? static_cast<float>(frames_) / static_cast<float>(frequency_) : 0.0f;
  }
  const std::vector<std::int16_t>& data() const { return data_; }

 private:
  std::string name_;
  std::vector<std::int16_t> data_;
  int frequency_;
  int channels_;
  int frames_;
};

}  // namespace engine
