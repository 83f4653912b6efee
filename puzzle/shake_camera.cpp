#include "puzzle/shake_camera.h"

#include "engine/core/random.h"
#include "engine/core/time.h"

void ShakeCamera::Start() {
  _shakeTime = -1;
  _timer = 0;
  _originPos = transform().position();
  _onShakeEnd = false;
}

void ShakeCamera::Update() {
  const engine::Vector3 now = transform().position();
  const engine::Vector3 next = Advance(engine::Time::deltaTime(), now, engine::Random::insideUnitSphere());
  if (next.x != now.x || next.y != now.y || next.z != now.z) transform().position(next);
}

void ShakeCamera::SetShakeType(int type) {
  if (type < 0 || type >= static_cast<int>(shakeType.size())) return;
  const ShakeType& t = shakeType[static_cast<size_t>(type)];
  shakeTime = t.m_shakeTime;
  shakeRange = t.m_shakeRange;
  _shakeTime = t.m_shakeTime;
}

void ShakeCamera::Shake() {
  _shakeTime = shakeTime;
  _timer = 0;
}

engine::Vector3 ShakeCamera::Advance(float dt, engine::Vector3 current, engine::Vector3 randomPoint) {
  if (_timer <= _shakeTime) {
    _onShakeEnd = true;
    _timer += dt;
    return _originPos + engine::Vector3{shakeRange.x * randomPoint.x, shakeRange.y * randomPoint.y,
                                        shakeRange.z * randomPoint.z};
  }
  engine::Vector3 at = current;
  if (_onShakeEnd) {
    at = _originPos;
    _onShakeEnd = false;
  }
  // Moves made between shakes become the new rest.
  _originPos = at;
  return at;
}
