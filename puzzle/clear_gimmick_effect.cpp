#include "puzzle/clear_gimmick_effect.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "puzzle/game_controller.h"

void ClearGimmickEffect::Update() {
  const float dt = engine::Time::deltaTime();
  firstWaitTime -= dt;
  if (firstWaitTime > 0) return;
  engine::Transform& t = transform();
  t.localScale(t.localScale() * scaleSpeed);
  moMoveTime += dt * moMoveSpeed * moveSpeed;
  // Without its counter the icon stays where it is: the shown count is left short, while
  // the clear itself reads the real counts.
  engine::GameObject* target = targetObject.get();
  if (target == nullptr) return;
  const engine::Vector3 to = target->transform().position();
  if (engine::Vector3::Distance(t.position(), to) <= kArriveDistance) {
    moMoveTime = 1;
    if (GameController* gc = gameController.get()) {
      ++gc->clearColorNow;
      ++gc->clearDropNow;
      ++gc->clearRotateNow;
      ++gc->clearGrowthNow;
    }
    engine::Destroy(&gameObject());
  }
  t.position(engine::Vector3::Lerp(t.position(), to, moMoveTime));
}
