// Dealing the shot colours and swapping the loaded shot with its preview. The colour rules
// live in ColourQueue; this side makes the shot objects and keeps the pictures in step.

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/sprite_renderer.h"
#include "foundation/save_data.h"
#include "foundation/sound_manager.h"
#include "puzzle/game_controller.h"
#include "puzzle/shoot_bubble.h"

void GameController::CreateShoot(bool isFirst) {
  // The helper cat hands over every shot but the play's first.
  if (!isFirst) Cat2MotionSet(Cat2Motion::Trade);
  const std::vector<int> present = BoardColours();

  if (ShootBubble* temp = shootBubble.get()) {
    engine::Transform& tt = temp->transform();
    engine::GameObject* copy = engine::Instantiate(&temp->gameObject(), tt.parent());
    copy->transform().localScale(tt.localScale());
    copy->transform().localPosition(tt.localPosition());
    copy->transform().localRotation(tt.localRotation());
    copy->SetActive(true);
    shootBubbleTempNext = copy->GetComponent<ShootBubble>();
  } else {
    engine::LogError("GameController: the scene has no shot template; no shot is dealt");
  }

  engine::SpriteRenderer* preview = shootBubbleSubSpriteRenderer.get();
  const engine::SpritePtr oldPreviewPicture = preview != nullptr ? preview->sprite() : nullptr;

  const ColourQueue::Deal deal = colourQueue.CreateShoot(present, SaveData::TutorialStageFirst() != 0);

  if (deal.hadPreview && moves >= 1) {
    if (engine::SpriteRenderer* d = shootChangeDummy2_1.get()) {
      d->sprite(oldPreviewPicture);
      d->gameObject().SetActive(true);
    }
    ShootChangeObjectOff();
    shootChangeTimer = ShootChangeTime;
  }

  if (preview != nullptr) preview->sprite(SpriteAt(bubbleSpriteList, colourQueue.shootColorSub));
  if (ShootBubble* next = shootBubbleTempNext.get()) {
    next->Initilize(SpriteAt(bubbleSpriteList, colourQueue.shootColor), colourQueue.shootColor);
    next->SetTrigger(true);
  }
  if (moves < 2 && preview != nullptr) preview->gameObject().SetActive(false);
  reflectFlg = false;
  if (preview != nullptr) {
    if (auto* a = preview->gameObject().GetComponent<engine::Animator>()) a->enabled(true);
  }
}

void GameController::RestBubbleCheck() {
  const std::vector<int> present = BoardColours();
  if (present.empty()) return;
  int loaded = 0;
  int previewCount = 0;
  const ShootBubble* next = shootBubbleTempNext.get();
  const int loadedKind = next != nullptr ? next->intShootType : colourQueue.shootColor;
  for (const auto& row : bubbleList) {
    for (const auto& ref : row) {
      const Bubble* b = ref.get();
      if (b == nullptr) continue;
      const int c = CellColour(*b);
      if (c == 0) continue;
      if (c == loadedKind) ++loaded;
      if (c == colourQueue.shootColorSub) ++previewCount;
    }
  }
  const ColourQueue::Reroll r = colourQueue.RestBubbleCheck(present, loaded, previewCount);
  if (r.loaded) {
    if (ShootBubble* s = shootBubbleTempNext.get()) {
      s->Initilize(SpriteAt(bubbleSpriteList, colourQueue.shootColor), colourQueue.shootColor);
    }
  }
  if (r.preview) {
    if (engine::SpriteRenderer* p = shootBubbleSubSpriteRenderer.get()) {
      p->sprite(SpriteAt(bubbleSpriteList, colourQueue.shootColorSub));
    }
  }
}

void GameController::ShootChangeButton() {
  ShootBubble* loaded = shootBubbleTempNext.get();
  if (EndFlg || shootFlg || loaded == nullptr || moves < 2 || shootChangeTimer > 0 || shootChangeFlg ||
      loaded->ItemShot()) {
    return;
  }
  SoundManager::PlaySe(SoundName::Se::SE_BubbleTrade);
  Cat2MotionSet(Cat2Motion::Trade);
  GuideReset();
  engine::SpriteRenderer* preview = shootBubbleSubSpriteRenderer.get();
  if (engine::SpriteRenderer* d = shootChangeDummy2_1.get()) {
    d->sprite(preview != nullptr ? preview->sprite() : nullptr);
    d->gameObject().SetActive(true);
  }
  shootChangeTimer = ShootChangeTime;
  ShootChangeObjectOff();
  if (engine::SpriteRenderer* d = shootChangeDummy1_2.get()) {
    const engine::SpriteRenderer* ls = loaded->spriteRenderer.get();
    d->sprite(ls != nullptr ? ls->sprite() : nullptr);
    d->gameObject().SetActive(true);
  }
  colourQueue.Swap();
  loaded->Initilize(SpriteAt(bubbleSpriteList, colourQueue.shootColor), colourQueue.shootColor);
  if (preview != nullptr) preview->sprite(SpriteAt(bubbleSpriteList, colourQueue.shootColorSub));

  if (auto* a = loaded->gameObject().GetComponent<engine::Animator>()) a->enabled(false);
  loaded->transform().localScale(engine::Vector3::one());
  if (preview != nullptr) {
    if (auto* a = preview->gameObject().GetComponent<engine::Animator>()) a->enabled(false);
    preview->transform().localScale(engine::Vector3{0.35f, 0.35f, 0.35f});
  }
}

void GameController::ShootChangeObjectOff() {
  if (engine::SpriteRenderer* d = shootChangeDummy2_1.get()) {
    if (engine::Transform* group = d->transform().parent()) group->gameObject().SetActive(true);
  }
  if (ShootBubble* s = shootBubbleTempNext.get()) s->gameObject().SetActive(false);
  if (engine::SpriteRenderer* p = shootBubbleSubSpriteRenderer.get()) p->gameObject().SetActive(false);
  shootChangeFlg = true;
}

void GameController::ShootChangeCheck() {
  shootChangeTimer -= engine::Time::deltaTime();
  if (!shootChangeFlg) return;
  engine::SpriteRenderer* d21 = shootChangeDummy2_1.get();
  if (d21 != nullptr) {
    if (const auto* a = d21->gameObject().GetComponent<engine::Animator>()) {
      if (a->isActiveAndEnabled() && a->runtimeAnimatorController() &&
          a->GetCurrentAnimatorStateInfo(0).normalizedTime < 1) {
        return;
      }
    }
  }
  if (shootChangeTimer >= 0) return;
  if (engine::SpriteRenderer* p = shootBubbleSubSpriteRenderer.get()) {
    if (moves > 1) p->gameObject().SetActive(true);
  }
  if (ShootBubble* s = shootBubbleTempNext.get()) s->gameObject().SetActive(true);
  if (d21 != nullptr) {
    if (engine::Transform* group = d21->transform().parent()) group->gameObject().SetActive(false);
    d21->gameObject().SetActive(false);
  }
  if (engine::SpriteRenderer* d12 = shootChangeDummy1_2.get()) d12->gameObject().SetActive(false);
  shootChangeFlg = false;
}
