#pragma once
// Whether a window should get SDL's accelerated renderer. Without a GPU the only GL on offer
// is a software rasteriser (Mesa's llvmpipe, softpipe, swrast), which costs about 85 MB and a
// few dozen threads to draw what SDL's own software renderer draws alike; so the accelerated
// renderer is used only when GL runs on real hardware.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// True for the renderer strings of GL implementations that rasterise on the CPU.
bool IsSoftwareGlRenderer(std::string_view gl_renderer);

// The GL renderer string a fresh process would get, asked in a short-lived child process so
// that the driver never loads into this one; none when no GL context could be made (or the
// child gave no answer within `timeout_ms`). Must be called before SDL's video subsystem is
// started in this process and while it runs a single thread (it forks).
std::optional<std::string> ProbeGlRenderer(int timeout_ms = 3000);

// The decision for a window: false without a GPU device node (no probe then), false when the
// probe finds no GL or a software one, true otherwise. An explicit SDL_RENDER_DRIVER in the
// environment is left to SDL (true).
bool UseAcceleratedRenderer();

}  // namespace engine
