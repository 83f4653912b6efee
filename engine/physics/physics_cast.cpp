// Casts and overlap queries of the PhysicsSystem.

#include <box2d/box2d.h>
#include <box2d/b2_distance.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

// Each piece is a separate tree query, so a cast that hits early never gathers the fixtures
// further along.
constexpr float kCastChunk = 1.0f;  // the tree is searched in pieces of this length, nearest first

// SyncCollider stores the collider's address in the fixture's user data when it creates the
// fixture, and this reads it back.
Collider* ColliderOf(b2Fixture* f) {
  return reinterpret_cast<Collider*>(f->GetUserData().pointer);
}

// Layer 3 with mask 8 passes, since 8 >> 3 leaves bit 0 set. The range test comes first because
// shifting by a negative count or by 32 is undefined.
bool InMask(int layer, int mask) {
  return layer >= 0 && layer < 32 && ((static_cast<std::uint32_t>(mask) >> layer) & 1u) != 0;
}

// Keeps the nearest hit offered so far. The infinite start lets any finite distance win first, and
// a null collider means nothing was hit.
struct Best {
  float t = std::numeric_limits<float>::infinity();
  b2Vec2 point{0, 0};
  b2Vec2 normal{0, 0};
  Collider* collider = nullptr;
  void Offer(float t2, b2Vec2 p, b2Vec2 n, Collider* c) {
    // Equal distances go to the older collider, so results never depend on tree order.
    if (t2 < t || (t2 == t && collider != nullptr && c->GetInstanceID() < collider->GetInstanceID())) {
      t = t2;
      point = p;
      normal = n;
      collider = c;
    }
  }
};

// Where a circle of `radius` moving from `o` along unit `d` first touches the fixture,
// within `limit`. A fixture that the circle already overlaps at the start is no hit.
bool HitFixture(const b2Fixture* f, b2Vec2 o, b2Vec2 d, float radius, float limit, float* t_out,
                b2Vec2* point, b2Vec2* normal) {
  const b2Shape* shape = f->GetShape();
  const b2Transform& xf = f->GetBody()->GetTransform();
  if (shape->GetType() == b2Shape::e_circle) {
    const auto* cs = static_cast<const b2CircleShape*>(shape);
    b2Vec2 c = b2Mul(xf, cs->m_p);
    // Growing the fixture's circle by the moving radius turns the sweep into a ray against one
    // circle. From (0,0) along (1,0) with radius 0.5, against a circle of radius 1 at (5,0): r =
    // 1.5, b = -5, cc = 22.75, disc = 2.25, so t = 5 - 1.5 = 3.5 and the contact point is (4,0).
    float r = cs->m_radius + radius;
    b2Vec2 m = o - c;
    float b = b2Dot(m, d);
    float cc = b2Dot(m, m) - r * r;
    if (cc <= 0) return false;  // starts inside
    if (b >= 0) return false;   // heading away
    float disc = b * b - cc;
    if (disc < 0) return false;
    float t = -b - std::sqrt(disc);
    if (t > limit) return false;
    t = std::max(t, 0.0f);
    b2Vec2 h = o + t * d;
    b2Vec2 n = h - c;
    if (n.Normalize() < b2_epsilon) n = -d;
    *t_out = t;
    *normal = n;
    *point = c + cs->m_radius * n;
    return true;
  }
  if (radius <= 0) {
    b2RayCastInput in;
    in.p1 = o;
    // The limit must be finite here; Cast ensures that by clipping to the world bounds first.
    in.p2 = o + limit * d;
    in.maxFraction = 1.0f;
    b2RayCastOutput out;
    if (!f->RayCast(&out, in, 0)) return false;  // also false from inside the shape
    *t_out = out.fraction * limit;
    *normal = out.normal;
    *point = o + *t_out * d;
    return true;
  }
  // The fixture is held still as proxy A while the circle, proxy B, moves by the whole
  // translation, so lambda is a fraction of limit.
  b2CircleShape probe;
  probe.m_radius = radius;
  b2ShapeCastInput in;
  in.proxyA.Set(shape, 0);
  in.proxyB.Set(&probe, 0);
  in.transformA = xf;
  in.transformB.Set(o, 0);
  in.translationB = limit * d;
  b2ShapeCastOutput out;
  if (!b2ShapeCast(&out, &in)) return false;  // false on an initial overlap too
  *t_out = out.lambda * limit;
  b2Vec2 n = out.normal;
  // Keeps the normal facing back against the motion.
  if (b2Dot(n, d) > 0) n = -n;
  *normal = n;
  *point = out.point;
  return true;
}

// Unlike HitFixture, this counts an overlap at the start position, and for circles a mere touch as
// well.
bool Contains(const b2Fixture* f, b2Vec2 p, float radius) {
  const b2Shape* shape = f->GetShape();
  const b2Transform& xf = f->GetBody()->GetTransform();
  if (shape->GetType() == b2Shape::e_circle) {
    const auto* cs = static_cast<const b2CircleShape*>(shape);
    float r = cs->m_radius + radius;
    return b2DistanceSquared(b2Mul(xf, cs->m_p), p) <= r * r;
  }
  if (radius <= 0) return f->TestPoint(p);
  b2CircleShape probe;
  probe.m_radius = radius;
  b2Transform at;
  at.Set(p, 0);
  return b2TestOverlap(shape, 0, &probe, 0, xf, at);
}

// Returning true keeps the query going through every candidate. The tree compares boxes only, so
// the callable has to do the exact test itself.
template <class Fn>
struct QueryAll final : b2QueryCallback {
  explicit QueryAll(Fn fn) : fn_(fn) {}
  bool ReportFixture(b2Fixture* f) override {
    fn_(f);
    return true;
  }
  Fn fn_;
};

// Box swept by a circle of radius r going from a to b, in either direction: (2,1) to (0,3) with r
// = 0.5 gives (-0.5,0.5) to (2.5,3.5).
b2AABB Around(b2Vec2 a, b2Vec2 b, float r) {
  b2AABB box;
  box.lowerBound = b2Min(a, b) - b2Vec2(r, r);
  box.upperBound = b2Max(a, b) + b2Vec2(r, r);
  return box;
}

}  // namespace

// Merges the boxes of all fixtures and caches the result until bounds_valid_ is cleared, as
// OnFixedStep does after a world step. Without fixtures it returns false and leaves lo and hi
// untouched.
bool PhysicsSystem::WorldBounds(Vector2& lo, Vector2& hi) {
  if (!bounds_valid_) {
    bool any = false;
    b2Vec2 lower(0, 0), upper(0, 0);
    for (Collider* c : colliders_) {
      if (c->fixture_ == nullptr) continue;
      const b2AABB& box = c->fixture_->GetAABB(0);
      lower = any ? b2Min(lower, box.lowerBound) : box.lowerBound;
      upper = any ? b2Max(upper, box.upperBound) : box.upperBound;
      any = true;
    }
    if (!any) return false;
    bounds_lo_ = {lower.x, lower.y};
    bounds_hi_ = {upper.x, upper.y};
    bounds_valid_ = true;
  }
  lo = bounds_lo_;
  hi = bounds_hi_;
  return true;
}

// Distances in and out are measured along the 3D direction, though the search runs in the XY
// plane. An infinite maxDistance is allowed, hit may be null, and it is written only when
// something is found.
bool PhysicsSystem::Cast(Vector3 origin, Vector3 direction, float radius, float maxDistance,
                         int layerMask, RaycastHit* hit) {
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z) ||
      !std::isfinite(direction.x) || !std::isfinite(direction.y) || !std::isfinite(direction.z) ||
      !std::isfinite(radius) || radius < 0 || std::isnan(maxDistance) || maxDistance < 0) {
    LogError("Physics: a cast with an invalid origin, direction, radius or distance finds nothing");
    return false;
  }
  Vector3 d3 = direction.normalized();
  if (d3.sqrMagnitude() == 0) return false;
  // Moved transforms and changed layers must reach the Box2D world before it is queried, or the
  // cast would see old poses.
  SyncTransforms();
  float planar = std::sqrt(d3.x * d3.x + d3.y * d3.y);
  b2Vec2 o(origin.x, origin.y);

  if (planar < 1e-6f) {
    // Straight into the board (a camera ray): the nearest collider under the point, by depth.
    Best best;
    float sign = d3.z >= 0 ? 1.0f : -1.0f;
    auto fn = [&](b2Fixture* f) {
      Collider* c = ColliderOf(f);
      if (!InMask(c->layer_, layerMask) || !Contains(f, o, radius)) return;
      // Box2D knows no depth, so it comes from the collider's transform. With origin z = -10
      // looking along +z, a collider at z = 0 gives dz = 10; a negative dz lies behind the origin.
      float dz = (c->transform().position().z - origin.z) * sign;
      if (dz < 0 || dz > maxDistance) return;
      best.Offer(dz, o, b2Vec2(0, 0), c);
    };
    QueryAll<decltype(fn)> q(fn);
    world_->QueryAABB(&q, Around(o, o, radius + b2_linearSlop));
    if (best.collider == nullptr) return false;
    if (hit != nullptr) {
      hit->point_ = {o.x, o.y, origin.z + sign * best.t};
      hit->normal_ = -d3;
      hit->distance_ = best.t;
      hit->collider_ = best.collider;
    }
    return true;
  }

  b2Vec2 d(d3.x / planar, d3.y / planar);
  // From here distances are planar. Direction (0.6, 0, 0.8) has planar 0.6, so a maxDistance of 10
  // becomes a limit of 6.
  float limit = std::isinf(maxDistance) ? std::numeric_limits<float>::infinity() : maxDistance * planar;
  // An unlimited cast ends where it leaves the space that holds any shape.
  Vector2 lo, hi;
  if (!WorldBounds(lo, hi)) return false;
  // The circle can touch a shape while its centre is still outside the bounds, hence the added
  // radius.
  float margin = radius + 2.0f * b2_linearSlop;
  float t_enter = 0, t_exit = limit;
  const float os[2] = {o.x, o.y}, ds[2] = {d.x, d.y};
  const float los[2] = {lo.x - margin, lo.y - margin}, his[2] = {hi.x + margin, hi.y + margin};
  // Clips the path to the widened bounds one axis at a time. Moving along +x from 0 with bounds
  // from 4 to 10 gives t_enter = 4 and t_exit = 10, or 6 if the limit is 6.
  for (int k = 0; k < 2; ++k) {
    // Movement parallel to this axis's edges never crosses them, so the start alone decides, and
    // the division is avoided.
    if (std::fabs(ds[k]) < 1e-12f) {
      if (os[k] < los[k] || os[k] > his[k]) return false;
      continue;
    }
    float t1 = (los[k] - os[k]) / ds[k];
    float t2 = (his[k] - os[k]) / ds[k];
    if (t1 > t2) std::swap(t1, t2);
    t_enter = std::max(t_enter, t1);
    t_exit = std::min(t_exit, t2);
  }
  if (t_enter > t_exit) return false;

  Best best;
  float chunk_end = 0;
  auto fn = [&](b2Fixture* f) {
    Collider* c = ColliderOf(f);
    if (!InMask(c->layer_, layerMask)) return;
    float t;
    b2Vec2 p, n;
    // Later candidates need only be tested up to the best hit so far. An equal distance must still
    // get through for Offer to settle the tie.
    float lim = std::min(t_exit, best.t);
    if (HitFixture(f, o, d, radius, lim, &t, &p, &n)) best.Offer(t, p, n, c);
  };
  QueryAll<decltype(fn)> q(fn);
  // HitFixture measures along the whole path, not just this piece. A long shape found in piece 4
  // to 5 may be hit at 5.6, and the search must then go on, since the next piece could hold a hit
  // at 5.2.
  for (float s = t_enter; s <= t_exit; s = chunk_end) {
    chunk_end = std::min(s + kCastChunk, t_exit);
    world_->QueryAABB(&q, Around(o + s * d, o + chunk_end * d, radius + b2_linearSlop));
    // Anything hit before the end of this piece is the nearest hit: a nearer one would
    // have been in this piece or an earlier one.
    if (best.collider != nullptr && best.t <= chunk_end) break;
    // The loop condition includes t_exit, so without this break s would stay there forever.
    if (chunk_end >= t_exit) break;
  }
  if (best.collider == nullptr) return false;
  if (hit != nullptr) {
    // Converts back to 3D length: with planar 0.6 and d3.z = 0.8, a planar hit at 3 is at distance
    // 5, and z advances by 4.
    float dist = best.t / planar;
    hit->point_ = {best.point.x, best.point.y, origin.z + d3.z * dist};
    hit->normal_ = {best.normal.x, best.normal.y, 0};
    hit->distance_ = dist;
    hit->collider_ = best.collider;
  }
  return true;
}

// Works in the XY plane only; position.z is not read. Invalid input is logged and gives an empty
// list.
std::vector<Collider*> PhysicsSystem::Overlap(Vector3 position, float radius, int layerMask) {
  std::vector<Collider*> out;
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(radius) || radius < 0) {
    LogError("Physics: an overlap test with an invalid position or radius finds nothing");
    return out;
  }
  SyncTransforms();
  b2Vec2 p(position.x, position.y);
  auto fn = [&](b2Fixture* f) {
    Collider* c = ColliderOf(f);
    if (InMask(c->layer_, layerMask) && Contains(f, p, radius)) out.push_back(c);
  };
  QueryAll<decltype(fn)> q(fn);
  world_->QueryAABB(&q, Around(p, p, radius + b2_linearSlop));
  // Tree order is arbitrary, so sorting by instance ID makes the result repeatable. It also puts
  // duplicates side by side, which std::unique needs to remove them.
  std::sort(out.begin(), out.end(),
            [](const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace engine
