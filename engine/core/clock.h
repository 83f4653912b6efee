#pragma once
// The wall clock (local time) and the one date text form used everywhere:
// "yyyy/MM/dd HH:mm:ss", local time, no zone. It sorts as text. No code reads the
// system clock directly; tests inject a clock.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using TimePoint = std::chrono::system_clock::time_point;

class Clock final {
 public:
  static TimePoint Now();
  // Replaces the clock (tests); an empty function restores the system clock.
  static void Set(std::function<TimePoint()> now);
  // A fixed clock that tests move by hand.
  static void SetFixed(TimePoint t);
  static void Advance(std::chrono::seconds s);
};

// Broken-down local date and time.
struct LocalDateTime {
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const LocalDateTime&) const = default;
};

class DateText final {
 public:
  static std::string Format(TimePoint t);
  static std::string Format(const LocalDateTime& t);
  // Only the exact form above (an optional leading/trailing space is tolerated);
  // anything else, including impossible dates, is std::nullopt.
  static std::optional<TimePoint> Parse(std::string_view text);
  static std::optional<LocalDateTime> ParseLocal(std::string_view text);
  static LocalDateTime ToLocal(TimePoint t);
  static std::optional<TimePoint> FromLocal(const LocalDateTime& t);
  // Day of week of a local date, 0 = Sunday … 6 = Saturday.
  static int DayOfWeek(const LocalDateTime& t);
};

}  // namespace engine
