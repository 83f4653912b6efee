// The flying shot's own steps: landing near its predicted cell, the per-frame step clamp
// and wall sound, the landings by contact, and the trail chosen at launch.

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "foundation/sound_manager.h"
#include "puzzle/game_controller.h"
#include "puzzle/shoot_bubble.h"

namespace {

// A shot heading for a row-0 cell can graze the ceiling slot beside it before it comes
// close enough to the predicted cell; it lands where the aim guide showed, as a strike on
// a cell does. Without a prediction (or while cycle rows are added) the slot touched counts.
void LandAgainstTop(GameController& gc, int slot) {
  if (gc.yosokuBubble && (!GameController::CycleMode || !gc.addRunning)) {
    gc.HitBubbleYosoku(false);
  } else {
    gc.HitTop(slot);
  }
}

}  // namespace

void ShootBubble::ParticleSet(bool greenSkill) {
  int index = 0;
  if (greenSkill) {
    meteorFlg = true;
    intShootType = 6;
    index = 5;
  } else if (intShootType >= 1 && intShootType <= 5) {
    index = intShootType - 1;
  }
  if (almightyFlg) index = 6;
  if (index < static_cast<int>(shootParticleList.size())) {
    if (engine::GameObject* trail = shootParticleList[static_cast<size_t>(index)].get()) {
      trail->SetActive(true);
      nowParticle = trail;
    }
  }
}

void ShootBubble::Update() {
  GameController* gc = gameController.get();
  if (gc == nullptr || GameController::StageType != 0) return;
  // The rotating board lands only by striking a cell; the normal board lands as soon as
  // the shot is close to its predicted cell, normally before it touches anything.
  if (!CanLand() || penetrateFlg || !gc->yosokuBubble || gc->shootBubbleTemp.get() != this) return;
  if (!gc->YosokuDistanceChack()) return;
  gc->HitBubbleYosoku(false);
  hitFlg = true;
}

void ShootBubble::LateUpdate() {
  if (!shootFlg) return;
  engine::Vector3 p = transform().position();
  if (p.x <= -GameController::ReflectPositionX || p.x >= GameController::ReflectPositionX) {
    if (!seWallHitPlayed) SoundManager::PlaySe(SoundName::Se::SE_WallHit);
    seWallHitPlayed = true;
  } else {
    seWallHitPlayed = false;
  }
  const engine::Vector3 clamped = AimPath::StepClamp(p, oldVec);
  if (clamped != p) {
    transform().position(clamped);
    p = clamped;
  }
  oldVec = p;
}

void ShootBubble::OnCollisionEnter(const engine::Collision& collision) {
  GameController* gc = gameController.get();
  engine::GameObject* other = collision.gameObject();
  if (gc == nullptr || other == nullptr || !CanLand() || penetrateFlg) return;
  if (other->CompareTag("Bubble")) {
    // A wall dummy beside an odd row's end cell stands for that cell.
    Bubble* cell = other->GetComponentInParent<Bubble>();
    if (cell == nullptr || cell->hitFlg) return;
    cell->hitFlg = true;
    gc->HitBubble(cell->PositionX, cell->PositionY, false);
    hitFlg = true;
  } else if (GameController::StageType == 0 && other->CompareTag("TopBubble")) {
    if (const DummyBubble* d = other->GetComponent<DummyBubble>()) {
      LandAgainstTop(*gc, d->num);
      hitFlg = true;
    }
  }
}

void ShootBubble::OnTriggerEnter(engine::Collider& other) {
  GameController* gc = gameController.get();
  if (gc == nullptr || !CanLand() || intShootType == 10 || GameController::StageType != 0) return;
  if (!other.CompareTag("TopBubble")) return;
  if (const DummyBubble* d = other.gameObject().GetComponent<DummyBubble>()) {
    LandAgainstTop(*gc, d->num);
    hitFlg = true;
  }
}
