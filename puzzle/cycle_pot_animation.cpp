#include "puzzle/cycle_pot_animation.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "engine/anim/animation_clip.h"
#include "engine/core/log.h"
#include "puzzle/clip_building.h"

namespace CyclePotAnimation {
namespace {

using ClipBuilding::Clip;
using ClipBuilding::Curve;
using ClipBuilding::Key;

using engine::AnimationClip;
using engine::AnimationCurve;
using engine::AnimatorController;
using engine::AnimatorParameterType;
using engine::ConditionMode;
using engine::Ease;
using engine::WrapMode;

constexpr float kGetLength = 1.3f;


void Set(AnimationClip& c, const char* path, const char* property, std::initializer_list<Key> keys,
         Ease ease = Ease::EaseInOut) {
  c.SetCurve(path, "Transform", property, Curve(keys, ease));
}

void Alpha(AnimationClip& c, const char* path, std::initializer_list<Key> keys) {
  c.SetCurve(path, "SpriteRenderer", "color.a", Curve(keys, Ease::Linear));
}

void Scale(AnimationClip& c, const char* path, std::initializer_list<Key> keys, Ease ease = Ease::EaseInOut) {
  Set(c, path, "localScale.x", keys, ease);
  Set(c, path, "localScale.y", keys, ease);
}

std::shared_ptr<const AnimatorController> Finish(std::shared_ptr<AnimatorController> ctrl) {
  return ClipBuilding::Finish(std::move(ctrl), "CyclePotAnimation");
}

engine::AnimatorTransition When(const char* to, ConditionMode mode, int level) {
  engine::AnimatorTransition t;
  t.destination = to;
  t.conditions.push_back({"level", mode, static_cast<float>(level)});
  return t;
}

std::shared_ptr<const AnimatorController> MakeShake() {
  auto ctrl = std::make_shared<AnimatorController>("PotShake");
  ctrl->AddParameter("level", AnimatorParameterType::Int, 0);
  ctrl->AddLayer("Base Layer");

  // At rest the plant sways and every part the get moves is back in its place.
  auto rest = Clip("PotRest", 2.4f, WrapMode::Loop);
  Set(*rest, "Pot", "localEulerAngles.z", {{0, 0}, {2.4f, 0}});
  Scale(*rest, "Pot", {{0, 1}, {2.4f, 1}});
  Set(*rest, "Plant", "localEulerAngles.z", {{0, 0}, {0.6f, 3}, {1.8f, -3}, {2.4f, 0}});
  Scale(*rest, "Plant", {{0, 1}, {2.4f, 1}});
  Set(*rest, "Item", "localPosition.y", {{0, kItemRestY}, {2.4f, kItemRestY}});
  Scale(*rest, "Item", {{0, kItemRestScale}, {2.4f, kItemRestScale}});
  Alpha(*rest, "Item", {{0, 1}, {2.4f, 1}});
  Alpha(*rest, "Shine", {{0, 0}, {2.4f, 0}});
  Scale(*rest, "Shine", {{0, 0.3f}, {2.4f, 0.3f}});

  // The get: the pot rattles and squashes, the plant bows, then the reward springs out of
  // the pot, grows in a turning burst of light and fades away above it.
  auto get = Clip("PotGet", kGetLength, WrapMode::Once);
  Set(*get, "Pot", "localEulerAngles.z",
      {{0, 0}, {0.07f, -8}, {0.14f, 8}, {0.21f, -7}, {0.28f, 7}, {0.35f, -4}, {0.42f, 3}, {0.5f, 0}, {kGetLength, 0}});
  Set(*get, "Pot", "localScale.x", {{0, 1}, {0.42f, 1.1f}, {0.55f, 0.94f}, {0.7f, 1}, {kGetLength, 1}});
  Set(*get, "Pot", "localScale.y", {{0, 1}, {0.42f, 0.86f}, {0.55f, 1.1f}, {0.7f, 1}, {kGetLength, 1}});
  Set(*get, "Plant", "localEulerAngles.z", {{0, 0}, {0.2f, -10}, {0.4f, 10}, {0.6f, 0}, {kGetLength, 0}});
  Scale(*get, "Plant", {{0, 1}, {0.45f, 0.85f}, {0.6f, 1.15f}, {0.8f, 1}, {kGetLength, 1}});
  Set(*get, "Item", "localPosition.y",
      {{0, kItemRestY}, {0.45f, kItemRestY}, {0.85f, 1.25f}, {kGetLength, 1.4f}}, Ease::EaseOut);
  Scale(*get, "Item", {{0, kItemRestScale}, {0.45f, kItemRestScale}, {0.75f, 1.5f}, {0.9f, 1.3f}, {kGetLength, 1.35f}});
  Alpha(*get, "Item", {{0, 1}, {1.0f, 1}, {kGetLength, 0}});
  Set(*get, "Shine", "localPosition.y",
      {{0, kItemRestY}, {0.45f, kItemRestY}, {0.85f, 1.25f}, {kGetLength, 1.4f}}, Ease::EaseOut);
  Scale(*get, "Shine", {{0, 0.3f}, {0.45f, 0.3f}, {0.9f, 1.5f}, {kGetLength, 1.7f}}, Ease::EaseOut);
  Set(*get, "Shine", "localEulerAngles.z", {{0, 0}, {kGetLength, 120}}, Ease::Linear);
  Alpha(*get, "Shine", {{0, 0}, {0.45f, 0}, {0.65f, 0.95f}, {1.0f, 0.8f}, {kGetLength, 0}});

  ctrl->AddState(0, "Shake Animation", rest);
  ctrl->AddState(0, "Shake Animation_Get", get);
  ctrl->layers()[0].defaultState = "Shake Animation";
  return Finish(ctrl);
}

std::shared_ptr<const AnimatorController> MakeWater() {
  auto ctrl = std::make_shared<AnimatorController>("PotWater");
  ctrl->AddParameter("type", AnimatorParameterType::Int, 0);
  ctrl->AddParameter("level", AnimatorParameterType::Int, 0);
  ctrl->AddLayer("Base Layer");

  auto simmer = Clip("PotWaterSimmer", 1.6f, WrapMode::Loop);
  Set(*simmer, "", "localScale.y", {{0, 1}, {0.8f, 1.18f}, {1.6f, 1}});
  Set(*simmer, "", "localScale.x", {{0, 1}, {0.8f, 0.97f}, {1.6f, 1}});
  auto boil = Clip("PotWaterBoil", 0.3f, WrapMode::Loop);
  Set(*boil, "", "localScale.y", {{0, 1.1f}, {0.15f, 1.6f}, {0.3f, 1.1f}});
  Set(*boil, "", "localScale.x", {{0, 1}, {0.15f, 0.92f}, {0.3f, 1}});

  auto& water = ctrl->AddState(0, "Water Animation", simmer);
  water.transitions.push_back(When("Water Animation_Boil", ConditionMode::Equals, 3));
  auto& boiling = ctrl->AddState(0, "Water Animation_Boil", boil);
  boiling.transitions.push_back(When("Water Animation", ConditionMode::Less, 3));
  ctrl->layers()[0].defaultState = "Water Animation";
  return Finish(ctrl);
}

}  // namespace

float GetLength() { return kGetLength; }

std::shared_ptr<const AnimatorController> Shake() {
  static const std::shared_ptr<const AnimatorController> shake = MakeShake();
  return shake;
}

std::shared_ptr<const AnimatorController> Water() {
  static const std::shared_ptr<const AnimatorController> water = MakeWater();
  return water;
}

}  // namespace CyclePotAnimation
