#pragma once
// Writes the shipped world layouts and decoration lists (assets CSV/WorldData1..3 and
// CSV/DecoData1..3): 90 stages a world, laid out as a winding path of blocks.

#include <array>
#include <string>

namespace levelgen {

struct WorldAssetTexts {
  std::array<std::string, 3> worldData;
  std::array<std::string, 3> decoData;
};

WorldAssetTexts GenerateWorldAssets();

}  // namespace levelgen
