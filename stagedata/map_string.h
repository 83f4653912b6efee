#pragma once
// The bubble map text format: rows split by ";", cells by ".", each cell a kind
// character with an optional digit. Plain code, no scene: the board builder, the stage
// sheet, the level generator and the validator all read maps through it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stagedata/map_token.h"

struct MapCell {
  int x = 0;
  int y = 0;
};

// What one token says, before any random colour is drawn.
struct MapToken {
  BubbleType kind = BubbleType::Green;
  // The token table's row of the first character; null for a character it does not know.
  const MapTokenInfo* info = nullptr;
  // The digit, or 1 when the token has none.
  int digit = 1;
  bool hasDigit = false;
  // A bare "l" or "i": the board draws a colour from 1 to 5.
  bool randomColour = false;
  // "&": a plain bubble of a colour drawn when the cell is made.
  bool randomPlain = false;
  // The token was read by a fallback: an unknown first character (plain colour 1), a
  // second character that is not a digit, a digit outside the kind's range, a missing
  // required digit, or more than two characters.
  bool fallback = false;
  // Target kind of the token, or -1: see MapString::TargetKind.
  int targetKind = -1;
};

class MapString final {
 public:
  // Target kinds as the stage table's ClearScore numbers them.
  static constexpr int TargetColor = MapTokens::TargetColor;
  static constexpr int TargetDrop = MapTokens::TargetDrop;
  static constexpr int TargetRotate = MapTokens::TargetRotate;
  static constexpr int TargetGrowth = MapTokens::TargetGrowth;

  static constexpr int NormalWidth = 11;
  static constexpr int RotateWidth = 21;

  // 11 for board kind 0, 21 for any other kind.
  static int Width(int stageType) { return stageType == 0 ? NormalWidth : RotateWidth; }
  // Cells of row y on a board of width w: w for even rows, w - 1 for odd rows.
  static int RowWidth(int width, int y) { return (y % 2 == 0) ? width : width - 1; }

  static std::vector<std::string_view> SplitRows(std::string_view map);
  static std::vector<std::string_view> SplitCells(std::string_view row);
  // The same into `cells`, which keeps its storage from row to row.
  static void SplitCells(std::string_view row, std::vector<std::string_view>& cells);
  // Rows of cells; in an odd row the cells past width - 1 are dropped, as the board
  // builder and the stage sheet drop them.
  static std::vector<std::vector<std::string_view>> ReadBoard(std::string_view map, int width);

  static MapToken Decode(std::string_view token);

  // The six neighbours of (x, y) in the board's fixed order, only those on the board.
  static std::vector<MapCell> Neighbours(int x, int y, int width, int rows);
  // The slots a multi-slot target covers ("b2": the two below; "b3", "j": the ring),
  // only those on the board; empty for any other token.
  static std::vector<MapCell> Covered(std::string_view token, int x, int y, int width, int rows);
  static bool OnBoard(int x, int y, int width, int rows) {
    return y >= 0 && y < rows && x >= 0 && x < RowWidth(width, y);
  }
};
