#include "foundation/uni_fps_counter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/render_context.h"
#include "engine/render/screen.h"
#include "engine/render/text_cache.h"

UniFPSCounter::~UniFPSCounter() {
  if (engine::RenderSystem* rs = engine::RenderSystem::Current()) rs->Unregister(this);
}

void UniFPSCounter::Awake() {
  // Only a root object can be kept; a readout placed inside another object (the start-up
  // manager's overlay) lives as long as that object does.
  if (transform().parent() == nullptr) engine::DontDestroyOnLoad(&gameObject());
  UpdateSize();
}

void UniFPSCounter::OnEnable() {
  if (engine::RenderSystem* rs = engine::RenderSystem::Current()) rs->Register(this);
}

void UniFPSCounter::OnDisable() {
  if (engine::RenderSystem* rs = engine::RenderSystem::Current()) rs->Unregister(this);
}

void UniFPSCounter::UpdateSize() {
  screenLongSide = std::max(engine::Screen::width(), engine::Screen::height());
  boxRect = {1, 1, screenLongSide / 10, screenLongSide / 30};
  style.fontSize = static_cast<int>(static_cast<float>(screenLongSide) / 36.8f);
  style.textColor = engine::Color::white();
}

double UniFPSCounter::Rate(int frames, float seconds) {
  const float rate = static_cast<float>(frames) / seconds;
  return std::round(static_cast<double>(rate) * 10.0) / 10.0;
}

void UniFPSCounter::Update() {
  ++frameCount;
  // Real time: a readout of the frame rate must not follow the game's time scale (at a
  // scale of 0 it would never refresh, at 0.5 it would show twice the rate).
  elapsedTime += engine::Time::unscaledDeltaTime();
  if (elapsedTime > 0.5f) {
    frameRate = Rate(frameCount, elapsedTime);
    frameCount = 0;
    elapsedTime = 0;
    if (std::max(engine::Screen::width(), engine::Screen::height()) != screenLongSide) UpdateSize();
  }
}

std::string UniFPSCounter::Label() const {
  char number[32];
  std::snprintf(number, sizeof number, "%.15g", frameRate);
  return std::string(" ") + number + "fps";
}

void UniFPSCounter::DrawOverlay(engine::RenderContext& ctx) {
  const engine::FRectPx box{static_cast<float>(boxRect.x), static_cast<float>(boxRect.y),
                            static_cast<float>(boxRect.w), static_cast<float>(boxRect.h)};
  ctx.Fill(box, engine::Color(0.1f, 0.1f, 0.1f, 0.6f));
  if (style.fontSize <= 0) return;
  engine::TextKey key;
  key.text = Label();
  key.pixel_size = style.fontSize;
  std::shared_ptr<const engine::TextRaster> raster = ctx.texts().Get(ctx.renderer(), key);
  if (raster == nullptr || raster->body == nullptr) return;
  ctx.Text(*raster, box.x, box.y, 1.0f, style.textColor, {});
}
