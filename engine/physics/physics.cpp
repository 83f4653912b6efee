#include "engine/physics/physics.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

PhysicsSystem* Sys() {
  PhysicsSystem* s = PhysicsSystem::Get();
  if (s == nullptr) LogError("Physics: no App is running");
  return s;
}

}  // namespace

Collider* RaycastHit::collider() const { return collider_.get(); }

Transform* RaycastHit::transform() const {
  Collider* c = collider_.get();
  return c == nullptr ? nullptr : &c->transform();
}

Rigidbody* RaycastHit::rigidbody() const {
  Collider* c = collider_.get();
  return c == nullptr ? nullptr : c->attachedRigidbody();
}

Vector3 Physics::gravity() {
  PhysicsSystem* s = Sys();
  return s == nullptr ? Vector3{0, -9.81f, 0} : s->gravity();
}

void Physics::gravity(Vector3 value) {
  if (PhysicsSystem* s = Sys()) s->gravity(value);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (PhysicsSystem* s = Sys()) s->IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  PhysicsSystem* s = Sys();
  return s != nullptr && s->GetIgnoreLayerCollision(layer1, layer2);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                      int layerMask) {
  PhysicsSystem* s = Sys();
  return s != nullptr && s->Cast(origin, direction, 0.0f, maxDistance, layerMask, &hitInfo);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask) {
  PhysicsSystem* s = Sys();
  return s != nullptr && s->Cast(origin, direction, 0.0f, maxDistance, layerMask, nullptr);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance, int layerMask) {
  return Raycast(ray.origin, ray.direction, hitInfo, maxDistance, layerMask);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hitInfo,
                         float maxDistance, int layerMask) {
  PhysicsSystem* s = Sys();
  return s != nullptr && s->Cast(origin, direction, radius, maxDistance, layerMask, &hitInfo);
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hitInfo, float maxDistance,
                         int layerMask) {
  return SphereCast(ray.origin, radius, ray.direction, hitInfo, maxDistance, layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 position, float radius, int layerMask) {
  PhysicsSystem* s = Sys();
  return s == nullptr ? std::vector<Collider*>{} : s->Overlap(position, radius, layerMask);
}

void Physics::SyncTransforms() {
  if (PhysicsSystem* s = Sys()) s->SyncTransforms();
}

}  // namespace engine
