#include "foundation/demo_board.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/core/log.h"

namespace {

std::function<void()>& Builder() {
  static std::function<void()> builder;
  return builder;
}

}  // namespace

void BuildDemoBoard() {
  const std::function<void()>& builder = Builder();
  if (!builder) return;
  try {
    builder();
  } catch (const std::exception& e) {
    // The loading screen must come up even when the board cannot be built.
    engine::LogError(std::string("BuildDemoBoard: the demo board could not be built: ") + e.what());
  }
}

void SetDemoBoardBuilder(std::function<void()> builder) { Builder() = std::move(builder); }
