// 1:1 blended copies drawn by our own code, held byte for byte against SDL's software renderer
// drawing the same copy into a surface of the same format: random pictures holding every alpha
// value over random targets, with every kind of mod, clipped and placed part off the target.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/render/sdl_renderer.h"
#include "engine/render/soft_copy.h"
#include "tests/engine/render/renderer_pixels.h"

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

// Blends four pixels at a time while it lives, where the processor could do eight.
struct FourAtATime {
  explicit FourAtATime(bool on) { BlendWithoutAvx2(on); }
  ~FourAtATime() { BlendWithoutAvx2(false); }
  FourAtATime(const FourAtATime&) = delete;
  FourAtATime& operator=(const FourAtATime&) = delete;
};

struct PixelsCase {
  const char* name;
  Uint32 picture, target;
  Rgba8 mod;
};

class SameBytesAsSdl : public ::testing::TestWithParam<PixelsCase> {};

// Several placements each: whole, a part of the picture, a clip through it, part off every
// edge of the target; eight pixels at a time where the processor can, and four.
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
  for (const bool four : {false, true}) {
    const FourAtATime guard(four);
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
        ASSERT_EQ(wrong, 0) << "pixels differing from SDL's" << (four ? " four at a time" : "");
      }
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

// Fills, blended and not, in every alpha, against SDL_RenderFillRect on the same target: the
// rectangle as the renderer passes it (whole pixels, at least one each way), clipped; eight
// pixels at a time where the processor can, and four.
TEST(SoftCopy, FillsAsSdlFillsInEveryAlpha) {
  struct Shape {
    IRectPx rect;
    SDL_Rect clip;
  };
  const Shape shapes[] = {{{3, 2, 50, 20}, {0, 0, 64, 32}}, {{-10, -4, 40, 60}, {0, 0, 64, 32}},
                          {{5, 5, 1, 1}, {0, 0, 64, 32}},   {{0, 0, 64, 32}, {9, 3, 31, 17}},
                          {{40, 20, 100, 100}, {0, 0, 64, 32}}, {{70, 0, 5, 5}, {0, 0, 64, 32}}};
  std::mt19937 rng(11);
  for (const bool four : {false, true}) {
    const FourAtATime guard(four);
    for (const Uint32 format : {kArgb, kXrgb}) {
      for (const bool blend : {true, false}) {
        for (int a = 0; a < 256; ++a) {
          const Shape& shape = shapes[static_cast<std::size_t>(a) % std::size(shapes)];
          const Rgba8 color{static_cast<Uint8>(rng()), static_cast<Uint8>(rng()), static_cast<Uint8>(rng()),
                            static_cast<Uint8>(a)};
          Surface ours = Make(64, 32, format), theirs = Make(64, 32, format);
          Randomize(ours.get(), rng, false);
          std::memcpy(theirs->pixels, ours->pixels, static_cast<std::size_t>(ours->pitch) * 32);
          SDL_Renderer* r = SDL_CreateSoftwareRenderer(theirs.get());
          ASSERT_NE(r, nullptr);
          SDL_SetRenderDrawBlendMode(r, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
          SDL_SetRenderDrawColor(r, color.r, color.g, color.b, color.a);
          SDL_RenderSetClipRect(r, &shape.clip);
          const SDL_Rect rect{shape.rect.x, shape.rect.y, shape.rect.w, shape.rect.h};
          SDL_RenderFillRect(r, &rect);
          SDL_RenderFlush(r);
          SDL_DestroyRenderer(r);
          ASSERT_TRUE(FillPlain(shape.rect, color, blend, ours.get(),
                                {shape.clip.x, shape.clip.y, shape.clip.w, shape.clip.h}));
          for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 64; ++x) {
              ASSERT_EQ(Row(ours.get(), y)[x], Row(theirs.get(), y)[x])
                  << (four ? "four at a time, " : "") << SDL_GetPixelFormatName(format)
                  << (blend ? " blended" : " replaced") << " alpha " << a << " at " << x << "," << y;
            }
          }
        }
      }
    }
  }
  Surface other = Make(8, 8, kAbgr);
  EXPECT_FALSE(FillPlain({0, 0, 8, 8}, {}, true, other.get(), {0, 0, 8, 8}));
}

// The renderer drawing with ours against the renderer drawing with SDL's blitters: fills at
// fractions of pixels, negative and tiny sizes, copies with and without mods from pictures
// in both byte orders, clipped, over a see-through clear and over what SDL still draws; a
// whole frame and then frames redrawn where they changed. Offscreen, and in windows (SDL
// queues their drawing, so ours must wait for what is queued before it).
class SameFramesAsSdl : public ::testing::TestWithParam<bool> {};

TEST_P(SameFramesAsSdl, FillsAndCopies) {
  const bool window = GetParam();
  std::unique_ptr<SdlRenderer> ours, sdl;
  if (window) {
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 1);
    WindowOptions options;
    options.width = 160;
    options.height = 200;
    options.prefer_software = true;
    options.vsync = false;
    ours = SdlRenderer::CreateWindow(options);
    sdl = SdlRenderer::CreateWindow(options);
  } else {
    ours = SdlRenderer::CreateOffscreen({160, 200});
    sdl = SdlRenderer::CreateOffscreen({160, 200});
  }
  ASSERT_TRUE(ours && sdl);
  sdl->sdlBlends(true);
  std::mt19937 rng(21);
  Surface argb = Make(40, 30, kArgb), abgr = Make(40, 30, kAbgr);
  Randomize(argb.get(), rng, true);
  Runs(abgr.get(), rng);
  struct Side {
    SdlRenderer* renderer;
    std::shared_ptr<Texture> a, b;
  };
  Side sides[] = {{ours.get(), ours->CreateTexture(argb.get()), ours->CreateTexture(abgr.get())},
                  {sdl.get(), sdl->CreateTexture(argb.get()), sdl->CreateTexture(abgr.get())}};
  auto frame = [](const Side& side, int step) {
    DrawList list;
    list.clear = {30, 60, 90, 200};
    auto fill = [&](FRectPx dst, Rgba8 color) {
      DrawCommand c;
      c.kind = DrawCommand::Kind::Fill;
      c.dst = dst;
      c.color = color;
      list.commands.push_back(c);
    };
    auto copy = [&](const std::shared_ptr<Texture>& t, FRectPx src, float x, float y, Rgba8 color) {
      DrawCommand c;
      c.texture = t.get();
      c.texture_id = t->id();
      c.src = src;
      c.dst = {x, y, src.w, src.h};
      c.color = color;
      list.commands.push_back(c);
      list.textures.push_back(t);
    };
    fill({0, 0, 120, 20}, {200, 180, 20, 255});
    fill({10.7f, 5.2f, 30.6f, 20.9f}, {255, 0, 128, 100});
    fill({-3.5f, 60.5f, 20, 0.3f}, {0, 255, 0, 1});
    fill({50, 50, -4, -9}, {9, 99, 199, 254});
    copy(side.a, {0, 0, 40, 30}, 12.6f + static_cast<float>(step), 8.3f, {});
    copy(side.b, {0, 0, 40, 30}, 70, 40, {});
    copy(side.a, {5, 4, 30, 20}, -6, 70, {200, 100, 50, 180});
    copy(side.b, {0, 0, 40, 30}, 135, -7, {255, 255, 255, 77});
    DrawCommand clipped = list.commands[5];
    clipped.clipped = true;
    clipped.clip = {80, 50, 14, 9};
    clipped.dst.x -= 9;
    list.commands.push_back(clipped);
    // Scaled: SDL draws it, queued; what ours draws over it must come after it.
    copy(side.b, {0, 0, 40, 30}, 35, 35, {});
    list.commands.back().dst.w = 60;
    fill({30, 30, 60, 40}, {0, 0, 0, static_cast<Uint8>(120 + step)});
    copy(side.a, {0, 0, 40, 30}, 40.2f, 36, {});
    return list;
  };
  for (int step = 0; step < 3; ++step) {
    for (const Side& side : sides) side.renderer->Submit(frame(side, step));
    ASSERT_EQ(testing::RendererPixels(*ours), testing::RendererPixels(*sdl)) << "frame " << step;
  }
  EXPECT_EQ(ours->partialFrames(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Targets, SameFramesAsSdl, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "window" : "offscreen"); });

}  // namespace
}  // namespace engine
