// A waiting board keeps moving a little (the cats, the loaded shot's glow), and a software
// target then redraws only what moved. Frame after frame the picture it keeps must be the
// one a whole redraw of that frame gives, pixel for pixel.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>
#include <vector>

#include "tests/puzzle/game_fixture.h"

namespace {

TEST(BoardRedraw, AWaitingBoardDrawnInPartsMatchesWholeDrawsFrameByFrame) {
  std::unique_ptr<engine::testing::Runner> run;
  game_fixture::OpenGameScene(run, 1, game_fixture::Offscreen);
  ASSERT_TRUE(run->StepUntil(1200, [] { return GameSceneController() && GameSceneController()->tutorialFirstFlg; }));
  auto* render = run->app().GetSystem<engine::RenderSystem>();
  ASSERT_NE(render, nullptr);
  auto* sdl = dynamic_cast<engine::SdlRenderer*>(&render->renderer());
  ASSERT_NE(sdl, nullptr);
  const std::uint64_t partial_before = sdl->partialFrames();
  for (int frame = 0; frame < 90; ++frame) {
    run->Step();
    engine::SurfacePtr kept = sdl->ReadPixels();
    // The same frame drawn whole, every picture whole too (transparent parts included).
    sdl->wholeCopies(true);
    engine::SurfacePtr whole = render->Capture();
    sdl->wholeCopies(false);
    ASSERT_TRUE(kept && whole);
    ASSERT_EQ(kept->h * kept->pitch, whole->h * whole->pitch);
    ASSERT_EQ(std::memcmp(kept->pixels, whole->pixels, static_cast<std::size_t>(kept->h * kept->pitch)), 0)
        << "frame " << frame << " after the board was ready";
  }
  // Capture draws whole, so the next frame's partial draw starts from a whole one: each
  // frame above was one partial draw against the frame before.
  EXPECT_GT(sdl->partialFrames(), partial_before + 30) << "the board moved in small parts";
}

// On a board waiting for the player only the cats' rest and, later, the idle hint's pulse
// move: once the start has settled, every frame drawn changes only ambient drawables, so the
// window may show them at half the frame rate. The hint marks coming on is a change.
TEST(BoardRedraw, AWaitingBoardChangesOnlyAmbientDrawables) {
  std::unique_ptr<engine::testing::Runner> run;
  game_fixture::OpenGameScene(run, 1, game_fixture::Offscreen);
  ASSERT_TRUE(run->StepUntil(1200, [] { return GameSceneController() && GameSceneController()->tutorialFirstFlg; }));
  auto* sdl = dynamic_cast<engine::SdlRenderer*>(&run->app().GetSystem<engine::RenderSystem>()->renderer());
  ASSERT_NE(sdl, nullptr);
  run->Step(60);
  int drawn = 0;
  int hint_frame = -1;
  std::vector<int> others;
  for (int frame = 0; frame < 540; ++frame) {
    const std::uint64_t before = sdl->drawnFrames();
    const bool had_hint = !GameSceneController()->guideList.empty();
    run->Step();
    if (!had_hint && !GameSceneController()->guideList.empty()) hint_frame = frame;
    if (sdl->drawnFrames() == before) continue;
    ++drawn;
    if (!sdl->drewOnlyAmbient()) others.push_back(frame);
  }
  ASSERT_GE(hint_frame, 0) << "the idle hint came on";
  EXPECT_EQ(drawn, 540) << "the cats move all the time";
  EXPECT_EQ(others, std::vector<int>{hint_frame}) << "frames with changes besides the ambient ones";
}

}  // namespace
