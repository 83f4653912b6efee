// The header's rolling score, the star gauge with its flying stars and colour changes, and
// the clear result's counting score.

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "foundation/sound_manager.h"
#include "puzzle/board_match.h"
#include "puzzle/game_controller.h"
#include "puzzle/star_get_animation.h"
#include "stagedata/stage_data.h"

namespace {

// A step toward `target` of a tenth (or fifth) of the gap, at least 1, whole points only.
int RollStep(int target, int shown, float divisor) {
  const float step = static_cast<float>(target - shown) / divisor;
  return step < 1 ? 1 : static_cast<int>(std::floor(step));
}

engine::Routine FadeIn(engine::Ref<engine::Image> image, engine::Ref<engine::Image> lower) {
  while (image) {
    engine::Color c = image->color();
    if (c.a >= 1) break;
    c.a += 0.05f;
    image->color(c);
    co_await engine::NextFrame();
  }
  // The fill below is covered now.
  if (lower) lower->gameObject().SetActive(false);
}

float Star3Score() { return StageData::Star3 != 0 ? static_cast<float>(StageData::Star3) : 1.0f; }

}  // namespace

int GameController::StarCount() const { return BoardMatch::Stars(score, StageData::Star2, StageData::Star3); }

void GameController::ScoreCount() {
  scoreAdd = std::min(score, scoreAdd + RollStep(score, scoreAdd, 10));
  // Only this writes the label, so it still shows the score it was last given.
  if (engine::Text* t = scoreText.get(); t != nullptr && (t != scoreLabel || scoreAdd != scoreShown)) {
    scoreLabel = t;
    scoreShown = scoreAdd;
    const std::string s = ScoreText(scoreAdd);
    if (t->text() != s) t->text(s);
  }
}

void GameController::StarGaugeSetFirst() {
  starGauge = starGaugeNow = 0;
  for (engine::Image* img : {starGaugeImage.get(), starGauge2Image.get(), starGauge3Image.get()}) {
    if (img != nullptr) img->fillAmount(0);
  }
  Show(starGaugeStar1Get, true);
  Show(starGaugeStar2Get, false);
  Show(starGaugeStar3Get, false);
  if (engine::GameObject* marker = starGaugeStar2.get()) {
    engine::Vector3 p = marker->transform().localPosition();
    p.x = static_cast<float>(StageData::Star2) * StarGaugeMax / Star3Score();
    marker->transform().localPosition(p);
  }
}

void GameController::StarGaugeCheck() {
  starGauge = static_cast<float>(score) / Star3Score();
  starGaugeNow = std::min(starGaugeNow + 0.01f, starGauge);
  for (engine::Image* img : {starGaugeImage.get(), starGauge2Image.get(), starGauge3Image.get()}) {
    if (img != nullptr) img->fillAmount(std::clamp(starGaugeNow, 0.0f, 1.0f));
  }
  const float two = static_cast<float>(StageData::Star2) / Star3Score();
  auto fly = [&](const engine::Ref<engine::GameObject>& icon) {
    StarGetAnimation* temp = starGetAnim.get();
    if (temp == nullptr) return;
    temp->gameObject().SetActive(false);
    engine::Transform& tt = temp->transform();
    engine::GameObject* go = engine::Instantiate(&temp->gameObject(), tt.parent());
    go->transform().localPosition(tt.localPosition());
    go->transform().localScale(tt.localScale());
    if (auto* s = go->GetComponent<StarGetAnimation>()) s->Initialize(icon.get());
    // Off and on: its own animation starts over.
    go->SetActive(false);
    go->SetActive(true);
  };
  if (!star2Got && starGauge >= two) {
    star2Got = true;
    fly(starGaugeStar2Get);
  }
  if (!star3Got && starGauge >= 1) {
    star3Got = true;
    fly(starGaugeStar3Get);
  }
  if (!starGetAlphaEffect2 && starGaugeNow >= two) {
    starGetAlphaEffect2 = true;
    Show(starGaugeStar2Get, true);
    if (starGauge2Image) starGauge2Image->gameObject().SetActive(true);
    StartCoroutine(FadeIn(starGauge2Image, starGaugeImage));
  }
  if (!starGetAlphaEffect3 && starGaugeNow >= 1) {
    starGetAlphaEffect3 = true;
    Show(starGaugeStar3Get, true);
    if (starGauge3Image) starGauge3Image->gameObject().SetActive(true);
    StartCoroutine(FadeIn(starGauge3Image, starGauge2Image));
    Show(starGaugeMaxEffect, true);
  }
}

void GameController::ClearScoreCount() {
  if (!Shown(clearDialog)) return;
  clearScoreTimer -= engine::Time::deltaTime();
  if (clearScoreTimer > 0) return;
  clearScoreNow = std::min(score, clearScoreNow + RollStep(score, clearScoreNow, 5));
  if (engine::Text* t = clearScoreText.get()) {
    std::string s = ScoreText(clearScoreNow);
    if (t->text() != s) t->text(std::move(s));
  }
  if (!resultSeCalled) {
    resultSeCalled = true;
    SoundManager::PlaySe(SoundName::Se::SE_ResultScore);
  }
}
