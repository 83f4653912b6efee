#pragma once
// The shared rules of the two stocks that refill by themselves over time (lives and
// tickets): spending, direct additions, the rest time to the next unit and the catch-up
// that hands back one unit per recovery interval since the stored use time.
//
// Times are compared as naive local seconds: the stored local date and time, and the
// clock's local reading, are both counted as if they were UTC. A change of the device's
// zone (or a daylight-saving jump) then moves both readings alike instead of handing out
// or taking away an hour of recovery.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/clock.h"

class RecoveringStock final {
 public:
  // Where one stock lives and what it writes to the log.
  struct Kind {
    int (*count)();
    void (*setCount)(int);
    int (*max)();
    std::string (*useTime)();
    void (*setUseTime)(std::string_view);
    std::string_view repairTimeKey;
    std::string_view useLog;      // followed by the new count, " : " and the rest time
    std::string_view plusLog;     // followed by the amount, " : " and the rest time
    std::string_view name;        // for error lines
  };

  static constexpr int kDefaultRepairTime = 300;

  explicit RecoveringStock(const Kind& kind) : kind_(kind) {}

  int RepairTime() const;
  void RepairTime(int seconds) const;

  // Spends `use` units when the stock covers them; says whether it did. The use time is
  // stamped only when the spend takes the stock from full to below full, so a spend while
  // recovering keeps the running interval.
  bool Use(int use) const;
  void Plus(int plus) const;
  // Seconds until the next unit: the interval less the whole seconds since the use time,
  // never negative; 0 without a readable use time. A clock set back before the use time
  // gives more than the interval.
  int RestTime() const;
  // Writes the use time and flushes the store.
  void TimeUseSet(engine::TimePoint time) const;
  // Hands back every unit whose interval has fully passed; the use time moves on by one
  // interval for each. Returns the units regained.
  int CatchUp() const;
  // Stamps a missing use time with now, then catches up.
  void Initialize() const;

  // Naive local seconds of a local date and time, and back.
  static long long NaiveSeconds(const engine::LocalDateTime& t);
  static engine::LocalDateTime FromNaiveSeconds(long long seconds);
  // The clock's local reading as naive seconds, fraction included.
  static double NowNaiveSeconds();

 private:
  // The stored use time as naive seconds, or nothing when it is empty or unreadable.
  std::optional<long long> StoredUseTime() const;
  void WriteUseTime(const engine::LocalDateTime& t) const;

  const Kind& kind_;
};
