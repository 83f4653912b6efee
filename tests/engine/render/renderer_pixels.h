// The bytes a software renderer's target holds, for comparing two drawings byte for byte.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <vector>

#include "engine/render/sdl_renderer.h"

namespace engine::testing {

inline std::vector<Uint8> RendererPixels(SdlRenderer& r) {
  SurfacePtr s = r.ReadPixels();
  if (!s) return {};
  const auto* p = static_cast<const Uint8*>(s->pixels);
  return std::vector<Uint8>(p, p + static_cast<std::size_t>(s->pitch) * static_cast<std::size_t>(s->h));
}

}  // namespace engine::testing
