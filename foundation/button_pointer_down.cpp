#include "foundation/button_pointer_down.h"

#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace {

// Handlers are bound in the scene; one that fails is logged and the others still run.
void Raise(const std::vector<std::function<void()>>& event, const char* name) {
  const std::vector<std::function<void()>> handlers = event;  // a handler may change the list
  for (const auto& h : handlers) {
    if (!h) continue;
    try {
      h();
    } catch (const std::exception& e) {
      engine::LogError(std::string("ButtonPointerDown: a handler of ") + name + " failed: " + e.what());
    }
  }
}

}  // namespace

void ButtonPointerDown::OnPointerDown(engine::PointerEventData&) {
  pressingSeconds = 0;
  isPressing = true;
  Raise(OnPointerDownEvent, "OnPointerDownEvent");
}

void ButtonPointerDown::OnPointerUp(engine::PointerEventData&) {
  pressingSeconds = 0;
  isPressing = false;
  Raise(OnPointerUpEvent, "OnPointerUpEvent");
}

void ButtonPointerDown::Update() {
  if (!isPressing) {
    Raise(OnPointerUpUpdateEvent, "OnPointerUpUpdateEvent");
    return;
  }
  pressingSeconds += engine::Time::deltaTime();
  if (pressingSeconds >= longPressIntervalSeconds) {
    pressingSeconds = 0;
    Raise(OnPointerDownUpdateEvent, "OnPointerDownUpdateEvent");
  }
}
