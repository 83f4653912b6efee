#include "tools/levelgen/world_generator.h"

#include <cstdio>
#include <string>
#include <vector>

namespace levelgen {

namespace {

constexpr int kWidth = 9;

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
    const int stages = kWorldStageCounts[static_cast<size_t>(w)];
    // Rows of nine blocks walked as a winding path from the bottom row up: one block of
    // each row is left empty as scenery, and the rows that must hold a ninth stage give
    // one block two stages (a rest stop). The fewest rows that hold the world.
    int height = 1;
    while ((kWidth - 1) * height < stages - height) ++height;
    while ((kWidth - 1) * height > stages) --height;
    const int twins = stages - (kWidth - 1) * height;
    std::vector<Block> blocks(static_cast<size_t>(kWidth * height));
    int stage = 1;
    for (int walk = 0; walk < height; ++walk) {
      const int row = height - 1 - walk;
      const bool leftToRight = walk % 2 == 0;
      const int gap = 1 + (walk * 3 + w * 2 + 3) % (kWidth - 2);  // never a turning block
      const bool hasTwin = (walk + 1) * twins / height > walk * twins / height;
      const int twin = (gap + 3 + (walk % 3)) % kWidth;
      for (int step = 0; step < kWidth; ++step) {
        const int col = leftToRight ? step : kWidth - 1 - step;
        Block& b = blocks[static_cast<size_t>(row * kWidth + col)];
        if (col == gap) continue;
        b.stages.push_back(stage++);
        if (hasTwin && col == twin) b.stages.push_back(stage++);
      }
    }

    std::string world = std::to_string(kWidth) + "," + std::to_string(height) + "," + kWorlds[w].name + "," +
                        kWorlds[w].nameEn + "," + std::to_string(kWorlds[w].icon) + "\n";
    std::string deco;
    for (int row = 0; row < height; ++row) {
      const int walk = height - 1 - row;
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
        // The first half of the walk is the world's meadow, the rest its second ground.
        const int type = walk < height / 2 ? 1 : 2;
        // Every block with stages has a decoration; the rows' middle blocks have the
        // second kind, a landmark that wants the whole row perfected.
        int decoType = b.stages.empty() ? 0 : 1;
        if (!b.stages.empty() && col == kWidth / 2) {
          decoType = 2;
          // The block's own first stage leads: it keys the decoration's first showing.
          for (int c2 = 0; c2 < kWidth; ++c2) {
            if (c2 == col) continue;
            for (const int s : blocks[static_cast<size_t>(row * kWidth + c2)].stages) {
              decoLine += "," + std::to_string(s);
            }
          }
        }
        const double raise = ((row + col + w) % 4 == 0) ? 0.12 : (((row * 7 + col) % 5 == 0) ? 0.24 : 0.0);
        const double mirror = ((row + col) % 3 == 0) ? -1.0 : 1.0;
        world += ids + "," + std::to_string(type) + "," + std::to_string(decoType) + "," + Fixed2(raise) + "," +
                 Fixed2(mirror) + "\n";
        deco += decoLine + "\n";
      }
    }
    out.worldData[static_cast<size_t>(w)] = world;
    out.decoData[static_cast<size_t>(w)] = deco;
  }
  return out;
}

namespace {

// One C++ string literal per text line, so the table reads like the asset.
std::string Literal(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out += "    \"";
    for (size_t i = start; i < end; ++i) {
      const char c = text[i];
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += end < text.size() ? "\\n\"\n" : "\"\n";
    start = end + 1;
  }
  return out;
}

}  // namespace

std::string WorldTableSource(const WorldAssetTexts& worlds) {
  std::string os =
      "// Written by tools/levelgen (rules in tools/levelgen/world_generator.cpp).\n"
      "// Do not edit by hand: change the generator and run it again.\n"
      "#include \"stagedata/generated/world_tables.h\"\n\n"
      "namespace WorldTables {\n\n"
      "const char* const WorldData[WorldCount] = {\n";
  for (const auto& text : worlds.worldData) os += Literal(text) + "    ,\n";
  os += "};\n\nconst char* const DecoData[WorldCount] = {\n";
  for (const auto& text : worlds.decoData) os += Literal(text) + "    ,\n";
  os += "};\n\n}  // namespace WorldTables\n";
  return os;
}

}  // namespace levelgen
