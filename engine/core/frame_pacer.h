#pragma once
// Keeps frames a fixed interval apart: each frame's deadline is the last one plus the
// interval, so a frame that ran long takes its time from the wait rather than pushing every
// later frame back, and the thread sleeps once a frame, to that deadline as an absolute time
// on the monotonic clock (no wake-up early to look at the clock again).
//
// A screen that has stood still for a while (nothing drawn for kStillFrames frames) need
// not wake for every slot of the grid: the loop may wait for input across kIdleSlots slots
// and run its frame at the first slot after the input came, which is where a frame at every
// slot would have picked that input up too. Frames stay on the grid, never closer than one
// interval, and the first frame that changes the screen brings back a frame every slot.
//
// Slow ambient motion (a resting cat breathing, a hint pulsing) moves well under a pixel a
// slot, so it looks the same shown at a fifth of the rate: a frame that changed only that
// counts as still too, and once the screen has stood still the loop goes on waiting across
// kIdleSlots slots while only ambient drawables move.

#include <chrono>

namespace engine {

class FramePacer final {
 public:
  using Clock = std::chrono::steady_clock;

  // Frames in a row that drew nothing (or only ambient motion) before the loop may skip a
  // slot: a second, long past any animation that changes its picture only every few frames.
  // A turn's own changes come a few frames apart to its end, so half a second would hold
  // them too, but it would save only a few frames a turn and nothing on a board left idle.
  static constexpr int kStillFrames = 60;
  // Slots one wait for input may span on a still screen. The ambient motion there (the cats'
  // rest: a tail tip and a glow's rim at most 8 px a second) still steps about two thirds of
  // a pixel at 12 frames a second, which the filtered copies show as a slight shift of their
  // edges, not a jump; a frame the clock brings (a timed change) comes at most four slots
  // (67 ms) late, and input is taken at the first slot after it as before. Four slots (15
  // frames a second) cost a sixth more on a board standing idle.
  static constexpr int kIdleSlots = 5;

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

  // What the frame that just ended put on screen.
  enum class Shown : unsigned char {
    kNothing,  // drew nothing new
    kAmbient,  // changed only ambient drawables
    kChange,   // any other change, a repaint, or work that needs every frame
  };
  // Counts the frame that just ended; true once the screen has stood still (nothing or only
  // ambient motion shown) for kStillFrames frames, when the loop may wait up to idleDeadline().
  bool Still(Shown shown) {
    still_ = shown == Shown::kChange ? 0 : (still_ < kStillFrames ? still_ + 1 : still_);
    return still_ >= kStillFrames;
  }
  // What a frame showed, from what the renderer saw: it `drew` something new, of which only
  // ambient commands changed (`ambient_only`); `busy`: a repaint is due, or work in flight
  // moves only when a frame polls it.
  static Shown ShownBy(bool drew, bool ambient_only, bool busy) {
    if (busy || (drew && !ambient_only)) return Shown::kChange;
    return drew ? Shown::kAmbient : Shown::kNothing;
  }
  // The end of a wait for input that skips the next slots: the last of kIdleSlots slots.
  Clock::time_point idleDeadline() const { return deadline_ + (kIdleSlots - 1) * interval_; }
  // A wait for input ended at `woke`: the next frame runs at the first slot at or after it
  // (the deadline, or one of the skipped slots after it), which becomes the deadline.
  Clock::time_point Resume(Clock::time_point woke) {
    for (int k = 1; k < kIdleSlots && woke > deadline_; ++k) deadline_ += interval_;
    return deadline_;
  }

  // Sleeps until `deadline` on the monotonic clock; returns at once if it has passed.
  static void SleepUntil(Clock::time_point deadline);
  // Waits until `fd` has something to read or `timeout` has passed, whichever comes first;
  // true when it woke before the time was up (input, or a signal that needs the loop).
  static bool WaitReadable(int fd, Clock::duration timeout);

 private:
  Clock::duration interval_{};
  Clock::time_point deadline_{};
  int still_ = 0;
};

}  // namespace engine
