/*
 * Stores float keys in time order and interpolates between them. The constructor and AddKey both
 * keep the order that Evaluate needs for its binary search, and the ease of a segment's left key
 * shapes the way to the right one.
 */
#include "engine/anim/animation_curve.h"

#include <algorithm>

namespace engine {

// An unknown name leaves out unchanged.
bool ParseEase(std::string_view name, Ease& out) {
  if (name == "linear") out = Ease::Linear;
  else if (name == "step" || name == "constant") out = Ease::Step;
  else if (name == "easeIn") out = Ease::EaseIn;
  else if (name == "easeOut") out = Ease::EaseOut;
  else if (name == "easeInOut") out = Ease::EaseInOut;
  else return false;
  return true;
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // Stable, so keys of equal time stay in the given order, as they do with AddKey; two such keys
  // make a jump.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, Ease::Linear}, {t1, v1, Ease::Linear}});
}

AnimationCurve AnimationCurve::Constant(float value) { return AnimationCurve({{0, value, Ease::Linear}}); }

void AnimationCurve::AddKey(float time, float value, Ease ease) {
  Keyframe k{time, value, ease};
  auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const Keyframe& key) { return t < key.time; });
  keys_.insert(it, k);
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // Strictly inside the span the first later key is neither the first nor past the end, so both
  // neighbours exist.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& key) { return t < key.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  const float span = b.time - a.time;
  float u = span > 0 ? (time - a.time) / span : 1.0f;
  // Halfway from 0 to 10, EaseIn gives 2.5, EaseOut 7.5 and EaseInOut 5, while Step stays at 0
  // until the next key.
  switch (a.ease) {
    case Ease::Linear: break;
    case Ease::Step: u = 0; break;
    case Ease::EaseIn: u = u * u; break;
    case Ease::EaseOut: u = 1 - (1 - u) * (1 - u); break;
    case Ease::EaseInOut: u = u * u * (3 - 2 * u); break;
  }
  return a.value + (b.value - a.value) * u;
}

}  // namespace engine
