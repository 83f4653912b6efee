#include "foundation/debug_mode.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/core/log.h"

namespace {

std::function<bool()>& Source() {
  static std::function<bool()> source;
  return source;
}

}  // namespace

bool DebugModeOn() {
  const std::function<bool()>& source = Source();
  if (!source) return false;
  try {
    return source();
  } catch (const std::exception& e) {
    // A debug switch must never take a scene down with it.
    engine::LogError(std::string("DebugModeOn: the debug-mode reader failed: ") + e.what());
    return false;
  }
}

void SetDebugModeSource(std::function<bool()> source) { Source() = std::move(source); }
