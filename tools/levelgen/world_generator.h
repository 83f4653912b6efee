#pragma once
// Writes the shipped world layouts and decoration lists (assets CSV/WorldData1..3 and
// CSV/DecoData1..3), laid out as a winding path of blocks, and the same texts as the
// built-in world tables (stagedata/generated/world_tables.cpp), so a stage belongs to the
// same world whether or not the map has loaded its assets.

#include <array>
#include <string>

namespace levelgen {

// Stages per world. The first world ends where the next one is released.
inline constexpr std::array<int, 3> kWorldStageCounts = {80, 95, 95};

struct WorldAssetTexts {
  std::array<std::string, 3> worldData;
  std::array<std::string, 3> decoData;
};

WorldAssetTexts GenerateWorldAssets();

// The C++ source of the built-in world tables.
std::string WorldTableSource(const WorldAssetTexts& worlds);

}  // namespace levelgen
