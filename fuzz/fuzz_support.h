#pragma once
// Shared by the harnesses: the input as text, and a quiet log (the parsers log every
// fault they meet, which would drown the fuzzer's own output and slow it down).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/log.h"

namespace fuzz {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// One past the highest level: nothing reaches stderr. A crash still shows the fuzzer's
// own report; PURRVALE_FUZZ_LOG=1 keeps the log for a look at one input.
inline void QuietLog() {
  static const bool once = [] {
    if (std::getenv("PURRVALE_FUZZ_LOG") == nullptr) {
      engine::SetLogLevel(static_cast<engine::LogLevel>(static_cast<int>(engine::LogLevel::Error) + 1));
    }
    return true;
  }();
  (void)once;
}

// Splits off the text up to the first `sep` (or all of it).
inline std::string_view Take(std::string_view& rest, char sep) {
  const std::size_t at = rest.find(sep);
  std::string_view head = rest.substr(0, at);
  rest = at == std::string_view::npos ? std::string_view{} : rest.substr(at + 1);
  return head;
}

}  // namespace fuzz
