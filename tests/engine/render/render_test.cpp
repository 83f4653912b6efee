/*
 * Tests the path from window and camera mapping, through sprite draw commands, to text rasters.
 * The camera and sprite tests build a small scene in a Runner whose RenderSystem sits on a
 * NullRenderer, then check converted points or the DrawList that BuildFrame returns, not pixels.
 * Their numbers rest on a 720x1280 area and an orthographic size of 6.4, which gives 100 px a
 * unit. In those frames command 0 is the camera's clear, so sprite commands start at index 1. The
 * text tests need real glyphs, so they use an offscreen SdlRenderer and open fonts through a
 * TextCache.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_cache.h"
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <vector>
#include "engine/testing/runner.h"

namespace {

using namespace engine;

// ---- letterbox ----

struct BoxCase {
  const char* name;
  PixelSize window;
  // Expected results in window pixels; the offsets are the widths of the left and top bars.
  float scale, offset_x, offset_y;
};

class LetterboxFit : public ::testing::TestWithParam<BoxCase> {};

// The scale is the smaller of window width / 720 and window height / 1280, and the space left over
// is split evenly. The round trip uses fractional input, so a conversion that rounded to whole
// pixels would fail.
TEST_P(LetterboxFit, AreaKeepsPortraitAspectCentredWithBars) {
  const BoxCase& k = GetParam();
  Letterbox lb = Letterbox::Fit(k.window);
  EXPECT_FLOAT_EQ(lb.scale, k.scale);
  EXPECT_FLOAT_EQ(lb.offset_x, k.offset_x);
  EXPECT_FLOAT_EQ(lb.offset_y, k.offset_y);
  // Round trip through the reference space.
  Vector2 s{123.5f, 456.25f};
  Vector2 back = lb.ReferenceToScreen(lb.ScreenToReference(s));
  EXPECT_NEAR(back.x, s.x, 1e-3);
  EXPECT_NEAR(back.y, s.y, 1e-3);
  // The reference corners land on the area corners.
  EXPECT_NEAR(lb.ReferenceToScreen({720, 1280}).x, lb.offset_x + lb.width, 1e-3);
  EXPECT_NEAR(lb.ReferenceToScreen({720, 1280}).y, lb.offset_y + lb.height, 1e-3);
}

// Landscape: min(1920 / 720, 1080 / 1280) = 0.84375, so the area is 607.5 px wide and each bar
// would be 656.25, but the offset is expected on a whole pixel, 656. Tall: 360 / 720 = 0.5, the
// area is 640 high and (1000 - 640) / 2 = 180. A 0x0 window must give scale 1, not 0, so that the
// way back to reference space never divides by zero.
INSTANTIATE_TEST_SUITE_P(
    Windows, LetterboxFit,
    ::testing::Values(BoxCase{"exact_reference", {720, 1280}, 1.0f, 0, 0},
                      BoxCase{"default_window", {450, 800}, 0.625f, 0, 0},
                      BoxCase{"wide_bars_left_right", {1000, 1280}, 1.0f, 140, 0},
                      BoxCase{"tall_bars_top_bottom", {360, 1000}, 0.5f, 0, 180},
                      BoxCase{"landscape", {1920, 1080}, 0.84375f, 656, 0},
                      BoxCase{"minimised", {0, 0}, 1.0f, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- camera ----

class CameraTest : public ::testing::Test {
 protected:
  // The members are constructed before this body runs, so the app is there to take the render
  // system. The camera stands off the origin at (1, 2), so a conversion that forgets the camera's
  // position fails.
  CameraTest() {
    run.app().AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderer>(PixelSize{720, 1280})));
    GameObject* go = GameObject::Create("Main Camera");
    go->tag("MainCamera");
    go->transform().position({1, 2, -10});
    cam = go->AddComponent<Camera>();
    // The orthographic size is half the visible height: 1280 / (2 * 6.4) = 100.
    cam->orthographicSize(6.4f);  // 100 px a unit on a 1280 px high area
  }
  engine::testing::Runner run;
  // Borrowed from the game object that AddComponent was called on; the fixture does not delete it.
  Camera* cam = nullptr;
};

TEST_F(CameraTest, ScreenAndWorldPointsConvertBothWays) {
  EXPECT_FLOAT_EQ(cam->pixelsPerUnit(), 100.0f);
  // The middle of the screen maps to the camera's own x and y, and the third input is a depth from
  // the camera: -10 + 7 = -3.
  Vector3 w = cam->ScreenToWorldPoint({360, 640, 7});
  EXPECT_NEAR(w.x, 1, 1e-4);
  EXPECT_NEAR(w.y, 2, 1e-4);
  EXPECT_NEAR(w.z, -3, 1e-4) << "depth 7 in front of the camera";
  // 100 px right of the middle is one unit, so x = 2. Screen y grows upwards: 440 is 200 px below
  // the middle, so y = 2 - 2 = 0.
  Vector3 w2 = cam->ScreenToWorldPoint({460, 440, 10});
  EXPECT_NEAR(w2.x, 2, 1e-4);
  EXPECT_NEAR(w2.y, 0, 1e-4);
  // The top left corner of the area: (-2.6 - 1) * 100 + 360 = 0 and (8.4 - 2) * 100 + 640 = 1280.
  // z comes back as the distance from the camera, 0 - (-10) = 10.
  Vector3 s = cam->WorldToScreenPoint({-2.6f, 8.4f, 0});
  EXPECT_NEAR(s.x, 0, 1e-3);
  EXPECT_NEAR(s.y, 1280, 1e-3);
  EXPECT_NEAR(s.z, 10, 1e-4);
  Ray ray = cam->ScreenPointToRay({460, 440, 0});
  EXPECT_NEAR(ray.origin.x, 2, 1e-4);
  EXPECT_NEAR(ray.direction.z, 1, 1e-5);
}

TEST_F(CameraTest, ViewportRectAndWindowSizeMoveTheMapping) {
  // The same world height now fills 640 px, so a unit shrinks to 640 / 12.8 = 50 px. The camera's
  // position lands in the middle of the quarter: 360 + 180 = 540 across and 320 up.
  cam->rect({0.5f, 0, 0.5f, 0.5f});  // bottom-right quarter
  Rect p = cam->pixelRect();
  EXPECT_EQ(p, (Rect{360, 0, 360, 640}));
  Vector3 c = cam->WorldToScreenPoint({1, 2, 0});
  EXPECT_NEAR(c.x, 540, 1e-3);
  EXPECT_NEAR(c.y, 320, 1e-3);
  EXPECT_FLOAT_EQ(cam->pixelsPerUnit(), 50.0f);
  // A window twice as wide: the game area is centred with bars.
  cam->rect({0, 0, 1, 1});
  // The area stays 720 px wide with 360 px bars, so its middle is at 720 and its left edge at 360,
  // which is 3.6 units left of the camera. The cast to a reference throws if the renderer is of
  // another type, so a wrong setup cannot pass unnoticed.
  dynamic_cast<NullRenderer&>(run.app().GetSystem<RenderSystem>()->renderer()).Resize({1440, 1280});
  Vector3 centre = cam->WorldToScreenPoint({1, 2, 0});
  EXPECT_NEAR(centre.x, 720, 1e-3);
  EXPECT_NEAR(cam->ScreenToWorldPoint({360, 640, 0}).x, 1 - 3.6f, 1e-4) << "left edge of the area";
}

// The second camera has no tag, so it is chosen only once the tagged one is disabled. Deactivating
// its object rules it out as well, though the component itself stays enabled, and with no
// candidate left the result is null.
TEST_F(CameraTest, MainPrefersTheTaggedEnabledCamera) {
  GameObject* other = GameObject::Create("Other");
  auto* second = other->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), cam);
  cam->enabled(false);
  EXPECT_EQ(Camera::main(), second);
  other->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

// ---- sprites ----

struct SvgCase {
  const char* name;
  const char* svg;
  bool ok;
  // Compared only when ok is true; the failing cases leave it empty.
  Vector2 size;
};

class SvgSize : public ::testing::TestWithParam<SvgCase> {};

TEST_P(SvgSize, NaturalSizeComesFromWidthHeightOrViewBox) {
  const SvgCase& k = GetParam();
  // Must exist before the sprite is parsed, or the error of a failing case would go uncounted.
  LogCapture capture;
  SpritePtr s = Sprite::FromSvg(k.name, k.svg);
  ASSERT_EQ(s != nullptr, k.ok);
  if (s) {
    EXPECT_EQ(s->pixelSize(), k.size);
  } else {
    EXPECT_GT(capture.Count(LogLevel::Error), 0);
  }
}

// The cases cover a px suffix, spaces or commas in the viewBox, a stroke-width that must not be
// taken for width, and a child's width and height that must not stand in for the root's.
INSTANTIATE_TEST_SUITE_P(
    Cases, SvgSize,
    ::testing::Values(
        SvgCase{"width_height", R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="64px"></svg>)", true, {120, 64}},
        SvgCase{"view_box_only", R"(<svg viewBox="0 0 32 48"><rect/></svg>)", true, {32, 48}},
        SvgCase{"stroke_width_is_no_width", R"(<svg stroke-width="3" viewBox="0,0,10,20"></svg>)", true, {10, 20}},
        SvgCase{"no_size", R"(<svg><rect width="5" height="5"/></svg>)", false, {}},
        SvgCase{"not_svg", "hello", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The four numbers keep their order into SpriteBorder. With "10 x" the sprite still loads, but the
// border is wholly empty: the readable 10 is not kept.
TEST(SpriteBorderAttr, DataBorderIsReadAndBadValuesIgnored) {
  SpritePtr s = Sprite::FromSvg("b", R"(<svg width="96" height="96" data-border="10 20 30 40"></svg>)");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->border(), (SpriteBorder{10, 20, 30, 40}));
  SpritePtr bad = Sprite::FromSvg("b", R"(<svg width="96" height="96" data-border="10 x"></svg>)");
  ASSERT_TRUE(bad);
  EXPECT_TRUE(bad->border().empty());
}

TEST(SpriteLoad, MissingFileIsALoggedNull) {
  LogCapture capture;
  EXPECT_EQ(Sprite::Load("demo/no_such_sprite"), nullptr);
  EXPECT_GT(capture.Count(LogLevel::Error), 0);
  // A sprite that does exist loads from the same folder, so the null above comes from the missing
  // file and not from a wrong asset path.
  EXPECT_NE(Sprite::Load("demo/bubble"), nullptr);
}

// Sweeps sizes in 1.3 % steps. A result may not be smaller than the size asked for, may not fall
// as the size grows, and may overshoot by about a tenth: 100 px may become at most 111. Below
// about 14.5 px the fixed bound of 17 applies instead, as small sizes may step more coarsely.
TEST(RasterSteps, QuantisedSizesNeverShrinkAndStepByAboutNinePercent) {
  int prev = 0;
  for (float px = 1; px < 3000; px *= 1.013f) {
    int q = SpriteCache::QuantizeUp(px);
    // The small allowance lets a size that is whole but for float noise, such as 40.0005, stay at
    // 40 instead of being pushed to 41.
    EXPECT_GE(q, static_cast<int>(std::ceil(px - 1e-3f)));
    EXPECT_LE(q, std::max(17.0f, px * 1.1f + 1));
    EXPECT_GE(q, prev);
    prev = q;
  }
}

class SpriteDraw : public ::testing::Test {
 protected:
  // The camera looks at the world origin, so world x lands on pixel 360 + 100 * x.
  SpriteDraw() {
    run.app().AddSystem(std::make_unique<RenderSystem>(std::make_unique<NullRenderer>(PixelSize{720, 1280})));
    GameObject* c = GameObject::Create("Camera");
    c->transform().position({0, 0, -10});
    GameObject::Create("Unused");
    c->AddComponent<Camera>()->orthographicSize(6.4f);
  }
  // Builds a frame directly, without stepping the app. The list comes back by reference, so finish
  // reading one frame before asking for the next.
  const DrawList& Frame() { return run.app().GetSystem<RenderSystem>()->BuildFrame(); }
  engine::testing::Runner run;
};

TEST_F(SpriteDraw, SlicedSpriteFillsItsSizeAndKeepsCornerSize) {
  GameObject* go = GameObject::Create("Panel");
  go->transform().position({1, 0, 0});
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->sprite(Sprite::FromSvg("p", R"(<svg width="96" height="96" data-border="32 32 32 32"></svg>)"));
  sr->drawMode(SpriteDrawMode::Sliced);
  sr->size({6, 1.5f});
  EXPECT_EQ(sr->worldSize(), (Vector2{6, 1.5f}));
  const DrawList& f = Frame();
  ASSERT_EQ(f.commands.size(), 1u + 9u);  // camera clear, nine pieces
  // Start values far outside the screen, so the first piece replaces them; the loop then grows the
  // box that encloses the nine pieces.
  float x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  for (std::size_t i = 1; i < f.commands.size(); ++i) {
    const FRectPx& d = f.commands[i].dst;
    x0 = std::min(x0, d.x);
    x1 = std::max(x1, d.x + d.w);
    y0 = std::min(y0, d.y);
    y1 = std::max(y1, d.y + d.h);
  }
  EXPECT_NEAR(x1 - x0, 600, 0.01);  // 6 units at 100 px
  EXPECT_NEAR(y1 - y0, 150, 0.01);
  // The object stands at x = 1, so the panel's middle is at 360 + 100 = 460.
  EXPECT_NEAR((x0 + x1) / 2, 460, 0.01);
  EXPECT_NEAR(f.commands[1].dst.w, 32, 0.01) << "a corner keeps 32 sprite px = 0.32 units";
  EXPECT_NEAR(f.commands[1].dst.h, 32, 0.01);
  // Scaled by the object: corners scale too.
  go->transform().localScale({2, 2, 1});
  const DrawList& g = Frame();
  EXPECT_NEAR(g.commands[1].dst.w, 64, 0.01);
  EXPECT_EQ(sr->worldSize(), (Vector2{12, 3}));
}

// The numbers are chosen so that nothing is whole by itself: a corner is 32 * 0.913 = 29.2 px and
// the panel about 549 px wide. Edges have to be snapped, and neighbours have to share the snapped
// edge, or a seam or an overlap would show between them.
TEST_F(SpriteDraw, SlicedPiecesMeetOnWholePixelsAtAFractionalPlaceAndScale) {
  GameObject* go = GameObject::Create("Panel");
  go->transform().position({1.0037f, 0.2113f, 0});
  go->transform().localScale({0.913f, 0.913f, 1});  // as in the middle of a dialog's opening
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->sprite(Sprite::FromSvg("p", R"(<svg width="96" height="96" data-border="32 32 32 32"></svg>)"));
  sr->drawMode(SpriteDrawMode::Sliced);
  sr->size({6.013f, 1.517f});
  const DrawList& f = Frame();
  ASSERT_EQ(f.commands.size(), 1u + 9u);
  for (std::size_t i = 1; i < f.commands.size(); ++i) {
    const FRectPx& d = f.commands[i].dst;
    for (float edge : {d.x, d.y, d.x + d.w, d.y + d.h}) {
      EXPECT_NEAR(edge, std::round(edge), 1e-3) << "piece " << i - 1;
    }
  }
  // Row by row, each piece starts where its left neighbour ends.
  for (std::size_t row = 0; row < 3; ++row) {
    for (std::size_t col = 1; col < 3; ++col) {
      // Pieces come row by row after the clear: row 1, column 2 is command 1 + 3 + 2 = 6, and its
      // left neighbour is command 5.
      const FRectPx& left = f.commands[1 + row * 3 + col - 1].dst;
      const FRectPx& right = f.commands[1 + row * 3 + col].dst;
      EXPECT_NEAR(left.x + left.w, right.x, 1e-3) << "row " << row << " col " << col;
    }
  }
}

TEST_F(SpriteDraw, SortingOrderThenDistanceDecideDrawOrder) {
  auto make = [](const char* name, float z, int order) {
    GameObject* go = GameObject::Create(name);
    go->transform().position({0, 0, z});
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite(Sprite::FromSvg(name, R"(<svg width="10" height="10"></svg>)"));
    sr->sortingOrder(order);
    // Alpha serves as a name tag: depths 5, 1 and 0 give 0.55, 0.51 and 0.5, which still differ
    // after conversion to 8 bits.
    sr->color({1, 1, 1, 0.5f + z / 100});  // tells the commands apart
    return sr;
  };
  make("near_front", 0, 1);
  make("far", 5, 0);
  make("near", 1, 0);
  // The camera is at z = -10, so within order 0 the sprite 15 units away is drawn before the one
  // 11 away, although the objects were created in another order.
  const DrawList& f = Frame();
  ASSERT_EQ(f.commands.size(), 4u);
  EXPECT_EQ(f.commands[1].color.a, ToRgba8({1, 1, 1, 0.55f}).a) << "far first";
  EXPECT_EQ(f.commands[2].color.a, ToRgba8({1, 1, 1, 0.51f}).a);
  EXPECT_EQ(f.commands[3].color.a, ToRgba8({1, 1, 1, 0.5f}).a) << "higher order last";
}

TEST_F(SpriteDraw, FlipAndRotationReachTheCommand) {
  GameObject* go = GameObject::Create("S");
  go->transform().localEulerAngles({0, 0, 30});
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->sprite(Sprite::FromSvg("s", R"(<svg width="100" height="50"></svg>)"));
  sr->flipX(true);
  const DrawList& f = Frame();
  ASSERT_EQ(f.commands.size(), 2u);
  EXPECT_TRUE(f.commands[1].flip_x);
  // The command's angle has the opposite sign to the world's. The rectangle stays the unturned
  // 100x50, since the turn is carried by the angle alone.
  EXPECT_NEAR(f.commands[1].angle, -30, 1e-3) << "counter-clockwise in the world";
  EXPECT_NEAR(f.commands[1].dst.w, 100, 1e-3);
  EXPECT_NEAR(f.commands[1].dst.h, 50, 1e-3);
}

// An ambient renderer's commands carry the flag, its copies' too, and nothing drawn after
// it picks the flag up: neither the next renderer nor a second camera's clear.
TEST_F(SpriteDraw, AnAmbientRendererMarksItsOwnCommandsAndItsCopiesOnly) {
  auto make = [](const char* name, int order, bool ambient) {
    GameObject* go = GameObject::Create(name);
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite(Sprite::FromSvg(name, R"(<svg width="96" height="96" data-border="32 32 32 32"></svg>)"));
    sr->sortingOrder(order);
    sr->ambient(ambient);
    return sr;
  };
  SpriteRenderer* tail = make("tail", 0, true);
  tail->drawMode(SpriteDrawMode::Sliced);
  tail->size({3, 2});
  make("plain", 1, false);
  // Cloned after the flag was set and never given it again, so the flag on the copy's command can
  // only come from the cloning.
  SpriteRenderer* copy = Instantiate(tail);
  ASSERT_NE(copy, nullptr);
  copy->sortingOrder(2);
  // Back to a single piece, so the copy adds one command where the sliced original adds nine.
  copy->drawMode(SpriteDrawMode::Simple);
  GameObject* second = GameObject::Create("Second camera");
  second->transform().position({0, 0, -10});
  Camera* cam = second->AddComponent<Camera>();
  cam->orthographicSize(6.4f);
  cam->depth(1);
  // Makes the second camera's clear a command of its own, straight after the first camera's
  // ambient copy, where a flag left switched on would show.
  cam->clearFlags(CameraClearFlags::SolidColor);
  const DrawList& f = Frame();
  // Per camera: its clear, the nine sliced pieces, the plain renderer, the copy.
  const std::string one = "0" + std::string(9, '1') + "01";
  std::string flags;
  // One digit a command, 12 for each camera and 24 in all, so a mismatch shows which command has
  // the wrong flag.
  for (const DrawCommand& c : f.commands) flags += c.ambient ? '1' : '0';
  EXPECT_EQ(flags, one + one);
}

// ---- text ----

class TextCacheTest : public ::testing::Test {
 protected:
  TextCacheTest() : renderer(SdlRenderer::CreateOffscreen({64, 64})) {}
  std::unique_ptr<SdlRenderer> renderer;
  // Declared after the renderer, so it is destroyed first, while the renderer its rasters were
  // made with still exists.
  TextCache cache;
};

TEST_F(TextCacheTest, UnchangedTextIsRenderedOnceAndChangesRenderAgain) {
  TextKey k;
  k.text = "关卡 1";
  k.pixel_size = 40;
  auto a = cache.Get(*renderer, k);
  auto b = cache.Get(*renderer, k);
  // The same raster object, not merely an equal one; the render count confirms that the second
  // call drew nothing.
  EXPECT_EQ(a, b);
  EXPECT_EQ(cache.renders(), 1u);
  ASSERT_TRUE(a->body);
  EXPECT_GT(a->width, 40);
  k.text = "关卡 2";
  cache.Get(*renderer, k);
  EXPECT_EQ(cache.renders(), 2u);
  k.outline = 3;
  auto o = cache.Get(*renderer, k);
  EXPECT_EQ(cache.renders(), 3u);
  ASSERT_TRUE(o->outline);
  // An outline of 3 adds 3 px left and right. The two rasters hold different digits, so this also
  // relies on 1 and 2 being equally wide in the default font.
  EXPECT_EQ(o->width, a->width + 6) << "outline padding on both sides";
}

// One face serves every size and outline of a font file: whatever sizes came before, it
// draws the glyphs a face opened at that size draws.
TEST_F(TextCacheTest, AFaceResizedBetweenUsesDrawsAsOneOpenedAtTheSize) {
  const Font font = Font::Default();
  const char* text = "关卡 Level 7";
  struct Use { int size; int outline; };
  // Sizes and outlines come back after others have been used in between, so a setting left over
  // from the previous use shows up as a difference.
  for (Use use : {Use{20, 0}, Use{40, 3}, Use{20, 0}, Use{33, 2}, Use{40, 0}, Use{33, 2}}) {
    SCOPED_TRACE(std::to_string(use.size) + "/" + std::to_string(use.outline));
    TTF_Font* shared = cache.OpenFont(font, use.size, use.outline);
    ASSERT_NE(shared, nullptr);
    // The reference face is opened anew on every pass and closed at its end, while the shared one
    // belongs to the cache and must not be closed here. Hinting and outline have to be set as the
    // cache sets them, or the glyphs would differ for that reason alone.
    TTF_Font* fresh = TTF_OpenFontIndex(font.path.c_str(), use.size, font.index);
    ASSERT_NE(fresh, nullptr);
    TTF_SetFontHinting(fresh, TTF_HINTING_LIGHT);
    TTF_SetFontOutline(fresh, use.outline);
    EXPECT_EQ(TTF_FontHeight(shared), TTF_FontHeight(fresh));
    EXPECT_EQ(TTF_FontLineSkip(shared), TTF_FontLineSkip(fresh));
    SDL_Surface* a = TTF_RenderUTF8_Blended(shared, text, SDL_Color{255, 255, 255, 255});
    SDL_Surface* b = TTF_RenderUTF8_Blended(fresh, text, SDL_Color{255, 255, 255, 255});
    ASSERT_TRUE(a != nullptr && b != nullptr);
    ASSERT_EQ(a->w, b->w);
    ASSERT_EQ(a->h, b->h);
    bool same = true;
    for (int y = 0; y < a->h && same; ++y) {
      // Compares row by row, and just the 4 bytes of each visible pixel, because a row may end in
      // padding whose content means nothing. The sizes were asserted equal first, so the width and
      // height of one surface hold for both.
      same = std::memcmp(static_cast<const char*>(a->pixels) + y * a->pitch,
                         static_cast<const char*>(b->pixels) + y * b->pitch,
                         static_cast<std::size_t>(a->w) * 4) == 0;
    }
    EXPECT_TRUE(same);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    TTF_CloseFont(fresh);
  }
}

TEST_F(TextCacheTest, WrapsBetweenWordsAndCjkCharactersAndKeepsMarkupLiteral) {
  TTF_Font* f = cache.OpenFont(Font::Default(), 20, 0);
  ASSERT_NE(f, nullptr);
  int w = 0, h = 0;
  // The limit is the exact width of the longest word, so a line that just fits must be kept whole,
  // while two words together must not fit.
  TTF_SizeUTF8(f, "three", &w, &h);
  auto lines = TextCache::WrapLines(f, "one two three", w);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
  TTF_SizeUTF8(f, "継", &w, &h);
  auto cjk = TextCache::WrapLines(f, "データ引き継ぎ", w);
  EXPECT_EQ(cjk.size(), 7u) << "each CJK character may end a line";
  // A width of 0 turns wrapping off and leaves only the line feeds. The carriage return is dropped
  // and the blank line survives as an empty string.
  auto feeds = TextCache::WrapLines(f, "a\nb\r\n\nc", 0);
  EXPECT_EQ(feeds, (std::vector<std::string>{"a", "b", "", "c"}));
  auto markup = TextCache::WrapLines(f, "<color=red>x</color>", 0);
  EXPECT_EQ(markup, (std::vector<std::string>{"<color=red>x</color>"}));
  TextKey plain;
  plain.text = "x";
  TextKey tagged;
  tagged.text = "<color=red>x</color>";
  // The tag text is 20 characters against one, so a width over five times larger shows that the
  // markup was drawn as plain text.
  EXPECT_GT(cache.Get(*renderer, tagged)->width, cache.Get(*renderer, plain)->width * 5);
}

TEST_F(TextCacheTest, MissingFontIsOneLoggedErrorAndAnEmptyRaster) {
  LogCapture capture;
  TextKey k;
  k.text = "x";
  k.font = {"/nonexistent/font.ttf", 0};
  EXPECT_EQ(cache.Get(*renderer, k)->body, nullptr);
  // A new text makes a new key, so this lookup cannot be answered by the first raster. The error
  // count of 1 shows that the failure is remembered for the font, not for the text.
  k.text = "y";
  EXPECT_EQ(cache.Get(*renderer, k)->body, nullptr);
  EXPECT_EQ(capture.Count(LogLevel::Error), 1);
}

// The two characters of the third case take 3 and 2 bytes in UTF-8. The bytes FF and FE never
// occur in valid UTF-8, and each counts as one.
TEST(Utf8, LengthCountsCodePointsAndInvalidBytes) {
  EXPECT_EQ(Utf8Length(""), 0u);
  EXPECT_EQ(Utf8Length("abc"), 3u);
  EXPECT_EQ(Utf8Length("猫ä"), 2u);
  EXPECT_EQ(Utf8Length("\xff\xfe"), 2u);
}

// Pictures of one order and depth draw in the order they were last shown: hiding keeps the
// others' order and a picture shown again comes last, however many come and go (a turn
// hides and shows hundreds).
TEST_F(SpriteDraw, PicturesOfOneOrderDrawInTheOrderTheyWereLastShown) {
  std::vector<GameObject*> pictures;
  for (int i = 0; i < 200; ++i) {
    GameObject* go = GameObject::Create("Picture");
    // One pixel apart at 100 px a unit, so a picture's place on screen tells its index.
    go->transform().position({static_cast<float>(i) * 0.01f, 0, 0});
    go->AddComponent<SpriteRenderer>()->sprite(Sprite::FromSvg("dot", R"(<svg width="10" height="10"></svg>)"));
    pictures.push_back(go);
  }
  // The model of the draw order: 50 pictures are never hidden at first, 4 are shown again at the
  // end, and 3 are then removed, which leaves 51.
  std::vector<int> expected;
  for (int i = 0; i < 200; ++i) {
    if (i % 4 == 0) {
      expected.push_back(i);
    } else {
      pictures[static_cast<size_t>(i)]->SetActive(false);
    }
  }
  for (int i : {7, 3, 150, 99}) {
    pictures[static_cast<size_t>(i)]->SetActive(true);
    expected.push_back(i);
  }
  // And some go after the list has been tidied.
  for (int i : {8, 3, 196}) {
    pictures[static_cast<size_t>(i)]->SetActive(false);
    expected.erase(std::find(expected.begin(), expected.end(), i));
  }
  const DrawList& f = Frame();
  ASSERT_EQ(f.commands.size(), 1 + expected.size());
  std::vector<int> drawn;
  for (std::size_t k = 1; k < f.commands.size(); ++k) {
    const FRectPx& d = f.commands[k].dst;
    // Turns the middle of the rectangle back into the index. Picture 150 is 10 px wide and starts
    // at 505, so its middle is 510 and (510 - 360) / 100 / 0.01 = 150; rounding absorbs the float
    // error.
    drawn.push_back(static_cast<int>(std::lround((d.x + d.w / 2 - 360) / 100 / 0.01f)));
  }
  EXPECT_EQ(drawn, expected);
}

}  // namespace
