#pragma once
// One value of a request's field list: a text, an integer, an array of values, or none.
// Enumeration values are posted by their member's name, so callers pass that text.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Ovrix::Json2 {

class Value {
 public:
  using Array = std::vector<Value>;

  Value() = default;  // none
  Value(std::nullopt_t) {}  // NOLINT
  Value(const char* text) : data_(std::string(text == nullptr ? "" : text)) {}  // NOLINT
  Value(std::string text) : data_(std::move(text)) {}                          // NOLINT
  Value(int number) : data_(static_cast<std::int64_t>(number)) {}              // NOLINT
  Value(long number) : data_(static_cast<std::int64_t>(number)) {}             // NOLINT
  Value(long long number) : data_(static_cast<std::int64_t>(number)) {}        // NOLINT
  Value(Array items) : data_(std::move(items)) {}                              // NOLINT
  Value(std::vector<int> items) {                                               // NOLINT
    Array a;
    a.reserve(items.size());
    for (int i : items) a.emplace_back(i);
    data_ = std::move(a);
  }
  static Value List(std::initializer_list<Value> items) { return Value(Array(items)); }

  bool IsNone() const { return std::holds_alternative<std::monostate>(data_); }
  bool IsArray() const { return std::holds_alternative<Array>(data_); }
  const Array& AsArray() const { return std::get<Array>(data_); }
  // The posted text of a scalar: the text itself, or the decimal form of an integer.
  // None and arrays give the empty text.
  std::string Text() const {
    if (const auto* s = std::get_if<std::string>(&data_)) return *s;
    if (const auto* n = std::get_if<std::int64_t>(&data_)) return std::to_string(*n);
    return {};
  }

 private:
  std::variant<std::monostate, std::string, std::int64_t, Array> data_;
};

// A flat list of names and values, read in pairs; none (std::nullopt) asks for a GET.
using Param = std::optional<std::vector<Value>>;

}  // namespace Ovrix::Json2
