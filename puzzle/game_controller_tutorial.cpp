// The start dialog with the stage's target, the tutorial pages before play and after the
// result (each once per stage, remembered in the save store), the free items of the item
// stages, and the shot-by-shot guidance of the very first play.

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/image.h"
#include "foundation/save_data.h"
#include "foundation/scene_name.h"
#include "foundation/sound_manager.h"
#include "puzzle/game_controller.h"
#include "puzzle/shoot_bubble.h"

namespace {

bool InMainScene() { return engine::SceneManager::GetActiveScene().name == ToString(SceneName::Main); }

struct StagePage {
  int stage, page;
};
constexpr StagePage kFirstPages[] = {{1, 0},  {2, 1},   {3, 2},   {4, 3},   {5, 4},   {7, 5},   {8, 6},
                                     {10, 7}, {12, 8},  {15, 9},  {16, 10}, {18, 11}, {21, 12}, {29, 13},
                                     {30, 14}, {42, 15}, {43, 16}, {48, 17}, {77, 18}};
constexpr StagePage kSecondPages[] = {{5, 0}, {7, 1}, {11, 2}, {14, 3}, {16, 4}, {20, 5}};
constexpr int kCyclePage = 19;
constexpr int kCycleSecondPage = 6;
// How long the first play's word of praise stays up.
constexpr float kPraiseSeconds = 2.5f;

template <size_t N>
int PageOf(const StagePage (&table)[N], int stage) {
  for (const StagePage& e : table) {
    if (e.stage == stage) return e.page;
  }
  return -1;
}

engine::GameObject* Page(const std::vector<engine::Ref<engine::GameObject>>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<size_t>(index)].get();
}

void HideAll(const std::vector<engine::Ref<engine::GameObject>>& list) {
  for (const auto& ref : list) {
    if (engine::GameObject* g = ref.get()) g->SetActive(false);
  }
}

void Flush() {
  if (!engine::Prefs::Save()) engine::LogError("GameController: the tutorial marks could not be written");
}

engine::Routine SecondGuidance(engine::Ref<GameController> gc, float wait) {
  co_await engine::WaitForSeconds(wait);
  GameController* g = gc.get();
  if (g == nullptr) co_return;
  if (engine::GameObject* guard = g->guardObject.get()) guard->SetActive(false);
  engine::Ref<engine::GameObject> praise = g->stage1First2Dialog;
  if (engine::GameObject* d = praise.get()) d->SetActive(true);
  co_await engine::WaitForSeconds(kPraiseSeconds);
  if (engine::GameObject* d = praise.get()) d->SetActive(false);
}

}  // namespace

int GameController::TutorialFirstPage(int stage) { return PageOf(kFirstPages, stage); }
int GameController::TutorialSecondPage(int stage) { return PageOf(kSecondPages, stage); }

void GameController::StartDialogSet() {
  if (engine::Image* to = gameOverConditionImage ? gameOverConditionImage->GetComponent<engine::Image>() : nullptr) {
    if (const engine::Image* from = clearImage.get()) to->sprite(from->sprite());
  }
  Show(clearConditionDrop, clearDropMax > 0);
  Show(clearConditionColor, clearColorMax > 0);
  Show(clearConditionRotate, clearRotateMax > 0);
  Show(clearConditionGrowth, clearGrowthMax > 0);
  Show(clearConditionCycle, CycleMode);
  Show(startDialog, true);
  Show(guardObject, false);
  SoundManager::PlayMe(SoundName::Se::ME_Start, 0.2f);
}

void GameController::TutorialSetFirst() {
  tutorialFirstFlg = true;
  if (!shootBubbleEffectList.empty()) {
    // The colour glows' holder: the parent of the first glow's parent.
    if (const engine::GameObject* first = shootBubbleEffectList.front().get()) {
      engine::Transform* p = first->transform().parent();
      engine::Transform* holder = p != nullptr ? p->parent() : nullptr;
      if (holder != nullptr) holder->gameObject().SetActive(true);
    }
  }
  Show(shootBubbleEffectParent, true);
  ShowQueuedShots(true);
  if (ShootBubble* s = shootBubbleTemp.get()) s->gameObject().SetActive(true);
  if (InMainScene()) return;

  HideAll(tutorialFirstList);
  if (CycleMode) {
    if (SaveData::TutorialFirstLoad(CycleStageNum) == 0 || DebugTutorialFlg) {
      if (engine::GameObject* page = Page(tutorialFirstList, kCyclePage)) {
        Show(tutorialDialog, true);
        page->SetActive(true);
        SaveData::TutorialFirstRecord(CycleStageNum, 1);
        engine::LogInfo("<color=#e0ffff>【チュートリアルA】ID:" + std::to_string(kCyclePage) + "</color>");
      }
    }
    return;
  }

  if (SaveData::TutorialFirstLoad(StageNumber) == 0 || DebugTutorialFlg) {
    const int index = TutorialFirstPage(StageNumber);
    // A free item goes with its page: a page that cannot be shown leaves its flag unset,
    // so granting without it would hand the item out again at every play.
    if (engine::GameObject* page = Page(tutorialFirstList, index)) {
      if (StageNumber == 8) {
        SaveData::ItemAlmightyHave(SaveData::ItemAlmightyHave() + 1);
        Show(releaseAlParent, true);
      } else if (StageNumber == 12) {
        SaveData::ItemPenetrationHave(SaveData::ItemPenetrationHave() + 1);
        Show(releasePeParent, true);
      } else if (StageNumber == 15) {
        SaveData::ItemColorChangeHave(SaveData::ItemColorChangeHave() + 1);
        Show(releaseCCParent, true);
      }
      Show(tutorialDialog, true);
      page->SetActive(true);
      SaveData::TutorialFirstRecord(StageNumber, 1);
      engine::LogInfo("<color=#e0ffff>【チュートリアルA】ID:" + std::to_string(index) + "</color>");
    } else if (index >= 0) {
      engine::LogError("GameController: tutorial page " + std::to_string(index) + " is missing from the scene");
    }
  }
  Flush();
}

void GameController::TutorialSetSecond() {
  HideAll(tutorialFirstList);
  HideAll(tutorialSecondList);
  if (!CycleMode) {
    if (SaveData::TutorialSecondLoad(StageNumber) == 0 || DebugTutorialFlg) {
      const int index = TutorialSecondPage(StageNumber);
      if (engine::GameObject* page = Page(tutorialSecondList, index)) {
        Show(tutorialDialog, true);
        page->SetActive(true);
        SaveData::TutorialSecondRecord(StageNumber, 1);
        engine::LogInfo("<color=#e0ffff>【チュートリアルB】ID:" + std::to_string(index) + "</color>");
      }
    }
    return;
  }
  if (SaveData::TutorialSecondLoad(CycleStageNum) == 0 || DebugTutorialFlg) {
    if (engine::GameObject* page = Page(tutorialSecondList, kCycleSecondPage)) page->SetActive(true);
    SaveData::TutorialSecondRecord(CycleStageNum, 1);
    Flush();
  }
}

void GameController::Stage1FirstChack() {
  if (SaveData::TutorialStageFirst() != 0 || CycleMode) return;
  Show(stage1FirstDialog, true);
  if (engine::BoxCollider* box = stage1FirstCollider.get()) box->gameObject().SetActive(true);
}

void GameController::Stage1FirstShot() {
  SaveData::TutorialStageFirst(1);
  Show(stage1FirstHole, false);
  Show(stage1FirstDialog, false);
  if (engine::BoxCollider* box = stage1FirstCollider.get()) box->gameObject().SetActive(false);
  Show(guardObject, true);
  StartCoroutine(SecondGuidance(engine::Ref<GameController>(this), stage1FirstWaitTime), "Stage1FirstSecond");
}
