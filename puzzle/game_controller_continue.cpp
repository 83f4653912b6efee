// Going on after things turn against the player: the paid continue of a failed play, the
// once-per-play plus ball, and the boost-retry offer on a result.

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/ui/text.h"
#include "foundation/dialog_kit.h"
#include "foundation/life_stock.h"
#include "foundation/save_data.h"
#include "foundation/sound_manager.h"
#include "puzzle/boost_retry.h"
#include "puzzle/game_controller.h"
#include "puzzle/shoot_bubble.h"
#include "server/diamond_use_history.h"
#include "server/game_history.h"
#include "stagedata/stage_data.h"

namespace {

int ContinuePriceNow(const GameController& gc) {
  return gc.continueCount == 0 ? GameController::ContinuePrice : GameController::ContinuePrice2;
}

// The short notice after a continue stays up for a moment.
engine::Routine HideLater(engine::Ref<engine::GameObject> notice, float seconds) {
  co_await engine::WaitForSeconds(seconds);
  if (engine::GameObject* g = notice.get()) g->SetActive(false);
}

// The plus ball's diamond-use record; the continue's type is 1, the items' 2 to 4.
constexpr const char* kPlusBallRecord = "プラスボール";
constexpr int kPlusBallRecordType = 5;

}  // namespace

void GameController::Continue() {
  if (engine::Text* t = continuePriceText.get()) t->text(std::string("x") + std::to_string(ContinuePriceNow(*this)));
  Show(continueDialog, true);
}

void GameController::ContinueYesButton() {
  if (!Shown(continueDialog)) return;
  const int price = ContinuePriceNow(*this);
  if (SaveData::Diamond() < price) {
    Show(shopDialog, true);
    return;
  }
  SaveData::Diamond(SaveData::Diamond() - price);
  FreeAlmightyBall();
  if (StageData::DeathMoves >= 0) moves += 5;
  Show(launchPad3, itemThreeShootFlg);
  if (ShootBubble* s = shootBubbleTemp.get()) s->gameObject().SetActive(true);
  ShowQueuedShots(true);
  SceneBuilding::CloseDialog(continueDialog.get());
  Show(betweenContinueDialog, false);
  Show(betweenContinueDialog, true);
  StartCoroutine(HideLater(betweenContinueDialog, 1.2f));
  ++continueCount;
  Show(shooterHolder, true);
  // The cycle board goes back up and its row timer waits for the next shot.
  if (CycleMode) CycleContinueRaise();
  SoundManager::PlaySe(SoundName::Se::SE_Continue);
  Ovrix::DiamondUseHistory::InsertDiamondUse(std::string("コンテニュー ") + (CycleMode ? "周回" : "通常"), 1, price,
                                             SaveData::Diamond(), 0, "");
  ItemButtonReflesh();
}

void GameController::ContinueNoButton() {
  if (!Shown(continueDialog)) return;
  SceneBuilding::CloseDialog(continueDialog.get());
  // A refused offer ends a cycle game; a stage goes on to its failure result.
  if (CycleMode) {
    CycleEnd();
    return;
  }
  GameOverDialogSet();
  Show(guardObject, true);
}

void GameController::PlusBallDialogOpenButton() { Show(plusBallDialog, true); }

void GameController::PlusBallYesButton() {
  // The free ball marks the loaded shot, which is not there while a shot flies.
  if (shootFlg || EndFlg || ClearFlg || GameOverFlg) return;
  if (SaveData::Diamond() < PlusBallPrice) {
    Show(shopDialog, true);
    return;
  }
  SaveData::Diamond(SaveData::Diamond() - PlusBallPrice);
  FreeAlmightyBall();
  if (StageData::DeathMoves >= 0) moves += 5;
  Show(launchPad3, itemThreeShootFlg);
  if (ShootBubble* s = shootBubbleTemp.get()) s->gameObject().SetActive(true);
  ShowQueuedShots(true);
  Show(plusBallIcon, false);
  SceneBuilding::CloseDialog(plusBallDialog.get());
  ++plusBallCount;
  Ovrix::DiamondUseHistory::InsertDiamondUse(kPlusBallRecord, kPlusBallRecordType, PlusBallPrice, SaveData::Diamond(),
                                             0, "");
  ItemButtonReflesh();
}

void GameController::BoostRetryResultJudge(bool isGameOver, bool isStarRest) {
  boostGameOver = isGameOver;
  const bool due = engine::Random::Range(0, 100) < SaveData::BoostRetryPercent() && SaveData::BoostRetryRest() > 0 &&
                   (isGameOver || isStarRest);
  const bool shown = due && !CycleMode;
  if (BoostRetry* b = boostRetryClear.get()) b->gameObject().SetActive(shown);
  if (BoostRetry* b = boostRetryGameOver.get()) b->gameObject().SetActive(shown);
}

void GameController::BoostRetryButton() {
  // Once a way out has started (another button, or this one), the offer is gone: a grant
  // now would give its extra move to whatever play comes next.
  if (BoostRetryUseFlg || SceneChangeFlg) return;
  if (!LifeStock::IsLifeHave()) {
    Show(noLifeDialog, true);
    return;
  }
  BoostRetry* offer = (boostGameOver ? boostRetryGameOver : boostRetryClear).get();
  if (offer == nullptr) {
    engine::LogError("GameController: the boost-retry offer is missing");
    return;
  }
  offer->VideoShow();
}

void GameController::BoostRetryConfirm() {
  // The reward may come back after another way out has started, or after the last life
  // went: then nothing is granted and the offer is not spent.
  if (BoostRetryUseFlg || SceneChangeFlg) return;
  if (!LifeStock::IsLifeHave()) {
    Show(noLifeDialog, true);
    return;
  }
  BoostRetryUseFlg = true;
  if (SaveData::BoostRetryRest() > 0) SaveData::BoostRetryRest(SaveData::BoostRetryRest() - 1);
  try {
    Ovrix::GameHistory::InsertVideo(Ovrix::GameHistory::VideoTitleArray[0], 1, 0, 1, StageNumber, moves, 0, "");
  } catch (const std::exception& e) {
    engine::LogError(std::string("GameController: the video report could not start: ") + e.what());
  }
  RetryButton();
  if (!SceneChangeFlg) BoostRetryUseFlg = false;  // the retry did not start
}

void GameController::BoostRetryInitialize() {
  if (CycleMode || !BoostRetryUseFlg) return;
  ++moves;
  BoostRetryUseFlg = false;
}
