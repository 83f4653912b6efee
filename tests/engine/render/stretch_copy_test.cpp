// Scaled copies on the software path are drawn 1:1 from a stretched picture, kept once partial
// redraws ask for it again. Every one must come out byte for byte as SDL's own scaled copy
// does (the reference renderer below leaves them to SDL): in a whole draw (the scratch
// picture), in partial redraws before and after its picture is kept, on a target of the
// offscreen format and of the window's.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/sdl_renderer.h"
#include "engine/render/stretch_cache.h"
#include "tests/engine/render/renderer_pixels.h"

namespace engine {
namespace {

constexpr PixelSize kSize{800, 960};

// Colour and alpha varying across it (transparent in a border `clear` wide), so any shift
// in sampling shows.
SDL_Surface* Pattern(int w, int h, int seed, int clear = 0) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) {
      const bool border = x < clear || y < clear || x >= w - clear || y >= h - clear;
      const Uint32 a = border ? 0u : static_cast<Uint32>(90 + (x * 7 + y * 3 + seed) % 166);
      const Uint32 r = static_cast<Uint32>((x * 37 + seed * 11) % 256);
      const Uint32 g = static_cast<Uint32>((y * 53 + seed * 5) % 256);
      const Uint32 b = static_cast<Uint32>(((x ^ y) * 29 + seed) % 256);
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return s;
}

enum class Pic { kOdd, kPanel, kRail, kBack };

struct Target {
  std::unique_ptr<SdlRenderer> renderer;
  std::shared_ptr<Texture> odd, panel, rail, back;
  explicit Target(std::uint32_t format) : Target(SdlRenderer::CreateOffscreen(kSize, format)) {}
  explicit Target(std::unique_ptr<SdlRenderer> r) : renderer(std::move(r)) {
    if (!renderer) return;
    auto make = [&](int w, int h, int seed, int clear) {
      SDL_Surface* s = Pattern(w, h, seed, clear);
      auto t = renderer->CreateTexture(s);
      SDL_FreeSurface(s);
      return t;
    };
    odd = make(17, 23, 3, 0);
    panel = make(350, 250, 5, 4);
    rail = make(15, 125, 7, 1);
    back = make(kSize.width, kSize.height, 1, 0);
  }
  const std::shared_ptr<Texture>& Of(Pic p) const {
    return p == Pic::kOdd ? odd : p == Pic::kPanel ? panel : p == Pic::kRail ? rail : back;
  }
};

struct Copy {
  Pic pic;
  FRectPx src, dst;  // src.w 0: the whole picture
  Rgba8 color{};
  bool clipped = false;
  IRectPx clip{};
};

// `veil`: a last fill over the copies, whose colour changes from frame to frame so that a
// partial redraw repaints all of them.
DrawList Frame(const Target& t, const std::vector<Copy>& copies, int veil = -1) {
  DrawList list;
  list.clear = {30, 40, 50, 255};
  auto add = [&](const Copy& k) {
    const std::shared_ptr<Texture>& tex = t.Of(k.pic);
    DrawCommand c;
    c.texture = tex.get();
    c.texture_id = tex->id();
    c.src = k.src.w > 0 ? k.src : FRectPx{0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
    c.dst = k.dst;
    c.color = k.color;
    c.clipped = k.clipped;
    c.clip = k.clip;
    list.commands.push_back(c);
    list.textures.push_back(tex);
  };
  // A see-through background, so the blend of every copy shows.
  add({Pic::kBack, {}, {0, 0, static_cast<float>(kSize.width), static_cast<float>(kSize.height)}, {255, 255, 255, 160}});
  for (const Copy& k : copies) add(k);
  if (veil >= 0) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Copy& k : copies) {
      x0 = std::min(x0, k.dst.x), y0 = std::min(y0, k.dst.y);
      x1 = std::max(x1, k.dst.x + k.dst.w), y1 = std::max(y1, k.dst.y + k.dst.h);
    }
    DrawCommand f;
    f.kind = DrawCommand::Kind::Fill;
    f.dst = {x0 - 2, y0 - 2, x1 - x0 + 4, y1 - y0 + 4};
    f.color = {200, 100, 50, static_cast<std::uint8_t>(veil)};
    list.commands.push_back(f);
  }
  return list;
}

std::string FirstDifference(const std::vector<Uint8>& a, const std::vector<Uint8>& b) {
  if (a.empty() || a.size() != b.size()) return "sizes differ";
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      const std::size_t p = i / 4;
      return "pixel " + std::to_string(p % static_cast<std::size_t>(kSize.width)) + "," +
             std::to_string(p / static_cast<std::size_t>(kSize.width));
    }
  }
  return "";
}

struct StretchCase {
  const char* what;
  std::vector<Copy> copies;
  bool ours;  // drawn from a stretched picture (else left to SDL)
};

void PrintTo(const StretchCase& k, std::ostream* os) { *os << k.what; }

// The board frame: a 9-slice panel of a 350x250 picture (25-pixel edges) at 306x400, and
// its two side rails.
std::vector<Copy> NineSlice(float x, float y) {
  const float w = 306, h = 400, e = 25;
  return {
      {Pic::kPanel, {0, 0, e, e}, {x, y, e, e}},
      {Pic::kPanel, {e, 0, 300, e}, {x + e, y, w, e}},
      {Pic::kPanel, {325, 0, e, e}, {x + e + w, y, e, e}},
      {Pic::kPanel, {0, e, e, 200}, {x, y + e, e, h}},
      {Pic::kPanel, {e, e, 300, 200}, {x + e, y + e, w, h}},
      {Pic::kPanel, {325, e, e, 200}, {x + e + w, y + e, e, h}},
      {Pic::kPanel, {0, 225, e, e}, {x, y + e + h, e, e}},
      {Pic::kPanel, {e, 225, 300, e}, {x + e, y + e + h, w, e}},
      {Pic::kPanel, {325, 225, e, e}, {x + e + w, y + e + h, e, e}},
      {Pic::kRail, {0, 0, 15, 110}, {x - 15, y + 4.5f, 15, 447}},
      {Pic::kRail, {0, 0, 15, 110}, {x + 2 * e + w, y + 4.5f, 15, 447}},
  };
}

const StretchCase kCases[] = {
    {"scaled_up_at_fractions", {{Pic::kOdd, {}, {20.6f, 10.3f, 41.7f, 37.2f}}}, true},
    {"scaled_down", {{Pic::kRail, {}, {50.5f, 7.25f, 9.9f, 61.6f}}}, true},
    {"scaled_one_way_only", {{Pic::kOdd, {}, {70, 40.5f, 17, 61}}}, true},
    {"colour_mod", {{Pic::kOdd, {}, {33.4f, 21, 52, 44}, {255, 120, 60, 255}}}, true},
    {"alpha_mod", {{Pic::kOdd, {}, {33.4f, 21, 52, 44}, {255, 255, 255, 90}}}, true},
    {"colour_and_alpha_mod", {{Pic::kPanel, {}, {3.5f, 4.5f, 200.5f, 140.25f}, {200, 90, 255, 140}}}, true},
    {"partly_off_the_top_left", {{Pic::kOdd, {}, {-10.7f, -5.2f, 41, 37}}}, true},
    {"partly_off_the_bottom_right", {{Pic::kOdd, {}, {780.3f, 940.9f, 41, 37}}}, true},
    {"a_fraction_left_of_the_edge", {{Pic::kOdd, {}, {-0.6f, 3, 30, 30}}}, true},
    {"wider_than_the_target", {{Pic::kRail, {}, {-20.5f, 100, 450, 30}, {255, 255, 255, 200}}}, true},
    {"larger_than_the_target", {{Pic::kOdd, {}, {-50.5f, -40, 900, 1000}, {255, 255, 255, 200}}}, false},
    {"one_pixel_column", {{Pic::kOdd, {3, 0, 1, 23}, {50, 50, 9, 40}}}, true},
    {"one_pixel_row", {{Pic::kOdd, {0, 5, 17, 1}, {10.5f, 90, 30, 1}}}, true},
    {"one_pixel_to_a_block", {{Pic::kOdd, {8, 8, 1, 1}, {100, 100, 12, 7}}}, true},
    {"fractional_source", {{Pic::kOdd, {2.4f, 3.6f, 10.5f, 7.4f}, {60.2f, 70.8f, 33, 29}}}, true},
    {"source_past_the_picture", {{Pic::kOdd, {10, 15, 20, 20}, {40, 40, 50, 50}}}, true},
    {"clip_around_it", {{Pic::kOdd, {}, {20.5f, 30, 41, 37}, {}, true, {10, 20, 100, 100}}}, true},
    {"clip_through_it_off_the_target", {{Pic::kOdd, {}, {-8.5f, 30, 41, 37}, {}, true, {0, 40, 20, 12}}}, true},
    {"clip_through_it_on_the_target", {{Pic::kOdd, {}, {20.5f, 30, 41, 37}, {}, true, {30, 40, 20, 12}}}, false},
    {"nine_slice_panel", NineSlice(40.5f, 20), true},
    {"nine_slice_panel_off_the_bottom", NineSlice(30, 60.75f), true},
    {"the_same_picture_twice_over_itself",
     {{Pic::kOdd, {}, {20.6f, 10.3f, 41.7f, 37.2f}}, {Pic::kOdd, {}, {20.6f, 10.3f, 41.7f, 37.2f}, {255, 255, 255, 128}}},
     true},
};

class StretchCopy : public ::testing::TestWithParam<std::tuple<StretchCase, std::uint32_t>> {};

TEST_P(StretchCopy, DrawsTheBytesSdlDraws) {
  const auto& [k, format] = GetParam();
  Target ours(format), sdl(format);
  ASSERT_TRUE(ours.renderer && sdl.renderer);
  sdl.renderer->sdlScaledCopies(true);
  // A whole draw (the scratch picture), a partial redraw (asked for once), one that keeps the
  // picture and one drawn from the kept picture.
  const char* rounds[] = {"whole draw", "first partial redraw", "second partial redraw", "kept"};
  for (int i = 0; i < 4; ++i) {
    sdl.renderer->Invalidate();
    sdl.renderer->Submit(Frame(sdl, k.copies, i));
    ours.renderer->Submit(Frame(ours, k.copies, i));
    EXPECT_EQ(FirstDifference(engine::testing::RendererPixels(*ours.renderer), engine::testing::RendererPixels(*sdl.renderer)), "")
        << rounds[i];
  }
  if (k.ours) {
    EXPECT_EQ(ours.renderer->partialFrames(), 3u);
  }
  EXPECT_EQ(ours.renderer->stretchCache().pictures() > 0, k.ours);
  EXPECT_EQ(sdl.renderer->stretchCache().pictures(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, StretchCopy,
    ::testing::Combine(::testing::ValuesIn(kCases),
                       ::testing::Values(static_cast<std::uint32_t>(SDL_PIXELFORMAT_ARGB8888),
                                         static_cast<std::uint32_t>(SDL_PIXELFORMAT_RGB888))),
    [](const ::testing::TestParamInfo<std::tuple<StretchCase, std::uint32_t>>& i) {
      return std::string(std::get<0>(i.param).what) +
             (std::get<1>(i.param) == SDL_PIXELFORMAT_ARGB8888 ? "_argb" : "_window_format");
    });

// A window's software renderer queues its copies and draws them at the next flush, so a
// scratch picture made again before then must not change a copy already queued.
TEST(StretchCopy, AWindowDrawsTheBytesSdlDraws) {
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 1);
  WindowOptions options;
  options.width = kSize.width;
  options.height = kSize.height;
  options.prefer_software = true;
  options.vsync = false;
  options.resizable = false;
  Target ours(SdlRenderer::CreateWindow(options)), sdl(SdlRenderer::CreateWindow(options));
  if (!ours.renderer || !sdl.renderer) GTEST_SKIP() << "no window";
  sdl.renderer->sdlScaledCopies(true);
  // Many first sights in one frame: each stretched into the one scratch picture.
  std::vector<Copy> copies = NineSlice(40.5f, 20);
  for (const StretchCase& k : kCases) copies.insert(copies.end(), k.copies.begin(), k.copies.end());
  sdl.renderer->Submit(Frame(sdl, copies));
  const std::vector<Uint8> want = engine::testing::RendererPixels(*sdl.renderer);
  for (const char* round : {"first sight", "again"}) {
    ours.renderer->Invalidate();
    ours.renderer->Submit(Frame(ours, copies));
    EXPECT_EQ(FirstDifference(engine::testing::RendererPixels(*ours.renderer), want), "") << round;
  }
  EXPECT_GT(ours.renderer->stretchCache().scratched(), 10u);
}

// The board's hint glow pulses over the frame: its picture changes size every few frames.
// The frame's scaled slices are drawn 1:1 from kept pictures, so only the glow's box is
// repainted (SDL's scaled copies would widen it to every slice it touches), and each frame
// still equals a whole draw by SDL.
TEST(StretchCopy, ASmallChangeOverAScaledPanelStaysSmall) {
  Target partial(0), whole(0), sdl_partial(0);
  ASSERT_TRUE(partial.renderer && whole.renderer && sdl_partial.renderer);
  whole.renderer->sdlScaledCopies(true);
  whole.renderer->drawHidden(true);
  sdl_partial.renderer->sdlScaledCopies(true);
  // Without kept pixels under the glow: SDL's scaled copies alone, which are drawn whole.
  sdl_partial.renderer->keepBackdrop(false);
  SDL_Surface* s41 = Pattern(41, 41, 9, 6);
  SDL_Surface* s42 = Pattern(42, 42, 9, 6);
  auto frame = [&](Target& t, int step) {
    std::vector<Copy> copies = NineSlice(40.5f, 20);
    DrawList list = Frame(t, copies);
    // A new raster every step, as the glow's is.
    auto glow = t.renderer->CreateTexture(step % 2 == 0 ? s41 : s42);
    DrawCommand c;
    c.texture = glow.get();
    c.texture_id = glow->id();
    c.src = {0, 0, static_cast<float>(glow->width()), static_cast<float>(glow->height())};
    c.dst = {180.5f - glow->width() / 2.0f, 200.25f - glow->height() / 2.0f, c.src.w, c.src.h};
    list.commands.push_back(c);
    list.textures.push_back(glow);
    return list;
  };
  for (int step = 0; step < 6; ++step) {
    partial.renderer->Submit(frame(partial, step));
    sdl_partial.renderer->Submit(frame(sdl_partial, step));
    whole.renderer->Invalidate();
    whole.renderer->Submit(frame(whole, step));
    const std::vector<Uint8> want = engine::testing::RendererPixels(*whole.renderer);
    EXPECT_EQ(FirstDifference(engine::testing::RendererPixels(*partial.renderer), want), "") << "step " << step;
    EXPECT_EQ(FirstDifference(engine::testing::RendererPixels(*sdl_partial.renderer), want), "") << "step " << step;
    if (step == 0) continue;
    // Both glows' boxes: at most 42x42 each, the two overlapping.
    EXPECT_LE(partial.renderer->repaintedPixels(), 42 * 42 * 2) << "step " << step;
    EXPECT_GT(sdl_partial.renderer->repaintedPixels(), 306 * 400) << "step " << step;
  }
  EXPECT_EQ(partial.renderer->partialFrames(), 5u);
  SDL_FreeSurface(s41);
  SDL_FreeSurface(s42);
}

// The cache on its own, over a software renderer: kept on the second ask, least recently used
// out when full (never one drawn this frame), idle ones freed, a texture's freed with it.
class StretchCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr);
    for (SDL_Texture*& t : sources_) {
      t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 10, 10);
      ASSERT_NE(t, nullptr);
      SDL_Surface* p = Pattern(10, 10, 2, 2);
      SDL_UpdateTexture(t, nullptr, p->pixels, p->pitch);
      SDL_FreeSurface(p);
    }
  }
  void TearDown() override {
    cache_.reset();
    for (SDL_Texture* t : sources_) {
      if (t != nullptr) SDL_DestroyTexture(t);
    }
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  // Picture `n` (40x40: 6400 bytes) of source `n`.
  static StretchKey Key(int n) { return {static_cast<std::uint64_t>(n + 1), 0, 0, 10, 10, 40, 40}; }
  const Stretched* Ask(int n) { return cache_->Get(renderer_, sources_[static_cast<std::size_t>(n)], Key(n)); }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* sources_[3] = {};
  std::unique_ptr<StretchCache> cache_ = std::make_unique<StretchCache>(2 * 6400, 5);
};

TEST_F(StretchCacheTest, KeepsOnTheSecondAskAndFindsTheInk) {
  // Asks from whole draws keep nothing: they cost SDL's stretch either way.
  for (int i = 0; i < 3; ++i) ASSERT_NE(cache_->Get(renderer_, sources_[0], Key(0), false), nullptr);
  EXPECT_EQ(cache_->pictures(), 0u);
  ASSERT_NE(Ask(0), nullptr);
  EXPECT_EQ(cache_->Peek(Key(0)), nullptr) << "once: the scratch picture";
  EXPECT_EQ(cache_->scratched(), 4u);
  const Stretched* p = Ask(0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(cache_->Peek(Key(0)), p);
  EXPECT_EQ(cache_->made(), 1u);
  EXPECT_EQ(cache_->bytes(), 6400u);
  // The source's 2-pixel transparent border, stretched 4 times: the filter reaches a little in.
  ASSERT_TRUE(p->has_ink_box);
  EXPECT_GT(p->ink_x, 0);
  EXPECT_LT(p->ink_x, 8);
  EXPECT_EQ(p->ink_x + p->ink_w, 40 - p->ink_x);
  Ask(0);
  EXPECT_EQ(cache_->made(), 1u) << "kept: not stretched again";
}

TEST_F(StretchCacheTest, EvictsTheLeastRecentlyUsedButNeverOneOfThisFrame) {
  Ask(0), Ask(0), Ask(1), Ask(1);
  ASSERT_EQ(cache_->pictures(), 2u);
  // Full, and both drawn this frame: the third goes to the scratch picture.
  Ask(2), Ask(2);
  EXPECT_EQ(cache_->Peek(Key(2)), nullptr);
  EXPECT_NE(cache_->Peek(Key(0)), nullptr);
  cache_->NextFrame();
  Ask(1);
  Ask(2), Ask(2);
  EXPECT_EQ(cache_->Peek(Key(0)), nullptr) << "the least recently used goes";
  EXPECT_NE(cache_->Peek(Key(1)), nullptr);
  EXPECT_NE(cache_->Peek(Key(2)), nullptr);
  EXPECT_LE(cache_->bytes(), 2u * 6400);
}

TEST_F(StretchCacheTest, FreesIdlePicturesAndThoseOfATextureGone) {
  Ask(0), Ask(0), Ask(1), Ask(1);
  cache_->Forget(Key(0).texture_id);
  EXPECT_EQ(cache_->Peek(Key(0)), nullptr);
  EXPECT_EQ(cache_->bytes(), 6400u);
  for (int i = 0; i < 4; ++i) cache_->NextFrame();
  EXPECT_NE(cache_->Peek(Key(1)), nullptr) << "unused for less than five frames";
  cache_->NextFrame(), cache_->NextFrame();
  EXPECT_EQ(cache_->pictures(), 0u);
  EXPECT_EQ(cache_->bytes(), 0u);
}

// Through the renderer: the pictures of a texture that is destroyed go at the next draw, and
// all of them at a whole draw.
TEST(StretchCopy, APictureGoesWithItsTexture) {
  Target t(0);
  ASSERT_TRUE(t.renderer);
  SDL_Surface* s = Pattern(12, 9, 4, 1);
  std::shared_ptr<Texture> dying = t.renderer->CreateTexture(s);
  SDL_FreeSurface(s);
  auto with = [&](bool keep, int veil) {
    DrawList list = Frame(t, {{Pic::kOdd, {}, {20, 30, 34, 46}}}, veil);
    if (keep) {
      DrawCommand c = list.commands[1];  // the copy (the veil comes last)
      c.texture = dying.get();
      c.texture_id = dying->id();
      c.src = {0, 0, 12, 9};
      c.dst = {10.5f, 10.5f, 50, 40};
      list.commands.insert(list.commands.end() - 1, c);
      list.textures.push_back(dying);
    }
    return list;
  };
  for (int i = 0; i < 3; ++i) t.renderer->Submit(with(true, i));
  ASSERT_EQ(t.renderer->stretchCache().pictures(), 2u);
  t.renderer->Submit(with(false, 3));
  dying.reset();  // the last list held it until now
  t.renderer->Submit(with(false, 3));  // unchanged: skipped, but the texture is gone all the same
  t.renderer->Submit(with(false, 4));
  EXPECT_EQ(t.renderer->stretchCache().pictures(), 1u);
  EXPECT_EQ(t.renderer->stretchCache().bytes(), 34u * 46 * 4);
  t.renderer->Invalidate();
  t.renderer->Submit(with(false, 4));
  EXPECT_EQ(t.renderer->stretchCache().pictures(), 0u) << "a whole draw frees the kept pictures";
}

}  // namespace
}  // namespace engine
