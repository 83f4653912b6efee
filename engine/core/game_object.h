#pragma once
// A GameObject: a name, tag, layer, its own active flag, a Transform and components.
// Objects are owned by the App; code keeps Ref<T> handles to them. Destroy takes effect at
// the end of the frame.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

class Transform;
class App;

class GameObject final : public Object {
 public:
  // Creates an active object in the current scene (under `parent` when given).
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
  // The first active object with that name, or with that path ("Canvas/Dialog").
  static GameObject* Find(std::string_view name);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  ~GameObject() override;

  Transform& transform() const { return *transform_; }
  const std::string& tag() const { return tag_; }
  void tag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void layer(int l) {
    if (l == layer_) return;
    layer_ = l;
    ++layer_changes_;
  }
  // Counts layer changes of every object, so a system can tell that none happened.
  static std::uint64_t layerChanges() { return layer_changes_; }

  // Asks the memory for what a pass over many objects reads of each (its flags, where its
  // transform is) ahead of the pass: one after another those reads stall a frame.
  void Prefetch() const {
    __builtin_prefetch(&active_self_);
    __builtin_prefetch(&transform_);
  }
  bool activeSelf() const { return active_self_; }
  bool activeInHierarchy() const { return active_in_hierarchy_; }
  void SetActive(bool value);

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }

  template <class T> T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* p = dynamic_cast<T*>(c.get()); p != nullptr && !IsDetached(c.get())) return p;
    }
    return nullptr;
  }
  // The first component of type T (in component order) that `pred` accepts; no list is made.
  template <class T, class Pred> T* FindComponent(Pred pred) const {
    for (const auto& c : components_) {
      if (auto* p = dynamic_cast<T*>(c.get()); p != nullptr && !IsDetached(c.get()) && pred(*p)) return p;
    }
    return nullptr;
  }
  template <class T> std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (auto* p = dynamic_cast<T*>(c.get()); p != nullptr && !IsDetached(c.get())) out.push_back(p);
    }
    return out;
  }
  template <class T> T* GetComponentInChildren(bool include_inactive = false) const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool include_inactive = false) const;
  template <class T> T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Changes whenever a component is added or removed, so lookups can be kept until then.
  std::uint64_t componentsVersion() const { return components_version_; }
  // The scene this object belongs to (its root's): the index in the build list, or -1 for
  // objects kept across scene changes.
  int scene() const;
  bool destroyed() const { return destroying_; }

 private:
  friend class App;
  friend class Transform;
  friend class Behaviour;
  friend void DontDestroyOnLoad(GameObject*);
  explicit GameObject(std::string name);
  void Attach(std::unique_ptr<Component> c);
 public:
  // Used by Instantiate: attaches an already-made component copy.
  void AddComponentCopy(std::unique_ptr<Component> c) { Attach(std::move(c)); }

 private:
  bool IsDetached(const Component* c) const;
  void RefreshActive(bool parent_active);
  void MarkActive(bool parent_active);

  std::string tag_ = "Untagged";
  int layer_ = 0;
  static inline std::uint64_t layer_changes_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  bool destroying_ = false;
  bool finalizing_ = false;  // its destruction has begun (hooks running)
  int scene_ = 0;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::uint64_t components_version_ = 0;
  std::vector<const Component*> detached_;  // components whose Destroy is pending
};

// Schedules destruction of an object or component at the end of the frame (or after
// `delay` seconds of scaled time). Destroying a GameObject destroys its children.
void Destroy(Object* object, float delay = 0.0f);
void DestroyImmediate(Object* object);
// Keeps a root object (and its children) across scene changes.
void DontDestroyOnLoad(GameObject* object);
// Copies an object tree (its components must be cloneable). The copy is active and wakes
// like a newly created object.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                        bool world_position_stays = false);
template <class T>
T* Instantiate(const T* original_component, Transform* parent = nullptr) {
  if (original_component == nullptr) return nullptr;
  GameObject* copy = Instantiate(&original_component->gameObject(), parent);
  return copy == nullptr ? nullptr : copy->GetComponent<T>();
}

template <class T> T* FindObjectOfType(bool include_inactive = false);
template <class T> std::vector<T*> FindObjectsOfType(bool include_inactive = false);

}  // namespace engine

#include "engine/core/math.h"

namespace engine {

// Position, rotation (quaternion) and scale of an object, relative to its parent; world
// values are derived by walking the parents, and kept until this transform or one above it
// changes (a still board costs no matrix maths). Children keep their order (draw order in UI).

class Transform : public Component {
 public:
  Transform() = default;
  ~Transform() override;
  ENGINE_TYPE_NAME(Transform)

  Vector3 localPosition() const { return local_position_; }
  void localPosition(Vector3 p) { local_position_ = p; OnChanged(); }
  Quaternion localRotation() const { return local_rotation_; }
  void localRotation(Quaternion q) { local_rotation_ = q.normalized(); OnChanged(); }
  Vector3 localScale() const { return local_scale_; }
  void localScale(Vector3 s) { local_scale_ = s; OnChanged(); }
  Vector3 localEulerAngles() const { return local_rotation_.eulerAngles(); }
  void localEulerAngles(Vector3 e) { localRotation(Quaternion::Euler(e)); }

  // Read every frame for every drawn and checked object: the fresh case stays inline.
  Vector3 position() const {
    RefreshWorld();
    return world_position_;
  }
  void position(Vector3 p);
  Quaternion rotation() const {
    RefreshWorld();
    return world_rotation_;
  }
  void rotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void eulerAngles(Vector3 e) { rotation(Quaternion::Euler(e)); }
  // Product of the scales up the tree (exact without rotated non-uniform scales).
  Vector3 lossyScale() const {
    RefreshWorld();
    return world_scale_;
  }

  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 forward() const { return rotation() * Vector3::forward(); }

  Matrix4x4 localToWorldMatrix() const { RefreshWorld(); return world_matrix_; }
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
  Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
  Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
  Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }

  // Moves by `delta` in world space (or self space).
  void Translate(Vector3 delta, bool self_space = false);
  // Rotates by Euler degrees in self space (or world space).
  void Rotate(Vector3 euler, bool self_space = true);
  void Rotate(Vector3 axis, float degrees, bool self_space = true);

  Transform* parent() const { return parent_; }
  // worldPositionStays keeps the world pose; otherwise the local values are kept.
  // Refuses (and logs) a parent inside this object's own subtree.
  void SetParent(Transform* parent, bool world_position_stays = true);
  Transform& root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  // Finds a child by name, or by a path of names joined with "/".
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& other) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  void DetachChildren();

  // Counts transform changes; lets systems skip work for objects that did not move.
  std::uint64_t version() const { return version_; }
  // Changes (never repeating within a run) whenever the world pose is worked out again,
  // which happens after this transform or one above it changed or was re-parented: a
  // system that keeps the stamp it last saw knows, without walking the parents, that
  // nothing up the tree moved since.
  std::uint64_t worldStamp() const {
    RefreshWorld();
    return world_stamp_;
  }
  // A watched transform counts into watchedMoves() each time its world pose goes stale
  // after having been read: a system that watches its objects' transforms, and reads each
  // pose after it saw the count, knows from an unchanged count that none of them moved.
  void watch() { watched_ = true; }
  // The same as GameObject::Prefetch for what reading the world pose touches.
  void PrefetchWorld() const { __builtin_prefetch(&world_stale_); }
  static std::uint64_t watchedMoves() { return watched_moves_; }

 private:
  friend class GameObject;
  friend class App;
  void OnChanged() {
    ++version_;
    MarkWorldStale();
  }
  // A stale transform's descendants are all stale too (a refresh refreshes the parents
  // first), so marking stops where it meets a stale one.
  void MarkWorldStale() {
    if (world_stale_) return;
    world_stale_ = true;
    if (watched_) ++watched_moves_;
    for (Transform* c : children_) c->MarkWorldStale();
  }
  void RefreshWorld() const {
    if (world_stale_) RecomputeWorld();
  }
  void RecomputeWorld() const;
  Vector3 local_position_{};
  Quaternion local_rotation_{};
  Vector3 local_scale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  std::uint64_t version_ = 0;
  // The world pose as the walks up the parents give it, valid while not stale. What is read
  // most (the flag, the position, the stamp) comes first, to share a cache line.
  mutable bool world_stale_ = true;
  bool watched_ = false;
  static inline std::uint64_t watched_moves_ = 0;
  mutable Vector3 world_position_{};
  mutable std::uint64_t world_stamp_ = 0;
  mutable Quaternion world_rotation_{};
  mutable Vector3 world_scale_{1, 1, 1};
  mutable Matrix4x4 world_matrix_{};
};



template <class T> T* GameObject::GetComponentInChildren(bool include_inactive) const {
  if (include_inactive || active_in_hierarchy_) {
    if (T* p = GetComponent<T>()) return p;
  }
  for (Transform* child : transform_->children()) {
    if (T* p = child->gameObject().GetComponentInChildren<T>(include_inactive)) return p;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool include_inactive) const {
  std::vector<T*> out;
  if (include_inactive || active_in_hierarchy_) {
    for (T* p : GetComponents<T>()) out.push_back(p);
  }
  for (Transform* child : transform_->children()) {
    for (T* p : child->gameObject().GetComponentsInChildren<T>(include_inactive)) out.push_back(p);
  }
  return out;
}

template <class T> T* GameObject::GetComponentInParent() const {
  for (const Transform* t = transform_; t != nullptr; t = t->parent()) {
    if (T* p = t->gameObject().GetComponent<T>()) return p;
  }
  return nullptr;
}

template <class T> T* Component::GetComponent() const { return game_object_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool include_inactive) const {
  return game_object_->GetComponentInChildren<T>(include_inactive);
}
template <class T> T* Component::GetComponentInParent() const {
  return game_object_->GetComponentInParent<T>();
}

namespace detail {
void ForEachGameObject(const std::function<void(GameObject&)>& fn);
}

template <class T> T* FindObjectOfType(bool include_inactive) {
  T* found = nullptr;
  detail::ForEachGameObject([&](GameObject& go) {
    if (found == nullptr && (include_inactive || go.activeInHierarchy())) found = go.GetComponent<T>();
  });
  return found;
}

template <class T> std::vector<T*> FindObjectsOfType(bool include_inactive) {
  std::vector<T*> out;
  detail::ForEachGameObject([&](GameObject& go) {
    if (include_inactive || go.activeInHierarchy()) {
      for (T* p : go.GetComponents<T>()) out.push_back(p);
    }
  });
  return out;
}

}  // namespace engine
