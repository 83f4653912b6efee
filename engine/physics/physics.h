#pragma once
// Project-wide physics settings and the scene queries.
//
// Layers 0-31 collide with each other unless a pair is ignored; the matrix is project data
// set at start-up. Casts run on the board plane: the z parts of origins and directions are
// only carried into the results. A cast skips colliders it starts inside, colliders whose
// layer is not in the mask, and colliders that are disabled or on inactive objects. Casts
// see transforms moved since the last fixed step.

#include <limits>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/raycast_hit.h"
#include "engine/render/ray.h"

namespace engine {

class Collider;

class Physics final {
 public:
  Physics() = delete;

  static constexpr int AllLayers = ~0;
  static constexpr int IgnoreRaycastLayer = 1 << 2;
  static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  static Vector3 gravity();
  static void gravity(Vector3 value);

  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);

  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo,
                      float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers);
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                      int layerMask = DefaultRaycastLayers);
  static bool Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance = kInfinity,
                      int layerMask = DefaultRaycastLayers);

  static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hitInfo,
                         float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers);
  static bool SphereCast(const Ray& ray, float radius, RaycastHit& hitInfo,
                         float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers);

  // Colliders touching or inside the sphere, in creation order.
  static std::vector<Collider*> OverlapSphere(Vector3 position, float radius,
                                              int layerMask = AllLayers);

  // Pushes moved transforms to the simulation now (casts do this themselves).
  static void SyncTransforms();
};

}  // namespace engine
