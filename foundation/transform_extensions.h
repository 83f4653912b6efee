#pragma once
// Transform shortcuts: set or add to one axis or all three of a transform's position,
// scale or Euler angles, and the 2D look-at of the play scene's aim.

#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace Ovrix {

class TransformExtensions final {
 public:
  TransformExtensions() = delete;

  static void SetPosition(engine::Transform& t, float x, float y, float z);
  static void SetPositionX(engine::Transform& t, float x);
  static void SetPositionY(engine::Transform& t, float y);
  static void SetPositionZ(engine::Transform& t, float z);
  static void AddPosition(engine::Transform& t, float x, float y, float z);
  static void AddPositionX(engine::Transform& t, float x);
  static void AddPositionY(engine::Transform& t, float y);
  static void AddPositionZ(engine::Transform& t, float z);
  static void SetLocalPosition(engine::Transform& t, float x, float y, float z);
  static void SetLocalPositionX(engine::Transform& t, float x);
  static void SetLocalPositionY(engine::Transform& t, float y);
  static void SetLocalPositionZ(engine::Transform& t, float z);
  static void AddLocalPosition(engine::Transform& t, float x, float y, float z);
  static void AddLocalPositionX(engine::Transform& t, float x);
  static void AddLocalPositionY(engine::Transform& t, float y);
  static void AddLocalPositionZ(engine::Transform& t, float z);
  static void SetLocalScale(engine::Transform& t, float x, float y, float z);
  static void SetLocalScaleX(engine::Transform& t, float x);
  static void SetLocalScaleY(engine::Transform& t, float y);
  static void SetLocalScaleZ(engine::Transform& t, float z);
  static void AddLocalScale(engine::Transform& t, float x, float y, float z);
  static void AddLocalScaleX(engine::Transform& t, float x);
  static void AddLocalScaleY(engine::Transform& t, float y);
  static void AddLocalScaleZ(engine::Transform& t, float z);
  static void SetEulerAngles(engine::Transform& t, float x, float y, float z);
  static void SetEulerAnglesX(engine::Transform& t, float x);
  static void SetEulerAnglesY(engine::Transform& t, float y);
  static void SetEulerAnglesZ(engine::Transform& t, float z);
  static void AddEulerAngles(engine::Transform& t, float x, float y, float z);
  static void AddEulerAnglesX(engine::Transform& t, float x);
  static void AddEulerAnglesY(engine::Transform& t, float y);
  static void AddEulerAnglesZ(engine::Transform& t, float z);
  static void SetLocalEulerAngles(engine::Transform& t, float x, float y, float z);
  static void SetLocalEulerAnglesX(engine::Transform& t, float x);
  static void SetLocalEulerAnglesY(engine::Transform& t, float y);
  static void SetLocalEulerAnglesZ(engine::Transform& t, float z);
  static void AddLocalEulerAngles(engine::Transform& t, float x, float y, float z);
  static void AddLocalEulerAnglesX(engine::Transform& t, float x);
  static void AddLocalEulerAnglesY(engine::Transform& t, float y);
  static void AddLocalEulerAnglesZ(engine::Transform& t, float z);

 private:
  static engine::Vector3 vector3;
};

}  // namespace Ovrix

// The 2D aim: turns an object about the z axis so that its forward direction points at a
// target.
class TransformExtensions final {
 public:
  TransformExtensions() = delete;
  static void LookAt2D(engine::Transform& self, engine::Vector3 target, engine::Vector2 forward);
  static void LookAt2D(engine::Transform& self, const engine::Transform& target, engine::Vector2 forward);
  // 90 when forward is exactly up, else 0.
  static float GetForwardDiffPoint(engine::Vector2 forward);
};
