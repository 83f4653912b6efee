#include "engine/net/json.h"

#include <cmath>
#include <limits>

#include "engine/core/log.h"

namespace engine::json {
namespace {

template <class J>
std::optional<J> ParseAs(std::string_view text, std::string* error) {
  if (text.empty()) {
    if (error) *error = "empty JSON text";
    return std::nullopt;
  }
  if (NestingDepth(text) > kMaxNesting) {
    if (error) *error = "JSON text nests deeper than " + std::to_string(kMaxNesting) + " levels";
    return std::nullopt;
  }
  try {
    return J::parse(text.begin(), text.end());
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

template <class J>
std::string DumpAs(const J& value) {
  try {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const std::exception& e) {
    LogError(std::string("json: cannot write value: ") + e.what());
    return {};
  }
}

template <class Int>
bool ReadInteger(const Json& value, Int& out) {
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) return false;
    out = static_cast<Int>(v);
    return true;
  }
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v < static_cast<std::int64_t>(std::numeric_limits<Int>::min()) ||
        v > static_cast<std::int64_t>(std::numeric_limits<Int>::max()))
      return false;
    out = static_cast<Int>(v);
    return true;
  }
  return false;
}

}  // namespace

int NestingDepth(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

std::optional<Json> Parse(std::string_view text, std::string* error) {
  return ParseAs<Json>(text, error);
}

std::optional<OrderedJson> ParseOrdered(std::string_view text, std::string* error) {
  return ParseAs<OrderedJson>(text, error);
}

std::string Dump(const Json& value) { return DumpAs(value); }
std::string Dump(const OrderedJson& value) { return DumpAs(value); }

bool ReadValue(const Json& value, int& out) { return ReadInteger(value, out); }
bool ReadValue(const Json& value, long& out) { return ReadInteger(value, out); }
bool ReadValue(const Json& value, long long& out) { return ReadInteger(value, out); }

bool ReadValue(const Json& value, float& out) {
  if (!value.is_number()) return false;
  out = static_cast<float>(value.get<double>());
  return true;
}

bool ReadValue(const Json& value, double& out) {
  if (!value.is_number()) return false;
  out = value.get<double>();
  return true;
}

bool ReadValue(const Json& value, bool& out) {
  if (!value.is_boolean()) return false;
  out = value.get<bool>();
  return true;
}

bool ReadValue(const Json& value, std::string& out) {
  if (!value.is_string()) return false;
  out = value.get_ref<const std::string&>();
  return true;
}

void LogWrongType(std::string_view name, const Json& value) {
  std::string message = "json: member \"";
  message += name;
  message += "\" has the wrong type (";
  message += value.type_name();
  message += "); the default stays";
  LogDebug(message);
}

}  // namespace engine::json
