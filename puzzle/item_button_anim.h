#pragma once
// The beat of a selected item button: while playing, the button swells and shrinks a little;
// stopping puts it back to its own size.

#include "engine/core/component.h"

class ItemButtonAnim final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(ItemButtonAnim)

  bool playing = false;
  float time = 0;
  // The button's own size, which the beat swells from and stopping returns to.
  float size = 1;

  void Play();
  void Stop();
  void Update() override;
};
