#include "engine/ui/button.h"

#include "engine/core/log.h"

namespace engine {

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  // Copy: a handler may change the list (or destroy the button).
  auto handlers = onClick;
  for (auto& h : handlers) {
    if (!h) continue;
    try {
      h();
    } catch (const std::exception& e) {
      LogError(std::string("Button \"") + gameObject().name() + "\" click handler failed: " + e.what());
    } catch (...) {
      LogError(std::string("Button \"") + gameObject().name() + "\" click handler failed with an unknown exception");
    }
  }
}

}  // namespace engine
