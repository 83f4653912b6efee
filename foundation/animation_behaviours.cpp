#include "foundation/animation_behaviours.h"

#include <exception>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "foundation/scene_change.h"
#include "foundation/scene_name.h"
#include "foundation/wait_for_animation.h"

void AnimEndInActive::OnEnable() { StartCoroutine(WaitEnd()); }

engine::Routine AnimEndInActive::WaitEnd() {
  co_await engine::NextFrame();
  co_await engine::Wait(std::make_shared<WaitForAnimation>(animator.get(), 0));
  const std::vector<std::function<void()>> events = m_events;
  for (const auto& e : events) {
    if (!e) continue;
    try {
      e();
    } catch (const std::exception& ex) {
      engine::LogError(std::string("AnimEndInActive: an event handler failed: ") + ex.what());
    }
  }
  if (engine::GameObject* off = activeOffObj.get()) off->SetActive(false);
  gameObject().SetActive(false);
}

void AnimationActiveFalseToObject::Update() {
  engine::Animator* a = anim.get();
  if (a == nullptr || a->runtimeAnimatorController() == nullptr) return;
  animInfo = a->GetCurrentAnimatorStateInfo(0);
  if (animInfo.normalizedTime >= 1) {
    a->enabled(true);
    gameObject().SetActive(false);
  }
}

void AnimetionActive::SetActiveOn() {
  if (engine::GameObject* g = gameObj.get()) g->SetActive(true);
}

void AnimetionActive::SetActiveOff() {
  if (engine::GameObject* g = gameObj.get()) g->SetActive(false);
}

void AnimetionDestroy::AnimDestroy() {
  if (engine::GameObject* g = gameObj.get()) engine::Destroy(g);
}

void AnimetionEvent::TitleScene() { SceneChange::FadeInOut(ToString(SceneName::Title)); }
