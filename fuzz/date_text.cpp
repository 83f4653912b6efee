// The date text: any text read as a date is an instant on that day, writes back in the
// padded form and reads again.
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
    // The instant is on the day the text named (an hour skipped by summer time can move
    // the time, never the day): a conversion that overflows lands centuries away.
    const engine::LocalDateTime back = engine::DateText::ToLocal(*point);
    if (back.year != local->year || back.month != local->month || back.day != local->day) __builtin_trap();
    const auto again = engine::DateText::Parse(written);
    if (!again) __builtin_trap();
    // Local time may skip or repeat an hour; the text written must at least read back.
    if (engine::DateText::Format(*again) != written) __builtin_trap();
    engine::DateText::DayOfWeek(*local);
  }
  return 0;
}
