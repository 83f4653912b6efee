#include "engine/render/backdrop.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

bool Inside(const IRectPx& inner, const IRectPx& outer) {
  return inner.empty() || (inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
                           inner.y + inner.h <= outer.y + outer.h);
}

IRectPx Union(const IRectPx& a, const IRectPx& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

int Down(int v) { return v >= 0 ? v / Backdrop::kGrid * Backdrop::kGrid : -((-v + Backdrop::kGrid - 1) / Backdrop::kGrid * Backdrop::kGrid); }
int Up(int v) { return -Down(-v); }

// `box` grown by the padding, its edges out to the grid.
IRectPx Padded(const IRectPx& box) {
  if (box.empty()) return {};
  const int x0 = Down(box.x - Backdrop::kPad), y0 = Down(box.y - Backdrop::kPad);
  const int x1 = Up(box.x + box.w + Backdrop::kPad), y1 = Up(box.y + box.h + Backdrop::kPad);
  return {x0, y0, x1 - x0, y1 - y0};
}

// The surface's rows from `area`'s top-left, or null when it cannot be read directly.
class Locked {
 public:
  explicit Locked(SDL_Surface* s) : s_(s) {
    if (s_ == nullptr || s_->format == nullptr || s_->format->BytesPerPixel != 4) return;
    if (SDL_MUSTLOCK(s_) && SDL_LockSurface(s_) != 0) return;
    locked_ = SDL_MUSTLOCK(s_);
    pixels_ = static_cast<std::uint8_t*>(s_->pixels);
  }
  ~Locked() {
    if (locked_) SDL_UnlockSurface(s_);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  std::uint8_t* At(int x, int y) const {
    return pixels_ + static_cast<std::ptrdiff_t>(y) * s_->pitch + static_cast<std::ptrdiff_t>(x) * 4;
  }
  bool ok() const { return pixels_ != nullptr; }

 private:
  SDL_Surface* s_;
  bool locked_ = false;
  std::uint8_t* pixels_ = nullptr;
};

}  // namespace

void Backdrop::Note(std::size_t lowest, const IRectPx& changed) {
  // Inside the region the frames before this one would have kept: the changes stay put.
  const bool inside = seen_count_ > 0 && Inside(changed, Padded(Recent()));
  steady_ = inside ? steady_ + 1 : 0;
  seen_[seen_next_] = {lowest, changed};
  seen_next_ = (seen_next_ + 1) % kFrames;
  seen_count_ = std::min(seen_count_ + 1, kFrames);
}

std::size_t Backdrop::wantedIndex() const {
  std::size_t lowest = ~std::size_t{0};
  for (std::size_t i = 0; i < seen_count_; ++i) lowest = std::min(lowest, seen_[i].lowest);
  return seen_count_ == 0 ? 0 : lowest;
}

IRectPx Backdrop::Recent() const {
  IRectPx all;
  for (std::size_t i = 0; i < seen_count_; ++i) all = Union(all, seen_[i].changed);
  return all;
}

IRectPx Backdrop::wantedRegion(const IRectPx& screen) const { return Padded(Recent()).Intersect(screen); }

void Backdrop::Reset() {
  seen_count_ = seen_next_ = 0;
  steady_ = 0;
  kept_ = false;
}

bool Backdrop::Keep(SDL_Surface* target, const IRectPx& region, std::size_t index, const Key& key) {
  kept_ = false;
  if (target == nullptr || region.empty() || !Inside(region, {0, 0, target->w, target->h})) return false;
  const Locked from(target);
  if (!from.ok()) return false;
  const std::size_t row = static_cast<std::size_t>(region.w) * 4;
  pixels_.resize(row * static_cast<std::size_t>(region.h));
  for (int y = 0; y < region.h; ++y) {
    std::memcpy(pixels_.data() + row * static_cast<std::size_t>(y), from.At(region.x, region.y + y), row);
  }
  region_ = region;
  index_ = index;
  key_ = key;
  kept_ = true;
  return true;
}

bool Backdrop::Restore(SDL_Surface* target, const IRectPx& area) const {
  if (!kept_ || target != key_.target || area.empty() || !Inside(area, region_) ||
      !Inside(region_, {0, 0, target->w, target->h})) {
    return false;
  }
  const Locked to(target);
  if (!to.ok()) return false;
  const std::size_t row = static_cast<std::size_t>(region_.w) * 4;
  const std::size_t n = static_cast<std::size_t>(area.w) * 4;
  const std::size_t dx = static_cast<std::size_t>(area.x - region_.x) * 4;
  for (int y = 0; y < area.h; ++y) {
    const std::size_t at = row * static_cast<std::size_t>(area.y - region_.y + y) + dx;
    std::memcpy(to.At(area.x, area.y + y), pixels_.data() + at, n);
  }
  return true;
}

}  // namespace engine
