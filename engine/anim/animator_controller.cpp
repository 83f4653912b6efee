/*
 * Builds the state-machine data that an animator runs, from calls in code or from JSON, and
 * answers lookups on it by name or hash. Load reads an asset's text and hands it to FromText,
 * which parses it and passes the result to FromJson. That fills in parameters, then inline clips,
 * then layers, and ends with Finish, which computes the hashes and checks the references between
 * the parts. Transitions and conditions refer to states and parameters by name, so Finish has to
 * run after everything has been added. Controllers built in code need the same closing call.
 */
#include "engine/anim/animator_controller.h"

#include <array>
#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/assets/text_assets.h"
#include "engine/core/log.h"

namespace engine {

// Table-driven CRC-32, low bit first; the table is filled on the first call and kept. Hashes with
// the top bit set come out negative: "123456789" gives 0xCBF43926, which is -873187034 as an int.
// Empty text hashes to 0.
int AnimatorStringToHash(std::string_view text) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char ch : text) crc = table[(crc ^ ch) & 0xFF] ^ (crc >> 8);
  return static_cast<int>(crc ^ 0xFFFFFFFFu);
}

// A plain name is tried before the path form, so a state whose own name contains a dot is still
// found. When two states share a name, the lower index wins.
int AnimatorLayer::FindState(std::string_view n) const {
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == n) return static_cast<int>(i);
  }
  // "Layer.State" names a state by its full path.
  if (n.size() > name.size() + 1 && n.substr(0, name.size()) == name && n[name.size()] == '.') {
    // In a layer named "Base Layer" (10 characters), "Base Layer.Idle" is searched again as
    // "Idle", from position 11. The text gets shorter each time, so the recursion ends.
    return FindState(n.substr(name.size() + 1));
  }
  return -1;
}

// Accepts the short or the full-path hash. Both are 0 in a state until AddState or Finish computes
// them, so states pushed directly into a layer can't be found this way before Finish.
int AnimatorLayer::FindStateByHash(int hash) const {
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].nameHash == hash || states[i].fullPathHash == hash) return static_cast<int>(i);
  }
  return -1;
}

// Gives -1 only for a layer without states. An unknown default name falls back to state 0 here,
// while Finish reports it as an error.
int AnimatorLayer::DefaultStateIndex() const {
  if (states.empty()) return -1;
  if (defaultState.empty()) return 0;
  const int i = FindState(defaultState);
  return i < 0 ? 0 : i;
}

AnimatorController::AnimatorController(std::string name) : name_(std::move(name)) {}

// The one default is stored in all three forms, whatever the type: 2.5 becomes float 2.5, int 2
// and bool true. Returns the controller so that calls can be chained.
AnimatorController& AnimatorController::AddParameter(std::string name, AnimatorParameterType type,
                                                     float default_value) {
  AnimatorParameter p;
  p.name = std::move(name);
  p.type = type;
  p.defaultFloat = default_value;
  p.defaultInt = static_cast<int>(default_value);
  p.defaultBool = default_value != 0;
  parameters_.push_back(std::move(p));
  return *this;
}

// The reference points into a vector, so it is valid only until the next layer is added.
AnimatorLayer& AnimatorController::AddLayer(std::string name) {
  layers_.emplace_back();
  layers_.back().name = std::move(name);
  return layers_.back();
}

// Missing layers up to the index are created first: index 2 on an empty controller makes "Base
// Layer", "Layer 1" and "Layer 2". The index must not be negative. The returned reference lasts
// until another state is added to that layer or the layers themselves grow.
AnimatorState& AnimatorController::AddState(int layer, std::string name,
                                            std::shared_ptr<const AnimationClip> clip, float speed) {
  while (static_cast<int>(layers_.size()) <= layer) AddLayer(layers_.empty() ? "Base Layer" : "Layer " + std::to_string(layers_.size()));
  AnimatorState s;
  s.name = std::move(name);
  s.clip = std::move(clip);
  s.speed = speed;
  s.nameHash = AnimatorStringToHash(s.name);
  // The path uses the layer's name as it is now; after renaming the layer, Finish must run again
  // to bring this hash up to date.
  s.fullPathHash = AnimatorStringToHash(layers_[static_cast<std::size_t>(layer)].name + "." + s.name);
  auto& states = layers_[static_cast<std::size_t>(layer)].states;
  states.push_back(std::move(s));
  return states.back();
}

const AnimatorParameter* AnimatorController::FindParameter(std::string_view n) const {
  for (const auto& p : parameters_) {
    if (p.name == n) return &p;
  }
  return nullptr;
}

// Stops at the first problem, leaving later layers without fresh hashes, and writes `error` only
// on failure. It can be run again after changes, since the hashes are recomputed from the names
// each time.
bool AnimatorController::Finish(std::string& error) {
  for (auto& layer : layers_) {
    for (auto& s : layer.states) {
      s.nameHash = AnimatorStringToHash(s.name);
      s.fullPathHash = AnimatorStringToHash(layer.name + "." + s.name);
    }
    if (!layer.defaultState.empty() && layer.FindState(layer.defaultState) < 0) {
      error = "layer '" + layer.name + "' has no default state '" + layer.defaultState + "'";
      return false;
    }
    auto check = [&](const AnimatorTransition& t) {
      if (layer.FindState(t.destination) < 0) {
        error = "layer '" + layer.name + "': no state '" + t.destination + "' to go to";
        return false;
      }
      for (const auto& c : t.conditions) {
        const AnimatorParameter* p = FindParameter(c.parameter);
        if (p == nullptr) {
          error = "a transition to '" + t.destination + "' tests the unknown parameter '" + c.parameter + "'";
          return false;
        }
        const bool flag = p->type == AnimatorParameterType::Bool || p->type == AnimatorParameterType::Trigger;
        const bool flag_mode = c.mode == ConditionMode::If || c.mode == ConditionMode::IfNot;
        const bool int_only = c.mode == ConditionMode::Equals || c.mode == ConditionMode::NotEqual;
        // Bool and Trigger go only with If and IfNot, and numbers only with the other modes.
        // Equals and NotEqual also demand an Int: a Float tested with Equals passes the first half
        // (both flags false) but is refused by the second.
        if (flag != flag_mode || (int_only && p->type != AnimatorParameterType::Int)) {
          error = "parameter '" + c.parameter + "' cannot be tested that way";
          return false;
        }
      }
      return true;
    };
    for (const auto& t : layer.anyStateTransitions) {
      if (!check(t)) return false;
    }
    for (const auto& s : layer.states) {
      for (const auto& t : s.transitions) {
        if (!check(t)) return false;
      }
    }
  }
  return true;
}

namespace {

using nlohmann::json;

// Carries the messages about a badly formed controller, so FromJson can tell them from exceptions
// raised by libraries.
struct ParseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An absent or null key gives the fallback. Booleans count as 1 or 0, which lets "default": true
// serve a bool parameter and "hasExitTime": true go through the same path.
float Number(const json& j, const char* key, float fallback) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  if (it->is_boolean()) return it->get<bool>() ? 1.0f : 0.0f;
  if (!it->is_number() || !std::isfinite(it->get<double>())) throw ParseError(std::string("\"") + key + "\" must be a number");
  return it->get<float>();
}

// A value of another type counts as missing: an error if required, otherwise an empty string. A
// required text may still be empty.
std::string Text(const json& j, const char* key, bool required) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) {
    if (required) throw ParseError(std::string("\"") + key + "\" is missing");
    return {};
  }
  return it->get<std::string>();
}

AnimatorTransition ParseTransition(const json& t) {
  if (!t.is_object()) throw ParseError("a transition must be an object");
  AnimatorTransition tr;
  tr.destination = Text(t, "to", true);
  tr.exitTime = Number(t, "exitTime", 1);
  // An explicit "hasExitTime" decides. Without it, giving "exitTime" is enough: {"exitTime": 0.8}
  // waits for 0.8, and a transition with neither key has no exit time.
  tr.hasExitTime = t.contains("hasExitTime") ? Number(t, "hasExitTime", 0) != 0 : t.contains("exitTime");
  if (auto c = t.find("conditions"); c != t.end()) {
    if (!c->is_array()) throw ParseError("\"conditions\" must be a list");
    for (const auto& cj : *c) {
      if (!cj.is_object()) throw ParseError("a condition must be an object");
      AnimatorCondition cond;
      cond.parameter = Text(cj, "parameter", true);
      const std::string mode = Text(cj, "mode", false);
      if (mode.empty() || mode == "if") cond.mode = ConditionMode::If;
      else if (mode == "ifNot") cond.mode = ConditionMode::IfNot;
      else if (mode == "greater") cond.mode = ConditionMode::Greater;
      else if (mode == "less") cond.mode = ConditionMode::Less;
      else if (mode == "equals") cond.mode = ConditionMode::Equals;
      else if (mode == "notEqual") cond.mode = ConditionMode::NotEqual;
      else throw ParseError("unknown condition mode \"" + mode + "\"");
      cond.threshold = Number(cj, "threshold", 0);
      tr.conditions.push_back(std::move(cond));
    }
  }
  return tr;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const json& j, std::string_view label,
                                                                 std::string& error) {
  try {
    if (!j.is_object()) throw ParseError("a controller must be an object");
    // The label stands in only when the "name" key is absent.
    auto ctrl = std::make_shared<AnimatorController>(j.contains("name") ? Text(j, "name", false) : std::string(label));
    if (auto ps = j.find("parameters"); ps != j.end()) {
      if (!ps->is_array()) throw ParseError("\"parameters\" must be a list");
      for (const auto& p : *ps) {
        if (!p.is_object()) throw ParseError("a parameter must be an object");
        const std::string type = Text(p, "type", true);
        AnimatorParameterType t;
        if (type == "int") t = AnimatorParameterType::Int;
        else if (type == "float") t = AnimatorParameterType::Float;
        else if (type == "bool") t = AnimatorParameterType::Bool;
        else if (type == "trigger") t = AnimatorParameterType::Trigger;
        else throw ParseError("unknown parameter type \"" + type + "\"");
        ctrl->AddParameter(Text(p, "name", true), t, Number(p, "default", 0));
      }
    }
    // Collected before the layers, because states look their clips up here by name.
    std::vector<std::shared_ptr<AnimationClip>> inline_clips;
    if (auto cs = j.find("clips"); cs != j.end()) {
      if (!cs->is_array()) throw ParseError("\"clips\" must be a list");
      for (const auto& c : *cs) {
        std::string clip_error;
        auto clip = AnimationClip::FromJson(c, clip_error);
        if (!clip) throw ParseError("clip: " + clip_error);
        if (clip->name().empty()) throw ParseError("an inline clip needs a \"name\"");
        inline_clips.push_back(std::move(clip));
      }
    }
    auto ls = j.find("layers");
    if (ls == j.end() || !ls->is_array() || ls->empty()) throw ParseError("a controller needs \"layers\"");
    for (const auto& lj : *ls) {
      if (!lj.is_object()) throw ParseError("a layer must be an object");
      // This reference is used only within the current pass; the next AddLayer may move the
      // layers.
      AnimatorLayer& layer = ctrl->AddLayer(lj.contains("name") ? Text(lj, "name", false) : "Base Layer");
      layer.defaultState = Text(lj, "defaultState", false);
      auto ss = lj.find("states");
      if (ss == lj.end() || !ss->is_array() || ss->empty()) throw ParseError("layer '" + layer.name + "' needs \"states\"");
      for (const auto& sj : *ss) {
        if (!sj.is_object()) throw ParseError("a state must be an object");
        AnimatorState s;
        s.name = Text(sj, "name", true);
        s.speed = Number(sj, "speed", 1);
        const std::string clip_name = Text(sj, "clip", false);
        if (!clip_name.empty()) {
          for (const auto& c : inline_clips) {
            // There is no break, so the last of several inline clips with the same name is used.
            // An inline clip also takes precedence over an asset of that name.
            if (c->name() == clip_name) s.clip = c;
          }
          if (!s.clip) s.clip = AnimationClip::Load(clip_name);
          if (!s.clip) throw ParseError("state '" + s.name + "': no clip '" + clip_name + "'");
        }
        if (auto ts = sj.find("transitions"); ts != sj.end()) {
          if (!ts->is_array()) throw ParseError("\"transitions\" must be a list");
          for (const auto& t : *ts) s.transitions.push_back(ParseTransition(t));
        }
        // The hashes are still 0 here, and transition targets are unchecked, so a transition may
        // name a state listed further down. Finish settles both.
        layer.states.push_back(std::move(s));
      }
      if (auto ts = lj.find("anyStateTransitions"); ts != lj.end()) {
        if (!ts->is_array()) throw ParseError("\"anyStateTransitions\" must be a list");
        for (const auto& t : *ts) layer.anyStateTransitions.push_back(ParseTransition(t));
      }
    }
    if (!ctrl->Finish(error)) return nullptr;
    return ctrl;
  } catch (const ParseError& e) {
    // ParseError derives from std::exception, so it must be caught first to keep its message
    // without the "unreadable: " prefix.
    error = e.what();
  } catch (const std::exception& e) {
    error = std::string("unreadable: ") + e.what();
  }
  return nullptr;
}

std::shared_ptr<AnimatorController> AnimatorController::FromText(std::string_view text, std::string_view label) {
  // With exceptions turned off, bad text yields a discarded value instead of a throw.
  auto j = json::parse(text.begin(), text.end(), nullptr, false);
  std::string error;
  std::shared_ptr<AnimatorController> ctrl;
  if (j.is_discarded()) error = "not valid JSON";
  else ctrl = FromJson(j, label, error);
  if (!ctrl) LogError("Animator controller '" + std::string(label) + "': " + error);
  return ctrl;
}

// Each successful call builds a separate controller; the asset name serves as label in error
// messages and as the fallback controller name.
std::shared_ptr<AnimatorController> AnimatorController::Load(std::string_view asset_name) {
  auto text = Assets::LoadText(asset_name);
  if (!text) return nullptr;  // the asset loader has logged it
  return FromText(*text, asset_name);
}

}  // namespace engine
