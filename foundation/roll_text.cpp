#include "foundation/roll_text.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// An integer with an optional sign and surrounding white space, in the 32-bit range.
bool ParseWhole(std::string_view s, int& out, std::string& error) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (s.empty() || ec == std::errc::invalid_argument || end != s.data() + s.size()) {
    error = "Input string was not in a correct format.";
    return false;
  }
  if (ec == std::errc::result_out_of_range) {
    error = "Value was either too large or too small for an Int32.";
    return false;
  }
  return true;
}

long long Truncated(float v) {
  if (std::isnan(v)) return 0;
  const double t = std::trunc(static_cast<double>(v));
  if (t > static_cast<double>(LLONG_MAX) || t < static_cast<double>(LLONG_MIN)) return 0;
  return static_cast<long long>(t);
}

}  // namespace

std::string RollText::FormatN0(long long value) {
  const bool negative = value < 0;
  std::string digits = std::to_string(value);
  if (negative) digits.erase(0, 1);
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(digits[i]);
    const std::size_t left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out.push_back(',');
  }
  return negative ? "-" + out : out;
}

int RollText::TextNum() const { return static_cast<int>(Truncated(textNum)); }

void RollText::Initialze() {
  engine::Text* t = text.get();
  if (t == nullptr) {
    isRunning = false;
    counting_ = false;
    return;
  }
  int value = 0;
  std::string error;
  if (!ParseWhole(t->text(), value, error)) {
    engine::LogError("RollText: " + error + " (\"" + t->text() + "\")");
    isRunning = false;
    counting_ = false;
    return;
  }
  counting_ = true;
  nowNum = 0;
  textNum = static_cast<float>(value);
  isRunning = true;
  t->text(FormatN0(0));
}

void RollText::Skip() {
  nowNum = textNum;
  if (engine::Text* t = text.get()) t->text(FormatN0(Truncated(nowNum)));
}

void RollText::OnEnable() { Initialze(); }

void RollText::Update() {
  if (!counting_) return;
  if (textNum > nowNum) {
    // The count climbs by frame time over rollTime; a frame of no time (time scale 0)
    // moves it by nothing rather than dividing by zero.
    const float dt = engine::Time::deltaTime();
    const float step = rollTime > 0 ? textNum * dt / rollTime : textNum;
    nowNum = std::min(textNum, nowNum + step);
    if (engine::Text* t = text.get()) t->text(FormatN0(Truncated(nowNum)));
  }
  if (textNum <= nowNum) {
    if (engine::GameObject* skip = skipButton.get()) skip->SetActive(false);
    isRunning = false;
  }
}

void RollText::OnValidate() {
  if (!text) text = GetComponent<engine::Text>();
}
