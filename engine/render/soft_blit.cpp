#include "engine/render/soft_blit.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine {

namespace {

// Positions are fixed point with this many fraction bits; each one is worked out from the
// pixel's own coordinates (never stepped from where a clip starts), so a pixel's value does
// not depend on the clip.
constexpr int kFrac = 16;
constexpr std::int64_t kOne = std::int64_t{1} << kFrac;
constexpr int kMaxSide = 16384;

std::int64_t Fixed(double v) { return std::llround(v * static_cast<double>(kOne)); }

// Colour bytes times alpha / 255, rounded; filtering premultiplied colours keeps a see-through
// texel's colour from bleeding into its neighbours (no dark fringe round a cut-out).
inline Uint32 Premultiply(Uint32 c, int ashift, Uint32 amask) {
  const Uint32 a = (c >> ashift) & 0xFFu;
  if (a == 255) return c;
  if (a == 0) return 0;
  Uint32 lo = (c & 0x00FF00FFu) * a + 0x00800080u;
  lo = ((lo + ((lo >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  Uint32 hi = ((c >> 8) & 0x00FF00FFu) * a + 0x00800080u;
  hi = (hi + ((hi >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return ((lo | hi) & ~amask) | (c & amask);
}

inline Uint32 Byte(Uint32 p, int shift) { return (p >> shift) & 0xFFu; }

inline Uint32 RoundByte(float v) { return static_cast<Uint32>(std::min(v + 0.5f, 255.0f)); }

// Narrows [x0, x1] to the pixels x of a row where a0 + x * b lies in (lo, hi), widened by a
// pixel either way: the exact test is made per pixel.
void Span(double a0, double b, double lo, double hi, double* x0, double* x1) {
  if (std::abs(b) < 1e-9) {
    if (a0 <= lo - 1 || a0 >= hi + 1) *x0 = 1, *x1 = 0;
    return;
  }
  double p = (lo - a0) / b, q = (hi - a0) / b;
  if (p > q) std::swap(p, q);
  *x0 = std::max(*x0, p - 1);
  *x1 = std::min(*x1, q + 1);
}

// Narrows [x0, x1] to the pixels x where a0 + x * b lies in [lo, hi] (a part of the row
// where nothing needs clamping).
void Inner(double a0, double b, double lo, double hi, double* x0, double* x1) {
  if (std::abs(b) < 1e-9) {
    if (a0 < lo || a0 > hi) *x0 = 1, *x1 = 0;
    return;
  }
  double p = (lo - a0) / b, q = (hi - a0) / b;
  if (p > q) std::swap(p, q);
  *x0 = std::max(*x0, p);
  *x1 = std::min(*x1, q);
}

// How a source pixel's channels move into the target's order.
enum class Order { kSame, kSwapRedBlue, kAny };

// One destination pixel: the bilinear sample at texel position (u, v) (fixed point, from
// the first texel's centre, already within the source), `cov` 256ths of it, blended in.
template <Order kOrder>
struct Shader {
  PixelLayout sl, tl;
  Uint32 amask = 0, keep = 0;
  bool plain = false;
  float fr = 1, fg = 1, fb = 1, fa = 1;
  int spitch = 0;
  const Uint8* sbase = nullptr;

  // The colour bytes of p (source order) in the target's order, the rest zero.
  [[gnu::always_inline]] inline Uint32 Reorder(Uint32 p) const {
    if constexpr (kOrder == Order::kSame) {
      return p & ~amask;
    } else if constexpr (kOrder == Order::kSwapRedBlue) {
      return ((p & ~amask) & 0x0000FF00u) | std::rotl(p & 0x00FF00FFu, 16);
    } else {
      return (Byte(p, sl.r) << tl.r) | (Byte(p, sl.g) << tl.g) | (Byte(p, sl.b) << tl.b);
    }
  }

  [[gnu::always_inline]] inline void Pixel(Uint32& d, std::int64_t u, std::int64_t v, Uint32 cov) const {
    const auto tu = static_cast<Uint32>((u + (1 << (kFrac - 9))) >> (kFrac - 8));
    const auto tv = static_cast<Uint32>((v + (1 << (kFrac - 9))) >> (kFrac - 8));
    const Uint32 wx = tu & 0xFFu, wy = tv & 0xFFu;
    const auto* r0 = reinterpret_cast<const Uint32*>(sbase + static_cast<std::ptrdiff_t>(tv >> 8) * spitch) + (tu >> 8);
    const auto* r1 = wy != 0 ? reinterpret_cast<const Uint32*>(reinterpret_cast<const Uint8*>(r0) + spitch) : r0;
    Uint32 c00 = r0[0], c01 = wx != 0 ? r0[1] : c00, c10 = r1[0], c11 = wx != 0 ? r1[1] : c10;
    if (((c00 | c01 | c10 | c11) & amask) == 0) return;
    if ((c00 & c01 & c10 & c11 & amask) != amask) {
      c00 = Premultiply(c00, sl.a, amask);
      c01 = Premultiply(c01, sl.a, amask);
      c10 = Premultiply(c10, sl.a, amask);
      c11 = Premultiply(c11, sl.a, amask);
    }
    // The four weights in 256ths, summing to 256 exactly.
    const Uint32 w01 = (wx * (256 - wy)) >> 8, w11 = (wx * wy) >> 8;
    const Uint32 w00 = 256 - wy - w01, w10 = wy - w11;
    const Uint32 lo = ((c00 & 0x00FF00FFu) * w00 + (c01 & 0x00FF00FFu) * w01 + (c10 & 0x00FF00FFu) * w10 +
                       (c11 & 0x00FF00FFu) * w11 + 0x00800080u) >> 8 & 0x00FF00FFu;
    const Uint32 hi = (((c00 >> 8) & 0x00FF00FFu) * w00 + ((c01 >> 8) & 0x00FF00FFu) * w01 +
                       ((c10 >> 8) & 0x00FF00FFu) * w10 + ((c11 >> 8) & 0x00FF00FFu) * w11 + 0x00800080u) &
                      0xFF00FF00u;
    const Uint32 p = lo | hi;
    const Uint32 pa = Byte(p, sl.a);
    if (pa == 0) return;
    const Uint32 q = Reorder(p);
    if (plain && cov == 256 && pa == 255) {
      d = q | (tl.a >= 0 ? 0xFFu << tl.a : d & keep);
      return;
    }
    // q is premultiplied: dst = q * k + dst * (1 - a * k).
    const float k = static_cast<float>(cov) * fa;
    const float a = static_cast<float>(pa) * k;
    const float rest = 1.0f - a / 255.0f;
    const Uint32 r = RoundByte(static_cast<float>(Byte(q, tl.r)) * k * fr + static_cast<float>(Byte(d, tl.r)) * rest);
    const Uint32 g = RoundByte(static_cast<float>(Byte(q, tl.g)) * k * fg + static_cast<float>(Byte(d, tl.g)) * rest);
    const Uint32 b = RoundByte(static_cast<float>(Byte(q, tl.b)) * k * fb + static_cast<float>(Byte(d, tl.b)) * rest);
    const Uint32 top = tl.a >= 0 ? RoundByte(a + static_cast<float>(Byte(d, tl.a)) * rest) << tl.a : d & keep;
    d = (r << tl.r) | (g << tl.g) | (b << tl.b) | top;
  }
};

}  // namespace

bool LayoutOf(std::uint32_t sdl_format, PixelLayout* layout) {
  int bpp = 0;
  Uint32 r = 0, g = 0, b = 0, a = 0;
  // Four bytes a pixel (RGB888 counts 24 bits of them).
  if (SDL_BYTESPERPIXEL(sdl_format) != 4 || SDL_PIXELTYPE(sdl_format) != SDL_PIXELTYPE_PACKED32 ||
      SDL_PIXELLAYOUT(sdl_format) != SDL_PACKEDLAYOUT_8888 ||
      SDL_PixelFormatEnumToMasks(sdl_format, &bpp, &r, &g, &b, &a) != SDL_TRUE || r == 0 || g == 0 || b == 0) {
    return false;
  }
  layout->r = std::countr_zero(r);
  layout->g = std::countr_zero(g);
  layout->b = std::countr_zero(b);
  layout->a = a != 0 ? std::countr_zero(a) : -1;
  return true;
}

bool BlitTurned(const SoftImage& image, const TurnedCopy& copy, SDL_Surface* target, const IRectPx& clip) {
  if (target == nullptr || target->format == nullptr || target->pixels == nullptr) return false;
  PixelLayout tl;
  if (target->format->BytesPerPixel != 4 || !LayoutOf(target->format->format, &tl)) return false;
  if (copy.dst_w > kMaxSide || copy.dst_h > kMaxSide || copy.src_w > kMaxSide || copy.src_h > kMaxSide) {
    return false;
  }
  if (image.pixels == nullptr || image.layout.a < 0) return false;
  // The source cut to the picture, as SDL cuts it (the destination stays as given).
  const int sx = std::max(copy.src_x, 0), sy = std::max(copy.src_y, 0);
  const int sw = std::min(copy.src_x + copy.src_w, image.width) - sx;
  const int sh = std::min(copy.src_y + copy.src_h, image.height) - sy;
  const int dw = copy.dst_w, dh = copy.dst_h;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return true;  // draws nothing, as SDL does

  double turn = std::fmod(copy.angle, 360.0);
  if (turn < 0) turn += 360.0;
  double cs = 0, sn = 0;
  // Quarter turns exactly, so they move whole pixels.
  if (turn == 0) {
    cs = 1;
  } else if (turn == 90) {
    sn = 1;
  } else if (turn == 180) {
    cs = -1;
  } else if (turn == 270) {
    sn = -1;
  } else {
    const double rad = turn * 3.14159265358979323846 / 180.0;
    cs = std::cos(rad);
    sn = std::sin(rad);
  }
  const double cx = copy.center_x, cy = copy.center_y;
  const double px = copy.dst_x + cx, py = copy.dst_y + cy;  // the pivot on the target

  // A pixel's centre (X + 0.5, Y + 0.5) turned back about the pivot and mirrored, in
  // destination-rectangle units: lx = lx0 + X * lxx + Y * lxy, and so ly.
  double lx0 = cx + (0.5 - px) * cs + (0.5 - py) * sn, lxx = cs, lxy = sn;
  double ly0 = cy - (0.5 - px) * sn + (0.5 - py) * cs, lyx = -sn, lyy = cs;
  if (copy.flip_x) lx0 = dw - lx0, lxx = -lxx, lxy = -lxy;
  if (copy.flip_y) ly0 = dh - ly0, lyx = -lyx, lyy = -lyy;
  // In texels, from the first texel's centre.
  const double kx = static_cast<double>(sw) / dw, ky = static_cast<double>(sh) / dh;

  const std::int64_t Lx0 = Fixed(lx0), Lxx = Fixed(lxx), Lxy = Fixed(lxy);
  const std::int64_t Ly0 = Fixed(ly0), Lyx = Fixed(lyx), Lyy = Fixed(lyy);
  const std::int64_t U0 = Fixed(lx0 * kx - 0.5), Uxx = Fixed(lxx * kx), Uxy = Fixed(lxy * kx);
  const std::int64_t V0 = Fixed(ly0 * ky - 0.5), Vyx = Fixed(lyx * ky), Vyy = Fixed(lyy * ky);
  const std::int64_t DW = std::int64_t{dw} << kFrac, DH = std::int64_t{dh} << kFrac, half = kOne / 2;
  const std::int64_t umax = std::int64_t{sw - 1} << kFrac, vmax = std::int64_t{sh - 1} << kFrac;

  // Rows the turned rectangle reaches, with its fading edge.
  double ymin = 0, ymax = 0;
  for (int i = 0; i < 4; ++i) {
    const double ex = (i & 1 ? dw : 0) - cx, ey = (i & 2 ? dh : 0) - cy;
    const double y = py + ex * sn + ey * cs;
    ymin = i == 0 ? y : std::min(ymin, y);
    ymax = i == 0 ? y : std::max(ymax, y);
  }
  const int cx0 = std::max(clip.x, 0), cx1 = std::min(clip.x + clip.w, target->w);
  const int cy0 = std::max({clip.y, 0, static_cast<int>(std::max(std::floor(ymin) - 2, -1.0))});
  const int cy1 = std::min({clip.y + clip.h, target->h, static_cast<int>(std::min(std::ceil(ymax) + 2, 1e9))});
  if (cx0 >= cx1 || cy0 >= cy1) return true;

  const bool locked = SDL_MUSTLOCK(target);
  if (locked && SDL_LockSurface(target) != 0) return false;

  const PixelLayout& sl = image.layout;
  const Rgba8 mod = copy.color;
  auto setUp = [&](auto& shade) {
    shade.sl = sl;
    shade.tl = tl;
    shade.amask = 0xFFu << sl.a;
    shade.keep = tl.a >= 0 ? 0u : ~((0xFFu << tl.r) | (0xFFu << tl.g) | (0xFFu << tl.b));
    shade.plain = mod.r == 255 && mod.g == 255 && mod.b == 255 && mod.a == 255;
    shade.fr = mod.r / 255.0f;
    shade.fg = mod.g / 255.0f;
    shade.fb = mod.b / 255.0f;
    shade.fa = mod.a / (255.0f * 256.0f);
    shade.spitch = image.pitch;
    shade.sbase = static_cast<const Uint8*>(image.pixels) + static_cast<std::ptrdiff_t>(sy) * image.pitch +
                  static_cast<std::ptrdiff_t>(sx) * 4;
  };

  // Inside this margin from each edge (destination pixels) a pixel is wholly covered and its
  // texels need no clamping: the plain loop. The extra pixel keeps rounding on the safe side.
  const double mx = std::max(0.5, 0.5 / kx) + 1, my = std::max(0.5, 0.5 / ky) + 1;
  auto rows = [&](const auto& shade) {
  for (int y = cy0; y < cy1; ++y) {
    double x0 = cx0, x1 = cx1 - 1;
    Span(lx0 + y * lxy, lxx, -0.5, dw + 0.5, &x0, &x1);
    Span(ly0 + y * lyy, lyx, -0.5, dh + 0.5, &x0, &x1);
    if (x0 > x1) continue;
    const int xa = std::max(cx0, static_cast<int>(std::floor(x0)));
    const int xb = std::min(cx1, static_cast<int>(std::ceil(x1)) + 1);
    double i0 = xa, i1 = xb - 1;
    if (dw > 2 * mx && dh > 2 * my) {
      Inner(lx0 + y * lxy, lxx, mx, dw - mx, &i0, &i1);
      Inner(ly0 + y * lyy, lyx, my, dh - my, &i0, &i1);
    } else {
      i0 = 1, i1 = 0;
    }
    int ia = xb, ib = xb;
    if (i0 <= i1) {
      ia = std::clamp(static_cast<int>(std::ceil(i0)), xa, xb);
      ib = std::clamp(static_cast<int>(std::floor(i1)) + 1, ia, xb);
    }
    auto* drow = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + static_cast<std::ptrdiff_t>(y) * target->pitch);
    std::int64_t lx = Lx0 + y * Lxy + xa * Lxx, ly = Ly0 + y * Lyy + xa * Lyx;
    std::int64_t u = U0 + y * Uxy + xa * Uxx, v = V0 + y * Vyy + xa * Vyx;
    for (int x = xa; x < xb; ++x, lx += Lxx, ly += Lyx, u += Uxx, v += Vyx) {
      if (x == ia) {
        for (; x < ib; ++x, lx += Lxx, ly += Lyx, u += Uxx, v += Vyx) shade.Pixel(drow[x], u, v, 256);
        if (x == xb) break;
      }
      // How much of the pixel the rectangle covers, by its distance to each edge.
      const std::int64_t ex = std::min(lx, DW - lx) + half, ey = std::min(ly, DH - ly) + half;
      if (ex <= 0 || ey <= 0) continue;
      const auto cov = static_cast<Uint32>((std::min(ex, kOne) >> (kFrac - 8)) * (std::min(ey, kOne) >> (kFrac - 8)) >> 8);
      if (cov == 0) continue;
      shade.Pixel(drow[x], std::clamp(u, std::int64_t{0}, umax), std::clamp(v, std::int64_t{0}, vmax), cov);
    }
  }
  };
  // The common byte orders get a loop of their own.
  if (sl.r == tl.r && sl.g == tl.g && sl.b == tl.b) {
    Shader<Order::kSame> shade;
    setUp(shade);
    rows(shade);
  } else if (sl.g == 8 && tl.g == 8 && sl.a == 24 && ((sl.r == 16 && sl.b == 0 && tl.r == 0 && tl.b == 16) ||
                                                       (sl.r == 0 && sl.b == 16 && tl.r == 16 && tl.b == 0))) {
    Shader<Order::kSwapRedBlue> shade;
    setUp(shade);
    rows(shade);
  } else {
    Shader<Order::kAny> shade;
    setUp(shade);
    rows(shade);
  }
  if (locked) SDL_UnlockSurface(target);
  return true;
}

}  // namespace engine
