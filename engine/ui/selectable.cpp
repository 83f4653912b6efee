#include "engine/ui/selectable.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace engine {

Selectable::Selectable(const Selectable& o)
    : Behaviour(o),
     
      IPointerDownHandler(),
      IPointerUpHandler(),
      colors(o.colors),
      pressedScale(o.pressedScale),
      interactable_(o.interactable_),
      target_graphic_(o.target_graphic_),
      transition_(o.transition_) {}

void Selectable::Awake() {
  if (target_graphic_.get() == nullptr) target_graphic_ = GetComponent<Graphic>();
  ApplyLook();
}

bool Selectable::IsInteractable() const {
  if (!interactable_) return false;
  std::size_t depth = 0;
  bool same = true;
  for (const Transform* t = &transform(); t != nullptr && same; t = t->parent(), ++depth) {
    const GameObject& go = t->gameObject();
    same = depth < above_.size() && above_[depth].object == go.GetInstanceID() &&
           above_[depth].version == go.componentsVersion();
  }
  if (!same || depth != above_.size()) {
    above_.clear();
    for (const Transform* t = &transform(); t != nullptr; t = t->parent()) {
      const GameObject& go = t->gameObject();
      above_.push_back({go.GetInstanceID(), go.componentsVersion(), go.GetComponent<CanvasGroup>()});
    }
  }
  for (const Above& a : above_) {
    if (a.group != nullptr && !a.group->interactable()) return false;
  }
  return true;
}

float Selectable::visualScale() const {
  return transition_ == SelectableTransition::Scale && pressed_ && IsInteractable() ? pressedScale : 1.0f;
}

void Selectable::OnDisable() {
  pressed_ = false;
  ApplyLook();
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  ApplyLook();
}

void Selectable::OnPointerUp(PointerEventData&) {
  pressed_ = false;
  ApplyLook();
}

void Selectable::ApplyLook() {
  Graphic* g = target_graphic_.get();
  if (g == nullptr) return;
  if (transition_ != SelectableTransition::ColorTint) {
    g->tint(Color::white());
    return;
  }
  if (!IsInteractable()) {
    g->tint(colors.disabledColor);
  } else if (pressed_) {
    g->tint(colors.pressedColor);
  } else {
    g->tint(colors.normalColor);
  }
}

}  // namespace engine
