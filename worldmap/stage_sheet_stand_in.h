#pragma once
// The stage sheet's stand-in until the real stage list lands: it shows one stage of the
// selected world with its stars, opens on the stage after the furthest cleared one (or the
// one after the stage just played, when the play scene asked for the next stage), and its
// play button spends a life and starts that stage.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class StageSheetStandIn final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(StageSheetStandIn)

  // Set by the scene.
  engine::Ref<engine::Text> titleText;
  std::vector<engine::Ref<engine::Image>> starImage;
  std::vector<engine::SpritePtr> starImageSprite;  // [0] not earned, [1] earned

  // Global number of the stage shown; the stage Play starts.
  int selectStageNum = 1;

  void OnEnable() override;
  // Shows world-relative stage stageNum of the selected world.
  void PrintDialog(int stageNum);
  void Play();
  void Close() { gameObject().SetActive(false); }

  void RemapReferences(const engine::CloneMap& map) override {
    map.Remap(titleText);
    for (auto& s : starImage) map.Remap(s);
  }
};
