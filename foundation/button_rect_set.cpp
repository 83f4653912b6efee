#include "foundation/button_rect_set.h"

#include "engine/input/input.h"

void ButtonRectSet::OnPointerDown(engine::PointerEventData& e) {
  Selectable::OnPointerDown(e);
  isPressing = true;
  mousePos = engine::Input::mousePosition();
  ed = e;
}

// The press look is let go; the click itself waits for the distance check in Update.
void ButtonRectSet::OnPointerUp(engine::PointerEventData& e) { Selectable::OnPointerUp(e); }

void ButtonRectSet::OnPointerClick(engine::PointerEventData&) {}

void ButtonRectSet::Update() {
  if (!engine::Input::GetMouseButtonUp(0)) return;
  if (isPressing && engine::Vector3::Distance(mousePos, engine::Input::mousePosition()) < rangeSize) {
    Press();
  }
  isPressing = false;
}
