#pragma once
// A rigid body on the board plane. The simulation is 2D (x, y); z is kept in the transform
// but ignored. Colliders on this object and on its children (down to the next body) are the
// body's shapes.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

class b2Body;
class b2Joint;

namespace engine {

class Collider;
class PhysicsSystem;

enum class ForceMode {
  Force,           // applied over the next fixed step: velocity += force / mass * dt
  Impulse,         // velocity += impulse / mass, at once
  VelocityChange,  // velocity += value, whatever the mass
};

// Bit flags. On the plane only FreezePositionX/Y and FreezeRotationZ change anything.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

class Rigidbody final : public Behaviour {
 public:
  Rigidbody() = default;
  // A copy takes the settings, not the simulation state.
  Rigidbody(const Rigidbody& other);
  ~Rigidbody() override;
  ENGINE_CLONEABLE(Rigidbody)

  bool isKinematic() const { return is_kinematic_; }
  void isKinematic(bool value);
  bool useGravity() const { return use_gravity_; }
  void useGravity(bool value);
  float mass() const { return mass_; }
  void mass(float value);
  float drag() const { return drag_; }
  void drag(float value);
  float angularDrag() const { return angular_drag_; }
  void angularDrag(float value);
  RigidbodyConstraints constraints() const { return constraints_; }
  void constraints(RigidbodyConstraints value);

  // Units per second on the plane (z always 0).
  Vector3 velocity() const;
  void velocity(Vector3 value);
  // Radians per second; only z (the spin on the plane) is simulated.
  Vector3 angularVelocity() const;
  void angularVelocity(Vector3 value);

  // Forces and impulses take effect in the next fixed step.
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  // The force is given in the body's own frame (its transform's rotation).
  void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
  // Only z (torque about the board normal) matters.
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsSystem;
  void MarkSettingsDirty() { settings_dirty_ = true; }

  bool is_kinematic_ = false;
  bool use_gravity_ = true;
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angular_drag_ = 0.05f;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;

  // Velocity wanted before the body exists (or written while it does).
  Vector2 velocity_{};
  float angular_velocity_ = 0;

  // Pending forces for the next step, by kind.
  Vector2 force_{};
  float torque_ = 0;
  Vector2 impulse_{};
  float angular_impulse_ = 0;
  Vector2 velocity_change_{};
  float angular_velocity_change_ = 0;

  // Simulation state, owned by the PhysicsSystem.
  PhysicsSystem* system_ = nullptr;
  std::size_t index_ = 0;
  b2Body* body_ = nullptr;
  b2Joint* joint_ = nullptr;
  std::uint64_t signature_ = 0;
  std::uint64_t world_stamp_ = 0;  // the transform's world stamp when signature_ was taken
  Vector2 frozen_anchor_{};
  bool settings_dirty_ = true;
  bool mass_dirty_ = true;
  bool shapes_dirty_ = false;
};

}  // namespace engine
