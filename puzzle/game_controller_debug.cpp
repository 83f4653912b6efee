// The developer panel (shown only with DebugMode, which the shipped game never sets) and
// the board peek that slides the board down to show its upper rows.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/input_field.h"
#include "foundation/save_data.h"
#include "foundation/scene_change.h"
#include "foundation/sound_manager.h"
#include "puzzle/game_controller.h"
#include "stagedata/stage_data.h"

namespace {

// The whole number in `text`, nothing else around it.
bool WholeNumber(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

void GameController::DebugInitialize() {
  if (engine::InputField* f = debugInputField.get()) {
    f->text(std::to_string(StageNumber));
  } else {
    engine::LogInfo("デバッグが空");
  }
}

void GameController::StageChangeButton() {
  if (!DebugMode) return;
  for (auto& row : bubbleList) {
    for (auto& ref : row) {
      if (Bubble* b = ref.get()) engine::Destroy(&b->gameObject());
    }
  }
  StageNumber = StageNumber == 2 ? 1 : 2;
  InitializePlay();
}

void GameController::AnimationChangeButton() {
  if (!DebugMode) return;
  for (auto& row : bubbleList) {
    for (auto& ref : row) {
      Bubble* b = ref.get();
      if (b == nullptr || b->noneFlg) continue;
      if (engine::Animator* a = b->animator.get()) a->enabled(!a->enabled());
    }
  }
}

void GameController::EndlessButton() {
  if (DebugMode) EndlessFlg = !EndlessFlg;
}

void GameController::ResetButton() {
  if (!DebugMode) return;
  SoundManager::StopSe();
  SceneChange::FadeInOut(engine::SceneManager::GetActiveScene().name);
}

void GameController::DebugStageNumberChange() {
  if (!DebugMode) return;
  const engine::InputField* f = debugInputField.get();
  int n = 0;
  if (f == nullptr || !WholeNumber(f->text(), n) || n < 1 || n > StageData::StageMax()) return;
  StageNumber = n;
}

void GameController::DebugLifeRepair() {
  if (DebugMode) SaveData::Life(SaveData::LifeMax());
}

void GameController::DebugDiamondPlus() {
  if (DebugMode) SaveData::Diamond(SaveData::Diamond() + 100);
}

void GameController::PlantReset() {
  if (!DebugMode) return;
  for (int pot = 0; pot < 5; ++pot) SaveData::PlantLevelRecord(pot, 0);
}

void GameController::DebugItemPlus() {
  if (!DebugMode) return;
  SaveData::ItemAlmightyHave(SaveData::ItemAlmightyHave() + 1);
  SaveData::ItemPenetrationHave(SaveData::ItemPenetrationHave() + 1);
  SaveData::ItemColorChangeHave(SaveData::ItemColorChangeHave() + 1);
}

void GameController::DebugNextStageButton(int upNum) {
  if (!DebugMode || CycleMode) return;
  // Compared in a wide type: a huge step must not wrap round into range.
  const long long next = static_cast<long long>(StageNumber) + upNum;
  if (next < 1 || next > StageData::StageMax()) return;
  StageNumber = static_cast<int>(next);
  engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name);
}

void GameController::DebugSlowShot() {
  if (DebugMode) debugSlowFlg = !debugSlowFlg;
}

float GameController::StageChackRate(float x, float g) {
  if (std::fabs(g) < 1e-6f) return std::clamp(x, 0.0f, 1.0f);
  const float y = g * (1 - 2 * x);
  const float ey = std::exp(y);
  const float eg = std::exp(-g);
  return ((1 - ey) / (1 + ey) * (1 + eg) / (1 - eg) + 1) / 2;
}

namespace {

struct PeekRange {
  float top, range;
};

PeekRange Range(float target) {
  const float top = std::max(target, 0.0f);
  return {top, top - std::max(target - 2.25f, 0.0f)};
}

void SetHeight(engine::Transform* t, float y) {
  if (t == nullptr) return;
  engine::Vector3 p = t->localPosition();
  p.y = y;
  t->localPosition(p);
}

}  // namespace

void GameController::StageChackFlgChange(bool value) {
  stageChackFlg = value;
  Show(upChackButtonGarde, value);
}

void GameController::StageChackUp() {
  if (!stageChackFlg) return;
  const PeekRange r = Range(moNextPosition.y);
  if (r.range == 0) return;
  const float length = std::max(stageChackUpTime, 1e-4f);
  stageChackUpTimer = std::min(stageChackUpTimer + engine::Time::deltaTime(), length);
  const float rate = StageChackRate(stageChackUpTimer / length, stageChackUpPow);
  SetHeight(moveParent.get(), r.top - r.range * rate);
  engine::LogInfo("posRate : " + std::to_string(rate));
}

void GameController::StageChackDown() {
  if (!stageChackFlg) return;
  const PeekRange r = Range(moNextPosition.y);
  const float length = std::max(stageChackUpTime, 1e-4f);
  stageChackUpTimer = std::max(stageChackUpTimer - engine::Time::deltaTime() * downSpd, 0.0f);
  const float rate = std::max(StageChackRate(stageChackUpTimer / length, stageChackUpPow), 0.0f);
  SetHeight(moveParent.get(), r.top - r.range * rate);
  engine::LogInfo("posRateDown : " + std::to_string(rate));
  if (stageChackUpTimer <= 0) StageChackClose();
}

void GameController::StageChackClose() {
  stageChackFlg = false;
  SetHeight(moveParent.get(), Range(moNextPosition.y).top);
  Show(upChackButtonGarde, false);
}
