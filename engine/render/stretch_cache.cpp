#include "engine/render/stretch_cache.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/core/log.h"

namespace engine {

namespace {

// More keys than this asked for once each are forgotten, oldest first.
constexpr std::size_t kSeenKeys = 32;
// Pictures seen once that are larger than this are made for their copy and freed after it.
constexpr std::size_t kScratchBytes = 128u << 10;
// The scratch picture goes sooner: it only serves what moves or zooms, and may be large.
constexpr std::uint64_t kScratchIdleFrames = 30;

// Stretches key's source rectangle of `source` into the top-left key.w x key.h of `into`
// (the same 32-bit format), with SDL's own linear stretch: what SDL's software renderer
// makes of a scaled copy before blending it.
bool StretchInto(SDL_Texture* source, const StretchKey& key, SDL_Texture* into) {
  Uint32 format = 0, into_format = 0;
  int sw = 0, sh = 0, iw = 0, ih = 0;
  if (SDL_QueryTexture(source, &format, nullptr, &sw, &sh) != 0 ||
      SDL_QueryTexture(into, &into_format, nullptr, &iw, &ih) != 0 || format != into_format || iw < key.w ||
      ih < key.h) {
    return false;
  }
  void* sp = nullptr;
  int spitch = 0;
  if (SDL_LockTexture(source, nullptr, &sp, &spitch) != 0) return false;
  void* dp = nullptr;
  int dpitch = 0;
  if (SDL_LockTexture(into, nullptr, &dp, &dpitch) != 0) {
    SDL_UnlockTexture(source);
    return false;
  }
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(sp, sw, sh, 32, spitch, format);
  SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(dp, iw, ih, 32, dpitch, format);
  const SDL_Rect src{key.src_x, key.src_y, key.src_w, key.src_h};
  SDL_Rect dst{0, 0, key.w, key.h};
  const bool ok = from != nullptr && to != nullptr && SDL_SoftStretchLinear(from, &src, to, &dst) == 0;
  if (!ok) LogError(std::string("Renderer: cannot stretch a picture: ") + SDL_GetError());
  SDL_FreeSurface(from);
  SDL_FreeSurface(to);
  SDL_UnlockTexture(into);
  SDL_UnlockTexture(source);
  return ok;
}

// The box of the picture's top-left w x h whose pixels are not wholly transparent.
bool FindInk(SDL_Texture* t, int w, int h, Stretched* picture) {
  Uint32 format = 0;
  int bpp = 0;
  Uint32 rm = 0, gm = 0, bm = 0, am = 0;
  if (SDL_QueryTexture(t, &format, nullptr, nullptr, nullptr) != 0 ||
      SDL_PixelFormatEnumToMasks(format, &bpp, &rm, &gm, &bm, &am) != SDL_TRUE || bpp != 32 || am == 0) {
    return false;
  }
  void* p = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(t, nullptr, &p, &pitch) != 0) return false;
  int x0 = w, y0 = h, x1 = 0, y1 = 0;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(p) + static_cast<std::ptrdiff_t>(y) * pitch);
    int x = 0;
    while (x < w && (row[x] & am) == 0) ++x;
    if (x == w) continue;
    int last = w - 1;
    while ((row[last] & am) == 0) --last;
    x0 = std::min(x0, x);
    x1 = std::max(x1, last + 1);
    y0 = std::min(y0, y);
    y1 = y + 1;
  }
  SDL_UnlockTexture(t);
  picture->has_ink_box = true;
  if (x1 <= x0 || y1 <= y0) {
    picture->ink_x = picture->ink_y = picture->ink_w = picture->ink_h = 0;
  } else {
    picture->ink_x = x0;
    picture->ink_y = y0;
    picture->ink_w = x1 - x0;
    picture->ink_h = y1 - y0;
  }
  return true;
}

SDL_Texture* NewPicture(SDL_Renderer* renderer, Uint32 format, int w, int h) {
  SDL_Texture* t = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (t == nullptr) {
    LogError(std::string("Renderer: cannot make a stretched picture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

}  // namespace

StretchCache::StretchCache(std::size_t budget_bytes, std::uint64_t idle_frames)
    : budget_(budget_bytes), idle_frames_(idle_frames) {}

StretchCache::~StretchCache() { Clear(); }

const Stretched* StretchCache::Peek(const StretchKey& key) const {
  for (const Entry& e : entries_) {
    if (e.key == key) return &e.picture;
  }
  return nullptr;
}

const Stretched* StretchCache::Get(SDL_Renderer* renderer, SDL_Texture* source, const StretchKey& key,
                                   bool may_keep) {
  if (renderer == nullptr || source == nullptr || key.w <= 0 || key.h <= 0) return nullptr;
  for (Entry& e : entries_) {
    if (e.key == key) {
      e.last_frame = frame_;
      e.last_use = ++use_;
      return &e.picture;
    }
  }
  Uint32 format = 0;
  if (SDL_QueryTexture(source, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
  bool again = false;
  if (may_keep) {
    const auto seen = std::find(seen_.begin(), seen_.end(), key);
    again = seen != seen_.end();
    if (again) {
      seen_.erase(seen);
    } else {
      if (seen_.size() >= kSeenKeys) seen_.erase(seen_.begin());
      seen_.push_back(key);
    }
  }
  const std::size_t bytes = static_cast<std::size_t>(key.w) * static_cast<std::size_t>(key.h) * 4;
  if (again && bytes <= budget_ && MakeRoom(bytes)) {
    SDL_Texture* t = NewPicture(renderer, format, key.w, key.h);
    if (t == nullptr) return nullptr;
    Entry e;
    e.key = key;
    e.picture.texture = t;
    e.bytes = bytes;
    e.last_frame = frame_;
    e.last_use = ++use_;
    if (!StretchInto(source, key, t) || !FindInk(t, key.w, key.h, &e.picture)) {
      SDL_DestroyTexture(t);
      return nullptr;
    }
    ++made_;
    bytes_ += bytes;
    entries_.push_back(e);
    return &entries_.back().picture;
  }
  Drawn();
  if (bytes > kScratchBytes) {
    once_ = NewPicture(renderer, format, key.w, key.h);
    if (once_ == nullptr) return nullptr;
    if (!StretchInto(source, key, once_)) {
      Drawn();
      return nullptr;
    }
    ++scratched_;
    scratch_once_ = {};
    scratch_once_.texture = once_;
    return &scratch_once_;
  }
  // Once only so far (or too large to keep): stretched into the scratch picture, which
  // grows to the largest size asked for (up to kScratchBytes) and is reused.
  if (scratch_.texture == nullptr || scratch_format_ != format || scratch_w_ < key.w || scratch_h_ < key.h) {
    // Grown to hold the last ones too, as long as that stays small.
    int w = scratch_format_ == format ? std::max(scratch_w_, key.w) : key.w;
    int h = scratch_format_ == format ? std::max(scratch_h_, key.h) : key.h;
    if (static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 > kScratchBytes) {
      w = key.w;
      h = key.h;
    }
    if (scratch_.texture != nullptr) SDL_DestroyTexture(scratch_.texture);
    scratch_ = {};
    scratch_w_ = scratch_h_ = 0;
    scratch_.texture = NewPicture(renderer, format, w, h);
    if (scratch_.texture == nullptr) return nullptr;
    scratch_format_ = format;
    scratch_w_ = w;
    scratch_h_ = h;
  }
  scratch_frame_ = frame_;
  // Locking it waits for any queued copy of its last picture to be drawn first.
  if (!StretchInto(source, key, scratch_.texture)) return nullptr;
  ++scratched_;
  return &scratch_;
}

void StretchCache::Drawn() {
  if (once_ == nullptr) return;
  SDL_DestroyTexture(once_);
  once_ = nullptr;
}

bool StretchCache::MakeRoom(std::size_t bytes) {
  while (bytes_ + bytes > budget_) {
    // The least recently used picture not drawn this frame: dropping one of this frame's
    // would only make it again at its next copy.
    std::size_t oldest = entries_.size();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].last_frame == frame_) continue;
      if (oldest == entries_.size() || entries_[i].last_use < entries_[oldest].last_use) oldest = i;
    }
    if (oldest == entries_.size()) return false;
    Drop(oldest);
  }
  return true;
}

void StretchCache::Drop(std::size_t index) {
  bytes_ -= entries_[index].bytes;
  SDL_DestroyTexture(entries_[index].picture.texture);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

void StretchCache::NextFrame() {
  ++frame_;
  for (std::size_t i = entries_.size(); i-- > 0;) {
    if (entries_[i].last_frame + idle_frames_ < frame_) Drop(i);
  }
  if (scratch_.texture != nullptr && scratch_frame_ + std::min(idle_frames_, kScratchIdleFrames) < frame_) {
    SDL_DestroyTexture(scratch_.texture);
    scratch_ = {};
    scratch_w_ = scratch_h_ = 0;
  }
}

void StretchCache::Forget(std::uint64_t texture_id) {
  for (std::size_t i = entries_.size(); i-- > 0;) {
    if (entries_[i].key.texture_id == texture_id) Drop(i);
  }
  std::erase_if(seen_, [&](const StretchKey& k) { return k.texture_id == texture_id; });
}

void StretchCache::Clear() {
  Drawn();
  for (std::size_t i = entries_.size(); i-- > 0;) Drop(i);
  if (scratch_.texture != nullptr) SDL_DestroyTexture(scratch_.texture);
  scratch_ = {};
  scratch_w_ = scratch_h_ = 0;
  seen_.clear();
}

}  // namespace engine
