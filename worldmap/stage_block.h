#pragma once
// One block of the world map: the stages it stands for, a ground picture whose level
// follows the stars earned on them, its raise, and at most one decoration.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "stagedata/block_data.h"
#include "worldmap/deco_anim_manager.h"

class StageBlock final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(StageBlock)

  static constexpr int pattern = 4;  // ground pictures per ground kind

  // Set by the scene.
  std::vector<engine::SpritePtr> spritesData;
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  std::vector<engine::Ref<engine::GameObject>> decorationData;
  // The stage number written on the block's face; none leaves the face bare.
  engine::Ref<engine::TextMesh> numberText;

  BlockData data{{0}, 1, 0, 0, 1};
  engine::Ref<DecoAnimManager> decorationClone;
  float startHeight = 0;
  std::vector<int> deco_release;
  int totleMax = 0;

  const BlockData& Data() const { return data; }
  DecoAnimManager* DecorationClone() const { return decorationClone.get(); }

  void SetInfo(BlockData blockData);
  void NowLevelBlock();
  void PreLevelBlock();
  void DecorationActive(bool active);
  void SelectDecorationActive(bool active, int decotype);
  void EditBlockData(int blockType, int decoType);
  float GetSubHieght() const;
  void DebugStarAdd() { NowLevelBlock(); }

  // The ground level (0..3) a star average gives: its floor, at least 0, at most 3.
  static int Level(double average);

  void RemapReferences(const engine::CloneMap& map) override {
    map.Remap(spriteRenderer);
    map.Remap(decorationClone);
    map.Remap(numberText);
    for (auto& d : decorationData) map.Remap(d);
  }

 private:
  void ShowLevel(int level);
};
