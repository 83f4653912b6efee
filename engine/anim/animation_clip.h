#pragma once
// A clip of keyed values over time for an object and its children (by path, "" = the
// object itself), plus named events. Keyable:
//   type "Transform": localPosition.x/y/z, localEulerAngles.x/y/z, localScale.x/y/z
//   type "GameObject": active (on at 0.5 and above; stepped)
//   any registered pair of AnimatedProperties (colours and alphas of sprites, images, texts,
//   group alphas).
// Clips are made in code or read from a text asset (JSON):
//   { "name": "Open", "length": 0.3, "wrap": "once|loop|clamp",
//     "curves": [ {"path": "Frame", "type": "Transform", "property": "localScale.x",
//                  "keys": [[0, 0.6, "easeOut"], [0.3, 1]]} ],
//     "events": [ {"time": 0.3, "function": "SetActiveOff", "string": "", "float": 0, "int": 0} ] }
// "type" may be left out for the transform and active properties.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/animation_curve.h"
#include "engine/anim/animation_event.h"

namespace engine {

class GameObject;

enum class WrapMode { Once, Loop, Clamp };

struct CurveBinding {
  enum class Kind { Registered, Position, Euler, Scale, Active };
  std::string path;
  std::string type;
  std::string property;
  AnimationCurve curve;
  Kind kind = Kind::Registered;
  int axis = 0;  // x, y, z for the transform kinds
  int target = 0;  // which of the clip's distinct paths
};

class AnimationClip final {
 public:
  explicit AnimationClip(std::string name = "");

  const std::string& name() const { return name_; }
  // The given length, else the time of the last key or event.
  float length() const;
  void length(float seconds) { length_ = seconds; }
  WrapMode wrapMode() const { return wrap_; }
  void wrapMode(WrapMode w) { wrap_ = w; }
  bool isLooping() const { return wrap_ == WrapMode::Loop; }

  // False (and a logged error) when a transform or active property name is unknown.
  bool SetCurve(std::string path, std::string type, std::string property, AnimationCurve curve);
  void AddEvent(AnimationEvent e);
  const std::vector<CurveBinding>& curves() const { return curves_; }
  const std::vector<AnimationEvent>& events() const { return events_; }

  // The clip's own time for a state that has played `state_time` seconds.
  float WrapTime(float state_time) const;
  // Applies the values at clip time `time` to `root` and its children.
  void SampleAnimation(GameObject& root, float time) const;

  // From JSON; nullptr and `error` set when it cannot be read.
  static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j, std::string& error);
  // A clip asset by name ("Animation/CatAim"); nullptr and a logged error when missing or bad.
  static std::shared_ptr<AnimationClip> Load(std::string_view asset_name);

 private:
  std::string name_;
  float length_ = -1;
  WrapMode wrap_ = WrapMode::Once;
  std::vector<CurveBinding> curves_;
  // The distinct paths the curves key (most clips key several values of each part): each
  // is looked up once per sample.
  std::vector<std::string> paths_;
  std::vector<AnimationEvent> events_;  // sorted by time
  mutable std::vector<bool> warned_;    // unbound curves already reported
  // Per curve, the registered setter once found (entries of that table never move or go).
  mutable std::vector<const std::function<bool(GameObject&, float)>*> setters_;
};

}  // namespace engine
