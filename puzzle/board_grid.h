#pragma once
// The play board's grid rules as plain code: sizes, cell positions, the neighbour rule and
// what a map string becomes, slot by slot. The scene side (GameController::MapGenerate)
// turns a BoardLayout into cell objects; everything here runs without a scene, so it can be
// tested and measured on its own.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "puzzle/bubble.h"
#include "stagedata/map_token.h"

struct BoardSlot {
  int x = 0;
  int y = 0;
  bool operator==(const BoardSlot&) const = default;
};

// One slot as the map makes it.
struct CellSpec {
  Bubble::BubbleType kind = Bubble::BubbleType::None;
  CellPicture picture = CellPicture::Kind;
  int pictureIndex = 0;
  // InitializeGimmick runs only for the kinds that carry hit points or a colour.
  bool gimmick = false;
  int hitPoint = 0;
  int colorSubType = 0;
  int clearDropType = 0;
  // Decorations made as the cell's children.
  bool clearDropObject = false;          // clearDropGameObjectList[clearDropType - 1]
  bool adhesionMark = false;
  bool changeColorMyselfEffect = false;  // started with colour index colorSubType - 1
  bool growthRenderer = false;
  // Multi-slot targets.
  bool clearDropSub = false;
  bool clearGrowthSub = false;
  int clearDropIndex = 0;
  int clearGrowthIndex = 0;
  bool levitation = false;
  // Sub-cells are drawn fully transparent.
  bool transparent = false;

  bool none() const { return kind == Bubble::BubbleType::None; }
};

enum class TargetIcon { None, Color, Drop, Rotate, Growth };

struct BoardLayout {
  int mapSizeX = 11;
  int mapSizeY = 0;
  int positionCount = 0;
  int moveActivePosition = 0;
  std::vector<std::vector<CellSpec>> rows;
  int clearDropMax = 0;
  int clearColorMax = 0;
  int clearRotateMax = 0;
  int clearGrowthMax = 0;
  TargetIcon targetIcon = TargetIcon::None;
  std::vector<std::vector<BoardSlot>> clearDropBubbleSubList;
  std::vector<BoardSlot> clearGrowthBubbleList;
  std::vector<std::vector<BoardSlot>> clearGrowthBubbleSubList;
  // The rotating board's hub: the last "a" read.
  std::optional<BoardSlot> rotate;

  const CellSpec* At(int x, int y) const;
  CellSpec* At(int x, int y);
};

class BoardGrid final {
 public:
  BoardGrid() = delete;

  static constexpr float RangeX = 0.51f;
  static constexpr float RangeY = 0.45f;
  static constexpr float OddRowShift = 0.255f;
  // The rotating board's slots are moved so its middle sits where a plain board's does.
  static constexpr float RotateShiftX = -2.55f;
  static constexpr float RotateShiftY = 2.25f;

  // 11 on the plain board (kind 0), 21 on the rotating board (any other kind).
  static int MapSizeX(int stageType) { return stageType == 0 ? 11 : 21; }
  static int RowWidth(int mapSizeX, int y) { return (y % 2 == 0) ? mapSizeX : mapSizeX - 1; }

  // Offset of slot (x, y) from the template cell's local position, in the cell holder.
  static engine::Vector3 SlotOffset(int x, int y, bool rotating);

  // The six neighbours of (x, y) in the fixed order, before any range test.
  static std::array<BoardSlot, 6> NeighbourCandidates(int x, int y);
  // Those of the six that lie on a board of `rows` rows.
  static std::vector<BoardSlot> Neighbours(int x, int y, int mapSizeX, int rows);
  // 0 <= x < xMaxS and 0 <= y < rows.
  static bool RangeOnlyCheck(int x, int y, int xMaxS, int rows) {
    return x >= 0 && x < xMaxS && y >= 0 && y < rows;
  }

  // Draws the colour of a random-colour token from [1, max).
  using ColourDraw = std::function<int(int max)>;
  // The upper end of "&" in the cycle mode: fewer colours while the score is low.
  static int CycleRandomColourMax(int score);

  // Reads one token into a slot (kind from the first character, the rest from the second).
  // `randomMax` is the exclusive top of the "&" draw. Unreadable tokens are logged.
  static CellSpec DecodeToken(std::string_view token, int randomMax, const ColourDraw& draw);

  // The whole board of a map string. An empty map gives an empty board.
  static BoardLayout Decode(std::string_view map, int stageType, int randomMax,
                            const ColourDraw& draw);

  // "progress/max" of the last target kind (drop, colour, rotate, growth) whose maximum is
  // above 0; empty when the board has no target.
  static std::string TargetText(int dropNow, int dropMax, int colorNow, int colorMax,
                                int rotateNow, int rotateMax, int growthNow, int growthMax);
};
