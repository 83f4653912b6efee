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

// Microseconds: the system clock's own nanoseconds reach only from 1677 to 2262, short
// of the dates the text form writes (years 1 to 9999); microseconds hold those and more.
using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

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
  // The form above, where month, day and hour may also come with one digit ("2099/1/1
  // 0:00:00"; servers write them so); an optional leading/trailing space is tolerated.
  // Anything else, impossible dates and years outside 1..9999 included, is std::nullopt.
  // Format always writes the padded form.
  static std::optional<TimePoint> Parse(std::string_view text);
  static std::optional<LocalDateTime> ParseLocal(std::string_view text);
  static LocalDateTime ToLocal(TimePoint t);
  static std::optional<TimePoint> FromLocal(const LocalDateTime& t);
  // Day of week of a local date, 0 = Sunday … 6 = Saturday.
  static int DayOfWeek(const LocalDateTime& t);
};

}  // namespace engine
