// Percent-encoding and Base64: decoding takes any text without fault, and a text that
// decodes is exactly what encoding its bytes gives back (both decoders are strict).
#include <string>

#include "engine/net/encoding.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const std::string_view text = fuzz::Text(data, size);

  if (auto bytes = engine::Base64Decode(text)) {
    if (engine::Base64Encode(*bytes) != text) __builtin_trap();
  }
  const std::string encoded = engine::Base64Encode(text);
  auto back = engine::Base64Decode(encoded);
  if (!back || std::string(back->begin(), back->end()) != text) __builtin_trap();

  const std::string percent = engine::PercentEncode(text);
  auto plain = engine::PercentDecode(percent);
  if (!plain || *plain != text) __builtin_trap();
  engine::PercentDecode(text);
  return 0;
}
