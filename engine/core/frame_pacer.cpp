#include "engine/core/frame_pacer.h"

#include <cerrno>
#include <ctime>
#include <thread>

#if defined(__linux__)
#include <poll.h>
#endif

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

bool FramePacer::WaitReadable(int fd, Clock::duration timeout) {
  if (timeout <= Clock::duration::zero()) return false;
#if defined(__linux__)
  // ppoll takes the time to the nanosecond, and it never ends before the time is up.
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(secs.count());
  ts.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(timeout - secs).count());
  pollfd p{fd, POLLIN, 0};
  // A signal ends the wait early too: SDL turns a termination signal into a quit event
  // only when the loop pumps its events.
  return ppoll(&p, 1, &ts, nullptr) != 0;
#else
  (void)fd;
  std::this_thread::sleep_for(timeout);
  return false;
#endif
}

}  // namespace engine
