#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "demo_scene.h"
#include "engine/render/sdl_renderer.h"
#include "ui_fixture.h"

namespace {

using uitest::Near;
using uitest::PixelAt;
using uitest::Rgb;

constexpr Rgb kSkyRgb{135, 207, 235};  // demo::kSky in bytes
constexpr Rgb kGaugeRgb{255, 163, 26};
constexpr Rgb kPanelRgb{255, 244, 226};

// Canvas coordinates of the demo (centre origin) to output pixels of a 720x1280 frame.
int Px(float canvas_x) { return static_cast<int>(360 + canvas_x); }
int Py(float canvas_y) { return static_cast<int>(640 - canvas_y); }

class DemoOffscreen : public ::testing::Test {
 protected:
  DemoOffscreen() : app(engine::SdlRenderer::CreateOffscreen({720, 1280})) {}
  void SetUp() override {
    scene = demo::BuildDemoScene();
    app.run.Step();
  }
  uitest::UiApp app;
  demo::DemoScene scene;
};

TEST_F(DemoOffscreen, ScreenshotShowsSkySpritesGaugeAndButtonWhereTheyBelong) {
  engine::SurfacePtr shot = app.render().Capture();
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->w, 720);
  ASSERT_EQ(shot->h, 1280);
  SDL_Surface* s = shot.get();

  EXPECT_TRUE(Near(PixelAt(s, 30, 700), kSkyRgb, 3)) << "sky behind everything";
  // Bubble centre (world (-2, 3) at 100 px a unit): a red body.
  Rgb bubble = PixelAt(s, 160, 340);
  EXPECT_GT(bubble.r, 180);
  EXPECT_LT(bubble.g, 140);
  EXPECT_LT(bubble.b, 140);
  // The cat's face at world (2, 3), orange.
  Rgb cat = PixelAt(s, 560, 350);
  EXPECT_GT(cat.r, 200);
  EXPECT_GT(cat.g, 130);
  EXPECT_LT(cat.b, 140);
  // Gauge at 40 %: orange over the first 40 % of its 400 units, frame colour after.
  EXPECT_TRUE(Near(PixelAt(s, Px(-200 + 40), Py(150 - 10)), kGaugeRgb, 6));
  EXPECT_TRUE(Near(PixelAt(s, Px(-200 + 150), Py(150 - 10)), kGaugeRgb, 6));
  EXPECT_TRUE(Near(PixelAt(s, Px(-200 + 170), Py(150 - 10)), kPanelRgb, 6));
  EXPECT_TRUE(Near(PixelAt(s, Px(150), Py(150 - 10)), kPanelRgb, 6));
  // The button body, left of its label: green.
  Rgb button = PixelAt(s, Px(-150), Py(0));
  EXPECT_GT(button.g, 150);
  EXPECT_GT(button.g, button.r + 40);
  // Sliced floor sprite (6 x 1.5 units at world y -4.5): cream inside, wider than its art.
  EXPECT_TRUE(Near(PixelAt(s, Px(-250), Py(-450)), kPanelRgb, 6));
  EXPECT_TRUE(Near(PixelAt(s, Px(-320), Py(-450)), kSkyRgb, 3));
}

TEST_F(DemoOffscreen, CjkTitlesAreCoveredByTheFontAndDrawInk) {
  engine::TextCache& texts = app.render().texts();
  TTF_Font* font = texts.OpenFont(engine::Font::Default(), 32, 0);
  ASSERT_NE(font, nullptr);
  for (char32_t ch : std::u32string(U"关卡データ引き継ぎ")) {
    EXPECT_TRUE(TTF_GlyphIsProvided32(font, static_cast<Uint32>(ch))) << static_cast<int>(ch);
  }
  engine::SurfacePtr shot = app.render().Capture();
  ASSERT_TRUE(shot);
  auto ink = [&](float cx, float cy, float w, float h, Rgb background) {
    int n = 0;
    for (int y = Py(cy + h / 2); y < Py(cy - h / 2); ++y) {
      for (int x = Px(cx - w / 2); x < Px(cx + w / 2); ++x) {
        if (!Near(PixelAt(shot.get(), x, y), background, 10)) ++n;
      }
    }
    return n;
  };
  EXPECT_GT(ink(0, 560, 600, 110, kSkyRgb), 2000) << "关卡 1";
  EXPECT_GT(ink(0, -320, 600, 90, kSkyRgb), 2000) << "データ引き継ぎ";
  EXPECT_EQ(ink(-300, -300, 60, 60, kSkyRgb), 0) << "plain sky has no ink";
}

TEST_F(DemoOffscreen, ScriptedClickOnTheButtonCountsAndRelabels) {
  app.input().Click({360, 640});
  app.run.Step(3);
  EXPECT_EQ(*scene.clicks, 1);
  EXPECT_EQ(scene.buttonLabel->text(), "Clicks: 1");
  app.input().Click({360 + 150, 640 - 40});
  app.run.Step(3);
  EXPECT_EQ(*scene.clicks, 2);
  // A click on the sky does nothing.
  app.input().Click({30, 580});
  app.run.Step(3);
  EXPECT_EQ(*scene.clicks, 2);
}

TEST_F(DemoOffscreen, ScreenshotIsWrittenAsPng) {
  auto path = app.run.dataFolder() / "demo.png";
  ASSERT_TRUE(app.render().SaveScreenshot(path.string()));
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
  // For a look by eye: PURRVALE_DEMO_SHOT=/some/file.png keeps a copy.
  if (const char* keep = std::getenv("PURRVALE_DEMO_SHOT")) {
    std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
  }
}

TEST_F(DemoOffscreen, UnchangedFramesAreNotRedrawn) {
  auto& r = dynamic_cast<engine::SdlRenderer&>(app.render().renderer());
  std::uint64_t drawn = r.drawnFrames();
  app.run.Step(5);
  EXPECT_EQ(r.drawnFrames(), drawn) << "an idle screen costs no drawing";
  scene.gauge->fillAmount(0.6f);
  app.run.Step();
  EXPECT_EQ(r.drawnFrames(), drawn + 1);
}

// The same scene in a real SDL window (offscreen or dummy video driver, software renderer),
// letterboxed into a window wider than the reference.
TEST(DemoWindow, LetterboxedWindowShowsBarsAndTheSceneInside) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 1);
  engine::WindowOptions opt;
  opt.width = 600;
  opt.height = 800;
  opt.prefer_software = true;
  auto window = engine::SdlRenderer::CreateWindow(opt);
  if (!window) GTEST_SKIP() << "no SDL video driver here";
  engine::PixelSize size = window->outputSize();
  uitest::UiApp app(std::move(window));
  demo::DemoScene scene = demo::BuildDemoScene();
  app.run.Step();
  engine::SurfacePtr shot = app.render().Capture();
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->w, size.width);
  engine::Letterbox lb = engine::Letterbox::Fit(size);
  ASSERT_GT(lb.offset_x, 10);
  EXPECT_TRUE(Near(PixelAt(shot.get(), 2, size.height / 2), {0, 0, 0}, 2)) << "left bar";
  EXPECT_TRUE(Near(PixelAt(shot.get(), size.width - 3, size.height / 2), {0, 0, 0}, 2)) << "right bar";
  // The gauge's orange part, mapped through the letterbox.
  engine::Vector2 p = lb.ReferenceToScreen({360 - 200 + 60, 640 + 150 - 10});
  Rgb g = PixelAt(shot.get(), static_cast<int>(p.x), static_cast<int>(lb.FlipY(p.y)));
  EXPECT_TRUE(Near(g, kGaugeRgb, 12));
  // A click at the button's centre in window pixels still reaches it.
  engine::Vector2 c = lb.ReferenceToScreen({360, 640});
  app.input().Click(c);
  app.run.Step(3);
  EXPECT_EQ(*scene.clicks, 1);
}

}  // namespace
