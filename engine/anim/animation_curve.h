#pragma once
// A float curve of keys. Each key says how the value travels to the next key: linear,
// stepped, or eased (in, out, in-out).

#include <string_view>
#include <vector>

namespace engine {

enum class Ease { Linear, Step, EaseIn, EaseOut, EaseInOut };

// nullopt-free parse: false when the name is unknown.
bool ParseEase(std::string_view name, Ease& out);

struct Keyframe {
  float time = 0;
  float value = 0;
  Ease ease = Ease::Linear;  // shape of the segment from this key to the next
};

class AnimationCurve final {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float value);

  void AddKey(float time, float value, Ease ease = Ease::Linear);
  const std::vector<Keyframe>& keys() const { return keys_; }
  bool empty() const { return keys_.empty(); }
  // Held at the first and last key outside their span; 0 for an empty curve.
  float Evaluate(float time) const;
  float length() const { return keys_.empty() ? 0.0f : keys_.back().time; }

 private:
  std::vector<Keyframe> keys_;  // sorted by time
};

}  // namespace engine
