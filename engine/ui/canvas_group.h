#pragma once
// Fades, locks or lets clicks through a whole subtree; nested groups multiply.

#include "engine/core/component.h"

namespace engine {

class CanvasGroup final : public Component {
 public:
  ENGINE_CLONEABLE(CanvasGroup)
  float alpha() const { return alpha_; }
  void alpha(float a) { alpha_ = a < 0 ? 0 : a > 1 ? 1 : a; }
  bool interactable() const { return interactable_; }
  void interactable(bool v) { interactable_ = v; }
  bool blocksRaycasts() const { return blocks_raycasts_; }
  void blocksRaycasts(bool v) { blocks_raycasts_ = v; }

 private:
  float alpha_ = 1;
  bool interactable_ = true;
  bool blocks_raycasts_ = true;
};

}  // namespace engine
