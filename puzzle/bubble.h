#pragma once
// One slot of the play board. Every slot holds a cell, the empty ones too (hidden and
// marked empty), so a shot can land anywhere and the grid keeps its shape.

#include <cstdint>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/sprite.h"
#include "puzzle/cell_rules.h"
#include "stagedata/bubble_type.h"

namespace engine {
class Animator;
class GameObject;
class Rigidbody;
class SphereCollider;
class SpriteRenderer;
}  // namespace engine

class GameController;

class Bubble final : public engine::Behaviour {
 public:
  // The kinds live with the map format (stagedata); the play scene names them here.
  using BubbleType = ::BubbleType;
  static constexpr int BubbleTypeCount = ::BubbleTypeCount;

  // The member's name as text ("Green"); "?" for a value outside the enumeration.
  static std::string_view BubbleTypeName(BubbleType type) { return ::BubbleTypeName(type); }

  Bubble() = default;
  Bubble(const Bubble&) = default;
  ENGINE_CLONEABLE(Bubble)
  void RemapReferences(const engine::CloneMap& map) override;

 private:
  // The flight step checks every cell by these four: kept together, next to the component's
  // own fields, they come in one read from memory.
  bool hitMoveStartFlg = false;
  bool hitMoveReturnFlg = false;

 public:
  // The game only ever sets it (an emptied slot stays empty; new cells come as new objects),
  // which BoardWatch relies on.
  bool noneFlg = false;

 private:
  bool turn_effect_flg_ = false;

 public:
  // Hidden while a turn-end gimmick effect plays in its place.
  bool turnEffectFlg() const { return turn_effect_flg_; }
  void turnEffectFlg(bool on) {
    if (on == turn_effect_flg_) return;
    turn_effect_flg_ = on;
    ++change_stamp_;
  }
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  engine::Ref<GameController> gameController;
  engine::Ref<engine::Rigidbody> rigidBody;
  engine::Ref<engine::SphereCollider> sphereCollider;
  engine::Ref<engine::Animator> animator;
  BubbleType bubbleType = BubbleType::None;
  int PositionX = 0;
  int PositionY = 0;
  bool hitFlg = false;
  bool deleteCheckFlg = false;
  bool gimmickDeleteCheckFlg = false;
  bool breakFlg = false;
  bool dropCheckFlg = false;
  bool dropFlg = false;
  bool levitation = false;
  int hitPoint = 0;
  int colorSubType = 0;
  bool hitPointCheck = false;
  bool infectionCheck = false;
  bool clearDropSub = false;
  int clearDropType = 0;
  int clearDropIndex = 0;
  bool clearGrowthSub = false;
  int clearGrowthIndex = 0;
  engine::Ref<Bubble> originalGrowth;
  bool nextGrowthFlg = false;
  engine::Ref<engine::GameObject> growthObject;
  float deletePosition = 0;
  bool invisible = false;
  bool invisibleDeleted = false;
  engine::Ref<engine::GameObject> releifEffectTemp;
  int releifEffectType = 0;
  bool needleEraseFlg = false;
  bool itemColorChangeClickFlg = false;
  bool guideCheckedFlg = false;
  bool guideRestFlg = false;
  engine::Ref<engine::GameObject> normalEffect1;
  engine::Ref<engine::GameObject> normalEffect2;
  engine::Ref<engine::GameObject> changeColorMyselfEffectNormal;
  engine::Ref<engine::GameObject> changeColorMyselfEffectChange;

  // Sets the picture, kind and slot; Adhesion and Rotate anchor the slot, and the
  // rotating centre has no picture of its own.
  void Initilize(engine::SpritePtr sprite, BubbleType t, int x, int y);
  // No sprite hides the picture. A drop target spanning several slots draws at scale one.
  void InitializeGimmick(engine::SpritePtr sprite, int hp, int ct);
  bool BreakCheck() const;
  bool BreakCheckBreakRound() const;
  // An empty slot or a plain colour.
  bool NormalBubbleCheck() const {
    return bubbleType == BubbleType::None || CellRules::Of(bubbleType).plain;
  }
  // Moves on whenever any cell starts its wobble, is shown or hidden (created ones too) or has
  // its turn-effect mark changed. With that, the cells' transforms (Transform::watchedMoves)
  // and the board's slots unchanged, a pass over the cells finds them as it left them.
  static std::uint64_t ChangeStamp() { return change_stamp_; }
  void OnEnable() override { ++change_stamp_; }
  void OnDisable() override { ++change_stamp_; }

  // Starts the landing wobble toward `moveVec` (ignored on an empty slot).
  void HitMoveSet(engine::Vector3 moveVec, float spd);
  // One step of the wobble; run every frame by the flight step.
  void HitMoveCheck();
  bool HitMoving() const { return hitMoveStartFlg || hitMoveReturnFlg; }
  // Asks the memory for what the flight step's check reads of this bubble, ahead of it.
  void PrefetchChecked() const {
    __builtin_prefetch(this);  // the component's own fields: its object
    __builtin_prefetch(&turn_effect_flg_);
  }

 private:
  static inline std::uint64_t change_stamp_ = 0;
  bool destroyFlg = false;
  engine::Vector3 firstLocalPositon{};
  engine::Vector3 targetLocalPositon{};
  float hitMoveSpeedCorrect = 1;
};

// A ceiling slot above row 0: a shot touching it lands in row 0 at column `num`.
class DummyBubble final : public engine::Behaviour {
 public:
  DummyBubble() = default;
  DummyBubble(const DummyBubble&) = default;
  ENGINE_CLONEABLE(DummyBubble)
  int num = 0;
};
