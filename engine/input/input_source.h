#pragma once
// Where input comes from: SDL's event queue, or a script for headless tests.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/input_event.h"

namespace engine {

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Appends the events that arrived since the last call.
  virtual void Poll(std::vector<InputEvent>& out) = 0;
  // Text entry on or off (the on-screen keyboard / IME on devices).
  virtual void SetTextInput(bool /*active*/) {}
  virtual bool textInputActive() const { return false; }
};

// What a frame knows about the window system before it asks SDL to pump: whether the
// connection is watched at all, whether the last frame's sleep saw it readable (or was cut
// short by a signal, or did not wait), and whether events sit in Xlib's or SDL's queue.
struct PumpCheck {
  bool watched = false;  // false: no connection to watch (Wayland, dummy, offscreen)
  bool readable = true;
  bool queued = true;
  int frames_since_pump = 0;  // frames since the last pump, this one counted
};

// Pumps at least this often even when nothing came: SDL turns signals into quit events and
// keeps its screensaver timer and other housekeeping on the pump.
inline constexpr int kFramesPerForcedPump = 8;

// True when this frame must pump: anything may have arrived since the last pump.
constexpr bool PumpNeeded(const PumpCheck& c) {
  return !c.watched || c.readable || c.queued || c.frames_since_pump >= kFramesPerForcedPump;
}

// Pumps SDL's events. Needs SDL video started (the window renderer does that).
class SdlInputSource final : public InputSource {
 public:
  SdlInputSource();
  void Poll(std::vector<InputEvent>& out) override;
  void SetTextInput(bool active) override;
  bool textInputActive() const override { return text_input_; }

  // Asked at every Poll what the window system can have sent (frames_since_pump is filled
  // in here). Without a probe every frame pumps.
  void SetPumpProbe(std::function<PumpCheck()> probe) { probe_ = std::move(probe); }
  std::uint64_t pumps() const { return pumps_; }

 private:
  bool text_input_ = false;
  std::function<PumpCheck()> probe_;
  int frames_since_pump_ = 0;
  std::uint64_t pumps_ = 0;
};

// Input played from a script, frame by frame. Calls add events to the next frame; Click
// and Tap spread over two frames (press in the next, release in the one after).
class ScriptedInput final : public InputSource {
 public:
  void Poll(std::vector<InputEvent>& out) override;
  void SetTextInput(bool active) override { text_input_ = active; }
  bool textInputActive() const override { return text_input_; }

  void Press(Vector2 screen, int button = 0);
  void Move(Vector2 screen);
  void Release(Vector2 screen, int button = 0);
  // Press in the next frame, release at the same point in the frame after.
  void Click(Vector2 screen);
  // A turn of the mouse wheel by `notches` (y > 0 away from the user).
  void Wheel(Vector2 notches);
  void TouchDown(int id, Vector2 screen);
  void TouchMove(int id, Vector2 screen);
  void TouchUp(int id, Vector2 screen);
  void KeyDown(KeyCode key);
  void KeyUp(KeyCode key);
  // Key down in the next frame, up in the frame after.
  void Key(KeyCode key);
  void BackKey() { Key(KeyCode::Escape); }
  void TypeText(std::string text);
  void Quit();
  // Events waiting to be delivered.
  bool idle() const { return frames_.empty(); }

 private:
  std::vector<InputEvent>& Frame(std::size_t index);
  std::deque<std::vector<InputEvent>> frames_;
  bool text_input_ = false;
};

}  // namespace engine
