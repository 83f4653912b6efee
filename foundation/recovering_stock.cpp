#include "foundation/recovering_stock.h"

#include <chrono>
#include <cmath>

#include "engine/core/log.h"
#include "engine/store/key_value_store.h"

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

}  // namespace

long long RecoveringStock::NaiveSeconds(const engine::LocalDateTime& t) {
  const long long days = DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day));
  return days * 86400 + t.hour * 3600LL + t.minute * 60LL + t.second;
}

engine::LocalDateTime RecoveringStock::FromNaiveSeconds(long long seconds) {
  long long days = seconds / 86400;
  long long rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Inverse of DaysFromCivil.
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
  engine::LocalDateTime t;
  t.year = static_cast<int>(y);
  t.month = static_cast<int>(m);
  t.day = static_cast<int>(d);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest % 3600 / 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

double RecoveringStock::NowNaiveSeconds() {
  const engine::TimePoint now = engine::Clock::Now();
  const auto whole = std::chrono::floor<std::chrono::seconds>(now);
  const double fraction = std::chrono::duration<double>(now - whole).count();
  return static_cast<double>(NaiveSeconds(engine::DateText::ToLocal(whole))) + fraction;
}

int RecoveringStock::RepairTime() const { return engine::Prefs::GetInt(kind_.repairTimeKey, kDefaultRepairTime); }

void RecoveringStock::RepairTime(int seconds) const { engine::Prefs::SetInt(kind_.repairTimeKey, seconds); }

std::optional<long long> RecoveringStock::StoredUseTime() const {
  const std::string text = kind_.useTime();
  if (text.empty()) return std::nullopt;
  const std::optional<engine::LocalDateTime> t = engine::DateText::ParseLocal(text);
  if (!t) return std::nullopt;
  return NaiveSeconds(*t);
}

void RecoveringStock::WriteUseTime(const engine::LocalDateTime& t) const {
  kind_.setUseTime(engine::DateText::Format(t));
  if (!engine::Prefs::Save()) engine::LogError(std::string(kind_.name) + ": the use time could not be saved");
}

void RecoveringStock::TimeUseSet(engine::TimePoint time) const { WriteUseTime(engine::DateText::ToLocal(time)); }

int RecoveringStock::RestTime() const {
  const std::optional<long long> stamp = StoredUseTime();
  if (!stamp) return 0;
  // Whole seconds elapsed, truncated towards zero.
  const auto elapsed = static_cast<long long>(std::trunc(NowNaiveSeconds() - static_cast<double>(*stamp)));
  const long long rest = RepairTime() - elapsed;
  if (rest < 0) return 0;
  return rest > 0x7fffffffLL ? 0x7fffffff : static_cast<int>(rest);
}

bool RecoveringStock::Use(int use) const {
  const int before = kind_.count();
  if (use < 0 || before - use < 0) return false;
  const int after = before - use;
  kind_.setCount(after);
  const int max = kind_.max();
  // The countdown starts at the moment the stock leaves full.
  if (before >= max && after < max) TimeUseSet(engine::Clock::Now());
  engine::LogInfo(std::string(kind_.useLog) + std::to_string(after) + " : " + std::to_string(RestTime()));
  return true;
}

void RecoveringStock::Plus(int plus) const {
  kind_.setCount(kind_.count() + plus);
  engine::LogInfo(std::string(kind_.plusLog) + std::to_string(plus) + " : " + std::to_string(RestTime()));
}

int RecoveringStock::CatchUp() const {
  int regained = 0;
  const double now = NowNaiveSeconds();
  while (kind_.count() < kind_.max()) {
    std::optional<long long> stamp = StoredUseTime();
    if (!stamp) {
      // A use time that cannot be read gives no units and takes none: the countdown
      // starts again from now.
      if (!kind_.useTime().empty()) {
        engine::LogError(std::string(kind_.name) + ": unreadable use time \"" + kind_.useTime() +
                         "\"; counting from now");
      }
      TimeUseSet(engine::Clock::Now());
      break;
    }
    const int interval = RepairTime();
    const auto elapsed = static_cast<float>(now - static_cast<double>(*stamp));
    if (!(elapsed > static_cast<float>(interval))) break;
    Plus(1);
    WriteUseTime(FromNaiveSeconds(*stamp + interval));
    ++regained;
  }
  if (regained > 0) engine::LogInfo("回復 : " + std::to_string(regained));
  return regained;
}

void RecoveringStock::Initialize() const {
  if (kind_.useTime().empty()) TimeUseSet(engine::Clock::Now());
  CatchUp();
}
