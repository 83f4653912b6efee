#include "engine/render/sprite_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>

#include "engine/core/log.h"

namespace engine {

SurfacePtr RasterizeSvg(const std::string& svg, int w, int h, const std::string& name) {
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  if (rw == nullptr) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  if (s == nullptr) {
    LogError("Sprite \"" + name + "\": cannot rasterise: " + IMG_GetError());
    return nullptr;
  }
  return SurfacePtr(s);
}

int SpriteCache::QuantizeUp(float pixels) {
  if (!(pixels > 0)) return 1;
  if (pixels <= 16) return static_cast<int>(std::ceil(pixels));
  // Steps of 2^(1/8) above 16 px.
  float steps = std::ceil(std::log2(pixels / 16.0f) * 8.0f - 1e-4f);
  return static_cast<int>(std::ceil(16.0f * std::exp2(steps / 8.0f) - 1e-3f));
}

std::shared_ptr<Texture> SpriteCache::Get(Renderer& renderer, const Sprite& sprite, int w, int h) {
  w = std::max(1, std::min(w, 4096));
  h = std::max(1, std::min(h, 4096));
  auto key = std::make_tuple(sprite.id(), w, h);
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    it->second.last_used = frame_;
    return it->second.texture;
  }
  Entry e;
  e.last_used = frame_;
  if (!renderer.rasterizes()) {
    e.texture = renderer.CreateSizedTexture(w, h);
  } else {
    ++rasterizations_;
    SurfacePtr s = RasterizeSvg(sprite.svg(), w, h, sprite.name());
    if (s) e.texture = renderer.CreateTexture(s.get());
    e.failed = e.texture == nullptr;  // remembered, so a broken file is reported once
  }
  auto tex = e.texture;
  entries_.emplace(key, std::move(e));
  return tex;
}

void SpriteCache::EndFrame(std::size_t max_entries, std::int64_t max_age) {
  ++frame_;
  if (entries_.size() <= max_entries) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.last_used > max_age) {
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
