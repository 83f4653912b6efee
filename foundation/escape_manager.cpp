#include "foundation/escape_manager.h"

#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/input/input.h"

engine::Ref<EscapeManager> EscapeManager::instance;

void EscapeManager::Awake() { instance = this; }

void EscapeManager::Update() {
  if (!engine::Input::GetKeyDown(engine::KeyCode::Escape) || escapeAction.empty()) return;
  // A handler may add handlers; those wait for the next back key.
  const std::vector<std::function<void()>> handlers = escapeAction;
  for (const auto& h : handlers) {
    if (!h) continue;
    try {
      h();
    } catch (const std::exception& e) {
      engine::LogError(std::string("EscapeManager: a back-key handler failed: ") + e.what());
    }
  }
}
