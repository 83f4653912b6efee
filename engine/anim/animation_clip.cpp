/*
 * Builds clips from code or JSON and writes their values onto an object and its children. Load
 * reads the asset, FromJson checks it and passes each curve to SetCurve, which turns the property
 * name into a kind and an axis once, so that sampling compares no property names for transforms.
 * SampleAnimation then evaluates the curves at a time the animator has already put through
 * WrapTime. Active flags and registered properties are applied as their curves are reached,
 * transform channels together at the end. Events are only stored in time order here; the animator
 * fires them.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/anim/animated_properties.h"
#include "engine/assets/text_assets.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {

AnimationClip::AnimationClip(std::string name) : name_(std::move(name)) {}

float AnimationClip::length() const {
  // Negative means that no length was given. A given length wins even when it is 0 or shorter than
  // the last key.
  if (length_ >= 0) return length_;
  float len = 0;
  for (const auto& c : curves_) len = std::max(len, c.curve.length());
  for (const auto& e : events_) len = std::max(len, e.time);
  return len;
}

// Types other than Transform and GameObject are accepted unchecked and keep Kind::Registered,
// since their property may be registered later; SampleAnimation reports the ones it cannot bind.
bool AnimationClip::SetCurve(std::string path, std::string type, std::string property,
                             AnimationCurve curve) {
  CurveBinding b;
  // Matches the prefix, a dot and one letter from x to z. "localScale.y" is 10 + 2 characters long
  // and gives axis 1.
  auto axis_of = [](std::string_view p, std::string_view prefix, int& axis) {
    if (p.size() != prefix.size() + 2 || p.substr(0, prefix.size()) != prefix || p[prefix.size()] != '.') return false;
    const char c = p.back();
    if (c < 'x' || c > 'z') return false;
    axis = c - 'x';
    return true;
  };
  if (type.empty() || type == "Transform") {
    if (axis_of(property, "localPosition", b.axis)) b.kind = CurveBinding::Kind::Position;
    else if (axis_of(property, "localEulerAngles", b.axis)) b.kind = CurveBinding::Kind::Euler;
    else if (axis_of(property, "localScale", b.axis)) b.kind = CurveBinding::Kind::Scale;
    else if (type.empty() && property == "active") b.kind = CurveBinding::Kind::Active;
    else {
      LogError("Animation clip '" + name_ + "': unknown property '" + property + "'" +
               (type.empty() ? std::string(" (give its component type)") : " of Transform"));
      return false;
    }
    // Runs after the match because the kind decides which type name the stored binding gets.
    if (type.empty()) type = b.kind == CurveBinding::Kind::Active ? "GameObject" : "Transform";
  } else if (type == "GameObject") {
    if (property != "active") {
      LogError("Animation clip '" + name_ + "': unknown property '" + property + "' of GameObject");
      return false;
    }
    b.kind = CurveBinding::Kind::Active;
  }
  const auto known = std::find(paths_.begin(), paths_.end(), path);
  // For a new path this is the old size of paths_, which becomes its index once the next line
  // appends it.
  b.target = static_cast<int>(known - paths_.begin());
  if (known == paths_.end()) paths_.push_back(path);
  b.path = std::move(path);
  b.type = std::move(type);
  b.property = std::move(property);
  b.curve = std::move(curve);
  curves_.push_back(std::move(b));
  // warned_ and setters_ are indexed like curves_, so the three must grow together.
  warned_.push_back(false);
  setters_.push_back(nullptr);
  return true;
}

void AnimationClip::AddEvent(AnimationEvent e) {
  // Inserts after events of the same time, so these keep the order in which they were added.
  auto it = std::upper_bound(events_.begin(), events_.end(), e.time,
                             [](float t, const AnimationEvent& x) { return t < x.time; });
  events_.insert(it, std::move(e));
}

float AnimationClip::WrapTime(float t) const {
  const float len = length();
  // Leaves before fmod would divide by zero; a clip without length is always shown at time 0.
  if (!(len > 0)) return 0;
  if (wrap_ == WrapMode::Loop) {
    // fmod keeps the sign of t, hence the shift below. With a length of 2, t = 5 gives 1 and t =
    // -0.5 gives 1.5, while t = 2 is already back at 0.
    float w = std::fmod(t, len);
    if (w < 0) w += len;
    return w;
  }
  // Once and Clamp behave alike here: both hold the last pose after the end.
  return std::clamp(t, 0.0f, len);
}

namespace {

// A few of T on the stack, more on the heap: a sample runs for every animator every frame,
// and most clips key a handful of parts.
template <class T, std::size_t N>
class SmallList {
 public:
  explicit SmallList(std::size_t n) : n_(n) {
    // The heap part stays empty up to N entries, and operator[] repeats this same test to choose
    // the storage.
    if (n > N) heap_.resize(n);
  }
  T& operator[](std::size_t i) { return n_ > N ? heap_[i] : local_[i]; }
  std::size_t size() const { return n_; }

 private:
  std::size_t n_;
  T local_[N] = {};
  std::vector<T> heap_;
};

}  // namespace

// Although const, this updates warned_ and setters_. They belong to the clip and not to the
// animated object, so a curve is reported once for all the objects that share the clip.
void AnimationClip::SampleAnimation(GameObject& root, float time) const {
  // The clip's header spells this function type out instead of including the property table, so a
  // change to Setter must fail here rather than leave setters_ with another type.
  static_assert(std::is_same_v<std::function<bool(GameObject&, float)>, AnimatedProperties::Setter>);
  // Transform channels are gathered per object first, so a clip keying only the z angle
  // writes one rotation and leaves the other axes as they are. One entry per distinct path.
  struct Pending {
    Transform* t = nullptr;
    bool found = false;
    bool any = false;
    // Both arrays are indexed [channel][axis]: channel 0 is position, 1 Euler angles, 2 scale.
    float v[3][3] = {};
    bool set[3][3] = {};
  };
  constexpr std::size_t kOnStack = 16;
  SmallList<Pending, kOnStack> pending(paths_.size());
  for (std::size_t i = 0; i < curves_.size(); ++i) {
    const CurveBinding& b = curves_[i];
    Pending& p = pending[static_cast<std::size_t>(b.target)];
    if (!p.found) {
      // Set even when the search finds nothing, so further curves of a missing child do not search
      // again in this sample.
      p.found = true;
      p.t = b.path.empty() ? &root.transform() : root.transform().Find(b.path);
    }
    Transform* target = p.t;
    if (target == nullptr) {
      if (!warned_[i]) {
        warned_[i] = true;
        LogWarning("Animation clip '" + name_ + "': no child '" + b.path + "' under '" + root.name() + "'");
      }
      continue;
    }
    const float value = b.curve.Evaluate(time);
    switch (b.kind) {
      case CurveBinding::Kind::Position:
      case CurveBinding::Kind::Euler:
      case CurveBinding::Kind::Scale: {
        p.any = true;
        const int channel = b.kind == CurveBinding::Kind::Position ? 0 : b.kind == CurveBinding::Kind::Euler ? 1 : 2;
        p.v[channel][b.axis] = value;
        p.set[channel][b.axis] = true;
        break;
      }
      case CurveBinding::Kind::Active: {
        const bool on = value >= 0.5f;
        // Calls SetActive only on a change, not on each sample.
        if (target->gameObject().activeSelf() != on) target->gameObject().SetActive(on);
        break;
      }
      case CurveBinding::Kind::Registered: {
        const AnimatedProperties::Setter* set = setters_[i];
        // A failed lookup leaves nullptr in the cache and is tried again on the next sample, so a
        // property registered later still binds.
        if (set == nullptr) set = setters_[i] = AnimatedProperties::FindSetter(b.type, b.property);
        // The setter itself returns false when the object lacks the component, which ends in the
        // same warning as an unregistered property.
        if (set == nullptr || !(*set)(target->gameObject(), value)) {
          if (!warned_[i]) {
            warned_[i] = true;
            LogWarning("Animation clip '" + name_ + "': '" + target->gameObject().name() + "' has no " +
                       b.type + " with an animatable '" + b.property + "'");
          }
        }
        break;
      }
    }
  }
  for (std::size_t k = 0; k < pending.size(); ++k) {
    Pending& p = pending[k];
    // any is set only after the target was found, so p.t is not null past this line.
    if (!p.any) continue;
    auto merge = [&p](int channel, Vector3 current) {
      float* c[3] = {&current.x, &current.y, &current.z};
      for (int a = 0; a < 3; ++a) {
        // Replaces just the keyed axes: with only z keyed to 90, a current (10, 20, 30) becomes
        // (10, 20, 90).
        if (p.set[channel][a]) *c[a] = p.v[channel][a];
      }
      return current;
    };
    if (p.set[0][0] || p.set[0][1] || p.set[0][2]) p.t->localPosition(merge(0, p.t->localPosition()));
    if (p.set[1][0] || p.set[1][1] || p.set[1][2]) {
      // With all three angles keyed, each one is overwritten, so the current rotation need not be
      // read back as angles.
      const bool all = p.set[1][0] && p.set[1][1] && p.set[1][2];
      p.t->localEulerAngles(merge(1, all ? Vector3{} : p.t->localEulerAngles()));
    }
    if (p.set[2][0] || p.set[2][1] || p.set[2][2]) p.t->localScale(merge(2, p.t->localScale()));
  }
}

namespace {

// A missing or null value gives the fallback without an error. On success error is left as it was,
// so callers test it afterwards.
float NumberOr(const nlohmann::json& j, const char* key, float fallback, std::string& error) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  if (!it->is_number() || !std::isfinite(it->get<double>())) {
    error = std::string("\"") + key + "\" must be a number";
    return fallback;
  }
  return it->get<float>();
}

}  // namespace

// error must be empty on entry, because the checks after NumberOr take any text in it as a
// failure. A clip that fails part way is dropped whole.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, std::string& error) {
  if (!j.is_object()) {
    error = "a clip must be an object";
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>(j.value("name", std::string()));
  if (auto it = j.find("length"); it != j.end()) {
    const float len = NumberOr(j, "length", -1, error);
    if (!error.empty()) return nullptr;
    // An explicit null also ends here, since NumberOr then returns the fallback of -1.
    if (len < 0) {
      error = "\"length\" must not be negative";
      return nullptr;
    }
    clip->length(len);
  }
  if (auto it = j.find("wrap"); it != j.end()) {
    const std::string w = it->is_string() ? it->get<std::string>() : "";
    if (w == "once") clip->wrapMode(WrapMode::Once);
    else if (w == "loop") clip->wrapMode(WrapMode::Loop);
    else if (w == "clamp") clip->wrapMode(WrapMode::Clamp);
    else {
      error = "unknown wrap mode";
      return nullptr;
    }
  }
  if (auto it = j.find("curves"); it != j.end()) {
    if (!it->is_array()) {
      error = "\"curves\" must be a list";
      return nullptr;
    }
    for (const auto& c : *it) {
      if (!c.is_object() || !c.contains("property") || !c["property"].is_string()) {
        error = "a curve needs a \"property\"";
        return nullptr;
      }
      const auto keys = c.find("keys");
      if (keys == c.end() || !keys->is_array() || keys->empty()) {
        error = "a curve needs \"keys\"";
        return nullptr;
      }
      AnimationCurve curve;
      for (const auto& k : *keys) {
        if (!k.is_array() || k.size() < 2 || k.size() > 3 || !k[0].is_number() || !k[1].is_number()) {
          error = "a key is [time, value] or [time, value, \"ease\"]";
          return nullptr;
        }
        Ease ease = Ease::Linear;
        // A key of two elements skips the ease check and stays linear.
        if (k.size() == 3 && (!k[2].is_string() || !ParseEase(k[2].get<std::string>(), ease))) {
          error = "unknown ease";
          return nullptr;
        }
        const float t = k[0].get<float>();
        const float v = k[1].get<float>();
        if (!std::isfinite(t) || !std::isfinite(v) || t < 0) {
          error = "a key's time and value must be finite and its time not negative";
          return nullptr;
        }
        // AddKey sorts as it inserts, so the file may list keys in any order.
        curve.AddKey(t, v, ease);
      }
      const std::string path = c.value("path", std::string());
      const std::string type = c.contains("type") && c["type"].is_string() ? c["type"].get<std::string>() : "";
      if (!clip->SetCurve(path, type, c["property"].get<std::string>(), std::move(curve))) {
        error = "unknown property '" + c["property"].get<std::string>() + "'";
        return nullptr;
      }
    }
  }
  if (auto it = j.find("events"); it != j.end()) {
    if (!it->is_array()) {
      error = "\"events\" must be a list";
      return nullptr;
    }
    for (const auto& e : *it) {
      if (!e.is_object() || !e.contains("function") || !e["function"].is_string() ||
          e["function"].get<std::string>().empty()) {
        error = "an event needs a \"function\"";
        return nullptr;
      }
      AnimationEvent ev;
      ev.functionName = e["function"].get<std::string>();
      // The three numbers share one error check below; if several are bad, the message names the
      // last.
      ev.time = NumberOr(e, "time", 0, error);
      ev.floatParameter = NumberOr(e, "float", 0, error);
      ev.intParameter = static_cast<int>(NumberOr(e, "int", 0, error));
      if (!error.empty()) return nullptr;
      if (ev.time < 0) {
        error = "an event's time must not be negative";
        return nullptr;
      }
      // A "string" of another type is ignored and not treated as an error.
      if (auto s = e.find("string"); s != e.end() && s->is_string()) ev.stringParameter = s->get<std::string>();
      clip->AddEvent(std::move(ev));
    }
  }
  return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::Load(std::string_view asset_name) {
  auto text = Assets::LoadText(asset_name);
  if (!text) return nullptr;  // the asset loader has logged it
  // With exceptions turned off, bad JSON comes back as a discarded value, which is tested below.
  auto j = nlohmann::json::parse(*text, nullptr, false);
  std::string error;
  std::shared_ptr<AnimationClip> clip;
  if (j.is_discarded()) error = "not valid JSON";
  else clip = FromJson(j, error);
  if (!clip) {
    LogError("Animation clip '" + std::string(asset_name) + "': " + error);
    return nullptr;
  }
  // Gives an unnamed clip its asset name, so that later log messages can identify it.
  if (clip->name().empty()) clip->name_ = std::string(asset_name);
  return clip;
}

}  // namespace engine
