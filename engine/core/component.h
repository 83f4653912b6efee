#pragma once
// Components and behaviours. A Behaviour gets the lifecycle hooks:
//   Awake and OnEnable when its object is created active (or first activated),
//   Start before its first Update, Update / LateUpdate / FixedUpdate every frame,
//   OnDisable when it or its object stops being active, OnDestroy when destroyed.
// A fault (exception) thrown from a hook is logged and the frame goes on.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;
class CloneMap;

class Component : public Object {
 public:
  Component() = default;
  Component(const Component& other) : Object(other) {}
  ~Component() override = default;

  GameObject& gameObject() const { return *game_object_; }
  Transform& transform() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool include_inactive = false) const;
  template <class T> T* GetComponentInParent() const;

  // Copying for Instantiate of a live object. Components that can be copied say so with
  // ENGINE_CLONEABLE(Type); after a whole tree is copied, RemapReferences lets a copy point
  // its Refs at the copies of objects inside the copied tree.
  virtual std::unique_ptr<Component> CloneComponent() const { return nullptr; }
  virtual void RemapReferences(const CloneMap&) {}

  // The type name used in log lines.
  virtual const char* TypeName() const { return "Component"; }
  // This component as a Behaviour, or null; cheaper than a dynamic_cast on the hot paths
  // of activation and destruction.
  virtual Behaviour* AsBehaviour() { return nullptr; }

 private:
  friend class GameObject;
  friend class Behaviour;
  GameObject* game_object_ = nullptr;
};

#define ENGINE_CLONEABLE(Type)                                              \
  std::unique_ptr<::engine::Component> CloneComponent() const override {    \
    return std::make_unique<Type>(*this);                                   \
  }                                                                         \
  const char* TypeName() const override { return #Type; }

#define ENGINE_TYPE_NAME(Type) \
  const char* TypeName() const override { return #Type; }

class Behaviour : public Component {
 public:
  Behaviour() = default;
  // A copy starts its own lifecycle (it has not woken or started).
  Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}
  ~Behaviour() override;

  Behaviour* AsBehaviour() final { return this; }
  bool enabled() const { return enabled_; }
  void enabled(bool value);
  bool isActiveAndEnabled() const;

  // `name`, when given, is shown in the routine's logged faults.
  Coroutine StartCoroutine(Routine routine, std::string name = {});
  void StopCoroutine(Coroutine c);
  void StopAllCoroutines();

  // Convenience wrappers.
  void Invoke(std::function<void()> fn, float delay);

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The defaults mark themselves as such when first called, so the frame loop stops calling
  // a hook that a behaviour does not have (most behaviours have one of the three, or none).
  virtual void Update() { default_hooks_ |= kDefaultUpdate; }
  virtual void LateUpdate() { default_hooks_ |= kDefaultLateUpdate; }
  virtual void FixedUpdate() { default_hooks_ |= kDefaultFixedUpdate; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) { default_hooks_ |= kDefaultCollisionStay; }
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) { default_hooks_ |= kDefaultTriggerStay; }
  virtual void OnTriggerExit(Collider&) {}

  // Lifecycle bookkeeping, for the App.
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }
  bool enable_called() const { return enable_called_; }
  // The stay hooks mark themselves too: a pair that stays touching calls them every step.
  bool defaultTriggerStay() const { return (default_hooks_ & kDefaultTriggerStay) != 0; }
  bool defaultCollisionStay() const { return (default_hooks_ & kDefaultCollisionStay) != 0; }

 private:
  friend class App;
  friend class GameObject;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enable_called_ = false;  // OnEnable ran and OnDisable has not
  bool destroying_ = false;
  bool registered_ = false;
  std::size_t order_ = 0;       // creation order, for Update
  static constexpr unsigned kDefaultUpdate = 1, kDefaultLateUpdate = 2, kDefaultFixedUpdate = 4;
  static constexpr unsigned kDefaultTriggerStay = 8, kDefaultCollisionStay = 16;
  // The bits above by the App's hook lists' index: Update, LateUpdate, FixedUpdate.
  static constexpr unsigned kDefaultOf[3] = {kDefaultUpdate, kDefaultLateUpdate, kDefaultFixedUpdate};
  unsigned default_hooks_ = 0;  // hooks found to be the empty defaults
  std::size_t place_ = kNoPlace;  // in the App's list of behaviours
  static constexpr std::size_t kNoPlace = static_cast<std::size_t>(-1);
};

// Maps objects of an original tree onto their copies (see Component::RemapReferences).
class CloneMap {
 public:
  void Add(const Object* original, Object* copy) { pairs_.push_back({original, copy}); }
  Object* Find(const Object* original) const {
    for (const auto& p : pairs_) {
      if (p.first == original) return p.second;
    }
    return nullptr;
  }
  template <class T>
  void Remap(Ref<T>& ref) const {
    if (T* p = ref.get()) {
      if (Object* c = Find(p)) ref = Ref<T>(static_cast<T*>(c));
    }
  }

 private:
  std::vector<std::pair<const Object*, Object*>> pairs_;
};

}  // namespace engine

#include "engine/core/game_object.h"  // the templates of Component are defined there
