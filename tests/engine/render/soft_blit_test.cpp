// Turned and mirrored copies drawn by our own blit into a software surface. The references
// are worked out here the other way round: where each texel lands (quarter turns and mirrors
// move whole pixels), what the blend of one colour gives, and what SDL's own software
// renderer draws for the same copy.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/sdl_renderer.h"
#include "engine/render/soft_blit.h"

namespace engine {
namespace {

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

Surface Make(int w, int h, Uint32 format = SDL_PIXELFORMAT_ARGB8888) {
  return Surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
}

Uint32& At(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
}

void Fill(SDL_Surface* s, Uint32 v) {
  for (int y = 0; y < s->h; ++y) {
    for (int x = 0; x < s->w; ++x) At(s, x, y) = v;
  }
}

// Every texel its own opaque colour, so a moved pixel shows where it came from.
Surface Patterned(int w, int h) {
  Surface s = Make(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) At(s.get(), x, y) = 0xFF000000u | static_cast<Uint32>(x * 40 + 10) << 16 | static_cast<Uint32>(y * 50 + 20) << 8 | 0x80u;
  }
  return s;
}

// A w x h picture copied 1:1 to (x, y), turning about its middle; the cases set the rest.
TurnedCopy OneToOne(int w, int h, int x, int y) {
  TurnedCopy copy;
  copy.src_w = copy.dst_w = w;
  copy.src_h = copy.dst_h = h;
  copy.dst_x = x;
  copy.dst_y = y;
  copy.center_x = w / 2.0f;
  copy.center_y = h / 2.0f;
  return copy;
}

SoftImage View(SDL_Surface* s) {
  SoftImage image{s->pixels, s->pitch, s->w, s->h, {}};
  EXPECT_TRUE(LayoutOf(s->format->format, &image.layout));
  return image;
}

struct Channels {
  int r, g, b, a;
};
Channels Split(Uint32 p) {
  return {static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255), static_cast<int>(p & 255),
          static_cast<int>(p >> 24)};
}

constexpr Uint32 kBackground = 0xFF204060u;

struct QuarterCase {
  const char* name;
  double angle;
  bool flip_x, flip_y;
  bool has_center;
  float center_x, center_y;  // from the rectangle's corner
};

class QuarterTurns : public ::testing::TestWithParam<QuarterCase> {};

// A 6x4 picture copied 1:1 to (10, 12): every texel must land on exactly one pixel, where a
// turn of the texel's centre about the pivot puts it, and nothing else may change.
TEST_P(QuarterTurns, MoveWholePixels) {
  const QuarterCase& q = GetParam();
  Surface tex = Patterned(6, 4);
  Surface target = Make(32, 32);
  Fill(target.get(), kBackground);
  TurnedCopy copy = OneToOne(6, 4, 10, 12);
  copy.angle = q.angle;
  if (q.has_center) {
    copy.center_x = q.center_x;
    copy.center_y = q.center_y;
  }
  copy.flip_x = q.flip_x;
  copy.flip_y = q.flip_y;
  ASSERT_TRUE(BlitTurned(View(tex.get()), copy, target.get(), {0, 0, 32, 32}));

  std::vector<Uint32> want(32 * 32, kBackground);
  const int quarters = ((static_cast<int>(q.angle) / 90) % 4 + 4) % 4;
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 6; ++i) {
      // Mirror within the rectangle first, then turn clockwise (y points down).
      double x = i + 0.5, y = j + 0.5;
      if (q.flip_x) x = 6 - x;
      if (q.flip_y) y = 4 - y;
      x -= copy.center_x;
      y -= copy.center_y;
      for (int k = 0; k < quarters; ++k) {
        const double t = x;
        x = -y;
        y = t;
      }
      const int px = static_cast<int>(std::floor(10 + copy.center_x + x));
      const int py = static_cast<int>(std::floor(12 + copy.center_y + y));
      ASSERT_TRUE(px >= 0 && px < 32 && py >= 0 && py < 32);
      want[static_cast<std::size_t>(py * 32 + px)] = At(tex.get(), i, j);
    }
  }
  int wrong = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (At(target.get(), x, y) != want[static_cast<std::size_t>(y * 32 + x)] && ++wrong <= 5) {
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << At(target.get(), x, y) << " want "
                      << want[static_cast<std::size_t>(y * 32 + x)];
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuarterTurns,
    ::testing::Values(QuarterCase{"mirrored_across", 0, true, false, false, 0, 0},
                      QuarterCase{"mirrored_upside_down", 0, false, true, false, 0, 0},
                      QuarterCase{"mirrored_both_ways", 0, true, true, false, 0, 0},
                      QuarterCase{"quarter_turn", 90, false, false, false, 0, 0},
                      QuarterCase{"half_turn", 180, false, false, false, 0, 0},
                      QuarterCase{"three_quarters", 270, false, false, false, 0, 0},
                      QuarterCase{"quarter_back", -90, false, false, false, 0, 0},
                      QuarterCase{"once_round_and_a_quarter", 450, false, false, false, 0, 0},
                      QuarterCase{"mirrored_then_turned", 90, true, false, false, 0, 0},
                      QuarterCase{"about_the_corner", 90, false, false, true, 0, 0},
                      QuarterCase{"about_an_inner_point", 270, false, true, true, 1, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Unturned and unmirrored, the blit gives what SDL's plain copy gives (see-through texels
// left out, opaque ones as they are).
TEST(SoftBlit, NoTurnIsAPlainCopy) {
  Surface tex = Patterned(7, 5);
  for (int i = 0; i < 7; i += 2) At(tex.get(), i, i % 5) = 0x00FFFFFFu;  // holes
  Surface ours = Make(24, 20), sdls = Make(24, 20);
  Fill(ours.get(), kBackground);
  Fill(sdls.get(), kBackground);
  TurnedCopy copy = OneToOne(7, 5, 3, 9);
  ASSERT_TRUE(BlitTurned(View(tex.get()), copy, ours.get(), {0, 0, 24, 20}));
  SDL_SetSurfaceBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
  SDL_Rect at{3, 9, 7, 5};
  ASSERT_EQ(SDL_BlitSurface(tex.get(), nullptr, sdls.get(), &at), 0);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 24; ++x) ASSERT_EQ(At(ours.get(), x, y), At(sdls.get(), x, y)) << x << "," << y;
  }
}

// A clip lets through exactly the pixels the unclipped copy draws there, and nothing else.
TEST(SoftBlit, AClipIsNeverWrittenOutsideAndChangesNothingInside) {
  Surface tex = Patterned(9, 7);
  TurnedCopy copy;
  copy.src_w = 9;
  copy.src_h = 7;
  copy.dst_x = 8;
  copy.dst_y = 6;
  copy.dst_w = 23;  // scaled up as well
  copy.dst_h = 17;
  copy.angle = 33;
  copy.center_x = 11.5f;
  copy.center_y = 8.5f;
  copy.color = {250, 200, 255, 190};
  Surface whole = Make(40, 32);
  Fill(whole.get(), kBackground);
  ASSERT_TRUE(BlitTurned(View(tex.get()), copy, whole.get(), {0, 0, 40, 32}));
  const IRectPx clips[] = {{12, 10, 9, 7}, {0, 0, 15, 40}, {30, -5, 20, 20}, {-8, 20, 100, 3}, {17, 3, 1, 1}, {5, 5, 0, 9}};
  for (const IRectPx& clip : clips) {
    Surface part = Make(40, 32);
    Fill(part.get(), kBackground);
    ASSERT_TRUE(BlitTurned(View(tex.get()), copy, part.get(), clip));
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 40; ++x) {
        const bool inside = x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
        ASSERT_EQ(At(part.get(), x, y), inside ? At(whole.get(), x, y) : kBackground)
            << "clip " << clip.x << "," << clip.y << " " << clip.w << "x" << clip.h << " at " << x << "," << y;
      }
    }
  }
}

struct BlendCase {
  const char* name;
  Uint32 texel;  // ARGB
  Rgba8 mod;
  Uint32 target_format;
};

class Blend : public ::testing::TestWithParam<BlendCase> {};

// Inside a mirrored copy of one colour: dst = c * mod * a + dst * (1 - a), a = texel alpha
// times the alpha mod; a target with alpha gets a + dst_a * (1 - a).
TEST_P(Blend, ColourAndAlphaModAndStraightAlpha) {
  const BlendCase& b = GetParam();
  Surface tex = Make(8, 8);
  Fill(tex.get(), b.texel);
  Surface target = Make(16, 16, b.target_format);
  const Uint32 bg = SDL_MapRGBA(target->format, 40, 120, 200, 100);
  Fill(target.get(), bg);
  TurnedCopy copy = OneToOne(8, 8, 4, 4);
  copy.flip_x = true;
  copy.color = b.mod;
  ASSERT_TRUE(BlitTurned(View(tex.get()), copy, target.get(), {0, 0, 16, 16}));
  const Channels t = Split(b.texel);
  const double a = t.a / 255.0 * b.mod.a / 255.0;
  const double bgc[3] = {40, 120, 200};
  const double src[3] = {t.r * b.mod.r / 255.0, t.g * b.mod.g / 255.0, t.b * b.mod.b / 255.0};
  Uint8 got[4];
  SDL_GetRGBA(At(target.get(), 7, 9), target->format, &got[0], &got[1], &got[2], &got[3]);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], src[i] * a + bgc[i] * (1 - a), 1.0) << "channel " << i;
  if (target->format->Amask != 0) {
    EXPECT_NEAR(got[3], 255 * a + 100 * (1 - a), 1.0);
  }
  EXPECT_EQ(At(target.get(), 2, 9), bg) << "outside the copy";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Blend,
    ::testing::Values(BlendCase{"opaque", 0xFFC08040u, {255, 255, 255, 255}, SDL_PIXELFORMAT_ARGB8888},
                      BlendCase{"alpha_mod", 0xFFC08040u, {255, 255, 255, 128}, SDL_PIXELFORMAT_ARGB8888},
                      BlendCase{"colour_mod", 0xFFC08040u, {100, 200, 50, 255}, SDL_PIXELFORMAT_ARGB8888},
                      BlendCase{"see_through_texel", 0x60FF2010u, {255, 255, 255, 255}, SDL_PIXELFORMAT_ARGB8888},
                      BlendCase{"all_at_once", 0xA0E0C0A0u, {180, 90, 250, 200}, SDL_PIXELFORMAT_ARGB8888},
                      BlendCase{"other_byte_order", 0xA0E0C0A0u, {180, 90, 250, 200}, SDL_PIXELFORMAT_ABGR8888},
                      BlendCase{"window_surface_layout", 0xA0E0C0A0u, {180, 90, 250, 200}, SDL_PIXELFORMAT_RGB888}),
    [](const auto& info) { return std::string(info.param.name); });

// A turned square of white stretched from a small picture: the edges fade smoothly (no steps,
// no gaps), the white it leaves adds up to the square's area and sits about the pivot, and a
// see-through border neither darkens nor tints it (filtering premultiplied colours). With
// the border, the fade comes from filtering; without, from how much of each pixel the turned
// rectangle covers.
TEST(SoftBlit, TurnedEdgesFadeWithoutFringeOrOffset) {
  for (const int border : {2, 0}) {
    SCOPED_TRACE(border != 0 ? "see-through border" : "opaque to the edge");
    Surface tex = Make(12, 12);
    Fill(tex.get(), 0x00FF0000u);  // see-through red round a white core: no red may show
    for (int y = border; y < 12 - border; ++y) {
      for (int x = border; x < 12 - border; ++x) At(tex.get(), x, y) = 0xFFFFFFFFu;
    }
    Surface target = Make(96, 96);
    Fill(target.get(), 0xFF0000FFu);  // blue: any dark fringe lowers blue
    TurnedCopy copy;
    copy.src_w = copy.src_h = 12;
    copy.dst_x = 20;
    copy.dst_y = 24;
    copy.dst_w = copy.dst_h = 48;
    copy.angle = 27;
    copy.center_x = 24;
    copy.center_y = 24;
    ASSERT_TRUE(BlitTurned(View(tex.get()), copy, target.get(), {0, 0, 96, 96}));
    double ink = 0, mx = 0, my = 0;
    int partial = 0;
    for (int y = 0; y < 96; ++y) {
      for (int x = 0; x < 96; ++x) {
        const Channels c = Split(At(target.get(), x, y));
        ASSERT_GE(c.b, 254) << "a dark fringe at " << x << "," << y;
        ASSERT_NEAR(c.r, c.g, 1) << x << "," << y;
        const double w = c.r / 255.0;
        ink += w;
        mx += w * (x + 0.5);
        my += w * (y + 0.5);
        if (c.r > 25 && c.r < 230) ++partial;
      }
    }
    const double side = 48.0 * (12 - 2 * border) / 12;
    EXPECT_NEAR(ink, side * side, side * side * 0.02);
    EXPECT_NEAR(mx / ink, 20 + 24, 0.05);
    EXPECT_NEAR(my / ink, 24 + 24, 0.05);
    EXPECT_GT(partial, 2 * side) << "the edges step instead of fading";
  }
}

struct WidthCase {
  const char* name;
  bool soft;  // a rim fading out (see-through texels), else hard-edged and opaque inside
  Uint32 picture_format, target_format;
  Rgba8 mod;
  double angle;
  int dst_w, dst_h;
  bool flip_x;
};

class Widths : public ::testing::TestWithParam<WidthCase> {};

// Four pixels at a time (where the processor has it), two at a time, and one by one at a
// run's ends and behind a clip that starts anywhere: every pixel must come out the same.
TEST_P(Widths, FourAtATimeTwoAtATimeAndClippedDrawTheSameBytes) {
  const WidthCase& c = GetParam();
  Surface argb = Make(37, 29);
  for (int y = 0; y < 29; ++y) {
    for (int x = 0; x < 37; ++x) {
      const double r = std::hypot(x - 18.0, y - 14.0);
      const int a = c.soft ? std::clamp(static_cast<int>(255 * (14 - r) / 6), 0, 255) : (r < 13 ? 255 : 0);
      At(argb.get(), x, y) = static_cast<Uint32>(a) << 24 | static_cast<Uint32>(x * 7) << 16 |
                             static_cast<Uint32>(y * 9) << 8 | static_cast<Uint32>((x ^ y) * 5 % 256);
    }
  }
  Surface pic(SDL_ConvertSurfaceFormat(argb.get(), c.picture_format, 0));
  TurnedCopy copy;
  copy.src_w = 37;
  copy.src_h = 29;
  copy.dst_x = 9;
  copy.dst_y = 7;
  copy.dst_w = c.dst_w;
  copy.dst_h = c.dst_h;
  copy.angle = c.angle;
  copy.center_x = c.dst_w / 2.0f;
  copy.center_y = c.dst_h / 2.0f;
  copy.flip_x = c.flip_x;
  copy.color = c.mod;
  auto draw = [&](bool four, const IRectPx& clip) {
    Surface target = Make(80, 70, c.target_format);
    for (int y = 0; y < 70; ++y) {
      for (int x = 0; x < 80; ++x) At(target.get(), x, y) = 0x40000000u * static_cast<Uint32>(x % 3) + static_cast<Uint32>(x * 3 + y * 700);
    }
    const bool was = FourPixelsAtATime(four);
    EXPECT_TRUE(BlitTurned(View(pic.get()), copy, target.get(), clip));
    FourPixelsAtATime(was);
    return target;
  };
  const Surface four = draw(true, {0, 0, 80, 70}), two = draw(false, {0, 0, 80, 70});
  const IRectPx clips[] = {{23, 0, 80, 70}, {0, 31, 14, 9}, {31, 22, 3, 30}};
  for (int y = 0; y < 70; ++y) {
    for (int x = 0; x < 80; ++x) ASSERT_EQ(At(four.get(), x, y), At(two.get(), x, y)) << x << "," << y;
  }
  for (const IRectPx& clip : clips) {
    for (const bool width : {true, false}) {
      const Surface part = draw(width, clip);
      for (int y = clip.y; y < clip.y + clip.h && y < 70; ++y) {
        for (int x = clip.x; x < clip.x + clip.w && x < 80; ++x) {
          ASSERT_EQ(At(part.get(), x, y), At(four.get(), x, y))
              << "clip " << clip.x << "," << clip.y << (width ? " four" : " two") << " at " << x << "," << y;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Widths,
    ::testing::Values(
        WidthCase{"opaque_turned", false, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ARGB8888, {}, -6, 37, 29, false},
        WidthCase{"soft_rim_swapped_into_window_layout", true, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB888, {}, 17, 37, 29, false},
        WidthCase{"modulated_scaled_up", true, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ARGB8888, {240, 180, 90, 200}, 33, 55, 47, false},
        WidthCase{"scaled_down_mirrored", false, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888, {255, 255, 255, 160}, -140, 23, 19, true},
        WidthCase{"quarter_turn", true, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888, {}, 90, 37, 29, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoftBlit, RefusesWhatItCannotDrawAndDrawsNothingForEmptyCopies) {
  Surface tex = Patterned(4, 4);
  Surface target = Make(8, 8);
  Fill(target.get(), kBackground);
  TurnedCopy copy;
  copy.src_w = copy.src_h = 4;
  copy.dst_w = copy.dst_h = 4;
  copy.angle = 10;
  Surface rgb565(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 16, SDL_PIXELFORMAT_RGB565));
  EXPECT_FALSE(BlitTurned(View(tex.get()), copy, rgb565.get(), {0, 0, 8, 8}));
  TurnedCopy huge = copy;
  huge.dst_w = 20000;
  EXPECT_FALSE(BlitTurned(View(tex.get()), huge, target.get(), {0, 0, 8, 8}));
  TurnedCopy outside = copy;
  outside.src_x = 4;  // wholly past the picture
  TurnedCopy flat = copy;
  flat.dst_h = 0;
  TurnedCopy inverted = copy;
  inverted.dst_w = -4;
  for (const TurnedCopy& c : {outside, flat, inverted}) EXPECT_TRUE(BlitTurned(View(tex.get()), c, target.get(), {0, 0, 8, 8}));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) ASSERT_EQ(At(target.get(), x, y), kBackground);
  }
}

// Through the renderer, on the software path: a disc in a picture lands where the copy's
// definition puts it (its corner cut to whole pixels as SDL cuts it, mirrored within the
// rectangle, then turned clockwise about the centre), in its colour, for both byte orders
// pictures come in. Unmirrored, SDL's own turned copy puts it there too (mirrored, SDL's
// lands a pixel to the right: the definition is the reference).
struct PlacedCase {
  const char* name;
  float angle;
  bool flip_x, flip_y;
};

class Placed : public ::testing::TestWithParam<PlacedCase> {};

TEST_P(Placed, TheRendererPutsTurnedCopiesWhereTheyBelong) {
  const PlacedCase& q = GetParam();
  constexpr int kW = 120, kH = 140;
  Surface argb = Make(40, 30);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) At(argb.get(), x, y) = (x - 20) * (x - 20) + (y - 15) * (y - 15) < 14 * 14 ? 0xFFC86428u : 0u;
  }
  // Where the disc's centre (20.5, 15.5) goes: stretched 1.5 times, mirrored, turned.
  const double rad = q.angle * 3.14159265358979323846 / 180;
  double lx = 20.5 * 1.5, ly = 15.5 * 1.5;
  if (q.flip_x) lx = 60 - lx;
  if (q.flip_y) ly = 45 - ly;
  lx -= 12;
  ly -= 40;
  const double want_x = 30 + 12 + lx * std::cos(rad) - ly * std::sin(rad);
  const double want_y = 20 + 40 + lx * std::sin(rad) + ly * std::cos(rad);
  // The centre of a picture's difference from the clear colour, in pixel units.
  auto centre = [](SDL_Surface* p, double* cx, double* cy) {
    double sum = 0;
    *cx = *cy = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const Channels c = Split(At(p, x, y));
        const double w = std::abs(c.r - 10) + std::abs(c.g - 20) + std::abs(c.b - 30);
        sum += w;
        *cx += w * (x + 0.5);
        *cy += w * (y + 0.5);
      }
    }
    *cx /= sum;
    *cy /= sum;
  };
  for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888}) {
    SCOPED_TRACE(SDL_GetPixelFormatName(format));
    Surface pic(SDL_ConvertSurfaceFormat(argb.get(), format, 0));
    SurfacePtr drawn[2];
    for (const bool sdl : {false, true}) {
      auto r = SdlRenderer::CreateOffscreen({kW, kH});
      ASSERT_TRUE(r);
      r->sdlTurnedCopies(sdl);
      auto tex = r->CreateTexture(pic.get());
      DrawList list;
      list.clear = {10, 20, 30, 255};
      DrawCommand c;
      c.texture = tex.get();
      c.texture_id = tex->id();
      c.src = {0, 0, 40, 30};
      c.dst = {30.25f, 20.5f, 60, 45};
      c.angle = q.angle;
      c.has_center = true;
      c.center_x = 12;
      c.center_y = 40;
      c.flip_x = q.flip_x;
      c.flip_y = q.flip_y;
      c.color = {255, 230, 200, 240};
      list.commands.push_back(c);
      list.textures.push_back(tex);
      r->Submit(list);
      drawn[sdl] = r->ReadPixels();
      ASSERT_TRUE(drawn[sdl]);
    }
    double x = 0, y = 0;
    centre(drawn[0].get(), &x, &y);
    EXPECT_NEAR(x, want_x, 0.1);
    EXPECT_NEAR(y, want_y, 0.1);
    // The disc's middle: its colour times the tint, over the clear colour by 240/255.
    const Channels mid = Split(At(drawn[0].get(), static_cast<int>(want_x), static_cast<int>(want_y)));
    EXPECT_NEAR(mid.r, (200 * 240 + 10 * 15) / 255.0, 1);
    EXPECT_NEAR(mid.g, (100 * 230 / 255.0 * 240 + 20 * 15) / 255.0, 1);
    EXPECT_NEAR(mid.b, (40 * 200 / 255.0 * 240 + 30 * 15) / 255.0, 1);
    if (!q.flip_x && !q.flip_y) {
      double sx = 0, sy = 0;
      centre(drawn[1].get(), &sx, &sy);
      EXPECT_NEAR(x, sx, 0.1);
      EXPECT_NEAR(y, sy, 0.1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Placed,
                         ::testing::Values(PlacedCase{"turned_back", -8, false, false},
                                           PlacedCase{"turned_on", 23, false, false},
                                           PlacedCase{"mirrored", 0, true, false},
                                           PlacedCase{"mirrored_and_turned", -8, true, false},
                                           PlacedCase{"upside_down_and_turned", 140, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
