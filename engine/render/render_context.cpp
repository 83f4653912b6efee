#include "engine/render/render_context.h"

#include <algorithm>
#include <cmath>

namespace engine {

Rgba8 ToRgba8(const Color& c) {
  // Every drawn command converts a colour: the rounding is done inline (adding a half is
  // exact in double for these magnitudes, so it rounds as lround does). NaN gives 0, as
  // lround's out-of-range answer did once narrowed.
  auto b = [](float v) -> std::uint8_t {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<std::uint8_t>(static_cast<int>(static_cast<double>(v * 255.0f) + 0.5));
  };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

void RenderContext::PushClip(IRectPx clip) {
  if (!clips_.empty()) clip = clips_.back().Intersect(clip);
  clips_.push_back(clip);
}

void RenderContext::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
}

DrawCommand* RenderContext::Push(DrawCommand::Kind kind, const std::shared_ptr<engine::Texture>& tex) {
  if (clippedAway()) return nullptr;
  // Made in place and filled there: a command put together on the stack and copied in
  // was most of the cost of a frame's list. Copied from a blank one, which is cheaper than
  // the zeroing a value-initialised one gets.
  static const DrawCommand kBlank;
  DrawCommand& c = list_.commands.emplace_back(kBlank);
  c.kind = kind;
  c.ambient = ambient_;
  if (!clips_.empty()) {
    c.clipped = true;
    c.clip = clips_.back();
  }
  if (tex) {
    c.texture = tex.get();
    c.texture_id = tex->id();
    if (list_.textures.empty() || list_.textures.back() != tex) list_.textures.push_back(tex);
  }
  return &c;
}

void RenderContext::Fill(const FRectPx& dst, const Color& color) {
  if (color.a <= 0 || dst.w <= 0 || dst.h <= 0) return;
  DrawCommand* c = Push(DrawCommand::Kind::Fill, nullptr);
  if (c == nullptr) return;
  c->dst = dst;
  c->color = ToRgba8(color);
}

void RenderContext::Texture(const std::shared_ptr<engine::Texture>& tex, const FRectPx& src,
                            const FRectPx& dst, const Color& color, float angle, bool flip_x,
                            bool flip_y, const Vector2* center) {
  if (!tex || color.a <= 0 || dst.w <= 0 || dst.h <= 0 || src.w <= 0 || src.h <= 0) return;
  DrawCommand* c = Push(DrawCommand::Kind::Texture, tex);
  if (c == nullptr) return;
  c->src = src;
  c->dst = dst;
  c->color = ToRgba8(color);
  c->angle = angle;
  c->flip_x = flip_x;
  c->flip_y = flip_y;
  if (center != nullptr && angle != 0) {
    c->has_center = true;
    c->center_x = center->x;
    c->center_y = center->y;
  }
}

void RenderContext::Triangles(const std::shared_ptr<engine::Texture>& tex,
                              const std::vector<DrawVertex>& verts, const Color& color) {
  if (verts.size() < 3 || color.a <= 0) return;
  if (clippedAway()) return;
  const auto first = static_cast<std::uint32_t>(list_.vertices.size());
  list_.vertices.insert(list_.vertices.end(), verts.begin(), verts.end());
  DrawCommand* c = Push(DrawCommand::Kind::Triangles, tex);
  c->color = ToRgba8(color);
  c->first_vertex = first;
  c->vertex_count = static_cast<std::uint32_t>(verts.size());
}

const std::shared_ptr<engine::Texture>& RenderContext::SpriteTexture(const engine::Sprite& sprite, float w,
                                                                     float h) {
  bool exact = false;
  return SpriteTexture(sprite, w, h, exact);
}

const std::shared_ptr<engine::Texture>& RenderContext::SpriteTexture(const engine::Sprite& sprite, float w,
                                                                     float h, bool& exact,
                                                                     SpriteCache::Slot* slot) {
  return sprites_.GetForSize(renderer_, sprite, w, h, exact, slot);
}

FRectPx RenderContext::SnapToTexture(const FRectPx& dst, const engine::Texture& tex) {
  float cx = dst.x + dst.w / 2, cy = dst.y + dst.h / 2;
  float w = static_cast<float>(tex.width()), h = static_cast<float>(tex.height());
  return {std::round(cx - w / 2), std::round(cy - h / 2), w, h};
}

void RenderContext::Sprite(const engine::Sprite& sprite, const ScreenQuad& q, const Color& color,
                           SpriteCache::Slot* slot) {
  if (q.w < 0.5f || q.h < 0.5f || color.a <= 0 || clippedAway()) return;
  bool exact = false;
  const auto& tex = SpriteTexture(sprite, q.w, q.h, exact, slot);
  if (!tex) return;
  FRectPx dst{q.cx - q.w / 2, q.cy - q.h / 2, q.w, q.h};
  if (exact) dst = SnapToTexture(dst, *tex);
  Texture(tex, {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())}, dst,
          color, q.angle, q.flip_x, q.flip_y);
}

void RenderContext::SlicedSprite(const engine::Sprite& sprite, const ScreenQuad& q,
                                 float border_scale, const Color& color,
                                 SpriteCache::Slot* slot) {
  const SpriteBorder& b = sprite.border();
  if (b.empty()) {
    Sprite(sprite, q, color, slot);
    return;
  }
  if (q.w < 0.5f || q.h < 0.5f || color.a <= 0 || clippedAway()) return;
  Vector2 n = sprite.pixelSize();
  bool exact = false;
  const auto& tex = SpriteTexture(sprite, n.x * border_scale, n.y * border_scale, exact, slot);
  if (!tex) return;
  float tsx = tex->width() / n.x, tsy = tex->height() / n.y;  // raster px per sprite px
  // Screen sizes of the borders; shrunk together when the quad is smaller than them.
  float l = b.left * border_scale, r = b.right * border_scale;
  float t = b.top * border_scale, bo = b.bottom * border_scale;
  if (l + r > q.w) {
    float k = q.w / (l + r);
    l *= k;
    r *= k;
  }
  if (t + bo > q.h) {
    float k = q.h / (t + bo);
    t *= k;
    bo *= k;
  }
  float x0 = q.cx - q.w / 2, y0 = q.cy - q.h / 2;
  float xs[4] = {x0, x0 + l, x0 + q.w - r, x0 + q.w};
  float ys[4] = {y0, y0 + t, y0 + q.h - bo, y0 + q.h};
  // Neighbouring pieces meet on whole pixels: on a fractional edge both would cover the
  // same pixel in part, which shows as a seam through a half-transparent or scaled picture.
  for (float& x : xs) x = std::round(x);
  for (float& y : ys) y = std::round(y);
  float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
  float us[4] = {0, b.left * tsx, tw - b.right * tsx, tw};
  float vs[4] = {0, b.top * tsy, th - b.bottom * tsy, th};
  for (int iy = 0; iy < 3; ++iy) {
    for (int ix = 0; ix < 3; ++ix) {
      FRectPx dst{xs[ix], ys[iy], xs[ix + 1] - xs[ix], ys[iy + 1] - ys[iy]};
      FRectPx src{us[ix], vs[iy], us[ix + 1] - us[ix], vs[iy + 1] - vs[iy]};
      Vector2 center{q.cx - dst.x, q.cy - dst.y};
      Texture(tex, src, dst, color, q.angle, false, false, &center);
    }
  }
}

void RenderContext::Text(const TextRaster& raster, float x, float y, float scale,
                         const Color& color, const TextEffects& fx, float angle,
                         const Vector2* center) {
  if (!raster.body || raster.width <= 0 || raster.height <= 0) return;
  // Within a few percent of the raster's own size, draw it 1:1 on whole pixels: sharper
  // glyphs and a copy without scaling.
  if (std::fabs(scale - 1.0f) < 0.03f) {
    scale = 1.0f;
    x = std::round(x);
    y = std::round(y);
  }
  FRectPx src{0, 0, static_cast<float>(raster.body->width()),
              static_cast<float>(raster.body->height())};
  FRectPx dst{x, y, raster.width * scale, raster.height * scale};
  auto centred = [&](const FRectPx& d) {
    static thread_local Vector2 c;
    if (center == nullptr) return static_cast<const Vector2*>(nullptr);
    c = {center->x - (d.x - dst.x), center->y - (d.y - dst.y)};
    return static_cast<const Vector2*>(&c);
  };
  if (fx.shadow) {
    FRectPx s = dst;
    s.x += fx.shadow_offset.x;
    s.y -= fx.shadow_offset.y;
    Color sc = fx.shadow_color;
    sc.a *= color.a;
    Texture(raster.outline && fx.outline ? raster.outline : raster.body, src, s, sc, angle, false,
            false, centred(s));
  }
  if (fx.outline && raster.outline) {
    Color oc = fx.outline_color;
    oc.a *= color.a;
    Texture(raster.outline, src, dst, oc, angle, false, false, centred(dst));
  }
  Texture(raster.body, src, dst, color, angle, false, false, centred(dst));
}

}  // namespace engine
