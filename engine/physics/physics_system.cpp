#include "engine/physics/physics_system.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;
// Below this a pose counts as unchanged: smaller than anything the board can show, larger
// than the rounding of a transform written back and read again.
constexpr float kPoseEpsilon = 1e-5f;
// Box2D cannot build a polygon thinner than this.
constexpr float kMinHalfExtent = 0.001f;
constexpr float kFriction = 0.6f;

constexpr float kShapeSphere = 1.0f;
constexpr float kShapeBox = 2.0f;

enum Phase { kEnter = 0, kStay = 1, kExit = 2 };

float WrapAngle(float a) { return std::remainder(a, 2.0f * kPi); }

float PlanarAngle(const Quaternion& q) {
  Vector3 r = q * Vector3::right();
  return std::atan2(r.y, r.x);
}

bool Finite(float v) { return std::isfinite(v); }
bool Finite(Vector3 v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

// Changes whenever any transform from `t` up to (not including) `stop` changes or is
// re-parented. Stopping at the body keeps a moving body from touching its shapes.
std::uint64_t ChainSignature(const Transform* t, const Transform* stop) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (; t != nullptr && t != stop; t = t->parent()) {
    h = Mix(h, reinterpret_cast<std::uintptr_t>(t));
    h = Mix(h, t->version());
  }
  return Mix(h, reinterpret_cast<std::uintptr_t>(stop));
}

// Changes whenever the chain of parents from `t` up to `stop` (or the root) changes.
std::uint64_t ParentsSignature(const Transform* t, const Transform* stop) {
  std::uint64_t h = 0x84222325cbf29ce4ULL;
  for (; t != nullptr && t != stop; t = t->parent()) h = Mix(h, reinterpret_cast<std::uintptr_t>(t));
  return Mix(h, reinterpret_cast<std::uintptr_t>(stop));
}

// ChainSignature up to the root, walked only when the world stamp says something up the tree
// changed since `stamp` was taken (a still board then costs no walks).
std::uint64_t RootSignature(const Transform& t, std::uint64_t& stamp, std::uint64_t known) {
  const std::uint64_t now = t.worldStamp();
  if (now == stamp) return known;
  stamp = now;
  return ChainSignature(&t, nullptr);
}

Collider* ColliderOf(b2Fixture* f) {
  return reinterpret_cast<Collider*>(f->GetUserData().pointer);
}

b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
Vector2 FromB2(b2Vec2 v) { return {v.x, v.y}; }

bool SameKey(const PhysicsSystem::Pair& x, const PhysicsSystem::Pair& y) {
  return x.a == y.a && x.b == y.b && x.trigger == y.trigger;
}
bool KeyLess(const PhysicsSystem::Pair& x, const PhysicsSystem::Pair& y) {
  if (x.a != y.a) return x.a < y.a;
  if (x.b != y.b) return x.b < y.b;
  return x.trigger < y.trigger;
}

PhysicsSystem::Pair MakePair(Collider* c1, Collider* c2, bool trigger) {
  PhysicsSystem::Pair p;
  bool swap = c1->GetInstanceID() > c2->GetInstanceID();
  Collider* a = swap ? c2 : c1;
  Collider* b = swap ? c1 : c2;
  p.a = a->GetInstanceID();
  p.b = b->GetInstanceID();
  p.ca = a;
  p.cb = b;
  p.pa = a;
  p.pb = b;
  p.trigger = trigger;
  return p;
}

PhysicsSystem::Pair PairOf(b2Contact* contact) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  Collider* ca = ColliderOf(fa);
  Collider* cb = ColliderOf(fb);
  bool trigger = fa->IsSensor() || fb->IsSensor();
  PhysicsSystem::Pair p = MakePair(ca, cb, trigger);
  bool swapped = p.a != ca->GetInstanceID();
  if (!trigger) {
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    int n = std::min(contact->GetManifold()->pointCount, 2);
    p.data.count = n;
    for (int i = 0; i < n; ++i) p.data.point[i] = FromB2(wm.points[i]);
    Vector2 normal = FromB2(wm.normal);
    p.data.normal = swapped ? -normal : normal;
    b2Vec2 va = fa->GetBody()->GetLinearVelocity();
    b2Vec2 vb = fb->GetBody()->GetLinearVelocity();
    Vector2 rel = FromB2(vb - va);
    p.data.relative_velocity = swapped ? -rel : rel;
  }
  return p;
}

}  // namespace

// ---- Box2D callbacks (they only record; behaviours hear of contacts after the step) ------

class PhysicsSystem::Listener final : public b2ContactListener {
 public:
  explicit Listener(PhysicsSystem& s) : s_(s) {}
  void BeginContact(b2Contact* contact) override { s_.began_.push_back(PairOf(contact)); }

 private:
  PhysicsSystem& s_;
};

class PhysicsSystem::Filter final : public b2ContactFilter {
 public:
  explicit Filter(PhysicsSystem& s) : s_(s) {}
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    return s_.LayersCollide(LayerOf(*ColliderOf(a)), LayerOf(*ColliderOf(b)));
  }

 private:
  PhysicsSystem& s_;
};

// ---- system --------------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem()
    : world_(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f))),
      listener_(std::make_unique<Listener>(*this)),
      filter_(std::make_unique<Filter>(*this)) {
  world_->SetContactListener(listener_.get());
  world_->SetContactFilter(filter_.get());
}

PhysicsSystem::~PhysicsSystem() {
  // Components that outlive the system (they should not) must not call back into it.
  for (Collider* c : colliders_) {
    c->system_ = nullptr;
    c->fixture_ = nullptr;
    c->static_body_ = nullptr;
    c->owner_ = nullptr;
  }
  for (Rigidbody* rb : bodies_) {
    rb->system_ = nullptr;
    rb->body_ = nullptr;
    rb->joint_ = nullptr;
  }
  world_->SetContactListener(nullptr);
  world_.reset();
}

PhysicsSystem* PhysicsSystem::Find() {
  App* app = App::TryCurrent();
  return app == nullptr ? nullptr : app->GetSystem<PhysicsSystem>();
}

PhysicsSystem* PhysicsSystem::Get() {
  App* app = App::TryCurrent();
  if (app == nullptr) return nullptr;
  if (auto* s = app->GetSystem<PhysicsSystem>()) return s;
  auto owned = std::make_unique<PhysicsSystem>();
  PhysicsSystem* s = owned.get();
  app->AddSystem(std::move(owned));
  return s;
}

void PhysicsSystem::gravity(Vector3 value) {
  if (!Finite(value)) {
    LogError("Physics: ignored a gravity that is not a finite number");
    return;
  }
  gravity_ = value;
  world_->SetGravity({value.x, value.y});
  world_changed_ = true;
}

namespace {
bool ValidLayer(int layer) { return layer >= 0 && layer < 32; }
}  // namespace

void PhysicsSystem::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (!ValidLayer(layer1) || !ValidLayer(layer2)) {
    LogError("Physics.IgnoreLayerCollision: layers must be 0 to 31, not " + std::to_string(layer1) +
             " and " + std::to_string(layer2));
    return;
  }
  auto set = [&](int a, int b) {
    if (ignore) ignore_[a] |= (1u << b);
    else ignore_[a] &= ~(1u << b);
  };
  set(layer1, layer2);
  set(layer2, layer1);
  refilter_all_ = true;
  kinematic_pairs_stale_ = true;
}

bool PhysicsSystem::GetIgnoreLayerCollision(int layer1, int layer2) const {
  if (!ValidLayer(layer1) || !ValidLayer(layer2)) return false;
  return (ignore_[layer1] >> layer2) & 1u;
}

bool PhysicsSystem::LayersCollide(int layer1, int layer2) const {
  if (!ValidLayer(layer1) || !ValidLayer(layer2)) return false;
  return ((ignore_[layer1] >> layer2) & 1u) == 0;
}

// ---- registration ---------------------------------------------------------------------------

void PhysicsSystem::Register(Collider* c) {
  if (c->system_ == this) return;
  c->system_ = this;
  c->index_ = colliders_.size();
  colliders_.push_back(c);
  c->shape_dirty_ = true;
  c->owner_dirty_ = true;
  c->unusable_ = false;
  c->owner_ = nullptr;
  c->signature_ = 0;
  c->world_stamp_ = 0;
  c->transform().watch();
  kinematic_pairs_stale_ = true;
  colliders_dirty_ = true;
}

void PhysicsSystem::Unregister(Collider* c) {
  if (c->system_ != this) return;
  ++colliders_gone_;
  DestroyFixture(*c);
  if (c->static_body_ != nullptr) {
    world_->DestroyBody(c->static_body_);
    c->static_body_ = nullptr;
  }
  std::size_t i = c->index_;
  if (i < colliders_.size() && colliders_[i] == c) {
    colliders_[i] = colliders_.back();
    colliders_[i]->index_ = i;
    colliders_.pop_back();
  }
  c->system_ = nullptr;
  c->owner_ = nullptr;
  ShapesChanged();
}

void PhysicsSystem::Register(Rigidbody* rb) {
  if (rb->system_ == this) return;
  rb->system_ = this;
  rb->index_ = bodies_.size();
  bodies_.push_back(rb);
  rb->settings_dirty_ = true;
  rb->mass_dirty_ = true;
  topology_dirty_ = true;
  kinematic_pairs_stale_ = true;
}

void PhysicsSystem::Unregister(Rigidbody* rb) {
  if (rb->system_ != this) return;
  DetachColliders(*rb);
  for (Collider* c : colliders_) {
    if (c->owner_ == rb) {
      c->owner_ = nullptr;
      c->owner_dirty_ = true;
    }
  }
  if (rb->body_ != nullptr) {
    if (rb->body_->GetType() == b2_dynamicBody) {
      rb->velocity_ = FromB2(rb->body_->GetLinearVelocity());
      rb->angular_velocity_ = rb->body_->GetAngularVelocity();
    }
    world_->DestroyBody(rb->body_);  // takes its joint with it
    world_changed_ = true;
    rb->body_ = nullptr;
    rb->joint_ = nullptr;
  }
  std::size_t i = rb->index_;
  if (i < bodies_.size() && bodies_[i] == rb) {
    bodies_[i] = bodies_.back();
    bodies_[i]->index_ = i;
    bodies_.pop_back();
  }
  rb->system_ = nullptr;
  topology_dirty_ = true;
  kinematic_pairs_stale_ = true;
}

void PhysicsSystem::DetachColliders(Rigidbody& rb) {
  if (rb.body_ == nullptr) return;
  for (b2Fixture* f = rb.body_->GetFixtureList(); f != nullptr;) {
    b2Fixture* next = f->GetNext();
    Collider* c = ColliderOf(f);
    rb.body_->DestroyFixture(f);
    c->fixture_ = nullptr;
    c->owner_ = nullptr;
    c->owner_dirty_ = true;
    f = next;
  }
  ShapesChanged();
}

void PhysicsSystem::DestroyFixture(Collider& c) {
  if (c.fixture_ == nullptr) return;
  c.fixture_->GetBody()->DestroyFixture(c.fixture_);
  c.fixture_ = nullptr;
  if (c.owner_ != nullptr) c.owner_->mass_dirty_ = true;
  ShapesChanged();
}

int PhysicsSystem::LayerOf(const Collider& c) { return c.layer_; }

b2Body* PhysicsSystem::Ground() {
  if (ground_ == nullptr) {
    b2BodyDef def;
    def.type = b2_staticBody;
    ground_ = world_->CreateBody(&def);
  }
  return ground_;
}

// ---- pushing transforms to the world -------------------------------------------------------

void PhysicsSystem::SyncTransforms() {
  // Each body's sync reads the body, its object, its transform and its Box2D body one after
  // another; asked for ahead, a stage at a time for all bodies, the waits overlap.
  for (const Rigidbody* rb : bodies_) __builtin_prefetch(rb);
  for (const Rigidbody* rb : bodies_) {
    rb->gameObject().Prefetch();
    if (rb->body_ != nullptr) __builtin_prefetch(rb->body_);
  }
  for (const Rigidbody* rb : bodies_) rb->gameObject().transform().PrefetchWorld();
  bool bodies_changed = false;
  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    Rigidbody& rb = *bodies_[i];
    SyncBody(rb);
    bodies_changed = bodies_changed || rb.shapes_dirty_ || rb.mass_dirty_;
  }
  // The shapes are gone through only when something they depend on may have changed: one
  // of their transforms (or one above it) moved, an object's layer, a shape's settings, a
  // body. On a still board none did, and the last pass holds.
  const std::uint64_t moves = Transform::watchedMoves();
  const std::uint64_t layers = GameObject::layerChanges();
  if (bodies_changed || colliders_dirty_ || topology_dirty_ || refilter_all_ || moves != seen_moves_ ||
      layers != seen_layers_) {
    colliders_dirty_ = false;
    non_dynamic_triggers_ = 0;
    for (std::size_t i = 0; i < colliders_.size(); ++i) SyncCollider(*colliders_[i]);
    // Every pose read now, so that the next move of any of them is counted.
    for (Collider* c : colliders_) c->transform().worldStamp();
    seen_moves_ = Transform::watchedMoves();
    seen_layers_ = GameObject::layerChanges();
  }
  topology_dirty_ = false;
  refilter_all_ = false;
  for (Rigidbody* rb : bodies_) {
    rb->shapes_dirty_ = false;
    if (rb->mass_dirty_) UpdateMass(*rb);
  }
}

void PhysicsSystem::SyncBody(Rigidbody& rb) {
  Transform& t = rb.transform();
  if (rb.body_ == nullptr) {
    Vector3 p = t.position();
    float a = PlanarAngle(t.rotation());
    if (!Finite(p) || !Finite(a)) {
      LogError("Physics: the body of '" + rb.gameObject().name() +
               "' has a position that is not a finite number; it is placed at the origin");
      p = {};
      a = 0;
    }
    b2BodyDef def;
    def.type = rb.is_kinematic_ ? b2_kinematicBody : b2_dynamicBody;
    def.position.Set(p.x, p.y);
    def.angle = a;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&rb);
    rb.body_ = world_->CreateBody(&def);
    world_changed_ = true;
    if (!rb.is_kinematic_) {
      rb.body_->SetLinearVelocity(ToB2(rb.velocity_));
      rb.body_->SetAngularVelocity(rb.angular_velocity_);
    }
    rb.world_stamp_ = 0;
    rb.signature_ = RootSignature(t, rb.world_stamp_, 0);
    rb.frozen_anchor_ = {p.x, p.y};
    rb.settings_dirty_ = true;
    rb.mass_dirty_ = true;
    rb.shapes_dirty_ = true;
    topology_dirty_ = true;
    kinematic_pairs_stale_ = true;
  } else {
    std::uint64_t sig = RootSignature(t, rb.world_stamp_, rb.signature_);
    if (sig != rb.signature_) {
      rb.signature_ = sig;
      rb.shapes_dirty_ = true;
      Vector3 p = t.position();
      float a = PlanarAngle(t.rotation());
      b2Vec2 bp = rb.body_->GetPosition();
      if (!Finite(p) || !Finite(a)) {
        LogError("Physics: '" + rb.gameObject().name() +
                 "' was moved to a position that is not a finite number; the move is ignored");
      } else if (std::fabs(p.x - bp.x) > kPoseEpsilon || std::fabs(p.y - bp.y) > kPoseEpsilon ||
                 std::fabs(WrapAngle(a - rb.body_->GetAngle())) > kPoseEpsilon) {
        // Moved by its transform: a teleport that keeps the velocity.
        rb.body_->SetTransform({p.x, p.y}, a);
        rb.body_->SetAwake(true);
        if (std::fabs(p.x - bp.x) > kPoseEpsilon || std::fabs(p.y - bp.y) > kPoseEpsilon) {
          rb.frozen_anchor_ = {p.x, p.y};
          if (rb.joint_ != nullptr) rb.settings_dirty_ = true;
        }
        ShapesChanged();
      }
    }
  }
  if (rb.settings_dirty_) ApplySettings(rb);
}

void PhysicsSystem::ApplySettings(Rigidbody& rb) {
  kinematic_pairs_stale_ = true;  // the body's kind may change
  world_changed_ = true;
  b2Body* body = rb.body_;
  b2BodyType want = rb.is_kinematic_ ? b2_kinematicBody : b2_dynamicBody;
  if (body->GetType() != want) {
    if (want == b2_kinematicBody) {
      rb.velocity_ = FromB2(body->GetLinearVelocity());
      rb.angular_velocity_ = body->GetAngularVelocity();
    }
    body->SetType(want);
    // A kinematic body follows its transform only; velocity would make it drift.
    if (want == b2_kinematicBody) {
      body->SetLinearVelocity({0, 0});
      body->SetAngularVelocity(0);
    }
    rb.frozen_anchor_ = FromB2(body->GetPosition());
  }
  body->SetGravityScale(rb.use_gravity_ ? 1.0f : 0.0f);
  body->SetLinearDamping(rb.drag_);
  body->SetAngularDamping(rb.angular_drag_);
  bool fixed = HasFlag(rb.constraints_, RigidbodyConstraints::FreezeRotationZ);
  if (body->IsFixedRotation() != fixed) body->SetFixedRotation(fixed);
  // Continuous collision against moving bodies too (the rotating hub is one).
  body->SetBullet(want == b2_dynamicBody);
  body->SetAwake(true);
  RebuildJoint(rb);
  rb.mass_dirty_ = true;
  rb.settings_dirty_ = false;
}

void PhysicsSystem::RebuildJoint(Rigidbody& rb) {
  if (rb.joint_ != nullptr) {
    world_->DestroyJoint(rb.joint_);
    rb.joint_ = nullptr;
  }
  if (rb.is_kinematic_) return;
  bool fx = HasFlag(rb.constraints_, RigidbodyConstraints::FreezePositionX);
  bool fy = HasFlag(rb.constraints_, RigidbodyConstraints::FreezePositionY);
  if (!fx && !fy) return;
  b2Vec2 anchor = ToB2(rb.frozen_anchor_);
  // Pinning through a joint lets the solver treat a frozen axis as immovable, so a strike
  // off the pivot turns the body instead of pushing it.
  if (fx && fy) {
    b2RevoluteJointDef def;
    def.Initialize(Ground(), rb.body_, anchor);
    rb.joint_ = world_->CreateJoint(&def);
  } else {
    b2WheelJointDef def;
    def.Initialize(Ground(), rb.body_, anchor, fx ? b2Vec2(0, 1) : b2Vec2(1, 0));
    def.stiffness = 0;
    def.damping = 0;
    rb.joint_ = world_->CreateJoint(&def);
  }
}

void PhysicsSystem::UpdateMass(Rigidbody& rb) {
  rb.mass_dirty_ = false;
  world_changed_ = true;
  b2Body* body = rb.body_;
  if (body == nullptr || body->GetType() != b2_dynamicBody) return;
  // Shapes give the centre and the spread of the mass; the body's own mass scales them.
  body->ResetMassData();
  b2MassData md;
  body->GetMassData(&md);
  if (md.mass > 0) {
    float s = rb.mass_ / md.mass;
    md.I *= s;
    md.mass = rb.mass_;
  } else {
    md.mass = rb.mass_;
    md.center.SetZero();
    md.I = 0;
  }
  body->SetMassData(&md);
}

namespace {

template <class Pred>
Rigidbody* FindOwner(const Collider& c, Pred registered) {
  for (const Transform* t = &c.transform(); t != nullptr; t = t->parent()) {
    if (Rigidbody* rb = t->gameObject().FindComponent<Rigidbody>([&](Rigidbody& r) { return registered(&r); })) {
      return rb;
    }
  }
  return nullptr;
}

}  // namespace

void PhysicsSystem::SyncCollider(Collider& c) {
  int layer = c.gameObject().layer();
  Rigidbody* owner = c.owner_;
  bool need = c.shape_dirty_ || (c.fixture_ == nullptr && !c.unusable_);
  if (topology_dirty_ || c.owner_dirty_) {
    owner = FindOwner(c, [this](Rigidbody* rb) { return rb->system_ == this && rb->body_ != nullptr; });
    need = true;
  }
  // A shape on a body walks only up to its body (usually no step at all); a static one
  // up to the root, which its world stamp spares while nothing above it moves.
  std::uint64_t sig = owner != nullptr ? ChainSignature(&c.transform(), &owner->transform())
                      : RootSignature(c.transform(), c.world_stamp_, c.signature_);
  if (sig != c.signature_) {
    need = true;
    // Something up the chain moved or the chain itself changed. In the second case the
    // shape may have been moved under another body, or out from under its own, or a
    // static one under a body: its owner is looked for again, or it would stay a shape of
    // the body it had.
    const std::uint64_t parents = ParentsSignature(&c.transform(), owner != nullptr ? &owner->transform() : nullptr);
    Rigidbody* found = owner;
    if (parents != c.parents_) {
      c.parents_ = parents;
      found = FindOwner(c, [this](Rigidbody* rb) { return rb->system_ == this && rb->body_ != nullptr; });
    }
    if (found != owner) {
      owner = found;
      sig = owner != nullptr ? ChainSignature(&c.transform(), &owner->transform())
                             : RootSignature(c.transform(), c.world_stamp_, c.signature_);
    }
  }
  if (owner != nullptr) c.world_stamp_ = 0;
  if (owner != nullptr && owner->shapes_dirty_) need = true;
  if (layer != c.layer_) {
    c.layer_ = layer;
    if (c.fixture_ != nullptr) {
      c.fixture_->Refilter();
      kinematic_pairs_stale_ = true;
      world_changed_ = true;
    }
  } else if (refilter_all_ && c.fixture_ != nullptr) {
    c.fixture_->Refilter();
    kinematic_pairs_stale_ = true;
    world_changed_ = true;
  }
  if (need) {
    c.signature_ = sig;
    c.shape_dirty_ = false;
    c.owner_dirty_ = false;

    Transform& t = c.transform();
    Vector3 wp = t.position();
    float wa = PlanarAngle(t.rotation());
    Vector3 ws = t.lossyScale();

    // The shape's frame within its body (a static collider's own body sits on it).
    b2Vec2 rel_p(0, 0);
    float rel_a = 0;
    if (owner != nullptr) {
      const b2Transform& xf = owner->body_->GetTransform();
      rel_p = b2MulT(xf, b2Vec2(wp.x, wp.y));
      rel_a = WrapAngle(wa - owner->body_->GetAngle());
    }
    b2Rot rel_q(rel_a);

    float g[6] = {0, 0, 0, 0, 0, 0};
    bool valid = Finite(wp) && Finite(wa) && Finite(ws);
    if (auto* s = dynamic_cast<SphereCollider*>(&c)) {
      Vector3 ctr = s->center();
      b2Vec2 local = rel_p + b2Mul(rel_q, b2Vec2(ctr.x * ws.x, ctr.y * ws.y));
      float r = s->radius() * std::max(std::fabs(ws.x), std::fabs(ws.y));
      g[0] = local.x;
      g[1] = local.y;
      g[2] = r;
      g[5] = kShapeSphere;
      valid = valid && Finite(r) && r > 0;
    } else if (auto* b = dynamic_cast<BoxCollider*>(&c)) {
      Vector3 ctr = b->center();
      Vector3 size = b->size();
      b2Vec2 local = rel_p + b2Mul(rel_q, b2Vec2(ctr.x * ws.x, ctr.y * ws.y));
      g[0] = local.x;
      g[1] = local.y;
      g[2] = std::fabs(size.x * ws.x) * 0.5f;
      g[3] = std::fabs(size.y * ws.y) * 0.5f;
      g[4] = rel_a;
      g[5] = kShapeBox;
      valid = valid && Finite(g[2]) && Finite(g[3]) && g[2] >= kMinHalfExtent && g[3] >= kMinHalfExtent;
    } else {
      valid = false;
    }

    if (!valid) {
      LogError("Physics: the collider of '" + c.gameObject().name() +
               "' has no usable shape (zero or invalid size, or a position that is not a "
               "finite number); it takes no part until that changes");
      DestroyFixture(c);
      c.owner_ = owner;
      c.unusable_ = true;
      return;
    }
    c.unusable_ = false;

    if (owner == nullptr) {
      if (c.static_body_ == nullptr) {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position.Set(wp.x, wp.y);
        def.angle = wa;
        c.static_body_ = world_->CreateBody(&def);
        ShapesChanged();
      } else {
        b2Vec2 bp = c.static_body_->GetPosition();
        if (std::fabs(bp.x - wp.x) > 0 || std::fabs(bp.y - wp.y) > 0 ||
            std::fabs(WrapAngle(wa - c.static_body_->GetAngle())) > kPoseEpsilon) {
          c.static_body_->SetTransform({wp.x, wp.y}, wa);
          ShapesChanged();
        }
      }
    }

    b2Body* target = owner != nullptr ? owner->body_ : c.static_body_;
    bool same = c.fixture_ != nullptr && c.fixture_->GetBody() == target && c.owner_ == owner &&
                c.fixture_->IsSensor() == c.is_trigger_;
    for (int i = 0; same && i < 6; ++i) {
      if (std::fabs(g[i] - c.built_[i]) > kPoseEpsilon) same = false;
    }
    if (!same) {
      DestroyFixture(c);
      if (owner != nullptr && c.static_body_ != nullptr) {
        world_->DestroyBody(c.static_body_);
        c.static_body_ = nullptr;
      }
      b2CircleShape circle;
      b2PolygonShape box;
      b2FixtureDef fd;
      if (g[5] == kShapeSphere) {
        circle.m_p.Set(g[0], g[1]);
        circle.m_radius = g[2];
        fd.shape = &circle;
      } else {
        box.SetAsBox(g[2], g[3], b2Vec2(g[0], g[1]), g[4]);
        fd.shape = &box;
      }
      // Triggers carry no mass, so a trigger child does not shift its body's centre.
      fd.density = c.is_trigger_ ? 0.0f : 1.0f;
      fd.friction = kFriction;
      fd.restitution = 0;
      fd.isSensor = c.is_trigger_;
      fd.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
      c.fixture_ = target->CreateFixture(&fd);
      std::copy(g, g + 6, c.built_);
      if (owner != nullptr) owner->mass_dirty_ = true;
      ShapesChanged();
    }
    c.owner_ = owner;
  }
  if (c.fixture_ != nullptr && c.is_trigger_ &&
      (c.owner_ == nullptr || c.owner_->is_kinematic_)) {
    ++non_dynamic_triggers_;
  }
}

// ---- the step ------------------------------------------------------------------------------

void PhysicsSystem::ApplyPendingForces(Rigidbody& rb) {
  b2Body* body = rb.body_;
  bool any = rb.force_.x != 0 || rb.force_.y != 0 || rb.torque_ != 0 || rb.impulse_.x != 0 ||
             rb.impulse_.y != 0 || rb.angular_impulse_ != 0 || rb.velocity_change_.x != 0 ||
             rb.velocity_change_.y != 0 || rb.angular_velocity_change_ != 0;
  if (any && body != nullptr && body->GetType() == b2_dynamicBody) {
    body->SetAwake(true);
    if (rb.force_.x != 0 || rb.force_.y != 0) body->ApplyForceToCenter(ToB2(rb.force_), true);
    if (rb.torque_ != 0) body->ApplyTorque(rb.torque_, true);
    if (rb.impulse_.x != 0 || rb.impulse_.y != 0) body->ApplyLinearImpulseToCenter(ToB2(rb.impulse_), true);
    if (rb.angular_impulse_ != 0) body->ApplyAngularImpulse(rb.angular_impulse_, true);
    if (rb.velocity_change_.x != 0 || rb.velocity_change_.y != 0) {
      body->SetLinearVelocity(body->GetLinearVelocity() + ToB2(rb.velocity_change_));
    }
    if (rb.angular_velocity_change_ != 0) {
      body->SetAngularVelocity(body->GetAngularVelocity() + rb.angular_velocity_change_);
    }
  }
  // Forces on a kinematic body do nothing, and are not kept for later.
  rb.force_ = {};
  rb.torque_ = 0;
  rb.impulse_ = {};
  rb.angular_impulse_ = 0;
  rb.velocity_change_ = {};
  rb.angular_velocity_change_ = 0;
}

void PhysicsSystem::OnFixedStep(float dt) {
  SyncTransforms();
  for (Rigidbody* rb : bodies_) ApplyPendingForces(*rb);
  began_.clear();
  if (world_changed_ || AnyBodyAwake()) {
    world_changed_ = false;
    world_->Step(dt, 8, 3);
    ++world_steps_;
    bounds_valid_ = false;
    for (Rigidbody* rb : bodies_) ReadBack(*rb);
  }
  CollectPairs();
}

bool PhysicsSystem::AnyBodyAwake() const {
  // With every body asleep and the world as the last step left it, Box2D's step would move
  // nothing, touch no contact and find no new one: it is left out.
  for (const Rigidbody* rb : bodies_) {
    if (rb->body_ != nullptr && rb->body_->IsAwake()) return true;
  }
  return false;
}

void PhysicsSystem::ReadBack(Rigidbody& rb) {
  b2Body* body = rb.body_;
  if (body == nullptr || body->GetType() != b2_dynamicBody || !body->IsAwake()) return;
  bool fx = HasFlag(rb.constraints_, RigidbodyConstraints::FreezePositionX);
  bool fy = HasFlag(rb.constraints_, RigidbodyConstraints::FreezePositionY);
  if (fx || fy) {
    // The joint holds the axis within the solver's slop; put it back exactly.
    b2Vec2 p = body->GetPosition();
    b2Vec2 v = body->GetLinearVelocity();
    b2Vec2 want = p;
    if (fx) {
      want.x = rb.frozen_anchor_.x;
      v.x = 0;
    }
    if (fy) {
      want.y = rb.frozen_anchor_.y;
      v.y = 0;
    }
    body->SetLinearVelocity(v);
    if (want.x != p.x || want.y != p.y) body->SetTransform(want, body->GetAngle());
  }
  Transform& t = rb.transform();
  b2Vec2 p = body->GetPosition();
  float a = body->GetAngle();
  Vector3 cur = t.position();
  if (cur.x != p.x || cur.y != p.y) t.position({p.x, p.y, cur.z});
  Quaternion q = t.rotation();
  float turn = WrapAngle(a - PlanarAngle(q));
  if (std::fabs(turn) > 1e-7f) t.rotation(Quaternion::AngleAxis(turn * kRad2Deg, Vector3::forward()) * q);
  rb.signature_ = ChainSignature(&t, nullptr);
  rb.world_stamp_ = 0;  // taken afresh at the next sync
}

void PhysicsSystem::CollectPairs() {
  current_.clear();
  // Contacts that began in this step come first, so a pair keeps the velocities of its
  // impact rather than those after it.
  for (Pair& p : began_) current_.push_back(std::move(p));
  began_.clear();
  for (b2Contact* c = world_->GetContactList(); c != nullptr; c = c->GetNext()) {
    if (c->IsTouching() && c->IsEnabled()) current_.push_back(PairOf(c));
  }
  CollectKinematicTriggerPairs();
  // A still board's pairs are the kept kinematic ones alone, found in order.
  if (!std::is_sorted(current_.begin(), current_.end(), KeyLess)) {
    std::stable_sort(current_.begin(), current_.end(), KeyLess);
  }
  current_.erase(std::unique(current_.begin(), current_.end(), SameKey), current_.end());
  // Every collider of these pairs is in the system now: each pair came from a fixture of
  // this step or from the kept kinematic pairs, which any collider leaving makes stale.
  for (Pair& p : current_) p.gone = colliders_gone_;
}

namespace {

bool ShapesOverlap(const b2Fixture* a, const b2Fixture* b) {
  return b2TestOverlap(a->GetShape(), 0, b->GetShape(), 0, a->GetBody()->GetTransform(),
                       b->GetBody()->GetTransform());
}

}  // namespace

void PhysicsSystem::CollectKinematicTriggerPairs() {
  // Box2D pairs only shapes with a dynamic body; trigger overlaps of kinematic bodies with
  // static or kinematic shapes are found here.
  if (!kinematic_pairs_stale_ && kinematic_pairs_triggers_ == non_dynamic_triggers_) {
    current_.insert(current_.end(), kinematic_pairs_.begin(), kinematic_pairs_.end());
    return;
  }
  kinematic_pairs_stale_ = false;
  kinematic_pairs_triggers_ = non_dynamic_triggers_;
  kinematic_pairs_.clear();
  struct Query final : b2QueryCallback {
    PhysicsSystem* s = nullptr;
    b2Fixture* self = nullptr;
    std::vector<Pair>* out = nullptr;
    bool ReportFixture(b2Fixture* other) override {
      b2Body* ob = other->GetBody();
      if (ob == self->GetBody() || ob->GetType() == b2_dynamicBody) return true;
      if (!self->IsSensor() && !other->IsSensor()) return true;
      Collider* a = ColliderOf(self);
      Collider* b = ColliderOf(other);
      // Two kinematic shapes meet twice; take the pair once.
      if (ob->GetType() == b2_kinematicBody && b->GetInstanceID() < a->GetInstanceID()) return true;
      if (!s->LayersCollide(a->layer_, b->layer_)) return true;
      if (ShapesOverlap(self, other)) out->push_back(MakePair(a, b, true));
      return true;
    }
  } query;
  query.s = this;
  query.out = &kinematic_pairs_;
  for (Rigidbody* rb : bodies_) {
    if (rb->body_ == nullptr || rb->body_->GetType() != b2_kinematicBody) continue;
    for (b2Fixture* f = rb->body_->GetFixtureList(); f != nullptr; f = f->GetNext()) {
      if (!f->IsSensor() && non_dynamic_triggers_ == 0) continue;
      query.self = f;
      world_->QueryAABB(&query, f->GetAABB(0));
    }
  }
  // Kept in order, so that a step that finds nothing else needs no sort.
  std::stable_sort(kinematic_pairs_.begin(), kinematic_pairs_.end(), KeyLess);
  current_.insert(current_.end(), kinematic_pairs_.begin(), kinematic_pairs_.end());
}

void PhysicsSystem::OnAfterFixedStep() { Deliver(); }

void PhysicsSystem::Deliver() {
  // Kept between steps (a lasting pair is delivered every step); taken for this call, since
  // a hook cannot start another delivery, and handed back however it ends.
  struct Lists {
    PhysicsSystem& s;
    std::vector<const Pair*> enter, stay;
    std::vector<Pair> exits;
    explicit Lists(PhysicsSystem& sys)
        : s(sys), enter(std::move(sys.enter_)), stay(std::move(sys.stay_)), exits(std::move(sys.exits_)) {
      enter.clear();
      stay.clear();
      exits.clear();
    }
    ~Lists() {
      enter.clear();
      stay.clear();
      exits.clear();
      s.enter_ = std::move(enter);
      s.stay_ = std::move(stay);
      s.exits_ = std::move(exits);
    }
  } lists(*this);
  std::vector<const Pair*>& enter = lists.enter;
  std::vector<const Pair*>& stay = lists.stay;
  std::vector<Pair>& exits = lists.exits;
  std::size_t i = 0, j = 0;
  while (i < previous_.size() || j < current_.size()) {
    if (j == current_.size() || (i < previous_.size() && KeyLess(previous_[i], current_[j]))) {
      exits.push_back(previous_[i++]);
    } else if (i == previous_.size() || KeyLess(current_[j], previous_[i])) {
      enter.push_back(&current_[j++]);
    } else {
      stay.push_back(&current_[j++]);
      ++i;
    }
  }
  // The pointers above keep pointing into the same storage once it becomes `previous_`;
  // hooks cannot run a step, so nothing changes it while they run.
  // Swapped rather than moved, so that both keep their storage from one step to the next.
  previous_.swap(current_);
  current_.clear();
  Prefetch(stay);
  for (int trigger = 0; trigger < 2; ++trigger) {
    for (const Pair* p : enter) if (p->trigger == (trigger == 1)) DeliverPair(*p, kEnter);
    for (const Pair* p : stay) if (p->trigger == (trigger == 1)) DeliverPair(*p, kStay);
    for (const Pair& p : exits) if (p.trigger == (trigger == 1)) DeliverPair(p, kExit);
  }
}

Collider* PhysicsSystem::Side(const Pair& p, int side) const {
  if (p.gone == colliders_gone_) return side == 0 ? p.pa : p.pb;
  return side == 0 ? p.ca.get() : p.cb.get();
}

void PhysicsSystem::Prefetch(const std::vector<const Pair*>& pairs) {
  // Delivering a pair reads its colliders, their objects and the objects' transforms, one
  // after another: on a board that the drawing pushed out of the caches each read waits for
  // memory. Asked for ahead, a stage at a time for all pairs, those waits overlap.
  auto each = [&](auto&& fn) {
    for (const Pair* p : pairs) {
      if (Collider* a = Side(*p, 0)) fn(*a);
      if (Collider* b = Side(*p, 1)) fn(*b);
    }
  };
  each([](Collider& c) {
    const char* at = reinterpret_cast<const char*>(&c);
    __builtin_prefetch(at);
    __builtin_prefetch(&c.system_);
    __builtin_prefetch(&c.stay_hearers_);
  });
  each([](Collider& c) {
    const GameObject& go = c.gameObject();
    go.Prefetch();
    __builtin_prefetch(&go.components());
    if (c.owner_ != nullptr) __builtin_prefetch(c.owner_);
  });
  each([](Collider& c) {
    if (c.owner_ != nullptr) __builtin_prefetch(&c.owner_->gameObject());
  });
  // The rest only for pairs that someone hears: most of a board's lasting pairs (a cell
  // under an aim dot) have no stay hook on either side.
  for (const Pair* p : pairs) {
    Collider* sides[2] = {Side(*p, 0), Side(*p, 1)};
    if (sides[0] == nullptr || sides[1] == nullptr) continue;
    if (!MayHearStay(*sides[0], p->trigger) && !MayHearStay(*sides[1], p->trigger)) continue;
    for (Collider* c : sides) {
      const GameObject& go = c->gameObject();
      const Transform& t = go.transform();
      __builtin_prefetch(&t);
      t.PrefetchWorld();
      __builtin_prefetch(go.components().data());
      for (const Ref<Behaviour>& r : c->stay_hearers_.list[p->trigger ? 1 : 0]) {
        if (Behaviour* b = r.get()) __builtin_prefetch(b);
      }
    }
    // The hooks most often look through the other object's components.
    constexpr std::size_t kComponentsAhead = 8;
    for (Collider* c : sides) {
      const auto& comps = c->gameObject().components();
      for (std::size_t i = 0; i < comps.size() && i < kComponentsAhead; ++i) __builtin_prefetch(comps[i].get());
    }
  }
}

bool PhysicsSystem::MayHearStay(const Collider& self, bool trigger) const {
  const Collider::StayHearers& h = self.stay_hearers_;
  const int kind = trigger ? 1 : 0;
  if (h.walks[kind] != 2 || !h.list[kind].empty()) return true;
  if (h.self_version != self.gameObject().componentsVersion()) return true;  // before the body is looked for
  return !HearersHold(self, BodyOf(self));
}

namespace {

// The object of `self`'s body when that is another object than its own, else null.
const GameObject* BodyObject(const Collider& self, const Rigidbody* body) {
  return body != nullptr && &body->gameObject() != &self.gameObject() ? &body->gameObject() : nullptr;
}

}  // namespace

bool PhysicsSystem::HearersHold(const Collider& self, const Rigidbody* body) {
  const Collider::StayHearers& h = self.stay_hearers_;
  const GameObject& go = self.gameObject();
  const GameObject* other = BodyObject(self, body);
  const std::uint64_t body_id = other != nullptr ? other->GetInstanceID() : 0;
  const std::uint64_t body_version = other != nullptr ? other->componentsVersion() : 0;
  return h.self_version == go.componentsVersion() && h.body == body_id && h.body_version == body_version;
}

namespace {

// The behaviours that hear of a pair on `self`'s side. A stay hook found to be the empty
// default is left out: a pair that stays touching would call it every step for nothing.
// False when a behaviour was passed over for not being awake yet (it may hear later).
bool Targets(Collider& self, Rigidbody* body, bool trigger, int phase, std::vector<Ref<Behaviour>>& out) {
  out.clear();
  bool all_awake = true;
  auto add = [&](GameObject& go) {
    for (const auto& comp : go.components()) {
      Behaviour* b = comp->AsBehaviour();
      if (b == nullptr) continue;
      if (!b->awoken()) {
        all_awake = false;
        continue;
      }
      if (phase == kStay && (trigger ? b->defaultTriggerStay() : b->defaultCollisionStay())) continue;
      out.emplace_back(b);
    }
  };
  add(self.gameObject());
  if (body != nullptr && &body->gameObject() != &self.gameObject()) add(body->gameObject());
  return all_awake;
}

bool SameList(const std::vector<Ref<Behaviour>>& x, const std::vector<Ref<Behaviour>>& y) {
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i].get() != y[i].get()) return false;
  }
  return true;
}

}  // namespace

void PhysicsSystem::StayTargets(Collider& self, Rigidbody* body, bool trigger, std::vector<Ref<Behaviour>>& out) {
  // A lasting pair is delivered every step, mostly to the same few hearers: walking every
  // component of both objects each time costs a cache miss per component on a board whose
  // objects the drawing has pushed out of the caches. The list kept on the collider stands
  // in for the walk while its key holds (see Collider::StayHearers).
  Collider::StayHearers& h = self.stay_hearers_;
  if (!HearersHold(self, body)) {
    const GameObject* other = BodyObject(self, body);
    h.self_version = self.gameObject().componentsVersion();
    h.body = other != nullptr ? other->GetInstanceID() : 0;
    h.body_version = other != nullptr ? other->componentsVersion() : 0;
    h.walks[0] = h.walks[1] = 0;
  }
  const int kind = trigger ? 1 : 0;
  std::vector<Ref<Behaviour>>& kept = h.list[kind];
  if (h.walks[kind] == 2) {
    out.assign(kept.begin(), kept.end());
    return;
  }
  if (!Targets(self, body, trigger, kStay, out)) {
    h.walks[kind] = 0;  // someone not awake yet: walk again next time
    return;
  }
  if (h.walks[kind] == 1 && SameList(kept, out)) {
    h.walks[kind] = 2;
  } else {
    kept.assign(out.begin(), out.end());
    h.walks[kind] = 1;
  }
}

Rigidbody* PhysicsSystem::BodyOf(const Collider& c) const {
  // The owner the last sync found is the collider's body as long as nothing since has added,
  // dropped or switched a body (those mark the topology or the collider) or moved the
  // collider in the tree (that changes its chain); a hook may have done any of these during
  // this delivery, and then the tree is asked. A delivered pair's colliders were synced in
  // this step, so that is rare.
  if (!topology_dirty_ && !c.owner_dirty_ && !c.shape_dirty_) {
    // No watched transform went stale since the last pass over the colliders read them all:
    // none of them moved or was moved in the tree, and the owner that pass left holds.
    if (Transform::watchedMoves() == seen_moves_) return c.owner_;
    if (c.owner_ != nullptr) {
      if (ChainSignature(&c.transform(), &c.owner_->transform()) == c.signature_) return c.owner_;
    } else if (c.world_stamp_ != 0 && c.transform().worldStamp() == c.world_stamp_) {
      return nullptr;
    }
  }
  return c.attachedRigidbody();
}

void PhysicsSystem::DeliverPair(const Pair& p, int phase) {
  static const char* kCollisionNames[] = {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"};
  static const char* kTriggerNames[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
  App* app = App::TryCurrent();
  if (app == nullptr) return;
  // Borrowed for this call (a pair is delivered every step it lasts; no list is made each
  // time) and handed back however the call ends.
  struct Borrow {
    std::vector<Ref<Behaviour>>& home;
    std::vector<Ref<Behaviour>> list;
    explicit Borrow(std::vector<Ref<Behaviour>>& h) : home(h), list(std::move(h)) {}
    ~Borrow() { home = std::move(list); }
  } borrow(targets_);
  std::vector<Ref<Behaviour>>& targets = borrow.list;
  for (int side = 0; side < 2; ++side) {
    Collider* self = Side(p, side);
    Collider* other = Side(p, 1 - side);
    // A collider taken out (disabled, deactivated, destroyed) hears nothing more of the pair.
    if (self == nullptr || other == nullptr) return;
    if (p.gone != colliders_gone_ && (self->system_ != this || other->system_ != this)) return;
    if (phase == kStay) {
      if (!MayHearStay(*self, p.trigger)) continue;
      StayTargets(*self, BodyOf(*self), p.trigger, targets);
    } else {
      Targets(*self, BodyOf(*self), p.trigger, phase, targets);
    }
    if (targets.empty()) continue;
    if (p.trigger) {
      for (const Ref<Behaviour>& r : targets) {
        Behaviour* b = r.get();
        Collider* o = Side(p, 1 - side);
        if (b == nullptr) continue;
        if (o == nullptr) return;
        app->Guard(*b, kTriggerNames[phase], [&] {
          if (phase == kEnter) b->OnTriggerEnter(*o);
          else if (phase == kStay) b->OnTriggerStay(*o);
          else b->OnTriggerExit(*o);
        });
      }
    } else {
      Collision col;
      col.game_object_ = &other->gameObject();
      col.collider_ = other;
      col.rigidbody_ = other->system_ == this ? other->owner_ : nullptr;
      col.transform_ = &other->transform();
      float z = self->transform().position().z;
      // Side a's normal points from b to a; side b's from a to b.
      Vector2 n = side == 0 ? -p.data.normal : p.data.normal;
      for (int k = 0; k < p.data.count; ++k) {
        ContactPoint cp;
        cp.point = {p.data.point[k].x, p.data.point[k].y, z};
        cp.normal = {n.x, n.y, 0};
        cp.thisCollider = self;
        cp.otherCollider = other;
        col.contacts_.push_back(cp);
      }
      Vector2 rv = side == 0 ? p.data.relative_velocity : -p.data.relative_velocity;
      col.relative_velocity_ = {rv.x, rv.y, 0};
      for (const Ref<Behaviour>& r : targets) {
        Behaviour* b = r.get();
        if (b == nullptr) continue;
        if (Side(p, 1 - side) == nullptr) return;
        app->Guard(*b, kCollisionNames[phase], [&] {
          if (phase == kEnter) b->OnCollisionEnter(col);
          else if (phase == kStay) b->OnCollisionStay(col);
          else b->OnCollisionExit(col);
        });
      }
    }
  }
}

}  // namespace engine
