#pragma once
// Small boards for the rules' table tests, written as map rows.

#include <string>
#include <vector>

#include "puzzle/board_grid.h"

namespace board_maps {

// Rows written short are filled up with empty slots to the board's width.
inline std::string Map(const std::vector<std::string>& rows, int stageType = 0) {
  const int mapSizeX = BoardGrid::MapSizeX(stageType);
  std::string out;
  for (size_t y = 0; y < rows.size(); ++y) {
    std::string row = rows[y];
    int tokens = row.empty() ? 0 : 1;
    for (char c : row) tokens += c == '.' ? 1 : 0;
    for (int i = tokens; i < BoardGrid::RowWidth(mapSizeX, static_cast<int>(y)); ++i) {
      row += row.empty() ? "0" : ".0";
    }
    if (y > 0) out += ';';
    out += row;
  }
  return out;
}

}  // namespace board_maps
