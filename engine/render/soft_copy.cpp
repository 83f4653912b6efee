#include "engine/render/soft_copy.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

namespace engine {

namespace {

constexpr Uint32 kLanes = 0x00FF00FFu;  // two channels of a pixel, a byte of room above each

// x / 255 for x up to 255 * 256, without a division; exact over that range.
inline Uint32 Div255(Uint32 x) { return (x + 1 + (x >> 8)) >> 8; }

// The same over the two 16-bit lanes of x at once.
inline Uint32 Div255Lanes(Uint32 x) { return ((x + 0x00010001u + ((x >> 8) & kLanes)) >> 8) & kLanes; }

// The picture's colour bytes in the target's order (red at bit 16), alpha on top.
template <bool kSwap>
inline Uint32 ToTarget(Uint32 s) {
  if constexpr (kSwap) {
    return (s & 0xFF00FF00u) | std::rotl(s & kLanes, 16);
  } else {
    return s;
  }
}

// No mod, picture and target in the same channel order. SDL's blitter for this case scales
// both sides by a / 256 and leaves the fractions out; the alpha byte blends as if the picture's
// were 255 (the top byte of a target without alpha takes the same rule).
inline Uint32 SameOrder(Uint32 s, Uint32 d) {
  const Uint32 a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  const Uint32 na = 255 - a;
  const Uint32 s1 = s | 0xFF000000u;
  const Uint32 lo = ((((s1 & kLanes) * a) >> 8) & kLanes) + ((((d & kLanes) * na) >> 8) & kLanes);
  const Uint32 hi = (((((s1 >> 8) & kLanes) * a) >> 8) & kLanes) + (((((d >> 8) & kLanes) * na) >> 8) & kLanes);
  return lo | (hi << 8);
}

// No mod, red and blue swapped between picture and target: d + (s - d) * a / 256 rounded
// down, the alpha (or top) byte a + d * (255 - a) / 256 rounded down.
inline Uint32 Swapped(Uint32 s, Uint32 d) {
  const Uint32 a = s >> 24;
  if (a == 0) return d;
  const Uint32 q = ToTarget<true>(s);
  if (a == 255) return q;
  const Uint32 rb = (((d & kLanes) * (256 - a) + (q & kLanes) * a) >> 8) & kLanes;
  const Uint32 g = ((((d >> 8) & 0xFFu) * (256 - a) + ((q >> 8) & 0xFFu) * a) >> 8) << 8;
  const Uint32 top = a + (((d >> 24) * (255 - a)) >> 8);
  return rb | g | (top << 24);
}

// A colour or alpha mod set: SDL's general blitter, every step divided by 255 and rounded
// down, the picture premultiplied unless opaque. It writes every pixel; a target without
// alpha gets a zero top byte.
template <bool kSwap, bool kTargetAlpha>
struct Modulated {
  Uint32 mod_rb = 0, mod_g = 0, mod_a = 255;
  bool colour = false;

  inline Uint32 operator()(Uint32 s, Uint32 d) const {
    Uint32 a = s >> 24;
    if (mod_a != 255) a = Div255(a * mod_a);
    if (a == 0) return kTargetAlpha ? d : d & 0x00FFFFFFu;
    Uint32 q = ToTarget<kSwap>(s);
    Uint32 rb = q & kLanes, g = (q >> 8) & 0xFFu;
    if (colour) {
      rb = Div255Lanes(((rb >> 16) * (mod_rb >> 16)) << 16 | ((rb & 0xFFu) * (mod_rb & 0xFFu)));
      g = Div255(g * mod_g);
    }
    if (a < 255) {
      rb = Div255Lanes(rb * a);
      g = Div255(g * a);
    }
    const Uint32 na = 255 - a;
    rb += Div255Lanes((d & kLanes) * na);
    g += Div255(((d >> 8) & 0xFFu) * na);
    const Uint32 top = kTargetAlpha ? a + Div255((d >> 24) * na) : 0;
    return rb | (g << 8) | (top << 24);
  }
};

enum class Rule { kSameOrder, kSwapped, kModulated };

#if defined(__SSE2__)
// The same rules four pixels at a time, each channel in a 16-bit lane (b, g, r, top from the
// lowest); every intermediate stays below 65536. Blocks wholly transparent are skipped and
// wholly opaque ones stored as they are.

inline __m128i Broadcast3(__m128i v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF); }

inline __m128i Div255(__m128i x) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

template <Rule kRule, bool kSwap, bool kTargetAlpha>
struct Simd8;

template <Rule kRule, bool kSwap, bool kTargetAlpha>
struct Simd {
  static constexpr bool kOn = true;
  using Eight = Simd8<kRule, kSwap, kTargetAlpha>;
  __m128i mod = _mm_set1_epi16(255);  // b, g, r, a per pixel

  void Mod(Rgba8 m) { mod = _mm_set_epi16(m.a, m.r, m.g, m.b, m.a, m.r, m.g, m.b); }

  inline __m128i Order(__m128i s) const {
    if constexpr (kSwap) {
      const __m128i lanes = _mm_set1_epi32(static_cast<int>(kLanes));
      const __m128i rb = _mm_and_si128(s, lanes);
      return _mm_or_si128(_mm_andnot_si128(lanes, s), _mm_or_si128(_mm_srli_epi32(rb, 16), _mm_slli_epi32(rb, 16)));
    } else {
      return s;
    }
  }

  // Two pixels in 16-bit lanes.
  inline __m128i Two(__m128i s, __m128i d) const {
    const __m128i top = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    if constexpr (kRule == Rule::kSameOrder) {
      const __m128i a = Broadcast3(s);
      const __m128i s1 = _mm_or_si128(s, _mm_and_si128(top, _mm_set1_epi16(255)));
      return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s1, a), 8),
                           _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), a)), 8));
    } else if constexpr (kRule == Rule::kSwapped) {
      const __m128i a = Broadcast3(s);
      // Top lane: (d * (255 - a) + 256 * a) >> 8 is a + d * (255 - a) / 256 rounded down.
      const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(256), _mm_add_epi16(a, _mm_srli_epi16(top, 15)));
      const __m128i q = _mm_or_si128(_mm_andnot_si128(top, s), _mm_and_si128(top, _mm_set1_epi16(256)));
      return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d, keep), _mm_mullo_epi16(q, a)), 8);
    } else {
      const __m128i v = Div255(_mm_mullo_epi16(s, mod));
      const __m128i a = Broadcast3(v);
      const __m128i c = Div255(_mm_mullo_epi16(_mm_or_si128(_mm_andnot_si128(top, v), _mm_and_si128(top, _mm_set1_epi16(255))), a));
      const __m128i out = _mm_add_epi16(c, Div255(_mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), a))));
      return kTargetAlpha ? out : _mm_andnot_si128(top, out);
    }
  }

  inline void Four(const Uint32* sp, Uint32* dp) const {
    const __m128i zero = _mm_setzero_si128();
    const __m128i amask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp));
    const __m128i alpha = _mm_and_si128(s, amask);
    const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
    if (_mm_movemask_epi8(clear) == 0xFFFF) {
      // Nothing shows; only a modulated copy into a target without alpha clears the top byte.
      if (kRule == Rule::kModulated && !kTargetAlpha) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dp));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), _mm_andnot_si128(amask, d));
      }
      return;
    }
    s = Order(s);
    if (kRule != Rule::kModulated) {
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, amask)) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), s);
        return;
      }
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dp));
    const __m128i lo = Two(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = Two(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    __m128i out = _mm_packus_epi16(lo, hi);
    if (kRule != Rule::kModulated) {
      // Clear texels keep the target; opaque ones are copied.
      const __m128i opaque = _mm_cmpeq_epi32(alpha, amask);
      out = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out));
      out = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, out));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), out);
  }
};
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
// The same eight pixels at a time, on processors that have AVX2 (checked when drawing). Its
// unpacking and packing work within each half of a register, so pixels keep their places.
#pragma GCC push_options
#pragma GCC target("avx2")
inline __m256i Broadcast3x(__m256i v) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xFF), 0xFF); }

inline __m256i Div255x(__m256i x) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

template <Rule kRule, bool kSwap, bool kTargetAlpha>
struct Simd8 {
  __m256i mod;  // b, g, r, a per pixel; set by Mod before drawing

  void Mod(Rgba8 m) { mod = _mm256_set_epi16(m.a, m.r, m.g, m.b, m.a, m.r, m.g, m.b, m.a, m.r, m.g, m.b, m.a, m.r, m.g, m.b); }

  inline __m256i Order(__m256i s) const {
    if constexpr (kSwap) {
      const __m256i lanes = _mm256_set1_epi32(static_cast<int>(kLanes));
      const __m256i rb = _mm256_and_si256(s, lanes);
      return _mm256_or_si256(_mm256_andnot_si256(lanes, s), _mm256_or_si256(_mm256_srli_epi32(rb, 16), _mm256_slli_epi32(rb, 16)));
    } else {
      return s;
    }
  }

  // Four pixels in 16-bit lanes (two in each half).
  inline __m256i Two(__m256i s, __m256i d) const {
    const __m256i top = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
    if constexpr (kRule == Rule::kSameOrder) {
      const __m256i a = Broadcast3x(s);
      const __m256i s1 = _mm256_or_si256(s, _mm256_and_si256(top, _mm256_set1_epi16(255)));
      return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(s1, a), 8),
                           _mm256_srli_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), a)), 8));
    } else if constexpr (kRule == Rule::kSwapped) {
      const __m256i a = Broadcast3x(s);
      // Top lane: (d * (255 - a) + 256 * a) >> 8 is a + d * (255 - a) / 256 rounded down.
      const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(256), _mm256_add_epi16(a, _mm256_srli_epi16(top, 15)));
      const __m256i q = _mm256_or_si256(_mm256_andnot_si256(top, s), _mm256_and_si256(top, _mm256_set1_epi16(256)));
      return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(d, keep), _mm256_mullo_epi16(q, a)), 8);
    } else {
      const __m256i v = Div255x(_mm256_mullo_epi16(s, mod));
      const __m256i a = Broadcast3x(v);
      const __m256i c = Div255x(_mm256_mullo_epi16(_mm256_or_si256(_mm256_andnot_si256(top, v), _mm256_and_si256(top, _mm256_set1_epi16(255))), a));
      const __m256i out = _mm256_add_epi16(c, Div255x(_mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), a))));
      return kTargetAlpha ? out : _mm256_andnot_si256(top, out);
    }
  }

  inline void Eight(const Uint32* sp, Uint32* dp) const {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i amask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sp));
    const __m256i alpha = _mm256_and_si256(s, amask);
    const __m256i clear = _mm256_cmpeq_epi32(alpha, zero);
    if (_mm256_movemask_epi8(clear) == -1) {
      // Nothing shows; only a modulated copy into a target without alpha clears the top byte.
      if (kRule == Rule::kModulated && !kTargetAlpha) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dp));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp), _mm256_andnot_si256(amask, d));
      }
      return;
    }
    s = Order(s);
    if (kRule != Rule::kModulated) {
      if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, amask)) == -1) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp), s);
        return;
      }
    }
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dp));
    const __m256i lo = Two(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
    const __m256i hi = Two(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
    __m256i out = _mm256_packus_epi16(lo, hi);
    if (kRule != Rule::kModulated) {
      // Clear texels keep the target; opaque ones are copied.
      const __m256i opaque = _mm256_cmpeq_epi32(alpha, amask);
      out = _mm256_or_si256(_mm256_and_si256(clear, d), _mm256_andnot_si256(clear, out));
      out = _mm256_or_si256(_mm256_and_si256(opaque, s), _mm256_andnot_si256(opaque, out));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp), out);
  }
};

template <typename Op, typename Four, typename Eight>
void RowsAvx2(const Uint8* src, int spitch, Uint8* dst, int dpitch, int w, int h, const Op& one, const Four& four,
              const Eight& eight) {
  for (int y = 0; y < h; ++y) {
    const auto* s = reinterpret_cast<const Uint32*>(src + static_cast<std::ptrdiff_t>(y) * spitch);
    auto* d = reinterpret_cast<Uint32*>(dst + static_cast<std::ptrdiff_t>(y) * dpitch);
    int x = 0;
    for (; x + 8 <= w; x += 8) eight.Eight(s + x, d + x);
    if (x + 4 <= w) four.Four(s + x, d + x), x += 4;
    for (; x < w; ++x) d[x] = one(s[x], d[x]);
  }
}

// Four pixels of the target in 16-bit lanes under one premultiplied colour.
inline __m256i FillFour(__m256i v, __m256i colour, __m256i keep) {
  return _mm256_add_epi16(colour, Div255x(_mm256_mullo_epi16(v, keep)));
}

// One colour over the target eight pixels at a time, as FillOver blends it: `rb`, `g` and
// `a` premultiplied in the target's order. Returns how many pixels it did (a multiple of
// eight); the rest of the row is left to the caller.
template <bool kTargetAlpha>
int FillEight(Uint32* d, int w, Uint32 rb, Uint32 g, Uint32 a) {
  const __m256i top = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
  const auto r = static_cast<short>(rb >> 16), b = static_cast<short>(rb & 0xFFu);
  const auto sa = static_cast<short>(a), sg = static_cast<short>(g);
  const __m256i colour = _mm256_set_epi16(sa, r, sg, b, sa, r, sg, b, sa, r, sg, b, sa, r, sg, b);
  const __m256i keep = _mm256_set1_epi16(static_cast<short>(255 - a));
  const __m256i zero = _mm256_setzero_si256();
  int x = 0;
  for (; x + 8 <= w; x += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
    __m256i lo = FillFour(_mm256_unpacklo_epi8(v, zero), colour, keep);
    __m256i hi = FillFour(_mm256_unpackhi_epi8(v, zero), colour, keep);
    if constexpr (!kTargetAlpha) {
      lo = _mm256_andnot_si256(top, lo);
      hi = _mm256_andnot_si256(top, hi);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_packus_epi16(lo, hi));
  }
  return x;
}
#pragma GCC pop_options

std::atomic<bool> g_without_avx2{false};

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && !g_without_avx2.load(std::memory_order_relaxed);
}
#define PURRVALE_SOFT_COPY_AVX2 1
#endif
#else
template <Rule kRule, bool kSwap, bool kTargetAlpha>
struct Simd {
  static constexpr bool kOn = false;
  void Mod(Rgba8) {}
};
#endif

// `four` does what `one` does, four pixels at a time.
template <typename Op, typename Four>
void Rows(const Uint8* src, int spitch, Uint8* dst, int dpitch, int w, int h, const Op& one, const Four& four) {
  for (int y = 0; y < h; ++y) {
    const auto* s = reinterpret_cast<const Uint32*>(src + static_cast<std::ptrdiff_t>(y) * spitch);
    auto* d = reinterpret_cast<Uint32*>(dst + static_cast<std::ptrdiff_t>(y) * dpitch);
    int x = 0;
    if constexpr (Four::kOn) {
      for (; x + 4 <= w; x += 4) four.Four(s + x, d + x);
    }
    for (; x < w; ++x) d[x] = one(s[x], d[x]);
  }
}

using SameOrderFour = Simd<Rule::kSameOrder, false, true>;
using SwappedFour = Simd<Rule::kSwapped, true, true>;
template <bool kSwap, bool kTargetAlpha>
using ModulatedFour = Simd<Rule::kModulated, kSwap, kTargetAlpha>;

bool IsArgb(const PixelLayout& l) { return l.r == 16 && l.g == 8 && l.b == 0 && l.a == 24; }
bool IsAbgr(const PixelLayout& l) { return l.r == 0 && l.g == 8 && l.b == 16 && l.a == 24; }

// One colour over the target: SDL premultiplies it (dividing by 255, rounding down) and
// blends it as the modulated copies do; a target without alpha gets a zero top byte.
template <bool kTargetAlpha>
struct FillOver {
  Uint32 rb = 0, g = 0, a = 0;  // premultiplied, in the target's order

  inline Uint32 operator()(Uint32 d) const {
    const Uint32 na = 255 - a;
    const Uint32 top = kTargetAlpha ? a + Div255((d >> 24) * na) : 0;
    return (rb + Div255Lanes((d & kLanes) * na)) | ((g + Div255(((d >> 8) & 0xFFu) * na)) << 8) | (top << 24);
  }

#if defined(__SSE2__)
  // `wide`: eight pixels at a time where the processor can.
  inline void Row(Uint32* d, int w, bool wide) const {
    int x = 0;
#if defined(PURRVALE_SOFT_COPY_AVX2)
    if (wide) x = FillEight<kTargetAlpha>(d, w, rb, g, a);
#else
    (void)wide;
#endif
    const __m128i top = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const auto r = static_cast<short>(rb >> 16), b = static_cast<short>(rb & 0xFFu);
    const __m128i colour = _mm_set_epi16(static_cast<short>(a), r, static_cast<short>(g), b, static_cast<short>(a), r,
                                         static_cast<short>(g), b);
    const __m128i keep = _mm_set1_epi16(static_cast<short>(255 - a));
    const __m128i zero = _mm_setzero_si128();
    auto two = [&](__m128i v) {
      const __m128i out = _mm_add_epi16(colour, Div255(_mm_mullo_epi16(v, keep)));
      return kTargetAlpha ? out : _mm_andnot_si128(top, out);
    };
    for (; x + 4 <= w; x += 4) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                       _mm_packus_epi16(two(_mm_unpacklo_epi8(v, zero)), two(_mm_unpackhi_epi8(v, zero))));
    }
    for (; x < w; ++x) d[x] = (*this)(d[x]);
  }
#else
  inline void Row(Uint32* d, int w, bool) const {
    for (int x = 0; x < w; ++x) d[x] = (*this)(d[x]);
  }
#endif
};

}  // namespace

void BlendWithoutAvx2(bool off) {
#if defined(PURRVALE_SOFT_COPY_AVX2)
  g_without_avx2 = off;
#else
  (void)off;
#endif
}

bool FillsPlain(const SDL_Surface* target) {
  if (target == nullptr || target->format == nullptr || SDL_MUSTLOCK(target)) return false;
  const Uint32 f = target->format->format;
  return f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888;
}

bool FillPlain(const IRectPx& rect, Rgba8 color, bool blend, SDL_Surface* target, const IRectPx& clip) {
  if (!FillsPlain(target) || target->pixels == nullptr) return false;
  const IRectPx r = rect.Intersect(clip).Intersect({0, 0, target->w, target->h});
  if (r.empty()) return true;
  const bool target_alpha = target->format->format == SDL_PIXELFORMAT_ARGB8888;
  auto row = [&](int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + static_cast<std::ptrdiff_t>(y) * target->pitch) + r.x;
  };
  if (!blend) {
    const Uint32 v = (target_alpha ? Uint32{color.a} << 24 : 0u) | Uint32{color.r} << 16 | Uint32{color.g} << 8 | color.b;
    for (int y = r.y; y < r.y + r.h; ++y) std::fill_n(row(y), r.w, v);
    return true;
  }
  auto run = [&](auto fill) {
    fill.a = color.a;
    fill.rb = Div255(Uint32{color.r} * color.a) << 16 | Div255(Uint32{color.b} * color.a);
    fill.g = Div255(Uint32{color.g} * color.a);
#if defined(PURRVALE_SOFT_COPY_AVX2)
    const bool wide = HasAvx2();
#else
    const bool wide = false;
#endif
    for (int y = r.y; y < r.y + r.h; ++y) fill.Row(row(y), r.w, wide);
  };
  if (target_alpha) {
    run(FillOver<true>{});
  } else {
    run(FillOver<false>{});
  }
  return true;
}

bool BlendsPlain(const PixelLayout& image, const SDL_Surface* target) {
  if (target == nullptr || target->format == nullptr || SDL_MUSTLOCK(target)) return false;
  const Uint32 f = target->format->format;
  return (f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888) && (IsArgb(image) || IsAbgr(image));
}

bool BlendPlain(const SoftImage& image, const PlainCopy& copy, SDL_Surface* target, const IRectPx& clip) {
  if (!BlendsPlain(image.layout, target) || image.pixels == nullptr || target->pixels == nullptr) return false;
  // Worked out wide: a corner far off the target must not wrap round onto it.
  std::int64_t sx = copy.src_x, sy = copy.src_y, w = copy.w, h = copy.h, dx = copy.dst_x, dy = copy.dst_y;
  if (sx < 0) w += sx, dx -= sx, sx = 0;
  if (sy < 0) h += sy, dy -= sy, sy = 0;
  w = std::min<std::int64_t>(w, image.width - sx);
  h = std::min<std::int64_t>(h, image.height - sy);
  const IRectPx area = clip.Intersect({0, 0, target->w, target->h});
  if (area.empty() || w <= 0 || h <= 0) return true;
  if (dx < area.x) w -= area.x - dx, sx += area.x - dx, dx = area.x;
  if (dy < area.y) h -= area.y - dy, sy += area.y - dy, dy = area.y;
  w = std::min<std::int64_t>(w, area.x + static_cast<std::int64_t>(area.w) - dx);
  h = std::min<std::int64_t>(h, area.y + static_cast<std::int64_t>(area.h) - dy);
  if (w <= 0 || h <= 0) return true;

  const auto* src = static_cast<const Uint8*>(image.pixels) + sy * image.pitch + sx * 4;
  auto* dst = static_cast<Uint8*>(target->pixels) + dy * target->pitch + dx * 4;
  const int iw = static_cast<int>(w), ih = static_cast<int>(h);
  const bool swap = IsAbgr(image.layout);
  const bool target_alpha = target->format->format == SDL_PIXELFORMAT_ARGB8888;
  const Rgba8 m = copy.color;
  auto rows = [&](const auto& one, auto four) {
    four.Mod(m);
#if defined(PURRVALE_SOFT_COPY_AVX2)
    if (HasAvx2()) {
      typename decltype(four)::Eight eight;
      eight.Mod(m);
      RowsAvx2(src, image.pitch, dst, target->pitch, iw, ih, one, four, eight);
      return;
    }
#endif
    Rows(src, image.pitch, dst, target->pitch, iw, ih, one, four);
  };
  if (m.r == 255 && m.g == 255 && m.b == 255 && m.a == 255) {
    if (swap) {
      rows(Swapped, SwappedFour{});
    } else {
      rows(SameOrder, SameOrderFour{});
    }
    return true;
  }
  auto run = [&](auto op, auto four) {
    op.colour = m.r != 255 || m.g != 255 || m.b != 255;
    op.mod_rb = (Uint32{m.r} << 16) | m.b;
    op.mod_g = m.g;
    op.mod_a = m.a;
    rows(op, four);
  };
  if (swap) {
    target_alpha ? run(Modulated<true, true>{}, ModulatedFour<true, true>{})
                 : run(Modulated<true, false>{}, ModulatedFour<true, false>{});
  } else {
    target_alpha ? run(Modulated<false, true>{}, ModulatedFour<false, true>{})
                 : run(Modulated<false, false>{}, ModulatedFour<false, false>{});
  }
  return true;
}

}  // namespace engine
