#pragma once
// The window as the game sees it: output pixels and the letterboxed game area.
// Without a render system the screen is the 720x1280 reference itself.

#include "engine/render/letterbox.h"

namespace engine {

class Screen final {
 public:
  static int width();
  static int height();
  static Letterbox letterbox();
};

}  // namespace engine
