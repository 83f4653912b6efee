/*
 * Plays the states of a controller, layer by layer, on the animator's own object. Rebind builds
 * one LayerState per layer and one Value per parameter, both indexed like the controller's lists.
 * Play only notes a pending state, and Advance, called by the animation system each frame, takes
 * it up, moves time on, picks a transition, fires events and samples the clip. Event handlers may
 * call back into the animator, so version_ and isActiveAndEnabled are checked after each step that
 * can run foreign code.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/anim/animation_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

namespace {
constexpr int kMaxEventPasses = 1000;  // a huge frame must not loop for ever over a tiny clip
}

bool AnimatorStateInfo::IsName(std::string_view name) const {
  // With both hashes at zero nothing matches, not even a name that itself hashes to 0.
  if (fullPathHash == 0 && shortNameHash == 0) return false;
  const int h = AnimatorStringToHash(name);
  return h == fullPathHash || h == shortNameHash;
}

// The controller is shared with the original, but system_ is not taken over: the copy joins a
// system through its own OnEnable, whose Rebind also resets the copied layers and values.
Animator::Animator(const Animator& other)
    : Behaviour(other),
      controller_(other.controller_),
      layers_(other.layers_),
      values_(other.values_),
      speed_(other.speed_),
      update_mode_(other.update_mode_) {}

Animator::~Animator() { Unregister(); }

// Used by both OnDisable and the destructor; the second call finds system_ null and does nothing.
void Animator::Unregister() {
  if (system_ != nullptr) {
    // The system may already be gone while the App is torn down.
    if (AnimationSystem::Current() == system_) system_->Remove(this);
    system_ = nullptr;
  }
}

void Animator::OnEnable() {
  // Each enabling starts over: default states, default parameter values and no pending Play.
  Rebind();
  if (AnimationSystem* s = AnimationSystem::Current()) {
    s->Add(this);
    system_ = s;
  } else {
    AnimationSystem::WarnMissing();
  }
}

void Animator::OnDisable() { Unregister(); }

void Animator::runtimeAnimatorController(std::shared_ptr<const AnimatorController> controller) {
  // Assigning the same controller again must not restart its playback.
  if (controller == controller_) return;
  controller_ = std::move(controller);
  Rebind();
}

void Animator::Rebind() {
  // Counted up before the early return, so that a running Advance or FireEvents also notices when
  // the controller was removed.
  ++version_;
  layers_.clear();
  values_.clear();
  if (!controller_) return;
  for (const auto& layer : controller_->layers()) {
    LayerState ls;
    ls.state = layer.DefaultStateIndex();
    layers_.push_back(ls);
  }
  // Keeps the order of the parameters, since ParameterIndex and ConditionsHold use one index for
  // both lists.
  for (const auto& p : controller_->parameters()) values_.push_back(Value{p.defaultFloat, p.defaultInt, p.defaultBool});
}

// Never returns 0, as callers divide by it. A state without a clip counts as one second long, so
// an exit time of 0.5 is reached after half a second at normal speed.
float Animator::StateLength(const AnimatorState& s) const {
  const float len = s.clip ? s.clip->length() : 0.0f;
  return len > 0 ? len : 1.0f;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  AnimatorStateInfo info;
  if (!controller_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return info;
  const LayerState& ls = layers_[static_cast<std::size_t>(layer)];
  const auto& def = controller_->layers()[static_cast<std::size_t>(layer)];
  if (ls.state < 0 || ls.state >= static_cast<int>(def.states.size())) return info;
  const AnimatorState& s = def.states[static_cast<std::size_t>(ls.state)];
  info.fullPathHash = s.fullPathHash;
  info.shortNameHash = s.nameHash;
  info.length = StateLength(s);
  // Not wrapped: 5 seconds into a 2 second clip give 2.5, halfway through the third loop.
  info.normalizedTime = ls.time / info.length;
  info.speed = s.speed;
  info.loop = s.clip && s.clip->isLooping();
  return info;
}

bool Animator::HasState(int layer, int state_hash) const {
  if (!controller_ || layer < 0 || layer >= static_cast<int>(controller_->layers().size())) return false;
  return controller_->layers()[static_cast<std::size_t>(layer)].FindStateByHash(state_hash) >= 0;
}

// Turns the name into a full path hash and hands over to the other Play. A negative layer searches
// the layers in order and takes the first match.
void Animator::Play(std::string_view state_name, int layer, float normalized_time) {
  if (!controller_) {
    LogWarning("Animator on '" + gameObject().name() + "' has no controller to play '" + std::string(state_name) + "'");
    return;
  }
  // A "Layer.State" path names its layer.
  const auto& layers = controller_->layers();
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (layer >= 0 && static_cast<int>(i) != layer) continue;
    if (layers[i].FindState(state_name) >= 0) {
      Play(layers[i].states[static_cast<std::size_t>(layers[i].FindState(state_name))].fullPathHash,
           static_cast<int>(i), normalized_time);
      return;
    }
  }
  LogWarning("Animator on '" + gameObject().name() + "': no state '" + std::string(state_name) + "' to play");
}

void Animator::Play(int state_hash, int layer, float normalized_time) {
  if (!controller_) {
    LogWarning("Animator on '" + gameObject().name() + "' has no controller to play a state");
    return;
  }
  const auto& layers = controller_->layers();
  for (std::size_t i = 0; i < layers.size() && i < layers_.size(); ++i) {
    if (layer >= 0 && static_cast<int>(i) != layer) continue;
    const int s = layers[i].FindStateByHash(state_hash);
    if (s < 0) continue;
    LayerState& ls = layers_[i];
    // Negative infinity asks to leave the state alone if it is already playing, and otherwise to
    // start it at 0.
    if (std::isinf(normalized_time) && normalized_time < 0) {
      // A pending state counts before the current one, because it will have replaced it by the
      // next Advance.
      if (s == (ls.pending >= 0 ? ls.pending : ls.state)) return;
      normalized_time = 0;
    }
    // The layer is not switched here, so a handler may call Play in the middle of Advance. A later
    // call before the next Advance replaces this one.
    ls.pending = s;
    // NaN and positive infinity start the state at its beginning.
    ls.pending_time = std::isfinite(normalized_time) ? normalized_time : 0.0f;
    return;
  }
  LogWarning("Animator on '" + gameObject().name() + "': no state with hash " + std::to_string(state_hash) + " to play");
}

// Returns an index valid for both the parameters and values_, or -1 after a warning. On -1 the
// setters change nothing and the getters return zero or false; op only names the caller in the
// message.
int Animator::ParameterIndex(std::string_view name, AnimatorParameterType type, const char* op) const {
  if (controller_) {
    const auto& ps = controller_->parameters();
    for (std::size_t i = 0; i < ps.size() && i < values_.size(); ++i) {
      if (ps[i].name != name) continue;
      if (ps[i].type == type) return static_cast<int>(i);
      LogWarning(std::string("Animator.") + op + ": parameter '" + std::string(name) + "' has another type");
      return -1;
    }
  }
  LogWarning(std::string("Animator.") + op + ": parameter '" + std::string(name) + "' does not exist");
  return -1;
}

void Animator::SetInteger(std::string_view name, int value) {
  if (int i = ParameterIndex(name, AnimatorParameterType::Int, "SetInteger"); i >= 0) values_[static_cast<std::size_t>(i)].i = value;
}
int Animator::GetInteger(std::string_view name) const {
  const int i = ParameterIndex(name, AnimatorParameterType::Int, "GetInteger");
  return i >= 0 ? values_[static_cast<std::size_t>(i)].i : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
  if (int i = ParameterIndex(name, AnimatorParameterType::Float, "SetFloat"); i >= 0) values_[static_cast<std::size_t>(i)].f = value;
}
float Animator::GetFloat(std::string_view name) const {
  const int i = ParameterIndex(name, AnimatorParameterType::Float, "GetFloat");
  return i >= 0 ? values_[static_cast<std::size_t>(i)].f : 0.0f;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (int i = ParameterIndex(name, AnimatorParameterType::Bool, "SetBool"); i >= 0) values_[static_cast<std::size_t>(i)].b = value;
}
bool Animator::GetBool(std::string_view name) const {
  const int i = ParameterIndex(name, AnimatorParameterType::Bool, "GetBool");
  return i >= 0 && values_[static_cast<std::size_t>(i)].b;
}
void Animator::SetTrigger(std::string_view name) {
  // A trigger shares the bool slot and stays set until a transition that tests it fires or
  // ResetTrigger clears it.
  if (int i = ParameterIndex(name, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0) values_[static_cast<std::size_t>(i)].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (int i = ParameterIndex(name, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0) values_[static_cast<std::size_t>(i)].b = false;
}

// All conditions must hold, so an empty list passes. A condition on an unknown parameter fails.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const auto& c : t.conditions) {
    const AnimatorParameter* p = controller_->FindParameter(c.parameter);
    if (p == nullptr) return false;
    // Relies on FindParameter returning a pointer into the parameters() array, whose offset is
    // also the index into values_.
    const auto idx = static_cast<std::size_t>(p - controller_->parameters().data());
    const Value& v = values_[idx];
    const float num = p->type == AnimatorParameterType::Float ? v.f : static_cast<float>(v.i);
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If: ok = v.b; break;
      case ConditionMode::IfNot: ok = !v.b; break;
      case ConditionMode::Greater: ok = num > c.threshold; break;
      case ConditionMode::Less: ok = num < c.threshold; break;
      // The threshold is a float, so it is rounded before the integer comparison: 1.9999 counts as
      // 2.
      case ConditionMode::Equals: ok = v.i == static_cast<int>(std::lround(c.threshold)); break;
      case ConditionMode::NotEqual: ok = v.i != static_cast<int>(std::lround(c.threshold)); break;
    }
    if (!ok) return false;
  }
  return true;
}

// Looks through the any-state transitions first, then the state's own, and takes the first that
// fits. prev_norm and norm bound this step in clip lengths. It changes no state, and fired is set
// only when the result is not -1.
int Animator::PickTransition(const AnimatorLayer& layer, const LayerState& ls, float prev_norm, float norm,
                             const AnimatorTransition** fired) const {
  const AnimatorState& s = layer.states[static_cast<std::size_t>(ls.state)];
  const bool looping = s.clip && s.clip->isLooping();
  auto exit_reached = [&](const AnimatorTransition& t) {
    if (!t.hasExitTime) return true;
    // Without looping the exit time stays reached, so a condition that comes true later can still
    // fire.
    if (!looping) return norm >= t.exitTime;
    // A looping state passes an exit time below 1 once per loop; a later one only once.
    if (t.exitTime < 1) {
      // Finds the latest exit point at or before norm. With an exit time of 0.75 and a step from
      // 1.70 to 1.80, k is 1 and the point 1.75, which was just crossed; the next step from 1.80
      // to 1.90 finds the same point already passed.
      const float k = std::floor(norm - t.exitTime);
      // Before the first exit k is -1, and the limit keeps the point at 0.75 instead of -0.25.
      const float point = t.exitTime + std::max(0.0f, k);
      // A freshly started state also counts a point exactly at its start, which the strict
      // comparison would miss.
      return norm >= point && (prev_norm < point || (ls.fresh && prev_norm <= point));
    }
    return norm >= t.exitTime && (prev_norm < t.exitTime || (ls.fresh && prev_norm <= t.exitTime));
  };
  auto try_list = [&](const std::vector<AnimatorTransition>& list) -> int {
    for (const auto& t : list) {
      if (!ConditionsHold(t) || !exit_reached(t)) continue;
      const int dest = layer.FindState(t.destination);
      // A transition to an unknown state is passed over, and the search goes on with the next.
      if (dest < 0) continue;
      *fired = &t;
      return dest;
    }
    return -1;
  };
  // A transition from any state with no condition and no exit time would fire every frame.
  for (const auto& t : layer.anyStateTransitions) {
    if (t.conditions.empty() && !t.hasExitTime) continue;
    if (!ConditionsHold(t) || !exit_reached(t)) continue;
    const int dest = layer.FindState(t.destination);
    if (dest < 0) continue;
    *fired = &t;
    return dest;
  }
  return try_list(s.transitions);
}

// Returns false when a handler rebound or disabled the animator; the caller must then stop, as its
// layer state may be gone. A step backwards fires nothing and returns true.
bool Animator::FireEvents(const AnimatorState& s, float from, float to, bool inclusive) {
  if (!s.clip || s.clip->events().empty() || to < from) return true;
  const float len = s.clip->length();
  struct Due {
    float at;
    const AnimationEvent* e;
  };
  std::vector<Due> due;
  // The window leaves out its start, so an event exactly on the border of two steps fires once.
  // inclusive adds the start for a state just begun.
  auto in_window = [&](float t) { return (inclusive ? t >= from : t > from) && t <= to; };
  for (const AnimationEvent& e : s.clip->events()) {
    if (s.clip->isLooping() && len > 0) {
      const float first_pass = std::floor(from / len);
      const float last_pass = std::floor(to / len);
      int passes = 0;
      // Places the event in each loop the step touches. With a length of 2, an event at 0.5 and a
      // step from 1.8 to 4.6, passes 0 to 2 give 0.5, 2.5 and 4.5, of which the last two are due.
      for (float k = std::max(0.0f, first_pass); k <= last_pass && passes < kMaxEventPasses; k += 1, ++passes) {
        const float at = k * len + e.time;
        if (in_window(at)) due.push_back({at, &e});
      }
    } else if (e.time <= len && in_window(e.time)) {
      due.push_back({e.time, &e});
    }
  }
  // The list was built event by event, so several loops must be merged into time order; ties keep
  // the clip's order.
  std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
  const unsigned version = version_;
  // Copies: a handler may change the clip's owner; the events themselves are immutable.
  const std::shared_ptr<const AnimationClip> keep = s.clip;
  for (const Due& d : due) {
    bool handled = false;
    // Asked anew for each event, since an earlier handler may have added or removed behaviours.
    for (Behaviour* b : gameObject().GetComponents<Behaviour>()) {
      auto* r = dynamic_cast<AnimationEventReceiver*>(b);
      if (r == nullptr) continue;
      try {
        // The call stands before the ||, so each receiver gets the event even when another has
        // already handled it.
        handled = r->ReceiveAnimationEvent(*d.e) || handled;
      } catch (const std::exception& ex) {
        // A handler that throws was still found, so the warning about a missing receiver must not
        // follow.
        handled = true;
        LogError("Animation event '" + d.e->functionName + "' on '" + gameObject().name() + "' failed: " + ex.what());
      } catch (...) {
        handled = true;
        LogError("Animation event '" + d.e->functionName + "' on '" + gameObject().name() + "' failed with an unknown exception");
      }
    }
    if (!handled) {
      LogWarning("Animation event '" + d.e->functionName + "' of clip '" + keep->name() + "' on '" +
                 gameObject().name() + "' has no receiver");
    }
    // Checked after each event, so the remaining ones are dropped once the animator is off or
    // rebound.
    if (version != version_ || !isActiveAndEnabled()) return false;
  }
  return true;
}

void Animator::Advance(float dt) {
  if (!controller_ || !(std::isfinite(dt))) return;
  const std::shared_ptr<const AnimatorController> ctrl = controller_;  // kept alive through the handlers
  const unsigned version = version_;
  for (std::size_t i = 0; i < layers_.size() && i < ctrl->layers().size(); ++i) {
    const AnimatorLayer& def = ctrl->layers()[i];
    LayerState& ls = layers_[i];
    if (ls.pending >= 0) {
      ls.state = ls.pending;
      ls.pending = -1;
      // The requested start is a fraction of the state's length: 0.5 of a 2 second clip gives 1
      // second.
      ls.time = ls.pending_time * StateLength(def.states[static_cast<std::size_t>(ls.state)]);
      ls.fresh = true;
    }
    // A layer without a valid state is skipped, and the others still run.
    if (ls.state < 0 || ls.state >= static_cast<int>(def.states.size())) continue;
    const AnimatorState* s = &def.states[static_cast<std::size_t>(ls.state)];
    const float len = StateLength(*s);
    const float prev = ls.time;
    ls.time += dt * speed_ * s->speed;

    const AnimatorTransition* fired = nullptr;
    // Chosen before the events fire, so a parameter set by a handler counts only from the next
    // Advance.
    const int next = PickTransition(def, ls, prev / len, ls.time / len, &fired);

    const bool fresh = ls.fresh;
    // Cleared before the handlers run, because ls may no longer exist afterwards.
    ls.fresh = false;
    // Rebind empties layers_ and leaves ls dangling, so neither it nor the remaining layers may be
    // touched after a false result.
    if (!FireEvents(*s, prev, ls.time, fresh)) return;

    bool entered = false;
    if (next >= 0) {
      for (const auto& c : fired->conditions) {
        const AnimatorParameter* p = ctrl->FindParameter(c.parameter);
        if (p != nullptr && p->type == AnimatorParameterType::Trigger) {
          // Only triggers are used up by the transition; a bool keeps its value.
          values_[static_cast<std::size_t>(p - ctrl->parameters().data())].b = false;
        }
      }
      // The state being left shows where it ended (a one-shot clip its last pose) before the
      // next one takes over.
      if (s->clip) s->clip->SampleAnimation(gameObject(), s->clip->WrapTime(ls.time));
      // Sampling can switch objects off or run registered setters, so the same check is needed as
      // after events.
      if (version != version_ || !isActiveAndEnabled()) return;
      ls.state = next;
      // Time past the exit point is not carried over; the new state starts at 0.
      ls.time = 0;
      s = &def.states[static_cast<std::size_t>(next)];
      entered = true;
    }
    // After a transition this already shows the new state's first pose, in the same frame.
    if (s->clip) s->clip->SampleAnimation(gameObject(), s->clip->WrapTime(ls.time));
    if (version != version_ || !isActiveAndEnabled()) return;
    // Fires the new state's events at time 0. The next step's window starts just after 0, so they
    // do not repeat.
    if (entered && !FireEvents(*s, 0, 0, true)) return;
  }
}

}  // namespace engine
