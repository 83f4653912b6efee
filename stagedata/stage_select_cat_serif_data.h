#pragma once
// The built-in table of the world-map cat's lines, parsed on first use.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stagedata/serif_data.h"

class StageSelectCatSerifData {
 public:
  StageSelectCatSerifData() = default;

  static constexpr int LineCount = 150;

  static const std::array<std::string, LineCount> serifText;
  static inline std::vector<SerifData> data;

  // Parses serifText into data the first time (lines that cannot be read are logged
  // and left out) and returns the shared list afterwards.
  static const std::vector<SerifData>& Data();

  // One line "id,world,min,max,text,textEn"; nullopt when it has fewer than six fields
  // or its numbers do not parse.
  static std::optional<SerifData> ParseLine(std::string_view line);
};
