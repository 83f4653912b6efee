// The cycle mode: the reward draw, the rewards won in a play and the end of a play with its
// result rows, weekly best, ranking refresh and report.

#include <string>

#include "engine/core/clock.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/text.h"
#include "foundation/save_data.h"
#include "puzzle/game_controller.h"

CycleReward::Weights GameController::RewardWeights() {
  return {almightyGetRate, penetarationGetRate, colorChangeGetRate, lifeGetRate,
          ticketGetRate,   diamondGetRate,      diamondPieceGetRate};
}

void GameController::SetRewardWeights(const CycleReward::Weights& w) {
  // Kept as the server sent them; the draw reads a negative weight as 0.
  almightyGetRate = w[0];
  penetarationGetRate = w[1];
  colorChangeGetRate = w[2];
  lifeGetRate = w[3];
  ticketGetRate = w[4];
  diamondGetRate = w[5];
  diamondPieceGetRate = w[6];
}

int GameController::GetAllCountRandom() {
  const CycleReward::Weights w = RewardWeights();
  getAllCount = CycleReward::Total(w);
  return CycleReward::Draw(w);
}

void GameController::CycleItemAdd(int num) {
  const int kind = SaveData::PlantItemLoad(num);
  if (kind < 0 || kind >= itemMax) {
    engine::LogError("GameController: pot " + std::to_string(num) + " holds no reward kind (" +
                     std::to_string(kind) + "); nothing is counted");
    return;
  }
  ++itemGet[static_cast<size_t>(kind)];
}

void GameController::CycleItemScoreAdd() { score += cycleAddScore; }

void GameController::PrintCycleHeader() {
  if (engine::Text* t = cycleScore.get()) t->text(ScoreText(scoreAdd));
}

void GameController::CreditCycleRewards() {
  if (!CycleMode || cycleRewardsCredited) return;
  cycleRewardsCredited = true;
  const auto count = [this](int kind) { return itemGet[static_cast<size_t>(kind)]; };
  bool any = false;
  for (int k = 0; k < itemMax; ++k) any = any || count(k) != 0;
  if (!any) return;
  // No ceiling: lives and tickets may go past their maximum.
  SaveData::ItemPenetrationHave(SaveData::ItemPenetrationHave() + count(CycleReward::Penetration));
  SaveData::ItemColorChangeHave(SaveData::ItemColorChangeHave() + count(CycleReward::ColorChange));
  SaveData::ItemAlmightyHave(SaveData::ItemAlmightyHave() + count(CycleReward::Almighty));
  SaveData::Life(SaveData::Life() + count(CycleReward::Life));
  SaveData::Ticket(SaveData::Ticket() + count(CycleReward::Ticket));
  SaveData::Diamond(SaveData::Diamond() + count(CycleReward::Diamond));
  SaveData::DiamondPiace(SaveData::DiamondPiace() + count(CycleReward::DiamondPiece));
  engine::LogInfo("GameController: cycle rewards credited");
}

void GameController::CycleEnd() {
  EndFlg = true;
  cycleResultRows.clear();

  int kinds = 0;
  for (int k = 0; k < itemMax; ++k) kinds += itemGet[static_cast<size_t>(k)] != 0 ? 1 : 0;
  Show(cycleEndNothingItemParent, kinds == 0);
  if (kinds != 0) {
    CreditCycleRewards();
    for (int p = 0; p < itemMax; ++p) {
      const int n = itemGet[static_cast<size_t>(CycleReward::kDisplayKinds[static_cast<size_t>(p)])];
      if (n > 0) cycleResultRows.push_back({p, n, static_cast<int>(cycleResultRows.size())});
    }
  }
  // Nothing is left to credit on the way out.
  cycleRewardsCredited = true;

  if (score > SaveData::CycleBestScore()) {
    cycleHighScore = true;
    SaveData::CycleBestScore(score);
    SaveData::CycleBestScoreTime(engine::DateText::Format(engine::Clock::Now()));
  }
  if (engine::Text* t = cycleBestScore.get()) {
    t->text(ScoreText(score));
    t->gameObject().SetActive(true);
  }
  if (!SaveData::UserName().empty() && reloadRanking) reloadRanking();
  Show(cycleEndDialog, true);
  Show(headerObject, true);

  SendServer(1);
  Show(pauseDialog, false);
}
