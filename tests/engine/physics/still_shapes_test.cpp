// A still board costs the physics little: static shapes are not pushed again while nothing
// above them moved, and trigger overlaps among kinematic and static shapes are kept from one
// step to the next while none of those shapes changed. Every kind of change must still be
// seen at the next step: an overlap that a change ends is exited, and one that its undoing
// brings back is entered again.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <ostream>
#include <string>

#include "tests/engine/physics/physics_fixture.h"

namespace engine::physics_test {
namespace {

struct ChangeCase {
  const char* name;
  // Parts the overlap; the second call (with `back` true) undoes it.
  std::function<void(GameObject& board, SphereCollider& cell, Rigidbody& probe, bool back)> change;
};

class StillShapesTest : public PhysicsTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(StillShapesTest, AChangeToAStillShapeIsSeenAtTheNextStep) {
  Physics::IgnoreLayerCollision(5, 9);
  GameObject* board = GameObject::Create("Board");
  SphereCollider* cell = Circle("Cell", {0, 2, 0}, kCellRadius, &board->transform());
  cell->gameObject().layer(8);
  Recorder* cellRec = Record(cell);
  SphereCollider* probeShape = Circle("Probe", {0, 1.85f, 0}, 0.1f);
  probeShape->isTrigger(true);
  probeShape->gameObject().layer(5);
  auto* probe = probeShape->gameObject().AddComponent<Rigidbody>();
  probe->isKinematic(true);
  Recorder* probeRec = Record(probeShape);

  run.Step(4);
  ASSERT_EQ(probeRec->triggerEnter, std::vector<std::string>{"Cell"});
  EXPECT_EQ(probeRec->triggerStay.size(), 3u) << "a lasting overlap stays at every step";
  EXPECT_EQ(cellRec->triggerStay.size(), 3u);

  GetParam().change(*board, *cell, *probe, false);
  run.Step(3);
  EXPECT_EQ(probeRec->triggerExit, std::vector<std::string>{"Cell"});
  EXPECT_EQ(probeRec->triggerStay.size(), 3u) << "no stay after the exit";

  GetParam().change(*board, *cell, *probe, true);
  run.Step(3);
  EXPECT_EQ(probeRec->triggerEnter, (std::vector<std::string>{"Cell", "Cell"}));
  EXPECT_EQ(probeRec->triggerStay.size(), 5u);
  EXPECT_EQ(probeRec->triggerExit.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StillShapesTest,
    ::testing::Values(
        ChangeCase{"CellMovedByItsTransform",
                   [](GameObject&, SphereCollider& c, Rigidbody&, bool back) {
                     c.transform().position({back ? 0.0f : 3.0f, 2, 0});
                   }},
        ChangeCase{"ParentOfTheCellMoved",
                   [](GameObject& b, SphereCollider&, Rigidbody&, bool back) {
                     b.transform().position({back ? 0.0f : 3.0f, 0, 0});
                   }},
        ChangeCase{"ParentOfTheCellScaled",
                   [](GameObject& b, SphereCollider&, Rigidbody&, bool back) {
                     b.transform().localScale(back ? Vector3{1, 1, 1} : Vector3{0.5f, 0.5f, 1});
                   }},
        ChangeCase{"ProbeMovedByItsTransform",
                   [](GameObject&, SphereCollider&, Rigidbody& p, bool back) {
                     p.transform().position({back ? 0.0f : -3.0f, 1.85f, 0});
                   }},
        ChangeCase{"CellShrunk",
                   [](GameObject&, SphereCollider& c, Rigidbody&, bool back) { c.radius(back ? kCellRadius : 0.01f); }},
        ChangeCase{"CellOnAnIgnoredLayer",
                   [](GameObject&, SphereCollider& c, Rigidbody&, bool back) {
                     c.gameObject().layer(back ? 8 : 9);
                   }},
        ChangeCase{"LayersMadeToIgnoreEachOther",
                   [](GameObject&, SphereCollider&, Rigidbody&, bool back) { Physics::IgnoreLayerCollision(5, 8, !back); }},
        ChangeCase{"ProbeBodyDisabled", [](GameObject&, SphereCollider&, Rigidbody& p, bool back) {
                     // The shape then stands alone, static: a static trigger on a static cell
                     // is no pair.
                     p.enabled(back);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// A behaviour without a stay hook on the same object does not keep the ones that have it
// from hearing every step.
class EnterOnly final : public Behaviour {
 public:
  int enters = 0;
  void OnTriggerEnter(Collider&) override { ++enters; }
};

TEST_F(PhysicsTest, StayHooksBesideOnesWithoutThemHearEveryStep) {
  SphereCollider* cell = Circle("Cell", {0, 2, 0});
  auto* quiet = cell->gameObject().AddComponent<EnterOnly>();
  Recorder* rec = Record(cell);
  SphereCollider* probe = Circle("Probe", {0, 1.9f, 0}, 0.1f);
  probe->isTrigger(true);
  probe->gameObject().AddComponent<Rigidbody>()->isKinematic(true);
  run.Step(6);
  EXPECT_EQ(quiet->enters, 1);
  EXPECT_EQ(rec->triggerEnter.size(), 1u);
  EXPECT_EQ(rec->triggerStay.size(), 5u);
}


// A shape on a body, moved by its own transform while nothing else moves: every move is
// seen, the second and third as well as the first.
TEST_F(PhysicsTest, AShapeMovedOnItsStillBodyIsSeenEveryTime) {
  Circle("Cell", {0, 2, 0});
  GameObject* holder = GameObject::Create("Holder");
  holder->AddComponent<Rigidbody>()->isKinematic(true);
  SphereCollider* dot = Circle("Dot", {0, 1.85f, 0}, 0.1f, &holder->transform());
  dot->isTrigger(true);
  Recorder* rec = Record(dot);
  run.Step(3);
  ASSERT_EQ(rec->triggerEnter.size(), 1u);
  for (int round = 0; round < 3; ++round) {
    dot->transform().localPosition({3, 1.85f, 0});
    run.Step(3);
    EXPECT_EQ(rec->triggerExit.size(), static_cast<std::size_t>(round + 1)) << "move away " << round;
    dot->transform().localPosition({0, 1.85f, 0});
    run.Step(3);
    EXPECT_EQ(rec->triggerEnter.size(), static_cast<std::size_t>(round + 2)) << "move back " << round;
  }
}

// ---- a world standing still is not stepped -----------------------------------------------------

// A ball asleep on a floor, and a kinematic probe on a static cell: once everything sleeps,
// fixed steps take no Box2D step, yet the lasting contact and overlap are still heard every
// step; any change is stepped again at once and has its usual effect.
struct WakeCase {
  const char* name;
  std::function<void(GameObject& floor, Rigidbody& ball, SphereCollider& cell)> change;
  // What the change leads to within a few steps.
  std::function<void(Recorder& ballRec, Recorder& probeRec, Rigidbody& ball)> check;
};

void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.name; }

class StillWorldTest : public PhysicsTest, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(StillWorldTest, SleepingWorldTakesNoStepsUntilSomethingChanges) {
  GameObject* floor = GameObject::Create("Floor");
  floor->transform().position({0, -3, 0});
  floor->layer(3);
  floor->AddComponent<BoxCollider>()->size({3, 0.5f, 1});
  SphereCollider* ballShape = Circle("Ball", {0, -3 + 0.25f + kCellRadius, 0});
  auto* ball = ballShape->gameObject().AddComponent<Rigidbody>();
  Recorder* ballRec = Record(ball);
  SphereCollider* cell = Circle("Cell", {2, 2, 0});
  SphereCollider* probeShape = Circle("Probe", {2, 1.85f, 0}, 0.1f);
  probeShape->isTrigger(true);
  probeShape->gameObject().AddComponent<Rigidbody>()->isKinematic(true);
  Recorder* probeRec = Record(probeShape);

  run.StepSeconds(2.0f);  // Box2D puts resting bodies to sleep after half a second
  PhysicsSystem* physics = PhysicsSystem::Find();
  ASSERT_NE(physics, nullptr);
  const std::uint64_t steps = physics->worldSteps();
  const std::size_t ballStays = ballRec->collisionStay.size();
  const std::size_t probeStays = probeRec->triggerStay.size();
  run.Step(10);
  EXPECT_EQ(physics->worldSteps(), steps) << "a sleeping world was stepped";
  EXPECT_EQ(ballRec->collisionStay.size(), ballStays + 10) << "the resting contact stays every step";
  EXPECT_EQ(probeRec->triggerStay.size(), probeStays + 10);
  EXPECT_EQ(ballRec->collisionEnter, std::vector<std::string>{"Floor"});

  GetParam().change(*floor, *ball, *cell);
  run.Step(1);
  EXPECT_GT(physics->worldSteps(), steps) << "the change was not stepped";
  run.Step(5);
  GetParam().check(*ballRec, *probeRec, *ball);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StillWorldTest,
    ::testing::Values(
        WakeCase{"ImpulseOnTheBall",
                 [](GameObject&, Rigidbody& b, SphereCollider&) { b.AddForce({0, 3, 0}, ForceMode::Impulse); },
                 [](Recorder& r, Recorder&, Rigidbody& b) {
                   EXPECT_EQ(r.collisionExit, std::vector<std::string>{"Floor"});
                   EXPECT_GT(b.transform().position().y, -2.4f);
                 }},
        WakeCase{"VelocitySet",
                 [](GameObject&, Rigidbody& b, SphereCollider&) { b.velocity({4, 0, 0}); },
                 [](Recorder&, Recorder&, Rigidbody& b) { EXPECT_GT(b.transform().position().x, 0.2f); }},
        // Box2D drops a contact that its filter no longer allows only while stepping.
        WakeCase{"FloorOnALayerTheBallIgnores",
                 [](GameObject& f, Rigidbody&, SphereCollider&) {
                   Physics::IgnoreLayerCollision(0, 4);
                   f.layer(4);
                 },
                 [](Recorder& r, Recorder&, Rigidbody&) {
                   EXPECT_EQ(r.collisionExit, std::vector<std::string>{"Floor"});
                 }},
        WakeCase{"CellMovedOffTheProbe",
                 [](GameObject&, Rigidbody&, SphereCollider& c) { c.transform().position({5, 2, 0}); },
                 [](Recorder&, Recorder& p, Rigidbody&) {
                   EXPECT_EQ(p.triggerExit, std::vector<std::string>{"Cell"});
                 }}),
    [](const auto& info) { return std::string(info.param.name); });


// ---- the body side of a pair ---------------------------------------------------------------

// The behaviours on a shape's body hear its pairs. A hook that changes which body a shape
// belongs to, while the step's pairs are being delivered, has the later pairs of that shape
// go to the body it now belongs to.
class Hook final : public Behaviour {
 public:
  std::function<void()> onEnter;
  void OnTriggerEnter(Collider&) override {
    if (onEnter) std::exchange(onEnter, nullptr)();
  }
};

struct OwnerCase {
  const char* name;
  // Run by the first pair's hook; `a` is the probe's body, `b` another one, `mid` the
  // object between the probe and `a`.
  std::function<void(Rigidbody& a, Rigidbody& b, GameObject& mid, SphereCollider& probe)> change;
  // Which of a, b, mid hears the second pair.
  const char* hears;
};

void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class PairBodyTest : public PhysicsTest, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(PairBodyTest, APairReachesTheBodyItsShapeBelongsToWhenDelivered) {
  // Pairs go in the order their colliders were made: (first, probe), then (probe, second).
  SphereCollider* first = Circle("First", {0, 1.9f, 0});
  auto* hook = first->gameObject().AddComponent<Hook>();
  GameObject* aObj = GameObject::Create("A");
  auto* a = aObj->AddComponent<Rigidbody>();
  a->isKinematic(true);
  GameObject* mid = GameObject::Create("Mid", &aObj->transform());
  SphereCollider* probe = Circle("Probe", {0, 2, 0}, 0.1f, &mid->transform());
  probe->isTrigger(true);
  Circle("Second", {0, 2.1f, 0});
  GameObject* bObj = GameObject::Create("B");
  bObj->transform().position({4, 0, 0});
  auto* b = bObj->AddComponent<Rigidbody>();
  b->isKinematic(true);
  Recorder* aRec = Record(a);
  Recorder* bRec = Record(b);
  Recorder* midRec = Record(&mid->transform());
  hook->onEnter = [&] { GetParam().change(*a, *b, *mid, *probe); };

  run.Step(1);
  auto heard = [](const Recorder* r) { return std::count(r->triggerEnter.begin(), r->triggerEnter.end(), "Second"); };
  const std::string want = GetParam().hears;
  EXPECT_EQ(heard(aRec), want == "a" ? 1 : 0);
  EXPECT_EQ(heard(bRec), want == "b" ? 1 : 0);
  EXPECT_EQ(heard(midRec), want == "mid" ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Hooks, PairBodyTest,
    ::testing::Values(
        OwnerCase{"NothingChanged", [](Rigidbody&, Rigidbody&, GameObject&, SphereCollider&) {}, "a"},
        OwnerCase{"ProbeMovedUnderAnotherBody",
                  [](Rigidbody&, Rigidbody& b, GameObject&, SphereCollider& p) { p.transform().SetParent(&b.transform()); },
                  "b"},
        OwnerCase{"BodyAddedInBetween",
                  [](Rigidbody&, Rigidbody&, GameObject& mid, SphereCollider&) {
                    mid.AddComponent<Rigidbody>()->isKinematic(true);
                  },
                  "mid"},
        OwnerCase{"BodySwitchedOff", [](Rigidbody& a, Rigidbody&, GameObject&, SphereCollider&) { a.enabled(false); },
                  "none"}),
    [](const auto& info) { return std::string(info.param.name); });
// A lasting overlap nobody listens to the stay of costs no walk of the behaviours each step;
// a listener that comes later, on either side or on the body a shape belongs to, hears the
// stay from the next step on.
struct ListenerCase {
  const char* name;
  const char* where;  // the object the listener is put on
};

class LateListenerTest : public PhysicsTest, public ::testing::WithParamInterface<ListenerCase> {};

TEST_P(LateListenerTest, AStayListenerAddedToAQuietPairHearsTheNextSteps) {
  SphereCollider* cell = Circle("Cell", {0, 2, 0});
  cell->gameObject().AddComponent<EnterOnly>();
  GameObject* holder = GameObject::Create("Holder");
  holder->AddComponent<Rigidbody>()->isKinematic(true);
  SphereCollider* dot = Circle("Dot", {0, 1.85f, 0}, 0.1f, &holder->transform());
  dot->isTrigger(true);
  run.Step(5);
  GameObject* target = GameObject::Find(GetParam().where);
  ASSERT_NE(target, nullptr);
  Recorder* late = target->AddComponent<Recorder>();
  run.Step(3);
  EXPECT_EQ(late->triggerStay.size(), 3u) << "a listener that came after the pair went quiet";
}

INSTANTIATE_TEST_SUITE_P(Places, LateListenerTest,
                         ::testing::Values(ListenerCase{"OnTheStillShape", "Cell"},
                                           ListenerCase{"OnTheTriggerShape", "Dot"},
                                           ListenerCase{"OnTheBodyOfTheTriggerShape", "Holder"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::physics_test

namespace engine::physics_test {
namespace {

// The same when the pair already has hearers on both sides and on the body, so that who
// hears it is known and kept from step to step: a second listener still joins them.
TEST_P(LateListenerTest, AStayListenerAddedBesideOnesThatHearHearsTheNextSteps) {
  SphereCollider* cell = Circle("Cell", {0, 2, 0});
  Recorder* cellRec = Record(cell);
  GameObject* holder = GameObject::Create("Holder");
  holder->AddComponent<Rigidbody>()->isKinematic(true);
  Recorder* holderRec = holder->AddComponent<Recorder>();
  SphereCollider* dot = Circle("Dot", {0, 1.85f, 0}, 0.1f, &holder->transform());
  dot->isTrigger(true);
  Recorder* dotRec = Record(dot);
  run.Step(6);
  GameObject* target = GameObject::Find(GetParam().where);
  ASSERT_NE(target, nullptr);
  Recorder* late = target->AddComponent<Recorder>();
  run.Step(3);
  EXPECT_EQ(late->triggerStay.size(), 3u) << "a listener that came after the hearers were known";
  for (const Recorder* r : {cellRec, holderRec, dotRec}) EXPECT_EQ(r->triggerStay.size(), 8u);
}

// A trigger shape moved from one body to another between steps: its stays go to the new
// body's behaviours from then on, not to the old one's.
TEST_F(PhysicsTest, StaysFollowAShapeMovedToAnotherBody) {
  Circle("Cell", {0, 2, 0});
  GameObject* first = GameObject::Create("First");
  first->AddComponent<Rigidbody>()->isKinematic(true);
  Recorder* firstRec = first->AddComponent<Recorder>();
  GameObject* second = GameObject::Create("Second");
  second->AddComponent<Rigidbody>()->isKinematic(true);
  Recorder* secondRec = second->AddComponent<Recorder>();
  SphereCollider* dot = Circle("Dot", {0, 1.85f, 0}, 0.1f, &first->transform());
  dot->isTrigger(true);
  run.Step(6);
  ASSERT_EQ(firstRec->triggerStay.size(), 5u);
  dot->transform().SetParent(&second->transform());
  run.Step(3);
  EXPECT_EQ(firstRec->triggerStay.size(), 5u) << "the old body heard on";
  EXPECT_EQ(secondRec->triggerStay.size() + secondRec->triggerEnter.size(), 3u);
  EXPECT_GE(secondRec->triggerStay.size(), 2u);
}

// A static trigger shape put under a body between steps becomes one of its shapes: the
// overlap it now forms with a static cell is heard by the body's behaviours.
TEST_F(PhysicsTest, AStaticShapePutUnderABodyBecomesItsShape) {
  Circle("Cell", {0, 2, 0});
  GameObject* holder = GameObject::Create("Holder");
  holder->AddComponent<Rigidbody>()->isKinematic(true);
  Recorder* holderRec = holder->AddComponent<Recorder>();
  SphereCollider* dot = Circle("Dot", {0, 1.85f, 0}, 0.1f);
  dot->isTrigger(true);
  run.Step(3);
  ASSERT_TRUE(holderRec->triggerEnter.empty()) << "two static shapes form no pair";
  dot->transform().SetParent(&holder->transform());
  run.Step(3);
  EXPECT_EQ(holderRec->triggerEnter, std::vector<std::string>{"Cell"});
  EXPECT_EQ(holderRec->triggerStay.size(), 2u);
}

}  // namespace
}  // namespace engine::physics_test
