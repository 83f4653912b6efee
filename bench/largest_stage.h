// The normal stage with the most rows: the largest board the benchmarks open.
#pragma once

#include <cstddef>

#include "stagedata/map_string.h"
#include "stagedata/stage_data.h"

namespace bench {

inline int LargestNormalStage() {
  int best = 1;
  std::size_t rows = 0;
  for (int n = 1; n <= StageData::StageMax(); ++n) {
    if (StageData::RecordStageType(n).value_or(1) != 0) continue;
    const std::size_t r = MapString::SplitRows(StageData::MapResource[static_cast<std::size_t>(n)]).size();
    if (r > rows) {
      rows = r;
      best = n;
    }
  }
  return best;
}

}  // namespace bench
