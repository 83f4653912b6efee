#pragma once
// The title's way forward: its control calls OpenStageSelect to go to the world map.

#include "engine/core/component.h"

class GotoStageSelect final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(GotoStageSelect)

  void OpenStageSelect();
};
