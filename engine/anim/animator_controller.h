#pragma once
// The state machine an Animator runs: parameters, and layers of states (each with a clip and
// a speed) joined by transitions. A transition fires when all its conditions hold and, when
// it has an exit time, once the state's normalised time reaches it; it switches at once.
// Transitions from "any state" are tried first, then the current state's, in order.
//
// Text form (JSON), clips inline by name or by asset name:
//   { "parameters": [ {"name": "Motion", "type": "int|float|bool|trigger", "default": 0} ],
//     "clips": [ clip, ... ],
//     "layers": [ { "name": "Base Layer", "defaultState": "Idle",
//         "states": [ {"name": "Idle", "clip": "Idle", "speed": 1,
//             "transitions": [ {"to": "Aim", "hasExitTime": false, "exitTime": 1,
//                 "conditions": [ {"parameter": "Motion", "mode": "equals", "threshold": 1} ] } ] } ],
//         "anyStateTransitions": [ ... ] } ] }
// Condition modes: if, ifNot (bool, trigger), greater, less (int, float), equals, notEqual (int).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/animation_clip.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Int;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  std::string parameter;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  std::string destination;  // state name in the same layer
  bool hasExitTime = false;
  float exitTime = 1;       // normalised
  std::vector<AnimatorCondition> conditions;
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // may be empty: the state then lasts 1 s
  float speed = 1;
  std::vector<AnimatorTransition> transitions;
  int nameHash = 0;
  int fullPathHash = 0;
};

struct AnimatorLayer {
  std::string name = "Base Layer";
  std::string defaultState;  // the first state when empty
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyStateTransitions;

  // Index of a state by name, short hash or full-path hash; -1 when absent.
  int FindState(std::string_view name) const;
  int FindStateByHash(int hash) const;
  int DefaultStateIndex() const;
};

class AnimatorController final {
 public:
  explicit AnimatorController(std::string name = "");

  const std::string& name() const { return name_; }
  std::vector<AnimatorParameter>& parameters() { return parameters_; }
  const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
  std::vector<AnimatorLayer>& layers() { return layers_; }
  const std::vector<AnimatorLayer>& layers() const { return layers_; }

  // Building in code.
  AnimatorController& AddParameter(std::string name, AnimatorParameterType type, float default_value = 0);
  AnimatorLayer& AddLayer(std::string name);
  AnimatorState& AddState(int layer, std::string name, std::shared_ptr<const AnimationClip> clip, float speed = 1);
  // Computes the state hashes and checks the transitions' targets and parameters; false
  // (with `error`) when something is missing. Call after building in code.
  bool Finish(std::string& error);

  static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j, std::string_view label,
                                                      std::string& error);
  // An asset by name ("Animation/DialogFrameOpenAnimation"); nullptr and a logged error when
  // it is missing or bad.
  static std::shared_ptr<AnimatorController> Load(std::string_view asset_name);
  static std::shared_ptr<AnimatorController> FromText(std::string_view json_text, std::string_view label);

  const AnimatorParameter* FindParameter(std::string_view name) const;

 private:
  std::string name_;
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorLayer> layers_;
};

// The hash used for state names and parameters (CRC-32 of the text, as a signed int).
int AnimatorStringToHash(std::string_view text);

}  // namespace engine
