#pragma once
// Raw input as the sources deliver it, in the order it happened. Positions are screen
// pixels: origin at the bottom-left of the window, y up.

#include <string>

#include "engine/core/math.h"

namespace engine {

enum class KeyCode {
  None,
  Escape,  // also the Android back key
  Backspace,
  Delete,
  Return,
  KeypadEnter,
  Tab,
  Space,
  LeftArrow,
  RightArrow,
  UpArrow,
  DownArrow,
  Home,
  End,
};

struct InputEvent {
  enum class Type {
    MouseDown,   // button
    MouseMove,
    MouseUp,     // button
    TouchDown,   // id
    TouchMove,   // id
    TouchUp,     // id
    TouchCancel, // id
    KeyDown,
    KeyUp,
    Text,        // text typed (UTF-8)
    Wheel,       // position: the wheel's turn in notches (x right, y away from the user)
    Quit,
    Pause,
    Resume,
  };
  Type type = Type::MouseMove;
  Vector2 position;
  int button = 0;
  int id = 0;
  KeyCode key = KeyCode::None;
  std::string text;
};

}  // namespace engine
