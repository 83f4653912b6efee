/*
 * Sets or adds to one component, or all three, of a transform's position, scale or Euler angles,
 * and turns an object in the plane to face a target. The component operations share one pattern:
 * fill the static vector3, change it, and assign it back through the property's setter. Each one
 * overwrites vector3 completely before using it, so nothing carries over between calls, but they
 * share that one vector and must not run on two threads at once. LookAt2D does not use it and
 * works from its own locals.
 */
#include "foundation/transform_extensions.h"

#include <cmath>

namespace Ovrix {

// Every operation composes the new vector here and assigns the property once.
engine::Vector3 TransformExtensions::vector3;

// All three components are replaced, so the old position need not be read.
void TransformExtensions::SetPosition(engine::Transform& t, float x, float y, float z) {
  vector3 = {x, y, z};
  t.position(vector3);
}
// The whole vector is read first so that y and z are written back as they were; the two methods
// below do the same for their own axis.
void TransformExtensions::SetPositionX(engine::Transform& t, float x) {
  vector3 = t.position();
  vector3.x = x;
  t.position(vector3);
}
void TransformExtensions::SetPositionY(engine::Transform& t, float y) {
  vector3 = t.position();
  vector3.y = y;
  t.position(vector3);
}
void TransformExtensions::SetPositionZ(engine::Transform& t, float z) {
  vector3 = t.position();
  vector3.z = z;
  t.position(vector3);
}
// The amounts are added to the position's own axes and are not turned by the object's rotation.
// Negative amounts move it back.
void TransformExtensions::AddPosition(engine::Transform& t, float x, float y, float z) {
  vector3 = t.position();
  vector3 += engine::Vector3(x, y, z);
  t.position(vector3);
}
void TransformExtensions::AddPositionX(engine::Transform& t, float x) {
  vector3 = t.position();
  vector3.x += x;
  t.position(vector3);
}
void TransformExtensions::AddPositionY(engine::Transform& t, float y) {
  vector3 = t.position();
  vector3.y += y;
  t.position(vector3);
}
void TransformExtensions::AddPositionZ(engine::Transform& t, float z) {
  vector3 = t.position();
  vector3.z += z;
  t.position(vector3);
}
// From here on the same operations work on localPosition instead of position.
void TransformExtensions::SetLocalPosition(engine::Transform& t, float x, float y, float z) {
  vector3 = {x, y, z};
  t.localPosition(vector3);
}
void TransformExtensions::SetLocalPositionX(engine::Transform& t, float x) {
  vector3 = t.localPosition();
  vector3.x = x;
  t.localPosition(vector3);
}
void TransformExtensions::SetLocalPositionY(engine::Transform& t, float y) {
  vector3 = t.localPosition();
  vector3.y = y;
  t.localPosition(vector3);
}
void TransformExtensions::SetLocalPositionZ(engine::Transform& t, float z) {
  vector3 = t.localPosition();
  vector3.z = z;
  t.localPosition(vector3);
}
// The offset is added to the local position as it stands, so repeated calls accumulate: adding 2
// to x twice moves it by 4.
void TransformExtensions::AddLocalPosition(engine::Transform& t, float x, float y, float z) {
  vector3 = t.localPosition();
  vector3 += engine::Vector3(x, y, z);
  t.localPosition(vector3);
}
void TransformExtensions::AddLocalPositionX(engine::Transform& t, float x) {
  vector3 = t.localPosition();
  vector3.x += x;
  t.localPosition(vector3);
}
void TransformExtensions::AddLocalPositionY(engine::Transform& t, float y) {
  vector3 = t.localPosition();
  vector3.y += y;
  t.localPosition(vector3);
}
void TransformExtensions::AddLocalPositionZ(engine::Transform& t, float z) {
  vector3 = t.localPosition();
  vector3.z += z;
  t.localPosition(vector3);
}
// Replaces the local scale outright, whatever it was before.
void TransformExtensions::SetLocalScale(engine::Transform& t, float x, float y, float z) {
  vector3 = {x, y, z};
  t.localScale(vector3);
}
void TransformExtensions::SetLocalScaleX(engine::Transform& t, float x) {
  vector3 = t.localScale();
  vector3.x = x;
  t.localScale(vector3);
}
void TransformExtensions::SetLocalScaleY(engine::Transform& t, float y) {
  vector3 = t.localScale();
  vector3.y = y;
  t.localScale(vector3);
}
void TransformExtensions::SetLocalScaleZ(engine::Transform& t, float z) {
  vector3 = t.localScale();
  vector3.z = z;
  t.localScale(vector3);
}
// The amounts are added, not multiplied: a scale of 2 with 0.5 added becomes 2.5, and with -2
// added becomes 0.
void TransformExtensions::AddLocalScale(engine::Transform& t, float x, float y, float z) {
  vector3 = t.localScale();
  vector3 += engine::Vector3(x, y, z);
  t.localScale(vector3);
}
void TransformExtensions::AddLocalScaleX(engine::Transform& t, float x) {
  vector3 = t.localScale();
  vector3.x += x;
  t.localScale(vector3);
}
void TransformExtensions::AddLocalScaleY(engine::Transform& t, float y) {
  vector3 = t.localScale();
  vector3.y += y;
  t.localScale(vector3);
}
void TransformExtensions::AddLocalScaleZ(engine::Transform& t, float z) {
  vector3 = t.localScale();
  vector3.z += z;
  t.localScale(vector3);
}
// The angles are in the unit and range that the eulerAngles property uses; nothing is converted or
// wrapped here.
void TransformExtensions::SetEulerAngles(engine::Transform& t, float x, float y, float z) {
  vector3 = {x, y, z};
  t.eulerAngles(vector3);
}
// The other two angles are written back just as the getter reports them.
void TransformExtensions::SetEulerAnglesX(engine::Transform& t, float x) {
  vector3 = t.eulerAngles();
  vector3.x = x;
  t.eulerAngles(vector3);
}
void TransformExtensions::SetEulerAnglesY(engine::Transform& t, float y) {
  vector3 = t.eulerAngles();
  vector3.y = y;
  t.eulerAngles(vector3);
}
void TransformExtensions::SetEulerAnglesZ(engine::Transform& t, float z) {
  vector3 = t.eulerAngles();
  vector3.z = z;
  t.eulerAngles(vector3);
}
// The sum is handed on unwrapped: 350 with 20 added is assigned as 370. This adds angle by angle
// and does not compose two rotations.
void TransformExtensions::AddEulerAngles(engine::Transform& t, float x, float y, float z) {
  vector3 = t.eulerAngles();
  vector3 += engine::Vector3(x, y, z);
  t.eulerAngles(vector3);
}
void TransformExtensions::AddEulerAnglesX(engine::Transform& t, float x) {
  vector3 = t.eulerAngles();
  vector3.x += x;
  t.eulerAngles(vector3);
}
void TransformExtensions::AddEulerAnglesY(engine::Transform& t, float y) {
  vector3 = t.eulerAngles();
  vector3.y += y;
  t.eulerAngles(vector3);
}
void TransformExtensions::AddEulerAnglesZ(engine::Transform& t, float z) {
  vector3 = t.eulerAngles();
  vector3.z += z;
  t.eulerAngles(vector3);
}
// The local counterparts of the angle operations above, going through localEulerAngles.
void TransformExtensions::SetLocalEulerAngles(engine::Transform& t, float x, float y, float z) {
  vector3 = {x, y, z};
  t.localEulerAngles(vector3);
}
void TransformExtensions::SetLocalEulerAnglesX(engine::Transform& t, float x) {
  vector3 = t.localEulerAngles();
  vector3.x = x;
  t.localEulerAngles(vector3);
}
void TransformExtensions::SetLocalEulerAnglesY(engine::Transform& t, float y) {
  vector3 = t.localEulerAngles();
  vector3.y = y;
  t.localEulerAngles(vector3);
}
void TransformExtensions::SetLocalEulerAnglesZ(engine::Transform& t, float z) {
  vector3 = t.localEulerAngles();
  vector3.z = z;
  t.localEulerAngles(vector3);
}
// As with eulerAngles, the three sums are assigned together in one call.
void TransformExtensions::AddLocalEulerAngles(engine::Transform& t, float x, float y, float z) {
  vector3 = t.localEulerAngles();
  vector3 += engine::Vector3(x, y, z);
  t.localEulerAngles(vector3);
}
void TransformExtensions::AddLocalEulerAnglesX(engine::Transform& t, float x) {
  vector3 = t.localEulerAngles();
  vector3.x += x;
  t.localEulerAngles(vector3);
}
void TransformExtensions::AddLocalEulerAnglesY(engine::Transform& t, float y) {
  vector3 = t.localEulerAngles();
  vector3.y += y;
  t.localEulerAngles(vector3);
}
void TransformExtensions::AddLocalEulerAnglesZ(engine::Transform& t, float z) {
  vector3 = t.localEulerAngles();
  vector3.z += z;
  t.localEulerAngles(vector3);
}

}  // namespace Ovrix

// Only the x and y differences count, so a target at another depth gives the same angle.
void TransformExtensions::LookAt2D(engine::Transform& self, engine::Vector3 target, engine::Vector2 forward) {
  const engine::Vector3 d = target - self.position();
  // atan2 gives radians counted from the +x axis, and 57.29578 (180 / pi) makes them degrees. For
  // a target straight above, the angle is 90; with forward (0, 1) the offset of 90 leaves 0, so an
  // upward-facing sprite stays upright. When both positions coincide atan2 gives 0, and only the
  // offset remains.
  const float angle = std::atan2(d.y, d.x) * 57.29578f - GetForwardDiffPoint(forward);
  // The whole rotation is replaced, so an earlier turn about x or y is lost.
  self.rotation(engine::Quaternion::Euler(0, 0, angle));
}

// Reads the target's position once; a moving target is followed only by calling again.
void TransformExtensions::LookAt2D(engine::Transform& self, const engine::Transform& target, engine::Vector2 forward) {
  LookAt2D(self, target.position(), forward);
}

// Gives the angle between the +x axis, where atan2 starts, and the side the artwork faces. Only
// (0, 1) has an offset; every other vector is treated as facing +x.
float TransformExtensions::GetForwardDiffPoint(engine::Vector2 forward) {
  return forward == engine::Vector2(0, 1) ? 90.0f : 0.0f;
}
