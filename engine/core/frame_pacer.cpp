#include "engine/core/frame_pacer.h"

#include <cerrno>
#include <ctime>
#include <thread>

namespace engine {

void FramePacer::SleepUntil(Clock::time_point deadline) {
#if defined(__linux__)
  // steady_clock is CLOCK_MONOTONIC here, so its time points are that clock's readings.
  static_assert(Clock::is_steady);
  const auto since = deadline.time_since_epoch();
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since);
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(secs.count());
  ts.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - secs).count());
  // A signal cuts the sleep short; the deadline stays the same, so sleeping again is exact.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
#else
  std::this_thread::sleep_until(deadline);
#endif
}

}  // namespace engine
