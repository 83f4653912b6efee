#pragma once
// Keeps frames a fixed interval apart: each frame's deadline is the last one plus the
// interval, so a frame that ran long takes its time from the wait rather than pushing every
// later frame back, and the thread sleeps once a frame, to that deadline as an absolute time
// on the monotonic clock (no wake-up early to look at the clock again).

#include <chrono>

namespace engine {

class FramePacer final {
 public:
  using Clock = std::chrono::steady_clock;

  FramePacer() = default;
  FramePacer(Clock::duration interval, Clock::time_point start) : interval_(interval), deadline_(start) {}

  // The deadline of the frame that ends at `now`: one interval after the previous one. A
  // loop that fell more than a whole interval behind (a long load, a stopped process) starts
  // again from `now` instead of running a burst of frames to catch up.
  Clock::time_point Next(Clock::time_point now) {
    deadline_ += interval_;
    if (deadline_ < now - interval_) deadline_ = now;
    return deadline_;
  }
  Clock::time_point deadline() const { return deadline_; }
  Clock::duration interval() const { return interval_; }

  // Sleeps until `deadline` on the monotonic clock; returns at once if it has passed.
  static void SleepUntil(Clock::time_point deadline);

 private:
  Clock::duration interval_{};
  Clock::time_point deadline_{};
};

}  // namespace engine
