#include "engine/core/time.h"

#include "engine/core/app.h"

namespace engine {
namespace {
AppTime& T() { return App::Current().time(); }
}  // namespace

float Time::deltaTime() { return T().delta; }
float Time::unscaledDeltaTime() { return T().unscaled_delta; }
float Time::time() { return T().time; }
float Time::unscaledTime() { return T().unscaled_time; }
float Time::realtimeSinceStartup() { return T().realtime; }
float Time::timeScale() { return T().scale; }
void Time::timeScale(float scale) { T().scale = scale < 0 ? 0 : scale; }
std::int64_t Time::frameCount() { return T().frame; }
float Time::fixedDeltaTime() { return T().fixed_delta; }
void Time::fixedDeltaTime(float step) {
  if (step > 0) T().fixed_delta = step;
}
float Time::maximumDeltaTime() { return T().maximum_delta; }

}  // namespace engine
