#pragma once
// Base of the interactive widgets: the interactable switch and the press look (a colour
// tint on the target graphic, or a slight shrink of the whole widget).

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

#include <cstdint>
#include <vector>

namespace engine {

class CanvasGroup;

enum class SelectableTransition { None, ColorTint, Scale };

struct ColorBlock {
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
 public:
  Selectable() = default;
  Selectable(const Selectable& o);

  bool interactable() const { return interactable_; }
  void interactable(bool v) { interactable_ = v; ApplyLook(); }
  // Interactable here and not locked by a canvas group above.
  bool IsInteractable() const;
  bool IsPressed() const { return pressed_; }

  Graphic* targetGraphic() const { return target_graphic_.get(); }
  void targetGraphic(Graphic* g) { target_graphic_ = g; }
  SelectableTransition transition() const { return transition_; }
  void transition(SelectableTransition t) { transition_ = t; }
  ColorBlock colors;
  float pressedScale = 0.92f;

  // The extra scale the canvas applies while pressed (1 otherwise).
  float visualScale() const;

  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override { ApplyLook(); }
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  virtual void OnSelect() {}
  virtual void OnDeselect() {}

 protected:
  void ApplyLook();

 private:
  bool interactable_ = true;
  bool pressed_ = false;
  Ref<Graphic> target_graphic_;
  SelectableTransition transition_ = SelectableTransition::ColorTint;
  // The objects from this one up to the root as last seen, each with its canvas group: the
  // look asks every frame, and a component search up the whole tree each time was most of
  // a still title's cost. Found again when the tree above or its components change.
  struct Above {
    std::uint64_t object;    // instance id
    std::uint64_t version;   // components' version
    const CanvasGroup* group;
  };
  mutable std::vector<Above> above_;
};

}  // namespace engine
