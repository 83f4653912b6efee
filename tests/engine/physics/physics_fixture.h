#pragma once
// Shared scene pieces for the physics tests: a headless runner stepping one fixed step per
// frame, and a behaviour that records the contacts it hears of.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/testing/runner.h"

namespace engine::physics_test {

constexpr float kCellRadius = 0.255f;
constexpr float kPitch = 0.51f;

class Recorder final : public Behaviour {
 public:
  std::vector<std::string> collisionEnter, collisionStay, collisionExit;
  std::vector<std::string> triggerEnter, triggerStay, triggerExit;
  std::vector<Collision> enterDetails;
  void OnCollisionEnter(const Collision& c) override {
    collisionEnter.push_back(c.gameObject()->name());
    enterDetails.push_back(c);
  }
  void OnCollisionStay(const Collision& c) override { collisionStay.push_back(c.gameObject()->name()); }
  void OnCollisionExit(const Collision& c) override { collisionExit.push_back(c.gameObject()->name()); }
  void OnTriggerEnter(Collider& o) override { triggerEnter.push_back(o.gameObject().name()); }
  void OnTriggerStay(Collider& o) override { triggerStay.push_back(o.gameObject().name()); }
  void OnTriggerExit(Collider& o) override { triggerExit.push_back(o.gameObject().name()); }
};

inline testing::RunnerOptions FixedStepFrames() {
  testing::RunnerOptions o;
  o.frame_step = 0.02f;  // one fixed step per frame
  return o;
}

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() : run(FixedStepFrames()) {}

  static SphereCollider* Circle(const std::string& name, Vector3 at, float radius = kCellRadius,
                                Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform().position(at);
    auto* c = go->AddComponent<SphereCollider>();
    c->radius(radius);
    return c;
  }
  static Recorder* Record(Component* c) { return c->gameObject().AddComponent<Recorder>(); }
  // A free body without gravity (the flying shot's kind).
  static Rigidbody* Ball(const std::string& name, Vector3 at, float radius) {
    SphereCollider* c = Circle(name, at, radius);
    auto* rb = c->gameObject().AddComponent<Rigidbody>();
    rb->useGravity(false);
    return rb;
  }
  // A row of touching cells along x at height y, named "<prefix><i>".
  static std::vector<SphereCollider*> Row(const std::string& prefix, int count, float y, float x0 = -2.55f) {
    std::vector<SphereCollider*> out;
    for (int i = 0; i < count; ++i) out.push_back(Circle(prefix + std::to_string(i), {x0 + i * kPitch, y, 0}));
    return out;
  }

  testing::Runner run;
};

}  // namespace engine::physics_test
