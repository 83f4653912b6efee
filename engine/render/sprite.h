#pragma once
// A sprite is a piece of vector art: an SVG file under assets/sprites/, drawn at whatever
// size it is shown at (rasterised per size and cached by the render system).
//
//   auto bubble = engine::Sprite::Load("bubbles/red");   // assets/sprites/bubbles/red.svg
//
// Its natural size comes from the SVG's width/height (or viewBox) in pixels; world size is
// natural size / pixelsPerUnit. A border (left, bottom, right, top, in sprite pixels) makes
// it sliceable; the SVG may carry one as the root attribute data-border="l b r t".

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {

struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
  bool operator==(const SpriteBorder&) const = default;
  bool empty() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
};

class Sprite;
using SpritePtr = std::shared_ptr<Sprite>;

class Sprite final {
 public:
  // Loads assets/sprites/<name>.svg; null with a logged error when missing or unreadable.
  static SpritePtr Load(std::string_view name);
  // A sprite from SVG text held in memory (tests, generated art).
  static SpritePtr FromSvg(std::string name, std::string svg);

  const std::string& name() const { return name_; }
  const std::string& svg() const { return svg_; }
  // Natural size in sprite pixels.
  Vector2 pixelSize() const { return pixel_size_; }
  float pixelsPerUnit() const { return pixels_per_unit_; }
  void pixelsPerUnit(float ppu) { pixels_per_unit_ = ppu > 0 ? ppu : 100.0f; }
  // Size in world units at scale 1.
  Vector2 worldSize() const { return pixel_size_ / pixels_per_unit_; }
  const SpriteBorder& border() const { return border_; }
  void border(SpriteBorder b) { border_ = b; }
  std::uint64_t id() const { return id_; }

  // The natural size and border written in an SVG document (for Load and tests).
  static bool ReadSvgSize(std::string_view svg, Vector2& size);
  static bool ReadSvgBorder(std::string_view svg, SpriteBorder& border);

 private:
  Sprite(std::string name, std::string svg, Vector2 size);
  std::string name_;
  std::string svg_;
  Vector2 pixel_size_;
  float pixels_per_unit_ = 100.0f;
  SpriteBorder border_;
  std::uint64_t id_;
};

}  // namespace engine
