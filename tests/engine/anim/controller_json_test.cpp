#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/animated_properties.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/testing/runner.h"

namespace engine {
namespace {

// A stand-in for a drawing component with a colour.
class Tint final : public Behaviour {
 public:
  ENGINE_CLONEABLE(Tint)
  Color color = Color::white();
};

const char* kDialogOpen = R"({
  "parameters": [ {"name": "Closed", "type": "bool"} ],
  "clips": [
    {"name": "Open", "length": 0.5, "wrap": "once",
     "curves": [
       {"path": "", "property": "localScale.x", "keys": [[0, 0.5, "easeOut"], [0.5, 1]]},
       {"path": "", "property": "localScale.y", "keys": [[0, 0.5, "easeOut"], [0.5, 1]]},
       {"path": "", "type": "Tint", "property": "color.a", "keys": [[0, 0], [0.25, 1]]}
     ]},
    {"name": "Idle", "wrap": "loop", "length": 1}
  ],
  "layers": [ {"name": "Base Layer", "defaultState": "Open", "states": [
      {"name": "Open", "clip": "Open", "transitions": [ {"to": "Idle", "exitTime": 1} ]},
      {"name": "Idle", "clip": "Idle", "speed": 2,
       "transitions": [ {"to": "Open", "conditions": [ {"parameter": "Closed", "mode": "ifNot"},
                                                      {"parameter": "Closed", "mode": "if"} ]} ]}
  ]} ]
})";

TEST(AnimatorControllerJson, DrivesAnObjectThroughItsStates) {
  testing::RunnerOptions o;
  o.frame_step = 0.125f;
  testing::Runner run(o);
  if (AnimationSystem::Current() == nullptr) run.app().AddSystem(std::make_unique<AnimationSystem>());
  AnimatedProperties::RegisterColor<Tint>(
      "Tint", [](const Tint& t) { return t.color; }, [](Tint& t, Color c) { t.color = c; });

  auto ctrl = AnimatorController::FromText(kDialogOpen, "DialogOpen");
  ASSERT_NE(ctrl, nullptr);
  GameObject* frame = GameObject::Create("Frame");
  auto* tint = frame->AddComponent<Tint>();
  auto* anim = frame->AddComponent<Animator>();
  anim->runtimeAnimatorController(ctrl);
  run.Step();
  EXPECT_NEAR(tint->color.a, 0.5f, 1e-5f);
  EXPECT_GT(frame->transform().localScale().x, 0.5f + 0.25f * 0.5f);  // eased out: ahead of linear
  run.Step(2);
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Open"));
  run.Step();  // the open clip reaches its end: its last pose stays
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  EXPECT_FLOAT_EQ(frame->transform().localScale().x, 1.0f);
  EXPECT_FLOAT_EQ(tint->color.a, 1.0f);
  run.Step(2);
  // Contradictory conditions never hold; the idle state runs at speed 2.
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-5f);
}

struct BadController {
  const char* label;
  const char* text;
  const char* error;
};

class AnimatorControllerBadJson : public ::testing::TestWithParam<BadController> {};

TEST_P(AnimatorControllerBadJson, IsRefusedWithALoggedReason) {
  LogCapture log;
  EXPECT_EQ(AnimatorController::FromText(GetParam().text, "Bad"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, GetParam().error)) << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorControllerBadJson,
    ::testing::Values(
        BadController{"NotJson", "{", "not valid JSON"},
        BadController{"NoLayers", R"({"parameters": []})", "needs \"layers\""},
        BadController{"NoStates", R"({"layers": [{"name": "L"}]})", "needs \"states\""},
        BadController{"MissingTarget", R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "B"}]}]}]})",
                      "no state 'B'"},
        BadController{"UnknownParameter",
                      R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "A",
                          "conditions": [{"parameter": "P", "mode": "if"}]}]}]}]})",
                      "unknown parameter 'P'"},
        BadController{"WrongModeForType",
                      R"({"parameters": [{"name": "P", "type": "float"}], "layers": [{"states": [{"name": "A",
                          "transitions": [{"to": "A", "conditions": [{"parameter": "P", "mode": "equals"}]}]}]}]})",
                      "cannot be tested that way"},
        BadController{"UnknownParameterType", R"({"parameters": [{"name": "P", "type": "vector"}], "layers": []})",
                      "unknown parameter type"},
        BadController{"MissingClip", R"({"layers": [{"states": [{"name": "A", "clip": "Animation/NoSuchClip"}]}]})",
                      "no clip 'Animation/NoSuchClip'"},
        BadController{"BadKey", R"({"clips": [{"name": "C", "curves": [{"property": "localScale.x", "keys": [[0]]}]}],
                          "layers": [{"states": [{"name": "A", "clip": "C"}]}]})",
                      "a key is"},
        BadController{"UnknownTransformProperty",
                      R"({"clips": [{"name": "C", "curves": [{"property": "localSize.x", "keys": [[0, 1]]}]}],
                          "layers": [{"states": [{"name": "A", "clip": "C"}]}]})",
                      "unknown property"},
        BadController{"BadEase", R"({"clips": [{"name": "C", "curves": [{"property": "localScale.x",
                          "keys": [[0, 1, "bouncy"]]}]}], "layers": [{"states": [{"name": "A", "clip": "C"}]}]})",
                      "unknown ease"},
        BadController{"EventWithoutName", R"({"clips": [{"name": "C", "events": [{"time": 1}]}],
                          "layers": [{"states": [{"name": "A", "clip": "C"}]}]})",
                      "needs a \"function\""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(AnimatorControllerJson, MissingAssetIsNullAndLogged) {
  LogCapture log;
  EXPECT_EQ(AnimatorController::Load("Animation/NoSuchController"), nullptr);
  EXPECT_GE(log.Count(LogLevel::Error), 1);
}

}  // namespace
}  // namespace engine
