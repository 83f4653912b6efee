#pragma once
// Base of the drawn UI widgets (Image, Text). Its colour is multiplied by the press tint of
// a button that targets it and by the alpha of the canvas groups above it.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/render_context.h"
#include "engine/ui/ui_node.h"

namespace engine {

class Graphic : public Behaviour {
 public:
  Graphic() = default;
  Graphic(const Graphic& o)
      : Behaviour(o), color_(o.color_), raycast_target_(o.raycast_target_), ambient_(o.ambient_) {}

  Color color() const { return color_; }
  void color(Color c) { color_ = c; }
  bool raycastTarget() const { return raycast_target_; }
  void raycastTarget(bool r) { raycast_target_ = r; }
  // Slow idle motion (a pulsing hint): its changes alone may be shown at a lower frame
  // rate. The canvas draws the graphic's commands with the flag.
  bool ambient() const { return ambient_; }
  void ambient(bool on) { ambient_ = on; }
  // Set by a Selectable that uses this graphic for its look.
  Color tint() const { return tint_; }
  void tint(Color c) { tint_ = c; }

  // The colour to draw with at this node.
  Color DrawColor(const UiNode& node) const {
    Color c = color_ * tint_;
    c.a *= node.alpha;
    return c;
  }
  virtual void DrawUi(RenderContext& ctx, const UiNode& node) = 0;

 private:
  Color color_ = Color::white();
  bool raycast_target_ = true;
  bool ambient_ = false;
  Color tint_ = Color::white();
};

}  // namespace engine
