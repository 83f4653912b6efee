#pragma once
// The static operations on lives that every feature calls to test, spend and add them.
// They sit here, below the play scene, so that its retries pay through the same rules as
// the world map; the world map's LifeManager component adds the per-frame catch-up and
// reaches these under its own name (LifeManager::LifeUse and so on).

#include <string_view>

#include "engine/core/clock.h"

class LifeStock {
 public:
  static constexpr std::string_view LifeRepairTimeKey = "LifeRepairTimeSave";

  // The recovery interval in seconds, read from and written to the store on every access.
  static int LifeRepairTime();
  static void LifeRepairTime(int seconds);

  static bool IsLifeHave();
  static bool IsLifeHave(int use);
  static bool IsLifeMax();
  static int RestTime();
  // Each says whether it paid; an unpaid spend changes nothing.
  static bool LifeUse();
  static bool LifeUse(int use);
  // No ceiling.
  static void LifePlus(int plus);
  // Writes the use time and flushes the store.
  static void LifeTimeUseSet(engine::TimePoint time);

  // The catch-up and the start/resume step, shared with the component. CatchUpLives
  // returns the lives regained.
  static int CatchUpLives();
  static void InitializeLives();

 protected:
  LifeStock() = default;
};
