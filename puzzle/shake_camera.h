#pragma once
// Jitters the play scene's camera for a moment: the bomb shot's landing and the pops of the
// bursting and repainting gimmicks shake it by one of two presets.

#include <array>

#include "engine/core/component.h"
#include "engine/core/math.h"

class ShakeCamera final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(ShakeCamera)

  struct ShakeType {
    ShakeType(float time, engine::Vector3 range) : m_shakeTime(time), m_shakeRange(range) {}
    float m_shakeTime;
    engine::Vector3 m_shakeRange;
  };

  float shakeTime = 0.5f;
  engine::Vector3 shakeRange{0.2f, 0.2f, 0};
  const std::array<ShakeType, 2> shakeType = {ShakeType{0.4f, {0.1f, 0.1f, 0}}, ShakeType{0.2f, {0.05f, 0.05f, 0}}};

  void Start() override;
  void Update() override;

  // Takes preset `type` for the next shake; an unknown preset is ignored.
  void SetShakeType(int type);
  void Shake();
  // One frame: where the camera stands after `dt` seconds, from where it stands now and a
  // random point inside the unit sphere (the offset's direction and size).
  engine::Vector3 Advance(float dt, engine::Vector3 current, engine::Vector3 randomPoint);
  bool Shaking() const { return _timer <= _shakeTime; }
  void Rest(engine::Vector3 at) { _originPos = at; }

 private:
  float _shakeTime = -1;
  float _timer = 0;
  engine::Vector3 _originPos{};
  bool _onShakeEnd = false;
};
