#pragma once
// Clips the object's children (drawing and pointer hits) to its rectangle.

#include "engine/core/component.h"

namespace engine {

class Mask final : public Behaviour {
 public:
  ENGINE_CLONEABLE(Mask)
  bool showMaskGraphic() const { return show_mask_graphic_; }
  void showMaskGraphic(bool v) { show_mask_graphic_ = v; }

 private:
  bool show_mask_graphic_ = true;
};

}  // namespace engine
