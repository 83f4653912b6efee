#pragma once
// Runs an AnimatorController on its object: per layer a current state and its time, the
// controller's parameters, transitions, the state clip's values applied to the object and
// its children, and the clip's events called on the object's behaviours.
// Animators advance in the frame's animate phase (after the routines, before LateUpdate)
// by the scaled frame time, or the unscaled one with UpdateMode::UnscaledTime.
// Like a freshly bound machine, an animator that becomes enabled starts over: default
// states, time 0, default parameter values.

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"

namespace engine {

class AnimationSystem;

struct AnimatorStateInfo {
  int fullPathHash = 0;
  int shortNameHash = 0;
  // Time in the state over the state's length: the whole part counts the passes played.
  float normalizedTime = 0;
  float length = 0;  // seconds of one pass of the state's clip
  float speed = 1;
  bool loop = false;
  bool IsName(std::string_view name) const;
};

class Animator final : public Behaviour {
 public:
  enum class UpdateMode { Normal, UnscaledTime };
  // Play's default time: restart a different state from its start, leave the current one be.
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

  Animator() = default;
  Animator(const Animator& other);
  ~Animator() override;
  ENGINE_CLONEABLE(Animator)

  const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const { return controller_; }
  // A different controller starts from its default states; nullptr clears the animator.
  void runtimeAnimatorController(std::shared_ptr<const AnimatorController> controller);

  float speed() const { return speed_; }
  void speed(float s) { speed_ = s; }
  UpdateMode updateMode() const { return update_mode_; }
  void updateMode(UpdateMode m) { update_mode_ = m; }
  int layerCount() const { return static_cast<int>(layers_.size()); }

  // The current state of a layer; an empty info (hash 0) without a controller or layer.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  bool HasState(int layer, int state_hash) const;

  // Switches to a state at the next advance (layer -1: the first layer that has it).
  // `normalized_time` starts it part-way; kKeepTime leaves the state alone if it is current.
  void Play(std::string_view state_name, int layer = -1, float normalized_time = kKeepTime);
  void Play(int state_hash, int layer = -1, float normalized_time = kKeepTime);

  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);

  // Back to the default states and parameter values.
  void Rebind();
  // Moves the machine on by `dt` seconds (the animate phase calls this).
  void Advance(float dt);

  static int StringToHash(std::string_view text) { return AnimatorStringToHash(text); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AnimationSystem;
  struct LayerState {
    int state = -1;
    float time = 0;      // seconds of state time
    bool fresh = true;   // entered and not yet advanced: events at its start time still fire
    int pending = -1;
    float pending_time = 0;
  };
  struct Value {
    float f = 0;
    int i = 0;
    bool b = false;
  };
  int ParameterIndex(std::string_view name, AnimatorParameterType type, const char* op) const;
  float StateLength(const AnimatorState& s) const;
  bool ConditionsHold(const AnimatorTransition& t) const;
  int PickTransition(const AnimatorLayer& layer, const LayerState& ls, float prev_norm, float norm,
                     const AnimatorTransition** fired) const;
  // False when the machine changed under the handlers (controller replaced, disabled).
  bool FireEvents(const AnimatorState& s, float from, float to, bool inclusive);
  void Unregister();

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<LayerState> layers_;
  std::vector<Value> values_;
  float speed_ = 1;
  UpdateMode update_mode_ = UpdateMode::Normal;
  unsigned version_ = 0;  // bumped whenever the machine is rebound
  AnimationSystem* system_ = nullptr;
};

}  // namespace engine
