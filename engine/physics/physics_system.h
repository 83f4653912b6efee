#pragma once
// The physics part of the frame loop, over Box2D. Every fixed step it pushes the transforms
// of static and kinematic colliders (and teleported dynamic bodies) to the world, applies the
// pending forces, steps, writes the dynamic bodies back to their transforms, and then tells
// the behaviours of both objects of every contact and trigger overlap.
//
// Events are delivered after the step in a fixed order: collisions, then triggers; within
// each, Enter, Stay, Exit; within those, pairs by the creation order of their colliders, the
// older collider's objects first. A contact reaches the behaviours on the collider's object
// and, when that collider is a child shape of a body, the behaviours on the body's object.
// No Exit is sent for a pair whose collider was disabled or destroyed.
//
// Contacts follow the usual engine rules: solid contacts need a dynamic body on one side;
// trigger overlaps need a body (dynamic or kinematic) on at least one side.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/system.h"
#include "engine/physics/raycast_hit.h"

class b2World;
class b2Body;
class b2Fixture;
class b2Contact;

namespace engine {

class Behaviour;
class Collider;
class Rigidbody;

class PhysicsSystem final : public System {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  // The current App's physics, added to it on first use; nullptr without an App.
  static PhysicsSystem* Get();
  // The current App's physics if it has one (never creates it).
  static PhysicsSystem* Find();

  const char* Name() const override { return "Physics"; }
  void OnFixedStep(float dt) override;
  void OnAfterFixedStep() override;

  Vector3 gravity() const { return gravity_; }
  void gravity(Vector3 value);
  void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;
  bool LayersCollide(int layer1, int layer2) const;

  // Planar casts; see Physics for the rules.
  bool Cast(Vector3 origin, Vector3 direction, float radius, float maxDistance, int layerMask,
            RaycastHit* hit);
  std::vector<Collider*> Overlap(Vector3 position, float radius, int layerMask);

  void SyncTransforms();

  // For the components.
  void Register(Collider* c);
  // A collider's shape or kind was set.
  void ShapeSet() { colliders_dirty_ = true; }
  void Unregister(Collider* c);
  void Register(Rigidbody* rb);
  void Unregister(Rigidbody* rb);

  std::size_t bodyCount() const { return bodies_.size(); }
  std::size_t colliderCount() const { return colliders_.size(); }
  // Box2D steps taken so far: a fixed step where every body sleeps and nothing in the world
  // was made, moved or set takes none (contacts and overlaps are still delivered).
  std::uint64_t worldSteps() const { return world_steps_; }

  struct ContactData {
    Vector2 point[2];
    int count = 0;
    Vector2 normal;             // from collider a to collider b
    Vector2 relative_velocity;  // b's velocity minus a's
  };
  struct Pair {
    std::uint64_t a = 0, b = 0;  // instance ids, a < b
    bool trigger = false;
    Ref<Collider> ca, cb;
    // The same colliders, good to use as they stand while no collider has left the system
    // since the pair was found, when colliders_gone_ stood at `gone`: a still board's lasting
    // pairs are read every step, and each Ref costs a look-up in the object table.
    Collider* pa = nullptr;
    Collider* pb = nullptr;
    std::uint64_t gone = ~std::uint64_t{0};
    ContactData data;
  };

 private:
  class Listener;
  class Filter;

  void SyncBody(Rigidbody& rb);
  void ApplySettings(Rigidbody& rb);
  void UpdateMass(Rigidbody& rb);
  void RebuildJoint(Rigidbody& rb);
  void SyncCollider(Collider& c);
  void DestroyFixture(Collider& c);
  void DetachColliders(Rigidbody& rb);
  void ApplyPendingForces(Rigidbody& rb);
  void ReadBack(Rigidbody& rb);
  void CollectPairs();
  void CollectKinematicTriggerPairs();
  void Deliver();
  void DeliverPair(const Pair& p, int phase);
  void Prefetch(const std::vector<const Pair*>& pairs);
  // Side `side` (0 a, 1 b) of a pair: its collider, or nullptr once it was destroyed. While
  // no collider has left the system since the pair was found it is the kept pointer, and in
  // the system; after that it is looked up and may be one taken out.
  Collider* Side(const Pair& p, int side) const;
  // False when `self`'s side of a lasting pair is sure to have no hearer of its stay: the list
  // kept on the collider is trusted, empty and still holds. Reads no more than the collider
  // and the two objects' component versions.
  bool MayHearStay(const Collider& self, bool trigger) const;
  // The behaviours that hear a lasting pair's stay on `self`'s side, into `out`.
  void StayTargets(Collider& self, Rigidbody* body, bool trigger, std::vector<Ref<Behaviour>>& out);
  // The hearer lists kept on `self` were made for its object as it is and for the object of
  // `body` (its rigidbody, when on another object) as it is.
  static bool HearersHold(const Collider& self, const Rigidbody* body);
  Rigidbody* BodyOf(const Collider& c) const;
  b2Body* Ground();
  static int LayerOf(const Collider& c);
  bool WorldBounds(Vector2& lo, Vector2& hi);

  std::unique_ptr<b2World> world_;
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<Filter> filter_;
  b2Body* ground_ = nullptr;
  Vector3 gravity_{0, -9.81f, 0};
  std::uint32_t ignore_[32] = {};
  std::vector<Collider*> colliders_;
  // Counts colliders taken out of the system (disabled, deactivated, destroyed).
  std::uint64_t colliders_gone_ = 0;
  std::vector<Rigidbody*> bodies_;
  bool topology_dirty_ = true;
  bool refilter_all_ = false;
  int non_dynamic_triggers_ = 0;
  bool bounds_valid_ = false;
  Vector2 bounds_lo_{}, bounds_hi_{};
  // A shape was made, dropped or moved (or its layer or kind changed): the cast bounds and
  // the kinematic trigger overlaps are worked out again.
  void ShapesChanged() {
    bounds_valid_ = false;
    kinematic_pairs_stale_ = true;
    world_changed_ = true;
    colliders_dirty_ = true;
  }
  // A collider was added or its shape set since the last pass over the colliders.
  bool colliders_dirty_ = true;
  // Transform::watchedMoves() and GameObject::layerChanges() as of that pass.
  std::uint64_t seen_moves_ = 0, seen_layers_ = 0;
  // Something in the Box2D world was made, moved, dropped or set since its last step; with
  // that false and every body asleep the step is left out.
  bool world_changed_ = true;
  std::uint64_t world_steps_ = 0;
  bool AnyBodyAwake() const;
  // Trigger overlaps among kinematic and static shapes depend on those shapes alone (a
  // kinematic body only moves by its transform), so a step where none of them changed
  // reuses the last step's.
  std::vector<Pair> kinematic_pairs_;
  bool kinematic_pairs_stale_ = true;
  int kinematic_pairs_triggers_ = -1;  // non_dynamic_triggers_ when they were found

  std::vector<Pair> began_;    // contacts that began during the step
  std::vector<Pair> current_;  // pairs touching after the step, sorted
  std::vector<Pair> previous_;
  std::vector<Ref<Behaviour>> targets_;  // DeliverPair's list, kept between calls
  std::vector<const Pair*> enter_, stay_;  // Deliver's lists, kept between steps
  std::vector<Pair> exits_;
};

}  // namespace engine
