// The bubble map strings: the data layer's token reader and board split, and the play
// board's decoder that builds slots from them.
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "puzzle/board_grid.h"
#include "stagedata/map_string.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  std::string_view text = fuzz::Text(data, size);
  if (text.empty()) return 0;
  // The first byte picks the board kind and the colour range, as a stage record would.
  const int stageType = static_cast<unsigned char>(text[0]) % 3;
  const int randomMax = 1 + static_cast<unsigned char>(text[0]) % 8;
  text.remove_prefix(1);

  for (std::string_view token : MapString::SplitCells(text)) {
    MapString::Decode(token);
  }
  const auto board = MapString::ReadBoard(text, MapString::Width(stageType));
  const int rows = static_cast<int>(board.size());
  for (int y = 0; y < rows && y < 64; ++y) {
    const auto& row = board[static_cast<std::size_t>(y)];
    for (int x = 0; x < static_cast<int>(row.size()); ++x) {
      MapString::Covered(row[static_cast<std::size_t>(x)], x, y, MapString::Width(stageType), rows);
    }
  }
  int draws = 0;
  BoardGrid::Decode(text, stageType, randomMax, [&draws](int max) { return 1 + (draws++ % (max > 1 ? max - 1 : 1)); });
  return 0;
}
