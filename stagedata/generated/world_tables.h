#pragma once
// The built-in world layouts and decoration lists, one text per world with its lines
// ended by "\n" (the same texts as the shipped assets CSV/WorldData* and CSV/DecoData*).
// The table source next to this header is written by tools/levelgen.

#include <cstddef>

namespace WorldTables {

inline constexpr std::size_t WorldCount = 3;

extern const char* const WorldData[WorldCount];
extern const char* const DecoData[WorldCount];

}  // namespace WorldTables
