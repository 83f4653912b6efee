// On the software path a copy is drawn only from the part of its picture that has ink (the
// rest is wholly transparent and would leave the target as it is). Whatever is left out, the
// pixels must be the very bytes the whole picture gives: each case below is drawn both ways.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/sdl_renderer.h"
#include "tests/engine/render/renderer_pixels.h"

namespace engine {
namespace {

constexpr PixelSize kSize{120, 90};
constexpr int kPicW = 40, kPicH = 30;

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

enum class Ink { kPart, kEdge, kNone, kAll };

// A cat's part: a picture with its ink off-centre inside ([5, 17) x [4, 12), so a mirror
// moves it far), colour and alpha varying over it (faint at its rim), the rest fully
// transparent. kEdge has its ink in the bottom left corner, up to the picture's edges.
Surface Picture(Ink ink) {
  Surface s(SDL_CreateRGBSurfaceWithFormat(0, kPicW, kPicH, 32, SDL_PIXELFORMAT_ARGB8888));
  for (int y = 0; y < kPicH; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < kPicW; ++x) {
      const bool inside = ink == Ink::kAll || (ink == Ink::kPart && x >= 5 && x < 17 && y >= 4 && y < 12) ||
                          (ink == Ink::kEdge && x < 8 && y >= 21);
      const bool rim = (ink == Ink::kPart && (x == 5 || x == 16 || y == 4 || y == 11)) ||
                       (ink == Ink::kEdge && (x == 7 || y == 21));
      const Uint32 a = !inside ? 0u : rim ? 1u + static_cast<Uint32>(x + y) % 9 : 40u + static_cast<Uint32>(x * 13 + y * 7) % 216;
      // Colour under the transparent pixels too: a copy that wrongly reads them would show it.
      row[x] = a << 24 | static_cast<Uint32>(x * 29 % 256) << 16 | static_cast<Uint32>(y * 41 % 256) << 8 |
               static_cast<Uint32>((x ^ y) * 17 % 256);
    }
  }
  return s;
}

Surface Background() {
  Surface s(SDL_CreateRGBSurfaceWithFormat(0, kSize.width, kSize.height, 32, SDL_PIXELFORMAT_ARGB8888));
  for (int y = 0; y < kSize.height; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < kSize.width; ++x) {
      row[x] = 0xFF000000u | static_cast<Uint32>(x * 2) << 16 | static_cast<Uint32>(y * 3 % 256) << 8 |
               static_cast<Uint32>((x * y) % 256);
    }
  }
  return s;
}

struct Target {
  std::unique_ptr<SdlRenderer> renderer = SdlRenderer::CreateOffscreen(kSize);
  std::shared_ptr<Texture> background, part, edge, none, all;
  Target() {
    background = renderer->CreateTexture(Background().get());
    part = renderer->CreateTexture(Picture(Ink::kPart).get());
    edge = renderer->CreateTexture(Picture(Ink::kEdge).get());
    none = renderer->CreateTexture(Picture(Ink::kNone).get());
    all = renderer->CreateTexture(Picture(Ink::kAll).get());
  }
};

DrawCommand Copy(const std::shared_ptr<Texture>& t, FRectPx dst) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::Texture;
  c.texture = t.get();
  c.texture_id = t->id();
  c.src = {0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())};
  c.dst = dst;
  return c;
}

DrawList Frame(const Target& t, const std::vector<DrawCommand>& over) {
  DrawList list;
  list.clear = {30, 40, 50, 255};
  list.commands.push_back(Copy(t.background, {0, 0, static_cast<float>(kSize.width), static_cast<float>(kSize.height)}));
  list.textures = {t.background, t.part, t.edge, t.none, t.all};
  for (const DrawCommand& c : over) list.commands.push_back(c);
  return list;
}

std::vector<Uint8> Pixels(SdlRenderer& r) { return engine::testing::RendererPixels(r); }

// "" when the two pictures are the same bytes, else where they first differ.
std::string FirstDifference(const std::vector<Uint8>& a, const std::vector<Uint8>& b) {
  if (a.empty() || a.size() != b.size()) return "no picture to compare";
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      const std::size_t px = i / 4;
      return "first different byte at pixel " + std::to_string(px % static_cast<std::size_t>(kSize.width)) + "," +
             std::to_string(px / static_cast<std::size_t>(kSize.width));
    }
  }
  return "";
}

enum class Pic { kPart, kEdge, kNone, kAll };

struct CutCase {
  const char* what;
  Pic pic;
  std::function<void(DrawCommand&)> set;
};

void PrintTo(const CutCase& k, std::ostream* os) { *os << k.what; }

class InkCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(InkCut, DrawsTheBytesOfTheWholePicture) {
  const CutCase& k = GetParam();
  Target cut, whole;
  ASSERT_TRUE(cut.renderer && whole.renderer);
  whole.renderer->wholeCopies(true);
  whole.renderer->sdlScaledCopies(true);
  auto build = [&](const Target& t) {
    const std::shared_ptr<Texture>& pic =
        k.pic == Pic::kPart ? t.part : k.pic == Pic::kEdge ? t.edge : k.pic == Pic::kNone ? t.none : t.all;
    DrawCommand c = Copy(pic, {20, 15, kPicW, kPicH});
    k.set(c);
    // Drawn twice over itself, so a copy that touches a pixel it should not shows in the blend.
    return Frame(t, {c, c});
  };
  cut.renderer->Submit(build(cut));
  whole.renderer->Submit(build(whole));
  const std::vector<Uint8> a = Pixels(*cut.renderer), b = Pixels(*whole.renderer);
  EXPECT_EQ(FirstDifference(a, b), "");
}

const CutCase kCutCases[] = {
    {"whole_pixels", Pic::kPart, [](DrawCommand&) {}},
    {"positive_fractions", Pic::kPart, [](DrawCommand& c) { c.dst.x = 20.7f; c.dst.y = 15.45f; }},
    {"negative_fractions", Pic::kPart, [](DrawCommand& c) { c.dst.x = -5.6f; c.dst.y = -3.3f; }},
    {"small_negative_fractions", Pic::kPart, [](DrawCommand& c) { c.dst.x = -0.6f; c.dst.y = -0.2f; }},
    {"ink_partly_off_the_top_left", Pic::kPart, [](DrawCommand& c) { c.dst.x = -16.5f; c.dst.y = -11.75f; }},
    {"ink_partly_off_the_bottom_right", Pic::kPart, [](DrawCommand& c) { c.dst.x = 95.5f; c.dst.y = 74.25f; }},
    {"wholly_off_screen", Pic::kPart, [](DrawCommand& c) { c.dst.x = 130; }},
    {"a_size_a_fraction_over", Pic::kPart, [](DrawCommand& c) { c.dst.w = 40.9f; c.dst.h = 30.5f; c.dst.x = 3.3f; }},
    {"clipped_through_the_ink", Pic::kPart,
     [](DrawCommand& c) { c.clipped = true; c.clip = {34, 24, 9, 7}; }},
    {"colour_and_alpha_mod", Pic::kPart, [](DrawCommand& c) { c.color = {200, 90, 255, 140}; c.dst.x = 7.5f; }},
    {"part_of_the_picture", Pic::kPart,
     [](DrawCommand& c) { c.src = {8, 5, 12, 20}; c.dst = {30.25f, 20.6f, 12, 20}; }},
    {"source_past_the_picture", Pic::kPart,
     [](DrawCommand& c) { c.src = {-4, -3, 48, 36}; c.dst = {10.5f, 10, 48, 36}; }},
    {"source_past_one_edge_same_size", Pic::kPart,
     [](DrawCommand& c) { c.src = {20, 10, 30, 25}; c.dst = {40, 30, 20, 20}; }},
    {"scaled_up", Pic::kPart, [](DrawCommand& c) { c.dst = {10.4f, 8.2f, 61, 47}; }},
    {"scaled_down", Pic::kPart, [](DrawCommand& c) { c.dst = {10.4f, 8.2f, 29, 21}; }},
    {"turned", Pic::kPart, [](DrawCommand& c) { c.angle = 33; }},
    {"turned_about_a_corner", Pic::kPart,
     [](DrawCommand& c) { c.angle = -71.5f; c.has_center = true; c.center_x = 2; c.center_y = 28; }},
    {"mirrored", Pic::kPart, [](DrawCommand& c) { c.flip_x = true; c.dst.x = 21.5f; }},
    {"mirrored_and_turned_scaled", Pic::kPart,
     [](DrawCommand& c) { c.flip_y = true; c.angle = 12; c.dst = {14.2f, 9.7f, 52, 33}; c.color = {255, 255, 255, 170}; }},
    {"mirrored_upside_down", Pic::kPart, [](DrawCommand& c) { c.flip_y = true; c.dst.y = 40.5f; }},
    {"edge_ink_turned_scaled_down", Pic::kEdge, [](DrawCommand& c) { c.angle = 20; c.dst = {30.6f, 20.2f, 23, 13}; }},
    {"edge_ink_mirrored_turned", Pic::kEdge, [](DrawCommand& c) { c.flip_x = true; c.angle = -140; }},
    {"edge_ink_plain", Pic::kEdge, [](DrawCommand& c) { c.dst.y = 61.5f; }},
    {"no_ink", Pic::kNone, [](DrawCommand& c) { c.dst.x = 10.5f; }},
    {"all_ink", Pic::kAll, [](DrawCommand& c) { c.dst.x = -3.5f; c.dst.y = 2.25f; }},
    {"all_ink_turned", Pic::kAll, [](DrawCommand& c) { c.angle = 45; }},
};

INSTANTIATE_TEST_SUITE_P(Copies, InkCut, ::testing::ValuesIn(kCutCases),
                         [](const ::testing::TestParamInfo<CutCase>& i) { return std::string(i.param.what); });

// A part moving and turning within its transparent picture, frame by frame: the partial redraw
// works out its changed areas from the ink, and must still match a whole draw.
TEST(InkCut, PartialRedrawsOfAPartMatchAWholeDraw) {
  Target partial, whole;
  ASSERT_TRUE(partial.renderer && whole.renderer);
  whole.renderer->wholeCopies(true);
  whole.renderer->sdlScaledCopies(true);
  whole.renderer->drawHidden(true);
  struct Pose {
    const char* what;
    FRectPx ear, paw;
    float angle;
    Rgba8 tint;
    bool blank;  // the paw's picture swapped for one with no ink
  };
  const Pose poses[] = {
      {"first frame", {20, 15, kPicW, kPicH}, {60, 40, kPicW, kPicH}, 10, {255, 255, 255, 255}, false},
      {"the paw moves a pixel", {20, 15, kPicW, kPicH}, {61, 40, kPicW, kPicH}, 10, {255, 255, 255, 255}, false},
      {"the paw moves by fractions", {20, 15, kPicW, kPicH}, {61.6f, 39.3f, kPicW, kPicH}, 10, {255, 255, 255, 255}, false},
      {"the ear turns", {20, 15, kPicW, kPicH}, {61.6f, 39.3f, kPicW, kPicH}, 23, {255, 255, 255, 255}, false},
      {"the paw fades", {20, 15, kPicW, kPicH}, {61.6f, 39.3f, kPicW, kPicH}, 23, {255, 230, 200, 120}, false},
      {"the paw goes blank", {20, 15, kPicW, kPicH}, {61.6f, 39.3f, kPicW, kPicH}, 23, {255, 230, 200, 120}, true},
      {"the paw comes back further on", {20, 15, kPicW, kPicH}, {-7.5f, 52, kPicW, kPicH}, 23, {255, 255, 255, 255}, false},
      {"the ear moves and turns back", {22.5f, 14, kPicW, kPicH}, {-7.5f, 52, kPicW, kPicH}, -8, {255, 255, 255, 255}, false},
  };
  for (const Pose& p : poses) {
    auto build = [&](const Target& t) {
      DrawCommand ear = Copy(t.part, p.ear);
      ear.angle = p.angle;
      DrawCommand paw = Copy(p.blank ? t.none : t.part, p.paw);
      paw.color = p.tint;
      // The face stays put under both: a plain copy whose ink the others overlap.
      return Frame(t, {Copy(t.part, {40, 30, kPicW, kPicH}), ear, paw});
    };
    partial.renderer->Submit(build(partial));
    whole.renderer->Invalidate();
    whole.renderer->Submit(build(whole));
    EXPECT_EQ(FirstDifference(Pixels(*partial.renderer), Pixels(*whole.renderer)), "") << p.what;
  }
  EXPECT_EQ(partial.renderer->partialFrames(), std::size(poses) - 1) << "every change after the first is small";
}

}  // namespace
}  // namespace engine
