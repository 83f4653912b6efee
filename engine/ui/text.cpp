#include "engine/ui/text.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"
#include "engine/ui/rect_transform.h"

namespace engine {

Text::Text(const Text& o)
    : Graphic(o),
      text_(o.text_),
      font_(o.font_),
      font_size_(o.font_size_),
      alignment_(o.alignment_),
      line_spacing_(o.line_spacing_),
      wrap_(o.wrap_) {}

float Text::preferredWidth() {
  RenderSystem* rs = RenderSystem::Current();
  if (rs == nullptr || !rs->hasRenderer() || text_.empty()) return 0;
  TextKey k;
  k.text = text_;
  k.font = font_;
  k.pixel_size = font_size_;
  k.line_spacing = line_spacing_;
  auto r = rs->texts().Get(rs->renderer(), k);
  return static_cast<float>(r->width);
}

float Text::preferredHeight() {
  RenderSystem* rs = RenderSystem::Current();
  if (rs == nullptr || !rs->hasRenderer() || text_.empty()) return 0;
  TextKey k;
  k.text = text_;
  k.font = font_;
  k.pixel_size = font_size_;
  k.line_spacing = line_spacing_;
  if (wrap_ == HorizontalWrapMode::Wrap) {
    k.wrap_width = static_cast<int>(RectTransform::RectOf(gameObject(), RectTransform::Of(gameObject())->parentRect()).width);
  }
  auto r = rs->texts().Get(rs->renderer(), k);
  return static_cast<float>(r->height);
}

void Text::DrawUi(RenderContext& ctx, const UiNode& node) {
  Color col = DrawColor(node);
  const UiFrame& f = node.frame;
  float unit_px = std::min(std::fabs(f.sx), std::fabs(f.sy));  // screen pixels per UI unit
  if (col.a <= 0 || unit_px <= 0) return;
  // Found once by the canvas walk; looked up here only when drawn outside one.
  const auto* outline = node.parts != nullptr ? node.parts->outline : GetComponent<Outline>();
  const auto* shadow = node.parts != nullptr ? node.parts->shadow : GetComponent<Shadow>();
  bool use_outline = outline != nullptr && outline->isActiveAndEnabled();
  bool use_shadow = shadow != nullptr && shadow->isActiveAndEnabled();

  // At the canvas's own scale the text is rasterised at its exact size (drawn unscaled);
  // scaled texts step in size so that a scale tween reuses a few rasters.
  float canvas_px = ctx.letterbox().scale;
  bool unscaled = std::fabs(unit_px - canvas_px) < 1e-4f;
  const int pixel_size = unscaled ? std::max(1, static_cast<int>(std::lround(font_size_ * unit_px)))
                                  : SpriteCache::QuantizeUp(font_size_ * unit_px);
  float units = pixel_size / static_cast<float>(font_size_);  // raster px per UI unit
  const int wrap_width = wrap_ == HorizontalWrapMode::Wrap
                             ? std::max(1, static_cast<int>(std::floor(node.rect.width * units)))
                             : 0;
  const int align = HorizontalOf(alignment_);
  const int outline_px =
      use_outline ? std::max(1, static_cast<int>(std::lround(std::fabs(outline->effectDistance.x) * units))) : 0;
  if (!raster_ || !key_.Describes(text_, font_, pixel_size, wrap_width, align, line_spacing_, outline_px)) {
    key_ = TextKey{text_, font_, pixel_size, wrap_width, align, line_spacing_, outline_px};
    raster_ = ctx.texts().Get(ctx.renderer(), key_);
    raster_units_ = units;
  }
  const TextRaster& r = *raster_;
  float bw = r.width / raster_units_, bh = r.height / raster_units_;  // block in UI units
  float pad = r.padding / raster_units_;
  const Rect& rc = node.rect;
  int h = HorizontalOf(alignment_), v = VerticalOf(alignment_);
  // Glyph edges (not the outline padding) line up with the rectangle.
  float x = h == 0 ? rc.x - pad : h == 1 ? rc.x + (rc.width - bw) / 2 : rc.x + rc.width - bw + pad;
  float top = v == 0 ? rc.y + rc.height + pad : v == 1 ? rc.y + (rc.height + bh) / 2 : rc.y + bh - pad;
  FRectPx dst = f.Unrotated({x, top - bh, bw, bh});
  Vector2 center = f.RotationCenter(dst);
  float scale = dst.w / std::max(1, r.width);
  RenderContext::TextEffects fx;
  if (use_outline) {
    fx.outline = true;
    fx.outline_color = outline->effectColor;
  }
  if (use_shadow) {
    fx.shadow = true;
    fx.shadow_color = shadow->effectColor;
    fx.shadow_offset = shadow->effectDistance * unit_px;
  }
  if (!text_.empty()) ctx.Text(r, dst.x, dst.y, scale, col, fx, f.angle, &center);
  if (caret_) {
    float line_w = r.line_widths.empty() ? 0 : r.line_widths.back() * scale;
    int lines = std::max<int>(1, static_cast<int>(r.line_widths.size()));
    float lh = r.line_height * scale;
    float max_w = 0;
    for (int w : r.line_widths) max_w = std::max(max_w, w * scale);
    float cx;
    if (text_.empty()) {
      FRectPx box = f.Unrotated(rc);
      cx = h == 0 ? box.x : h == 1 ? box.x + box.w / 2 : box.x + box.w;
      float cy = v == 0 ? box.y : v == 1 ? box.y + (box.h - font_size_ * unit_px) / 2 : box.y + box.h - font_size_ * unit_px;
      ctx.Fill({cx, cy, std::max(2.0f, unit_px * 2), font_size_ * unit_px * 1.2f}, col);
    } else {
      cx = dst.x + r.padding * scale + (max_w - line_w) * key_.align / 2 + line_w + 1;
      float cy = dst.y + r.padding * scale + lh * (lines - 1);
      ctx.Fill({cx, cy, std::max(2.0f, unit_px * 2), lh}, col);
    }
  }
}

}  // namespace engine
