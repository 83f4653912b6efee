#pragma once
// The world layout text format: a header "width,height,name,English name,icon" and one
// block line "ids,type,decoration,height[,mirror]" per grid cell, row by row; beside it
// one decoration line (a ","-separated list of world-relative stages) per block.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stagedata/block_data.h"

struct WorldHeader {
  int width = 0;
  int height = 0;
  std::string name;
  std::string nameEn;
  int icon = 1;  // an empty or missing field means 1
};

class WorldLayout final {
 public:
  // The line a block that cannot be read becomes: no stage, so it is hidden.
  static constexpr const char* HiddenBlockLine = "0,1,0,0.00,1.00";
  // A world is at most this many blocks wide and high; a larger header is refused rather
  // than padded out to millions of hidden blocks.
  static constexpr int MaxSide = 64;

  // Lines end at "\n", "\r" or "\r\n"; a break at the very end adds no empty line; a
  // leading byte-order mark is dropped.
  static std::vector<std::string> SplitLines(std::string_view text);

  // nullopt for fewer than four fields, a width or height that is not a positive
  // integer, or an icon field that is neither empty nor a positive integer.
  static std::optional<WorldHeader> ParseHeader(std::string_view line);
  // nullopt for fewer than four fields or a field that is not a number of its kind.
  static std::optional<BlockData> ParseBlockLine(std::string_view line);
  // An empty item is 0; nullopt when an item is not a non-negative integer.
  static std::optional<std::vector<int>> ParseDecoLine(std::string_view line);

  // The stage count of a world: the largest order id over its block lines (line 1 on);
  // 0 without lines. Unreadable ids count as 0.
  static int StageCount(const std::vector<std::string>& lines);

  // A world made safe for every reader: a five-field header, exactly width x height
  // readable block lines whose stages stay within maxStages, and as many decoration
  // lines naming stages of the world. Each repair is logged. nullopt when the header
  // itself cannot be read or names a size beyond MaxSide x MaxSide.
  struct Checked {
    std::vector<std::string> world;
    std::vector<std::string> deco;
    int stageCount = 0;
    int repairs = 0;
  };
  static std::optional<Checked> Check(const std::string& label, const std::vector<std::string>& world,
                                      const std::vector<std::string>& deco, int maxStages);
};
