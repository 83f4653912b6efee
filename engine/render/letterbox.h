#pragma once
// Fits the 720x1280 portrait reference area into a window of any size, keeping its aspect:
// the area is scaled uniformly and centred, the rest of the window shows bars.

#include "engine/core/math.h"
#include "engine/render/renderer.h"

namespace engine {

struct Letterbox {
  static constexpr float kReferenceWidth = 720.0f;
  static constexpr float kReferenceHeight = 1280.0f;

  float scale = 1;        // output pixels per reference unit
  float offset_x = 0;     // left edge of the game area in output pixels
  float offset_y = 0;     // bottom edge of the game area, measured from the window bottom
  float width = 720;      // game area size in output pixels
  float height = 1280;
  PixelSize output{720, 1280};

  static Letterbox Fit(PixelSize output, float ref_w = kReferenceWidth,
                       float ref_h = kReferenceHeight);

  // Screen pixels (origin bottom-left, y up) <-> reference units (origin bottom-left).
  Vector2 ScreenToReference(Vector2 screen) const;
  Vector2 ReferenceToScreen(Vector2 reference) const;
  // The game area in screen pixels (origin bottom-left).
  Rect screenArea() const { return {offset_x, offset_y, width, height}; }
  // Screen pixels (bottom-left origin) to output pixels (top-left origin) and back.
  float FlipY(float y) const { return static_cast<float>(output.height) - y; }
};

}  // namespace engine
