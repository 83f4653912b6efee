#include "stagedata/bubble_type.h"

#include <array>

namespace {

constexpr std::array<std::string_view, BubbleTypeCount> kBubbleTypeNames = {
    "None",          "Green",       "Yellow",         "Red",
    "Purple",        "Blue",        "LightBlue",      "Rotate",
    "BreakRound",    "BreakSideAll", "ChangeColorRound", "Invisible",
    "Unrivaled",     "HitBreak",    "EnduranceAll",   "EnduranceColor",
    "RotateRight",   "RotateLeft",  "ChangeColorMyself", "Infection",
    "ClearGrowth",   "Adhesion",    "ClearDrop",      "ClearColor",
    "Needle",
};

}  // namespace

std::string_view BubbleTypeName(BubbleType type) {
  const int index = static_cast<int>(type);
  if (index < 0 || index >= BubbleTypeCount) return "?";
  return kBubbleTypeNames[static_cast<size_t>(index)];
}
