#include "engine/input/input.h"

#include <algorithm>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/screen.h"

namespace engine {

InputSystem::InputSystem(std::unique_ptr<InputSource> source) : source_(std::move(source)) {
  if (!source_) source_ = std::make_unique<ScriptedInput>();
}

InputSystem* InputSystem::Current() {
  App* app = App::TryCurrent();
  return app == nullptr ? nullptr : app->GetSystem<InputSystem>();
}

void InputSystem::BeginFrame() {
  events_.clear();
  for (int b = 0; b < 3; ++b) down_[b] = up_[b] = false;
  keys_down_.clear();
  keys_up_.clear();
  text_.clear();
  wheel_ = {};
  // Ended touches are reported for one frame.
  touch_states_.erase(std::remove_if(touch_states_.begin(), touch_states_.end(),
                                     [](const TouchState& t) {
                                       return t.touch.phase == TouchPhase::Ended ||
                                              t.touch.phase == TouchPhase::Canceled;
                                     }),
                      touch_states_.end());
  for (TouchState& t : touch_states_) {
    t.touch.phase = TouchPhase::Stationary;
    t.touch.deltaPosition = {};
    t.last_frame_position = t.touch.position;
  }
}

void InputSystem::Pump() {
  std::int64_t frame = App::TryCurrent() != nullptr ? Time::frameCount() : pumped_frame_ + 1;
  if (frame == pumped_frame_) return;
  pumped_frame_ = frame;
  BeginFrame();
  std::vector<InputEvent> incoming;
  source_->Poll(incoming);
  Apply(incoming);
}

void InputSystem::TouchBegin(int id, Vector2 p, bool mouse) {
  for (TouchState& t : touch_states_) {
    if (t.touch.fingerId == id && t.mouse == mouse) {
      t.touch.position = p;
      t.touch.phase = TouchPhase::Began;
      return;
    }
  }
  if (!multi_touch_ && !touch_states_.empty()) return;
  TouchState t;
  t.mouse = mouse;
  t.touch.fingerId = id;
  t.touch.position = p;
  t.touch.phase = TouchPhase::Began;
  t.last_frame_position = p;
  touch_states_.push_back(t);
}

void InputSystem::TouchMoveTo(int id, Vector2 p, bool mouse) {
  for (TouchState& t : touch_states_) {
    if (t.touch.fingerId == id && t.mouse == mouse && t.touch.phase != TouchPhase::Ended) {
      t.touch.position = p;
      t.touch.deltaPosition = p - t.last_frame_position;
      if (t.touch.phase != TouchPhase::Began) t.touch.phase = TouchPhase::Moved;
    }
  }
}

void InputSystem::TouchEnd(int id, Vector2 p, bool mouse, bool cancel) {
  for (TouchState& t : touch_states_) {
    if (t.touch.fingerId == id && t.mouse == mouse) {
      t.touch.position = p;
      t.touch.deltaPosition = p - t.last_frame_position;
      t.touch.phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
    }
  }
}

void InputSystem::Apply(const std::vector<InputEvent>& incoming) {
  for (const InputEvent& e : incoming) {
    using T = InputEvent::Type;
    // Every event is recorded as the pointer sees it: a primary finger becomes mouse events.
    switch (e.type) {
      case T::MouseDown:
        if (e.button >= 0 && e.button < 3) {
          held_[e.button] = true;
          down_[e.button] = true;
        }
        pointer_ = e.position;
        // A held mouse is a touch too, so touch-driven screens work on the desktop.
        if (e.button == 0 && primary_finger_ < 0) TouchBegin(0, e.position, true);
        events_.push_back(e);
        break;
      case T::MouseMove:
        pointer_ = e.position;
        if (held_[0]) TouchMoveTo(0, e.position, true);
        events_.push_back(e);
        break;
      case T::MouseUp:
        if (e.button >= 0 && e.button < 3) {
          if (!held_[e.button]) break;  // an up without its down
          held_[e.button] = false;
          up_[e.button] = true;
        }
        pointer_ = e.position;
        if (e.button == 0) TouchEnd(0, e.position, true, false);
        events_.push_back(e);
        break;
      case T::TouchDown: {
        TouchBegin(e.id, e.position, false);
        events_.push_back(e);
        if (primary_finger_ < 0 && !held_[0]) {
          primary_finger_ = e.id;
          held_[0] = down_[0] = true;
          pointer_ = e.position;
          InputEvent m = e;
          m.type = T::MouseDown;
          m.button = 0;
          events_.push_back(m);
        }
        break;
      }
      case T::TouchMove:
        TouchMoveTo(e.id, e.position, false);
        events_.push_back(e);
        if (e.id == primary_finger_) {
          pointer_ = e.position;
          InputEvent m = e;
          m.type = T::MouseMove;
          events_.push_back(m);
        }
        break;
      case T::TouchUp:
      case T::TouchCancel:
        TouchEnd(e.id, e.position, false, e.type == T::TouchCancel);
        events_.push_back(e);
        if (e.id == primary_finger_) {
          primary_finger_ = -1;
          held_[0] = false;
          up_[0] = true;
          pointer_ = e.position;
          InputEvent m = e;
          m.type = T::MouseUp;
          m.button = 0;
          events_.push_back(m);
        }
        break;
      case T::KeyDown:
        if (keys_held_.insert(e.key).second) keys_down_.insert(e.key);
        events_.push_back(e);
        break;
      case T::KeyUp:
        if (keys_held_.erase(e.key) != 0) keys_up_.insert(e.key);
        events_.push_back(e);
        break;
      case T::Text:
        text_ += e.text;
        events_.push_back(e);
        break;
      case T::Wheel:
        wheel_ += e.position;
        events_.push_back(e);
        break;
      case T::Quit:
        if (App* app = App::TryCurrent()) app->RequestQuit();
        break;
      case T::Pause:
      case T::Resume:
        if (App* app = App::TryCurrent()) app->SetPaused(e.type == T::Pause);
        break;
    }
  }
  touches_.clear();
  for (const TouchState& t : touch_states_) touches_.push_back(t.touch);
}

namespace {
InputSystem* Sys() { return InputSystem::Current(); }
}  // namespace

bool Input::GetMouseButtonDown(int b) { auto* s = Sys(); return s != nullptr && s->buttonDown(b); }
bool Input::GetMouseButton(int b) { auto* s = Sys(); return s != nullptr && s->buttonHeld(b); }
bool Input::GetMouseButtonUp(int b) { auto* s = Sys(); return s != nullptr && s->buttonUp(b); }

Vector3 Input::mousePosition() {
  auto* s = Sys();
  return s != nullptr ? Vector3(s->pointer()) : Vector3{};
}

Vector2 Input::mouseScrollDelta() {
  auto* s = Sys();
  return s != nullptr ? s->wheel() : Vector2{};
}

Vector2 Input::canvasMousePosition() {
  return Screen::letterbox().ScreenToReference(static_cast<Vector2>(mousePosition()));
}

int Input::touchCount() {
  auto* s = Sys();
  return s != nullptr ? static_cast<int>(s->touches().size()) : 0;
}

Touch Input::GetTouch(int index) {
  auto* s = Sys();
  if (s == nullptr || index < 0 || index >= static_cast<int>(s->touches().size())) {
    LogError("Input::GetTouch: no touch " + std::to_string(index));
    return {};
  }
  return s->touches()[static_cast<std::size_t>(index)];
}

bool Input::GetKeyDown(KeyCode k) { auto* s = Sys(); return s != nullptr && s->keyDown(k); }
bool Input::GetKey(KeyCode k) { auto* s = Sys(); return s != nullptr && s->keyHeld(k); }
bool Input::GetKeyUp(KeyCode k) { auto* s = Sys(); return s != nullptr && s->keyUp(k); }

std::string Input::inputString() {
  auto* s = Sys();
  return s != nullptr ? s->text() : std::string();
}

bool Input::multiTouchEnabled() {
  auto* s = Sys();
  return s == nullptr || s->multiTouch();
}

void Input::multiTouchEnabled(bool on) {
  if (auto* s = Sys()) s->multiTouch(on);
}

}  // namespace engine
