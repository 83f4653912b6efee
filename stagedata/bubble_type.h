#pragma once
// The kinds of cell a board slot can hold. The map format names them, so they live with
// the maps; the play scene knows them as Bubble::BubbleType.
//
// The numeric values are part of the map format and of the picture lists indexed by kind,
// so they must not be reordered.

#include <string_view>

enum class BubbleType {
  None = 0,
  Green = 1,
  Yellow = 2,
  Red = 3,
  Purple = 4,
  Blue = 5,
  LightBlue = 6,
  Rotate = 7,
  BreakRound = 8,
  BreakSideAll = 9,
  ChangeColorRound = 10,
  Invisible = 11,
  Unrivaled = 12,
  HitBreak = 13,
  EnduranceAll = 14,
  EnduranceColor = 15,
  RotateRight = 16,
  RotateLeft = 17,
  ChangeColorMyself = 18,
  Infection = 19,
  ClearGrowth = 20,
  Adhesion = 21,
  ClearDrop = 22,
  ClearColor = 23,
  Needle = 24,
};

inline constexpr int BubbleTypeCount = 25;

// The member's name as text ("Green"); "?" for a value outside the enumeration.
std::string_view BubbleTypeName(BubbleType type);
