#pragma once
// Where a window's input arrives, for a loop that waits on it rather than waking every
// frame. Kept apart from the renderer: the window system's headers define names (None,
// Status, Bool...) that would clash with ours.

struct SDL_Window;

namespace engine {

struct WindowInput {
  int fd = -1;  // readable when the window system has sent something; -1 when unknown
  void* display = nullptr;  // X11's Display
};

// The window system's connection of `window`: X11 only (elsewhere fd stays -1).
WindowInput WindowInputOf(SDL_Window* window);
// True when events have arrived that the loop has not taken yet: in SDL's queue, or read
// from the connection into the window system's own queue (which the fd no longer shows).
bool InputQueued(const WindowInput& input);

}  // namespace engine
