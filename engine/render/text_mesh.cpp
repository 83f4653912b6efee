/*
 * Draws a string as a quad in the world. The object is registered with the current RenderSystem
 * while enabled; DrawWorld turns its world size into pixels through the camera, gets a raster of a
 * quantised size from the text cache and scales it to the exact one. The last key and raster are
 * kept, so the cache is asked again when text, style or pixel size changes.
 */
#include "engine/render/text_mesh.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

// Copies what the text looks like but leaves registered_, key_ and raster_ at their defaults: the
// copy registers in its own OnEnable and fetches its own raster.
TextMesh::TextMesh(const TextMesh& o)
    : Behaviour(o),
      WorldDrawable(),
      text_(o.text_),
      font_size_(o.font_size_),
      character_size_(o.character_size_),
      line_spacing_(o.line_spacing_),
      anchor_(o.anchor_),
      alignment_(o.alignment_),
      color_(o.color_),
      font_(o.font_),
      sorting_order_(o.sorting_order_),
      outline_width_(o.outline_width_),
      outline_color_(o.outline_color_) {}

TextMesh::~TextMesh() {
  if (registered_) {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Unregister(this);
  }
}

void TextMesh::OnEnable() {
  if (RenderSystem* rs = RenderSystem::Current()) {
    rs->Register(this);
    registered_ = true;
  }
}

void TextMesh::OnDisable() {
  if (RenderSystem* rs = RenderSystem::Current()) rs->Unregister(this);
  registered_ = false;
}

void TextMesh::DrawWorld(RenderContext& ctx, const Camera& camera) {
  if (text_.empty() || !isActiveAndEnabled() || color_.a <= 0) return;
  ScreenQuad q = WorldQuad(transform(), {1, 1}, camera, ctx.letterbox());
  float line_px = font_size_ * character_size_ / 10.0f * q.h;  // q.h: pixels per unit, scaled
  if (line_px < 1.0f) return;
  const int pixel_size = SpriteCache::QuantizeUp(line_px);
  const int align = static_cast<int>(alignment_);
  float raster_scale = line_px / pixel_size;
  // The outline is scaled together with the glyphs, so its width is divided by the scale first:
  // 0.02 units at 100 pixels per unit and scale 0.5 give 4 raster pixels, drawn as 2.
  const int outline_px = outline_width_ > 0
                             ? std::max(1, static_cast<int>(std::lround(outline_width_ * q.h / raster_scale)))
                             : 0;
  // An unchanged text reuses its raster without even asking the cache.
  if (!raster_ || !key_.Describes(text_, font_, pixel_size, 0, align, line_spacing_, outline_px)) {
    key_ = TextKey{text_, font_, pixel_size, 0, align, line_spacing_, outline_px};
    raster_ = ctx.texts().Get(ctx.renderer(), key_);
  }
  const TextRaster& r = *raster_;
  float w = r.width * raster_scale, h = r.height * raster_scale;
  float ax = HorizontalOf(anchor_) * 0.5f, ay = VerticalOf(anchor_) * 0.5f;
  float x = q.cx - w * ax, y = q.cy - h * ay;
  Vector2 pivot{w * ax, h * ay};
  RenderContext::TextEffects fx;
  fx.outline = r.outline != nullptr;
  fx.outline_color = outline_color_;
  ctx.Text(r, x, y, raster_scale, color_, fx, q.angle, &pivot);
}

}  // namespace engine
