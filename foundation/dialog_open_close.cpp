#include "foundation/dialog_open_close.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "foundation/android_agent.h"
#include "foundation/sound_manager.h"

namespace {

engine::GameObject* DirectChild(engine::GameObject& dialog, std::string_view name) {
  for (engine::Transform* child : dialog.transform().children()) {
    if (child->gameObject().name() == name) return &child->gameObject();
  }
  engine::LogError("DialogOpenClose: the dialog \"" + dialog.name() + "\" has no child \"" +
                   std::string(name) + "\"; it opens and closes without that animation");
  return nullptr;
}

engine::Animator* AnimatorOf(engine::GameObject* go) {
  if (go == nullptr) return nullptr;
  if (auto* a = go->GetComponent<engine::Animator>()) return a;
  return go->AddComponent<engine::Animator>();
}

// Clearing first restarts the animation even when the same controller was set before.
void Restart(engine::Animator* animator, const std::shared_ptr<const engine::AnimatorController>& controller) {
  if (animator == nullptr) return;
  animator->runtimeAnimatorController(nullptr);
  animator->runtimeAnimatorController(controller);
}

}  // namespace

void DialogOpenClose::Open() { gameObject().SetActive(true); }

void DialogOpenClose::Close() {
  End();
  SoundManager::PlaySe(SoundName::Se::SE_DialogClose);
}

void DialogOpenClose::End() {
  if (tapedFlg) return;
  Restart(frameAnim.get(), dialogFrameCloseAnim);
  if (engine::GameObject* f = frame.get()) f->SetActive(true);
  Restart(backFilterAnim.get(), dialogFilterCloseAnim);
  if (engine::GameObject* b = backFilter.get()) b->SetActive(true);
  closeFlg = true;
  tapedFlg = true;
  closeTimer = fast ? 1.0f / 3.0f : 0.5f;
}

void DialogOpenClose::OnEnable() {
  closeFlg = false;
  tapedFlg = false;
  frame = DirectChild(gameObject(), "Frame");
  frameAnim = AnimatorOf(frame.get());
  backFilter = DirectChild(gameObject(), "Back Filter");
  backFilterAnim = AnimatorOf(backFilter.get());

  dialogFrameOpenAnim = engine::AnimatorController::Load(FrameOpenAsset);
  dialogFilterOpenAnim = engine::AnimatorController::Load(FilterOpenAsset);
  dialogFrameCloseAnim = engine::AnimatorController::Load(FrameCloseAsset);
  dialogFilterCloseAnim = engine::AnimatorController::Load(FilterCloseAsset);

  if (engine::Animator* a = frameAnim.get()) a->runtimeAnimatorController(dialogFrameOpenAnim);
  if (engine::Animator* a = backFilterAnim.get()) a->runtimeAnimatorController(dialogFilterOpenAnim);
  if (fast) {
    if (engine::Animator* a = frameAnim.get()) a->speed(1.5f);
    if (engine::Animator* a = backFilterAnim.get()) a->speed(1.5f);
  }
  SoundManager::PlaySe(SoundName::Se::SE_DialogOpen);
  if (gameObject().name() == PauseDialogName) {
    if (AndroidAgent* agent = AndroidAgent::instance.get()) agent->showInterstitial();
  }
}

void DialogOpenClose::Update() {
  if (!closeFlg) return;
  // A dialog shown over a paused game (time scale 0) must still close.
  const float dt = engine::Time::deltaTime();
  closeTimer -= dt == 0.0f ? 0.015f : dt;
  if (closeTimer < 0) {
    gameObject().SetActive(false);
    closeFlg = false;
  }
}
