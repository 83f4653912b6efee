// A turn with a large burst and fall on the largest normal board, as plain rules and as the
// play scene's whole turn; and a frame of the play scene during the clear sequence.
#include <benchmark/benchmark.h>

#include "engine/core/game_object.h"
#include "foundation/sound_manager.h"

#include <memory>
#include <string>

#include "puzzle/board_match.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_scene.h"
#include "stagedata/map_string.h"
#include "stagedata/stage_data.h"
#include "tests/puzzle/game_fixture.h"

namespace {

// A full board of 48 rows: a red column from the top holds everything else (yellows), so a
// red landing bursts the column and drops the rest.
std::string HangingBoard(int rows) {
  std::string map;
  for (int y = 0; y < rows; ++y) {
    const int width = y % 2 == 0 ? 11 : 10;
    for (int x = 0; x < width; ++x) {
      if (x > 0) map += ".";
      map += (x == 0 || y == 0) ? "3" : "2";
    }
    map += y + 1 < rows ? ";" : "";
  }
  return map;
}

void BM_PlainTurnBurstAndFall(benchmark::State& state) {
  const MatchBoard start = MatchBoard::FromMap(HangingBoard(48));
  int dropped = 0;
  for (auto _ : state) {
    state.PauseTiming();
    MatchBoard board = start;
    state.ResumeTiming();
    const TurnOutcome out = board.Resolve(0, 48, Bubble::BubbleType::Red);
    dropped = out.dropped;
    benchmark::DoNotOptimize(out);
  }
  state.SetLabel(std::to_string(dropped) + " cells fall");
}
BENCHMARK(BM_PlainTurnBurstAndFall)->Unit(benchmark::kMicrosecond);

// The play scene's whole turn (erasures, falling copies with their bodies, resets) on a
// full 48-row board, and the frame after it, where the falling copies come to life and the
// popups are drawn; the scene is rebuilt outside the timing.
//  - Built: the board stands at the height it is built at, where most of it is below the
//    screen and its cells burst in the frame after the turn.
//  - Scrolled: the board has first scrolled up to where the play starts (the only place a
//    shot can come from); the play's first big fall, whose pooled pictures first wake.
//  - Again: the same turn once more after the first has played out and the board has been
//    filled again, as a play's later big falls are.
enum class TurnBoard { Built, Scrolled, Again };

void FillHangingBoard(GameController& gc) {
  for (int y = 0; y < static_cast<int>(gc.bubbleList.size()); ++y) {
    for (int x = 0; x < static_cast<int>(gc.bubbleList[static_cast<size_t>(y)].size()); ++x) {
      Bubble* b = gc.CellAt(x, y);
      if (b == nullptr) continue;
      const auto kind = (x == 0 || y == 0) ? Bubble::BubbleType::Red : Bubble::BubbleType::Yellow;
      b->noneFlg = true;
      b->Initilize(gc.bubbleSpriteList[static_cast<size_t>(kind)], kind, x, y);
      // What the last turn left on the slots it emptied, as a landing clears it.
      b->deleteCheckFlg = b->gimmickDeleteCheckFlg = b->dropFlg = b->invisibleDeleted = false;
      b->noneFlg = false;
      b->gameObject().SetActive(true);
    }
  }
}

void SceneTurnBurstAndFall(benchmark::State& state, TurnBoard board) {
  size_t falls = 0;
  const std::string saved = StageData::MapResource[1];
  StageData::MapResource[1] = HangingBoard(48);
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<engine::testing::Runner> run;
    game_fixture::OpenGameScene(run, 1);
    GameController* gc = GameSceneController();
    if (board != TurnBoard::Built) run->StepUntil(1200, [&] { return gc->tutorialFirstFlg; });
    auto land = [&] {
      Bubble* landed = gc->CellAt(0, 1);
      landed->noneFlg = true;  // the slot the shot takes
      landed->Initilize(gc->bubbleSpriteList[3], Bubble::BubbleType::Red, 0, 1);
      landed->noneFlg = false;
      gc->generateX = 0;
      gc->generateY = 1;
      gc->sameCount = 0;
    };
    if (board == TurnBoard::Again) {
      land();
      gc->DeleteBubbleCheck(0, 1, false);
      gc->BubbleHitCall();
      run->StepSeconds(6);
      FillHangingBoard(*gc);
      // Back up to where the full board plays, as after the opening.
      gc->positionCount = static_cast<int>(gc->bubbleList.size());
      gc->MoveStart();
      run->StepUntil(1200, [&] { return gc->moveParent->localPosition().y == gc->moNextPosition.y; });
      run->StepSeconds(1);
    }
    land();
    // The first sound of a new App looks its manager up among all objects, and its first
    // popup opens the font; a game does each once per run, so keep them out of the figure.
    SoundManager::Instance();
    if (engine::GameObject* temp = gc->pointObject100.get()) {
      engine::GameObject* popup = gc->GenerateGameObject(temp, nullptr, {0, 0, 0}, temp->transform().localScale());
      run->Step();
      engine::DestroyImmediate(popup);
    }
    state.ResumeTiming();
    const size_t before = gc->dropBubbleList.size();
    gc->DeleteBubbleCheck(0, 1, false);
    gc->BubbleHitCall();
    falls = gc->dropBubbleList.size() - before;
    run->Step();
    benchmark::DoNotOptimize(gc->score);
    state.PauseTiming();
    run.reset();
    state.ResumeTiming();
  }
  StageData::MapResource[1] = saved;
  state.SetLabel(std::to_string(falls) + " cells fall");
}
void BM_SceneTurnBurstAndFall(benchmark::State& state) { SceneTurnBurstAndFall(state, TurnBoard::Built); }
BENCHMARK(BM_SceneTurnBurstAndFall)->Unit(benchmark::kMicrosecond)->Iterations(20);
void BM_SceneTurnBurstAndFallScrolled(benchmark::State& state) { SceneTurnBurstAndFall(state, TurnBoard::Scrolled); }
BENCHMARK(BM_SceneTurnBurstAndFallScrolled)->Unit(benchmark::kMicrosecond)->Iterations(20);
void BM_SceneTurnBurstAndFallAgain(benchmark::State& state) { SceneTurnBurstAndFall(state, TurnBoard::Again); }
BENCHMARK(BM_SceneTurnBurstAndFallAgain)->Unit(benchmark::kMicrosecond)->Iterations(20);

// One frame of the play scene while a big turn plays out: cells popping one by one and
// dozens of falling cells on their way down.
void BM_PlayFrameWhileFallsAndPopsRun(benchmark::State& state) {
  const std::string saved = StageData::MapResource[1];
  StageData::MapResource[1] = HangingBoard(48);
  std::unique_ptr<engine::testing::Runner> run;
  game_fixture::OpenGameScene(run, 1);
  GameController* gc = GameSceneController();
  run->StepUntil(1200, [&] { return gc->tutorialFirstFlg; });
  SoundManager::Instance();
  int frames = 0;
  size_t falling = 0;
  for (auto _ : state) {
    // A new turn whenever the last one has played out, so every frame measured has work.
    if (frames % 30 == 0) {
      state.PauseTiming();
      Bubble* landed = gc->CellAt(0, 1);
      if (landed != nullptr && landed->noneFlg) {
        landed->Initilize(gc->bubbleSpriteList[3], Bubble::BubbleType::Red, 0, 1);
        landed->noneFlg = false;
        gc->generateX = 0;
        gc->generateY = 1;
        gc->sameCount = 0;
        gc->DeleteBubbleCheck(0, 1, false);
        gc->BubbleHitCall();
      }
      state.ResumeTiming();
    }
    run->Step();
    ++frames;
    falling = 0;
    for (const auto& c : gc->dropBubbleList) falling += c ? 1 : 0;
  }
  state.SetLabel(std::to_string(falling) + " still falling at the end");
  run.reset();
  StageData::MapResource[1] = saved;
}
BENCHMARK(BM_PlayFrameWhileFallsAndPopsRun)->Unit(benchmark::kMicrosecond)->Iterations(30);

// One frame of the play scene while the clear drop and the finish bubbles run.
void BM_ClearSequenceFrame(benchmark::State& state) {
  std::unique_ptr<engine::testing::Runner> run;
  game_fixture::OpenGameScene(run, 1);
  GameController* gc = GameSceneController();
  run->StepUntil(1200, [&] { return gc->tutorialFirstFlg; });
  gc->moves = 30;
  gc->clearColorCount = gc->clearColorMax;
  gc->BubbleHitCall();
  // Into the finish bubbles, with the clear drop's copies falling.
  run->StepSeconds(3.2f);
  for (auto _ : state) {
    if (!GameController::ClearFlg) {
      state.SkipWithError("the clear sequence ended during the measurement");
      break;
    }
    run->Step();
  }
  GameController::ClearFlg = GameController::EndFlg = false;
}
BENCHMARK(BM_ClearSequenceFrame)->Unit(benchmark::kMicrosecond)->Iterations(60);

}  // namespace
