#pragma once
// Collision volumes. A collider belongs to the nearest active body on its own object or
// above it; without one it is static. Disabling the collider or deactivating its object
// takes it out of the simulation and the casts until it is enabled again.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

class b2Body;
class b2Fixture;

namespace engine {

class PhysicsSystem;
class Rigidbody;

class Collider : public Behaviour {
 public:
  Collider() = default;
  // A copy takes the settings, not the simulation state.
  Collider(const Collider& other);
  ~Collider() override;

  bool isTrigger() const { return is_trigger_; }
  void isTrigger(bool value);
  // The body this collider is a shape of, or nullptr when it is static.
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  void MarkShapeDirty();

 private:
  friend class PhysicsSystem;

  bool is_trigger_ = false;

  // Simulation state, owned by the PhysicsSystem.
  PhysicsSystem* system_ = nullptr;
  std::size_t index_ = 0;
  Rigidbody* owner_ = nullptr;
  b2Body* static_body_ = nullptr;  // a static collider's own body
  b2Fixture* fixture_ = nullptr;
  std::uint64_t signature_ = 0;
  std::uint64_t world_stamp_ = 0;  // the transform's world stamp when signature_ was taken
  std::uint64_t parents_ = 0;      // the chain of parents up to the owner (or the root) as last seen
  int layer_ = -1;
  bool shape_dirty_ = true;
  bool owner_dirty_ = true;
  bool unusable_ = false;  // its shape could not be built; wait for a change
  // The geometry the fixture was built with, in its body's frame.
  float built_[6] = {0, 0, 0, 0, 0, 0};
  // Who hears a lasting pair's stay on this collider's side, per kind (0 collision,
  // 1 trigger), as the walk over the behaviours of its object and its body's object found
  // it. It holds while neither object's component list changed and the body is the same:
  // the walk could then only drop behaviours whose stay turned out to be the empty default,
  // and calling one of those again does nothing. A list is trusted once two walks in a row
  // gave it (the first call to an empty default marks it, so the second walk is exact).
  struct StayHearers {
    std::uint64_t self_version = 0, body = 0, body_version = 0;
    // Per kind: 0 nothing walked under this key, 1 one walk gave `list`, 2 `list` is trusted.
    unsigned char walks[2] = {0, 0};
    std::vector<Ref<Behaviour>> list[2];
  } stay_hearers_;
};

// A circle on the plane: radius scaled by the larger of the object's x and y scale.
class SphereCollider final : public Collider {
 public:
  SphereCollider() = default;
  SphereCollider(const SphereCollider&) = default;
  ENGINE_CLONEABLE(SphereCollider)

  float radius() const { return radius_; }
  void radius(float value);
  Vector3 center() const { return center_; }
  void center(Vector3 value);

 private:
  float radius_ = 0.5f;
  Vector3 center_{};
};

// A rectangle on the plane: size scaled by the object's x and y scale.
class BoxCollider final : public Collider {
 public:
  BoxCollider() = default;
  BoxCollider(const BoxCollider&) = default;
  ENGINE_CLONEABLE(BoxCollider)

  Vector3 size() const { return size_; }
  void size(Vector3 value);
  Vector3 center() const { return center_; }
  void center(Vector3 value);

 private:
  Vector3 size_{1, 1, 1};
  Vector3 center_{};
};

}  // namespace engine
