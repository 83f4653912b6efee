// A waiting board keeps moving a little (the cats, the loaded shot's glow), and a software
// target then redraws only what moved. Frame after frame the picture it keeps must be the
// one a whole redraw of that frame gives, pixel for pixel.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>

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

}  // namespace
