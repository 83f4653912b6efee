// levelgen: writes the built-in stage tables and the shipped world layouts.
//   levelgen            write stagedata/generated/*.cpp and assets/CSV/*.txt
//   levelgen --check    exit 1 when the files on disk differ from what would be written
//   levelgen --show N   draw the map of stage N
//   levelgen --root DIR use DIR as the source tree instead of the built-in one
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "stagedata/stage_validator.h"
#include "tools/levelgen/level_generator.h"
#include "tools/levelgen/world_generator.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path root = PURRVALE_SOURCE_ROOT;
  bool check = false;
  int show = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--check") == 0) {
      check = true;
    } else if (std::strcmp(argv[i], "--show") == 0 && i + 1 < argc) {
      show = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc) {
      root = argv[++i];
    } else {
      std::cerr << "usage: levelgen [--check] [--show N] [--root DIR]\n";
      return 2;
    }
  }

  levelgen::GeneratedTables tables;
  try {
    tables = levelgen::Generate();
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  if (show > 0 && show < static_cast<int>(tables.maps.size())) {
    const auto& r = tables.parsed[static_cast<size_t>(show)];
    std::cout << "stage " << show << ": moves " << r.deathMoves << ", target kind " << r.clearScore << ", stars "
              << r.star2 << "/" << r.star3 << ", cells " << tables.stats[static_cast<size_t>(show)].nonEmpty << "\n"
              << levelgen::DrawMap(tables.maps[static_cast<size_t>(show)]);
    return 0;
  }
  const auto errors = StageValidator::ValidateTables(tables.records, tables.maps, tables.cycle);
  for (const auto& e : errors) std::cerr << e << "\n";
  if (!errors.empty()) {
    std::cerr << errors.size() << " problems; nothing written\n";
    return 1;
  }

  const auto worlds = levelgen::GenerateWorldAssets();
  std::vector<std::pair<std::filesystem::path, std::string>> files = {
      {root / "stagedata/generated/stage_tables.cpp", levelgen::TableSource(tables)},
      {root / "stagedata/generated/world_tables.cpp", levelgen::WorldTableSource(worlds)}};
  for (int w = 0; w < 3; ++w) {
    const std::string n = std::to_string(w + 1);
    files.push_back({root / ("assets/CSV/WorldData" + n + ".txt"), worlds.worldData[static_cast<size_t>(w)]});
    files.push_back({root / ("assets/CSV/DecoData" + n + ".txt"), worlds.decoData[static_cast<size_t>(w)]});
  }
  int differing = 0;
  for (const auto& [path, text] : files) {
    if (check) {
      if (ReadFile(path) != text) {
        std::cerr << path.string() << " is not what levelgen writes\n";
        ++differing;
      }
      continue;
    }
    if (!WriteFile(path, text)) {
      std::cerr << "cannot write " << path.string() << "\n";
      return 1;
    }
    std::cout << "wrote " << path.string() << "\n";
  }
  return differing == 0 ? 0 : 1;
}
