#include "tools/levelgen/world_generator.h"

#include <cstdio>
#include <string>
#include <vector>

namespace levelgen {

namespace {

constexpr int kWidth = 9;
constexpr int kHeight = 10;
constexpr int kStagesPerWorld = 90;

struct WorldLook {
  const char* name;
  const char* nameEn;
  int icon;
};

constexpr WorldLook kWorlds[3] = {
    {"猫咪山丘", "Kitty Hill", 1},
    {"低语森林", "Whispering Forest", 2},
    {"星空世界", "Starry World", 3},
};

std::string Fixed2(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

struct Block {
  std::vector<int> stages;  // empty: hidden
};

}  // namespace

WorldAssetTexts GenerateWorldAssets() {
  WorldAssetTexts out;
  for (int w = 0; w < 3; ++w) {
    // Ten rows of nine blocks walked as a winding path, nine stages a row: one block of
    // each row carries two stages (a rest stop) and one is left empty as scenery.
    std::vector<Block> blocks(kWidth * kHeight);
    int stage = 1;
    for (int row = 0; row < kHeight; ++row) {
      const bool leftToRight = row % 2 == 0;
      const int gap = (row * 3 + w * 2 + 4) % kWidth;          // the empty block of the row
      const int twin = (gap + 4 + (row % 3)) % kWidth;         // the block with two stages
      for (int step = 0; step < kWidth; ++step) {
        const int col = leftToRight ? step : kWidth - 1 - step;
        Block& b = blocks[static_cast<size_t>(row * kWidth + col)];
        if (col == gap) continue;
        b.stages.push_back(stage++);
        if (col == twin) b.stages.push_back(stage++);
      }
    }
    (void)kStagesPerWorld;

    std::string world = std::to_string(kWidth) + "," + std::to_string(kHeight) + "," + kWorlds[w].name + "," +
                        kWorlds[w].nameEn + "," + std::to_string(kWorlds[w].icon) + "\n";
    std::string deco;
    for (int row = 0; row < kHeight; ++row) {
      for (int col = 0; col < kWidth; ++col) {
        const Block& b = blocks[static_cast<size_t>(row * kWidth + col)];
        std::string ids, decoLine;
        if (b.stages.empty()) {
          ids = "0";
          decoLine = "0";
        } else {
          for (size_t i = 0; i < b.stages.size(); ++i) {
            if (i > 0) {
              ids += "_";
              decoLine += ",";
            }
            ids += std::to_string(b.stages[i]);
            decoLine += std::to_string(b.stages[i]);
          }
        }
        const int type = row < kHeight / 2 ? 1 : 2;
        // Every block with stages has a decoration; the rows' middle blocks have the
        // second kind, a landmark that wants the whole row perfected.
        int decoType = b.stages.empty() ? 0 : 1;
        if (!b.stages.empty() && col == kWidth / 2) {
          decoType = 2;
          // The block's own first stage leads: it keys the decoration's first showing.
          for (int r2 = 0; r2 < kWidth; ++r2) {
            if (r2 == col) continue;
            for (const int s : blocks[static_cast<size_t>(row * kWidth + r2)].stages) {
              decoLine += "," + std::to_string(s);
            }
          }
        }
        const double height = ((row + col + w) % 4 == 0) ? 0.25 : (((row * 7 + col) % 5 == 0) ? 0.5 : 0.0);
        const double mirror = ((row + col) % 3 == 0) ? -1.0 : 1.0;
        world += ids + "," + std::to_string(type) + "," + std::to_string(decoType) + "," + Fixed2(height) + "," +
                 Fixed2(mirror) + "\n";
        deco += decoLine + "\n";
      }
    }
    out.worldData[static_cast<size_t>(w)] = world;
    out.decoData[static_cast<size_t>(w)] = deco;
  }
  return out;
}

}  // namespace levelgen
