#include "engine/render/sprite_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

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
  return Find(renderer, sprite, std::make_tuple(sprite.id(), w, h))->second.texture;
}

SpriteCache::Entries::iterator SpriteCache::Find(Renderer& renderer, const Sprite& sprite,
                                                 const Key& key) {
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    it->second.last_used = frame_;
    return it;
  }
  const int w = std::get<1>(key), h = std::get<2>(key);
  Entry e;
  e.last_used = frame_;
  if (!renderer.rasterizes()) {
    e.texture = renderer.CreateSizedTexture(w, h);
  } else {
    SurfacePtr s;
    if (auto p = prefetches_.find(key); p != prefetches_.end()) {
      s = p->second.get();
      prefetches_.erase(p);
    } else {
      s = RasterizeSvg(sprite.svg(), w, h, sprite.name());
    }
    ++rasterizations_;
    if (s) e.texture = renderer.CreateTexture(s.get());
    e.failed = e.texture == nullptr;  // remembered, so a broken file is reported once
  }
  if (e.texture) {
    e.bytes = static_cast<std::size_t>(e.texture->width()) * static_cast<std::size_t>(e.texture->height()) * 4;
  }
  bytes_ += e.bytes;
  return entries_.emplace(key, std::move(e)).first;
}

void SpriteCache::Prefetch(Renderer& renderer, const Sprite& sprite, int w, int h) {
  if (!renderer.rasterizes() || w < 1 || h < 1 || w > 4096 || h > 4096) return;
  Key key = std::make_tuple(sprite.id(), w, h);
  if (entries_.count(key) != 0 || prefetches_.count(key) != 0) return;
  // The worker only turns SVG text into pixels (no renderer, no SDL state shared with this
  // thread); the texture is made here, in Get.
  prefetches_.emplace(key, std::async(std::launch::async,
                                      [svg = sprite.svg(), name = sprite.name(), w, h] {
                                        return RasterizeSvg(svg, w, h, name);
                                      }));
}

const std::shared_ptr<Texture>& SpriteCache::GetForSize(Renderer& renderer, const Sprite& sprite, float w,
                                                        float h, bool& exact, Slot* slot) {
  static const std::shared_ptr<Texture> kNone;
  exact = false;
  Vector2 n = sprite.pixelSize();
  if (n.x <= 0 || n.y <= 0 || !(w > 0) || !(h > 0)) return kNone;
  int ew = static_cast<int>(std::lround(w)), eh = static_cast<int>(std::lround(h));
  if (ew >= 1 && eh >= 1 && ew <= 4096 && eh <= 4096) {
    if (slot != nullptr && slot->epoch_ == epoch_ && slot->sprite_ == sprite.id() && slot->w_ == ew &&
        slot->h_ == eh) {
      slot->entry_->last_used = frame_;
      exact = true;
      return slot->entry_->texture;
    }
    const Key key = std::make_tuple(sprite.id(), ew, eh);
    auto it = entries_.find(key);
    const bool cached = it != entries_.end() || (!prefetches_.empty() && prefetches_.count(key) != 0);
    if (cached || budget_used_ < exactBudget) {
      if (!cached) ++budget_used_;
      exact = true;
      if (it == entries_.end()) {
        it = Find(renderer, sprite, key);
      } else {
        it->second.last_used = frame_;
      }
      if (slot != nullptr) {
        slot->sprite_ = sprite.id();
        slot->w_ = ew;
        slot->h_ = eh;
        slot->epoch_ = epoch_;
        slot->entry_ = &it->second;
      }
      return it->second.texture;
    }
  }
  float s = std::max(w / n.x, h / n.y);
  float longest = std::max(n.x, n.y);
  float q = static_cast<float>(QuantizeUp(s * longest)) / longest;
  int rw = std::max(1, static_cast<int>(std::lround(n.x * q)));
  int rh = std::max(1, static_cast<int>(std::lround(n.y * q)));
  return Find(renderer, sprite, std::make_tuple(sprite.id(), std::min(rw, 4096), std::min(rh, 4096)))->second.texture;
}

std::uint64_t SpriteCache::NewEpoch() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

void SpriteCache::Forget(Entries::iterator it) {
  epoch_ = NewEpoch();
  bytes_ -= it->second.bytes;
  entries_.erase(it);
}

void SpriteCache::EndFrame(std::size_t max_entries, std::int64_t max_age) {
  const std::int64_t drawn = frame_;  // entries used in the frame that ends
  ++frame_;
  budget_used_ = 0;
  if (release_undrawn_) {
    release_undrawn_ = false;
    for (auto it = entries_.begin(); it != entries_.end();) {
      auto next = std::next(it);
      if (it->second.last_used < drawn) Forget(it);
      it = next;
    }
  }
  if (entries_.size() > max_entries) {
    for (auto it = entries_.begin(); it != entries_.end();) {
      auto next = std::next(it);
      if (frame_ - it->second.last_used > max_age) Forget(it);
      it = next;
    }
  }
  if (bytes_ <= maxBytes) return;
  std::vector<std::pair<std::int64_t, Key>> idle;
  for (const auto& [key, e] : entries_) {
    if (e.last_used < drawn && e.bytes > 0) idle.emplace_back(e.last_used, key);
  }
  std::sort(idle.begin(), idle.end());
  for (const auto& [used, key] : idle) {
    if (bytes_ <= maxBytes) break;
    Forget(entries_.find(key));
  }
}

}  // namespace engine
