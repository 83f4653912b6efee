/*
 * Answers size queries by asking the current render system again on every call, so no size is kept
 * here.
 */
#include "engine/render/screen.h"

#include "engine/render/render_system.h"

namespace engine {

Letterbox Screen::letterbox() {
  RenderSystem* rs = RenderSystem::Current();
  return rs != nullptr ? rs->letterbox() : Letterbox::Fit({720, 1280});
}

int Screen::width() { return letterbox().output.width; }
int Screen::height() { return letterbox().output.height; }

}  // namespace engine
