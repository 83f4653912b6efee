#include "engine/core/clock.h"

#include <cstdio>
#include <ctime>

namespace engine {
namespace {

struct ClockState {
  std::function<TimePoint()> now;
  TimePoint fixed{};
  bool is_fixed = false;
};

ClockState& State() {
  static ClockState s;
  return s;
}

constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;  // the four digits of the text form

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysIn(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

TimePoint Clock::Now() {
  ClockState& s = State();
  if (s.is_fixed) return s.fixed;
  if (s.now) return s.now();
  return std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
}

void Clock::Set(std::function<TimePoint()> now) {
  State().is_fixed = false;
  State().now = std::move(now);
}

void Clock::SetFixed(TimePoint t) {
  State().is_fixed = true;
  State().fixed = t;
}

void Clock::Advance(std::chrono::seconds s) {
  ClockState& st = State();
  if (!st.is_fixed) {
    st.fixed = Now();
    st.is_fixed = true;
  }
  st.fixed += s;
}

LocalDateTime DateText::ToLocal(TimePoint t) {
  const std::time_t tt =
      static_cast<std::time_t>(std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count());
  std::tm tm{};
  localtime_r(&tt, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::optional<TimePoint> DateText::FromLocal(const LocalDateTime& d) {
  if (d.year < kFirstYear || d.year > kLastYear || d.month < 1 || d.month > 12 || d.day < 1 ||
      d.day > DaysIn(d.year, d.month) || d.hour < 0 ||
      d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 59) {
    return std::nullopt;
  }
  std::tm tm{};
  tm.tm_year = d.year - 1900;
  tm.tm_mon = d.month - 1;
  tm.tm_mday = d.day;
  tm.tm_hour = d.hour;
  tm.tm_min = d.minute;
  tm.tm_sec = d.second;
  tm.tm_isdst = -1;
  std::time_t tt = mktime(&tm);
  // -1 is also 1969/12/31 23:59:59 UTC, a real instant; mktime marks a failure only by
  // leaving the fields unnormalised, so compare them back.
  if (tt == static_cast<std::time_t>(-1) && (tm.tm_year != d.year - 1900 || tm.tm_mday != d.day)) {
    return std::nullopt;
  }
  return TimePoint(std::chrono::seconds(tt));
}

std::string DateText::Format(const LocalDateTime& d) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour,
                d.minute, d.second);
  return buf;
}

std::string DateText::Format(TimePoint t) { return Format(ToLocal(t)); }

std::optional<LocalDateTime> DateText::ParseLocal(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // yyyy/M/d H:mm:ss to yyyy/MM/dd HH:mm:ss: each number has its own digit counts and is
  // followed by its own separator.
  struct Piece {
    std::size_t minDigits, maxDigits;
    char separator;  // '\0' for the last
  };
  static constexpr Piece kPieces[] = {{4, 4, '/'}, {1, 2, '/'}, {1, 2, ' '}, {1, 2, ':'}, {2, 2, ':'}, {2, 2, '\0'}};
  int values[6] = {};
  std::size_t at = 0;
  for (std::size_t p = 0; p < 6; ++p) {
    std::size_t digits = 0;
    int v = 0;
    while (at < text.size() && digits < kPieces[p].maxDigits && text[at] >= '0' && text[at] <= '9') {
      v = v * 10 + (text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits < kPieces[p].minDigits) return std::nullopt;
    values[p] = v;
    if (kPieces[p].separator != '\0') {
      if (at >= text.size() || text[at] != kPieces[p].separator) return std::nullopt;
      ++at;
    }
  }
  if (at != text.size()) return std::nullopt;
  LocalDateTime d{values[0], values[1], values[2], values[3], values[4], values[5]};
  if (d.year < kFirstYear || d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysIn(d.year, d.month) ||
      d.hour > 23 || d.minute > 59 || d.second > 59) {
    return std::nullopt;
  }
  return d;
}

std::optional<TimePoint> DateText::Parse(std::string_view text) {
  auto d = ParseLocal(text);
  if (!d) return std::nullopt;
  return FromLocal(*d);
}

int DateText::DayOfWeek(const LocalDateTime& d) {
  // Sakamoto's method.
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  int y = d.year - (d.month < 3 ? 1 : 0);
  return (y + y / 4 - y / 100 + y / 400 + t[d.month - 1] + d.day) % 7;
}

}  // namespace engine
