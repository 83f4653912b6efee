#pragma once
// Input state of the current frame, read by game code:
//   primary pointer (mouse button 0, or the first finger): GetMouseButtonDown/GetMouseButton/
//   GetMouseButtonUp, mousePosition (screen pixels, origin bottom-left) and
//   canvasMousePosition (720x1280 reference units); touches (a held mouse counts as one);
//   keys, with the back key as KeyCode::Escape; text typed this frame.
//
// The InputSystem fills this once a frame, before anything else runs.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/system.h"
#include "engine/input/input_event.h"
#include "engine/input/input_source.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;       // screen pixels
  Vector2 deltaPosition;  // since the last frame
  TouchPhase phase = TouchPhase::Began;
};

class InputSystem final : public System {
 public:
  explicit InputSystem(std::unique_ptr<InputSource> source);
  static InputSystem* Current();

  const char* Name() const override { return "input"; }
  void OnFrameStart() override { Pump(); }

  // Reads the source and updates the state; runs once per frame however often it is called,
  // so systems that need fresh input may call it first.
  void Pump();
  // Applies events as if they arrived this frame (used by Pump; open for tests).
  void Apply(const std::vector<InputEvent>& events);
  void BeginFrame();

  InputSource& source() { return *source_; }
  // The scripted source, or null when the input is live.
  ScriptedInput* scripted() { return dynamic_cast<ScriptedInput*>(source_.get()); }
  // This frame's events in order (the UI dispatches pointer events from them).
  const std::vector<InputEvent>& frameEvents() const { return events_; }

  // --- state ---
  bool buttonHeld(int b) const { return b >= 0 && b < 3 && held_[b]; }
  bool buttonDown(int b) const { return b >= 0 && b < 3 && down_[b]; }
  bool buttonUp(int b) const { return b >= 0 && b < 3 && up_[b]; }
  Vector2 pointer() const { return pointer_; }
  const std::vector<Touch>& touches() const { return touches_; }
  bool keyHeld(KeyCode k) const { return keys_held_.count(k) != 0; }
  bool keyDown(KeyCode k) const { return keys_down_.count(k) != 0; }
  bool keyUp(KeyCode k) const { return keys_up_.count(k) != 0; }
  const std::string& text() const { return text_; }
  // The wheel's turn this frame in notches (y > 0 away from the user).
  Vector2 wheel() const { return wheel_; }
  bool multiTouch() const { return multi_touch_; }
  void multiTouch(bool on) { multi_touch_ = on; }

 private:
  void TouchBegin(int id, Vector2 p, bool mouse);
  void TouchMoveTo(int id, Vector2 p, bool mouse);
  void TouchEnd(int id, Vector2 p, bool mouse, bool cancel);

  std::unique_ptr<InputSource> source_;
  std::int64_t pumped_frame_ = -1;
  std::vector<InputEvent> events_;
  bool held_[3] = {}, down_[3] = {}, up_[3] = {};
  Vector2 pointer_;
  struct TouchState {
    Touch touch;
    bool mouse = false;
    Vector2 last_frame_position;
  };
  std::vector<TouchState> touch_states_;
  std::vector<Touch> touches_;
  int primary_finger_ = -1;  // the finger acting as the primary pointer
  std::set<KeyCode> keys_held_, keys_down_, keys_up_;
  std::string text_;
  Vector2 wheel_;
  bool multi_touch_ = true;
};

class Input final {
 public:
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 mousePosition();
  static Vector2 canvasMousePosition();
  static int touchCount();
  // Touch i, 0 <= i < touchCount(); out of range gives a default touch and a logged error.
  static Touch GetTouch(int index);
  static bool GetKeyDown(KeyCode key);
  static bool GetKey(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static std::string inputString();
  // The mouse wheel's turn this frame in notches (y > 0 away from the user).
  static Vector2 mouseScrollDelta();
  static bool multiTouchEnabled();
  static void multiTouchEnabled(bool on);
};

}  // namespace engine
