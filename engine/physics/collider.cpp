#include "engine/physics/collider.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

Collider::Collider(const Collider& other) : Behaviour(other), is_trigger_(other.is_trigger_) {}

Collider::~Collider() {
  if (system_ != nullptr) system_->Unregister(this);
}

void Collider::OnEnable() {
  if (PhysicsSystem* s = PhysicsSystem::Get()) s->Register(this);
}

void Collider::OnDisable() {
  if (system_ != nullptr) system_->Unregister(this);
}

void Collider::MarkShapeDirty() {
  shape_dirty_ = true;
  if (system_ != nullptr) system_->ShapeSet();
}

void Collider::isTrigger(bool value) {
  if (is_trigger_ == value) return;
  is_trigger_ = value;
  MarkShapeDirty();
}

Rigidbody* Collider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t != nullptr; t = t->parent()) {
    if (Rigidbody* rb = t->gameObject().FindComponent<Rigidbody>(
            [](const Rigidbody& r) { return r.isActiveAndEnabled(); })) {
      return rb;
    }
  }
  return nullptr;
}

void SphereCollider::radius(float value) {
  if (!std::isfinite(value) || value < 0) {
    LogError("SphereCollider: ignored an invalid radius " + std::to_string(value));
    return;
  }
  radius_ = value;
  MarkShapeDirty();
}

void SphereCollider::center(Vector3 value) {
  if (!Finite(value)) {
    LogError("SphereCollider: ignored a centre that is not a finite number");
    return;
  }
  center_ = value;
  MarkShapeDirty();
}

void BoxCollider::size(Vector3 value) {
  if (!Finite(value)) {
    LogError("BoxCollider: ignored a size that is not a finite number");
    return;
  }
  size_ = value;
  MarkShapeDirty();
}

void BoxCollider::center(Vector3 value) {
  if (!Finite(value)) {
    LogError("BoxCollider: ignored a centre that is not a finite number");
    return;
  }
  center_ = value;
  MarkShapeDirty();
}

}  // namespace engine
