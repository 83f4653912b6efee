#pragma once
// The built-in stage records, maps and cycle board as text. The table source next to
// this header is written by tools/levelgen; edit the generator, not the table.

#include <cstddef>

namespace StageTables {

inline constexpr std::size_t StageRecordCount = 1 + 9 * 270;
inline constexpr std::size_t StageMapCount = 1 + 270;

extern const char* const StageRecords[StageRecordCount];
extern const char* const StageMaps[StageMapCount];
extern const char* const CycleMap;

}  // namespace StageTables
