// The cycle mode: the rising board (row timer, shake, row add with its gimmick, all-clear,
// end line and pinch), the reward draw, the rewards won in a play and the end of a play with
// its result rows, weekly best, ranking refresh and report.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/game_object.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/text.h"
#include "foundation/save_data.h"
#include "foundation/sound_manager.h"
#include "puzzle/game_controller.h"
#include "puzzle/pot.h"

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
  if (engine::Text* t = cycleScore.get()) {
    std::string s = ScoreText(scoreAdd);
    if (t->text() != s) t->text(std::move(s));
  }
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
  // The cycle's page after its result, once.
  TutorialSetSecond();

  SendServer(1);
  Show(pauseDialog, false);
}

void GameController::InitializeCycle() {
  if (engine::Text* t = movesText.get()) t->gameObject().SetActive(!CycleMode);
  if (CycleMode) {
    Show(rotateThunder, false);
    Show(plusBallIcon, false);
  }
  for (const auto& o : CycleGameObjOn) Show(o, CycleMode);
  for (const auto& o : CycleGameObjOff) Show(o, !CycleMode);
  gimmickSteps = CycleBoard::GimmickSteps{};
  if (!CycleMode) return;
  SaveData::CyclePlayCount(SaveData::CyclePlayCount() + 1);
  cycleAddTime = cycleAddTimeMax;
  for (int pot = 0; pot < 5; ++pot) {
    if (SaveData::PlantItemLoad(pot) == CycleReward::kNone) SaveData::PlantItemRecord(pot, GetAllCountRandom());
  }
  for (const auto& p : pots) {
    if (PotManager* m = p.get()) m->Relode();
  }
  engine::LogInfo("ダイヤのかけら　：" + std::to_string(SaveData::DiamondPiace()));
}

void GameController::CycleStep() {
  PrintCycleHeader();
  // The board, its timer and a running shake all stand still under these dialogs.
  if (Shown(pauseCycleDialog) || Shown(continueDialog)) {
    cycleAddFlag = false;
    return;
  }
  if (cycleAddStart) cycleAddFlag = true;
  if (!cycleAddFlag) return;
  if (!Shown(startDialog)) cyclePlayTime += engine::Time::deltaTime();
  moves = 10;
  CycleBubbleAllDeleteChack();
  CycleAddBubble();
  LineOverChack();
}

void GameController::CycleAddBubble() {
  const CycleBoard::TimerSettings settings{cycleAddTimeMax, cycleAddTimeMin, cycleAddSplitCount, cycleAddTimeTime};
  CycleBoard::TimerState timer{cycleAddTime, cycleAddTimer, cycleAddTimeTimer};
  const bool due = CycleBoard::TimerTick(settings, timer, engine::Time::deltaTime(), cycleAddFlag, addRunning);
  cycleAddTime = timer.addTime;
  cycleAddTimer = timer.addTimer;
  cycleAddTimeTimer = timer.stepTimer;
  if (due && !addRunning) {
    addRunning = true;
    cycleAddBubbleShafulTimer = 0;
    if (const Bubble* temp = bubble.get()) {
      if (const engine::Transform* holder = temp->transform().parent()) {
        cycleAddBubbleParentPosition = holder->localPosition();
      }
    }
    shafulCount = 0;
    isShaful = true;
  }
  if (addRunning) CycleAddBubbleMove();
}

void GameController::CycleAddBubbleMove() {
  engine::Transform* holder = bubble ? bubble->transform().parent() : nullptr;
  const engine::Vector3 rest{0, cycleAddBubbleParentPosition.y, cycleAddBubbleParentPosition.z};
  if (skipShaful) {
    skipShaful = false;
    isShaful = false;
  } else if (isShaful) {
    cycleAddBubbleShafulTimer += engine::Time::deltaTime();
    if (cycleAddBubbleShafulTimer >= cycleAddBubbleShafulTime) {
      if (holder != nullptr) holder->localPosition(rest);
      isShaful = false;
      return;  // the rows follow next frame
    }
    shafulCount += cycleAddBubbleShafulSpeed;
    if (holder != nullptr) {
      holder->localPosition({cycleAddBubbleParentPosition.x + std::sin(shafulCount) * cycleAddBubbleShafulWight,
                             cycleAddBubbleParentPosition.y, cycleAddBubbleParentPosition.z});
    }
    return;
  }
  if (holder != nullptr) holder->localPosition(rest);
  if (cycleContinueLine <= 0) {
    CycleAddRows();
  } else {
    // Rows owed back after a continue: this add only lowers the board again.
    cycleContinueLine = std::max(0, cycleContinueLine - 2);
  }
  SoundManager::PlaySe(SoundName::Se::SE_CycleMoveDown);
  addRunning = false;
}

void GameController::CycleAddRows() {
  Bubble* temp = bubble.get();
  engine::Transform* holder = temp != nullptr ? temp->transform().parent() : nullptr;
  if (temp == nullptr || holder == nullptr) {
    engine::LogError("GameController: the scene has no template cell; no rows are added");
    return;
  }
  const std::vector<CycleBoard::GimmickCell> gimmicks = CycleBoard::ChooseGimmick(score, gimmickSteps);
  cycleAddLine += 2;
  const engine::Vector3 scale = temp->transform().localScale();

  std::vector<std::vector<engine::Ref<Bubble>>> added(2);
  for (int r = 0; r < 2; ++r) {
    const int count = r == 0 ? 11 : 10;
    for (int x = 0; x < count; ++x) {
      engine::GameObject* go = engine::Instantiate(&temp->gameObject(), holder);
      go->transform().localScale(scale);
      // Counted from the added line, so the new rows sit above the old top row.
      go->transform().localPosition(SlotLocalPosition(x, r));
      Bubble* b = go->GetComponent<Bubble>();
      b->gameController = this;
      BubbleTypeSet(*b, "&", x, r);
      for (const CycleBoard::GimmickCell& g : gimmicks) {
        if (g.row == r && g.column == x) {
          const std::string_view token(&g.token, 1);
          BubbleTypeSet(*b, token, x, r);
          GimmickTypeSet(*b, token);
        }
      }
      go->SetActive(true);
      NormalEffectSet(*b);
      ReliefEffectSet(*b);
      // The half-slot gap at the walls of odd rows is closed by a body beside the end cells.
      if (r == 1 && (x == 0 || x == 9)) CloseWallGap(*b, x, scale);
      added[static_cast<size_t>(r)].emplace_back(b);
    }
  }
  bubbleList.insert(bubbleList.begin(), added.begin(), added.end());
  for (int y = 0; y < static_cast<int>(bubbleList.size()); ++y) {
    auto& row = bubbleList[static_cast<size_t>(y)];
    for (int x = 0; x < static_cast<int>(row.size()); ++x) {
      if (Bubble* b = row[static_cast<size_t>(x)].get()) {
        b->PositionX = x;
        b->PositionY = y;
      }
    }
  }
  mapSizeY = static_cast<int>(bubbleList.size());
  for (EraseBubble& e : eraseBubbleList) e.y += 2;
  // The ceiling slots stay above the new top row.
  for (int i = 0; i < holder->childCount(); ++i) {
    engine::Transform* child = holder->GetChild(i);
    if (!child->gameObject().CompareTag("TopBubble")) continue;
    engine::Vector3 p = child->localPosition();
    p.y += 2 * RangeY;
    child->localPosition(p);
  }
}

namespace {

bool OnBoard(const Bubble& b) { return b.gameObject().activeSelf() && !b.noneFlg; }

}  // namespace

void GameController::CycleBubbleAllDeleteChack() {
  if (addRunning) return;
  for (const auto& row : bubbleList) {
    for (const auto& ref : row) {
      if (const Bubble* b = ref.get(); b != nullptr && OnBoard(*b)) return;
    }
  }
  cycleAddTimer = cycleAddTime;
  score += cycleAllDeleteScore;
  engine::LogInfo("All");
  if (engine::GameObject* banner = allDeleteImage.get()) {
    banner->SetActive(false);
    engine::GameObject* copy = engine::Instantiate(banner, banner->transform().parent());
    copy->transform().localPosition(banner->transform().localPosition());
    copy->transform().localScale(banner->transform().localScale());
    copy->SetActive(true);
    engine::Destroy(copy, 2.0f);
  }
  SoundManager::PlayMe(SoundName::Se::ME_HighScore, 0.2f);
  skipShaful = true;
}

void GameController::LineOverChack() {
  if (shootFlg) return;
  float lowest = std::numeric_limits<float>::infinity();
  for (const auto& row : bubbleList) {
    for (const auto& ref : row) {
      if (const Bubble* b = ref.get(); b != nullptr && OnBoard(*b)) {
        lowest = std::min(lowest, b->transform().position().y);
      }
    }
  }
  const engine::Transform* line = underLine.get();
  const bool any = std::isfinite(lowest);
  const float lineY = line != nullptr ? line->position().y : -std::numeric_limits<float>::infinity();
  if (any && lowest < lineY) {
    GameOverFlg = true;
    cycleAddFlag = false;
    tapFlg = false;
  }
  const bool pinch = any && lowest < lineY + static_cast<float>(pinchLineNum) * RangeY;
  Show(pinchObj, pinch);
  if (engine::Animator* a = pinchEffect.get()) a->speed(pinch ? 1.0f : 0.0f);
}

void GameController::CycleBoardDescent() {
  engine::Transform* mp = moveParent.get();
  if (mp == nullptr || Shown(pauseCycleDialog) || shootFlg) return;
  const float target = -RangeY * static_cast<float>(cycleAddLine - cycleContinueLine);
  engine::Vector3 p = mp->localPosition();
  if (p.y > target) {
    p.y = std::max(target, p.y - cyclemoMoveSpeed * engine::Time::deltaTime());
  } else if (p.y < target) {
    p.y = target;
  } else {
    return;
  }
  mp->localPosition(p);
}

void GameController::CycleContinueRaise() {
  cycleAddStart = false;
  cycleAddFlag = false;
  cycleAddTimer = 0;
  cycleAddTime = cycleAddTimeMax;
  cycleContinueLine += static_cast<int>(cycleContinueSubLine);
}

void GameController::CycleGameFirstServiceChack() {
  if (!CycleMode || SaveData::TutorialCycleFirst() != 0) return;
  // The first play's pots always grow the same rewards.
  const int kinds[5] = {CycleReward::DiamondPiece, CycleReward::Penetration, CycleReward::Diamond, CycleReward::Life,
                        CycleReward::DiamondPiece};
  for (int pot = 0; pot < 5; ++pot) SaveData::PlantItemRecord(pot, kinds[pot]);
  for (const auto& p : pots) {
    if (PotManager* m = p.get()) m->Relode();
  }
  Show(cycleFirstDialog, true);
}

void GameController::CycleFirstBubbleCreate() { StartCoroutine(CycleFirstShower(), "CycleFirstShower"); }

engine::Routine GameController::CycleFirstShower() {
  Show(guardObject, true);
  const int waves = SaveData::PlantMaxPoint() * 3 - 1;
  engine::Transform* parent = cycleFirstBubbleParent.get();
  for (int wave = 0; wave < waves; ++wave) {
    for (const auto& ref : cycleFirstBubbleOriginals) {
      const Bubble* temp = ref.get();
      if (temp == nullptr) continue;
      engine::GameObject* go = engine::Instantiate(&temp->gameObject(), parent != nullptr ? parent : temp->transform().parent());
      go->transform().localPosition(temp->transform().localPosition());
      go->transform().localScale(temp->transform().localScale());
      Bubble* b = go->GetComponent<Bubble>();
      if (b == nullptr) continue;
      b->gameController = this;
      BubbleTypeSet(*b, "&", 0, 0);
      const int roll = engine::Random::Range(0, 20);
      const char* gimmick = roll == 0 ? "7" : roll == 1 ? "8" : roll == 2 ? "9" : nullptr;
      if (gimmick != nullptr) {
        BubbleTypeSet(*b, gimmick, 0, 0);
        GimmickTypeSet(*b, gimmick);
        NormalEffectSet(*b);
      }
      go->SetActive(true);
    }
    co_await engine::WaitForSeconds(cycleFirstBubbleCreatSpeedTime);
  }
  co_await engine::WaitForSeconds(cycleFirstBubbleCreatWaitTime);
  SaveData::TutorialCycleFirst(1);
  Show(guardObject, false);
}
