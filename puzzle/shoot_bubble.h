#pragma once
// The shot at the launcher: the loaded one and the one dealt after it. Flight and landing
// build on these fields; dealing only needs the kind and the picture.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/sprite.h"

#include <vector>

namespace engine {
class Rigidbody;
class Collider;
class SphereCollider;
class SpriteRenderer;
struct Collision;
}  // namespace engine

class GameController;

class ShootBubble final : public engine::Behaviour {
 public:
  enum class CharacterType { None = 0, Red = 1, Yellow = 2, Blue = 3, Purple = 4, Green = 5 };

  ShootBubble() = default;
  ShootBubble(const ShootBubble&) = default;
  ENGINE_CLONEABLE(ShootBubble)
  void RemapReferences(const engine::CloneMap& map) override;

  CharacterType charaType = CharacterType::None;
  engine::Ref<GameController> gameController;
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  engine::Ref<engine::Rigidbody> rigidBody;
  engine::Ref<engine::SphereCollider> sphereCollider;
  // 1-5 a plain colour, 6 the bomb shot, 10 the penetration look, 11 the almighty look.
  int intShootType = 0;
  bool shootFlg = false;
  bool hitFlg = false;
  bool penetrateFlg = false;
  float penetrateTimer = 1;
  int penetrateCount = 0;
  bool almightyFlg = false;
  bool meteorFlg = false;
  engine::Vector3 oldVec{};
  bool seWallHitPlayed = false;

  // Sets the picture and kind and takes the current position as the last one.
  void Initilize(engine::SpritePtr sprite, int type);
  // Loaded shots do not collide; a flying one does.
  void SetTrigger(bool trigger);
  // The item looks (penetration, almighty) cannot be swapped or coloured.
  bool ItemShot() const { return penetrateFlg || almightyFlg || intShootType == 10 || intShootType == 11; }

  // ---- flight and landing ----
  // Trail effects by kind: 0-4 the colours, 5 the bomb, 6 the almighty shot.
  std::vector<engine::Ref<engine::GameObject>> shootParticleList;
  engine::Ref<engine::GameObject> nowParticle;
  // Chooses and starts the trail at launch; the bomb flag turns the shot into the bomb.
  void ParticleSet(bool greenSkill);
  // Lands the flying shot once it is close to its predicted cell (normal board only).
  void Update() override;
  // The step clamp and the wall sound, after every per-frame update.
  void LateUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;
  // Whether this shot may land now: flying and not landed yet.
  bool CanLand() const { return shootFlg && !hitFlg; }
  // ---- end of flight and landing ----
};
