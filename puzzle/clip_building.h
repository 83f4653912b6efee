#pragma once
// Helpers for the animation machines the play scene builds in code: key lists made into
// curves, clips of a length and wrap, and a machine checked once it is complete.

#include <initializer_list>
#include <memory>
#include <string>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_curve.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/log.h"

namespace ClipBuilding {

struct Key {
  float t, v;
};

inline engine::AnimationCurve Curve(std::initializer_list<Key> keys, engine::Ease ease = engine::Ease::EaseInOut) {
  engine::AnimationCurve c;
  for (const Key& k : keys) c.AddKey(k.t, k.v, ease);
  return c;
}

inline std::shared_ptr<engine::AnimationClip> Clip(const char* name, float length, engine::WrapMode wrap) {
  auto clip = std::make_shared<engine::AnimationClip>(name);
  clip->length(length);
  clip->wrapMode(wrap);
  return clip;
}

// The machine once its states and transitions check out; otherwise null, with the fault
// logged under `owner` (a scene shows its pictures still rather than a broken machine).
inline std::shared_ptr<engine::AnimatorController> Finish(std::shared_ptr<engine::AnimatorController> ctrl,
                                                          const char* owner) {
  std::string error;
  if (!ctrl->Finish(error)) {
    engine::LogError(std::string(owner) + ": " + ctrl->name() + ": " + error);
    return nullptr;
  }
  return ctrl;
}

}  // namespace ClipBuilding
