/*
 * Finds the X11 connection behind an SDL window and tells whether events are already queued, so
 * that a loop does not sleep on the fd while input waits in memory.
 */
#include "engine/render/window_input.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace engine {

WindowInput WindowInputOf(SDL_Window* window) {
  WindowInput input;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo wm;
  // SDL_GetWindowWMInfo needs the version filled in beforehand and fails without it.
  SDL_VERSION(&wm.version);
  if (window != nullptr && SDL_GetWindowWMInfo(window, &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11 &&
      wm.info.x11.display != nullptr) {
    input.display = wm.info.x11.display;
    input.fd = ConnectionNumber(wm.info.x11.display);
  }
#else
  (void)window;
#endif
  return input;
}

bool InputQueued(const WindowInput& input) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (input.display != nullptr && QLength(static_cast<Display*>(input.display)) > 0) return true;
#endif
  return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
}

}  // namespace engine
