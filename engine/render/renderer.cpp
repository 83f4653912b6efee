/*
 * Backend-neutral helpers: unique texture ids, rectangle overlap, surface release and a default
 * texture that carries only its size.
 */
#include "engine/render/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>

namespace engine {

namespace {
// Starts at 1, since a texture_id of 0 marks a fill.
std::atomic<std::uint64_t> g_next_texture_id{1};
}

Texture::Texture(int w, int h) : width_(w), height_(h), id_(g_next_texture_id++) {}

IRectPx IRectPx::Intersect(const IRectPx& o) const {
  int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
  // Disjoint spans clamp to zero: 0..10 against 20..30 gives x0 20, x1 10, width 0.
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void SurfaceDeleter::operator()(SDL_Surface* s) const {
  if (s != nullptr) SDL_FreeSurface(s);
}

std::shared_ptr<Texture> Renderer::CreateSizedTexture(int w, int h) {
  return std::make_shared<Texture>(w, h);
}

}  // namespace engine
