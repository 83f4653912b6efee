#pragma once
// The world editor's handle on one block: the values edited by hand, copied into the block
// every frame, with the block's picture dimmed while its first stage differs from the one
// it had when editing began.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/sprite_renderer.h"
#include "worldmap/stage_block.h"

class StageBlockEdit final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(StageBlockEdit)

  // Set by the scene.
  std::vector<int> order_id;
  int blockType = 1;
  int decoType = 1;
  bool decoActive = false;
  std::vector<int> deco_release;
  engine::Ref<engine::SpriteRenderer> sprite;
  engine::Ref<StageBlock> stageBlock;

  int start_order = 0;

  void Start() override;
  void Update() override;

  void RemapReferences(const engine::CloneMap& map) override {
    map.Remap(sprite);
    map.Remap(stageBlock);
  }
};
