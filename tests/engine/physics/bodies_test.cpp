#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "physics_fixture.h"

namespace engine::physics_test {
namespace {

// ---- forces ----------------------------------------------------------------------------------

struct ForceCase {
  const char* name;
  ForceMode mode;
  float mass;
  float push;
  float expectedSpeed;  // after one fixed step of 0.02 s
};

class ForceModeTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, ChangesVelocityByTheModesRule) {
  const ForceCase& k = GetParam();
  Rigidbody* rb = Ball("Shot", {0, 0, 0}, 0.255f);
  rb->mass(k.mass);
  rb->AddForce({0, k.push, 0}, k.mode);
  EXPECT_EQ(rb->velocity().y, 0.0f) << "takes effect in the step";
  run.Step();
  EXPECT_NEAR(rb->velocity().y, k.expectedSpeed, 1e-3f);
  run.Step(10);
  EXPECT_NEAR(rb->velocity().y, k.expectedSpeed, 1e-3f) << "no gravity, no drag: keeps its speed";
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{"ForceOverOneStep", ForceMode::Force, 1, 720, 14.4f},
                                           ForceCase{"ForceOnAHeavierBody", ForceMode::Force, 2, 720, 7.2f},
                                           ForceCase{"Impulse", ForceMode::Impulse, 2, 10, 5.0f},
                                           ForceCase{"VelocityChangeIgnoresMass", ForceMode::VelocityChange, 3, 4, 4.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, RelativeForceFollowsTheBodysRotation) {
  Rigidbody* rb = Ball("Shot", {0, 0, 0}, 0.1f);
  rb->transform().rotation(Quaternion::Euler(0, 0, 90));  // up now points to -x
  rb->AddRelativeForce({0, 720, 0});
  run.Step();
  EXPECT_NEAR(rb->velocity().x, -14.4f, 1e-3f);
  EXPECT_NEAR(rb->velocity().y, 0.0f, 1e-3f);
}

TEST_F(PhysicsTest, GravityAndDragShapeTheFall) {
  Rigidbody* falling = Ball("Falling", {0, 0, 0}, 0.1f);
  falling->useGravity(true);
  Rigidbody* dragged = Ball("Dragged", {5, 0, 0}, 0.1f);
  dragged->useGravity(true);
  dragged->drag(5);
  run.Step(50);  // one second
  EXPECT_NEAR(falling->velocity().y, -9.81f, 0.01f);
  EXPECT_NEAR(falling->transform().position().y, -9.81f * 0.5f, 0.15f);
  EXPECT_GT(dragged->velocity().y, -2.5f);
  EXPECT_EQ(falling->transform().position().z, 0.0f);
  Physics::gravity({0, -1, 0});
  falling->velocity({0, 0, 0});
  run.Step(50);
  EXPECT_NEAR(falling->velocity().y, -1.0f, 0.01f);
}

TEST_F(PhysicsTest, KinematicSwitchedAtRunTimeStopsAndResumesSimulation) {
  Rigidbody* rb = Ball("Drop", {0, 0, 0}, 0.1f);
  rb->useGravity(true);
  run.Step(10);
  float y = rb->transform().position().y;
  EXPECT_LT(y, 0.0f);
  rb->isKinematic(true);
  run.Step(10);
  EXPECT_EQ(rb->transform().position().y, y);
  rb->transform().position({1, 1, 0});  // a kinematic body follows its transform
  run.Step();
  EXPECT_EQ(rb->transform().position().y, 1.0f);
  rb->isKinematic(false);
  run.Step(10);
  EXPECT_LT(rb->transform().position().y, 1.0f);
}

TEST_F(PhysicsTest, AWallMirrorThroughTheTransformKeepsTheSpeedAlongY) {
  Rigidbody* rb = Ball("Shot", {2.5f, 0, 0}, 0.1f);
  rb->velocity({10, 5, 0});
  run.Step(2);  // past x = 2.75
  Vector3 p = rb->transform().position();
  ASSERT_GT(p.x, 2.75f);
  rb->transform().position({2.75f, p.y, p.z});
  Vector3 v = rb->velocity();
  rb->velocity({-v.x, v.y, v.z});
  run.Step();
  EXPECT_NEAR(rb->transform().position().x, 2.75f - 10 * 0.02f, 1e-4f);
  EXPECT_NEAR(rb->transform().position().y, p.y + 5 * 0.02f, 1e-4f);
  EXPECT_NEAR(rb->velocity().y, 5.0f, 1e-5f);
}

TEST_F(PhysicsTest, DepthIsKeptThroughTheSimulation) {
  Rigidbody* rb = Ball("Shot", {0, 0, 7}, 0.1f);
  rb->velocity({1, 0, 0});
  run.Step(5);
  EXPECT_NEAR(rb->transform().position().x, 0.1f, 1e-4f);
  EXPECT_EQ(rb->transform().position().z, 7.0f);
}

TEST_F(PhysicsTest, InvalidBodyValuesAreLoggedAndIgnored) {
  LogCapture log;
  Rigidbody* rb = Ball("Shot", {0, 0, 0}, 0.1f);
  rb->mass(0);
  rb->mass(-1);
  rb->drag(NAN);
  rb->AddForce({NAN, 0, 0});
  rb->velocity({INFINITY, 0, 0});
  EXPECT_EQ(log.Count(LogLevel::Error), 5);
  EXPECT_EQ(rb->mass(), 1.0f);
  run.Step();
  EXPECT_EQ(rb->velocity(), Vector3(0, 0, 0));
}

// ---- the rotating hub ------------------------------------------------------------------------

class HubTest : public PhysicsTest {
 protected:
  void SetUp() override {
    hub = GameObject::Create("Hub");
    hub->transform().position({0, 1, 0});
    hub->AddComponent<SphereCollider>()->radius(kCellRadius);
    rb = hub->AddComponent<Rigidbody>();
    rb->useGravity(false);
    rb->angularDrag(2);
    rb->constraints(RigidbodyConstraints::FreezePosition | RigidbodyConstraints::FreezeRotationX |
                    RigidbodyConstraints::FreezeRotationY);
    // A ring of cells around the hub, children of it.
    for (int i = 0; i < 6; ++i) {
      float a = i * 60.0f * kDeg2Rad;
      cells.push_back(Circle("Ring" + std::to_string(i),
                             {std::cos(a) * kPitch, 1 + std::sin(a) * kPitch, 0}, kCellRadius,
                             &hub->transform()));
    }
    run.Step();
  }
  GameObject* hub = nullptr;
  Rigidbody* rb = nullptr;
  std::vector<SphereCollider*> cells;
};

TEST_F(HubTest, SpinsWhenStruckOffCentreThenSlowsAndStaysInPlace) {
  EXPECT_EQ(cells[0]->attachedRigidbody(), rb);
  Recorder* hubRec = Record(rb);
  Rigidbody* shot = Ball("Shot", {0.45f, -2, 0}, kCellRadius);
  Recorder* shotRec = Record(shot);
  shot->AddForce({0, 720, 0});
  ASSERT_TRUE(run.StepUntil(60, [&] { return !shotRec->collisionEnter.empty(); }));
  std::string struck = shotRec->collisionEnter[0];
  EXPECT_EQ(struck.rfind("Ring", 0), 0u) << struck;
  EXPECT_FALSE(hubRec->collisionEnter.empty()) << "the body's own object hears its shapes' contacts";
  run.Step(2);
  float spin = rb->angularVelocity().z;
  EXPECT_GT(spin, 0.1f) << "struck right of the pivot from below: turns anticlockwise";
  Vector3 ringBefore = cells[0]->transform().position();
  run.Step(25);
  float later = rb->angularVelocity().z;
  EXPECT_GT(later, 0.0f);
  EXPECT_LT(later, spin * 0.7f) << "angular drag slows it";
  EXPECT_EQ(hub->transform().position(), Vector3(0, 1, 0));
  EXPECT_GT(Vector3::Distance(cells[0]->transform().position(), ringBefore), 0.01f);
  EXPECT_NEAR(Vector3::Distance(cells[0]->transform().position(), {0, 1, 0}), kPitch, 1e-3f);
  // A cast finds a ring cell where the turned board has put it.
  RaycastHit hit;
  Vector3 at = cells[3]->transform().position();
  ASSERT_TRUE(Physics::Raycast(at + Vector3(0, 0, -5), {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider(), cells[3]);
}

TEST_F(HubTest, FrozenRotationDoesNotSpin) {
  rb->constraints(RigidbodyConstraints::FreezeAll);
  Rigidbody* shot = Ball("Shot", {0.45f, -2, 0}, kCellRadius);
  shot->AddForce({0, 720, 0});
  run.Step(40);
  EXPECT_EQ(rb->angularVelocity().z, 0.0f);
  EXPECT_EQ(hub->transform().position(), Vector3(0, 1, 0));
}

}  // namespace
}  // namespace engine::physics_test
