#pragma once
// The stage sheet at the bottom of the world map: one stage of the selected world (its
// number, mission, stars and best score) with the play button that spends a life, and a
// pull-up list of the world's reachable stages. Every activation of its object opens it
// afresh: closed, showing the stage to play next, the rows rebuilt one per frame.

#include <array>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "worldmap/normal_stage_item.h"

class NormalStageDialog final : public engine::Behaviour {
 public:
  ENGINE_CLONEABLE(NormalStageDialog)

  // Set by the scene.
  engine::Ref<engine::Text> titleText;
  engine::Ref<engine::Image> missionIcon;
  std::vector<engine::SpritePtr> missionIconSprite;  // by mission kind 0..3
  engine::Ref<engine::Text> missionText;
  std::vector<engine::Ref<engine::Image>> starImage;
  std::vector<engine::SpritePtr> starImageSprite;  // [0] not earned, [1] earned
  engine::Ref<NormalStageItem> normalStageItemOrigin;
  engine::Ref<engine::Transform> normalStageItemParent;
  engine::Ref<engine::RectTransform> normalStageItemParentRect;
  engine::Ref<engine::Transform> bottomBarIcon;
  engine::Ref<engine::GameObject> bottomBarButton;
  std::vector<engine::Ref<engine::GameObject>> downObj;
  float openDialogTargetY = 120;
  float startDialogTargetY = 0;
  float openTargetY = -420;
  float startTargetY = -133;
  bool IsOpen = false;
  float openTime = 0.1f;
  engine::Ref<engine::Mask> stageListMask;
  engine::Ref<engine::GameObject> lifeNotHaveDialog;
  // The best score of the shown stage; not every sheet has one.
  engine::Ref<engine::Text> bestScoreText;

  // Mission kind of the shown stage: 0 colour target, 1 rotating centre, 2 drop target,
  // 3 growth target.
  int missionType = 0;
  std::array<std::string, 4> missionTextData{"获得魔导书吧", "释放南瓜吧", "得到喵星人吧", "消灭鬼吧"};
  std::array<std::string, 4> missionTextDataEn{"Let's get a magical book", "Let's open pumpkin",
                                               "Let's get Nyan Drake", "Let's get rid of ghosts"};
  std::vector<engine::Ref<NormalStageItem>> itemList;
  float nowTime = 0;
  int openVec = -1;
  // Global number of the stage on the sheet: the one Play starts.
  int selectStageNum = 1;
  bool buttonDownFlg = false;
  engine::Vector3 downPos{0, 0, 0};

  void OnEnable() override;
  void Update() override;

  // stageNum is world-relative.
  void PrintDialog(int stageNum);
  engine::Routine GenerateItem();
  void BubbleTypeSet(const std::string& t);
  // Bound to the pull-up bar.
  void Open();
  void ButtonDown(int num);
  void ButtonUpChack();
  void ResetSelectActive();
  // Bound to the list's scrolling.
  void ItemActiveCheck();
  // Bound to the play button.
  void Play();
  void MoveDialog();

  // Rows the list reaches in a world whose furthest cleared stage is `cleared` of `count`:
  // the stage after it, capped by the world's count.
  static int ReachableRows(int cleared, int count) { return cleared + 1 <= count ? cleared + 1 : cleared; }

  void RemapReferences(const engine::CloneMap& map) override;

 private:
  static int WorldStageCount(int world);
  // The world-relative number of the row under a pending press.
  int pressedNum = 0;
  // A paid play waits for its scene change; a second press pays nothing more.
  bool playStarted = false;
  float lastScroll = 0;
};

// The sheet's object tree under `canvas` (the map's root canvas), hidden: the card with
// its pull-up tab, the stage panel, the play button with its life cost, the list with its
// row template, and the life-shortage dialog above it all.
NormalStageDialog* BuildNormalStageDialog(engine::Transform& canvas);
