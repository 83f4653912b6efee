// Partial redraws over a backdrop: the pixels of the still commands under what keeps changing
// are kept and copied back into each changed area, and only the commands from the lowest
// changing one up are drawn again. Every frame must be byte for byte the one a whole draw
// makes, however the list changes under or over that index.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/backdrop.h"
#include "engine/render/sdl_renderer.h"
#include "tests/engine/render/renderer_pixels.h"

namespace engine {
namespace {

constexpr PixelSize kSize{400, 320};

SDL_Surface* Pattern(int w, int h, int seed) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) {
      const Uint32 a = static_cast<Uint32>(100 + (x * 7 + y * 3 + seed) % 156);
      const Uint32 r = static_cast<Uint32>((x * 37 + seed * 11) % 256);
      const Uint32 g = static_cast<Uint32>((y * 53 + seed * 5) % 256);
      const Uint32 b = static_cast<Uint32>(((x ^ y) * 29 + seed) % 256);
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return s;
}

// `s` as a texture of `renderer`; `s` is freed.
std::shared_ptr<Texture> TextureOf(SdlRenderer& renderer, SDL_Surface* s) {
  auto t = renderer.CreateTexture(s);
  SDL_FreeSurface(s);
  return t;
}

struct Target {
  std::unique_ptr<SdlRenderer> renderer;
  std::shared_ptr<Texture> background, other_background, small, odd, same_as_small;
  explicit Target(std::uint32_t format = 0) : renderer(SdlRenderer::CreateOffscreen(kSize, format)) {
    if (!renderer) return;
    auto make = [&](int w, int h, int seed) { return TextureOf(*renderer, Pattern(w, h, seed)); };
    background = make(kSize.width, kSize.height, 1);
    other_background = make(kSize.width, kSize.height, 8);
    small = make(32, 32, 2);
    odd = make(17, 23, 3);
    same_as_small = make(32, 32, 2);
  }
};

// A still stack (background, a scaled panel, triangles, bubbles) with two cats turning over
// it, far apart, and things that sometimes change under or over them.
struct Scene {
  float cat_a = 10, cat_b = -20;          // the cats' angles
  float cat_b_x = 122, cat_b_y = 30;
  float bubble_x = 46;                     // a bubble under cat a
  bool inserted = false;                   // a bubble put in low in the list
  bool triangles_anew = false;             // the low triangles' picture made again (the same pixels)
  float over_x = 500;                      // triangles drawn over the cats (off screen at first)
  bool other_background = false;           // the background's picture replaced by another
  Rgba8 clear{30, 40, 50, 255};
};

using testing::AddCopy;
using testing::AddFill;

void AddTriangles(DrawList& list, const std::shared_ptr<Texture>& tex, float x, float y) {
  DrawCommand tri;
  tri.kind = DrawCommand::Kind::Triangles;
  tri.texture = tex.get();
  tri.texture_id = tex->id();
  tri.color = {255, 255, 255, 220};
  tri.first_vertex = static_cast<std::uint32_t>(list.vertices.size());
  tri.vertex_count = 6;
  for (const DrawVertex& v : {DrawVertex{x, y, 0, 0}, DrawVertex{x + 30.5f, y - 2, 1, 0}, DrawVertex{x + 28, y + 30.25f, 1, 1},
                              DrawVertex{x, y, 0, 0}, DrawVertex{x + 28, y + 30.25f, 1, 1}, DrawVertex{x - 2, y + 28, 0, 1}}) {
    list.vertices.push_back(v);
  }
  list.commands.push_back(tri);
  list.textures.push_back(tex);
}

DrawList Build(const Target& t, const Scene& s) {
  DrawList list;
  list.clear = s.clear;
  AddCopy(list, s.other_background ? t.other_background : t.background,
          {0, 0, static_cast<float>(kSize.width), static_cast<float>(kSize.height)});
  // Scaled: drawn only whole where SDL stretches it; it reaches past cat a's box.
  AddCopy(list, t.odd, {20.5f, 60, 70, 55}, {255, 220, 200, 240});
  // Triangles are always drawn whole; these reach into cat b's box.
  AddTriangles(list, s.triangles_anew ? t.same_as_small : t.small, 118, 24);
  AddFill(list, {10.5f, 5.25f, 25, 12}, {250, 250, 0, 128});
  if (s.inserted) AddCopy(list, t.small, {52, 90, 32, 32}, {255, 120, 120, 200});
  for (int i = 0; i < 4; ++i) AddCopy(list, t.small, {40.0f + 30 * static_cast<float>(i), 100, 32, 32});
  AddCopy(list, t.small, {s.bubble_x, 76, 32, 32}, {200, 255, 255, 255});
  DrawCommand& a = AddCopy(list, t.small, {50, 80, 32, 32}, {255, 255, 255, 230});
  a.angle = s.cat_a;
  DrawCommand& b = AddCopy(list, t.odd, {s.cat_b_x, s.cat_b_y, 30, 34});
  b.angle = s.cat_b;
  // Still, over the index and across cat a's box: where SDL stretches it, a redraw of cat a
  // must take all of it.
  AddCopy(list, t.odd, {40.5f, 70, 30, 20}, {255, 255, 255, 200});
  AddTriangles(list, t.odd, s.over_x, 84);
  return list;
}

std::string FirstDifference(const std::vector<Uint8>& a, const std::vector<Uint8>& b) {
  if (a.size() != b.size() || a.empty()) return "sizes differ";
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      const std::size_t p = i / 4;
      return "first at " + std::to_string(p % kSize.width) + "," + std::to_string(p / kSize.width);
    }
  }
  return "";
}

enum class Way { kWhole, kPartial, kOver };

struct Step {
  const char* what;
  std::function<void(Scene&)> change;
  Way way;  // how the frame with the backdrop must be drawn
  std::function<void(SdlRenderer&)> before = nullptr;
};

void Turn(Scene& s) {
  s.cat_a += 7;
  s.cat_b -= 5;
}

// The frames: each change, then the turning cats over it for long enough that a backdrop is
// kept again and drawn over.
std::vector<Step> Steps() {
  std::vector<Step> steps;
  auto settle = [&](int n) {
    for (int i = 0; i < n; ++i) steps.push_back({"the cats turn", Turn, Way::kPartial});
  };
  auto over = [&](int n) {
    for (int i = 0; i < n; ++i) steps.push_back({"the cats turn over the backdrop", Turn, Way::kOver});
  };
  auto change = [&](const char* what, std::function<void(Scene&)> f, Way way) {
    steps.push_back({what, [f](Scene& s) { Turn(s); f(s); }, way});
  };
  steps.push_back({"first frame", [](Scene&) {}, Way::kWhole});
  // The changes must have stayed put for a few frames; the last of these keeps a backdrop.
  settle(Backdrop::kSteadyFrames + 1);
  over(3);
  // A change under the index: the backdrop is dropped and, the changes staying where they
  // were, kept again at once from the lower index.
  change("a bubble under a cat moves", [](Scene& s) { s.bubble_x += 3; }, Way::kPartial);
  over(2);
  change("a bubble is put in under the cats, shifting the rest", [](Scene& s) { s.inserted = true; }, Way::kPartial);
  over(2);
  change("triangles over the index cross cat a", [](Scene& s) { s.over_x = 62; }, Way::kOver);
  change("they move on", [](Scene& s) { s.over_x = 70.5f; }, Way::kOver);
  change("the triangles under cat b are drawn from a new picture (the old one goes)",
         [](Scene& s) { s.triangles_anew = true; }, Way::kPartial);
  over(2);
  change("the background's picture is replaced", [](Scene& s) { s.other_background = true; }, Way::kWhole);
  settle(Backdrop::kSteadyFrames + 1);
  over(2);
  // Out of the region: drawn the usual way until the changes settle, then a larger one.
  change("cat b jumps out of the region", [](Scene& s) { s.cat_b_x = 150; s.cat_b_y = 100; }, Way::kPartial);
  settle(Backdrop::kSteadyFrames);
  over(2);
  steps.push_back({"1:1 copies and fills drawn by SDL", Turn, Way::kPartial, [](SdlRenderer& r) { r.sdlBlends(true); }});
  over(2);
  change("the clear colour changes", [](Scene& s) { s.clear = {90, 20, 20, 255}; }, Way::kWhole);
  settle(Backdrop::kSteadyFrames + 1);
  over(1);
  steps.push_back({"the window is repainted", Turn, Way::kWhole, [](SdlRenderer& r) { r.Invalidate(); }});
  settle(Backdrop::kSteadyFrames + 1);
  over(1);
  return steps;
}

// Each frame drawn over a backdrop, and the same frame drawn whole, byte for byte: with our
// stretched copies and with SDL's (whole-only commands under the index), on both byte orders.
TEST(Backdrop, EveryFrameMatchesAWholeDraw) {
  struct Case {
    const char* name;
    bool sdl_scaled;
    std::uint32_t format;
  };
  const Case cases[] = {{"our stretched copies", false, 0},
                        {"SDL's scaled copies", true, 0},
                        {"window byte order", true, SDL_PIXELFORMAT_ABGR8888}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Target kept(c.format), whole(c.format), plain(c.format);
    ASSERT_TRUE(kept.renderer && whole.renderer && plain.renderer);
    kept.renderer->sdlScaledCopies(c.sdl_scaled);
    plain.renderer->sdlScaledCopies(c.sdl_scaled);
    plain.renderer->keepBackdrop(false);
    whole.renderer->sdlScaledCopies(true);
    whole.renderer->drawHidden(true);
    Scene scene;
    int n = 0, smaller = 0;
    for (const Step& step : Steps()) {
      SCOPED_TRACE(std::to_string(n++) + ": " + step.what);
      step.change(scene);
      if (step.before) step.before(*kept.renderer);
      if (step.before) step.before(*plain.renderer);
      const std::uint64_t drawn = kept.renderer->drawnFrames(), partial = kept.renderer->partialFrames();
      const std::uint64_t areas = kept.renderer->backdropAreas();
      kept.renderer->Submit(Build(kept, scene));
      whole.renderer->Invalidate();
      whole.renderer->Submit(Build(whole, scene));
      plain.renderer->Submit(Build(plain, scene));
      ASSERT_EQ(FirstDifference(engine::testing::RendererPixels(*kept.renderer),
                                engine::testing::RendererPixels(*whole.renderer)),
                "");
      ASSERT_EQ(kept.renderer->drawnFrames(), drawn + 1);
      const Way way = kept.renderer->partialFrames() == partial ? Way::kWhole
                      : kept.renderer->backdropAreas() > areas   ? Way::kOver
                                                                 : Way::kPartial;
      EXPECT_EQ(static_cast<int>(way), static_cast<int>(step.way));
      if (way == Way::kOver) {
        // What is drawn only whole under the index (the triangles, SDL's scaled panel) is not
        // drawn again, so it no longer widens the areas.
        EXPECT_LE(kept.renderer->repaintedPixels(), plain.renderer->repaintedPixels());
        smaller += kept.renderer->repaintedPixels() < plain.renderer->repaintedPixels();
      }
    }
    EXPECT_GT(smaller, 5);
    const Backdrop& b = kept.renderer->backdrop();
    ASSERT_TRUE(b.kept());
    long long kept_pixels = 0;
    for (const IRectPx& r : b.regions()) kept_pixels += static_cast<long long>(r.w) * r.h;
    EXPECT_LE(kept_pixels, kSize.width * kSize.height / 4);
    EXPECT_GE(kept.renderer->backdropKeeps(), 9u);
  }
}

// The idle board under the tutorial: a hint glow over 16 bubbles in a zig-zag column two
// cells wide (each copy pulsing in size, so all change every frame), a cat swaying beside it,
// and over everything a dim of four fills round a hole. The glows' boxes overlap only a
// little, so the redraw covers about their union, not its bounding box; every frame is still
// byte for byte a whole draw's, with and without the backdrop, as triangles (drawn only
// whole) cross the column and the cat comes up against it.
struct Board {
  static constexpr PixelSize kBoard{450, 800};
  std::unique_ptr<SdlRenderer> renderer;
  std::shared_ptr<Texture> back, bubble, glow, part;
  explicit Board(std::uint32_t format) : renderer(SdlRenderer::CreateOffscreen(kBoard, format)) {
    if (!renderer) return;
    auto make = [&](int w, int h, int seed) { return TextureOf(*renderer, Pattern(w, h, seed)); };
    back = make(kBoard.width, kBoard.height, 1);
    bubble = make(40, 40, 5);
    glow = make(42, 42, 9);
    part = make(40, 34, 6);
  }
};

struct BoardScene {
  int frame = 0;
  float cat_x = 80;
  float tri_y = -100;  // triangles over the glows, under the dim (off screen at first)
};

// The glows' boxes: eight rows 28 pixels apart, two a row 32 apart, stepping left and back.
std::vector<FRectPx> Glows(int frame) {
  const float size = 44 + 3 * std::sin(static_cast<float>(frame) * 0.9f);
  const float left[8] = {240, 225, 209, 193, 177, 193, 209, 225};
  std::vector<FRectPx> glows;
  for (int r = 0; r < 8; ++r) {
    for (const float dx : {0.0f, 32.0f}) {
      glows.push_back({left[r] + dx - size / 2, 178.5f + 28.1f * static_cast<float>(r) - size / 2, size, size});
    }
  }
  return glows;
}

DrawList BuildBoard(const Board& b, const BoardScene& s) {
  DrawList list;
  list.clear = {30, 40, 50, 255};
  AddCopy(list, b.back, {0, 0, 450, 800});
  for (int i = 0; i < 60; ++i) AddCopy(list, b.bubble, {45.0f + (i % 9) * 36, 150.0f + (i / 9) * 31, 40, 40});
  for (const FRectPx& g : Glows(s.frame)) AddCopy(list, b.glow, g, {255, 255, 191, 242}).ambient = true;
  const float sway = static_cast<float>(s.frame % 6);
  DrawCommand& body = AddCopy(list, b.part, {s.cat_x, 668, 40, 34});
  body.angle = -2 + sway;
  body.ambient = true;
  DrawCommand& head = AddCopy(list, b.part, {s.cat_x + 6, 632, 44, 40});
  head.angle = 3 - sway;
  head.ambient = true;
  AddTriangles(list, b.bubble, 190, s.tri_y);
  for (const FRectPx& r : {FRectPx{0, 0, 450, 531}, FRectPx{0, 681, 450, 119}, FRectPx{0, 531, 150, 150},
                           FRectPx{300, 531, 150, 150}}) {
    AddFill(list, r, {20, 10, 36, 168});
  }
  return list;
}

TEST(Backdrop, AGlowColumnUnderADimIsRedrawnOverItsUnion) {
  struct Case {
    const char* name;
    bool backdrop, sdl_scaled;
    std::uint32_t format;
    bool tighter;  // the pulses cover much less than the boxes round the changes do
  };
  const Case cases[] = {{"over the backdrop", true, false, 0, true},
                        {"from the clear colour up", false, false, 0, true},
                        {"SDL's scaled copies, drawn only whole", true, true, 0, false},
                        {"window byte order", true, false, SDL_PIXELFORMAT_ABGR8888, true}};
  struct Step {
    const char* what;
    std::function<void(BoardScene&)> change;
    bool pulse_only;  // only the glows and the cat change
  };
  std::vector<Step> steps;
  auto pulse = [&](int n) {
    for (int i = 0; i < n; ++i) steps.push_back({"the glows pulse", [](BoardScene&) {}, true});
  };
  steps.push_back({"first frame", [](BoardScene&) {}, false});
  pulse(Backdrop::kSteadyFrames + 6);
  steps.push_back({"triangles come over the column", [](BoardScene& s) { s.tri_y = 224.5f; }, false});
  steps.push_back({"they move down across the glows' rows", [](BoardScene& s) { s.tri_y = 247; }, false});
  steps.push_back({"they go", [](BoardScene& s) { s.tri_y = -100; }, false});
  pulse(Backdrop::kSteadyFrames + 4);
  steps.push_back({"the cat comes up against the column", [](BoardScene& s) { s.cat_x = 150; }, false});
  pulse(Backdrop::kSteadyFrames + 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board kept(c.format), whole(c.format), boxed(c.format);
    ASSERT_TRUE(kept.renderer && whole.renderer && boxed.renderer);
    for (Board* b : {&kept, &boxed}) {
      b->renderer->keepBackdrop(c.backdrop);
      b->renderer->sdlScaledCopies(c.sdl_scaled);
    }
    boxed.renderer->cutAreas(false);
    whole.renderer->sdlScaledCopies(true);
    whole.renderer->drawHidden(true);
    BoardScene scene;
    int n = 0, tighter = 0;
    for (const Step& step : steps) {
      SCOPED_TRACE(std::to_string(n++) + ": " + step.what);
      ++scene.frame;
      step.change(scene);
      const std::uint64_t partial = kept.renderer->partialFrames();
      kept.renderer->Submit(BuildBoard(kept, scene));
      whole.renderer->Invalidate();
      whole.renderer->Submit(BuildBoard(whole, scene));
      const std::vector<Uint8> a = engine::testing::RendererPixels(*kept.renderer);
      const std::vector<Uint8> w = engine::testing::RendererPixels(*whole.renderer);
      ASSERT_EQ(a.size(), w.size());
      ASSERT_TRUE(a == w) << "the frames differ";
      EXPECT_LE(kept.renderer->repaintedAreas(), 8u);
      boxed.renderer->Submit(BuildBoard(boxed, scene));
      if (!step.pulse_only || n == 1) continue;
      EXPECT_EQ(kept.renderer->partialFrames(), partial + 1);
      EXPECT_LE(kept.renderer->repaintedPixels(), boxed.renderer->repaintedPixels());
      tighter += kept.renderer->repaintedPixels() * 5 < boxed.renderer->repaintedPixels() * 4;
    }
    // Copies drawn only whole are never cut: most pulses then take the column whole.
    if (c.tighter) {
      EXPECT_GE(tighter, 3 * Backdrop::kSteadyFrames + 10) << "every pulse covers well under the boxes";
    }
  }
}

// Turned off, partial redraws draw every area from the clear colour up.
TEST(Backdrop, TurnedOffDrawsTheUsualWay) {
  Target t;
  ASSERT_TRUE(t.renderer);
  t.renderer->keepBackdrop(false);
  Scene scene;
  for (int i = 0; i < 12; ++i, Turn(scene)) t.renderer->Submit(Build(t, scene));
  EXPECT_EQ(t.renderer->partialFrames(), 11u);
  EXPECT_EQ(t.renderer->backdropKeeps(), 0u);
  EXPECT_EQ(t.renderer->backdropAreas(), 0u);
  EXPECT_FALSE(t.renderer->backdrop().kept());
}

// The recent frames choose the index and the regions: a change low in the list holds the
// index down for a while, changes far apart keep regions apart, and only changes that stay
// put make them steady.
TEST(Backdrop, RecentFramesChooseIndexAndRegions) {
  Backdrop b;
  const IRectPx screen{0, 0, 200, 160};
  std::vector<IRectPx> regions;
  EXPECT_FALSE(b.steady());
  b.WantedRegions(screen, &regions);
  EXPECT_TRUE(regions.empty());
  const std::vector<IRectPx> cats = {{77, 29, 20, 18}, {150, 100, 20, 20}};
  for (int i = 0; i < Backdrop::kSteadyFrames; ++i) b.Note(40, cats);
  EXPECT_FALSE(b.steady()) << "the first frame has nothing before it";
  b.Note(40, {cats[0]});
  EXPECT_TRUE(b.steady());
  EXPECT_EQ(b.wantedIndex(), 40u);
  // Each padded by 8 and out to multiples of 16, within the screen.
  b.WantedRegions(screen, &regions);
  std::sort(regions.begin(), regions.end(), [](const IRectPx& l, const IRectPx& r) { return l.x < r.x; });
  EXPECT_EQ(regions, (std::vector<IRectPx>{{64, 16, 48, 48}, {128, 80, 64, 48}}));
  b.WantedRegions({0, 0, 100, 40}, &regions);
  EXPECT_EQ(regions, (std::vector<IRectPx>{{64, 16, 36, 24}}));
  // A change between them that reaches both joins them into one.
  b.Note(40, {{100, 50, 40, 30}});
  EXPECT_FALSE(b.steady());
  b.WantedRegions(screen, &regions);
  EXPECT_EQ(regions, (std::vector<IRectPx>{{64, 16, 128, 112}}));
  b.Note(12, cats);  // once, low in the list
  for (std::size_t i = 1; i < Backdrop::kFrames; ++i) {
    b.Note(41, cats);
    ASSERT_EQ(b.wantedIndex(), 12u) << "frame " << i;
  }
  b.Note(41, cats);
  EXPECT_EQ(b.wantedIndex(), 41u) << "the low change is forgotten: the index rises to the recent frames' lowest";
  EXPECT_TRUE(b.steady());
  b.WantedRegions(screen, &regions);
  EXPECT_EQ(regions.size(), 2u) << "the joining change is forgotten too";
  b.Note(41, {{10, 120, 10, 10}});  // far off
  EXPECT_FALSE(b.steady());
  b.Reset();
  EXPECT_EQ(b.wantedIndex(), 0u);
  EXPECT_FALSE(b.steady());
}

// The regions and steadiness a frame sees are those of the frames remembered at that moment,
// however boxes come, repeat and leave: each frame's are held against the remembered frames'
// boxes padded and merged afresh (a cat swaying in place, a glow pulsing across grid lines,
// a one-off spark far off that must leave the regions when its frame is forgotten, a change
// that joins two regions for a while).
TEST(Backdrop, RegionsFollowTheFramesRemembered) {
  auto padded = [](const IRectPx& r) {
    auto down = [](int v) { return v >= 0 ? v / 16 * 16 : -((-v + 15) / 16 * 16); };
    const int x0 = down(r.x - 8), y0 = down(r.y - 8), x1 = -down(-(r.x + r.w + 8)), y1 = -down(-(r.y + r.h + 8));
    return IRectPx{x0, y0, x1 - x0, y1 - y0};
  };
  auto overlap = [](const IRectPx& a, const IRectPx& b) { return !a.Intersect(b).empty(); };
  auto merged = [&](const std::vector<std::vector<IRectPx>>& frames) {
    std::vector<IRectPx> out;
    for (const auto& f : frames) {
      for (const IRectPx& r : f) out.push_back(padded(r));
    }
    for (bool joined = true; joined;) {
      joined = false;
      for (std::size_t i = 0; i < out.size() && !joined; ++i) {
        for (std::size_t j = i + 1; j < out.size() && !joined; ++j) {
          if (!overlap(out[i], out[j])) continue;
          const int x0 = std::min(out[i].x, out[j].x), y0 = std::min(out[i].y, out[j].y);
          const int x1 = std::max(out[i].x + out[i].w, out[j].x + out[j].w);
          const int y1 = std::max(out[i].y + out[i].h, out[j].y + out[j].h);
          out[i] = {x0, y0, x1 - x0, y1 - y0};
          out.erase(out.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
        }
      }
    }
    std::sort(out.begin(), out.end(),
              [](const IRectPx& l, const IRectPx& r) { return l.y != r.y ? l.y < r.y : l.x < r.x; });
    return out;
  };
  auto inside = [](const IRectPx& a, const IRectPx& c) {
    return a.x >= c.x && a.y >= c.y && a.x + a.w <= c.x + c.w && a.y + a.h <= c.y + c.h;
  };
  const IRectPx screen{0, 0, 450, 800};
  Backdrop b;
  std::vector<std::vector<IRectPx>> remembered;
  int steady = 0, joined = 0, sparks_gone = 0;
  for (int f = 0; f < 400; ++f) {
    std::vector<IRectPx> changed = {{77 + f % 3, 627, 83, 93 + f % 5},                       // a cat
                                    {154 - (f / 7) % 4, 155 - (f / 5) % 6, 142 + (f / 5) % 6, 244}};  // a glow
    if (f % 97 == 40) changed.push_back({400, 20 + f % 13, 6, 6});                          // a spark
    if (f >= 200 && f < 210) changed.push_back({150, 380, 20, 260});                         // joins them
    const auto before = merged(remembered);
    bool in = !remembered.empty();
    for (const IRectPx& a : changed) {
      in = in && std::any_of(before.begin(), before.end(), [&](const IRectPx& c) { return inside(a, c); });
    }
    steady = in ? steady + 1 : 0;
    b.Note(7, changed);
    remembered.push_back(changed);
    if (remembered.size() > Backdrop::kFrames) remembered.erase(remembered.begin());
    std::vector<IRectPx> regions;
    b.WantedRegions(screen, &regions);
    std::sort(regions.begin(), regions.end(),
              [](const IRectPx& l, const IRectPx& r) { return l.y != r.y ? l.y < r.y : l.x < r.x; });
    const auto want = merged(remembered);
    ASSERT_EQ(regions, want) << "frame " << f;
    ASSERT_EQ(b.steady(), steady >= Backdrop::kSteadyFrames) << "frame " << f;
    auto holds = [&](int x, int y) {
      return std::count_if(want.begin(), want.end(), [&](const IRectPx& r) { return inside({x, y, 1, 1}, r); });
    };
    joined += std::any_of(want.begin(), want.end(), [&](const IRectPx& r) {
      return inside({80, 630, 1, 1}, r) && inside({160, 160, 1, 1}, r);
    });
    const int since_spark = (f - 40) % 97;
    if (f >= 40 && since_spark == static_cast<int>(Backdrop::kFrames) - 1) {
      EXPECT_EQ(holds(402, 30), 1) << "frame " << f;
    }
    if (f >= 40 && since_spark == static_cast<int>(Backdrop::kFrames)) sparks_gone += holds(402, 30) == 0;
  }
  EXPECT_EQ(joined, 10 + static_cast<int>(Backdrop::kFrames) - 1)
      << "the joining change held the regions together while remembered";
  EXPECT_EQ(sparks_gone, 4) << "each spark left the regions with its frame";
}

}  // namespace
}  // namespace engine
