#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/runner.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "foundation/dialog_open_close.h"
#include "foundation/save_data.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene.h"
#include "puzzle/shoot_bubble.h"
#include "tests/puzzle/game_fixture.h"

using BT = Bubble::BubbleType;

namespace {

class GameScene : public ::testing::Test {
 public:
  void Open(int stage, std::unique_ptr<engine::Renderer> renderer = nullptr) {
    game_fixture::OpenGameScene(run, stage, [&renderer] { return std::move(renderer); });
    gc = GameSceneController();
    ASSERT_NE(gc, nullptr);
  }
  engine::ScriptedInput& input() { return *run->app().GetSystem<engine::InputSystem>()->scripted(); }
  int Count(const std::function<bool(const Bubble&)>& pred) const {
    int n = 0;
    for (const auto& row : gc->bubbleList) {
      for (const auto& ref : row) {
        if (ref && pred(*ref)) ++n;
      }
    }
    return n;
  }
  // Steps until the start dialog has come and gone (the first tutorial step has run).
  void PlayReady() { ASSERT_TRUE(run->StepUntil(1200, [&] { return gc->tutorialFirstFlg; })); }

  std::unique_ptr<engine::testing::Runner> run;
  GameController* gc = nullptr;
};

TEST_F(GameScene, Stage1BuildsItsColourTargetsAndDropsTheOverlongOddRowTokens) {
  Open(1);
  EXPECT_EQ(GameController::StageType, 0);
  EXPECT_EQ(gc->mapSizeX, 11);
  EXPECT_EQ(gc->mapSizeY, 15);
  ASSERT_EQ(gc->bubbleList.size(), 15u);
  for (size_t y = 0; y < gc->bubbleList.size(); ++y) {
    EXPECT_EQ(gc->bubbleList[y].size(), y % 2 == 0 ? 11u : 10u) << "row " << y;
  }
  EXPECT_EQ(gc->clearColorMax, 5);
  EXPECT_EQ(Count([](const Bubble& b) { return b.bubbleType == BT::ClearColor; }), 5);
  EXPECT_EQ(gc->clearNumText->text(), "0/5");
  EXPECT_EQ(gc->positionCount, 15);
  EXPECT_EQ(gc->moveActivePosition, 15);
  const Bubble* target = gc->CellAt(2, 0);
  EXPECT_EQ(target->bubbleType, BT::ClearColor);
  EXPECT_EQ(target->colorSubType, 1);
  EXPECT_TRUE(target->releifEffectTemp);
  const Bubble* empty = gc->CellAt(0, 1);
  EXPECT_TRUE(empty->noneFlg);
  EXPECT_FALSE(empty->gameObject().activeSelf());
  // Odd-row end slots carry the wall body and the side dummy, empty or not.
  EXPECT_TRUE(empty->rigidBody);
  EXPECT_EQ(empty->transform().childCount(), 2);
  EXPECT_EQ(gc->headerStageNumberText->text(), "1");
  EXPECT_EQ(gc->moves, 20);
  EXPECT_EQ(gc->eraseReliefObjectList.size(), 30u);
  EXPECT_TRUE(target->CompareTag("Bubble"));
  EXPECT_EQ(target->gameObject().layer(), GameController::UILayer);
}

TEST_F(GameScene, Stage4TurnsOnItsHubAndKeepsTheCentreInPlace) {
  Open(4);
  EXPECT_EQ(GameController::StageType, 1);
  EXPECT_EQ(gc->mapSizeX, 21);
  EXPECT_EQ(gc->mapSizeY, 21);
  EXPECT_EQ(gc->rotateBubbleX, 10);
  EXPECT_EQ(gc->rotateBubbleY, 10);
  Bubble* hub = gc->rotateParentBubble.get();
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(gc->clearRotateMax, 1);
  EXPECT_EQ(gc->clearNumText->text(), "0/1");
  ASSERT_TRUE(hub->rigidBody);
  EXPECT_FLOAT_EQ(hub->rigidBody->angularDrag(), 2);
  EXPECT_FALSE(hub->rigidBody->useGravity());
  EXPECT_EQ(hub->rigidBody->constraints(), engine::RigidbodyConstraints::FreezePosition |
                                              engine::RigidbodyConstraints::FreezeRotationX |
                                              engine::RigidbodyConstraints::FreezeRotationY);
  // Every other slot, the empty ones too, hangs under the hub.
  EXPECT_EQ(gc->CellAt(0, 0)->transform().parent(), &hub->transform());
  EXPECT_EQ(gc->CellAt(9, 7)->transform().parent(), &hub->transform());
  EXPECT_TRUE(gc->rotateThunder->activeSelf());
  EXPECT_NEAR(gc->rotateVecKeep.x, 0, 1e-4f);
  // Whatever moves the hub during a frame, the late step puts it back.
  hub->transform().position(gc->rotateVecKeep + engine::Vector3{0.5f, -0.3f, 0});
  run->Step();
  EXPECT_NEAR(hub->transform().position().x, gc->rotateVecKeep.x, 1e-4f);
  EXPECT_NEAR(hub->transform().position().y, gc->rotateVecKeep.y, 1e-4f);
}

TEST_F(GameScene, Stage132BuildsDropTargetsWithTheirSubCells) {
  Open(132);
  EXPECT_EQ(gc->clearDropMax, 3);
  EXPECT_EQ(gc->clearNumText->text(), "0/3");
  ASSERT_EQ(gc->clearDropBubbleSubList.size(), 2u) << "b1 takes no list";
  EXPECT_EQ(gc->clearDropBubbleSubList[0].size(), 2u);
  EXPECT_EQ(gc->clearDropBubbleSubList[1].size(), 6u);
  // b2 in row 7 (odd) at x 4: sub-cells (5, 8) then (4, 8), both "@".
  EXPECT_EQ(gc->clearDropBubbleSubList[0][0].get(), gc->CellAt(5, 8));
  EXPECT_EQ(gc->clearDropBubbleSubList[0][1].get(), gc->CellAt(4, 8));
  const Bubble* sub = gc->CellAt(4, 8);
  EXPECT_TRUE(sub->clearDropSub);
  EXPECT_EQ(sub->clearDropIndex, 0);
  EXPECT_EQ(sub->hitPoint, 1);
  EXPECT_EQ(sub->bubbleType, BT::Green);
  EXPECT_FLOAT_EQ(sub->spriteRenderer->color().a, 0);
  EXPECT_EQ(gc->CellAt(4, 13)->clearDropIndex, 1);
  // Gimmick cells carry their values and idle effects.
  const Bubble* ice = gc->CellAt(7, 0);
  EXPECT_EQ(ice->bubbleType, BT::HitBreak);
  EXPECT_EQ(ice->hitPoint, 2);
  EXPECT_TRUE(ice->normalEffect1);
  EXPECT_TRUE(ice->normalEffect2);
  EXPECT_FALSE(ice->normalEffect2->activeSelf());
  EXPECT_EQ(gc->CellAt(0, 2)->bubbleType, BT::Invisible);
  EXPECT_EQ(gc->CellAt(2, 2)->colorSubType, 4);
  EXPECT_EQ(gc->CellAt(3, 5)->bubbleType, BT::EnduranceAll);
}

TEST_F(GameScene, FirstDealOfAFreshSaveLoadsColourThreeAndHidesTheShotsUntilTheTutorialStep) {
  Open(1);
  ASSERT_TRUE(gc->shootBubbleTempNext);
  EXPECT_EQ(gc->shootBubbleTempNext->intShootType, 3);
  EXPECT_EQ(gc->colourQueue.shootColor, 3);
  EXPECT_TRUE(gc->shootBubbleTempNext->sphereCollider->isTrigger());
  EXPECT_FALSE(gc->shootBubbleTempNext->gameObject().activeSelf());
  PlayReady();
  EXPECT_TRUE(gc->shootBubbleTempNext->gameObject().activeSelf());
  EXPECT_TRUE(gc->shootBubbleSubSpriteRenderer->gameObject().activeSelf());
  EXPECT_FALSE(gc->startDialog->activeSelf());
  EXPECT_FALSE(gc->guardObject->activeSelf());
}

TEST_F(GameScene, SwapExchangesColoursAndIsRefusedWhileBlocked) {
  Open(1);
  PlayReady();
  const int loaded = gc->colourQueue.shootColor;
  const int preview = gc->colourQueue.shootColorSub;
  gc->ShootChangeButton();
  EXPECT_EQ(gc->colourQueue.shootColor, preview);
  EXPECT_EQ(gc->colourQueue.shootColorSub, loaded);
  EXPECT_EQ(gc->shootBubbleTempNext->intShootType, preview);
  EXPECT_TRUE(gc->shootChangeFlg);
  gc->ShootChangeButton();  // the animation still runs
  EXPECT_EQ(gc->colourQueue.shootColor, preview);
  ASSERT_TRUE(run->StepUntil(60, [&] { return !gc->shootChangeFlg; }));
  EXPECT_TRUE(gc->shootBubbleTempNext->gameObject().activeSelf());
  gc->moves = 1;
  gc->ShootChangeButton();
  EXPECT_EQ(gc->colourQueue.shootColor, preview) << "no swap with one move left";
  gc->moves = 5;
  gc->shootBubbleTempNext->almightyFlg = true;
  gc->ShootChangeButton();
  EXPECT_EQ(gc->colourQueue.shootColor, preview) << "no swap for an item shot";
}

TEST_F(GameScene, BackKeyTogglesPauseOnlyWhenAllowed) {
  Open(1);
  // Before the first tutorial step (the start dialog is up or due) the key does nothing.
  input().BackKey();
  run->Step();
  EXPECT_FALSE(gc->pauseDialog->activeSelf());
  PlayReady();
  input().BackKey();
  run->Step();
  EXPECT_TRUE(gc->pauseDialog->activeSelf());
  EXPECT_TRUE(gc->headerObject->activeSelf());
  input().BackKey();
  run->Step();
  EXPECT_FALSE(gc->headerObject->activeSelf());
  // The pause dialog plays its closing animation and then hides itself.
  const auto* openClose = gc->pauseDialog->GetComponent<DialogOpenClose>();
  ASSERT_NE(openClose, nullptr);
  EXPECT_TRUE(openClose->closeFlg);
  ASSERT_TRUE(run->StepUntil(40, [&] { return !gc->pauseDialog->activeSelf(); }));
  gc->itemAlmightyDialog->SetActive(true);
  input().BackKey();
  run->Step();
  EXPECT_FALSE(gc->pauseDialog->activeSelf()) << "an item dialog blocks the key";
  gc->itemAlmightyDialog->SetActive(false);
  gc->pauseDialog->SetActive(true);
  GameController::EndFlg = true;
  run->Step();
  EXPECT_FALSE(gc->pauseDialog->activeSelf()) << "after the end the key only hides the pause";
  GameController::EndFlg = false;
}

TEST_F(GameScene, PauseOpensWithTheDialogAnimationUnderTheStagesHeaderBar) {
  Open(4);
  PlayReady();
  input().BackKey();
  run->Step(3);
  engine::Transform* frame = gc->pauseDialog->transform().Find("Frame");
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(gc->pauseDialog->transform().Find("Back Filter"), nullptr);
  EXPECT_NE(frame->Find("RetryButton"), nullptr) << "the content grows with the frame";
  EXPECT_LT(frame->localScale().x, 1.0f) << "a few frames in, the frame is still opening";
  run->StepSeconds(0.5f);
  EXPECT_NEAR(frame->localScale().x, 1.0f, 1e-4f);
  // The header bar names the stage and is drawn over the dialogs' dimming.
  engine::Transform* stage = gc->headerObject->transform().Find("StageNumber");
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->gameObject().GetComponent<engine::Text>()->text(), "关卡 4");
  for (engine::GameObject* dialog : {gc->pauseDialog.get(), gc->clearDialog.get(), gc->gameOverDialog.get()}) {
    EXPECT_GT(gc->headerObject->transform().GetSiblingIndex(), dialog->transform().GetSiblingIndex()) << dialog->name();
  }
}

TEST_F(GameScene, CycleModeBackKeyOnlyLogs) {
  Open(1);
  PlayReady();
  GameController::CycleMode = true;
  engine::LogCapture log;
  input().BackKey();
  run->Step();
  EXPECT_FALSE(gc->pauseDialog->activeSelf());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "サイクルモードのポーズのオンオフ"));
  GameController::CycleMode = false;
}

struct MarkerCase {
  int stage;
  int before;
  int afterStart;
  int afterQuit;
};

class ProgressMarkers : public GameScene, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(ProgressMarkers, AreOnlyEverRaised) {
  const MarkerCase c = GetParam();
  // The save store is installed per run; write the marker once the run exists.
  run = std::make_unique<engine::testing::Runner>();
  SaveData::OutProgress(c.before);
  GameController::StageNumber = c.stage;
  GameController::ProgressMarker(4, 5, 8, 9);
  EXPECT_EQ(SaveData::OutProgress(), c.afterStart);
  GameController::ProgressMarker(5, 6, 9, 10);
  EXPECT_EQ(SaveData::OutProgress(), c.afterQuit);
}

INSTANTIATE_TEST_SUITE_P(Markers, ProgressMarkers,
                         ::testing::Values(MarkerCase{1, 0, 5, 6}, MarkerCase{1, 4, 5, 6}, MarkerCase{1, 7, 7, 7},
                                           MarkerCase{2, 3, 9, 10}, MarkerCase{2, 9, 9, 10},
                                           MarkerCase{2, 11, 11, 11}, MarkerCase{3, 0, 0, 0}));

TEST_F(GameScene, StartRaisesTheMarkerAndQuitRaisesItAgain) {
  Open(2);
  EXPECT_EQ(SaveData::OutProgress(), 9);
  run->app().Shutdown();
  EXPECT_EQ(SaveData::OutProgress(), 10);
}

TEST_F(GameScene, FrameRunsItsStepsInOrderAndStopsAfterTheBackKeyWhenEnded) {
  Open(1);
  PlayReady();
  std::vector<std::string> log;
  gc->frameStepLog = &log;
  run->Step();
  const std::vector<std::string> play = {"CatMotion",        "FrameCheck",       "TargetCount",     "EndStartTimer",
                                         "EndSequence",      "MoveObjectCheck",  "ShootChangeCheck", "EraseEffectCheck",
                                         "StarGaugeCheck",   "DropEffectCheck",  "ParticleCheck",   "ItemEffectCheck", "ClearScoreCount",
                                         "StartDialog",      "ThisColorChange",  "SceneChangeCheck", "ShootColorEffect",
                                         "EscapeCheck",      "Play",             "Press"};
  EXPECT_EQ(log, play);
  const float played = gc->playTime;
  log.clear();
  GameController::ClearFlg = true;
  gc->endStartTimer = 3;
  run->Step();
  const std::vector<std::string> cleared = {"CatMotion",       "FrameCheck",      "TargetCount",      "EndStartTimer",
                                            "ClearDrop",       "MoveObjectCheck", "ShootChangeCheck", "EraseEffectCheck",
                                            "StarGaugeCheck",  "DropEffectCheck", "ParticleCheck",    "ItemEffectCheck", "ClearScoreCount",
                                            "StartDialog",     "ThisColorChange", "SceneChangeCheck", "ShootColorEffect",
                                            "EscapeCheck"};
  EXPECT_EQ(log, cleared);
  EXPECT_FLOAT_EQ(gc->playTime, played) << "play time stands still once cleared";
  GameController::ClearFlg = false;
  gc->frameStepLog = nullptr;
}

TEST_F(GameScene, CycleModeHoldsMovesAtTenWhileTheRowTimerRuns) {
  Open(1);
  PlayReady();
  GameController::CycleMode = true;
  gc->cycleAddStart = true;
  run->Step();
  EXPECT_EQ(gc->moves, 10);
  EXPECT_GT(gc->cyclePlayTime, 0);
  const float t = gc->cyclePlayTime;
  gc->continueDialog->SetActive(true);
  run->Step(3);
  EXPECT_FLOAT_EQ(gc->cyclePlayTime, t);
  EXPECT_FALSE(gc->cycleAddFlag);
  GameController::CycleMode = false;
}

// Draws the scene into an offscreen SDL surface and keeps the picture for a look.
void Shot(GameScene& t, int stage, const std::string& file) {
  t.Open(stage, engine::SdlRenderer::CreateOffscreen({720, 1280}));
  ASSERT_TRUE(t.run->StepUntil(1200, [&] { return t.gc->tutorialFirstFlg; }));
  t.run->Step(10);
  auto* render = t.run->app().GetSystem<engine::RenderSystem>();
  const std::string dir = std::filesystem::temp_directory_path().string();
  EXPECT_TRUE(render->SaveScreenshot(dir + "/" + file));
  engine::SurfacePtr s = render->Capture();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->w, 720);
}

TEST_F(GameScene, ScreenshotOfStage1) { Shot(*this, 1, "purrvale_game_stage1.png"); }
TEST_F(GameScene, ScreenshotOfStage4) { Shot(*this, 4, "purrvale_game_stage4.png"); }

}  // namespace
