// The world layout and decoration texts as the map loads them from assets: split, check
// and repair, then the readers every later user calls.
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "stagedata/world_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  std::string_view rest = fuzz::Text(data, size);
  // A NUL parts the world text from its decoration text.
  const std::string_view world = fuzz::Take(rest, '\0');
  const std::string_view deco = rest;
  const auto worldLines = WorldLayout::SplitLines(world);
  const auto decoLines = WorldLayout::SplitLines(deco);
  WorldLayout::StageCount(worldLines);
  const auto checked = WorldLayout::Check("fuzz", worldLines, decoLines, 270);
  if (!checked) return 0;
  // What the check lets through must read everywhere.
  const auto header = WorldLayout::ParseHeader(checked->world.at(0));
  if (!header) __builtin_trap();
  const std::size_t blocks = static_cast<std::size_t>(header->width) * static_cast<std::size_t>(header->height);
  if (checked->world.size() < blocks + 1 || checked->deco.size() < blocks) __builtin_trap();
  for (std::size_t i = 1; i <= blocks; ++i) {
    if (!WorldLayout::ParseBlockLine(checked->world[i])) __builtin_trap();
    if (!WorldLayout::ParseDecoLine(checked->deco[i - 1])) __builtin_trap();
  }
  return 0;
}
