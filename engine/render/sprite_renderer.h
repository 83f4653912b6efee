#pragma once
// Draws a sprite at its object's position, centred, in world units (the sprite's natural
// size / pixelsPerUnit, times the object's scale). Sliced mode draws it nine-sliced at
// size(), its corners keeping their world size.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"

namespace engine {

enum class SpriteDrawMode { Simple, Sliced };

class SpriteRenderer final : public Behaviour, public WorldDrawable {
 public:
  ENGINE_CLONEABLE(SpriteRenderer)
  SpriteRenderer() = default;
  SpriteRenderer(const SpriteRenderer& o);
  ~SpriteRenderer() override;

  const SpritePtr& sprite() const { return sprite_; }
  void sprite(SpritePtr s) { sprite_ = std::move(s); }
  Color color() const { return color_; }
  void color(Color c) { color_ = c; }
  bool flipX() const { return flip_x_; }
  void flipX(bool f) { flip_x_ = f; }
  bool flipY() const { return flip_y_; }
  void flipY(bool f) { flip_y_ = f; }
  int sortingOrder() const { return sorting_order_; }
  void sortingOrder(int o) { sorting_order_ = o; }
  SpriteDrawMode drawMode() const { return draw_mode_; }
  void drawMode(SpriteDrawMode m) { draw_mode_ = m; }
  // Slow idle motion (a resting cat's breathing): its changes alone may be shown at a
  // lower frame rate. Copied with the renderer.
  bool ambient() const { return ambient_; }
  void ambient(bool on) { ambient_ = on; }
  // World size in Sliced mode (before the object's scale). Setting it in Simple mode has no
  // effect on drawing; the size starts at the sprite's world size when first read.
  Vector2 size() const;
  void size(Vector2 s) { size_ = s; size_set_ = true; }
  // The drawn size in world units, the object's scale included.
  Vector2 worldSize() const;

  void OnEnable() override;
  void OnDisable() override;

  int drawOrder() const override { return sorting_order_; }
  const GameObject& drawObject() const override { return gameObject(); }
  void DrawWorld(RenderContext& ctx, const Camera& camera) override;

 private:
  SpritePtr sprite_;
  Color color_ = Color::white();
  bool flip_x_ = false, flip_y_ = false;
  int sorting_order_ = 0;
  SpriteDrawMode draw_mode_ = SpriteDrawMode::Simple;
  bool ambient_ = false;
  Vector2 size_{1, 1};
  bool size_set_ = false;
  bool registered_ = false;
  // Last frame's lookups, reused while what they came from stands.
  SpriteCache::Slot slot_;
  struct Placed {
    std::uint64_t world = 0, view = 0;  // transform world stamp, camera view stamp
    Vector2 base;
    ScreenQuad quad;
  } placed_;
};

// The screen quad of a world rectangle of `size` centred on `t`'s position, through `camera`.
ScreenQuad WorldQuad(const Transform& t, Vector2 size, const Camera& camera, const Letterbox& lb);

}  // namespace engine
