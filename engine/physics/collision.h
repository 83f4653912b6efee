#pragma once
// What a behaviour is told about a contact. The pointers are valid during the hook that
// receives them; keep a Ref<T> to hold on to an object.

#include <vector>

#include "engine/core/math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
  Vector3 point;
  // Points from the other collider towards this one.
  Vector3 normal;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

struct Collision {
 public:
  // The object of the collider that was touched (the struck child itself, not its body).
  GameObject* gameObject() const { return game_object_; }
  Collider* collider() const { return collider_; }
  // The other collider's body, or nullptr when it is static.
  Rigidbody* rigidbody() const { return rigidbody_; }
  Transform* transform() const { return transform_; }
  const std::vector<ContactPoint>& contacts() const { return contacts_; }
  int contactCount() const { return static_cast<int>(contacts_.size()); }
  ContactPoint GetContact(int index) const {
    return index >= 0 && index < contactCount() ? contacts_[static_cast<std::size_t>(index)]
                                                : ContactPoint{};
  }
  // The other body's velocity minus this one's when the contact began (bodies without
  // simulation count as still).
  Vector3 relativeVelocity() const { return relative_velocity_; }

 private:
  friend class PhysicsSystem;
  GameObject* game_object_ = nullptr;
  Collider* collider_ = nullptr;
  Rigidbody* rigidbody_ = nullptr;
  Transform* transform_ = nullptr;
  std::vector<ContactPoint> contacts_;
  Vector3 relative_velocity_{};
};

}  // namespace engine
