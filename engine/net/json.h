#pragma once
// Small helpers for reading reply records and writing JSON whose member order matters.
//
// Reading follows one rule everywhere: a member the record does not know is ignored, a
// missing member leaves the field at its default, and a member of the wrong type leaves the
// field at its default too (logged at debug, so a changed server is easy to spot). Nothing
// here throws.
//
// A nested record type T takes part by declaring, next to T (found by argument lookup),
//   void FromJson(const nlohmann::json& j, T& out);

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::json {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Deeper texts are refused as unreadable. Our records nest a few levels; every walk over
// a parsed value (writing it out, copying it, masking it) recurses, and a reply of a few
// hundred kilobytes of brackets would otherwise overflow the stack.
inline constexpr int kMaxNesting = 256;

// The deepest nesting of arrays and objects in `text`, counted without parsing (brackets
// inside strings do not count). Unbalanced text counts what it opens.
int NestingDepth(std::string_view text);

// Nothing for empty or unreadable text, or text nested deeper than kMaxNesting; `error`
// (when given) receives the reader's message.
std::optional<Json> Parse(std::string_view text, std::string* error = nullptr);
std::optional<OrderedJson> ParseOrdered(std::string_view text, std::string* error = nullptr);

// Compact text. Invalid UTF-8 in strings is replaced rather than thrown about.
std::string Dump(const Json& value);
std::string Dump(const OrderedJson& value);

// The conversions of a single value. True when `value` had the field's type.
bool ReadValue(const Json& value, int& out);
bool ReadValue(const Json& value, long& out);
bool ReadValue(const Json& value, long long& out);
bool ReadValue(const Json& value, float& out);
bool ReadValue(const Json& value, double& out);
bool ReadValue(const Json& value, bool& out);
bool ReadValue(const Json& value, std::string& out);

template <class T>
concept JsonRecord = requires(const Json& j, T& t) { FromJson(j, t); };

// Records: `value` must be an object; the hook reads the members.
template <JsonRecord T>
bool ReadValue(const Json& value, T& out) {
  if (!value.is_object()) return false;
  FromJson(value, out);
  return true;
}

// Arrays: every element must convert, else the field keeps its default as a whole.
template <class T>
bool ReadValue(const Json& value, std::vector<T>& out) {
  if (!value.is_array()) return false;
  std::vector<T> items;
  items.reserve(value.size());
  for (const Json& element : value) {
    T item{};
    if (!ReadValue(element, item)) return false;
    items.push_back(std::move(item));
  }
  out = std::move(items);
  return true;
}

void LogWrongType(std::string_view name, const Json& value);

// Reads the member `name` of `object` into `field` when it is there with the right type.
// True when the field was written.
template <class T>
bool Read(const Json& object, std::string_view name, T& field) {
  if (!object.is_object()) return false;
  const auto it = object.find(name);
  if (it == object.end()) return false;
  // An explicit null is how servers often say "nothing": the default stands, quietly.
  if (it->is_null()) return false;
  T value{};
  if (!ReadValue(*it, value)) {
    LogWrongType(name, *it);
    return false;
  }
  field = std::move(value);
  return true;
}

// Reads a whole record from text: nothing when the text is unreadable or not an object.
template <JsonRecord T>
std::optional<T> ReadRecord(std::string_view text, std::string* error = nullptr) {
  auto parsed = Parse(text, error);
  if (!parsed) return std::nullopt;
  if (!parsed->is_object()) {
    if (error) *error = "JSON text is not an object";
    return std::nullopt;
  }
  T record{};
  FromJson(*parsed, record);
  return record;
}

}  // namespace engine::json
