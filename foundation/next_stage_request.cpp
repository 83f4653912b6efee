#include "foundation/next_stage_request.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/core/log.h"

namespace {

std::function<void()>& Requester() {
  static std::function<void()> requester;
  return requester;
}

}  // namespace

void RequestNextStageSheet() {
  const std::function<void()>& requester = Requester();
  if (!requester) {
    engine::LogWarning("RequestNextStageSheet: no world map to ask; the next stage's sheet will not open");
    return;
  }
  try {
    requester();
  } catch (const std::exception& e) {
    engine::LogError(std::string("RequestNextStageSheet: the request failed: ") + e.what());
  }
}

void SetNextStageSheetRequester(std::function<void()> requester) { Requester() = std::move(requester); }
