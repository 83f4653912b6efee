// The play board's lists, built reusing what earlier frames worked out, against lists built
// from scratch, frame by frame: through the opening, an aimed shot, its flight, the landing
// and what bursts and falls after it.
#include <gtest/gtest.h>

#include "tests/engine/render/draw_reuse_check.h"
#include "tests/puzzle/play_scene_test.h"

namespace {

class BoardDrawReuse : public PlaySceneTest {};

TEST_F(BoardDrawReuse, ListsBuiltReusingMatchBuildsFromScratchFromTheOpeningThroughAShot) {
  game_fixture::OpenGameScene(run, 1);
  auto& check = engine::testing::DrawReuseCheck::Add(run->app());
  WaitUntilAimable();
  const long opening = check.frames();
  ASSERT_TRUE(ShootAt(gc->shootBubble->transform().position() + engine::Vector3{0.6f, 6, 0}));
  run->StepSeconds(3);
  EXPECT_GT(opening, 30);
  EXPECT_GT(check.frames(), opening + 60) << "the shot was followed";
  EXPECT_GT(check.commands(), check.frames() * 50) << "a board was drawn";
  EXPECT_EQ(check.mismatches(), 0) << "first at frame " << check.firstMismatch() << " of " << check.frames();
}

}  // namespace
