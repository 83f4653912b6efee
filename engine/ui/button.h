#pragma once
// A button: a click (press and release on it, without dragging away) runs every handler of
// onClick in order, while it is interactable.

#include <functional>
#include <vector>

#include "engine/ui/selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
 public:
  ENGINE_CLONEABLE(Button)
  Button() = default;
  Button(const Button& o) : Selectable(o), IPointerClickHandler(), onClick(o.onClick) {}

  std::vector<std::function<void()>> onClick;

  void OnPointerClick(PointerEventData& e) override;
  // Runs the click handlers when the button is active and interactable.
  void Press();
};

}  // namespace engine
