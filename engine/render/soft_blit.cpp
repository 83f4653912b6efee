#include "engine/render/soft_blit.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Where the compiler can build code for a later vector unit than the baseline and pick it at
// run time, four pixels go at a time on processors that have it.
#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
#define PURRVALE_FOUR_AT_A_TIME 1
#include <immintrin.h>
#endif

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
// A row's step along one direction, with its inverse (0 when the row runs along it).
struct Step {
  double b, inv;
  explicit Step(double step) : b(step), inv(std::abs(step) < 1e-9 ? 0 : 1 / step) {}
};

void Span(double a0, Step s, double lo, double hi, double* x0, double* x1) {
  if (s.inv == 0) {
    if (a0 <= lo - 1 || a0 >= hi + 1) *x0 = 1, *x1 = 0;
    return;
  }
  double p = (lo - a0) * s.inv, q = (hi - a0) * s.inv;
  if (p > q) std::swap(p, q);
  *x0 = std::max(*x0, p - 1);
  *x1 = std::min(*x1, q + 1);
}

// Narrows [x0, x1] to the pixels x where a0 + x * b lies in [lo, hi] (a part of the row
// where nothing needs clamping).
void Inner(double a0, Step s, double lo, double hi, double* x0, double* x1) {
  if (s.inv == 0) {
    if (a0 < lo || a0 > hi) *x0 = 1, *x1 = 0;
    return;
  }
  double p = (lo - a0) * s.inv, q = (hi - a0) * s.inv;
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

  // n wholly covered pixels from d on, whose samples need no clamping.
  void Run(Uint32* d, int n, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv) const {
    for (int i = 0; i < n; ++i, u += du, v += dv) Pixel(d[i], u, v, 256);
  }
};

std::atomic<bool> four_at_a_time{true};

#if defined(__SSE2__)
// The same pixel for the usual layouts (alpha in the top byte of both, red and blue in place
// or swapped), four channels at a time in 16-bit lanes. The filter rounds after each
// direction and the blend works in 256ths, so a pixel may differ by one from the scalar one.
template <bool kSwap>
struct WideShader {
  static constexpr std::uint64_t kAlphas = 0xFF000000FF000000ull;
  Uint32 keep = 0;  // target bits left as they are (a target without alpha)
  PixelLayout tl;
  bool plain = false;
  Rgba8 mod;
  int spitch = 0;
  const Uint8* sbase = nullptr;
  __m128i full;  // the colour and alpha factors (256ths, target order) of a wholly covered pixel
  bool pairs = false;
  __m128i last_column, next_row, last_row, offsets;  // for Two

  // The factors for `cov` 256ths of a pixel: coverage times the alpha mod, times the colour mod.
  __m128i Factors(Uint32 cov) const {
    const Uint32 ka = cov * mod.a;
    auto f = [&](Uint8 m) { return static_cast<short>((ka * m + 32512u) / 65025u); };
    short lane[4] = {};
    lane[tl.r / 8] = f(mod.r);
    lane[tl.g / 8] = f(mod.g);
    lane[tl.b / 8] = f(mod.b);
    lane[3] = static_cast<short>((ka + 127u) / 255u);
    return _mm_set_epi16(0, 0, 0, 0, lane[3], lane[2], lane[1], lane[0]);
  }

  // x / 255 rounded, exact for x up to 255 * 255.
  [[gnu::always_inline]] static inline __m128i Div255(__m128i x) {
    const __m128i t = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  }

  [[gnu::always_inline]] static inline __m128i Premultiply(__m128i c) {
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xFF), 0xFF);
    const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    a = _mm_or_si128(_mm_andnot_si128(alpha_lanes, a), _mm_and_si128(alpha_lanes, _mm_set1_epi16(255)));
    return Div255(_mm_mullo_epi16(c, a));
  }

  // The bilinear sample at (tu, tv) (256ths of a texel), premultiplied and in the target's
  // order, in the low four 16-bit lanes. False when all four texels are wholly transparent;
  // `opaque` when all four are wholly opaque (the sample is then too).
  [[gnu::always_inline]] inline bool Sample(Uint32 tu, Uint32 tv, __m128i* out, bool* opaque) const {
    const Uint32 wx = tu & 0xFFu, wy = tv & 0xFFu;
    const Uint8* r0 = sbase + static_cast<std::ptrdiff_t>(tv >> 8) * spitch + static_cast<std::ptrdiff_t>(tu >> 8) * 4;
    const Uint8* r1 = wy != 0 ? r0 + spitch : r0;
    // Each row's two texels; the second is not read where it has no weight (it may lie
    // past the picture).
    std::uint64_t p0 = 0, p1 = 0;
    if (wx != 0) [[likely]] {
      std::memcpy(&p0, r0, 8);
      std::memcpy(&p1, r1, 8);
    } else {
      Uint32 c0 = 0, c1 = 0;
      std::memcpy(&c0, r0, 4);
      std::memcpy(&c1, r1, 4);
      p0 = c0 * 0x100000001ull;
      p1 = c1 * 0x100000001ull;
    }
    if (((p0 | p1) & kAlphas) == 0) return false;
    const __m128i zero = _mm_setzero_si128(), k128 = _mm_set1_epi16(128), k256 = _mm_set1_epi16(256);
    __m128i top = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(p0)), zero);
    __m128i bottom = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(p1)), zero);
    *opaque = (p0 & p1 & kAlphas) == kAlphas;
    if (!*opaque) {
      top = Premultiply(top);
      bottom = Premultiply(bottom);
    }
    // Down between the rows, then across between the two columns.
    const __m128i down = _mm_set1_epi16(static_cast<short>(wy));
    __m128i col = _mm_add_epi16(_mm_mullo_epi16(top, _mm_sub_epi16(k256, down)), _mm_mullo_epi16(bottom, down));
    col = _mm_srli_epi16(_mm_add_epi16(col, k128), 8);
    const __m128i across = _mm_set1_epi32(static_cast<int>((wx << 16) | (256 - wx)));
    col = _mm_mullo_epi16(col, _mm_shufflelo_epi16(_mm_shufflehi_epi16(across, 0x55), 0x00));
    __m128i p = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(col, _mm_srli_si128(col, 8)), k128), 8);
    if constexpr (kSwap) p = _mm_shufflelo_epi16(p, _MM_SHUFFLE(3, 0, 1, 2));
    *out = p;
    return true;
  }

  // The premultiplied sample p, times the factors k, over the pixel d.
  [[gnu::always_inline]] inline void Blend(Uint32& d, __m128i p, __m128i k) const {
    const __m128i zero = _mm_setzero_si128(), k128 = _mm_set1_epi16(128);
    const __m128i s = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p, k), k128), 8);
    const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(255), _mm_shufflelo_epi16(s, 0xFF));
    const __m128i under = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(d)), zero);
    Store(d, _mm_add_epi16(s, Div255(_mm_mullo_epi16(under, rest))));
  }

  [[gnu::always_inline]] inline void Store(Uint32& d, __m128i p) const {
    const auto out = static_cast<Uint32>(_mm_cvtsi128_si32(_mm_packus_epi16(p, p)));
    d = (out & ~keep) | (d & keep);
  }

  static Uint32 Texel256(std::int64_t c) { return static_cast<Uint32>((c + (1 << (kFrac - 9))) >> (kFrac - 8)); }

  // One pixel at the edge: `cov` 256ths of it covered.
  void Pixel(Uint32& d, std::int64_t u, std::int64_t v, Uint32 cov) const {
    __m128i p;
    bool opaque = false;
    if (Sample(Texel256(u), Texel256(v), &p, &opaque)) Blend(d, p, cov == 256 ? full : Factors(cov));
  }

  // Two neighbouring wholly covered pixels, their positions (fixed point, plus half a 256th)
  // in `at` as [u, v] of the first and of the second. The texel indices and weights are
  // worked out for both at once: 16-bit lanes [col, row] of each, then [wx, wy] of each.
  [[gnu::always_inline]] inline void Two(Uint32* d, __m128i at) const {
    const __m128i t = _mm_srli_epi32(at, kFrac - 8);
    __m128i p = _mm_packs_epi32(_mm_srli_epi32(t, 8), _mm_and_si128(t, _mm_set1_epi32(255)));
    // A sample on the last column has no weight on a next one: it reads the column before
    // with no weight instead, so each row's pair of texels stays within the picture.
    const __m128i last = _mm_cmpeq_epi16(p, last_column);
    p = _mm_add_epi16(_mm_add_epi16(p, last), _mm_and_si128(_mm_slli_si128(last, 8), _mm_set1_epi16(256)));
    // The lower row, kept within the picture (where it would pass it, it has no weight).
    const __m128i below = _mm_min_epi16(_mm_add_epi16(p, next_row), last_row);
    const __m128i top_at = _mm_madd_epi16(p, offsets), bottom_at = _mm_madd_epi16(below, offsets);
    const Uint8* a0 = sbase + _mm_cvtsi128_si32(top_at);
    const Uint8* b0 = sbase + _mm_cvtsi128_si32(_mm_srli_si128(top_at, 4));
    const Uint8* a1 = sbase + _mm_cvtsi128_si32(bottom_at);
    const Uint8* b1 = sbase + _mm_cvtsi128_si32(_mm_srli_si128(bottom_at, 4));
    std::uint64_t pa0 = 0, pa1 = 0, pb0 = 0, pb1 = 0;
    std::memcpy(&pa0, a0, 8);
    std::memcpy(&pa1, a1, 8);
    std::memcpy(&pb0, b0, 8);
    std::memcpy(&pb1, b1, 8);
    if (((pa0 | pa1 | pb0 | pb1) & kAlphas) == 0) return;
    const bool opaque = (pa0 & pa1 & pb0 & pb1 & kAlphas) == kAlphas;
    const __m128i zero = _mm_setzero_si128(), k128 = _mm_set1_epi16(128), k256 = _mm_set1_epi16(256);
    const __m128i tops = _mm_set_epi64x(static_cast<long long>(pb0), static_cast<long long>(pa0));
    const __m128i bottoms = _mm_set_epi64x(static_cast<long long>(pb1), static_cast<long long>(pa1));
    __m128i ta = _mm_unpacklo_epi8(tops, zero), tb = _mm_unpackhi_epi8(tops, zero);
    __m128i ba = _mm_unpacklo_epi8(bottoms, zero), bb = _mm_unpackhi_epi8(bottoms, zero);
    if (!opaque) {
      ta = Premultiply(ta);
      tb = Premultiply(tb);
      ba = Premultiply(ba);
      bb = Premultiply(bb);
    }
    // As Sample does, for both at once.
    const __m128i w = _mm_unpackhi_epi16(p, p);  // 32-bit lanes: wx, wy of the first, of the second
    const __m128i down_a = _mm_shuffle_epi32(w, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128i down_b = _mm_shuffle_epi32(w, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i across_a = _mm_shuffle_epi32(w, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128i across_b = _mm_shuffle_epi32(w, _MM_SHUFFLE(2, 2, 2, 2));
    __m128i ca = _mm_add_epi16(_mm_mullo_epi16(ta, _mm_sub_epi16(k256, down_a)), _mm_mullo_epi16(ba, down_a));
    __m128i cb = _mm_add_epi16(_mm_mullo_epi16(tb, _mm_sub_epi16(k256, down_b)), _mm_mullo_epi16(bb, down_b));
    ca = _mm_srli_epi16(_mm_add_epi16(ca, k128), 8);
    cb = _mm_srli_epi16(_mm_add_epi16(cb, k128), 8);
    ca = _mm_mullo_epi16(ca, _mm_unpacklo_epi64(_mm_sub_epi16(k256, across_a), across_a));
    cb = _mm_mullo_epi16(cb, _mm_unpacklo_epi64(_mm_sub_epi16(k256, across_b), across_b));
    __m128i q = _mm_add_epi16(_mm_unpacklo_epi64(ca, cb), _mm_unpackhi_epi64(ca, cb));
    q = _mm_srli_epi16(_mm_add_epi16(q, k128), 8);
    if constexpr (kSwap) {
      q = _mm_shufflehi_epi16(_mm_shufflelo_epi16(q, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
    }
    const __m128i under8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d));
    if (!(opaque && plain)) {
      const __m128i f = _mm_unpacklo_epi64(full, full);
      const __m128i sp = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(q, f), k128), 8);
      const __m128i rest =
          _mm_sub_epi16(_mm_set1_epi16(255), _mm_shufflehi_epi16(_mm_shufflelo_epi16(sp, 0xFF), 0xFF));
      q = _mm_add_epi16(sp, Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(under8, zero), rest)));
    }
    const __m128i keep2 = _mm_set1_epi32(static_cast<int>(keep));
    const __m128i out = _mm_or_si128(_mm_andnot_si128(keep2, _mm_packus_epi16(q, q)), _mm_and_si128(keep2, under8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), out);
  }

#if PURRVALE_FOUR_AT_A_TIME
  [[gnu::always_inline, gnu::target("avx2")]] static inline __m256i Div255(__m256i x) {
    const __m256i t = _mm256_add_epi16(x, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
  }

  [[gnu::always_inline, gnu::target("avx2")]] static inline __m256i Premultiply(__m256i c) {
    __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(c, 0xFF), 0xFF);
    const __m256i alpha_lanes = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
    a = _mm256_or_si256(_mm256_andnot_si256(alpha_lanes, a), _mm256_and_si256(alpha_lanes, _mm256_set1_epi16(255)));
    return Div255(_mm256_mullo_epi16(c, a));
  }

  // What Two does for four pixels: each 128-bit half of the registers holds a pair, laid out
  // as Two lays out its pair, so every pixel comes out as Two (and One) make it.
  struct FourConstants {
    __m256i last_column, next_row, last_row, offsets, factors, keep;
  };

  [[gnu::always_inline, gnu::target("avx2")]] inline void Four(Uint32* d, __m256i at, const FourConstants& k) const {
    const __m256i t = _mm256_srli_epi32(at, kFrac - 8);
    __m256i p = _mm256_packs_epi32(_mm256_srli_epi32(t, 8), _mm256_and_si256(t, _mm256_set1_epi32(255)));
    const __m256i last = _mm256_cmpeq_epi16(p, k.last_column);
    p = _mm256_add_epi16(_mm256_add_epi16(p, last),
                         _mm256_and_si256(_mm256_slli_si256(last, 8), _mm256_set1_epi16(256)));
    const __m256i below = _mm256_min_epi16(_mm256_add_epi16(p, k.next_row), k.last_row);
    const __m256i top_at = _mm256_madd_epi16(p, k.offsets), bottom_at = _mm256_madd_epi16(below, k.offsets);
    const __m128i t01 = _mm256_castsi256_si128(top_at), t23 = _mm256_extracti128_si256(top_at, 1);
    const __m128i b01 = _mm256_castsi256_si128(bottom_at), b23 = _mm256_extracti128_si256(bottom_at, 1);
    std::uint64_t top[4], bottom[4];
    std::memcpy(&top[0], sbase + _mm_cvtsi128_si32(t01), 8);
    std::memcpy(&top[1], sbase + _mm_extract_epi32(t01, 1), 8);
    std::memcpy(&top[2], sbase + _mm_cvtsi128_si32(t23), 8);
    std::memcpy(&top[3], sbase + _mm_extract_epi32(t23, 1), 8);
    std::memcpy(&bottom[0], sbase + _mm_cvtsi128_si32(b01), 8);
    std::memcpy(&bottom[1], sbase + _mm_extract_epi32(b01, 1), 8);
    std::memcpy(&bottom[2], sbase + _mm_cvtsi128_si32(b23), 8);
    std::memcpy(&bottom[3], sbase + _mm_extract_epi32(b23, 1), 8);
    const std::uint64_t any = top[0] | top[1] | top[2] | top[3] | bottom[0] | bottom[1] | bottom[2] | bottom[3];
    if ((any & kAlphas) == 0) return;
    const std::uint64_t all = top[0] & top[1] & top[2] & top[3] & bottom[0] & bottom[1] & bottom[2] & bottom[3];
    const bool opaque = (all & kAlphas) == kAlphas;
    const __m256i zero = _mm256_setzero_si256(), k128 = _mm256_set1_epi16(128), k256 = _mm256_set1_epi16(256);
    __m256i tops, bottoms;
    std::memcpy(&tops, top, sizeof tops);
    std::memcpy(&bottoms, bottom, sizeof bottoms);
    __m256i ta = _mm256_unpacklo_epi8(tops, zero), tb = _mm256_unpackhi_epi8(tops, zero);
    __m256i ba = _mm256_unpacklo_epi8(bottoms, zero), bb = _mm256_unpackhi_epi8(bottoms, zero);
    if (!opaque) {
      ta = Premultiply(ta);
      tb = Premultiply(tb);
      ba = Premultiply(ba);
      bb = Premultiply(bb);
    }
    const __m256i w = _mm256_unpackhi_epi16(p, p);
    const __m256i down_a = _mm256_shuffle_epi32(w, _MM_SHUFFLE(1, 1, 1, 1));
    const __m256i down_b = _mm256_shuffle_epi32(w, _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i across_a = _mm256_shuffle_epi32(w, _MM_SHUFFLE(0, 0, 0, 0));
    const __m256i across_b = _mm256_shuffle_epi32(w, _MM_SHUFFLE(2, 2, 2, 2));
    __m256i ca = _mm256_add_epi16(_mm256_mullo_epi16(ta, _mm256_sub_epi16(k256, down_a)), _mm256_mullo_epi16(ba, down_a));
    __m256i cb = _mm256_add_epi16(_mm256_mullo_epi16(tb, _mm256_sub_epi16(k256, down_b)), _mm256_mullo_epi16(bb, down_b));
    ca = _mm256_srli_epi16(_mm256_add_epi16(ca, k128), 8);
    cb = _mm256_srli_epi16(_mm256_add_epi16(cb, k128), 8);
    ca = _mm256_mullo_epi16(ca, _mm256_unpacklo_epi64(_mm256_sub_epi16(k256, across_a), across_a));
    cb = _mm256_mullo_epi16(cb, _mm256_unpacklo_epi64(_mm256_sub_epi16(k256, across_b), across_b));
    __m256i q = _mm256_add_epi16(_mm256_unpacklo_epi64(ca, cb), _mm256_unpackhi_epi64(ca, cb));
    q = _mm256_srli_epi16(_mm256_add_epi16(q, k128), 8);
    if constexpr (kSwap) {
      q = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(q, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
    }
    const __m128i under16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    if (!(opaque && plain)) {
      const __m256i sp = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(q, k.factors), k128), 8);
      const __m256i rest = _mm256_sub_epi16(_mm256_set1_epi16(255),
                                            _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sp, 0xFF), 0xFF));
      q = _mm256_add_epi16(sp, Div255(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(under16), rest)));
    }
    const __m128i packed =
        _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(q, q), _MM_SHUFFLE(3, 1, 2, 0)));
    const __m128i keep4 = _mm256_castsi256_si128(k.keep);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     _mm_or_si128(_mm_andnot_si128(keep4, packed), _mm_and_si128(keep4, under16)));
  }

  // The first pixels of a run, four at a time; how many it drew.
  [[gnu::target("avx2")]] int RunFour(Uint32* d, int n, Uint32 uu, Uint32 vv, Uint32 su, Uint32 sv) const {
    FourConstants k;
    k.last_column = _mm256_broadcastsi128_si256(last_column);
    k.next_row = _mm256_broadcastsi128_si256(next_row);
    k.last_row = _mm256_broadcastsi128_si256(last_row);
    k.offsets = _mm256_broadcastsi128_si256(offsets);
    k.factors = _mm256_broadcastsi128_si256(_mm_unpacklo_epi64(full, full));
    k.keep = _mm256_set1_epi32(static_cast<int>(keep));
    auto lane = [](Uint32 v) { return static_cast<int>(v); };
    __m256i at = _mm256_set_epi32(lane(vv + 3 * sv), lane(uu + 3 * su), lane(vv + 2 * sv), lane(uu + 2 * su),
                                  lane(vv + sv), lane(uu + su), lane(vv), lane(uu));
    const __m256i step = _mm256_set_epi32(lane(4 * sv), lane(4 * su), lane(4 * sv), lane(4 * su), lane(4 * sv),
                                          lane(4 * su), lane(4 * sv), lane(4 * su));
    int i = 0;
    for (; i + 3 < n; i += 4, at = _mm256_add_epi32(at, step)) Four(d + i, at, k);
    return i;
  }

  static bool FourAtATime() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has && four_at_a_time.load(std::memory_order_relaxed);
  }
#endif

  // n wholly covered pixels from d on, whose samples need no clamping: their coordinates
  // stay within the picture, so 32 bits hold them (and wrapping steps land on them exactly).
  void Run(Uint32* d, int n, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv) const {
    const Uint32 half = 1u << (kFrac - 9);
    Uint32 uu = static_cast<Uint32>(u) + half, vv = static_cast<Uint32>(v) + half;
    const Uint32 su = static_cast<Uint32>(du), sv = static_cast<Uint32>(dv);
    int i = 0;
    if (pairs) {
#if PURRVALE_FOUR_AT_A_TIME
      if (n >= 4 && FourAtATime()) {
        i = RunFour(d, n, uu, vv, su, sv);
        uu += static_cast<Uint32>(i) * su;
        vv += static_cast<Uint32>(i) * sv;
      }
#endif
      __m128i at = _mm_set_epi32(static_cast<int>(vv + sv), static_cast<int>(uu + su), static_cast<int>(vv),
                                 static_cast<int>(uu));
      const __m128i step = _mm_set_epi32(static_cast<int>(2 * sv), static_cast<int>(2 * su),
                                         static_cast<int>(2 * sv), static_cast<int>(2 * su));
      const int first = i;
      for (; i + 1 < n; i += 2, at = _mm_add_epi32(at, step)) Two(d + i, at);
      uu += static_cast<Uint32>(i - first) * su;
      vv += static_cast<Uint32>(i - first) * sv;
    }
    for (; i < n; ++i, uu += su, vv += sv) One(d[i], uu >> (kFrac - 8), vv >> (kFrac - 8));
  }

  // Two at a time needs two columns and a row pitch that 16 bits hold.
  void SetUpPairs(int sw, int sh) {
    pairs = sw >= 2 && spitch > 0 && spitch <= 32767;
    const short last_col = static_cast<short>(sw - 1), last_r = static_cast<short>(sh - 1), none = 0x7FFF;
    last_column = _mm_set_epi16(none, none, none, none, none, last_col, none, last_col);
    next_row = _mm_set_epi16(0, 0, 0, 0, 1, 0, 1, 0);
    last_row = _mm_set_epi16(none, none, none, none, last_r, none, last_r, none);
    const auto pitch = static_cast<short>(pairs ? spitch : 0);
    offsets = _mm_set_epi16(0, 0, 0, 0, pitch, 4, pitch, 4);
  }

  [[gnu::always_inline]] inline void One(Uint32& d, Uint32 tu, Uint32 tv) const {
    __m128i p;
    bool opaque = false;
    if (!Sample(tu, tv, &p, &opaque)) return;
    if (opaque && plain) {
      Store(d, p);
    } else {
      Blend(d, p, full);
    }
  }
};
#endif

// The turn's cosine and sine; quarter turns exactly, so they move whole pixels.
void Turn(double angle, double* cs, double* sn) {
  double turn = std::fmod(angle, 360.0);
  if (turn < 0) turn += 360.0;
  *cs = 0;
  *sn = 0;
  if (turn == 0) {
    *cs = 1;
  } else if (turn == 90) {
    *sn = 1;
  } else if (turn == 180) {
    *cs = -1;
  } else if (turn == 270) {
    *sn = -1;
  } else {
    const double rad = turn * 3.14159265358979323846 / 180.0;
    *cs = std::cos(rad);
    *sn = std::sin(rad);
  }
}

}  // namespace

IRectPx TurnedReach(const TurnedCopy& copy, int image_width, int image_height) {
  const int sx = std::max(copy.src_x, 0), sy = std::max(copy.src_y, 0);
  const int sw = std::min(copy.src_x + copy.src_w, image_width) - sx;
  const int sh = std::min(copy.src_y + copy.src_h, image_height) - sy;
  const int dw = copy.dst_w, dh = copy.dst_h;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || !std::isfinite(copy.angle) || !std::isfinite(copy.center_x) ||
      !std::isfinite(copy.center_y)) {
    return {};
  }
  // The stretch of the rectangle (its units: destination pixels, turned back) that can
  // change a pixel: the rectangle and its fading edge (half a pixel, one here), narrowed to
  // where a bilinear sample reaches an ink texel. A sample at texel u (from the first texel's
  // centre) reads texels floor(u) and floor(u) + 1, and lies at (u + 0.5) / k in the
  // rectangle; a texel of spare each way covers the rounding. Past the picture's edge the
  // samples are clamped to it, so ink on an edge reaches the whole fade.
  double lx_lo = -1, lx_hi = dw + 1.0, ly_lo = -1, ly_hi = dh + 1.0;
  if (copy.has_ink) {
    const int ix0 = std::max(copy.ink.x - sx, 0), ix1 = std::min(copy.ink.x + copy.ink.w - sx, sw);
    const int iy0 = std::max(copy.ink.y - sy, 0), iy1 = std::min(copy.ink.y + copy.ink.h - sy, sh);
    if (copy.ink.empty() || ix0 >= ix1 || iy0 >= iy1) return {};
    const double kx = static_cast<double>(sw) / dw, ky = static_cast<double>(sh) / dh;
    if (ix0 > 0) lx_lo = std::max(lx_lo, (ix0 - 1.5) / kx);
    if (ix1 < sw) lx_hi = std::min(lx_hi, (ix1 + 1.5) / kx);
    if (iy0 > 0) ly_lo = std::max(ly_lo, (iy0 - 1.5) / ky);
    if (iy1 < sh) ly_hi = std::min(ly_hi, (iy1 + 1.5) / ky);
  }
  // Mirrored within the rectangle first, as the copy is.
  if (copy.flip_x) std::tie(lx_lo, lx_hi) = std::pair(dw - lx_hi, dw - lx_lo);
  if (copy.flip_y) std::tie(ly_lo, ly_hi) = std::pair(dh - ly_hi, dh - ly_lo);
  double cs = 0, sn = 0;
  Turn(copy.angle, &cs, &sn);
  const double cx = copy.center_x, cy = copy.center_y;
  const double px = copy.dst_x + cx, py = copy.dst_y + cy;
  // Each corner turned about the pivot onto the target: a pixel's centre, X + 0.5.
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  for (int i = 0; i < 4; ++i) {
    const double ex = (i & 1 ? lx_hi : lx_lo) - cx, ey = (i & 2 ? ly_hi : ly_lo) - cy;
    const double x = px + ex * cs - ey * sn - 0.5, y = py + ex * sn + ey * cs - 0.5;
    x0 = i == 0 ? x : std::min(x0, x);
    x1 = i == 0 ? x : std::max(x1, x);
    y0 = i == 0 ? y : std::min(y0, y);
    y1 = i == 0 ? y : std::max(y1, y);
  }
  auto whole = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
  const int bx0 = whole(std::floor(x0) - 1), by0 = whole(std::floor(y0) - 1);
  const int bx1 = whole(std::ceil(x1) + 2), by1 = whole(std::ceil(y1) + 2);
  return {bx0, by0, bx1 - bx0, by1 - by0};
}

bool FourPixelsAtATime(bool allowed) { return four_at_a_time.exchange(allowed); }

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

  double cs = 0, sn = 0;
  Turn(copy.angle, &cs, &sn);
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
  // Pixels out of the copy's reach stay as they are: only the clip's part within it is visited.
  const IRectPx reach = TurnedReach(copy, image.width, image.height);
  const int cx0 = std::max({clip.x, 0, reach.x}), cx1 = std::min({clip.x + clip.w, target->w, reach.x + reach.w});
  const int cy0 = std::max({clip.y, 0, reach.y, static_cast<int>(std::max(std::floor(ymin) - 2, -1.0))});
  const int cy1 = std::min({clip.y + clip.h, target->h, reach.y + reach.h,
                            static_cast<int>(std::min(std::ceil(ymax) + 2, 1e9))});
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
  // texels need no clamping: the plain loop. `slack` covers how far the fixed-point positions
  // may stray from exact ones (half a unit in each of the three terms, times the coordinates).
  const double slack = (3.0 + std::abs(cx0) + std::abs(cx1) + std::abs(cy0) + std::abs(cy1)) / kOne + 1.0 / 64;
  const double mx = std::max(0.5 + slack, (0.5 + slack) / kx), my = std::max(0.5 + slack, (0.5 + slack) / ky);
  // The texels a sample may read that hold ink, widened by a texel and a half for the
  // filter's reach and rounding; a side where the ink meets the source's edge has no limit
  // (samples past it are clamped onto the ink).
  double ink_u0 = -1e300, ink_u1 = 1e300, ink_v0 = -1e300, ink_v1 = 1e300;
  if (copy.has_ink) {
    const int ix0 = copy.ink.x - sx, ix1 = copy.ink.x + copy.ink.w - sx;
    const int iy0 = copy.ink.y - sy, iy1 = copy.ink.y + copy.ink.h - sy;
    if (ix0 > 0) ink_u0 = ix0 - 1.5;
    if (ix1 < sw) ink_u1 = ix1 + 0.5;
    if (iy0 > 0) ink_v0 = iy0 - 1.5;
    if (iy1 < sh) ink_v1 = iy1 + 0.5;
  }
  const double fixed = static_cast<double>(kOne);
  const Step along_x(lxx), along_y(lyx), along_u(static_cast<double>(Uxx) / fixed), along_v(static_cast<double>(Vyx) / fixed);
  const Uint8* texels = static_cast<const Uint8*>(image.pixels) + static_cast<std::ptrdiff_t>(sy) * image.pitch +
                        static_cast<std::ptrdiff_t>(sx) * 4;
  constexpr int kPrefetchStep = 8;
  auto rows = [&](const auto& shade) {
  for (int y = cy0; y < cy1; ++y) {
    double x0 = cx0, x1 = cx1 - 1;
    Span(lx0 + y * lxy, along_x, -0.5, dw + 0.5, &x0, &x1);
    Span(ly0 + y * lyy, along_y, -0.5, dh + 0.5, &x0, &x1);
    // Where the row's samples can reach the ink, from the very positions the pixels use.
    if (copy.has_ink) {
      Span(static_cast<double>(U0 + y * Uxy) / fixed, along_u, ink_u0, ink_u1, &x0, &x1);
      Span(static_cast<double>(V0 + y * Vyy) / fixed, along_v, ink_v0, ink_v1, &x0, &x1);
    }
    if (x0 > x1) continue;
    const int xa = std::max(cx0, static_cast<int>(std::floor(x0)));
    const int xb = std::min(cx1, static_cast<int>(std::ceil(x1)) + 1);
    double i0 = xa, i1 = xb - 1;
    if (dw > 2 * mx && dh > 2 * my) {
      Inner(lx0 + y * lxy, along_x, mx, dw - mx, &i0, &i1);
      Inner(ly0 + y * lyy, along_y, my, dh - my, &i0, &i1);
    } else {
      i0 = 1, i1 = 0;
    }
    int ia = xb, ib = xb;
    if (i0 <= i1) {
      ia = std::clamp(static_cast<int>(std::ceil(i0)), xa, xb);
      ib = std::clamp(static_cast<int>(std::floor(i1)) + 1, ia, xb);
    }
    // The picture is seldom in the cache when a frame draws it: ask for the texels the next
    // row reads while this one is drawn.
    {
      const std::int64_t nu = U0 + (y + 1) * Uxy, nv = V0 + (y + 1) * Vyy;
      for (int x = xa; x < xb; x += kPrefetchStep) {
        const std::int64_t pu = std::clamp(nu + x * Uxx, std::int64_t{0}, umax) >> kFrac;
        const std::int64_t pv = std::clamp(nv + x * Vyx, std::int64_t{0}, vmax) >> kFrac;
        const Uint8* at = texels + pv * image.pitch + pu * 4;
        __builtin_prefetch(at);
        if (pv + 1 < sh) __builtin_prefetch(at + image.pitch);
      }
    }
    auto* drow = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + static_cast<std::ptrdiff_t>(y) * target->pitch);
    std::int64_t lx = Lx0 + y * Lxy + xa * Lxx, ly = Ly0 + y * Lyy + xa * Lyx;
    std::int64_t u = U0 + y * Uxy + xa * Uxx, v = V0 + y * Vyy + xa * Vyx;
    for (int x = xa; x < xb; ++x, lx += Lxx, ly += Lyx, u += Uxx, v += Vyx) {
      if (x == ia) {
        // Stepping adds what the row's origin plus x steps would give: the same values.
        shade.Run(drow + ia, ib - ia, u, v, Uxx, Vyx);
        const int n = ib - ia;
        x = ib;
        lx += n * Lxx, ly += n * Lyx, u += n * Uxx, v += n * Vyx;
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
  const bool same = sl.r == tl.r && sl.g == tl.g && sl.b == tl.b;
  const bool swapped = sl.g == 8 && tl.g == 8 && sl.a == 24 &&
                       ((sl.r == 16 && sl.b == 0 && tl.r == 0 && tl.b == 16) ||
                        (sl.r == 0 && sl.b == 16 && tl.r == 16 && tl.b == 0));
#if defined(__SSE2__)
  auto wide = [&](auto& shade) {
    shade.keep = tl.a >= 0 ? 0u : ~((0xFFu << tl.r) | (0xFFu << tl.g) | (0xFFu << tl.b));
    shade.tl = tl;
    shade.plain = mod.r == 255 && mod.g == 255 && mod.b == 255 && mod.a == 255;
    shade.mod = mod;
    shade.spitch = image.pitch;
    shade.sbase = static_cast<const Uint8*>(image.pixels) + static_cast<std::ptrdiff_t>(sy) * image.pitch +
                  static_cast<std::ptrdiff_t>(sx) * 4;
    shade.full = shade.Factors(256);
    shade.SetUpPairs(sw, sh);
    rows(shade);
  };
  if (sl.a == 24 && (tl.a == 24 || tl.a < 0) && (same || swapped)) {
    if (same) {
      WideShader<false> shade;
      wide(shade);
    } else {
      WideShader<true> shade;
      wide(shade);
    }
    if (locked) SDL_UnlockSurface(target);
    return true;
  }
#endif
  if (same) {
    Shader<Order::kSame> shade;
    setUp(shade);
    rows(shade);
  } else if (swapped) {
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
