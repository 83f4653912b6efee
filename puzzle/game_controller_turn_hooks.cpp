// The turn's calls into pieces of the play that are built later: the landing and turn-end
// gimmicks, growth targets and the rotating centre, the bomb shot and item buttons, the
// cat's landing animation, the wobble, the idle hint and the camera shake. Until a piece
// lands these do nothing, so the turn keeps its exact order; the pops of erased and
// falling cells do the least the board needs to look right (each piece replaces its
// function here when it lands).

#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "foundation/sound_manager.h"
#include "puzzle/game_controller.h"

void GameController::GimmickCheckHitAfter(int, int) {}
void GameController::GimmickCheckHitNew(int, int) {}
void GameController::GimmickCheckDeleteNow(int, int, int) {}
void GameController::InfectionCheckDelete(int, int) {}
void GameController::GimmickCheckAllAfter(int, int) {}
void GameController::TurnEndGimmickAdd(engine::GameObject*) {}
void GameController::ClearGrowthNext() {}
bool GameController::ClearRotateCheckSub(const Bubble&) const { return false; }
void GameController::RoundBreakCheck(int, int) {}
void GameController::BreakSideAllCheck(int, int) {}
void GameController::GreenSkill(int, int) {}
void GameController::ItemButtonReflesh() {}
void GameController::HitMove(int, int) {}
void GameController::ShakeCameraSet(int) {}

void GameController::EraseEffectCheck() {
  if (eraseBubbleList.empty()) {
    eraseCoolTimer = 0;
    return;
  }
  // Pops keep their pace in real time, whatever the game's time scale.
  eraseCoolTimer -= engine::Time::unscaledDeltaTime();
  if (eraseCoolTimer > 0) return;
  // Nearest to the last landing first; the earlier record on a tie.
  const Bubble* centre = CellAt(xKeep, yKeep);
  const engine::Vector3 from = centre != nullptr ? centre->transform().position() : engine::Vector3{};
  size_t best = 0;
  float bestDist = std::numeric_limits<float>::max();
  for (size_t i = 0; i < eraseBubbleList.size(); ++i) {
    const EraseBubble& e = eraseBubbleList[i];
    const Bubble* b = CellAt(e.x, e.y);
    const float d = b != nullptr ? engine::Vector3::Distance(b->transform().position(), from) : 0;
    if (d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  const EraseBubble record = eraseBubbleList[best];
  eraseBubbleList.erase(eraseBubbleList.begin() + static_cast<std::ptrdiff_t>(best));
  eraseCoolTimer = eraseCoolTime;
  Bubble* b = CellAt(record.x, record.y);
  if (b == nullptr || !b->noneFlg || !b->gameObject().activeSelf()) return;
  if (engine::GameObject* fx = b->releifEffectTemp.get(); fx != nullptr && b->releifEffectType == record.bubbleType) {
    fx->transform().position(b->transform().position());
    fx->SetActive(true);
  }
  if (record.textScore != 1 && !b->clearGrowthSub) {
    if (engine::GameObject* p = pointObject100.get()) {
      GenerateGameObject(p, p->transform().parent(), b->transform().position() * 1.01f, p->transform().localScale());
    }
  }
  // The shown target counter follows the pops until the flying target icons take it over.
  if (record.bubbleType == static_cast<int>(Bubble::BubbleType::ClearColor)) ++clearColorNow;
  if (moStartTime < 0.2f) moStartTime = 0.2f;
  b->gameObject().SetActive(false);
  SoundManager::PlaySe(SoundName::Se::SE_BubbleErase);
}

void GameController::DropEffectCheck() {
  bool counted = false;
  for (auto& ref : dropBubbleList) {
    Bubble* copy = ref.get();
    if (copy == nullptr) continue;
    counted = true;
    const engine::Vector3 at = copy->transform().position();
    if (at.y > -0.4f - copy->deletePosition) continue;
    if (!eraseReliefObjectList.empty()) {
      eraseReliefObjectCount %= static_cast<int>(eraseReliefObjectList.size());
      if (engine::GameObject* burst = eraseReliefObjectList[static_cast<size_t>(eraseReliefObjectCount)].get()) {
        burst->transform().position(at);
        burst->SetActive(false);
        burst->SetActive(true);
      }
      ++eraseReliefObjectCount;
    }
    if (engine::GameObject* p = pointObject100.get()) {
      GenerateGameObject(p, p->transform().parent(), at * 1.01f, p->transform().localScale());
    }
    if (copy->bubbleType == Bubble::BubbleType::ClearColor) ++clearColorNow;
    SoundManager::PlaySe(SoundName::Se::SE_BubbleErase);
    engine::Destroy(&copy->gameObject());
    ref = nullptr;
  }
  if (counted && moStartTime < 0.2f) moStartTime = 0.2f;
}
