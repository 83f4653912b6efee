#pragma once
// Named events that clips call on the behaviours of the animated object. A behaviour that
// wants them derives from AnimationEventReceiver as well and registers its member functions
// by name, typically in its constructor:
//
//   class AnimetionActive final : public engine::Behaviour, public engine::AnimationEventReceiver {
//    public:
//     AnimetionActive() { OnAnimationEvent("SetActiveOn", &AnimetionActive::SetActiveOn); }
//     void SetActiveOn();
//   };
//
// Handlers are member pointers rather than lambdas holding `this`, so a copied behaviour
// (Instantiate) calls its own members, not the original's.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct AnimationEvent {
  float time = 0;  // seconds into the clip
  std::string functionName;
  std::string stringParameter;
  float floatParameter = 0;
  int intParameter = 0;
};

class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;

  // Runs every handler registered under the event's name; false when there is none.
  bool ReceiveAnimationEvent(const AnimationEvent& e) {
    bool any = false;
    for (const auto& h : handlers_) {
      if (h.name == e.functionName) {
        h.call(*this, e);
        any = true;
      }
    }
    return any;
  }

 protected:
  template <class T>
  void OnAnimationEvent(std::string name, void (T::*method)()) {
    handlers_.push_back({std::move(name), [method](AnimationEventReceiver& self, const AnimationEvent&) {
                           if (auto* t = dynamic_cast<T*>(&self)) (t->*method)();
                         }});
  }
  template <class T>
  void OnAnimationEvent(std::string name, void (T::*method)(const AnimationEvent&)) {
    handlers_.push_back({std::move(name), [method](AnimationEventReceiver& self, const AnimationEvent& e) {
                           if (auto* t = dynamic_cast<T*>(&self)) (t->*method)(e);
                         }});
  }

 private:
  struct Handler {
    std::string name;
    std::function<void(AnimationEventReceiver&, const AnimationEvent&)> call;
  };
  std::vector<Handler> handlers_;
};

}  // namespace engine
