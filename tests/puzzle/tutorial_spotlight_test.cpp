// The tutorial spotlight draws its hole's picture and plain panels around it. They must tile
// the dim on whole pixels (a shared fractional edge shows as a darker or lighter line), and
// the hole must land where the tutorial page puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_context.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/testing/runner.h"
#include "engine/ui/ui_node.h"
#include "puzzle/game_controller.h"
#include "puzzle/tutorial_spotlight.h"
#include "tests/puzzle/game_fixture.h"
#include "tests/puzzle/play_scene_test.h"

namespace {

using engine::DrawCommand;
using engine::FRectPx;

bool Whole(float v) { return v == std::round(v); }

float Overlap(const FRectPx& a, const FRectPx& b) {
  const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

engine::SpritePtr HoleArt() {
  return engine::Sprite::FromSvg("test/hole", R"(<svg xmlns="http://www.w3.org/2000/svg" width="240" height="240">
<rect width="240" height="240" fill="#140a24" fill-opacity="0.66"/></svg>)");
}

struct FrameCase {
  float scale;  // screen pixels per canvas unit times the page's scale
  float cx, cy;  // the hole's centre on screen
  bool exact;    // the raster budget allows an exact-size raster
};

TEST(SpotlightDim, PanelsAndPictureTileTheDimOnWholePixels) {
  const FrameCase cases[] = {{1.0f, 360, 250, true},        {0.625f, 225.3f, 590.7f, true},
                             {0.5f, 123.37f, 401.55f, true}, {1.25f, 77.2f, 333.9f, true},
                             {1.3f, 10.5f, 1200.25f, false}, {0.8125f, 300.49f, 77.51f, false}};
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scale " << c.scale << " at " << c.cx << "," << c.cy);
    engine::testing::Runner run;
    engine::NullRenderer renderer;
    engine::DrawList list;
    engine::SpriteCache sprites;
    sprites.exactBudget = c.exact ? 8 : 0;
    engine::TextCache texts;
    engine::RenderContext ctx(renderer, list, sprites, texts, engine::Letterbox{});
    engine::GameObject* go = engine::GameObject::Create("Spot");
    auto* dim = go->AddComponent<SpotlightDim>();
    dim->hole = HoleArt();
    engine::UiNode node;
    node.object = go;
    node.frame.origin = {c.cx, c.cy};
    node.frame.sx = node.frame.sy = c.scale;
    node.rect = {-720, -1280, 1440, 2560};
    dim->DrawUi(ctx, node);

    const FRectPx whole{std::round(c.cx - 720 * c.scale), std::round(c.cy - 1280 * c.scale),
                        0, 0};
    const float right = std::round(c.cx + 720 * c.scale), bottom = std::round(c.cy + 1280 * c.scale);
    const FRectPx all{whole.x, whole.y, right - whole.x, bottom - whole.y};
    std::vector<FRectPx> pieces;
    int pictures = 0;
    for (const DrawCommand& d : list.commands) {
      ASSERT_NE(d.kind, DrawCommand::Kind::Triangles);
      if (d.kind == DrawCommand::Kind::Texture) {
        ++pictures;
        // The hole's centre where the frame puts it, within the half pixel of rounding.
        EXPECT_NEAR(d.dst.x + d.dst.w / 2, c.cx, 1.0f);
        EXPECT_NEAR(d.dst.y + d.dst.h / 2, c.cy, 1.0f);
        EXPECT_NEAR(d.dst.w, 240 * c.scale, 1.0f);
      }
      EXPECT_TRUE(Whole(d.dst.x) && Whole(d.dst.y) && Whole(d.dst.w) && Whole(d.dst.h))
          << d.dst.x << "," << d.dst.y << " " << d.dst.w << "x" << d.dst.h;
      pieces.push_back(d.dst);
    }
    EXPECT_EQ(pictures, 1);
    // Inside the dim, never on top of each other, and together all of it: no pixel twice
    // (darker) or left out (lighter).
    float area = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_FLOAT_EQ(Overlap(pieces[i], all), pieces[i].w * pieces[i].h) << "piece " << i;
      for (size_t j = i + 1; j < pieces.size(); ++j) EXPECT_EQ(Overlap(pieces[i], pieces[j]), 0) << i << "/" << j;
      area += pieces[i].w * pieces[i].h;
    }
    EXPECT_FLOAT_EQ(area, all.w * all.h);
  }
}

class SpotlightPages : public PlaySceneTest, public ::testing::WithParamInterface<int> {};

// The page's own hole position and scale, through the layout and the drawing, to the screen.
TEST_P(SpotlightPages, HoleIsDrawnWhereThePagePutsIt) {
  game_fixture::OpenGameScene(run, GetParam(), {}, {}, false, true);
  gc = GameSceneController();
  ASSERT_NE(gc, nullptr);
  ASSERT_TRUE(run->StepUntil(1200, [&] { return gc->tutorialFirstFlg; }));
  const int page = GameController::TutorialFirstPage(GetParam());
  ASSERT_GE(page, 0);
  engine::GameObject* shown = gc->tutorialFirstList[static_cast<size_t>(page)].get();
  ASSERT_TRUE(shown != nullptr && shown->activeSelf());
  const auto* spot = shown->GetComponent<TutorialSpotlight>();
  ASSERT_NE(spot, nullptr);
  engine::GameObject* dimObject = spot->spot.get();
  ASSERT_TRUE(dimObject != nullptr && dimObject->activeInHierarchy());
  const auto* dim = dimObject->GetComponent<SpotlightDim>();
  ASSERT_TRUE(dim != nullptr && dim->hole != nullptr);
  run->Step(2);

  auto* render = run->app().GetSystem<engine::RenderSystem>();
  const auto& frame = dynamic_cast<engine::NullRenderer&>(render->renderer()).lastFrame();
  const float side = 240 * spot->scale;  // the null renderer's screen is the 720 x 1280 canvas
  bool exact = false;
  const auto tex = render->sprites().GetForSize(render->renderer(), *dim->hole, side, side, exact);
  ASSERT_NE(tex, nullptr);
  int found = 0;
  for (const DrawCommand& d : frame.commands) {
    if (d.kind != DrawCommand::Kind::Texture || d.texture_id != tex->id()) continue;
    ++found;
    EXPECT_NEAR(d.dst.x + d.dst.w / 2, 360 + spot->at.x, 1.0f);
    EXPECT_NEAR(d.dst.y + d.dst.h / 2, 640 - spot->at.y, 1.0f);
    EXPECT_NEAR(d.dst.w, side, 1.0f);
  }
  EXPECT_EQ(found, 1);
}

// The launcher at its own size, the swap button smaller, the board enlarged.
INSTANTIATE_TEST_SUITE_P(Stages, SpotlightPages, ::testing::Values(1, 2, 4));

}  // namespace
