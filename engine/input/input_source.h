#pragma once
// Where input comes from: SDL's event queue, or a script for headless tests.

#include <deque>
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

// Pumps SDL's events. Needs SDL video started (the window renderer does that).
class SdlInputSource final : public InputSource {
 public:
  SdlInputSource();
  void Poll(std::vector<InputEvent>& out) override;
  void SetTextInput(bool active) override;
  bool textInputActive() const override { return text_input_; }

 private:
  bool text_input_ = false;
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
