#pragma once
// Puts the shared spotlight (a dimmed screen with a clear circle) over the control a
// tutorial page explains while the page shows, and takes it away with the page.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class GameObject;
}  // namespace engine

class TutorialSpotlight final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(TutorialSpotlight)
  engine::Ref<engine::GameObject> spot;  // the full-screen dim with its hole at its centre
  engine::Vector2 at{};                  // the hole's centre on the canvas
  float scale = 1;                       // of the hole (and its dim around it)

  void OnEnable() override;
  void OnDisable() override;
  void RemapReferences(const engine::CloneMap& map) override { map.Remap(spot); }
};
