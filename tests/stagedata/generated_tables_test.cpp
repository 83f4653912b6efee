// The checked-in tables and world assets must be exactly what the generator writes, so
// a hand edit or a generator change without a re-run is caught.
#ifdef PURRVALE_HAVE_LEVELGEN

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "stagedata/stage_data.h"
#include "tools/levelgen/level_generator.h"
#include "tools/levelgen/world_generator.h"

namespace {

std::string ReadSourceFile(const std::string& relative) {
  const std::filesystem::path root = std::filesystem::path(PURRVALE_SOURCE_ASSETS).parent_path();
  std::ifstream in(root / relative, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

TEST(GeneratedTablesTest, CheckedInTablesAreTheGeneratorsOutput) {
  const auto tables = levelgen::Generate();
  EXPECT_EQ(tables.records, StageData::StageResource);
  EXPECT_EQ(tables.maps, StageData::MapResource);
  EXPECT_EQ(tables.cycle, StageData::CycleResource);
  EXPECT_EQ(levelgen::TableSource(tables), ReadSourceFile("stagedata/generated/stage_tables.cpp"));
}

TEST(GeneratedTablesTest, GeneratorIsDeterministic) {
  EXPECT_EQ(levelgen::Generate().maps, levelgen::Generate().maps);
}

TEST(GeneratedTablesTest, CheckedInWorldAssetsAreTheGeneratorsOutput) {
  const auto worlds = levelgen::GenerateWorldAssets();
  for (int w = 0; w < 3; ++w) {
    const std::string n = std::to_string(w + 1);
    EXPECT_EQ(worlds.worldData[static_cast<size_t>(w)], ReadSourceFile("assets/CSV/WorldData" + n + ".txt")) << n;
    EXPECT_EQ(worlds.decoData[static_cast<size_t>(w)], ReadSourceFile("assets/CSV/DecoData" + n + ".txt")) << n;
  }
}

}  // namespace

#endif
