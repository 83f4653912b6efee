#include "puzzle/tutorial_spotlight.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

void TutorialSpotlight::OnEnable() {
  engine::GameObject* s = spot.get();
  if (s == nullptr) return;
  if (auto* rt = s->GetComponent<engine::RectTransform>()) {
    rt->anchoredPosition(at);
    s->transform().localScale({scale, scale, 1});
  }
  s->SetActive(true);
}

void TutorialSpotlight::OnDisable() {
  if (engine::GameObject* s = spot.get()) s->SetActive(false);
}

void SpotlightDim::DrawUi(engine::RenderContext& ctx, const engine::UiNode& node) {
  const engine::Color col = DrawColor(node);
  const engine::Rect r = node.rect;
  if (col.a <= 0 || r.width <= 0 || r.height <= 0) return;
  const engine::UiFrame& f = node.frame;
  const engine::FRectPx whole = f.Unrotated(r);
  const engine::Vector2 c = r.center();
  const float hw = std::min(holeSize.x, r.width), hh = std::min(holeSize.y, r.height);
  engine::FRectPx in = f.Unrotated({c.x - hw / 2, c.y - hh / 2, hw, hh});
  bool exact = false;
  std::shared_ptr<engine::Texture> tex;
  if (hole && in.w >= 0.5f && in.h >= 0.5f) tex = ctx.SpriteTexture(*hole, in.w, in.h, exact);
  // A raster of exactly the drawn size is copied 1:1; otherwise it stretches to the rounded box.
  if (tex && exact) in = engine::RenderContext::SnapToTexture(in, *tex);
  const float x0 = std::round(whole.x), y0 = std::round(whole.y);
  const float x3 = std::round(whole.x + whole.w), y3 = std::round(whole.y + whole.h);
  const float x1 = std::clamp(std::round(in.x), x0, x3), y1 = std::clamp(std::round(in.y), y0, y3);
  const float x2 = std::clamp(std::round(in.x + in.w), x1, x3), y2 = std::clamp(std::round(in.y + in.h), y1, y3);
  const engine::Color d = dim * col;
  ctx.Fill({x0, y0, x3 - x0, y1 - y0}, d);  // above the hole
  ctx.Fill({x0, y2, x3 - x0, y3 - y2}, d);  // below
  ctx.Fill({x0, y1, x1 - x0, y2 - y1}, d);  // left
  ctx.Fill({x2, y1, x3 - x2, y2 - y1}, d);  // right
  if (!tex) {
    ctx.Fill({x1, y1, x2 - x1, y2 - y1}, d);  // no picture: dim without a hole rather than a gap
    return;
  }
  ctx.Texture(tex, {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())},
              {x1, y1, x2 - x1, y2 - y1}, col);
}
