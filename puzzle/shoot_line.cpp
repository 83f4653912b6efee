#include "puzzle/shoot_line.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "puzzle/bubble.h"
#include "puzzle/game_controller.h"

void ShootLine::RemapReferences(const engine::CloneMap& map) { map.Remap(spriteRenderer); }

bool ShootLine::Shown() const {
  const engine::SpriteRenderer* sr = spriteRenderer.get();
  return sr != nullptr && sr->enabled() && gameObject().activeInHierarchy();
}

void ShootLine::Show(bool on) {
  if (engine::SpriteRenderer* sr = spriteRenderer.get(); sr != nullptr && sr->enabled() != on) sr->enabled(on);
}

void ShootLine::Hit() {
  Show(false);
  timer = 0.06f;
}

void ShootLine::Update() { timer -= engine::Time::deltaTime(); }

bool ShootLine::TouchStops(const engine::GameObject& other, int stageType) {
  if (other.CompareTag("Bubble")) {
    const Bubble* b = other.GetComponent<Bubble>();
    // A cell bursting this turn will be gone before the shot gets there.
    return b == nullptr || !b->deleteCheckFlg;
  }
  return stageType == 0 && other.CompareTag("TopBubble");
}

void ShootLine::OnTriggerStay(engine::Collider& other) {
  if (TouchStops(other.gameObject(), GameController::StageType)) Hit();
}
