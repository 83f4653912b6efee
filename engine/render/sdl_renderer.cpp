#include "engine/render/sdl_renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/core/log.h"
#include "engine/render/gpu_probe.h"
#include "engine/render/soft_blit.h"
#include "engine/render/soft_copy.h"

namespace engine {

namespace {

// A pixel box, [x0, x1) x [y0, y1).
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
};

class SdlTexture final : public Texture {
 public:
  SdlTexture(SDL_Texture* t, int w, int h, bool o) : Texture(w, h), texture(t), opaque(o), ink{0, 0, w, h} {}
  ~SdlTexture() override {
    if (stretched && gone != nullptr) gone->push_back(id());
    if (texture != nullptr) SDL_DestroyTexture(texture);
  }
  SDL_Texture* texture;
  bool opaque;  // every pixel fully opaque (only worked out for screen-sized ones)
  // The software renderer's own pixels can be read through SDL_LockTexture (a streaming
  // texture, 32 bits with alpha, laid out as `layout`).
  bool readable = false;
  PixelLayout layout;
  // The smallest box holding every pixel that is not wholly transparent (empty: none is);
  // the rest of the picture leaves the target as it was, so copies draw only this part.
  Box ink;
  // Stretched pictures were made of it; when it goes its id goes on `gone`, so they go too.
  mutable bool stretched = false;
  std::shared_ptr<std::vector<std::uint64_t>> gone;
};

// On the software renderer: a streaming texture in the very format SDL_CreateTextureFromSurface
// would pick, so that it draws exactly as that one would and SDL_LockTexture hands back the
// renderer's own surface (no second copy of the pixels). Null when the surface is not a plain
// 32-bit one with alpha; the caller then makes the texture the usual way.
SDL_Texture* ReadableTexture(SDL_Renderer* renderer, SDL_Surface* s, PixelLayout* layout) {
  if (s->format == nullptr || s->format->Amask == 0 || s->format->palette != nullptr || SDL_HasColorKey(s) ||
      SDL_MUSTLOCK(s)) {
    return nullptr;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return nullptr;
  Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
  for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
    if (info.texture_formats[i] == s->format->format) format = s->format->format;
  }
  for (Uint32 i = 0; format == SDL_PIXELFORMAT_UNKNOWN && i < info.num_texture_formats; ++i) {
    const Uint32 f = info.texture_formats[i];
    if (!SDL_ISPIXELFORMAT_FOURCC(f) && SDL_ISPIXELFORMAT_ALPHA(f)) format = f;
  }
  if (format == SDL_PIXELFORMAT_UNKNOWN || !LayoutOf(format, layout) || layout->a < 0) return nullptr;
  SDL_Surface* converted = nullptr;
  if (format != s->format->format) {
    converted = SDL_ConvertSurfaceFormat(s, format, 0);
    if (converted == nullptr) return nullptr;
  }
  const SDL_Surface* from = converted != nullptr ? converted : s;
  SDL_Texture* t = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
  if (t != nullptr && SDL_UpdateTexture(t, nullptr, from->pixels, from->pitch) != 0) {
    SDL_DestroyTexture(t);
    t = nullptr;
  }
  if (converted != nullptr) SDL_FreeSurface(converted);
  return t;
}

// True when every pixel of a 32-bit surface with an alpha channel is fully opaque.
bool AllOpaque(SDL_Surface* s) {
  if (s == nullptr || s->format == nullptr || s->format->BytesPerPixel != 4 || s->format->Amask == 0) return false;
  const Uint32 amask = s->format->Amask;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
  bool opaque = s->pixels != nullptr;
  for (int y = 0; opaque && y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      if ((row[x] & amask) != amask) {
        opaque = false;
        break;
      }
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  return opaque;
}

// Where a surface's pixels are not wholly transparent. A surface without an alpha channel
// (or one whose transparency lies in a colour key or palette) counts as ink all over.
Box InkOf(SDL_Surface* s) {
  const Box whole{0, 0, s->w, s->h};
  if (s->format == nullptr || s->format->BytesPerPixel != 4 || s->format->Amask == 0 ||
      s->format->palette != nullptr || SDL_HasColorKey(s)) {
    return whole;
  }
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return whole;
  Box ink{s->w, s->h, 0, 0};
  const Uint32 amask = s->format->Amask;
  for (int y = 0; s->pixels != nullptr && y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
    int x = 0;
    while (x < s->w && (row[x] & amask) == 0) ++x;
    if (x == s->w) continue;
    int last = s->w - 1;
    while ((row[last] & amask) == 0) --last;
    ink.x0 = std::min(ink.x0, x);
    ink.x1 = std::max(ink.x1, last + 1);
    ink.y0 = std::min(ink.y0, y);
    ink.y1 = y + 1;
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (s->pixels == nullptr) return whole;
  return ink.empty() ? Box{} : ink;
}

SDL_FRect ToSdl(const FRectPx& r) { return {r.x, r.y, r.w, r.h}; }

Box Union(const Box& a, const Box& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

Box Intersect(const Box& a, const Box& b) {
  Box r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  return r.empty() ? Box{} : r;
}

bool Inside(const Box& inner, const Box& outer) {
  return inner.empty() || (inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 &&
                           inner.y1 <= outer.y1);
}

Box FromRect(const IRectPx& r) { return {r.x, r.y, r.x + r.w, r.y + r.h}; }

bool FiniteBox(float x0, float y0, float x1, float y1) {
  return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
}

// The picture's pixels a copy reads, as DrawOne asks for them.
SDL_Rect SourceRect(const DrawCommand& c) {
  return {static_cast<int>(c.src.x), static_cast<int>(c.src.y), static_cast<int>(c.src.w + 0.5f),
          static_cast<int>(c.src.h + 0.5f)};
}

enum class Cut { kWhole, kNothing, kPart };

// A plain copy (not turned, not mirrored) cut to its picture's ink, on the software path:
// SDL cuts the source to the picture, puts the copy's corner at the destination's corner
// cut to whole pixels and, where the sizes so cut match, blits texel for pixel, so the ink's
// pixels land where they land in the whole copy and the transparent rest changes nothing.
// kWhole where SDL would scale (its sampling would shift with the cut) or for numbers out
// of range; kNothing when the part read has no ink.
Cut PlainCut(const DrawCommand& c, const SdlTexture& t, SDL_Rect* src, SDL_Rect* dst) {
  if (c.angle != 0 || c.flip_x || c.flip_y) return Cut::kWhole;
  if (!FiniteBox(c.src.x, c.src.y, c.src.w, c.src.h) || !FiniteBox(c.dst.x, c.dst.y, c.dst.w, c.dst.h)) {
    return Cut::kWhole;
  }
  constexpr float kFar = 1e8f;
  for (const float v : {c.src.x, c.src.y, c.src.w, c.src.h, c.dst.x, c.dst.y, c.dst.w, c.dst.h}) {
    if (std::abs(v) > kFar) return Cut::kWhole;
  }
  const SDL_Rect given = SourceRect(c);
  if (given.w <= 0 || given.h <= 0) return Cut::kWhole;
  const Box read = Intersect({given.x, given.y, given.x + given.w, given.y + given.h}, {0, 0, t.width(), t.height()});
  if (read.empty()) return Cut::kWhole;
  const int x = static_cast<int>(c.dst.x), y = static_cast<int>(c.dst.y);
  if (read.x1 - read.x0 != static_cast<int>(c.dst.w) || read.y1 - read.y0 != static_cast<int>(c.dst.h)) {
    return Cut::kWhole;
  }
  const Box ink = Intersect(read, t.ink);
  if (ink.empty()) return Cut::kNothing;
  *src = {ink.x0, ink.y0, ink.x1 - ink.x0, ink.y1 - ink.y0};
  *dst = {x + (ink.x0 - read.x0), y + (ink.y0 - read.y0), src->w, src->h};
  return Cut::kPart;
}

// A scaled copy (not turned, not mirrored) that a stretched picture drawn 1:1 paints exactly
// as SDL's software renderer does, on a target of target_w x target_h; `key` the stretch and
// `dst` where the picture goes. SDL cuts the destination's corner and size to whole pixels
// (toward zero), stretches the source rectangle (cut to the picture) to that size with its
// linear filter and blends the result 1:1 with the copy's colour and alpha. Where a clip
// cuts a copy that lies wholly on the target, SDL stretches only the part let through, so
// its sampling shifts with the clip: those stay SDL's (drawn whole), as do sizes beyond what
// a stretched picture is worth keeping.
bool StretchPlan(const DrawCommand& c, const SdlTexture& t, int target_w, int target_h, StretchKey* key,
                 SDL_Rect* dst) {
  if (c.kind != DrawCommand::Kind::Texture || !t.readable || c.angle != 0 || c.flip_x || c.flip_y) return false;
  if (!FiniteBox(c.src.x, c.src.y, c.src.w, c.src.h) || !FiniteBox(c.dst.x, c.dst.y, c.dst.w, c.dst.h)) {
    return false;
  }
  constexpr float kFar = 1e8f;
  for (const float v : {c.src.x, c.src.y, c.src.w, c.src.h, c.dst.x, c.dst.y, c.dst.w, c.dst.h}) {
    if (std::abs(v) > kFar) return false;
  }
  const SDL_Rect given = SourceRect(c);
  if (given.w <= 0 || given.h <= 0) return false;
  const Box read = Intersect({given.x, given.y, given.x + given.w, given.y + given.h}, {0, 0, t.width(), t.height()});
  if (read.empty()) return false;
  const SDL_Rect d{static_cast<int>(c.dst.x), static_cast<int>(c.dst.y), static_cast<int>(c.dst.w),
                   static_cast<int>(c.dst.h)};
  // No stretched picture larger than the target (one zooming past it stays SDL's).
  if (d.w <= 0 || d.h <= 0 || static_cast<long long>(d.w) * d.h > static_cast<long long>(target_w) * target_h) {
    return false;
  }
  if (read.x1 - read.x0 == d.w && read.y1 - read.y0 == d.h) return false;  // 1:1, not scaled
  const bool on_target = d.x >= 0 && d.y >= 0 && d.x + d.w <= target_w && d.y + d.h <= target_h;
  if (on_target && c.clipped && !Inside({d.x, d.y, d.x + d.w, d.y + d.h}, FromRect(c.clip))) return false;
  *key = {c.texture_id, read.x0, read.y0, read.x1 - read.x0, read.y1 - read.y0, d.w, d.h};
  *dst = d;
  return true;
}

// A target our own blit draws into (a packed 32-bit surface).
bool PackedTarget(SDL_Surface* s) {
  PixelLayout layout;
  return s != nullptr && s->format != nullptr && s->format->BytesPerPixel == 4 && LayoutOf(s->format->format, &layout);
}

// True when our own blit can draw the turned or mirrored copy (else SDL draws it).
bool TurnsOurs(const DrawCommand& c) {
  constexpr float kLargest = 16384;
  return std::isfinite(c.angle) && std::isfinite(c.center_x) && std::isfinite(c.center_y) &&
         FiniteBox(c.dst.x, c.dst.y, c.dst.w, c.dst.h) && std::abs(c.dst.w) <= kLargest &&
         std::abs(c.dst.h) <= kLargest && std::abs(c.src.w) <= kLargest && std::abs(c.src.h) <= kLargest;
}

// The copy for our blit, placed as SDL's software renderer places a turned copy: the corner
// and size cut to whole pixels, the centre as given (by default the middle of the rectangle
// as given). `ink`: only where the picture has ink.
TurnedCopy MakeTurnedCopy(const DrawCommand& c, const SdlTexture& t, const SDL_Rect& src, bool ink) {
  auto whole = [](float v) { return static_cast<int>(std::clamp(v, -1e8f, 1e8f)); };
  TurnedCopy copy;
  copy.src_x = src.x;
  copy.src_y = src.y;
  copy.src_w = src.w;
  copy.src_h = src.h;
  copy.dst_x = whole(c.dst.x);
  copy.dst_y = whole(c.dst.y);
  copy.dst_w = whole(c.dst.w);
  copy.dst_h = whole(c.dst.h);
  copy.angle = c.angle;
  copy.center_x = c.has_center ? c.center_x : c.dst.w / 2;
  copy.center_y = c.has_center ? c.center_y : c.dst.h / 2;
  copy.flip_x = c.flip_x;
  copy.flip_y = c.flip_y;
  copy.color = c.color;
  copy.has_ink = ink;
  copy.ink = {t.ink.x0, t.ink.y0, t.ink.x1 - t.ink.x0, t.ink.y1 - t.ink.y0};
  return copy;
}

// Every pixel a command may touch, within `screen`, with a margin for filtering and
// rounding; empty when it draws nothing. `cut`: copies are drawn from their ink only;
// `turned_ours`: our own blit draws turned and mirrored copies of readable pictures.
// `stretches`: scaled copies are drawn 1:1 from these stretched pictures.
Box Bounds(const DrawCommand& c, const DrawList& list, const Box& screen, bool cut, bool turned_ours,
           const StretchCache* stretches) {
  if (c.clipped && c.clip.empty()) return {};
  if (stretches != nullptr && c.kind == DrawCommand::Kind::Texture) {
    const auto* t = dynamic_cast<const SdlTexture*>(c.texture);
    StretchKey key;
    SDL_Rect d{};
    if (t != nullptr && StretchPlan(c, *t, screen.x1, screen.y1, &key, &d)) {
      // Exactly the picture's pixels, or its ink's once the picture is kept.
      Box b{d.x, d.y, d.x + d.w, d.y + d.h};
      const Stretched* p = cut ? stretches->Peek(key) : nullptr;
      if (p != nullptr && p->has_ink_box) {
        if (p->ink_w <= 0 || p->ink_h <= 0) return {};
        b = {d.x + p->ink_x, d.y + p->ink_y, d.x + p->ink_x + p->ink_w, d.y + p->ink_y + p->ink_h};
      }
      if (c.clipped) b = Intersect(b, FromRect(c.clip));
      return Intersect(b, screen);
    }
  }
  if (cut && c.kind == DrawCommand::Kind::Texture) {
    const auto* t = dynamic_cast<const SdlTexture*>(c.texture);
    if (t != nullptr && (c.angle != 0 || c.flip_x || c.flip_y) && turned_ours && t->readable && TurnsOurs(c)) {
      const IRectPx r = TurnedReach(MakeTurnedCopy(c, *t, SourceRect(c), true), t->width(), t->height());
      if (r.empty()) return {};
      Box b = FromRect(r);
      if (c.clipped) b = Intersect(b, FromRect(c.clip));
      return Intersect(b, screen);
    }
    if (t != nullptr) {
      SDL_Rect src{}, dst{};
      const Cut how = PlainCut(c, *t, &src, &dst);
      if (how == Cut::kNothing) return {};
      if (how == Cut::kPart) {
        // Blitted texel for pixel: exactly these pixels, no margin.
        Box b{dst.x, dst.y, dst.x + dst.w, dst.y + dst.h};
        if (c.clipped) b = Intersect(b, FromRect(c.clip));
        return Intersect(b, screen);
      }
    }
  }
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (c.kind == DrawCommand::Kind::Triangles) {
    if (c.vertex_count == 0 || c.first_vertex > list.vertices.size() ||
        c.vertex_count > list.vertices.size() - c.first_vertex) {
      return {};
    }
    x0 = x1 = list.vertices[c.first_vertex].x;
    y0 = y1 = list.vertices[c.first_vertex].y;
    for (std::uint32_t i = 1; i < c.vertex_count; ++i) {
      const DrawVertex& v = list.vertices[c.first_vertex + i];
      x0 = std::min(x0, v.x);
      x1 = std::max(x1, v.x);
      y0 = std::min(y0, v.y);
      y1 = std::max(y1, v.y);
    }
  } else if (c.kind == DrawCommand::Kind::Texture && c.angle != 0) {
    const float cx = c.dst.x + (c.has_center ? c.center_x : c.dst.w / 2);
    const float cy = c.dst.y + (c.has_center ? c.center_y : c.dst.h / 2);
    const float rad = c.angle * 3.14159265358979323846f / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    const float xs[2] = {c.dst.x - cx, c.dst.x + c.dst.w - cx};
    const float ys[2] = {c.dst.y - cy, c.dst.y + c.dst.h - cy};
    bool first = true;
    for (float dx : xs) {
      for (float dy : ys) {
        const float x = cx + dx * cs - dy * sn, y = cy + dx * sn + dy * cs;
        x0 = first ? x : std::min(x0, x);
        x1 = first ? x : std::max(x1, x);
        y0 = first ? y : std::min(y0, y);
        y1 = first ? y : std::max(y1, y);
        first = false;
      }
    }
  } else {
    x0 = std::min(c.dst.x, c.dst.x + c.dst.w);
    x1 = std::max(c.dst.x, c.dst.x + c.dst.w);
    y0 = std::min(c.dst.y, c.dst.y + c.dst.h);
    y1 = std::max(c.dst.y, c.dst.y + c.dst.h);
  }
  if (!FiniteBox(x0, y0, x1, y1)) return screen;
  // Two pixels: SDL rounds the corners and a filtered edge may reach one pixel further.
  auto clamp = [](float v) { return static_cast<int>(std::clamp(v, -1e8f, 1e8f)); };
  Box b{clamp(std::floor(x0)) - 2, clamp(std::floor(y0)) - 2, clamp(std::ceil(x1)) + 2,
        clamp(std::ceil(y1)) + 2};
  if (c.clipped) b = Intersect(b, FromRect(c.clip));
  return Intersect(b, screen);
}

// True when the command is drawn pixel for pixel (a fill, a copy without scaling, turning or
// mirroring, or a turned or mirrored copy our own blit draws, which works out each pixel from
// its own position), so that a clip through it leaves the pixels it does draw as they would
// be without the clip. SDL samples scaled, turned and mirrored copies and triangles from where
// the clipped part starts, so those are only ever drawn whole. `turned_ours` as for Bounds:
// it must agree with DrawOne's choice of blit.
bool ClipsExactly(const DrawCommand& c, bool turned_ours) {
  if (c.kind == DrawCommand::Kind::Fill) return true;
  if (c.kind != DrawCommand::Kind::Texture) return false;
  if (c.angle != 0 || c.flip_x || c.flip_y) {
    const auto* t = dynamic_cast<const SdlTexture*>(c.texture);
    return turned_ours && t != nullptr && t->readable && TurnsOurs(c);
  }
  return static_cast<int>(c.dst.w) == static_cast<int>(c.src.w + 0.5f) &&
         static_cast<int>(c.dst.h) == static_cast<int>(c.src.h + 0.5f);
}

bool SameCommand(const DrawCommand& a, const DrawList& la, const DrawCommand& b, const DrawList& lb) {
  if (!(a == b)) return false;
  if (a.kind != DrawCommand::Kind::Triangles) return true;
  if (a.first_vertex + a.vertex_count > la.vertices.size() ||
      b.first_vertex + b.vertex_count > lb.vertices.size()) {
    return false;
  }
  return std::equal(la.vertices.begin() + a.first_vertex, la.vertices.begin() + a.first_vertex + a.vertex_count,
                    lb.vertices.begin() + b.first_vertex);
}

// The last command that paints every pixel of the screen with no regard for what is under it
// (an opaque fill, or an opaque picture copied 1:1 over it all), or 0: nothing before it
// can show, so drawing starts there. The cover over a scene change is one.
constexpr std::size_t kNone = ~std::size_t{0};

// The last such cover at `from` or above it, or kNone.
std::size_t LastCover(const DrawList& list, const Box& screen, std::size_t from) {
  if (list.clear.a != 255) return kNone;
  for (std::size_t i = list.commands.size(); i-- > from;) {
    const DrawCommand& c = list.commands[i];
    if (c.color.a != 255 || !ClipsExactly(c, false)) continue;
    if (c.clipped && !Inside(screen, FromRect(c.clip))) continue;
    if (c.kind == DrawCommand::Kind::Texture) {
      const auto* t = dynamic_cast<const SdlTexture*>(c.texture);
      if (t == nullptr || !t->opaque) continue;
    }
    // The box SDL fills: corners cut to whole pixels, at least one pixel each way.
    const int x = static_cast<int>(c.dst.x), y = static_cast<int>(c.dst.y);
    const int w = std::max(static_cast<int>(c.dst.w), 1), h = std::max(static_cast<int>(c.dst.h), 1);
    if (c.kind == DrawCommand::Kind::Texture && x <= screen.x0 && y <= screen.y0 && x + w >= screen.x1 &&
        y + h >= screen.y1) {
      return i;
    }
  }
  return kNone;
}

std::size_t FirstShown(const DrawList& list, const Box& screen) {
  const std::size_t i = LastCover(list, screen, 0);
  return i == kNone ? 0 : i;
}

// Where the renderer's clip lets direct drawing into `target` change pixels. What SDL has
// queued is drawn first, so the order of drawing holds.
IRectPx DirectClip(SDL_Renderer* renderer, const SDL_Surface* target) {
  IRectPx clip{0, 0, target->w, target->h};
  if (SDL_RenderIsClipEnabled(renderer) == SDL_TRUE) {
    SDL_Rect r{};
    SDL_RenderGetClipRect(renderer, &r);
    clip = clip.Intersect({r.x, r.y, r.w, r.h});
  }
  if (!clip.empty()) SDL_RenderFlush(renderer);
  return clip;
}

// A turned or mirrored copy on the software path, drawn by our own blit straight into
// `target` (SDL's makes whole scaled and turned copies first, then clips); false when it
// cannot be, and SDL draws it.
bool DrawTurned(SDL_Renderer* renderer, SDL_Surface* target, const DrawCommand& c, const SdlTexture& t,
                const SDL_Rect& src, bool ink) {
  if (target == nullptr || !TurnsOurs(c)) return false;
  if (ink && t.ink.empty()) return true;  // nothing to draw
  const IRectPx clip = DirectClip(renderer, target);
  if (clip.empty()) return true;
  const TurnedCopy copy = MakeTurnedCopy(c, t, src, ink);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(t.texture, nullptr, &pixels, &pitch) != 0) return false;
  const SoftImage image{pixels, pitch, t.width(), t.height(), t.layout};
  const bool drawn = BlitTurned(image, copy, target, clip);
  SDL_UnlockTexture(t.texture);
  return drawn;
}

// A 1:1 copy on the software path, blended by our own code straight into `target` with
// exactly SDL's bytes (SDL's blitters for these cases are scalar); false when the formats are
// not ones ours reproduces, and SDL draws it.
bool BlendFrom(SDL_Renderer* renderer, SDL_Surface* target, SDL_Texture* texture, int w, int h,
               const PixelLayout& layout, const SDL_Rect& src, const SDL_Rect& dst, Rgba8 color) {
  if (!BlendsPlain(layout, target)) return false;
  const IRectPx clip = DirectClip(renderer, target);
  if (clip.empty()) return true;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
  const SoftImage image{pixels, pitch, w, h, layout};
  const bool drawn = BlendPlain(image, {src.x, src.y, src.w, src.h, dst.x, dst.y, color}, target, clip);
  SDL_UnlockTexture(texture);
  return drawn;
}

bool DrawPlain(SDL_Renderer* renderer, SDL_Surface* target, const SdlTexture& t, const SDL_Rect& src,
               const SDL_Rect& dst, Rgba8 color) {
  return t.readable && BlendFrom(renderer, target, t.texture, t.width(), t.height(), t.layout, src, dst, color);
}

// A fill in the renderer's blend mode on the software path, drawn by our own code into
// `target` with exactly SDL's bytes; false when SDL draws it. The rectangle is the one SDL's
// software renderer fills: corners cut to whole pixels, at least a pixel each way.
bool DrawFill(SDL_Renderer* renderer, SDL_Surface* target, const FRectPx& dst, Rgba8 color) {
  if (!FillsPlain(target) || !FiniteBox(dst.x, dst.y, dst.w, dst.h)) return false;
  constexpr float kFar = 1e8f;
  for (const float v : {dst.x, dst.y, dst.w, dst.h}) {
    if (std::abs(v) > kFar) return false;
  }
  SDL_BlendMode mode = SDL_BLENDMODE_INVALID;
  if (SDL_GetRenderDrawBlendMode(renderer, &mode) != 0 || (mode != SDL_BLENDMODE_BLEND && mode != SDL_BLENDMODE_NONE)) {
    return false;
  }
  const IRectPx clip = DirectClip(renderer, target);
  if (clip.empty()) return true;
  const IRectPx rect{static_cast<int>(dst.x), static_cast<int>(dst.y), std::max(static_cast<int>(dst.w), 1),
                     std::max(static_cast<int>(dst.h), 1)};
  return FillPlain(rect, color, mode == SDL_BLENDMODE_BLEND, target, clip);
}

// Past this share of the screen a whole draw costs about the same and is simpler.
constexpr double kMostOfTheScreen = 0.6;
// More separate changes than this are drawn as one area around them all.
constexpr std::size_t kMaxAreas = 8;
// A backdrop covers at most this fraction (1/n) of the screen: it is for the few small
// things that keep moving, and it costs memory.
constexpr long long kMostBackdrop = 4;
// What one more area costs, in pixels redrawn: each flushes SDL's queue, sets its clips and
// draws every command over it once more. An area is cut into bands only where a cut saves
// more pixels than that.
constexpr long long kBandCost = 1024;
// An area made of more changes than this is drawn as it is: working out its bands would cost
// more than they save.
constexpr std::size_t kMostPieces = 64;

// A horizontal band of an area; `glued`: a command drawn only whole crosses its lower edge, so
// it goes with the next band.
struct Band {
  int y0 = 0, y1 = 0, x0 = 0, x1 = 0;
  bool glued = false;
  long long waste = 0;  // joined with the next band: the pixels the join adds
  long long area() const { return static_cast<long long>(x1 - x0) * (y1 - y0); }
};

Band Joined(const Band& a, const Band& b) {
  return {std::min(a.y0, b.y0), std::max(a.y1, b.y1), std::min(a.x0, b.x0), std::max(a.x1, b.x1), b.glued, 0};
}

// Cuts `area` across into at most `most` bands, each as wide as the changes that cross it,
// where the cut saves more than the extra area costs (a zig-zag column of glows covers much
// less than its bounding box), and appends them to `out`. `pieces`: the changes in it;
// `whole`: the boxes of the commands in it drawn only whole, which no band cuts. The bands
// cover every piece and lie inside the area. `edges`, `bands`: kept lists.
void CutIntoBands(const Box& area, const std::vector<Box>& pieces, const std::vector<Box>& whole, std::size_t most,
                  std::vector<int>& edges, std::vector<Band>& bands, std::vector<Box>* out) {
  if (most <= 1 || pieces.size() < 2 || pieces.size() + whole.size() > kMostPieces || area.area() < 2 * kBandCost) {
    out->push_back(area);
    return;
  }
  // Slabs between the pieces' top and bottom edges: each piece crosses a slab whole or not at all.
  edges.clear();
  for (const std::vector<Box>* boxes : {&pieces, &whole}) {
    for (const Box& b : *boxes) {
      edges.push_back(b.y0);
      edges.push_back(b.y1);
    }
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  bands.clear();
  for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
    Band band{edges[k], edges[k + 1], area.x1, area.x0, false};
    for (const std::vector<Box>* boxes : {&pieces, &whole}) {
      for (const Box& b : *boxes) {
        if (b.y0 >= band.y1 || b.y1 <= band.y0) continue;
        band.x0 = std::min(band.x0, b.x0);
        band.x1 = std::max(band.x1, b.x1);
      }
    }
    if (band.x0 >= band.x1) continue;  // nothing crosses it
    for (const Box& b : whole) band.glued = band.glued || (b.y0 < band.y1 && b.y1 > band.y1);
    if (!bands.empty() && bands.back().glued) {
      bands.back() = Joined(bands.back(), band);
    } else {
      bands.push_back(band);
    }
  }
  // Neighbours joined, the cheapest join first, while there are too many bands or a join
  // wastes less than an area costs. waste[i]: what joining band i and the next one wastes.
  auto waste = [&](std::size_t i) {
    return Joined(bands[i], bands[i + 1]).area() - bands[i].area() - bands[i + 1].area();
  };
  for (std::size_t i = 0; i + 1 < bands.size(); ++i) bands[i].waste = waste(i);
  while (bands.size() > 1) {
    std::size_t best = 0;
    for (std::size_t i = 1; i + 1 < bands.size(); ++i) {
      if (bands[i].waste < bands[best].waste) best = i;
    }
    if (bands.size() <= most && bands[best].waste > kBandCost) break;
    bands[best] = Joined(bands[best], bands[best + 1]);
    bands.erase(bands.begin() + static_cast<std::ptrdiff_t>(best) + 1);
    if (best + 1 < bands.size()) bands[best].waste = waste(best);
    if (best > 0) bands[best - 1].waste = waste(best - 1);
  }
  if (bands.size() == 1) {
    out->push_back(area);
    return;
  }
  for (const Band& b : bands) out->push_back(Intersect({b.x0, b.y0, b.x1, b.y1}, area));
}

}  // namespace

int SdlRenderer::OnWindowEvent(void* self, SDL_Event* event) {
  // A watch rather than the input pump's job: the window may need a repaint (uncovered,
  // resized) even when the draw list did not change.
  auto* r = static_cast<SdlRenderer*>(self);
  if (event->type == SDL_WINDOWEVENT && r->window_ != nullptr &&
      event->window.windowID == SDL_GetWindowID(r->window_)) {
    switch (event->window.event) {
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_RESIZED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_SHOWN:
        r->dirty_ = true;
        break;
      default:
        break;
    }
  }
  return 0;
}

std::unique_ptr<SdlRenderer> SdlRenderer::CreateWindow(const WindowOptions& options) {
  // Decided before video starts here: the probe runs in a child process.
  const bool accelerated = !options.prefer_software && UseAcceleratedRenderer();
  if (!accelerated) {
    // The software renderer draws into the window surface; without this hint SDL would
    // put that surface on GL again and load the very driver we avoid.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    LogError(std::string("Renderer: cannot start SDL video: ") + SDL_GetError());
    return nullptr;
  }
  IMG_Init(IMG_INIT_PNG);
  std::unique_ptr<SdlRenderer> r(new SdlRenderer());
  r->owns_video_ = true;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
  r->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
  if (r->window_ == nullptr) {
    LogError(std::string("Renderer: cannot open a window: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetWindowMinimumSize(r->window_, 90, 160);
  if (accelerated) {
    Uint32 rflags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    r->renderer_ = SDL_CreateRenderer(r->window_, -1, rflags);
  }
  if (r->renderer_ == nullptr) {
    r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (r->renderer_ == nullptr) {
    LogError(std::string("Renderer: no renderer for the window: ") + SDL_GetError());
    return nullptr;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(r->renderer_, &info);
  r->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  r->name_ = std::string("sdl-") + (info.name != nullptr ? info.name : "?");
  SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
  // The software renderer draws into the window's own surface, which keeps its pixels from
  // one present to the next; an accelerated one may hand back any buffer.
  r->keeps_pixels_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  int fps = options.frames_per_second > 0 ? options.frames_per_second : 60;
  r->pacer_ = FramePacer(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(1.0 / fps)),
                         std::chrono::steady_clock::now());
  SDL_AddEventWatch(&SdlRenderer::OnWindowEvent, r.get());
  r->input_ = WindowInputOf(r->window_);
  LogInfo("Renderer: " + r->name_ + (r->vsync_ ? " with vsync" : " with a frame limiter"));
  return r;
}

std::unique_ptr<SdlRenderer> SdlRenderer::CreateOffscreen(PixelSize size, std::uint32_t format) {
  std::unique_ptr<SdlRenderer> r(new SdlRenderer());
  r->target_ = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32,
                                              format != 0 ? format : static_cast<std::uint32_t>(SDL_PIXELFORMAT_ARGB8888));
  if (r->target_ == nullptr) {
    LogError(std::string("Renderer: cannot make an offscreen surface: ") + SDL_GetError());
    return nullptr;
  }
  r->renderer_ = SDL_CreateSoftwareRenderer(r->target_);
  if (r->renderer_ == nullptr) {
    LogError(std::string("Renderer: no software renderer: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
  r->keeps_pixels_ = true;
  r->name_ = "sdl-offscreen";
  return r;
}

SdlRenderer::~SdlRenderer() {
  if (window_ != nullptr) SDL_DelEventWatch(&SdlRenderer::OnWindowEvent, this);
  last_.Clear();  // textures go before their renderer
  stretch_.Clear();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (target_ != nullptr) SDL_FreeSurface(target_);
  if (owns_video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

PixelSize SdlRenderer::outputSize() const {
  int w = 0, h = 0;
  if (renderer_ != nullptr && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0) return {w, h};
  return {0, 0};
}

std::shared_ptr<Texture> SdlRenderer::CreateTexture(SDL_Surface* surface) {
  if (surface == nullptr || renderer_ == nullptr) return nullptr;
  PixelLayout layout;
  SDL_Texture* t = keeps_pixels_ ? ReadableTexture(renderer_, surface, &layout) : nullptr;
  const bool readable = t != nullptr;
  if (t == nullptr) t = SDL_CreateTextureFromSurface(renderer_, surface);
  if (t == nullptr) {
    LogError(std::string("Renderer: cannot make a texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  // Only a texture as large as the screen can hide everything under it.
  const PixelSize out = outputSize();
  const bool opaque = surface->w >= out.width && surface->h >= out.height && AllOpaque(surface);
  auto texture = std::make_shared<SdlTexture>(t, surface->w, surface->h, opaque);
  texture->readable = readable;
  texture->layout = layout;
  texture->ink = InkOf(surface);
  texture->gone = gone_;
  return texture;
}

void SdlRenderer::Submit(const DrawList& list) {
  drew_this_frame_ = false;
  ambient_only_ = false;
  const PixelSize size = outputSize();
  if (!dirty_ && size == last_size_ && list.SameDrawingAs(last_)) {
    ++skipped_;
    return;
  }
  // Stretched pictures of textures gone, and those unused for long, go before drawing.
  for (const std::uint64_t id : *gone_) stretch_.Forget(id);
  gone_->clear();
  stretch_.NextFrame();
  const bool partial = !dirty_ && keeps_pixels_ && size == last_size_ && DrawChanges(list);
  // A whole draw is a large change (a scene change, a page over the screen): the pictures
  // kept for the last partial redraws mostly go out of use, and would only add to the
  // memory the change needs. Partial redraws keep them again.
  if (!partial) stretch_.Clear();
  if (!partial) backdrop_.Reset();
  if (!partial) changed_areas_.assign(1, {0, 0, size.width, size.height});
  if (!partial) Draw(list);
  last_ = list;
  last_size_ = size;
  dirty_ = repaint_next_;
  repaint_next_ = false;
  drew_this_frame_ = true;
  ++drawn_;
  if (partial) ++partial_;
}

struct SdlRenderer::ChangeLists {
  std::vector<Box> areas;
  std::vector<Box> raw;              // the areas before they grew, or the backdrop's regions
  std::vector<Box> parts;            // the changed boxes the areas were made of
  std::vector<Box> pieces, whole;    // an area's parts and commands drawn only whole in it
  std::vector<Box> cut;              // the areas cut into bands
  std::vector<std::size_t> order;    // the areas, largest first
  std::vector<int> edges;
  std::vector<Band> bands;
  std::vector<IRectPx> noted;        // the areas as the backdrop takes them
  std::vector<Box> bounds;           // of the list being drawn
  std::vector<std::size_t> whole_only;  // the commands drawn only whole, that reach the screen
  std::vector<unsigned char> same;   // command i is the last list's command i again
  // The boxes of `last_`'s commands, valid while `last_` is the list they were worked out
  // for (the drawn count then) and with the same screen and ways of copying.
  std::vector<Box> last_bounds;
  std::uint64_t last_drawn = ~std::uint64_t{0};
  std::size_t last_shown = 0;  // FirstShown of `last_`
  Box last_screen;
  bool last_cut = false, last_turned_ours = false;
};

bool SdlRenderer::DrawChanges(const DrawList& list) {
  if (list.clear != last_.clear || last_size_.width <= 0 || last_size_.height <= 0) return false;
  const Box screen{0, 0, last_size_.width, last_size_.height};
  if (!changes_) changes_ = std::make_unique<ChangeLists>();
  ChangeLists& work = *changes_;
  // What changed: where the old commands drew and where the new ones draw, command by
  // command (an insertion shifts the rest, which then all count as changed). Changes far
  // apart (two cats on either side) stay apart.
  std::vector<Box>& areas = work.areas;
  areas.clear();
  work.parts.clear();
  auto add = [&](const Box& b) {
    if (b.empty()) return;
    if (!areas.empty() && !Intersect(areas.back(), b).empty()) {
      areas.back() = Union(areas.back(), b);
    } else {
      areas.push_back(b);
    }
  };
  const bool turned_ours = !sdl_turned_ && PackedTarget(DrawTarget());
  const bool cut = !whole_copies_;
  // The last list's boxes hold when this Submit follows the one that worked them out (a
  // Submit drawing without this pass counts as drawn and so ends them) and nothing they
  // depend on changed; a command equal to the last one at its place then has its box.
  const bool old_boxes = work.last_drawn == drawn_ && work.last_bounds.size() == last_.commands.size() &&
                         work.last_screen.x1 == screen.x1 && work.last_screen.y1 == screen.y1 &&
                         work.last_cut == cut && work.last_turned_ours == turned_ours;
  // Each command's box, worked out once: the loops below ask for them again and again.
  std::vector<Box>& bounds = work.bounds;
  std::vector<std::size_t>& whole_only = work.whole_only;
  std::vector<unsigned char>& same = work.same;
  bounds.resize(list.commands.size());
  same.assign(list.commands.size(), 0);
  whole_only.clear();
  for (std::size_t i = 0; i < list.commands.size(); ++i) {
    const DrawCommand& now = list.commands[i];
    same[i] = i < last_.commands.size() && SameCommand(last_.commands[i], last_, now, list);
    bounds[i] = same[i] && old_boxes ? work.last_bounds[i] : Bounds(now, list, screen, cut, turned_ours, Stretches());
    if (!bounds[i].empty() && !ClipsExactly(now, turned_ours) && !StretchesExactly(now, screen.x1, screen.y1)) {
      whole_only.push_back(i);
    }
  }
  const std::size_t n = std::max(list.commands.size(), last_.commands.size());
  bool only_ambient = true;
  for (std::size_t i = 0; i < n; ++i) {
    const DrawCommand* was = i < last_.commands.size() ? &last_.commands[i] : nullptr;
    const DrawCommand* now = i < list.commands.size() ? &list.commands[i] : nullptr;
    if (now != nullptr && same[i]) continue;
    only_ambient = only_ambient && (was == nullptr || was->ambient) && (now == nullptr || now->ambient);
    Box before;
    if (was != nullptr) {
      before = old_boxes ? work.last_bounds[i] : Bounds(*was, last_, screen, cut, turned_ours, Stretches());
      add(before);
    }
    if (now != nullptr) add(bounds[i]);
    // One part for both: a pulsing or swaying command's two boxes nearly coincide.
    const Box part = Union(before, now != nullptr ? bounds[i] : Box{});
    if (!part.empty()) work.parts.push_back(part);
  }
  // From here on the boxes are this list's, which Submit keeps as the last list.
  work.last_bounds.swap(bounds);
  work.last_drawn = drawn_ + 1;
  work.last_screen = screen;
  work.last_cut = cut;
  work.last_turned_ours = turned_ours;
  const std::vector<Box>& boxes = work.last_bounds;
  if (areas.size() > kMaxAreas) {
    Box all;
    for (const Box& b : areas) all = Union(all, b);
    areas.assign(1, all);
  }
  // The lowest command that is not the last list's command at its place: everything under
  // it drew the same pixels as in the last frame.
  const std::size_t lowest = static_cast<std::size_t>(std::find(same.begin(), same.end(), 0) - same.begin());
  // A cover is looked for among the commands that changed; under them the last list's holds
  // while its boxes do (the same screen, clear colour and commands there).
  std::size_t shown = LastCover(list, screen, lowest);
  if (shown == kNone) shown = old_boxes && work.last_shown < lowest ? work.last_shown : FirstShown(list, screen);
  work.last_shown = shown;
  const std::size_t first = draw_hidden_ ? 0 : shown;
  SDL_Surface* target = DrawTarget();
  const Backdrop::Key key{target, target != nullptr && target->format != nullptr ? target->format->format : 0u,
                          screen.x1, screen.y1, list.clear, first, DrawingWays()};
  if (backdrop_.kept() && (lowest < backdrop_.index() || !(backdrop_.key() == key))) backdrop_.Drop();
  if (use_backdrop_) {
    work.noted.clear();
    for (const Box& b : areas) work.noted.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
    backdrop_.Note(lowest, work.noted);
  }
  // A command that cannot be drawn in part widens an area to all of it; areas that come to
  // overlap become one. Only the commands from `from` up: those under it come whole from the
  // backdrop.
  auto widen = [&](std::vector<Box>& grow, std::size_t from) {
    for (bool grew = !grow.empty(); grew;) {
      grew = false;
      for (Box& area : grow) {
        for (const std::size_t i : whole_only) {
          const Box& b = boxes[i];
          if (i < from || Intersect(b, area).empty() || Inside(b, area)) continue;
          area = Union(area, b);
          grew = true;
        }
      }
      for (std::size_t i = 0; i < grow.size(); ++i) {
        for (std::size_t j = i + 1; j < grow.size();) {
          if (Intersect(grow[i], grow[j]).empty()) {
            ++j;
            continue;
          }
          grow[i] = Union(grow[i], grow[j]);
          grow.erase(grow.begin() + static_cast<std::ptrdiff_t>(j));
          grew = true;
          j = i + 1;
        }
      }
    }
  };
  // Over the backdrop when every area lies in one of its regions (an area outside is drawn
  // the usual way, and the regions grow at the next keep).
  bool over = backdrop_.kept() && first < backdrop_.index();
  if (over) {
    work.raw = areas;
    widen(areas, backdrop_.index());
    for (const Box& a : areas) over = over && backdrop_.RegionOf({a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0}) != nullptr;
    if (!over) areas.swap(work.raw);
  }
  if (!over) widen(areas, 0);
  long long total = 0;
  for (const Box& b : areas) total += b.area();
  if (static_cast<double>(total) > kMostOfTheScreen * static_cast<double>(screen.area())) return false;
  // A backdrop is kept (again) once the changes have settled in their places: none yet, or
  // the one kept no longer holds, or the changes of the recent frames have all stayed above a
  // higher index. That frame draws its regions whole, as areas grown for every command drawn
  // only whole, so that the pixels taken at the index are exactly a whole draw's.
  const std::size_t wanted = backdrop_.wantedIndex();
  bool keep = false;
  if (use_backdrop_ && backdrop_.steady() && wanted > first && (!over || wanted > backdrop_.index())) {
    backdrop_.WantedRegions({screen.x0, screen.y0, screen.x1, screen.y1}, &work.noted);
    std::vector<Box>& grown = work.raw;
    grown.clear();
    for (const IRectPx& r : work.noted) grown.push_back(FromRect(r));
    widen(grown, 0);
    long long size = 0;
    for (const Box& g : grown) size += g.area();
    keep = !grown.empty() && size <= screen.area() / kMostBackdrop;
    for (const Box& a : areas) {
      bool in = false;
      for (const Box& g : grown) in = in || Inside(a, g);
      keep = keep && in;
    }
    if (keep) {
      areas.swap(grown);
      over = false;
      backdrop_.Start(wanted, key);
    }
  }
  // Areas whose changes overlap only a little are cut into bands, so that what is drawn
  // under and over the changes (the copy from the backdrop, a dim fill over everything)
  // covers about their union rather than its bounding box. Not on a frame that keeps a
  // backdrop: that draws its regions whole.
  if (cut_areas_ && !keep && areas.size() < kMaxAreas) {
    const std::size_t whole_from = over ? backdrop_.index() : 0;
    std::vector<std::size_t>& order = work.order;
    order.resize(areas.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return areas[a].area() > areas[b].area(); });
    std::size_t spare = kMaxAreas - areas.size();
    work.cut.clear();
    for (const std::size_t k : order) {
      const Box& area = areas[k];
      work.pieces.clear();
      for (const Box& p : work.parts) {
        const Box in = Intersect(p, area);
        if (!in.empty()) work.pieces.push_back(in);
      }
      work.whole.clear();
      for (const std::size_t i : whole_only) {
        if (i < whole_from) continue;
        const Box in = Intersect(boxes[i], area);
        if (!in.empty()) work.whole.push_back(in);
      }
      const std::size_t had = work.cut.size();
      CutIntoBands(area, work.pieces, work.whole, spare + 1, work.edges, work.bands, &work.cut);
      spare -= work.cut.size() - had - 1;
    }
    areas.swap(work.cut);
  }
  changed_areas_.clear();
  ambient_only_ = only_ambient;
  in_part_ = true;
  auto draw = [&](const Box& area, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const DrawCommand& c = list.commands[i];
      if (Intersect(boxes[i], area).empty()) continue;
      const Box clip = c.clipped ? Intersect(FromRect(c.clip), area) : area;
      if (clip.empty()) continue;
      const SDL_Rect cr{clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0};
      SDL_RenderSetClipRect(renderer_, &cr);
      DrawOne(c, list);
    }
  };
  for (const Box& area : areas) {
    const SDL_Rect r{area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0};
    changed_areas_.push_back({r.x, r.y, r.w, r.h});
    SDL_RenderSetClipRect(renderer_, &r);
    std::size_t from = first;
    if (over) {
      SDL_RenderFlush(renderer_);  // what earlier areas queued lands before the copy
      if (backdrop_.Restore(target, {r.x, r.y, r.w, r.h})) {
        from = backdrop_.index();
        ++backdrop_frames_;
      } else {
        // Not expected (the target could not be written directly); the areas were not grown
        // for what lies under the index, so the next frame is drawn whole.
        backdrop_.Drop();
        repaint_next_ = true;
      }
    }
    if (from == first) {
      // The clear, limited to the area (SDL_RenderClear ignores the clip).
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(renderer_, list.clear.r, list.clear.g, list.clear.b, list.clear.a);
      if (sdl_blends_ || !DrawFill(renderer_, target,
                                   {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
                                    static_cast<float>(r.h)},
                                   list.clear)) {
        SDL_RenderFillRect(renderer_, &r);
      }
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (keep) {
      draw(area, from, wanted);
      SDL_RenderFlush(renderer_);
      backdrop_.Add(target, {r.x, r.y, r.w, r.h});
      from = wanted;
    }
    draw(area, from, list.commands.size());
  }
  if (keep && backdrop_.kept()) ++backdrop_keeps_;
  in_part_ = false;
  SDL_RenderSetClipRect(renderer_, nullptr);
  return true;
}

unsigned SdlRenderer::DrawingWays() const {
  return (draw_hidden_ ? 1u : 0u) | (sdl_turned_ ? 2u : 0u) | (sdl_blends_ ? 4u : 0u) | (whole_copies_ ? 8u : 0u) |
         (sdl_scaled_ ? 16u : 0u);
}

void SdlRenderer::Draw(const DrawList& list) {
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, list.clear.r, list.clear.g, list.clear.b, list.clear.a);
  SDL_RenderClear(renderer_);
  const PixelSize size = outputSize();
  const std::size_t first = draw_hidden_ ? 0 : FirstShown(list, Box{0, 0, size.width, size.height});
  for (std::size_t i = first; i < list.commands.size(); ++i) {
    const DrawCommand& c = list.commands[i];
    if (c.clipped) {
      if (c.clip.empty()) continue;
      SDL_Rect clip{c.clip.x, c.clip.y, c.clip.w, c.clip.h};
      SDL_RenderSetClipRect(renderer_, &clip);
    } else {
      SDL_RenderSetClipRect(renderer_, nullptr);
    }
    DrawOne(c, list);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

SDL_Surface* SdlRenderer::DrawTarget() const { return target_ != nullptr ? target_ : SDL_GetWindowSurface(window_); }

void SdlRenderer::DrawOne(const DrawCommand& c, const DrawList& list) {
  switch (c.kind) {
    case DrawCommand::Kind::Fill: {
      if (keeps_pixels_ && !sdl_blends_ &&
          DrawFill(renderer_, DrawTarget(), c.dst, c.color)) {
        break;
      }
      SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
      SDL_FRect d = ToSdl(c.dst);
      SDL_RenderFillRectF(renderer_, &d);
      break;
    }
    case DrawCommand::Kind::Texture: {
      auto* t = dynamic_cast<const SdlTexture*>(c.texture);
      if (t == nullptr) break;
      SDL_SetTextureColorMod(t->texture, c.color.r, c.color.g, c.color.b);
      SDL_SetTextureAlphaMod(t->texture, c.color.a);
      SDL_Rect src = SourceRect(c);
      SDL_FRect d = ToSdl(c.dst);
      int flip = (c.flip_x ? SDL_FLIP_HORIZONTAL : 0) | (c.flip_y ? SDL_FLIP_VERTICAL : 0);
      if (c.angle == 0 && flip == 0) {
        SDL_Rect ink_src{}, ink_dst{};
        const Cut how = keeps_pixels_ && !whole_copies_ ? PlainCut(c, *t, &ink_src, &ink_dst) : Cut::kWhole;
        if (how == Cut::kPart && (sdl_blends_ ||
            !DrawPlain(renderer_, DrawTarget(), *t, ink_src,
                       ink_dst, c.color))) {
          SDL_RenderCopy(renderer_, t->texture, &ink_src, &ink_dst);
        } else if (how == Cut::kWhole && !DrawStretched(c)) {
          SDL_RenderCopyF(renderer_, t->texture, &src, &d);
        }
      } else if (keeps_pixels_ && !sdl_turned_ && t->readable &&
                 DrawTurned(renderer_, DrawTarget(), c, *t, src,
                            !whole_copies_)) {
        // Drawn into the target directly.
      } else {
        SDL_FPoint center{c.center_x, c.center_y};
        SDL_RenderCopyExF(renderer_, t->texture, &src, &d, c.angle,
                          c.has_center ? &center : nullptr, static_cast<SDL_RendererFlip>(flip));
      }
      break;
    }
    case DrawCommand::Kind::Triangles: {
      if (c.first_vertex > list.vertices.size() || c.vertex_count > list.vertices.size() - c.first_vertex) break;
      auto* t = dynamic_cast<const SdlTexture*>(c.texture);
      verts_.clear();
      SDL_Color col{c.color.r, c.color.g, c.color.b, c.color.a};
      for (std::uint32_t i = 0; i < c.vertex_count; ++i) {
        const DrawVertex& v = list.vertices[c.first_vertex + i];
        verts_.push_back(SDL_Vertex{{v.x, v.y}, col, {v.u, v.v}});
      }
      SDL_RenderGeometry(renderer_, t != nullptr ? t->texture : nullptr, verts_.data(),
                         static_cast<int>(verts_.size()), nullptr, 0);
      break;
    }
  }
}

bool SdlRenderer::DrawStretched(const DrawCommand& c) {
  const auto* t = dynamic_cast<const SdlTexture*>(c.texture);
  if (t == nullptr || Stretches() == nullptr) return false;
  SDL_Surface* target = DrawTarget();
  StretchKey key;
  SDL_Rect d{};
  if (target == nullptr || !StretchPlan(c, *t, target->w, target->h, &key, &d)) return false;
  const Stretched* p = stretch_.Get(renderer_, t->texture, key, in_part_);
  if (p == nullptr) return false;
  t->stretched = true;
  SDL_Rect from{0, 0, key.w, key.h};
  if (!whole_copies_ && p->has_ink_box) {
    if (p->ink_w <= 0 || p->ink_h <= 0) {
      stretch_.Drawn();
      return true;  // wholly transparent
    }
    from = {p->ink_x, p->ink_y, p->ink_w, p->ink_h};
  }
  const SDL_Rect to{d.x + from.x, d.y + from.y, from.w, from.h};
  // The picture is in its source's format: our own 1:1 blend draws it where it draws that.
  if (!sdl_blends_ && t->readable &&
      BlendFrom(renderer_, target, p->texture, key.w, key.h, t->layout, from, to, c.color)) {
    stretch_.Drawn();
    return true;
  }
  SDL_SetTextureColorMod(p->texture, c.color.r, c.color.g, c.color.b);
  SDL_SetTextureAlphaMod(p->texture, c.color.a);
  SDL_RenderCopy(renderer_, p->texture, &from, &to);
  stretch_.Drawn();
  return true;
}

bool SdlRenderer::StretchesExactly(const DrawCommand& c, int target_w, int target_h) const {
  const auto* t = c.kind == DrawCommand::Kind::Texture ? dynamic_cast<const SdlTexture*>(c.texture) : nullptr;
  StretchKey key;
  SDL_Rect d{};
  return t != nullptr && Stretches() != nullptr && StretchPlan(c, *t, target_w, target_h, &key, &d);
}

void SdlRenderer::Present() {
  if (window_ == nullptr) return;  // offscreen: nothing to show, nothing to pace
  if (drew_this_frame_) {
    const bool whole = changed_areas_.size() == 1 && changed_areas_[0].x == 0 && changed_areas_[0].y == 0 &&
                       changed_areas_[0].w == last_size_.width && changed_areas_[0].h == last_size_.height;
    if (keeps_pixels_ && !whole) {
      // The software renderer's present copies the whole window surface to the screen;
      // after a partial draw only the changed parts need to go.
      SDL_RenderFlush(renderer_);
      if (!changed_areas_.empty()) {
        SDL_UpdateWindowSurfaceRects(window_, changed_areas_.data(), static_cast<int>(changed_areas_.size()));
      }
    } else {
      SDL_RenderPresent(renderer_);
    }
  }
  // The limiter also covers skipped frames and renderers whose vsync is not honoured
  // (software, Xvfb), so an idle screen sleeps most of each frame.
  // One clock read and one sleep a frame; the wait reported is the one asked for.
  const auto now = std::chrono::steady_clock::now();
  auto deadline = pacer_.Next(now);
  last_wait_ = {};
  // Only a wait on the connection that ran its whole time shows that nothing came.
  input_quiet_ = false;
  // A frame that moved only ambient drawables counts as still: shown at the pacer's lower
  // rate it looks the same. Anything else, a repaint to come, or a transfer in flight needs every slot.
  const bool busy = dirty_ || (busy_ && busy_());
  const bool still = pacer_.Still(FramePacer::ShownBy(drew_this_frame_, ambient_only_, busy));
  if (deadline <= now) return;
  if (still && input_.fd >= 0 && !InputQueued(input_)) {
    // Nothing has changed on screen for a while: one wait across several slots, cut short by
    // input, which the frame at its slot then takes as it would have at 60 frames a second.
    const auto until = pacer_.idleDeadline();
    const bool woke = FramePacer::WaitReadable(input_.fd, until - now);
    deadline = pacer_.Resume(woke ? std::chrono::steady_clock::now() : until);
    last_wait_ = deadline - now;
    if (!woke) {
      input_quiet_ = true;
      return;
    }
  } else if (input_.fd >= 0) {
    // The frame's sleep is a wait on the connection up to the deadline: input that came
    // during the frame's work makes the fd readable at once. Cut short (by input or a
    // signal), the rest of the frame is slept to the same deadline below.
    last_wait_ = deadline - now;
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left > std::chrono::steady_clock::duration::zero() && !FramePacer::WaitReadable(input_.fd, left)) {
      input_quiet_ = true;
      return;
    }
  }
  FramePacer::SleepUntil(deadline);
  last_wait_ = deadline - now;
}

SurfacePtr SdlRenderer::ReadPixels() {
  PixelSize size = outputSize();
  if (size.width <= 0 || size.height <= 0) return nullptr;
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (s == nullptr) return nullptr;
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0) {
    LogError(std::string("Renderer: cannot read the frame: ") + SDL_GetError());
    SDL_FreeSurface(s);
    return nullptr;
  }
  return SurfacePtr(s);
}

}  // namespace engine
