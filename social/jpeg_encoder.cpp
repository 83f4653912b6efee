#include "social/jpeg_encoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <string>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"

namespace Ovrix::Twitter {
namespace {

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Owned = std::unique_ptr<SDL_Surface, SurfaceFree>;

}  // namespace

std::optional<engine::Bytes> JpegEncoder::Encode(SDL_Surface* surface, int quality, int maxWidth) {
  if (surface == nullptr || surface->w <= 0 || surface->h <= 0) {
    engine::LogError("JpegEncoder: there is no picture to encode");
    return std::nullopt;
  }
  int w = surface->w;
  int h = surface->h;
  if (maxWidth > 0 && w > maxWidth) {
    h = std::max(1, h * maxWidth / w);
    w = maxWidth;
  }
  Owned scaled(SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24));
  if (!scaled || SDL_BlitScaled(surface, nullptr, scaled.get(), nullptr) != 0) {
    engine::LogError(std::string("JpegEncoder: the picture could not be scaled: ") + SDL_GetError());
    return std::nullopt;
  }
  // A JPEG file is never larger than the raw pixels plus its headers.
  engine::Bytes buffer(static_cast<std::size_t>(w) * h * 3 + 65536);
  SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
  if (rw == nullptr) {
    engine::LogError(std::string("JpegEncoder: ") + SDL_GetError());
    return std::nullopt;
  }
  int failed = IMG_SaveJPG_RW(scaled.get(), rw, 0, quality);
  Sint64 size = SDL_RWtell(rw);
  SDL_RWclose(rw);
  if (failed != 0 || size <= 0) {
    engine::LogError(std::string("JpegEncoder: the picture could not be encoded: ") + IMG_GetError());
    return std::nullopt;
  }
  buffer.resize(static_cast<std::size_t>(size));
  return buffer;
}

std::optional<engine::Bytes> JpegEncoder::Screenshot(int quality, int maxWidth) {
  engine::App* app = engine::App::TryCurrent();
  auto* render = app != nullptr ? app->GetSystem<engine::RenderSystem>() : nullptr;
  if (render == nullptr) {
    engine::LogError("JpegEncoder: no drawing backend, so there is no screen to take");
    return std::nullopt;
  }
  engine::SurfacePtr shot = render->Capture();
  if (!shot) {
    engine::LogError("JpegEncoder: the screen could not be read");
    return std::nullopt;
  }
  return Encode(shot.get(), quality, maxWidth);
}

}  // namespace Ovrix::Twitter
