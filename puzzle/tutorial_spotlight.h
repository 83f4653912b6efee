#pragma once
// Puts the shared spotlight (a dimmed screen with a clear circle) over the control a
// tutorial page explains while the page shows, and takes it away with the page.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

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

// The spotlight's look over the object's rectangle: the hole's picture (`holeSize` units at
// the centre) and plain `dim` panels over the rest. The rectangle is twice the screen so the
// dim covers it wherever the hole goes; rasterising all of it would cost tens of megabytes,
// the picture alone a fraction of one. The panels and the picture share whole-pixel edges,
// or a fractional edge covered twice (or by neither) shows as a seam. It is never turned.
class SpotlightDim final : public engine::Graphic {
 public:
  ENGINE_CLONEABLE(SpotlightDim)
  engine::SpritePtr hole;  // the clear circle, its ring and the dim out to its square's edges
  engine::Vector2 holeSize{240, 240};
  engine::Color dim{0x14 / 255.0f, 0x0a / 255.0f, 0x24 / 255.0f, 0.66f};

  void DrawUi(engine::RenderContext& ctx, const engine::UiNode& node) override;
};
