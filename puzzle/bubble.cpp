#include "puzzle/bubble.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "puzzle/cell_rules.h"
#include "puzzle/game_controller.h"

using BT = Bubble::BubbleType;

namespace {
// Wobble speed in board units per second, before the speed divisor.
constexpr float kHitMoveSpeed = 0.45f;
constexpr float kHitMoveArrive = 0.01f;
}  // namespace

void Bubble::RemapReferences(const engine::CloneMap& map) {
  map.Remap(spriteRenderer);
  map.Remap(rigidBody);
  map.Remap(sphereCollider);
  map.Remap(animator);
  map.Remap(growthObject);
  map.Remap(releifEffectTemp);
  map.Remap(normalEffect1);
  map.Remap(normalEffect2);
  map.Remap(changeColorMyselfEffectNormal);
  map.Remap(changeColorMyselfEffectChange);
}

void Bubble::Initilize(engine::SpritePtr sprite, BubbleType t, int x, int y) {
  if (engine::SpriteRenderer* sr = spriteRenderer.get()) sr->sprite(std::move(sprite));
  bubbleType = t;
  PositionX = x;
  PositionY = y;
  hitFlg = false;
  breakFlg = false;
  if (CellRules::Of(t).anchors) levitation = true;
  if (t == BT::Rotate) {
    if (engine::SpriteRenderer* sr = spriteRenderer.get()) sr->enabled(false);
  }
  firstLocalPositon = transform().localPosition();
}

void Bubble::InitializeGimmick(engine::SpritePtr sprite, int hp, int ct) {
  if (engine::SpriteRenderer* sr = spriteRenderer.get()) {
    if (!sprite) {
      sr->enabled(false);
    } else {
      sr->sprite(std::move(sprite));
      if (bubbleType == BT::ClearDrop && (clearDropType == 2 || clearDropType == 3) && !clearDropSub) {
        // The picture spans several slots; it is drawn at its own size, not the cell's.
        engine::Transform& t = sr->transform();
        if (&t != &transform()) t.localScale(engine::Vector3::one());
      }
    }
  }
  hitPoint = hp;
  colorSubType = ct;
}

bool Bubble::BreakCheck() const {
  if (!CellRules::Of(bubbleType).matchable) return false;
  if (invisible || clearDropSub || clearGrowthSub) return false;
  return hitPoint <= 0;
}

bool Bubble::BreakCheckBreakRound() const {
  if (!CellRules::Of(bubbleType).blastable) return false;
  return !(invisible || clearDropSub || clearGrowthSub);
}

void Bubble::HitMoveSet(engine::Vector3 moveVec, float spd) {
  if (noneFlg) return;
  targetLocalPositon = moveVec;
  firstLocalPositon = transform().localPosition();
  hitMoveSpeedCorrect = spd == 0 ? 1 : spd;
  hitMoveStartFlg = true;
  hitMoveReturnFlg = false;
  ++change_stamp_;
}

void Bubble::HitMoveCheck() {
  const float step = kHitMoveSpeed * engine::Time::deltaTime() / hitMoveSpeedCorrect;
  engine::Transform& t = transform();
  if (hitMoveStartFlg) {
    const engine::Vector3 target = targetLocalPositon;
    const bool nan = std::isnan(target.x) || std::isnan(target.y) || std::isnan(target.z);
    if (nan || engine::Vector3::Distance(t.localPosition(), target) < kHitMoveArrive) {
      hitMoveStartFlg = false;
      hitMoveReturnFlg = true;
    } else {
      t.localPosition(engine::Vector3::MoveTowards(t.localPosition(), target, step));
      return;
    }
  }
  if (hitMoveReturnFlg) {
    if (engine::Vector3::Distance(t.localPosition(), firstLocalPositon) < kHitMoveArrive) {
      t.localPosition(firstLocalPositon);
      hitMoveReturnFlg = false;
    } else {
      t.localPosition(engine::Vector3::MoveTowards(t.localPosition(), firstLocalPositon, step));
    }
  }
}
