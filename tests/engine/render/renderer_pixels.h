// The bytes a software renderer's target holds, for comparing two drawings byte for byte,
// and the plain copy and fill the partial-redraw tests build their lists from.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/render/sdl_renderer.h"

namespace engine::testing {

inline std::vector<Uint8> RendererPixels(SdlRenderer& r) {
  SurfacePtr s = r.ReadPixels();
  if (!s) return {};
  const auto* p = static_cast<const Uint8*>(s->pixels);
  return std::vector<Uint8>(p, p + static_cast<std::size_t>(s->pitch) * static_cast<std::size_t>(s->h));
}

// A 1:1-sourced copy of the whole of `tex` over `dst`, appended to `list`.
inline DrawCommand& AddCopy(DrawList& list, const std::shared_ptr<Texture>& tex, FRectPx dst, Rgba8 color = {}) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::Texture;
  c.texture = tex.get();
  c.texture_id = tex->id();
  c.src = {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
  c.dst = dst;
  c.color = color;
  list.commands.push_back(c);
  list.textures.push_back(tex);
  return list.commands.back();
}

// A fill of `dst` in `color`, appended to `list`.
inline DrawCommand& AddFill(DrawList& list, FRectPx dst, Rgba8 color) {
  DrawCommand f;
  f.kind = DrawCommand::Kind::Fill;
  f.dst = dst;
  f.color = color;
  list.commands.push_back(f);
  return list.commands.back();
}

}  // namespace engine::testing
