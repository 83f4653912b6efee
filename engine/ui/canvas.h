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
  // `reuse`: take what earlier walks worked out (see RenderSystem::reuseDrawWork).
  template <class EnterFn, class LeaveFn>
  void WalkWith(EnterFn& enter, LeaveFn& leave, bool reuse) const;
  template <class EnterFn, class LeaveFn>
  void WalkNode(GameObject& go, const UiNode& parent, bool is_root, EnterFn& enter, LeaveFn& leave,
                bool reuse) const;
  UiParts& PartsOf(GameObject& go, bool reuse) const;
  int sorting_order_ = 0;
  Vector2 reference_{720, 1280};
  bool registered_ = false;
  // By object instance id (never reused); entries of objects no walk reached for a while go.
  mutable std::unordered_map<std::uint64_t, UiParts> parts_;
  mutable std::uint64_t walks_ = 0;
  // The parts in the order the last walk met them: a walk over an unchanged tree meets
  // the same objects in the same order and finds each without a search of parts_. Every
  // pointer is into parts_, whose entries stay put until the pruning clears this too.
  mutable std::vector<UiParts*> sequence_;
  mutable std::size_t cursor_ = 0;
  // The children being walked, one run per open node, kept between frames.
  mutable std::vector<Transform*> pending_;
  mutable int depth_ = 0;
};

}  // namespace engine
