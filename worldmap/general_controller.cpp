#include "worldmap/general_controller.h"

#include "engine/core/log.h"
#include "foundation/save_data.h"
#include "puzzle/cycle_reward.h"
#include "puzzle/game_controller.h"
#include "worldmap/server_save.h"

void GeneralController::GetGeneral() {
  Ovrix::General general;
  general.GetGeneralList(&GeneralController::OnGeneral);
}

void GeneralController::OnGeneral(std::optional<Ovrix::GeneralJson> reply) {
  // First of all, so that start-up goes on whatever the reply holds.
  GeneralChecked = true;
  if (!reply) {
    engine::LogWarning("<color=yellow>【サーバーチェック】失敗2 </color>");
    return;
  }
  if (!reply->generalList || reply->generalList->empty()) {
    engine::LogWarning("<color=yellow>【サーバーチェック】失敗1 EMPTY</color>");
    return;
  }
  for (const Ovrix::GeneralDto& row : *reply->generalList) {
    if (!ApplySetting(row)) return;
  }
  engine::LogInfo("【サーバーチェック】成功");
}

bool GeneralController::ApplySetting(const Ovrix::GeneralDto& row) {
  switch (row.id) {
    case 4:
      // The exit dialog's extra link button; kept in the store for later runs.
      ServerSave::ServerUrlButtonUse2(row.int1);
      ServerSave::ServerButtonTitleString2(row.string1);
      ServerSave::ServerButtonUrlString2(row.string2);
      ServerSave::ServerButtonTitleStringEN2(row.string3);
      return true;
    case 5: {
      // Plant growth and the cycle rewards' weights. A list that does not read as seven
      // integers keeps the weights in use rather than drawing from a half-read table.
      CycleReward::Weights w{};
      if (CycleReward::ParseWeights(row.string2, w)) {
        GameController::SetRewardWeights(w);
      } else {
        engine::LogError("GeneralController: cycle reward weights \"" + row.string2 +
                         "\" are not seven integers; the weights in use are kept");
      }
      SaveData::PlantMaxPoint(row.int2);
      return true;
    }
    case 1:  // update prompt
    case 2:  // rate dialog
    case 3:  // second rate dialog
    case 6:  // recovery times
    case 7:  // tutorial arrows
    case 8:  // boost retry
      // Taken up by the features they tune as those land; until then the row is read
      // and left alone.
      return true;
    default:
      return true;  // rows of other ids are not ours
  }
}
