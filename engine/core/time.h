#pragma once
// Frame time, read from the running App. Scaled times follow timeScale; unscaled and
// real times do not. Real time advances by the frame steps the App is given, so headless
// runs are exact.

#include <cstdint>

namespace engine {

class Time final {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float time();
  static float unscaledTime();
  static float realtimeSinceStartup();
  static float timeScale();
  static void timeScale(float scale);
  static std::int64_t frameCount();
  static float fixedDeltaTime();
  static void fixedDeltaTime(float step);
  // Largest frame time a single frame is credited with (longer frames are cut to it).
  static float maximumDeltaTime();
};

}  // namespace engine
