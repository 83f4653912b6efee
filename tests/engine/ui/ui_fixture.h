/*
 * Gives the UI tests a running engine whose clicks and keys come from a script, and helpers that
 * compare drawn pixels. Tests create objects under a UiApp, queue input, step the runner, then
 * read lists, hits or widget state.
 */
#pragma once
// A headless app with the input, UI and render systems; the renderer is the null one
// (720x1280, screen pixels = canvas units) unless a test gives another.

#include <SDL.h>

#include <memory>

#include "engine/input/input.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/testing/runner.h"
#include "engine/ui/event_system.h"

namespace uitest {

struct UiApp {
  // The accessors below look these systems up by type and dereference the result, so each must be
  // added here.
  explicit UiApp(std::unique_ptr<engine::Renderer> renderer = nullptr) {
    if (!renderer) renderer = std::make_unique<engine::NullRenderer>(engine::PixelSize{720, 1280});
    run.app().AddSystem(std::make_unique<engine::InputSystem>(std::make_unique<engine::ScriptedInput>()));
    run.app().AddSystem(std::make_unique<engine::UiSystem>());
    run.app().AddSystem(std::make_unique<engine::RenderSystem>(std::move(renderer)));
  }
  engine::ScriptedInput& input() { return *run.app().GetSystem<engine::InputSystem>()->scripted(); }
  engine::RenderSystem& render() { return *run.app().GetSystem<engine::RenderSystem>(); }
  engine::UiSystem& ui() { return *run.app().GetSystem<engine::UiSystem>(); }
  engine::testing::Runner run;
};

struct Rgb {
  int r, g, b;
};

// Needs a 4-byte pixel with red in bits 16 to 23: 0x00FF8000 gives {255, 128, 0}. Rows are found
// by pitch, in bytes, as they may be padded.
inline Rgb PixelAt(SDL_Surface* s, int x, int y) {
  auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
  std::uint32_t p = reinterpret_cast<std::uint32_t*>(row)[x];
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
          static_cast<int>(p & 0xFF)};
}

// Channels are judged one by one, limit included: tolerance 2 takes 100 against 102, not 103.
inline bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

}  // namespace uitest
