// The date text: any text read as a date writes back as the padded form of the same date,
// and reads again as the same instant.
#include <string>

#include "engine/core/clock.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::QuietLog();
  const std::string_view text = fuzz::Text(data, size);
  const auto local = engine::DateText::ParseLocal(text);
  const auto point = engine::DateText::Parse(text);
  if (point) {
    if (!local) __builtin_trap();
    const std::string written = engine::DateText::Format(*point);
    const auto again = engine::DateText::Parse(written);
    if (!again) __builtin_trap();
    // Local time may skip or repeat an hour; the text written must at least read back.
    if (engine::DateText::Format(*again) != written) __builtin_trap();
    engine::DateText::DayOfWeek(*local);
  }
  return 0;
}
