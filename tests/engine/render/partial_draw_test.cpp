// A software target keeps the last frame's pixels, so the SDL backend redraws only where a
// new draw list differs from the last one. Whatever it leaves out, the picture must be the
// one a whole draw makes, pixel for pixel: each frame below is drawn both ways and compared.
// Nor does leaving out what an opaque cover hides change a pixel.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/sdl_renderer.h"
#include "tests/engine/render/renderer_pixels.h"

namespace engine {
namespace {

constexpr PixelSize kSize{200, 160};

// A surface with colour and alpha varying across it, so any shift in sampling shows.
SDL_Surface* Pattern(int w, int h, int seed, bool opaque = false) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) {
      const Uint32 a = opaque ? 255u : static_cast<Uint32>(120 + (x * 7 + y * 3 + seed) % 136);
      const Uint32 r = static_cast<Uint32>((x * 37 + seed * 11) % 256);
      const Uint32 g = static_cast<Uint32>((y * 53 + seed * 5) % 256);
      const Uint32 b = static_cast<Uint32>(((x ^ y) * 29 + seed) % 256);
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return s;
}

struct Target {
  std::unique_ptr<SdlRenderer> renderer = SdlRenderer::CreateOffscreen(kSize);
  std::shared_ptr<Texture> background, small, odd, cover;
  Target() {
    auto make = [&](int w, int h, int seed, bool opaque = false) {
      SDL_Surface* s = Pattern(w, h, seed, opaque);
      if (opaque) {
        // In the byte order the SVG rasteriser hands over.
        SDL_Surface* abgr = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(s);
        s = abgr;
      }
      auto t = renderer->CreateTexture(s);
      SDL_FreeSurface(s);
      return t;
    };
    background = make(kSize.width, kSize.height, 1);
    small = make(32, 32, 2);
    odd = make(17, 23, 3);
    cover = make(kSize.width, kSize.height, 4, true);
  }
};

// One frame's state: what moves, turns or changes colour from frame to frame.
struct Scene {
  float sprite_x = 20, sprite_y = 20;    // a 1:1 copy
  float scaled_x = 120, scaled_y = 30;   // 17x23 drawn at 41x37
  float angle = 30;                      // a turned copy about its centre
  float tri_x = 60;                      // a textured triangle pair
  Rgba8 tint{255, 200, 180, 230};        // the scaled copy's colour
  bool extra = true;                     // a last fill, dropped in some frames
  int clip_x = 100;                      // a clipped copy's clip
  float far_x = 500;                     // a copy wholly off screen
  bool flipped = false;
  bool covered = false;                  // an opaque picture over the whole screen
  Rgba8 cover_tint{255, 255, 255, 255};
  bool veiled = false;                   // a see-through picture over the whole screen
};

using testing::AddCopy;
using testing::AddFill;

DrawList Build(const Target& t, const Scene& s) {
  DrawList list;
  list.clear = {30, 40, 50, 255};
  auto copy = [&](const std::shared_ptr<Texture>& tex, FRectPx dst, Rgba8 color = {}) -> DrawCommand& {
    return AddCopy(list, tex, dst, color);
  };
  copy(t.background, {0, 0, 200, 160});
  copy(t.small, {s.sprite_x, s.sprite_y, 32, 32});
  copy(t.odd, {s.scaled_x, s.scaled_y, 41, 37}, s.tint);
  DrawCommand& turned = copy(t.small, {70, 90, 32, 32}, {255, 255, 255, 200});
  turned.angle = s.angle;
  DrawCommand& mirrored = copy(t.odd, {150, 100, 17, 23});
  mirrored.flip_x = s.flipped;
  DrawCommand& clipped = copy(t.small, {95, 60, 32, 32});
  clipped.clipped = true;
  clipped.clip = {s.clip_x, 55, 20, 40};
  copy(t.small, {s.far_x, 10, 32, 32});
  DrawCommand tri;
  tri.kind = DrawCommand::Kind::Triangles;
  tri.texture = t.small.get();
  tri.texture_id = t.small->id();
  tri.color = {255, 255, 255, 255};
  tri.first_vertex = 0;
  tri.vertex_count = 6;
  const float x = s.tri_x;
  list.vertices = {{x, 120, 0, 0}, {x + 30.5f, 118, 1, 0}, {x + 28, 150.25f, 1, 1},
                   {x, 120, 0, 0}, {x + 28, 150.25f, 1, 1}, {x - 2, 148, 0, 1}};
  list.commands.push_back(tri);
  if (s.covered) copy(t.cover, {0, 0, 200, 160}, s.cover_tint);
  if (s.veiled) copy(t.background, {0, 0, 200, 160});
  if (s.extra) {
    AddFill(list, {10.5f, 130.25f, 25, 12}, {250, 250, 0, 128});
  }
  return list;
}

std::vector<Uint8> Pixels(SdlRenderer& r) { return engine::testing::RendererPixels(r); }

TEST(PartialDraw, EveryFrameMatchesAWholeDrawPixelForPixel) {
  Target partial, whole;
  ASSERT_TRUE(partial.renderer && whole.renderer);
  whole.renderer->drawHidden(true);  // every command, every frame: the plain way
  whole.renderer->sdlScaledCopies(true);
  struct Step {
    const char* what;
    std::function<void(Scene&)> change;
    bool repaint = false;  // the window is repainted whole first (an expose, a screenshot)
  };
  const std::vector<Step> steps = {
      {"first frame", [](Scene&) {}},
      {"a 1:1 copy moves a little", [](Scene& s) { s.sprite_x += 3.4f; }},
      {"the scaled copy moves by a fraction", [](Scene& s) { s.scaled_x += 0.6f; s.scaled_y -= 1.3f; }},
      {"the scaled copy changes colour", [](Scene& s) { s.tint = {120, 255, 90, 255}; }},
      {"the turned copy turns", [](Scene& s) { s.angle += 17; }},
      {"a 1:1 copy moves over the scaled one", [](Scene& s) { s.sprite_x = 115; s.sprite_y = 35; }},
      {"the triangles move", [](Scene& s) { s.tri_x += 7.25f; }},
      {"the last fill goes", [](Scene& s) { s.extra = false; }},
      {"the last fill comes back", [](Scene& s) { s.extra = true; }},
      {"the clip moves", [](Scene& s) { s.clip_x = 108; }},
      {"a copy off screen moves", [](Scene& s) { s.far_x = 520; }},
      {"a copy is mirrored", [](Scene& s) { s.flipped = true; }},
      {"two changes far apart", [](Scene& s) { s.sprite_x = 5; s.sprite_y = 5; s.tri_x = 150; }},
      {"nothing changes", [](Scene&) {}},
      {"a copy moves half off the screen", [](Scene& s) { s.sprite_x = 185; s.sprite_y = -12; }},
      {"an opaque cover comes over everything", [](Scene& s) { s.covered = true; }},
      {"things move under the cover", [](Scene& s) { s.sprite_x = 40; s.tri_x = 30; s.angle += 40; }},
      {"the fill over the cover goes", [](Scene& s) { s.extra = false; }},
      {"the cover fades a little", [](Scene& s) { s.cover_tint.a = 200; }},
      {"the cover is opaque again", [](Scene& s) { s.cover_tint.a = 255; s.sprite_y = 70; }},
      {"the cover goes", [](Scene& s) { s.covered = false; }},
      {"a see-through picture comes over everything", [](Scene& s) { s.veiled = true; }},
      {"things move under it", [](Scene& s) { s.sprite_x = 60; s.sprite_y = 20; }},
      // What a partial frame knew of the last list does not outlive a whole repaint.
      {"a copy moves as the window is repainted", [](Scene& s) { s.sprite_x = 115; s.sprite_y = 35; },
       true},
      {"the scaled copy moves under that copy", [](Scene& s) { s.scaled_x += 1.5f; }},
      {"the cover comes back", [](Scene& s) { s.veiled = false; s.covered = true; }},
      {"a copy moves under it", [](Scene& s) { s.sprite_x = 90; }},
      // Nor does what it knew of the last list's cover.
      {"the cover fades as the window is repainted", [](Scene& s) { s.cover_tint.a = 200; }, true},
      {"the last fill comes back over it", [](Scene& s) { s.extra = true; }},
  };
  Scene scene;
  for (const Step& step : steps) {
    step.change(scene);
    if (step.repaint) partial.renderer->Invalidate();
    partial.renderer->Submit(Build(partial, scene));
    whole.renderer->Invalidate();
    whole.renderer->Submit(Build(whole, scene));
    const std::vector<Uint8> a = Pixels(*partial.renderer), b = Pixels(*whole.renderer);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    std::size_t first = a.size();
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) {
        first = i;
        break;
      }
    }
    EXPECT_EQ(first, a.size()) << step.what << ": first different byte at pixel "
                               << first / 4 % static_cast<std::size_t>(kSize.width) << ","
                               << first / 4 / static_cast<std::size_t>(kSize.width);
  }
  // Most frames took the partial road; the first, the unchanged one and the six where the
  // cover came, faded, came back (twice) or went or the veil came (the whole screen changed)
  // could not, nor could the two repainted ones.
  EXPECT_EQ(partial.renderer->partialFrames(), steps.size() - 10);
  EXPECT_EQ(partial.renderer->skippedFrames(), 1u);
}

// A spark crossing the corners of a turned and a mirrored copy. Our own blit works out each
// pixel from its own position, so the redraw cuts through those copies round the spark alone;
// SDL's copies are redrawn whole. Either way each frame is the one a whole draw makes.
TEST(PartialDraw, ASmallChangeOverTurnedCopiesMatchesAWholeDraw) {
  auto build = [](const Target& t, const FRectPx& spark) {
    DrawList list;
    list.clear = {30, 40, 50, 255};
    auto copy = [&](const std::shared_ptr<Texture>& tex, FRectPx dst) -> DrawCommand& { return AddCopy(list, tex, dst); };
    copy(t.background, {0, 0, 200, 160});
    DrawCommand& turned = copy(t.small, {70.4f, 90.7f, 45, 39});
    turned.angle = -23;
    turned.color = {255, 230, 210, 220};
    DrawCommand& mirrored = copy(t.odd, {150, 100, 17, 23});
    mirrored.flip_x = true;
    mirrored.angle = 8;
    AddFill(list, spark, {250, 250, 0, 200});
    return list;
  };
  const FRectPx sparks[] = {{66, 88, 5, 4},   {69.5f, 90, 5, 4},    {73, 93.25f, 5, 4}, {78, 95, 3, 3},
                            {146, 98, 4, 4}, {151.5f, 103, 4, 4}, {160, 117, 4, 4}};
  for (const bool sdl_turned : {false, true}) {
    SCOPED_TRACE(sdl_turned ? "SDL's turned copies" : "our turned copies");
    Target partial, whole;
    ASSERT_TRUE(partial.renderer && whole.renderer);
    partial.renderer->sdlTurnedCopies(sdl_turned);
    whole.renderer->sdlTurnedCopies(sdl_turned);
    whole.renderer->drawHidden(true);
    for (const FRectPx& spark : sparks) {
      partial.renderer->Submit(build(partial, spark));
      whole.renderer->Invalidate();
      whole.renderer->Submit(build(whole, spark));
      const std::vector<Uint8> a = Pixels(*partial.renderer), b = Pixels(*whole.renderer);
      ASSERT_EQ(a.size(), b.size());
      std::size_t differ = 0;
      for (std::size_t i = 0; i < a.size(); i += 4) differ += std::memcmp(&a[i], &b[i], 4) != 0;
      EXPECT_EQ(differ, 0u) << "pixels differ with the spark at " << spark.x << "," << spark.y;
    }
    EXPECT_EQ(partial.renderer->partialFrames(), std::size(sparks) - 1);
  }
}

// A frame whose partial redraw changed only ambient commands (slow idle motion) may be shown
// at half the frame rate; anything else must not pass for one. The commands are compared at
// their places, the old one and the new one both, as the redraw compares them.
struct AmbientCase {
  const char* name;
  std::function<void(DrawList&, const Target&)> change;
  bool repaint;       // the window is repainted whole first
  bool drew;          // the Submit drew (was not skipped)
  bool ambient_only;
};

void PrintTo(const AmbientCase& c, std::ostream* os) { *os << c.name; }

// A backdrop, a cat's two ambient parts, a plain copy and fill, and a last ambient copy.
DrawList AmbientFrame(const Target& t) {
  DrawList list;
  list.clear = {30, 40, 50, 255};
  AddCopy(list, t.background, {0, 0, 200, 160});
  AddCopy(list, t.small, {20, 20, 32, 32}).ambient = true;
  DrawCommand& tail = AddCopy(list, t.odd, {60, 80, 17, 23});
  tail.angle = 10;
  tail.ambient = true;
  AddCopy(list, t.small, {120, 40, 32, 32});
  AddFill(list, {10, 130, 25, 12}, {250, 250, 0, 128});
  AddCopy(list, t.small, {160, 110, 32, 32}).ambient = true;
  return list;
}

class AmbientDraw : public ::testing::TestWithParam<AmbientCase> {};

TEST_P(AmbientDraw, OnlyChangesOfAmbientCommandsCountAsAmbient) {
  const AmbientCase& k = GetParam();
  Target t;
  ASSERT_TRUE(t.renderer);
  t.renderer->Submit(AmbientFrame(t));
  EXPECT_FALSE(t.renderer->drewOnlyAmbient()) << "the first frame is drawn whole";
  DrawList next = AmbientFrame(t);
  k.change(next, t);
  if (k.repaint) t.renderer->Invalidate();
  const std::uint64_t drawn = t.renderer->drawnFrames();
  t.renderer->Submit(next);
  EXPECT_EQ(t.renderer->drawnFrames() > drawn, k.drew);
  EXPECT_EQ(t.renderer->drewOnlyAmbient(), k.ambient_only);
  t.renderer->Submit(next);
  EXPECT_FALSE(t.renderer->drewOnlyAmbient()) << "the same list again draws nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AmbientDraw,
    ::testing::Values(
        AmbientCase{"AmbientPartsMove",
                    [](DrawList& l, const Target&) {
                      l.commands[1].dst.y += 0.5f;
                      l.commands[2].angle += 3;
                    },
                    false, true, true},
        AmbientCase{"APlainCopyMovesWithThem",
                    [](DrawList& l, const Target&) {
                      l.commands[1].dst.y += 0.5f;
                      l.commands[3].dst.x += 1;
                    },
                    false, true, false},
        AmbientCase{"APlainFillChangesColour", [](DrawList& l, const Target&) { l.commands[4].color.a = 90; },
                    false, true, false},
        AmbientCase{"AnAmbientCopyComesLast",
                    [](DrawList& l, const Target& t) { AddCopy(l, t.odd, {100, 10, 17, 23}).ambient = true; },
                    false, true, true},
        AmbientCase{"TheLastAmbientCopyGoes",
                    [](DrawList& l, const Target&) { l.commands.pop_back(); }, false, true, true},
        // The plain commands after it move up a place: at their places they changed.
        AmbientCase{"AnAmbientCopyInsertedBeforeOthersShiftsThem",
                    [](DrawList& l, const Target& t) {
                      DrawList extra;
                      DrawCommand c = AddCopy(extra, t.odd, {100, 10, 17, 23});
                      c.ambient = true;
                      l.commands.insert(l.commands.begin() + 3, c);
                    },
                    false, true, false},
        // An ambient copy moves up into the place of a plain fill that went.
        AmbientCase{"APlainFillGoes",
                    [](DrawList& l, const Target&) { l.commands.erase(l.commands.begin() + 4); }, false, true,
                    false},
        AmbientCase{"AnAmbientCopyInsertedBeforeTheLastAmbientOne",
                    [](DrawList& l, const Target& t) {
                      DrawList extra;
                      DrawCommand c = AddCopy(extra, t.odd, {100, 10, 17, 23});
                      c.ambient = true;
                      l.commands.insert(l.commands.end() - 1, c);
                    },
                    false, true, true},
        AmbientCase{"APlainCopyBecomesAmbient", [](DrawList& l, const Target&) { l.commands[3].ambient = true; },
                    false, true, false},
        AmbientCase{"AnAmbientCopyBecomesPlain", [](DrawList& l, const Target&) { l.commands[1].ambient = false; },
                    false, true, false},
        AmbientCase{"AnAmbientCopyCoversTheScreen",
                    [](DrawList& l, const Target&) { l.commands[1].dst = {0, 0, 200, 160}; }, false, true, false},
        AmbientCase{"AmbientPartsMoveAsTheWindowIsRepainted",
                    [](DrawList& l, const Target&) { l.commands[1].dst.y += 0.5f; }, true, true, false},
        AmbientCase{"NothingChanges", [](DrawList&, const Target&) {}, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PartialDraw, ALargeChangeAndAForcedRepaintDrawEverything) {
  Target t;
  Scene scene;
  t.renderer->Submit(Build(t, scene));
  // The background's colour changes: the whole screen differs.
  DrawList list = Build(t, scene);
  list.commands[0].color = {200, 200, 200, 255};
  t.renderer->Submit(list);
  EXPECT_EQ(t.renderer->partialFrames(), 0u);
  scene.sprite_x += 1;
  t.renderer->Invalidate();
  t.renderer->Submit(Build(t, scene));
  EXPECT_EQ(t.renderer->partialFrames(), 0u) << "a forced repaint draws the whole frame";
  EXPECT_EQ(t.renderer->drawnFrames(), 3u);
}

}  // namespace
}  // namespace engine
