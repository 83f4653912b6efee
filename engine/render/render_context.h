#pragma once
// What drawables write to while a frame is built: the draw list plus the caches, the
// letterbox and a clip stack. Positions are output pixels, origin top-left.

#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/letterbox.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_cache.h"
#include "engine/render/text_cache.h"

namespace engine {

Rgba8 ToRgba8(const Color& c);

// A quad on screen: centre, size, clockwise angle (degrees) and mirroring.
struct ScreenQuad {
  float cx = 0, cy = 0;  // output pixels, top-left origin
  float w = 0, h = 0;    // pixels (positive)
  float angle = 0;
  bool flip_x = false, flip_y = false;
};

class RenderContext final {
 public:
  RenderContext(Renderer& renderer, DrawList& list, SpriteCache& sprites, TextCache& texts,
                const Letterbox& letterbox)
      : renderer_(renderer), list_(list), sprites_(sprites), texts_(texts), letterbox_(letterbox) {}

  Renderer& renderer() { return renderer_; }
  SpriteCache& sprites() { return sprites_; }
  TextCache& texts() { return texts_; }
  const Letterbox& letterbox() const { return letterbox_; }
  DrawList& list() { return list_; }

  // Whether drawables may reuse what they worked out in an earlier frame (their sprite
  // slots, their screen quads). Off for contexts made outside the frame build, and for
  // building a reference list from scratch.
  bool reuse() const { return reuse_; }
  void reuse(bool on) { reuse_ = on; }
  // Names the camera view (camera pose, viewport, size, letterbox) the world drawables are
  // drawn through: the same stamp means the same view as when a drawable last saw it, so a
  // screen quad worked out then still holds. 0 while no camera is being drawn.
  std::uint64_t viewStamp() const { return reuse_ ? view_stamp_ : 0; }
  void viewStamp(std::uint64_t s) { view_stamp_ = s; }
  // Whether the commands pushed now come from an ambient drawable (DrawCommand::ambient).
  bool ambient() const { return ambient_; }
  void ambient(bool on) { ambient_ = on; }
  // Sets the ambient flag for a drawable's pushes and puts back what it was.
  class AmbientScope final {
   public:
    AmbientScope(RenderContext& ctx, bool on) : ctx_(ctx), was_(ctx.ambient_) { ctx.ambient_ = on; }
    ~AmbientScope() { ctx_.ambient_ = was_; }
    AmbientScope(const AmbientScope&) = delete;
    AmbientScope& operator=(const AmbientScope&) = delete;

   private:
    RenderContext& ctx_;
    bool was_;
  };
  // The slot to pass to the sprite cache: none when reuse is off.
  SpriteCache::Slot* slot(SpriteCache::Slot& s) { return reuse_ ? &s : nullptr; }

  void PushClip(IRectPx clip);
  void PopClip();
  bool clipped() const { return !clips_.empty(); }
  IRectPx clip() const { return clips_.empty() ? IRectPx{} : clips_.back(); }
  // Nothing to draw when the clip is empty.
  bool clippedAway() const { return !clips_.empty() && clips_.back().empty(); }

  void Fill(const FRectPx& dst, const Color& color);
  void Texture(const std::shared_ptr<engine::Texture>& tex, const FRectPx& src, const FRectPx& dst,
               const Color& color, float angle = 0, bool flip_x = false, bool flip_y = false,
               const Vector2* rotation_center = nullptr);
  void Triangles(const std::shared_ptr<engine::Texture>& tex, const std::vector<DrawVertex>& verts,
                 const Color& color);

  // A whole sprite stretched over the quad.
  void Sprite(const engine::Sprite& sprite, const ScreenQuad& q, const Color& color,
              SpriteCache::Slot* slot = nullptr);
  // A nine-slice sprite: corners keep `border_scale` screen pixels per sprite pixel, edges
  // and centre stretch to the quad.
  void SlicedSprite(const engine::Sprite& sprite, const ScreenQuad& q, float border_scale,
                    const Color& color, SpriteCache::Slot* slot = nullptr);
  // A raster of text with its top-left corner at (x, y), drawn at `scale` screen pixels per
  // raster pixel; outline then shadow then body.
  struct TextEffects {
    bool outline = false;
    Color outline_color = Color::black();
    bool shadow = false;
    Color shadow_color{0, 0, 0, 0.5f};
    Vector2 shadow_offset{2, -2};  // screen pixels, y up
  };
  void Text(const TextRaster& raster, float x, float y, float scale, const Color& color,
            const TextEffects& fx, float angle = 0, const Vector2* rotation_center = nullptr);

  // The sprite texture at a raster size fitting w x h screen pixels.
  // The texture is the sprite cache's, held there until the frame ends.
  const std::shared_ptr<engine::Texture>& SpriteTexture(const engine::Sprite& sprite, float w, float h);
  // The same, telling whether the texture has exactly the (rounded) size asked for.
  const std::shared_ptr<engine::Texture>& SpriteTexture(const engine::Sprite& sprite, float w, float h,
                                                 bool& exact, SpriteCache::Slot* slot = nullptr);
  // Rounds an on-screen rectangle to whole pixels of a texture's size, so the backend copies
  // it without scaling (much faster in software, and crisper).
  static FRectPx SnapToTexture(const FRectPx& dst, const engine::Texture& tex);

 private:
  // A new command of the kind at the end of the list, clipped and with its texture; null
  // when the clip leaves nothing to draw.
  DrawCommand* Push(DrawCommand::Kind kind, const std::shared_ptr<engine::Texture>& tex);
  Renderer& renderer_;
  DrawList& list_;
  SpriteCache& sprites_;
  TextCache& texts_;
  Letterbox letterbox_;
  std::vector<IRectPx> clips_;
  bool reuse_ = false;
  bool ambient_ = false;
  std::uint64_t view_stamp_ = 0;
};

}  // namespace engine
