#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

// The result of a cast. The collider is held by a Ref, so a stored hit reads as null once
// the collider is destroyed.
struct RaycastHit {
 public:
  Vector3 point() const { return point_; }
  Vector3 normal() const { return normal_; }
  // How far the cast travelled (the centre of a sphere cast) before the hit.
  float distance() const { return distance_; }
  Collider* collider() const;
  // The transform of the collider that was hit (not its body's).
  Transform* transform() const;
  Rigidbody* rigidbody() const;

 private:
  friend class PhysicsSystem;
  Vector3 point_{};
  Vector3 normal_{};
  float distance_ = 0;
  Ref<Collider> collider_;
};

}  // namespace engine
