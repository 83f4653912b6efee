// The items' board work on the largest normal board: the bomb's two-ring blast and the
// colour change's first pick and recolour scan, as plain rules.
#include <benchmark/benchmark.h>

#include <string>

#include "puzzle/board_items.h"
#include "puzzle/board_match.h"

namespace {

// 48 rows of cells in five colours, so every scan runs over a full board.
std::string MixedBoard(int rows) {
  std::string map;
  for (int y = 0; y < rows; ++y) {
    const int width = y % 2 == 0 ? 11 : 10;
    for (int x = 0; x < width; ++x) {
      if (x > 0) map += ".";
      map += std::to_string(1 + (x + y) % 5);
    }
    map += y + 1 < rows ? ";" : "";
  }
  return map;
}

void BM_BombBlastTwoRings(benchmark::State& state) {
  const MatchBoard start = MatchBoard::FromMap(MixedBoard(48));
  int taken = 0;
  for (auto _ : state) {
    state.PauseTiming();
    MatchBoard board = start;
    taken = 0;
    state.ResumeTiming();
    BoardItems::GreenSkill(board, 5, 24, [&](int x, int y, int width) {
      BoardMatch::DeleteRangeCheck2(
          board, x, y, width, [&](MatchCell&, int, int) { ++taken; }, [](MatchCell&, int, int) {});
    });
    benchmark::DoNotOptimize(taken);
  }
  state.SetLabel(std::to_string(taken) + " cells blasted");
}
BENCHMARK(BM_BombBlastTwoRings)->Unit(benchmark::kMicrosecond);

// The worst first pick: only the top row's last cell may be picked.
void BM_ColourPickScanAndRecolour(benchmark::State& state) {
  MatchBoard board = MatchBoard::FromMap(MixedBoard(48));
  for (int y = 0; y < board.Rows(); ++y) {
    for (int x = 0; x < BoardGrid::RowWidth(11, y); ++x) board.At(x, y)->bubbleType = Bubble::BubbleType::Red;
  }
  board.At(10, 0)->bubbleType = Bubble::BubbleType::Blue;
  int recoloured = 0;
  for (auto _ : state) {
    BoardSlot picked{-1, -1};
    BoardItems::FirstPick(board, [&](int x, int y) {
      if (!BoardItems::ColorChangePickable(*board.At(x, y), 3)) return false;
      picked = {x, y};
      return true;
    });
    recoloured = 0;
    BoardItems::ForEachOfKind(board, board.At(picked.x, picked.y)->bubbleType, [&](MatchCell&, int, int) { ++recoloured; });
    benchmark::DoNotOptimize(recoloured);
  }
  state.SetLabel(std::to_string(recoloured) + " cells of the picked colour");
}
BENCHMARK(BM_ColourPickScanAndRecolour)->Unit(benchmark::kMicrosecond);

}  // namespace
