// The checked-in tables and world assets must be exactly what the generator writes, so
// a hand edit or a generator change without a re-run is caught.
#ifdef PURRVALE_HAVE_LEVELGEN

#include <filesystem>
#include <map>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "stagedata/map_string.h"
#include "stagedata/stage_data.h"
#include "stagedata/stage_select_data.h"
#include "stagedata/stage_validator.h"
#include "stagedata/world_layout.h"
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
  EXPECT_EQ(levelgen::WorldTableSource(worlds), ReadSourceFile("stagedata/generated/world_tables.cpp"));
}

// The built-in tables are the shipped layouts, and the worlds split the stage table where
// the map releases the next world: 80, then 95 and 95, every stage reachable once.
TEST(GeneratedTablesTest, WorldsCoverTheWholeStageTable) {
  const auto worlds = levelgen::GenerateWorldAssets();
  int total = 0;
  for (int w = 0; w < 3; ++w) {
    const auto lines = WorldLayout::SplitLines(worlds.worldData[static_cast<size_t>(w)]);
    EXPECT_EQ(lines, StageSelectData::BuiltInStageData()[static_cast<size_t>(w)]) << w;
    std::set<int> seen;
    for (size_t i = 1; i < lines.size(); ++i) {
      const auto block = WorldLayout::ParseBlockLine(lines[i]);
      ASSERT_TRUE(block) << lines[i];
      for (const int id : block->order_id) {
        if (id != 0) {
          EXPECT_TRUE(seen.insert(id).second) << "world " << w << " lists stage " << id << " twice";
        }
      }
    }
    const int count = levelgen::kWorldStageCounts[static_cast<size_t>(w)];
    EXPECT_EQ(static_cast<int>(seen.size()), count) << w;
    EXPECT_EQ(*seen.rbegin(), count) << w;
    total += count;
  }
  EXPECT_EQ(total, 270);
  EXPECT_EQ(levelgen::kWorldStageCounts[0], 80) << "the next world is released at stage 80";
}

// Difficulty starts over in each world: a world's first boards have fewer rows than its last.
TEST(GeneratedTablesTest, DifficultyRampsWithinEachWorld) {
  const auto tables = levelgen::Generate();
  int first = 1;
  for (int w = 0; w < 3; ++w) {
    const int count = levelgen::kWorldStageCounts[static_cast<size_t>(w)];
    EXPECT_EQ(tables.plans[static_cast<size_t>(first)].world, w);
    EXPECT_DOUBLE_EQ(tables.plans[static_cast<size_t>(first)].progress, 0.0);
    EXPECT_DOUBLE_EQ(tables.plans[static_cast<size_t>(first + count - 1)].progress, 1.0);
    EXPECT_EQ(tables.plans[static_cast<size_t>(first + count - 1)].world, w);
    first += count;
  }
}

// A rotating board is cleared once the centre's six neighbours are gone. None of them may
// be a blocker (the centre holds it for ever), and they are of four colours at least, no
// colour holding more than two (one wedge or ring of a colour freed the centre with the
// first shots).
TEST(GeneratedTablesTest, RotatingCentresCanBeFreedButNotByOneColour) {
  for (const int n : StageValidator::RotatingStages()) {
    // The fixed board and the two seven-move sprints.
    if (StageValidator::FixedMap(n) || n == 206 || n == 245) continue;
    const auto rows = MapString::SplitRows(StageData::MapResource[static_cast<size_t>(n)]);
    ASSERT_EQ(rows.size(), 21u) << n;
    std::map<std::string, int> colours;
    for (const auto& c : MapString::Neighbours(10, 10, MapString::RotateWidth, 21)) {
      const auto cells = MapString::SplitCells(rows[static_cast<size_t>(c.y)]);
      ASSERT_LT(static_cast<size_t>(c.x), cells.size()) << n;
      const std::string token(cells[static_cast<size_t>(c.x)]);
      if (token == "0") continue;
      EXPECT_TRUE(token.size() == 1 && token[0] >= '1' && token[0] <= '5')
          << "stage " << n << ": \"" << token << "\" next to the centre";
      EXPECT_LE(++colours[token], 2) << "stage " << n << ": colour " << token;
    }
    EXPECT_GE(colours.size(), 4u) << "stage " << n;
  }
}

}  // namespace

#endif
