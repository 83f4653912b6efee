#include "engine/input/input_source.h"

#include <SDL.h>

namespace engine {

namespace {

KeyCode MapKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return KeyCode::Escape;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    default: return KeyCode::None;
  }
}

// Window coordinates (points, y down) to screen pixels (y up).
Vector2 WindowToScreen(Uint32 window_id, int x, int y) {
  SDL_Window* w = SDL_GetWindowFromID(window_id);
  if (w == nullptr) return {static_cast<float>(x), static_cast<float>(y)};
  int ww = 1, wh = 1, ow = 0, oh = 0;
  SDL_GetWindowSize(w, &ww, &wh);
  SDL_Renderer* r = SDL_GetRenderer(w);
  if (r == nullptr || SDL_GetRendererOutputSize(r, &ow, &oh) != 0) {
    ow = ww;
    oh = wh;
  }
  float sx = ww > 0 ? static_cast<float>(ow) / ww : 1.0f;
  float sy = wh > 0 ? static_cast<float>(oh) / wh : 1.0f;
  return {(x + 0.5f) * sx, oh - (y + 0.5f) * sy};
}

Vector2 FingerToScreen(float nx, float ny) {
  SDL_Window* w = SDL_GetMouseFocus();
  if (w == nullptr) w = SDL_GetKeyboardFocus();
  int ow = 720, oh = 1280;
  if (w != nullptr) {
    SDL_Renderer* r = SDL_GetRenderer(w);
    if (r == nullptr || SDL_GetRendererOutputSize(r, &ow, &oh) != 0) SDL_GetWindowSize(w, &ow, &oh);
  }
  return {nx * ow, (1.0f - ny) * oh};
}

}  // namespace

SdlInputSource::SdlInputSource() {
  // Touches are turned into the primary pointer by the input system itself, the same way
  // for SDL and for scripts; SDL's own copies would count twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // SDL starts with text entry on; it is only wanted while a field is being edited.
  SDL_StopTextInput();
}

void SdlInputSource::SetTextInput(bool active) {
  if (active == text_input_) return;
  text_input_ = active;
  if (active) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

void SdlInputSource::Poll(std::vector<InputEvent>& out) {
  // At most one pump a frame, then the queue is drained as it stands. SDL_PollEvent would
  // pump again on every call and push and take back a marker event each frame, locking the
  // queue and calling the event watchers for it even when nothing happened. On X11 a pump
  // costs a flush, a queue check and a select even when nothing came, so a frame whose
  // sleep saw the connection stay quiet (and found nothing queued) leaves it out; what SDL
  // already holds is drained all the same.
  PumpCheck check;
  if (probe_) check = probe_();
  check.frames_since_pump = ++frames_since_pump_;
  if (PumpNeeded(check)) {
    SDL_PumpEvents();
    frames_since_pump_ = 0;
    ++pumps_;
  }
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    InputEvent ev;
    switch (e.type) {
      case SDL_QUIT:
        ev.type = InputEvent::Type::Quit;
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        ev.type = InputEvent::Type::Pause;
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        ev.type = InputEvent::Type::Resume;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
          ev.type = InputEvent::Type::Pause;
        } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
          ev.type = InputEvent::Type::Resume;
        } else {
          continue;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) continue;
        ev.type = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::MouseDown : InputEvent::Type::MouseUp;
        ev.button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
        ev.position = WindowToScreen(e.button.windowID, e.button.x, e.button.y);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) continue;
        ev.type = InputEvent::Type::MouseMove;
        ev.position = WindowToScreen(e.motion.windowID, e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) continue;
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        ev.type = InputEvent::Type::Wheel;
        ev.position = {flip * static_cast<float>(e.wheel.x), flip * static_cast<float>(e.wheel.y)};
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        ev.type = e.type == SDL_FINGERDOWN   ? InputEvent::Type::TouchDown
                  : e.type == SDL_FINGERUP ? InputEvent::Type::TouchUp
                                           : InputEvent::Type::TouchMove;
        ev.id = static_cast<int>(e.tfinger.fingerId & 0x7FFFFFFF);
        ev.position = FingerToScreen(e.tfinger.x, e.tfinger.y);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        ev.key = MapKey(e.key.keysym.sym);
        if (ev.key == KeyCode::None) continue;
        if (e.type == SDL_KEYDOWN && e.key.repeat != 0 && ev.key != KeyCode::Backspace) continue;
        ev.type = e.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
        break;
      case SDL_TEXTINPUT:
        ev.type = InputEvent::Type::Text;
        ev.text = e.text.text;
        break;
      default:
        continue;
    }
    out.push_back(std::move(ev));
  }
}

std::vector<InputEvent>& ScriptedInput::Frame(std::size_t index) {
  while (frames_.size() <= index) frames_.emplace_back();
  return frames_[index];
}

void ScriptedInput::Poll(std::vector<InputEvent>& out) {
  if (frames_.empty()) return;
  for (auto& e : frames_.front()) out.push_back(std::move(e));
  frames_.pop_front();
}

namespace {

InputEvent Event(InputEvent::Type type, Vector2 position = {}, int button = 0, int id = 0,
                 KeyCode key = KeyCode::None) {
  InputEvent e;
  e.type = type;
  e.position = position;
  e.button = button;
  e.id = id;
  e.key = key;
  return e;
}

}  // namespace

using Type = InputEvent::Type;

void ScriptedInput::Press(Vector2 p, int button) { Frame(0).push_back(Event(Type::MouseDown, p, button)); }
void ScriptedInput::Move(Vector2 p) { Frame(0).push_back(Event(Type::MouseMove, p)); }
void ScriptedInput::Release(Vector2 p, int button) { Frame(0).push_back(Event(Type::MouseUp, p, button)); }

void ScriptedInput::Click(Vector2 p) {
  Press(p);
  Frame(1).push_back(Event(Type::MouseUp, p));
}

void ScriptedInput::Wheel(Vector2 notches) { Frame(0).push_back(Event(Type::Wheel, notches)); }
void ScriptedInput::TouchDown(int id, Vector2 p) { Frame(0).push_back(Event(Type::TouchDown, p, 0, id)); }
void ScriptedInput::TouchMove(int id, Vector2 p) { Frame(0).push_back(Event(Type::TouchMove, p, 0, id)); }
void ScriptedInput::TouchUp(int id, Vector2 p) { Frame(0).push_back(Event(Type::TouchUp, p, 0, id)); }
void ScriptedInput::KeyDown(KeyCode k) { Frame(0).push_back(Event(Type::KeyDown, {}, 0, 0, k)); }
void ScriptedInput::KeyUp(KeyCode k) { Frame(0).push_back(Event(Type::KeyUp, {}, 0, 0, k)); }

void ScriptedInput::Key(KeyCode k) {
  KeyDown(k);
  Frame(1).push_back(Event(Type::KeyUp, {}, 0, 0, k));
}

void ScriptedInput::TypeText(std::string text) {
  InputEvent e = Event(Type::Text);
  e.text = std::move(text);
  Frame(0).push_back(std::move(e));
}

void ScriptedInput::Quit() { Frame(0).push_back(Event(Type::Quit)); }

}  // namespace engine
