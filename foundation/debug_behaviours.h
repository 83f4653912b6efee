#pragma once
// Developer aids placed in scenes: an object that exists only in debug mode, and an object
// that reports where it is every frame.

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

// Hides its object when it starts unless the debug switch is on.
class DebugObjSelf final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(DebugObjSelf)

  void Start() override;
};

// Logs "<name> : (x, y, z)" with the object's world position each frame.
class DebugPosition final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(DebugPosition)

  void Update() override;

  // The log line for an object name and a position (two decimals per axis).
  static std::string Line(const std::string& name, engine::Vector3 position);
};
