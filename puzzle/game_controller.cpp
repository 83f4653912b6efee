// The controller's shell: start-up, the fixed order of work in each frame, the back key
// and the first-play progress markers.

#include "puzzle/game_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "foundation/dialog_open_close.h"
#include "foundation/save_data.h"
#include "foundation/scene_name.h"
#include "foundation/sound_manager.h"
#include "puzzle/shoot_bubble.h"
#include "stagedata/stage_data.h"

namespace {

bool InMainScene() { return engine::SceneManager::GetActiveScene().name == ToString(SceneName::Main); }

}  // namespace

bool GameController::Shown(const engine::Ref<engine::GameObject>& go) {
  const engine::GameObject* g = go.get();
  return g != nullptr && g->activeSelf();
}

void GameController::Show(const engine::Ref<engine::GameObject>& go, bool on) {
  if (engine::GameObject* g = go.get()) g->SetActive(on);
}

void GameController::Step(const char* name) {
  if (frameStepLog != nullptr) frameStepLog->emplace_back(name);
}

void GameController::ProgressMarker(int stage1Below, int stage1Value, int stage2Below, int stage2Value) {
  const int marker = SaveData::OutProgress();
  // Only ever raised; written without a flush (a later checkpoint stores it).
  if (StageNumber == 1 && marker <= stage1Below) SaveData::OutProgress(stage1Value);
  if (StageNumber == 2 && marker <= stage2Below) SaveData::OutProgress(stage2Value);
}

void GameController::Start() {
  if (!InMainScene()) ProgressMarker(4, 5, 8, 9);

  Show(plusBallIcon, false);
  Show(headerObject, false);
  Show(debugObj, DebugMode);

  InitializePlay();
  DebugInitialize();

  if (ShootBubble* shot = shootBubble.get()) shot->gameObject().SetActive(false);
  itemReflectionFlg = true;

  if (engine::Text* t = headerStageNumberText.get()) t->text(std::to_string(StageNumber));
  ClearFlg = false;
  GameOverFlg = false;
  EndFlg = false;
  SceneChangeFlg = false;
  if (itemEffectNormal) particleObjectList.push_back(itemEffectNormal);

  if (ItemTripleOn) {
    itemThreeShootFlg = true;
    ItemTripleOn = false;
    SaveData::ItemThreeShootHave(SaveData::ItemThreeShootHave() - 1);
    Show(launchPad3, true);
    ++sendThree;
  } else {
    Show(launchPad3, false);
  }
  if (ItemReflectionOn) {
    ItemReflectionOn = false;
    SaveData::ItemReflectShowHave(SaveData::ItemReflectShowHave() - 1);
    ++sendReflect;
  }

  ShootLineGenerate();
  ItemButtonReflesh();
  StarGaugeSetFirst();

  Show(guardObject, true);
  TargetCount();
  ItemReleaseCheck();
  Show(injectionWallButton, true);

  InitializeCycle();

  // The cycle mode plays the normal piece and a stage plays the cycle piece; that pairing
  // is how the game has always sounded.
  SoundManager::PlayBgm(CycleMode ? SoundName::Bgm::BGM_GameNormal : SoundName::Bgm::BGM_GameCycle);

  // The start-up scene's demo board lands one ordinary shot at once, which runs the whole
  // landing and board work a first time before any stage is played.
  if (InMainScene()) HitBubble(0, 0, false);
}

void GameController::InitializePlay() {
  colourQueue.Reset();

  if (!StageData::StageSet(StageNumber)) {
    engine::LogError("GameController: stage " + std::to_string(StageNumber) +
                     " could not be loaded; the last loaded stage's values are used");
  }
  StageType = StageData::StageType;
  moves = StageData::DeathMoves;
  BoostRetryInitialize();

  bubbleList.clear();
  if (engine::Transform* mp = moveParent.get()) mp->localPosition(engine::Vector3::zero());
  MapGenerate();

  CreateShoot(true);
  shootBubbleTemp = shootBubbleTempNext;
  if (ShootBubble* s = shootBubbleTemp.get()) s->gameObject().SetActive(true);

  if (engine::Transform* mp = moveParent.get()) moNextPosition = mp->localPosition();
  MoveStart();
  moMoveSpeed = static_cast<float>(moveActivePosition) * 5.0f / 30.0f;

  eraseReliefObjectList.clear();
  if (engine::GameObject* effect = dropEffect.get()) {
    for (int i = 0; i < 30; ++i) {
      engine::GameObject* copy = engine::Instantiate(effect, effect->transform().parent());
      copy->SetActive(false);
      eraseReliefObjectList.emplace_back(copy);
    }
  }
  PointPopupFill(30);

  Show(shootBubbleEffectParent, false);
  ShowQueuedShots(false);
}

void GameController::ShowQueuedShots(bool on) {
  if (ShootBubble* s = shootBubbleTempNext.get()) s->gameObject().SetActive(on);
  if (engine::SpriteRenderer* p = shootBubbleSubSpriteRenderer.get()) {
    p->gameObject().SetActive(on && moves >= 2);
  }
}

void GameController::MoveStart() {
  const float y = static_cast<float>(positionCount - positionMax) * RangeY;
  moNextPosition.y = y;
  positionMove = y;
  moMoveTime = 0;
  engine::Transform* mp = moveParent.get();
  if (mp == nullptr) return;
  const engine::Vector3 at = mp->localPosition();
  if (engine::Vector3::Distance(at, moNextPosition) < 0.01f) return;
  moveUpFlg = at.y < moNextPosition.y;
}

void GameController::MoveObjectCheck() {
  if (stageChackFlg) return;
  moStartTime -= engine::Time::deltaTime();
  engine::Transform* mp = moveParent.get();
  if (mp == nullptr) return;
  if (!CycleMode && moStartTime > 0) return;
  if (StageType == 0 && !CycleMode) {
    engine::Vector3 p = mp->localPosition();
    const float step = moMoveSpeed * engine::Time::deltaTime();
    const float target = moNextPosition.y;
    const float rest = static_cast<float>(moveActivePosition) * 5.0f / 30.0f;
    if (!moveUpFlg) {
      if (p.y > target) p.y = std::max(target, p.y - step);
      if (p.y <= target) moMoveSpeed = rest;
    } else {
      if (p.y < target) p.y = std::min(target, p.y + step);
      if (p.y >= target) {
        moMoveSpeed = rest;
        if (!firstFlg) {
          firstFlg = true;
          StartDialogSet();
        }
      }
    }
    if (p.y < 0) p.y = 0;
    if (p != mp->localPosition()) mp->localPosition(p);
  }
  if (CycleMode) CycleBoardDescent();
  if (!firstFlg) {
    firstFlg = true;
    StartDialogSet();
  }
}

void GameController::Update() {
  const float dt = engine::Time::deltaTime();

  Step("CatMotion");
  Cat1AnimatorCheck();
  Cat2AnimatorCheck();
  Step("FrameCheck");
  FrameCheck();
  Step("TargetCount");
  ScoreCount();
  TargetCount();
  Step("EndStartTimer");
  endStartTimer -= dt;
  if (ClearFlg) {
    Step("ClearDrop");
    ClearDropCheck();
  }
  if (endStartTimer < 0) {
    Step("EndSequence");
    EndSequenceCheck();
  }
  if (endStartTimer < 0 && GameOverFlg) {
    GameOverFlg = false;
    Continue();
  }
  if (endStartTimer < 0 && gameOverDialogShown) {
    gameOverDialogShown = false;
    GameOver();
  }

  Step("MoveObjectCheck");
  MoveObjectCheck();
  Step("ShootChangeCheck");
  ShootChangeCheck();
  Step("EraseEffectCheck");
  EraseEffectCheck();
  Step("StarGaugeCheck");
  StarGaugeCheck();
  Step("DropEffectCheck");
  DropEffectCheck();
  Step("ParticleCheck");
  ParticleCheck();
  Step("ItemEffectCheck");
  ItemEffectCheck();
  Step("ClearScoreCount");
  ClearScoreCount();

  Step("StartDialog");
  if (Shown(startDialog)) {
    conditionTimer -= dt;
    if (conditionTimer < 0) {
      Show(startDialog, false);
      if (!tutorialFirstFlg) TutorialSetFirst();
    }
  }

  Step("ThisColorChange");
  {
    const ShootBubble* next = shootBubbleTempNext.get();
    Show(thisColorChange, next != nullptr && next->ItemShot());
  }

  Step("SceneChangeCheck");
  SceneChangeCheck();
  Step("TurnEndGimmickCheck");
  TurnEndGimmickCheck();
  Step("ShootColorEffect");
  ShootColorEffectCheck();
  Step("EscapeCheck");
  EscapeCheck();

  if (EndFlg || ClearFlg || GameOverFlg) return;

  Step("Play");
  playTime += dt;
  GuideCheck();
  TapCheck();
  ShootLineCheck();
  RotateCheck();
  // Only this writes the label, so it still shows the count it was last given.
  if (engine::Text* t = movesText.get(); t != nullptr && (t != movesLabel || moves != movesShown)) {
    movesLabel = t;
    movesShown = moves;
    std::string left = std::to_string(moves);
    if (t->text() != left) t->text(std::move(left));
  }
  if (shootFlg) RayCastCheck();
  ItemButtonReflesh();

  Step("Press");
  ItemColorChangeTapCheck();

  if (!CycleMode) return;
  Step("Cycle");
  CycleStep();
}

void GameController::LateUpdate() {
  if (StageType != 0) {
    if (Bubble* hub = rotateParentBubble.get()) {
      // Physics may turn the board but never carry its centre away.
      hub->transform().position(rotateVecKeep);
    }
  }
  if (!EndFlg && !ClearFlg && !GameOverFlg) RayCastDummy();
}

void GameController::OnApplicationQuit() {
  ProgressMarker(5, 6, 9, 10);
  LeaveCycleWithRewards();
}

void GameController::ParticleCheck() {
  if (particleDialogList.empty() || particleObjectList.empty()) return;
  bool dialogShown = false;
  for (const auto& d : particleDialogList) {
    if (Shown(d)) dialogShown = true;
  }
  // Particles would draw over the dialogs.
  for (const auto& p : particleObjectList) {
    engine::GameObject* g = p.get();
    if (g != nullptr && g->activeSelf() == dialogShown) g->SetActive(!dialogShown);
  }
}

void GameController::ShootColorEffectCheck() {
  const ShootBubble* next = shootBubbleTempNext.get();
  int colour = 0;
  if (next != nullptr && moves > 0 && !EndFlg && !ClearFlg && !GameOverFlg && !shootFlg &&
      next->intShootType < 6 && !next->ItemShot()) {
    colour = next->intShootType;
  }
  // Only this shows or hides the glows, so they still stand as they were last set.
  if (colour == shootGlowShown) return;
  shootGlowShown = colour;
  for (size_t i = 0; i < shootBubbleEffectList.size(); ++i) {
    engine::GameObject* g = shootBubbleEffectList[i].get();
    if (g == nullptr) continue;
    const bool on = static_cast<int>(i) + 1 == colour;
    if (g->activeSelf() != on) g->SetActive(on);
  }
}

bool GameController::BackKeyAllowed() const {
  if (!tutorialFirstFlg) return false;
  for (const auto* d : {&startDialog, &tutorialDialog, &continueDialog, &itemPenetrationDialog,
                        &itemAlmightyDialog, &itemColorChangeDialog, &betweenClearDialog,
                        &betweenContinueDialog, &betweenGameOverlearDialog}) {
    if (Shown(*d)) return false;
  }
  return true;
}

void GameController::EscapeCheck() {
  if (EndFlg || ClearFlg || GameOverFlg) {
    Show(pauseDialog, false);
    return;
  }
  if (!engine::Input::GetKeyDown(engine::KeyCode::Escape) || !BackKeyAllowed()) return;
  if (CycleMode) {
    engine::LogError("サイクルモードのポーズのオンオフ");
    return;
  }
  TogglePauseDialog();
}

void GameController::ResumeButton() {
  // The dialog's own way back to play: what the back key does while it is shown.
  if (EndFlg || ClearFlg || GameOverFlg || !Shown(pauseDialog)) return;
  TogglePauseDialog();
}

void GameController::TogglePauseDialog() {
  const bool open = !Shown(pauseDialog);
  if (auto* dialog = pauseDialog ? pauseDialog->GetComponent<DialogOpenClose>() : nullptr) {
    // The dialog hides itself once its closing animation has played.
    if (open) {
      dialog->Open();
    } else {
      dialog->Close();
    }
  } else {
    Show(pauseDialog, open);
  }
  Show(headerObject, open);
}
