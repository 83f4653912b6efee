// The hand-over to turn resolution, in its smallest form: the shot is used up, the next one
// is loaded, every cell is struck-able again and the board scroll target is set. Matching,
// gimmicks, falls, score and the stage tests come with turn resolution, which replaces
// this file.

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "puzzle/game_controller.h"
#include "puzzle/shoot_bubble.h"

void GameController::DeleteBubbleCheck(int /*x*/, int /*y*/, bool /*almighty*/) {}

void GameController::GimmickCheckHitAfter(int /*x*/, int /*y*/) {}

void GameController::BubbleHitCall() {
  // The demonstration board of the start-up scene keeps its shot.
  if (engine::SceneManager::GetActiveScene().name == "Main") return;
  if (ShootBubble* s = shootBubbleTemp.get()) {
    if (engine::GameObject* trail = s->nowParticle.get()) {
      trail->transform().SetParent(nullptr, true);
      engine::Destroy(trail, 1.0f);
    }
    engine::Destroy(&s->gameObject());
  }
  shootBubbleTemp = shootBubbleTempNext;
  int lowest = -1;
  for (size_t y = 0; y < bubbleList.size(); ++y) {
    for (const auto& ref : bubbleList[y]) {
      Bubble* b = ref.get();
      if (b == nullptr) continue;
      if (b->gameObject().layer() != UILayer) b->gameObject().layer(UILayer);
      if (engine::SphereCollider* c = b->sphereCollider.get(); c != nullptr && !c->enabled()) c->enabled(true);
      if (b->noneFlg) continue;
      lowest = static_cast<int>(y);
      b->hitFlg = false;
      b->deleteCheckFlg = false;
      b->gimmickDeleteCheckFlg = false;
      b->dropFlg = false;
      b->hitPointCheck = false;
      b->itemColorChangeClickFlg = false;
      b->infectionCheck = false;
      b->invisible = false;
    }
  }
  shootFlg = false;
  positionCount = lowest + 1;
  MoveStart();
  reflectCount = 0;
  generateX = 0;
  generateY = 0;
}
