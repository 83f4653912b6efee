#include "foundation/api_extenstions.h"

#include <charconv>
#include <optional>
#include <vector>

namespace Ovrix {

namespace {

std::vector<std::string_view> Split(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find('.', start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A whole number with an optional sign and surrounding white space, in the 32-bit range.
std::optional<int> ParsePart(std::string_view part) {
  while (!part.empty() && IsSpace(part.front())) part.remove_prefix(1);
  while (!part.empty() && IsSpace(part.back())) part.remove_suffix(1);
  if (!part.empty() && part.front() == '+') part.remove_prefix(1);
  if (part.empty()) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
  return value;
}

}  // namespace

int ApplicationExtensions::CompareVersion(std::string_view target, std::string_view compare) {
  if (target.empty() && compare.empty()) return 0;
  if (target.empty()) return -1;
  if (compare.empty()) return 1;
  const std::vector<std::string_view> a = Split(target);
  const std::vector<std::string_view> b = Split(compare);
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const std::optional<int> x = ParsePart(a[i]);
    const std::optional<int> y = ParsePart(b[i]);
    if (!x || !y) return -2;
    if (*x > *y) return 1;
    if (*x < *y) return -1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() > b.size() ? 1 : -1;
}

}  // namespace Ovrix
