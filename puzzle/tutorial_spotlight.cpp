#include "puzzle/tutorial_spotlight.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

void TutorialSpotlight::OnEnable() {
  engine::GameObject* s = spot.get();
  if (s == nullptr) return;
  if (auto* rt = s->GetComponent<engine::RectTransform>()) {
    rt->anchoredPosition(at);
    s->transform().localScale({scale, scale, 1});
  }
  s->SetActive(true);
}

void TutorialSpotlight::OnDisable() {
  if (engine::GameObject* s = spot.get()) s->SetActive(false);
}
