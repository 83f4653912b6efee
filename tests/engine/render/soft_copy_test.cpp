// 1:1 blended copies drawn by our own code, held byte for byte against SDL's software renderer
// drawing the same copy into a surface of the same format: random pictures holding every alpha
// value over random targets, with every kind of mod, clipped and placed part off the target.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/render/soft_copy.h"

namespace engine {
namespace {

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

Surface Make(int w, int h, Uint32 format) { return Surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format)); }

Uint32* Row(SDL_Surface* s, int y) { return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch); }

// Random colours; each row walks through all 256 alpha values from its own start, so every
// alpha meets many colours and many targets.
void Randomize(SDL_Surface* s, std::mt19937& rng, bool every_alpha) {
  const int ashift = s->format->Amask != 0 ? s->format->Ashift : 24;
  for (int y = 0; y < s->h; ++y) {
    const Uint32 start = rng();
    for (int x = 0; x < s->w; ++x) {
      Uint32 v = rng();
      if (every_alpha) v = (v & ~(0xFFu << ashift)) | (((start + static_cast<Uint32>(x)) & 0xFFu) << ashift);
      Row(s, y)[x] = v;
    }
  }
}

// Runs of wholly transparent and wholly opaque texels, as a cat picture has.
void Runs(SDL_Surface* s, std::mt19937& rng) {
  for (int y = 0; y < s->h; ++y) {
    for (int x = 0; x < s->w; ++x) {
      const Uint32 kind = (static_cast<Uint32>(x) / 7 + static_cast<Uint32>(y)) % 3;
      Row(s, y)[x] = kind == 0 ? 0u : kind == 1 ? (rng() | (0xFFu << s->format->Ashift)) : rng();
    }
  }
}

SoftImage View(SDL_Surface* s) {
  SoftImage image{s->pixels, s->pitch, s->w, s->h, {}};
  LayoutOf(s->format->format, &image.layout);
  return image;
}

struct PixelsCase {
  const char* name;
  Uint32 picture, target;
  Rgba8 mod;
};

class SameBytesAsSdl : public ::testing::TestWithParam<PixelsCase> {};

// Several placements each: whole, a part of the picture, a clip through it, part off every
// edge of the target.
TEST_P(SameBytesAsSdl, EveryAlphaEveryPlacement) {
  const PixelsCase& c = GetParam();
  struct Placement {
    SDL_Rect src;
    int x, y;
    SDL_Rect clip;
  };
  const Placement placements[] = {
      {{0, 0, 300, 40}, 5, 3, {0, 0, 320, 64}},      {{17, 9, 120, 25}, 60, 30, {0, 0, 320, 64}},
      {{0, 0, 300, 40}, 0, 0, {33, 7, 101, 19}},     {{0, 0, 300, 40}, -40, -11, {0, 0, 320, 64}},
      {{0, 0, 300, 40}, 150, 50, {0, 0, 320, 64}},   {{3, 2, 290, 37}, 1, 1, {290, 0, 30, 64}},
  };
  std::mt19937 rng(0x5eed);
  for (const bool runs : {false, true}) {
    for (const Placement& p : placements) {
      Surface picture = Make(300, 40, c.picture);
      if (runs) {
        Runs(picture.get(), rng);
      } else {
        Randomize(picture.get(), rng, true);
      }
      Surface ours = Make(320, 64, c.target), theirs = Make(320, 64, c.target);
      Randomize(ours.get(), rng, false);
      std::memcpy(theirs->pixels, ours->pixels, static_cast<std::size_t>(ours->pitch) * 64);

      SDL_Renderer* r = SDL_CreateSoftwareRenderer(theirs.get());
      ASSERT_NE(r, nullptr);
      SDL_Texture* t = SDL_CreateTexture(r, c.picture, SDL_TEXTUREACCESS_STREAMING, 300, 40);
      ASSERT_NE(t, nullptr);
      SDL_UpdateTexture(t, nullptr, picture->pixels, picture->pitch);
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_SetTextureColorMod(t, c.mod.r, c.mod.g, c.mod.b);
      SDL_SetTextureAlphaMod(t, c.mod.a);
      SDL_RenderSetClipRect(r, &p.clip);
      const SDL_Rect dst{p.x, p.y, p.src.w, p.src.h};
      SDL_RenderCopy(r, t, &p.src, &dst);
      SDL_RenderFlush(r);
      SDL_DestroyTexture(t);
      SDL_DestroyRenderer(r);

      PlainCopy copy{p.src.x, p.src.y, p.src.w, p.src.h, p.x, p.y, c.mod};
      ASSERT_TRUE(BlendPlain(View(picture.get()), copy, ours.get(), {p.clip.x, p.clip.y, p.clip.w, p.clip.h}));
      int wrong = 0;
      for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 320; ++x) {
          const Uint32 a = Row(ours.get(), y)[x], b = Row(theirs.get(), y)[x];
          if (a == b) continue;
          if (wrong++ < 3) {
            ADD_FAILURE() << std::hex << "at " << std::dec << x << "," << y << std::hex << " ours " << a << " SDL's " << b
                          << (runs ? " (runs)" : "") << " placed at " << std::dec << p.x << "," << p.y;
          }
        }
      }
      ASSERT_EQ(wrong, 0) << "pixels differing from SDL's";
    }
  }
}

constexpr Uint32 kArgb = SDL_PIXELFORMAT_ARGB8888, kAbgr = SDL_PIXELFORMAT_ABGR8888, kXrgb = SDL_PIXELFORMAT_RGB888;

INSTANTIATE_TEST_SUITE_P(
    Cases, SameBytesAsSdl,
    ::testing::Values(PixelsCase{"same_order_plain", kArgb, kArgb, {255, 255, 255, 255}},
                      PixelsCase{"same_order_window", kArgb, kXrgb, {255, 255, 255, 255}},
                      PixelsCase{"swapped_plain", kAbgr, kArgb, {255, 255, 255, 255}},
                      PixelsCase{"swapped_window", kAbgr, kXrgb, {255, 255, 255, 255}},
                      PixelsCase{"alpha_mod", kArgb, kArgb, {255, 255, 255, 128}},
                      PixelsCase{"alpha_mod_almost_opaque", kAbgr, kArgb, {255, 255, 255, 254}},
                      PixelsCase{"alpha_mod_zero", kArgb, kXrgb, {255, 255, 255, 0}},
                      PixelsCase{"colour_mod", kArgb, kArgb, {200, 100, 50, 255}},
                      PixelsCase{"colour_mod_one_channel", kAbgr, kArgb, {255, 254, 255, 255}},
                      PixelsCase{"colour_mod_black", kAbgr, kXrgb, {0, 0, 0, 255}},
                      PixelsCase{"both_mods", kArgb, kXrgb, {180, 90, 250, 77}},
                      PixelsCase{"both_mods_swapped", kAbgr, kArgb, {13, 240, 128, 201}},
                      PixelsCase{"both_mods_swapped_window", kAbgr, kXrgb, {13, 240, 128, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Formats whose blitters are not reproduced here are refused untouched, so SDL draws them;
// a copy that lies wholly off the target or its clip draws nothing and counts as drawn.
TEST(SoftCopy, RefusesOtherFormatsAndDrawsNothingOutside) {
  std::mt19937 rng(7);
  Surface picture = Make(16, 16, kArgb);
  Randomize(picture.get(), rng, true);
  struct Refused {
    Uint32 picture, target;
  };
  for (const Refused& f : {Refused{SDL_PIXELFORMAT_RGBA8888, kArgb}, Refused{SDL_PIXELFORMAT_BGRA8888, kArgb},
                           Refused{kArgb, kAbgr}, Refused{kArgb, SDL_PIXELFORMAT_RGB565}}) {
    Surface p = Make(16, 16, f.picture), target = Make(32, 32, f.target);
    Randomize(p.get(), rng, true);
    auto* bytes = static_cast<Uint8*>(target->pixels);
    for (int i = 0; i < target->pitch * target->h; ++i) bytes[i] = static_cast<Uint8>(rng());
    const std::vector<Uint8> before(static_cast<Uint8*>(target->pixels),
                                    static_cast<Uint8*>(target->pixels) + target->pitch * target->h);
    EXPECT_FALSE(BlendPlain(View(p.get()), {0, 0, 16, 16, 4, 4, {}}, target.get(), {0, 0, 32, 32}))
        << SDL_GetPixelFormatName(f.picture) << " onto " << SDL_GetPixelFormatName(f.target);
    EXPECT_EQ(std::vector<Uint8>(static_cast<Uint8*>(target->pixels),
                                 static_cast<Uint8*>(target->pixels) + target->pitch * target->h),
              before);
  }
  Surface target = Make(32, 32, kArgb);
  Randomize(target.get(), rng, false);
  const std::vector<Uint32> before(Row(target.get(), 0), Row(target.get(), 0) + 32 * 32);
  struct Nothing {
    PlainCopy copy;
    IRectPx clip;
  };
  for (const Nothing& n : {Nothing{{0, 0, 16, 16, 32, 0, {}}, {0, 0, 32, 32}},
                           Nothing{{0, 0, 16, 16, -16, 5, {}}, {0, 0, 32, 32}},
                           Nothing{{0, 0, 16, 16, 2147483600, 2147483600, {}}, {0, 0, 32, 32}},
                           Nothing{{0, 0, 16, 16, -2147483600, 0, {}}, {0, 0, 32, 32}},
                           Nothing{{0, 0, 16, 16, 4, 4, {}}, {20, 20, 0, 5}},
                           Nothing{{0, 0, 16, 16, 4, 4, {}}, {20, 0, 12, 32}},
                           Nothing{{16, 0, 16, 16, 4, 4, {}}, {0, 0, 32, 32}},
                           Nothing{{0, 0, 0, 16, 4, 4, {}}, {0, 0, 32, 32}}}) {
    EXPECT_TRUE(BlendPlain(View(picture.get()), n.copy, target.get(), n.clip));
    EXPECT_EQ(std::vector<Uint32>(Row(target.get(), 0), Row(target.get(), 0) + 32 * 32), before)
        << "copy at " << n.copy.dst_x << "," << n.copy.dst_y;
  }
}

}  // namespace
}  // namespace engine
