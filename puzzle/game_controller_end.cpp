// The end of a stage: the clear drop of every cell left, the banner, the finish bubbles for
// the moves left, then the clear result with its save writes; and the failure result.

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/text.h"
#include "foundation/android_agent.h"
#include "foundation/language.h"
#include "foundation/save_data.h"
#include "foundation/sound_manager.h"
#include "puzzle/finish_bubble.h"
#include "puzzle/game_controller.h"
#include "puzzle/shoot_bubble.h"
#include "stagedata/stage_data.h"
#include "stagedata/stage_select_data.h"

using BT = Bubble::BubbleType;

namespace {

engine::Routine StarSounds(engine::Ref<GameController> gc) {
  co_await engine::WaitForSeconds(0.5f);
  SoundManager::PlaySe(SoundName::Se::SE_ResultStar1);
  co_await engine::WaitForSeconds(0.1f);
  if (gc && gc->score >= StageData::Star2) SoundManager::PlaySe(SoundName::Se::SE_ResultStar2);
  co_await engine::WaitForSeconds(0.1f);
  if (gc && gc->score >= StageData::Star3) SoundManager::PlaySe(SoundName::Se::SE_ResultStar3);
}

void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
  if (engine::Text* text = t.get(); text != nullptr && text->text() != s) text->text(s);
}

}  // namespace

std::string GameController::ScoreText(int value) {
  const bool negative = value < 0;
  std::string digits = std::to_string(negative ? -static_cast<long long>(value) : static_cast<long long>(value));
  std::string out;
  const int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[static_cast<size_t>(i)];
  }
  return negative ? "-" + out : out;
}

int GameController::WorldNumber() {
  StageSelectData data;
  return data.GetWorldNum(StageNumber);
}

int GameController::SubNumber() {
  StageSelectData data;
  const int world = data.GetWorldNum(StageNumber);
  return StageNumber - data.TotleOrderIdMax(world - 1);
}

void GameController::ClearDropCheck() {
  if (!finishBubbleDropChacked) {
    finishBubbleDropChacked = true;
    bool any = false;
    for (auto& row : bubbleList) {
      for (auto& ref : row) {
        Bubble* b = ref.get();
        if (b == nullptr || b->noneFlg) continue;
        b->dropFlg = true;
        b->dropCheckFlg = false;
        any = true;
      }
    }
    if (any) {
      finishBubbleDropTimer = finishBubbleDropTime;
      endStartTimer += 1;
    } else {
      finishBubbleDropTimer = 0;
    }
  }
  if (finishBubbleDropTimer > 0) {
    finishBubbleDropTimer -= engine::Time::deltaTime();
    return;
  }
  if (!finishBubbleDropSeted) {
    finishBubbleDropSeted = true;
    for (auto& row : bubbleList) {
      for (auto& ref : row) {
        Bubble* b = ref.get();
        if (b == nullptr || b->noneFlg || !b->dropFlg) continue;
        score += 100;
        if (b->bubbleType == BT::ClearColor) {
          ++clearColorCount;
          LogoEffectOn(LogoEffectName::ClearColor);
        }
        if (b->bubbleType == BT::ClearDrop) DropTargetFall(*b);
        if (b->bubbleType != BT::ClearDrop && !b->clearDropSub) {
          MakeFallingCopy(*b);
          ++sameDropCount;
        }
        if (b->bubbleType == BT::ClearDrop) DropTargetPopup(*b);
        EmptySlot(*b);
      }
    }
  }
  if (endStartTimer < 1.6f && !betweenDialogShown && ClearFlg && !Shown(betweenClearDialog)) {
    Show(betweenClearDialog, true);
    SoundManager::PlaySe(SoundName::Se::SE_GetClearTarget);
    betweenDialogShown = true;
  }
}

void GameController::EndSequenceCheck() {
  if (!ClearFlg) return;
  if (restFinishMoves <= 0) {
    ProgressMarker(6, 7, 10, 11);
    ClearFlg = false;
    Clear();
    if (engine::GameObject* logo = ObjectAt(logoEffectList, static_cast<int>(LogoEffectName::FinishEffect))) {
      logo->SetActive(false);
    }
  }
  FinishEffectGenerate();
  FinishEffectCheck();
}

void GameController::FinishEffectGenerate() {
  if (generateFinishMoves <= 0) return;
  ++finishFrameCount;
  if (finishFrameCount >= 1) {
    finishFrameCount = -3;
    return;
  }
  if (finishFrameCount != 0) return;

  if (FinishBubble* temp = finishBubble.get()) {
    engine::Transform& tt = temp->transform();
    engine::GameObject* go = engine::Instantiate(&temp->gameObject(), tt.parent());
    go->transform().localScale(tt.localScale());
    go->transform().localPosition(tt.localPosition());
    go->transform().localRotation(tt.localRotation());
    go->SetActive(true);
    FinishBubble* fb = go->GetComponent<FinishBubble>();
    if (engine::Rigidbody* rb = go->GetComponent<engine::Rigidbody>()) {
      rb->AddForce({engine::Random::Range(-50.0f, 50.0f), finishEffectPower * 450, 0});
    }
    if (fb != nullptr) {
      fb->Initialize(SpriteAt(bubbleSpriteList, engine::Random::Range(1, 6)));
      fb->EraseTimeSet(finishEffectPower);
      finishBubbleList.emplace_back(fb);
    }
  }
  if (FinishBubble* spark = finishEffect.get()) {
    const int n = engine::Random::Range(1, 3);
    for (int i = 0; i < n; ++i) {
      engine::Transform& st = spark->transform();
      engine::GameObject* go = engine::Instantiate(&spark->gameObject(), st.parent());
      go->transform().localScale(st.localScale());
      go->transform().localPosition(st.localPosition());
      go->transform().localRotation(st.localRotation());
      go->SetActive(true);
      if (FinishBubble* fb = go->GetComponent<FinishBubble>()) fb->EraseTimeSet(finishEffectPower);
      if (engine::Rigidbody* rb = go->GetComponent<engine::Rigidbody>()) {
        rb->AddForce({engine::Random::Range(-70.0f, 70.0f), finishEffectPower * 350, 0});
      }
    }
  }
  --generateFinishMoves;
  SetText(finishMovesText, std::to_string(generateFinishMoves));

  if (ShootBubble* s = shootBubbleTemp.get()) s->gameObject().SetActive(false);
  ShowQueuedShots(false);
  LogoEffectOn(LogoEffectName::FinishEffect);
  Show(finishWallEffect, true);
  SoundManager::PlaySe(SoundName::Se::SE_FinishBubble);
}

void GameController::FinishEffectCheck() {
  if (restFinishMoves <= 0) return;
  if (!catClearPlayed) {
    catClearPlayed = true;
    Cat1MotionSet(Cat1Motion::Finish);
    SoundManager::PlaySe(SoundName::Se::Cat_Clear);
    SoundManager::PlaySe(SoundName::Se::SE_Fever);
  }
  for (auto& ref : finishBubbleList) {
    FinishBubble* fb = ref.get();
    if (fb == nullptr || fb->timer > 0) continue;
    const engine::Vector3 at = fb->transform().position();
    if (!eraseReliefObjectList.empty()) {
      if (eraseReliefObjectCount >= static_cast<int>(eraseReliefObjectList.size())) eraseReliefObjectCount = 0;
      if (engine::GameObject* burst = eraseReliefObjectList[static_cast<size_t>(eraseReliefObjectCount)].get()) {
        if (const engine::GameObject* temp = dropEffect.get()) {
          burst->transform().localScale(temp->transform().localScale());
          burst->transform().rotation(temp->transform().rotation());
        }
        burst->transform().position(at);
        burst->SetActive(true);
      }
      ++eraseReliefObjectCount;
    }
    if (engine::GameObject* p = pointObject500.get()) {
      GenerateGameObject(p, p->transform().parent(), at * 1.01f, p->transform().localScale());
    }
    score += 500;
    SoundManager::PlaySe(SoundName::Se::SE_BubbleErase);
    engine::Destroy(&fb->gameObject());
    ref = nullptr;
    if (--restFinishMoves == 0) {
      endStartTimer = 1;
      Cat1MotionSet(Cat1Motion::Normal);
    }
  }
}

void GameController::Clear() {
  EndFlg = true;
  resultClear = true;

  const int world = SaveData::SelectWorld();
  const int sub = SubNumber();
  if (SaveData::NowStageLoad(world) < sub) {
    SaveData::NowStageRecord(world, sub);
    SaveData::BestStageNum(StageNumber);
  }
  if (SaveData::BestStageNum() < StageNumber) SaveData::BestStageNum(StageNumber);
  engine::LogInfo("世界：" + std::to_string(WorldNumber()) + " 副:" + std::to_string(sub) + " （总舞台:" +
                  std::to_string(StageNumber) + "）");

  if (SaveData::Life() < SaveData::LifeMax()) SaveData::Life(SaveData::Life() + 1);
  engine::LogInfo("生命:" + std::to_string(SaveData::Life()) + " 钻石:" + std::to_string(SaveData::Diamond()));

  Show(clearStar3, score >= StageData::Star3);
  Show(clearStar2, score >= StageData::Star2);
  Show(clearStar1, true);
  const bool starsMissing = score < StageData::Star3;

  const int best = SaveData::NormalBestScoreLoad(StageNumber);
  if (best < score) SaveData::NormalBestScoreRecord(StageNumber, score);

  SendServer(0);

  clearScoreNow = 0;
  SetText(clearScoreText, ScoreText(clearScoreNow));
  clearScoreTimer = 0.8f;
  SetText(clearBestScoreText, ScoreText(best));
  SetText(clearStageNumberText, "关卡 " + std::to_string(StageNumber));
  Show(clearDialog, true);
  Show(headerObject, true);

  if (AndroidAgent* agent = AndroidAgent::instance.get()) {
    agent->showInterstitial();
    agent->showBanner();
  }
  if (SaveData::TutorialNormalNextArrow() >= SaveData::BestStageNum()) Show(tutorialNextGuide, true);
  LastStageCheck();
  SoundManager::PlayMe(SoundName::Se::ME_ResultClear, 0.2f);
  BoostRetryResultJudge(false, starsMissing);
  Show(pauseDialog, false);
  StartCoroutine(StarSounds(this));
  TutorialSetSecond();
}

void GameController::LastStageCheck() {
  if (StageNumber != StageData::StageMax() || lastStageShown) return;
  Show(resultNextButton, false);
  Show(finalStageDialog, true);
  lastStageShown = true;
}

void GameController::GameOverDialogSet() {
  Show(betweenGameOverlearDialog, true);
  gameOverDialogShown = true;
  endStartTimer = 1.5f;
}

void GameController::GameOver() {
  EndFlg = true;
  SendServer(1);

  int now = 0, max = 0;
  const char* text = "";
  const char* textEn = "";
  if (clearColorMax > 0) {
    now = clearColorCount, max = clearColorMax;
    text = "我没能拿到所有的魔导书", textEn = "Fail to drop all the Basilisk";
  } else if (clearDropMax > 0) {
    now = clearDropCount, max = clearDropMax;
    text = "没能全部拿到娃娃哦", textEn = "Fail to help all the babies";
  } else if (clearRotateMax > 0) {
    now = clearRotateCount, max = clearRotateMax;
    text = "没能打开南瓜哦", textEn = "Fail to get all the Gold Dragons";
  } else if (clearGrowthMax > 0) {
    now = clearGrowthCount, max = clearGrowthMax;
    text = "我没能打败所有的鬼", textEn = "Fail to defeat all Hedoron";
  }
  SetText(gameOverConditionNumText, std::to_string(now) + "/" + std::to_string(max));
  SetText(gameOverStageNumberText, "关卡 " + std::to_string(StageNumber));
  SetText(gameOverConditionText, Language::NowLanguage != Language::LANGUAGE::Japanese ? textEn : text);
  Show(gameOverDialog, true);
  Show(headerObject, true);
  SoundManager::PlayMe(SoundName::Se::ME_ResultGameOver, 0.2f);
  BoostRetryResultJudge(true, false);
  Show(pauseDialog, false);
}
