#pragma once
// A screen-space overlay canvas laid out at the 720x1280 reference and scaled into the
// letterboxed game area. Canvases draw after every camera, lower sortingOrder first; inside
// a canvas children draw in sibling order (later on top).

#include <optional>
#include <unordered_map>

#include <functional>

#include "engine/core/component.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_node.h"

namespace engine {

class Canvas final : public Behaviour, public OverlayDrawable {
 public:
  ENGINE_CLONEABLE(Canvas)
  Canvas() = default;
  Canvas(const Canvas& o);
  ~Canvas() override;

  int sortingOrder() const { return sorting_order_; }
  void sortingOrder(int o) { sorting_order_ = o; }
  Vector2 referenceResolution() const { return reference_; }
  void referenceResolution(Vector2 r) { reference_ = r; }
  // The canvas's own rectangle in its space (origin at its centre).
  Rect referenceRect() const { return {-reference_.x / 2, -reference_.y / 2, reference_.x, reference_.y}; }
  static Rect DefaultReferenceRect() { return {-360, -640, 720, 1280}; }
  // Output pixels per canvas unit.
  float scaleFactor() const;

  void OnEnable() override;
  void OnDisable() override;

  int overlayOrder() const override { return sorting_order_; }
  void DrawOverlay(RenderContext& ctx) override;

  // Walks the active objects under the canvas in drawing order. `enter` sees a node before
  // its children and returns false to skip them; `leave` runs after them.
  void Walk(const std::function<bool(const UiNode&)>& enter,
            const std::function<void(const UiNode&)>& leave = {}) const;
  // Where an object of an active canvas has its pivot on screen, in screen pixels (origin
  // bottom-left, as cameras take them); none when no active canvas draws it.
  static std::optional<Vector2> ScreenPointOf(const GameObject& go);

 private:
  void WalkNode(GameObject& go, const UiNode& parent, bool is_root,
                const std::function<bool(const UiNode&)>& enter,
                const std::function<void(const UiNode&)>& leave, const Letterbox& lb) const;
  const UiParts& PartsOf(GameObject& go) const;
  int sorting_order_ = 0;
  Vector2 reference_{720, 1280};
  bool registered_ = false;
  // By object instance id (never reused); entries of objects no walk reached for a while go.
  mutable std::unordered_map<std::uint64_t, UiParts> parts_;
  mutable std::uint64_t walks_ = 0;
};

}  // namespace engine
