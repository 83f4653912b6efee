#pragma once
// One row of the stage sheet's list: the stage's global number, its stars, and the
// selected look.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

class NormalStageDialog;

class NormalStageItem final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(NormalStageItem)

  // The row's world-relative stage number.
  int num = 0;

  // Set by the scene (on the template; its copies keep them).
  engine::Ref<NormalStageDialog> nsg;
  engine::Ref<engine::Text> numText;
  engine::Ref<engine::Image> starImage;
  std::vector<engine::SpritePtr> starSprite;  // by stars earned, 0..3
  engine::Ref<engine::Image> backImage;
  std::vector<engine::SpritePtr> backSprite;  // [0] selected, [1] not selected
  engine::Ref<engine::GameObject> selectFrameObj;
  engine::Ref<engine::GameObject> activeObj;
  engine::Ref<engine::RectTransform> myRectTransform;

  engine::RectTransform* MyRectTransform() const { return myRectTransform.get(); }

  void SetInfo(int stageNum);
  // The immediate route: shows this row's stage on the sheet and highlights the row.
  void PrintDialog();
  // The press-and-release route: hands the press to the sheet, which tells a tap from a
  // scroll.
  void Pressing();
  void SelectActive(bool active);
  void SetActiveObj(bool active);

  void RemapReferences(const engine::CloneMap& map) override;
};
