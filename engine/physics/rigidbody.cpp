/*
 * Holds a body's settings, velocities and pending forces on the component side, and passes them to
 * Box2D through the physics system it registers with while enabled. Setters store the value and
 * raise a dirty flag instead of touching the Box2D body; velocities are the exception and also go
 * straight to a dynamic body. Forces and torques only add up in fields here. Motion is planar: x
 * and y count for linear values, z for angular ones.
 */
#include "engine/physics/rigidbody.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_system.h"

namespace engine {
namespace {

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Tests for finiteness first because NaN compares false with everything and would slip past the
// minimum. With a minimum of 0, a drag of 0 passes and -0.5 is logged and refused, so the caller
// keeps its old value.
bool CheckedValue(float value, float minimum, const char* what) {
  if (!std::isfinite(value) || value < minimum) {
    LogError(std::string("Rigidbody: ignored an invalid ") + what + " " + std::to_string(value));
    return false;
  }
  return true;
}

}  // namespace

// Takes over the settings alone; velocities, pending forces and the link to the system and its
// body are not copied from the source.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Behaviour(other),
      is_kinematic_(other.is_kinematic_),
      use_gravity_(other.use_gravity_),
      mass_(other.mass_),
      drag_(other.drag_),
      angular_drag_(other.angular_drag_),
      constraints_(other.constraints_) {}

Rigidbody::~Rigidbody() {
  // The system keeps raw pointers to its bodies, so a destroyed one must not stay in its list.
  if (system_ != nullptr) system_->Unregister(this);
}

void Rigidbody::OnEnable() {
  if (PhysicsSystem* s = PhysicsSystem::Get()) s->Register(this);
}

void Rigidbody::OnDisable() {
  if (system_ != nullptr) system_->Unregister(this);
}

void Rigidbody::isKinematic(bool value) {
  if (is_kinematic_ == value) return;
  is_kinematic_ = value;
  MarkSettingsDirty();
}

void Rigidbody::useGravity(bool value) {
  if (use_gravity_ == value) return;
  use_gravity_ = value;
  MarkSettingsDirty();
}

void Rigidbody::mass(float value) {
  // A body without mass would make the solver divide by zero.
  if (!CheckedValue(value, 1e-7f, "mass") || value == 0.0f) return;
  mass_ = value;
  mass_dirty_ = true;
}

void Rigidbody::drag(float value) {
  if (!CheckedValue(value, 0.0f, "drag")) return;
  drag_ = value;
  MarkSettingsDirty();
}

void Rigidbody::angularDrag(float value) {
  if (!CheckedValue(value, 0.0f, "angular drag")) return;
  angular_drag_ = value;
  MarkSettingsDirty();
}

void Rigidbody::constraints(RigidbodyConstraints value) {
  if (constraints_ == value) return;
  constraints_ = value;
  MarkSettingsDirty();
}

// A dynamic body's velocity is changed by the solver, so Box2D's value wins over the stored one.
Vector3 Rigidbody::velocity() const {
  if (body_ != nullptr && body_->GetType() == b2_dynamicBody) {
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y, 0};
  }
  return {velocity_.x, velocity_.y, 0};
}

void Rigidbody::velocity(Vector3 value) {
  if (!Finite(value)) {
    LogError("Rigidbody: ignored a velocity that is not a finite number");
    return;
  }
  velocity_ = {value.x, value.y};
  if (body_ != nullptr && body_->GetType() == b2_dynamicBody) {
    body_->SetLinearVelocity({value.x, value.y});
    // Needed for a zero velocity too, which Box2D's setter does not wake a body for.
    body_->SetAwake(true);
  }
}

Vector3 Rigidbody::angularVelocity() const {
  if (body_ != nullptr && body_->GetType() == b2_dynamicBody) return {0, 0, body_->GetAngularVelocity()};
  return {0, 0, angular_velocity_};
}

void Rigidbody::angularVelocity(Vector3 value) {
  if (!Finite(value)) {
    LogError("Rigidbody: ignored an angular velocity that is not a finite number");
    return;
  }
  // In radians per second, as Box2D takes it without conversion.
  angular_velocity_ = value.z;
  if (body_ != nullptr && body_->GetType() == b2_dynamicBody) {
    body_->SetAngularVelocity(value.z);
    body_->SetAwake(true);
  }
}

// Calls add up per mode: Force (1, 0) then (0, 2) leaves (1, 2) pending.
void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  if (!Finite(force)) {
    LogError("Rigidbody: ignored a force that is not a finite number");
    return;
  }
  Vector2 f{force.x, force.y};
  switch (mode) {
    case ForceMode::Force: force_ += f; break;
    case ForceMode::Impulse: impulse_ += f; break;
    case ForceMode::VelocityChange: velocity_change_ += f; break;
  }
}

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) {
  // Uses the rotation at the time of the call; later turns don't redirect the force.
  AddForce(transform().rotation() * force, mode);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  if (!Finite(torque)) {
    LogError("Rigidbody: ignored a torque that is not a finite number");
    return;
  }
  switch (mode) {
    case ForceMode::Force: torque_ += torque.z; break;
    case ForceMode::Impulse: angular_impulse_ += torque.z; break;
    case ForceMode::VelocityChange: angular_velocity_change_ += torque.z; break;
  }
}

}  // namespace engine
