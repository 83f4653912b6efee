#include "worldmap/stage_sheet_stand_in.h"

#include <string>

#include "engine/core/log.h"
#include "foundation/save_data.h"
#include "foundation/scene_change.h"
#include "foundation/scene_name.h"
#include "foundation/sound_manager.h"
#include "foundation/sound_name.h"
#include "puzzle/game_controller.h"
#include "stagedata/stage_select_data.h"
#include "worldmap/life_manager.h"
#include "worldmap/stage_select_manager.h"

void StageSheetStandIn::OnEnable() {
  const int world = SaveData::SelectWorld();
  int sub = SaveData::NowStageLoad(world);
  if (StageSelectManager::NextFlg) {
    StageSelectManager::NextFlg = false;
    sub = StageSelectManager::SubNumber();
  }
  StageSelectData data;
  const auto& counts = data.OrderIdMaxArrey();
  const int max = world >= 0 && world < static_cast<int>(counts.size()) ? counts[static_cast<size_t>(world)] : 0;
  PrintDialog(sub + 1 <= max ? sub + 1 : sub);
}

void StageSheetStandIn::PrintDialog(int stageNum) {
  selectStageNum = stageNum + StageSelectData().TotleOrderIdMax(SaveData::SelectWorld());
  if (engine::Text* t = titleText.get()) t->text("关卡" + std::to_string(selectStageNum));
  const int stars = SaveData::StarLoad(selectStageNum);
  for (size_t i = 0; i < starImage.size(); ++i) {
    engine::Image* img = starImage[i].get();
    if (img == nullptr || starImageSprite.size() < 2) continue;
    img->sprite(starImageSprite[static_cast<int>(i) < stars ? 1 : 0]);
  }
}

void StageSheetStandIn::Play() {
  if (!LifeManager::IsLifeHave() || !LifeManager::LifeUse()) {
    engine::LogWarning("StageSheetStandIn: no life left; the stage does not start");
    return;
  }
  SoundManager::PlaySe(SoundName::Se::SE_LifeUse);
  GameController::StageNumber = selectStageNum;
  GameController::CycleMode = false;
  engine::LogInfo("Stage Number : " + std::to_string(selectStageNum));
  SceneChange::FadeInOut(ToString(SceneName::Game));
}
