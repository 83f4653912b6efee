#pragma once
// A press-and-hold control: events for the press and the release, a repeating event every
// `longPressIntervalSeconds` while the press lasts (the first one interval after the
// press), and an event in every frame while it is not pressed. The object needs a raycast
// target (an image) to receive the pointer.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/event_system.h"

class ButtonPointerDown final : public engine::Behaviour,
                                public engine::IPointerDownHandler,
                                public engine::IPointerUpHandler {
 public:
  ENGINE_TYPE_NAME(ButtonPointerDown)

  ButtonPointerDown() = default;
  ButtonPointerDown(const ButtonPointerDown& o)
      : engine::Behaviour(o),
        OnPointerDownEvent(o.OnPointerDownEvent),
        OnPointerDownUpdateEvent(o.OnPointerDownUpdateEvent),
        OnPointerUpEvent(o.OnPointerUpEvent),
        OnPointerUpUpdateEvent(o.OnPointerUpUpdateEvent),
        longPressIntervalSeconds(o.longPressIntervalSeconds) {}
  std::unique_ptr<engine::Component> CloneComponent() const override {
    return std::make_unique<ButtonPointerDown>(*this);
  }

  std::vector<std::function<void()>> OnPointerDownEvent;
  std::vector<std::function<void()>> OnPointerDownUpdateEvent;
  std::vector<std::function<void()>> OnPointerUpEvent;
  std::vector<std::function<void()>> OnPointerUpUpdateEvent;
  float longPressIntervalSeconds = 0.1f;

  float pressingSeconds = 0;
  bool isPressing = false;

  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void Update() override;
};
