#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/testing/runner.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "foundation/dialog_kit.h"
#include "foundation/dialog_open_close.h"
#include "foundation/save_data.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene.h"
#include "puzzle/shoot_bubble.h"
#include "stagedata/stage_data.h"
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
  // Stage 1 drawn offscreen and ready to play, with the cats (which breathe at rest) held
  // still so only what a test adds changes the picture.
  void OpenStillForPixels() {
    Open(1, engine::SdlRenderer::CreateOffscreen({720, 1280}));
    PlayReady();
    gc->cat1MotionAnimator->speed(0);
    gc->cat2MotionAnimator->speed(0);
    run->Step(10);
  }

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

TEST_F(GameScene, ThePauseDialogsResumeButtonClosesItAsTheBackKeyDoes) {
  Open(1);
  PlayReady();
  input().BackKey();
  run->Step();
  ASSERT_TRUE(gc->pauseDialog->activeSelf());
  engine::Transform* resume = SceneBuilding::DialogContent(*gc->pauseDialog)->Find("ResumeButton");
  ASSERT_NE(resume, nullptr);
  const auto* button = resume->gameObject().GetComponent<engine::Button>();
  ASSERT_NE(button, nullptr);
  ASSERT_FALSE(button->onClick.empty());
  for (const auto& click : button->onClick) click();
  run->Step();
  EXPECT_FALSE(gc->headerObject->activeSelf());
  EXPECT_TRUE(gc->pauseDialog->GetComponent<DialogOpenClose>()->closeFlg);
  ASSERT_TRUE(run->StepUntil(40, [&] { return !gc->pauseDialog->activeSelf(); }));
  // With the dialog gone a stray press reopens nothing.
  for (const auto& click : button->onClick) click();
  run->Step(3);
  EXPECT_FALSE(gc->pauseDialog->activeSelf());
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

// The start-up scene holds the play board as a demo: it raises no marker when it starts,
// lands one shot at once, shows nothing of its own, and quitting from there raises the marker.
TEST_F(GameScene, DemoBoardInTheStartUpSceneLandsOneShotAndRaisesTheMarkerOnQuit) {
  const std::string kept = StageData::MapResource[1];
  StageData::MapResource[1] = "1.1.1.1.1.1.1.1.1.1.1;0.0.0.0.0.0.0.0.0.0";
  run = std::make_unique<engine::testing::Runner>();
  run->SetScenes({{"Main", BuildMainDemoBoard}, {"Title", [] {}}});
  GameController::StageNumber = 1;
  GameController::CycleMode = false;
  SaveData::OutProgress(4);
  run->LoadScene("Main");
  run->Step(2);
  StageData::MapResource[1] = kept;
  gc = GameSceneController();
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ(SaveData::OutProgress(), 4) << "no marker at start-up in the start-up scene";
  int landed = 0;
  for (const auto& ref : gc->bubbleList[1]) landed += ref->noneFlg ? 0 : 1;
  EXPECT_EQ(landed, 1) << "the shot landed under the full top row";
  EXPECT_EQ(Count([](const Bubble& b) { return !b.noneFlg; }), 12);
  EXPECT_NE(gc->shootBubbleTemp.get(), nullptr) << "the shot stays loaded";
  EXPECT_FALSE(gc->cam->gameObject().activeInHierarchy());
  EXPECT_FALSE(gc->guardObject->transform().parent()->gameObject().activeInHierarchy());
  run->Step(30);
  run->app().Shutdown();
  EXPECT_EQ(SaveData::OutProgress(), 6);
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
                                         "StartDialog",      "ThisColorChange",  "SceneChangeCheck", "TurnEndGimmickCheck",
                                         "ShootColorEffect", "EscapeCheck",      "Play",             "Press"};
  EXPECT_EQ(log, play);
  const float played = gc->playTime;
  log.clear();
  GameController::ClearFlg = true;
  gc->endStartTimer = 3;
  run->Step();
  const std::vector<std::string> cleared = {"CatMotion",       "FrameCheck",      "TargetCount",      "EndStartTimer",
                                            "ClearDrop",       "MoveObjectCheck", "ShootChangeCheck", "EraseEffectCheck",
                                            "StarGaugeCheck",  "DropEffectCheck", "ParticleCheck",    "ItemEffectCheck", "ClearScoreCount",
                                            "StartDialog",     "ThisColorChange", "SceneChangeCheck", "TurnEndGimmickCheck",
                                            "ShootColorEffect", "EscapeCheck"};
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

// The cycle board's random-colour token, typed into a cell by the controller, draws from
// more colours as the score passes its bands.
struct CycleColourCase {
  int score;
  int highest;  // the highest colour the token may draw
};

class CycleColours : public GameScene, public ::testing::WithParamInterface<CycleColourCase> {};

TEST_P(CycleColours, RandomTokenFollowsTheScoreBands) {
  Open(1);
  GameController::CycleMode = true;
  gc->score = GetParam().score;
  Bubble* cell = gc->CellAt(0, 0);
  ASSERT_NE(cell, nullptr);
  int highest = 0;
  for (int i = 0; i < 300; ++i) {
    const int kind = static_cast<int>(gc->BubbleTypeSet(*cell, "&", 0, 0));
    EXPECT_GE(kind, 1);
    highest = std::max(highest, kind);
  }
  GameController::CycleMode = false;
  EXPECT_EQ(highest, GetParam().highest);
}

INSTANTIATE_TEST_SUITE_P(Bands, CycleColours,
                         ::testing::Values(CycleColourCase{0, 3}, CycleColourCase{6999, 3}, CycleColourCase{7000, 4},
                                           CycleColourCase{14999, 4}, CycleColourCase{15000, 5}),
                         [](const auto& info) { return "Score" + std::to_string(info.param.score); });

struct Rgb {
  int r, g, b;
};

Rgb PixelAt(SDL_Surface* s, int x, int y) {
  const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
  const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

// Whether a pixel of a bubble's body is of the colour its kind names (1 green to 6 light blue).
bool LooksLikeColour(int kind, Rgb c) {
  switch (kind) {
    case 1: return c.g > c.r + 30 && c.g > c.b + 30;
    case 2: return c.r > 170 && c.g > 140 && c.b < 120;
    case 3: return c.r > 150 && c.g < 110 && c.b < 130;
    case 4: return c.b > 110 && c.r > 90 && c.g < c.r;
    case 5: return c.b > c.r + 40 && c.b > c.g;
    case 6: return c.b > 150 && c.g > 140 && c.r < 160;
    default: return true;
  }
}

// Draws the scene into an offscreen SDL surface, keeps the picture for a look and checks what
// it shows: every plain bubble inside the board is drawn where it lies, in its colour (a
// pixel of its body beside the white mark in its middle), and the loaded shot likewise.
void Shot(GameScene& t, int stage, const std::string& file, int atLeast) {
  t.Open(stage, engine::SdlRenderer::CreateOffscreen({720, 1280}));
  ASSERT_TRUE(t.run->StepUntil(1200, [&] { return t.gc->tutorialFirstFlg; }));
  t.run->Step(10);
  auto* render = t.run->app().GetSystem<engine::RenderSystem>();
  const std::string dir = std::filesystem::temp_directory_path().string();
  EXPECT_TRUE(render->SaveScreenshot(dir + "/" + file));
  engine::SurfacePtr s = render->Capture();
  ASSERT_TRUE(s);
  ASSERT_EQ(s->w, 720);
  ASSERT_EQ(s->h, 1280);
  const auto body = [&](engine::Vector3 world) {
    const engine::Vector3 p = t.gc->cam->WorldToScreenPoint(world + engine::Vector3{-0.17f, 0, 0});
    return PixelAt(s.get(), static_cast<int>(p.x), 1279 - static_cast<int>(p.y));
  };
  int checked = 0;
  for (const auto& row : t.gc->bubbleList) {
    for (const auto& ref : row) {
      const Bubble* b = ref.get();
      const int kind = b != nullptr ? static_cast<int>(b->bubbleType) : 0;
      if (b == nullptr || b->noneFlg || kind < 1 || kind > 6 || !b->gameObject().activeInHierarchy()) continue;
      const engine::Vector3 at = b->transform().position();
      // Under the header bar or outside the panel a cell is covered or not drawn.
      if (at.y > 4.2f || at.y < -3.0f) continue;
      const Rgb c = body(at);
      EXPECT_TRUE(LooksLikeColour(kind, c)) << "cell (" << b->PositionX << ", " << b->PositionY << ") of colour " << kind
                                            << " shows " << c.r << "," << c.g << "," << c.b;
      ++checked;
    }
  }
  EXPECT_GE(checked, atLeast);
  const ShootBubble* loaded = t.gc->shootBubbleTemp.get();
  ASSERT_NE(loaded, nullptr);
  const Rgb c = body(loaded->transform().position());
  EXPECT_TRUE(LooksLikeColour(loaded->intShootType, c)) << "loaded shot of colour " << loaded->intShootType;
}

TEST_F(GameScene, ScreenshotOfStage1) { Shot(*this, 1, "purrvale_game_stage1.png", 45); }

TEST_F(GameScene, ScreenshotOfStage4) {
  Shot(*this, 4, "purrvale_game_stage4.png", 30);
  // The hub in the middle of the turning board wears the cat face, no colour of its own.
  const Bubble* hub = gc->rotateParentBubble.get();
  ASSERT_NE(hub, nullptr);
  auto* render = run->app().GetSystem<engine::RenderSystem>();
  engine::SurfacePtr s = render->Capture();
  const engine::Vector3 p = gc->cam->WorldToScreenPoint(hub->transform().position());
  int golden = 0;
  for (int dy = -10; dy < 10; ++dy) {
    for (int dx = -10; dx < 10; ++dx) {
      golden += LooksLikeColour(2, PixelAt(s.get(), static_cast<int>(p.x) + dx, 1279 - static_cast<int>(p.y) + dy)) ? 1 : 0;
    }
  }
  EXPECT_GT(golden, 120) << "of the 400 pixels around the hub's centre (the face draws dark lines too)";
}

// The pixels of a capture that differ from another's, as a box (output pixels, top-left origin).
struct InkBox {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  int width() const { return right < left ? 0 : right - left + 1; }
  int height() const { return bottom < top ? 0 : bottom - top + 1; }
};

InkBox Changed(SDL_Surface* before, SDL_Surface* after) {
  InkBox box;
  for (int y = 0; y < after->h; ++y) {
    const auto* a = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(before->pixels) + y * before->pitch);
    const auto* b = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(after->pixels) + y * after->pitch);
    for (int x = 0; x < after->w; ++x) {
      int most = 0;
      for (int shift : {0, 8, 16}) {
        most = std::max(most, std::abs(static_cast<int>((a[x] >> shift) & 0xFF) - static_cast<int>((b[x] >> shift) & 0xFF)));
      }
      if (most < 60) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// A point popup is drawn at a readable size: three digits about as tall as a third of a
// cell, wider than tall, and nowhere near the whole board.
TEST_F(GameScene, PointPopupsReadAsNumbersAtTheWindowsSize) {
  OpenStillForPixels();
  auto* render = run->app().GetSystem<engine::RenderSystem>();
  for (const engine::Ref<engine::GameObject>* popup : {&gc->pointObject100, &gc->pointObject500}) {
    engine::SurfacePtr before = render->Capture();
    ASSERT_TRUE(before);
    engine::GameObject* copy = gc->GenerateGameObject(popup->get(), nullptr, {0, -1.6f, 0}, {1, 1, 1});
    ASSERT_NE(copy, nullptr);
    run->Step();
    engine::SurfacePtr after = render->Capture();
    ASSERT_TRUE(after);
    const InkBox box = Changed(before.get(), after.get());
    EXPECT_GE(box.height(), 22) << (*popup)->name();
    EXPECT_LE(box.height(), 70) << (*popup)->name();
    EXPECT_GT(box.width(), box.height()) << (*popup)->name();
    engine::Destroy(copy);
    run->Step();
  }
}

// The pops' and falls' "100" comes from a pool now; it must look just as a fresh copy of the
// template did, where the copy would have been.
TEST_F(GameScene, APooledPointPopupLooksLikeACopyOfItsTemplate) {
  OpenStillForPixels();
  auto* render = run->app().GetSystem<engine::RenderSystem>();
  engine::SurfacePtr before = render->Capture();
  const engine::Vector3 at{0.4f, -1.6f, 0};
  engine::GameObject* temp = gc->pointObject100.get();
  ASSERT_NE(temp, nullptr);
  engine::GameObject* copy = gc->GenerateGameObject(temp, temp->transform().parent(), at, temp->transform().localScale());
  run->Step();
  engine::SurfacePtr fresh = render->Capture();
  engine::DestroyImmediate(copy);
  ASSERT_NE(gc->PointPopup(at), nullptr);
  run->Step();
  engine::SurfacePtr pooled = render->Capture();
  ASSERT_TRUE(before && fresh && pooled);
  EXPECT_GE(Changed(before.get(), pooled.get()).height(), 22) << "the pooled popup is drawn";
  EXPECT_EQ(Changed(fresh.get(), pooled.get()).width(), 0) << "and looks as the copy did";
}

}  // namespace
