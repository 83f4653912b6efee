#include "engine/render/null_renderer.h"

#include <SDL.h>

namespace engine {

std::shared_ptr<Texture> NullRenderer::CreateTexture(SDL_Surface* surface) {
  if (surface == nullptr) return nullptr;
  return CreateSizedTexture(surface->w, surface->h);
}

void NullRenderer::Submit(const DrawList& list) {
  last_ = list;
  ++frames_;
}

}  // namespace engine
