#include "engine/ui/image.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Image::SetNativeSize() {
  if (!sprite_) return;
  auto* rt = RectTransform::Of(gameObject());
  Vector2 n = sprite_->pixelSize() * (100.0f / sprite_->pixelsPerUnit());
  Rect parent = rt->parentRect();
  Vector2 span{parent.width * (rt->anchorMax().x - rt->anchorMin().x),
               parent.height * (rt->anchorMax().y - rt->anchorMin().y)};
  rt->sizeDelta(n - span);
}

Rect Image::FilledRect(const Rect& r, FillMethod method, int origin, float amount) {
  amount = Clamp01(amount);
  Rect f = r;
  if (method == FillMethod::Horizontal) {
    f.width = r.width * amount;
    if (origin == Right) f.x = r.x + r.width - f.width;
  } else if (method == FillMethod::Vertical) {
    f.height = r.height * amount;
    if (origin == Top) f.y = r.y + r.height - f.height;
  }
  return f;
}

std::vector<Vector2> Image::RadialFan(const Rect& r, int origin, float amount, bool clockwise) {
  std::vector<Vector2> pts;
  RadialFan(r, origin, amount, clockwise, pts);
  return pts;
}

void Image::RadialFan(const Rect& r, int origin, float amount, bool clockwise, std::vector<Vector2>& pts) {
  pts.clear();
  amount = Clamp01(amount);
  if (amount <= 0 || r.width <= 0 || r.height <= 0) return;
  Vector2 c = r.center();
  pts.push_back(c);
  // Start direction (counter-clockwise degrees from +x) for each origin.
  static const float kStart[4] = {-90, 0, 90, 180};
  float start = kStart[((origin % 4) + 4) % 4];
  float sweep = 360.0f * amount * (clockwise ? -1.0f : 1.0f);
  int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / 5.0f)));
  float hw = r.width / 2, hh = r.height / 2;
  for (int i = 0; i <= steps; ++i) {
    float a = (start + sweep * i / steps) * kDeg2Rad;
    float dx = std::cos(a), dy = std::sin(a);
    // Where the ray from the centre leaves the rectangle.
    float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
    float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
    float t = std::min(tx, ty);
    pts.push_back({c.x + dx * t, c.y + dy * t});
  }
}

void Image::DrawUi(RenderContext& ctx, const UiNode& node) {
  Color col = DrawColor(node);
  if (col.a <= 0) return;
  Rect r = node.rect;
  if (r.width <= 0 || r.height <= 0) return;
  const UiFrame& f = node.frame;
  if (preserve_aspect_ && sprite_ && type_ == Type::Simple) {
    Vector2 n = sprite_->pixelSize();
    if (n.x > 0 && n.y > 0) {
      float k = std::min(r.width / n.x, r.height / n.y);
      Vector2 c = r.center();
      r = {c.x - n.x * k / 2, c.y - n.y * k / 2, n.x * k, n.y * k};
    }
  }
  bool radial = type_ == Type::Filled && fill_method_ == FillMethod::Radial360;
  if (radial) {
    std::vector<Vector2>& fan = fan_;
    RadialFan(r, fill_origin_, fill_amount_, fill_clockwise_, fan);
    if (fan.size() < 3) return;
    std::shared_ptr<Texture> tex;
    if (sprite_) {
      bool exact = false;
      tex = ctx.SpriteTexture(*sprite_, r.width * std::fabs(f.sx), r.height * std::fabs(f.sy), exact,
                              ctx.slot(slot_));
    }
    std::vector<DrawVertex>& verts = verts_;
    verts.clear();
    auto vert = [&](Vector2 l) {
      Vector2 s = f.ToScreen(l);
      return DrawVertex{s.x, s.y, (l.x - r.x) / r.width, 1.0f - (l.y - r.y) / r.height};
    };
    for (std::size_t i = 1; i + 1 < fan.size(); ++i) {
      verts.push_back(vert(fan[0]));
      verts.push_back(vert(fan[i]));
      verts.push_back(vert(fan[i + 1]));
    }
    ctx.Triangles(tex, verts, col);
    return;
  }
  Rect part = type_ == Type::Filled ? FilledRect(r, fill_method_, fill_origin_, fill_amount_) : r;
  if (part.width <= 0 || part.height <= 0) return;
  FRectPx dst = f.Unrotated(part);
  Vector2 center = f.RotationCenter(dst);
  if (!sprite_) {
    if (f.angle == 0) {
      ctx.Fill(dst, col);
    } else {
      std::vector<DrawVertex>& v = verts_;
      v.clear();
      Vector2 a = f.ToScreen({part.x, part.y}), b = f.ToScreen({part.x + part.width, part.y});
      Vector2 c = f.ToScreen({part.x + part.width, part.y + part.height});
      Vector2 d = f.ToScreen({part.x, part.y + part.height});
      for (Vector2 p : {a, b, c, a, c, d}) v.push_back({p.x, p.y, 0, 0});
      ctx.Triangles(nullptr, v, col);
    }
    return;
  }
  if (type_ == Type::Sliced && !sprite_->border().empty()) {
    ScreenQuad q;
    FRectPx whole = f.Unrotated(r);
    q.cx = whole.x + whole.w / 2;
    q.cy = whole.y + whole.h / 2;
    q.w = whole.w;
    q.h = whole.h;
    q.angle = f.angle;
    if (f.angle != 0) {
      // Sliced pieces turn about their own quad centre; place that centre where the
      // rectangle's centre lands after the turn.
      Vector2 c = f.ToScreen(r.center());
      q.cx = c.x;
      q.cy = c.y;
    }
    float border_scale = std::min(std::fabs(f.sx), std::fabs(f.sy)) * 100.0f / sprite_->pixelsPerUnit();
    ctx.SlicedSprite(*sprite_, q, border_scale, col, ctx.slot(slot_));
    return;
  }
  FRectPx whole = f.Unrotated(r);
  bool exact = false;
  const auto& tex = ctx.SpriteTexture(*sprite_, whole.w, whole.h, exact, ctx.slot(slot_));
  if (!tex) return;
  if (exact && type_ != Type::Filled) {
    dst = RenderContext::SnapToTexture(dst, *tex);
    center = f.RotationCenter(dst);
  }
  // The texture part that matches the filled part of the rectangle.
  float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
  FRectPx src{(part.x - r.x) / r.width * tw, (1.0f - (part.y + part.height - r.y) / r.height) * th,
              part.width / r.width * tw, part.height / r.height * th};
  ctx.Texture(tex, src, dst, col, f.angle, f.sx < 0, f.sy < 0, &center);
}

}  // namespace engine
