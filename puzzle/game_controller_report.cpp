// The play report sent once per finished play, and the ways out of the play scene: on to
// the next stage's sheet, back to the world map, or a paid retry that reloads the scene.

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/store/key_value_store.h"
#include "foundation/android_agent.h"
#include "foundation/life_stock.h"
#include "foundation/next_stage_request.h"
#include "foundation/save_data.h"
#include "foundation/scene_change.h"
#include "foundation/scene_name.h"
#include "foundation/sound_manager.h"
#include "foundation/ticket_stock.h"
#include "puzzle/game_controller.h"
#include "server/cycle_history.h"
#include "server/game_history.h"
#include "stagedata/stage_data.h"

namespace {

void HideBanner() {
  if (AndroidAgent* agent = AndroidAgent::instance.get()) agent->hideBanner();
}

}  // namespace

void GameController::SendServer(int miss) {
  int star = 0;
  if (miss != 1) {
    star = StarCount();
    if (SaveData::StarLoad(StageNumber) < star) SaveData::StarRecord(StageNumber, star);
  }
  // Everything the clear or failure wrote before goes to disk with this.
  if (!engine::Prefs::Save()) engine::LogError("GameController: the save could not be written after the play");

  if (CycleMode) {
    Ovrix::CycleHistory::InsertGameCycle(score, sendShootCount, continueCount + plusBallCount, itemGet[0], itemGet[2],
                                         itemGet[1], itemGet[3], itemGet[4], itemGet[5], itemGet[6]);
    return;
  }
  Ovrix::GameHistory::InsertGameNormal(StageNumber, miss == 1 ? 1 : 0, score, miss == 1 ? 0 : star, sendShootCount,
                                       StageData::DeathMoves, static_cast<int>(std::floor(playTime)), continueCount,
                                       plusBallCount, sendPenetrate, sendAlmighty, sendColorChange, 0, "");
}

void GameController::NextButton() {
  if (SceneChangeFlg) return;
  HideBanner();
  engine::LogInfo("继续开始");
  SceneChangeFlg = true;
  engine::Time::timeScale(1);
  RequestNextStageSheet();
  SoundManager::StopSe();
  SceneChange::FadeInOut(ToString(SceneName::StageSelect));
}

void GameController::StageButton() {
  if (SceneChangeFlg) return;
  HideBanner();
  LeaveCycleWithRewards();
  SceneChangeFlg = true;
  engine::Time::timeScale(1);
  SoundManager::StopSe();
  SceneChange::FadeInOut(ToString(SceneName::StageSelect));
}

void GameController::RetryButton() {
  if (SceneChangeFlg) return;
  HideBanner();
  retryFlg = true;
  // A spend that cannot be paid starts no game.
  if (!LifeStock::IsLifeHave() || !LifeStock::LifeUse()) {
    boostCheck = false;
    Show(noLifeDialog, true);
    return;
  }
  SoundManager::PlaySe(SoundName::Se::SE_LifeUse);
  engine::LogInfo("Change");
  SceneChangeFlg = true;
  engine::Time::timeScale(1);
  gameStartFlg = true;
  gameStartTimer = 1;
  sendRetry = 1;
  if (!EndFlg) {
    Show(illustHeartAnimUsePause, true);
  } else if (resultClear) {
    gameStartTimer = 0;
  } else {
    Show(illustHeartAnimUse, true);
  }
}

void GameController::CycleRetryButton() {
  if (SceneChangeFlg) return;
  HideBanner();
  retryFlg = true;
  const bool ticket = CyclePaymentFlags::useTicket;
  if (!CyclePaymentFlags::Pay()) {
    // The cost was decided before the stocks last changed (or nothing pays): decide again
    // for the next press, and start no game.
    if (ticket || !CyclePaymentFlags::notTicketLife) CyclePaymentFlags::Decide();
    boostCheck = false;
    Show(noTicketDialog, true);
    return;
  }
  LeaveCycleWithRewards();
  SoundManager::PlaySe(SoundName::Se::SE_TicketUse);
  engine::LogInfo("Change");
  SceneChangeFlg = true;
  engine::Time::timeScale(1);
  gameStartFlg = true;
  gameStartTimer = 1;
  sendRetry = 1;
  if (!EndFlg) {
    Show(ticket ? illustTicketAnimUsePause : illustHeartAnimUsePause, true);
  } else {
    Show(ticket ? illustTicketAnimUse : illustHeartAnimUse, true);
  }
}

void GameController::LeaveCycleWithRewards() {
  if (!CycleMode || cycleRewardsCredited) return;
  CreditCycleRewards();
  if (!engine::Prefs::Save()) engine::LogError("GameController: the save could not be written on leaving the cycle play");
}

void GameController::CycleRetrySubButton() { CycleRetryButton(); }

void GameController::SceneChangeCheck() {
  gameStartTimer -= engine::Time::deltaTime();
  if (gameStartTimer < 0 && gameStartFlg) {
    gameStartFlg = false;
    SoundManager::StopSe();
    SceneChange::FadeInOut(ToString(SceneName::Game));
  }
}
