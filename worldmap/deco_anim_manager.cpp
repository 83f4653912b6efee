#include "worldmap/deco_anim_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

bool DecoAnimManager::BlockActive() const {
  const engine::Transform* parent = gameObject().transform().parent();
  const engine::GameObject& holder = parent != nullptr ? parent->gameObject() : gameObject();
  return holder.activeInHierarchy();
}

void DecoAnimManager::Open() {
  engine::Animator* a = animator.get();
  if (a == nullptr) return;
  if (!open) {
    a->runtimeAnimatorController(nullptr);
    return;
  }
  isOpen = true;
  if (BlockActive()) StartCoroutine(OpenRoutine(this));
}

engine::Routine DecoAnimManager::OpenRoutine(engine::Ref<DecoAnimManager> self) {
  if (engine::Animator* a = self->animator.get()) {
    a->runtimeAnimatorController(nullptr);
    a->gameObject().SetActive(false);
  }
  co_await engine::WaitForSeconds(self->delayOpenTime);
  if (!self) co_return;
  if (engine::Animator* a = self->animator.get()) {
    a->gameObject().SetActive(true);
    a->runtimeAnimatorController(self->open);
  }
}

void DecoAnimManager::Normal() {
  if (BlockActive()) StartCoroutine(NormalRoutine(this));
}

engine::Routine DecoAnimManager::NormalRoutine(engine::Ref<DecoAnimManager> self) {
  if (engine::Animator* a = self->animator.get()) a->runtimeAnimatorController(nullptr);
  co_await engine::WaitForSeconds(self->delayTime);
  if (!self) co_return;
  if (engine::Animator* a = self->animator.get()) a->runtimeAnimatorController(self->normal);
}

void DecoAnimManager::Update() {
  if (!isOpen) return;
  engine::Animator* a = animator.get();
  // Still in the opening's delay (hidden, no controller yet): nothing has played.
  if (a == nullptr || !a->gameObject().activeInHierarchy() || a->runtimeAnimatorController() != open) return;
  if (a->layerCount() == 0) return;
  if (a->GetCurrentAnimatorStateInfo(0).normalizedTime >= 1) {
    Normal();
    isOpen = false;
  }
}
