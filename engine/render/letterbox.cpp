#include "engine/render/letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine {

Letterbox Letterbox::Fit(PixelSize output, float ref_w, float ref_h) {
  Letterbox lb;
  lb.output = output;
  if (output.width <= 0 || output.height <= 0 || ref_w <= 0 || ref_h <= 0) {
    // A minimised window has no area; keep a usable identity mapping.
    lb.scale = 1;
    lb.width = ref_w;
    lb.height = ref_h;
    return lb;
  }
  lb.scale = std::min(output.width / ref_w, output.height / ref_h);
  lb.width = ref_w * lb.scale;
  lb.height = ref_h * lb.scale;
  // Whole pixels for the bars so the area edges stay crisp.
  lb.offset_x = std::floor((output.width - lb.width) / 2.0f);
  lb.offset_y = std::floor((output.height - lb.height) / 2.0f);
  return lb;
}

Vector2 Letterbox::ScreenToReference(Vector2 s) const {
  return {(s.x - offset_x) / scale, (s.y - offset_y) / scale};
}

Vector2 Letterbox::ReferenceToScreen(Vector2 r) const {
  return {r.x * scale + offset_x, r.y * scale + offset_y};
}

}  // namespace engine
