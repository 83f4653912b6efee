#pragma once
// A button inside a scrolling area: it clicks only when the pointer is released less than
// `rangeSize` pixels from where it was pressed, so a drag of the list never clicks.

#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/button.h"

class ButtonRectSet final : public engine::Button {
 public:
  ENGINE_CLONEABLE(ButtonRectSet)

  std::vector<std::function<void()>> onLongPress;
  engine::Vector3 mousePos;
  bool isPressing = false;
  float rangeSize = 40;
  engine::PointerEventData ed;

  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnPointerClick(engine::PointerEventData& e) override;
  void Update() override;
};
