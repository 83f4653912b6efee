#pragma once
// A sprite (or a plain colour when it has none) drawn over the object's rectangle:
// Simple (stretched, or fitted with preserveAspect), Sliced (nine-slice by the sprite's
// border) or Filled (a part of it, by fillAmount, Horizontal / Vertical / Radial360 from
// fillOrigin).

#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

namespace engine {

class Image final : public Graphic {
 public:
  ENGINE_CLONEABLE(Image)

  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // Horizontal: 0 Left, 1 Right. Vertical: 0 Bottom, 1 Top.
  // Radial360: 0 Bottom, 1 Right, 2 Top, 3 Left.
  enum OriginHorizontal { Left = 0, Right = 1 };
  enum OriginVertical { Bottom = 0, Top = 1 };
  enum Origin360 { Origin360Bottom = 0, Origin360Right = 1, Origin360Top = 2, Origin360Left = 3 };

  const SpritePtr& sprite() const { return sprite_; }
  void sprite(SpritePtr s) { sprite_ = std::move(s); }
  Type type() const { return type_; }
  void type(Type t) { type_ = t; }
  FillMethod fillMethod() const { return fill_method_; }
  void fillMethod(FillMethod m) { fill_method_ = m; }
  float fillAmount() const { return fill_amount_; }
  void fillAmount(float f) { fill_amount_ = f < 0 ? 0 : f > 1 ? 1 : f; }
  int fillOrigin() const { return fill_origin_; }
  void fillOrigin(int o) { fill_origin_ = o; }
  bool fillClockwise() const { return fill_clockwise_; }
  void fillClockwise(bool c) { fill_clockwise_ = c; }
  bool preserveAspect() const { return preserve_aspect_; }
  void preserveAspect(bool p) { preserve_aspect_ = p; }

  // Sets the object's size to the sprite's natural size (1 sprite pixel = 1 unit at 100 ppu).
  void SetNativeSize();

  void DrawUi(RenderContext& ctx, const UiNode& node) override;

  // The filled part of `r` for a Horizontal or Vertical fill (exposed for tests).
  static Rect FilledRect(const Rect& r, FillMethod method, int origin, float amount);
  // The outline of a Radial360 fill of `r`, centre first (exposed for tests).
  static std::vector<Vector2> RadialFan(const Rect& r, int origin, float amount, bool clockwise);
  // The same into `out` (its room is reused).
  static void RadialFan(const Rect& r, int origin, float amount, bool clockwise, std::vector<Vector2>& out);

 private:
  SpritePtr sprite_;
  Type type_ = Type::Simple;
  FillMethod fill_method_ = FillMethod::Horizontal;
  float fill_amount_ = 1;
  int fill_origin_ = 0;
  bool fill_clockwise_ = true;
  bool preserve_aspect_ = false;
  // Last frame's raster lookup, and room for the fill's shape, kept between frames.
  SpriteCache::Slot slot_;
  std::vector<Vector2> fan_;
  std::vector<DrawVertex> verts_;
};

}  // namespace engine
