#pragma once
// The cycle mode's five pots under the board: each catches falling bubbles, grows its
// plant through three levels and then yields the reward kind it holds to the play, drawing
// a new one. Their progress lives in the save between plays.

#include <deque>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/render/sprite.h"

namespace engine {
class Animator;
class Collider;
class GameObject;
class SpriteRenderer;
}  // namespace engine

class GameController;

class PotManager final : public engine::Behaviour {
 public:
  PotManager() = default;
  PotManager(const PotManager&) = default;
  ENGINE_CLONEABLE(PotManager)

  static constexpr int MaxLevel = 2;

  int num = 0;  // pot index 0..4; selects the save keys
  engine::Ref<GameController> gameController;
  engine::Ref<engine::Animator> shakeAnimator, waterAnimator;  // either may be absent
  engine::Ref<engine::GameObject> efParent, pointAnimObj;
  engine::Ref<engine::SpriteRenderer> itemSpriteRenderer;
  std::vector<engine::SpritePtr> itemSprites;  // by reward kind
  // The plant's picture by level (empty picture: nothing grows yet); absent in scenes that
  // animate the plant instead.
  engine::Ref<engine::SpriteRenderer> plantRenderer;
  std::vector<engine::SpritePtr> plantSprites;

  int type = -1;
  int level = 0;
  int nowPoint = 0;
  // Rewards yielded and waiting for their get animation, oldest first.
  std::deque<int> typeStack;
  bool IsPlaying = false;

  int GetLevel() const { return level; }

  void Start() override;
  void Update() override;
  // Reads kind, level and count from the save again.
  void Relode();
  // One bubble caught.
  void BubbleGet();
  void SendAnimatorParam();

 private:
  engine::Routine GetAnimation();
  void StampFirstBubble() const;
};

// A pot's catching area: a solid body tagged "Bubble" that enters it is taken and counted.
class PotCollider final : public engine::Behaviour {
 public:
  PotCollider() = default;
  PotCollider(const PotCollider&) = default;
  ENGINE_CLONEABLE(PotCollider)

  engine::Ref<PotManager> manager;

  void OnTriggerEnter(engine::Collider& other) override;
};

// Keeps the boiling sound looping while any pot has a plant growing.
class PotSoundManager final : public engine::Behaviour {
 public:
  PotSoundManager() = default;
  PotSoundManager(const PotSoundManager&) = default;
  ENGINE_CLONEABLE(PotSoundManager)

  std::vector<engine::Ref<PotManager>> pot;
  bool seBoil = false;

  void Update() override;
};
