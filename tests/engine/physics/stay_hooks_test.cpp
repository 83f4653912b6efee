// A still board's lasting pairs are delivered every step from what the last steps found out
// (who hears, which body a shape belongs to, the pair's colliders as they stand). A stay hook
// that changes any of that while the step's pairs are being delivered is seen by the pairs
// delivered after it, in the same step.
//
// The scene: a trigger probe on a kinematic body overlapping two static cells. Pairs go in
// the order their colliders were made, so (First, Probe) is delivered before (Probe, Second),
// and the hook on First runs between the two.
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/physics/physics_fixture.h"

namespace engine::physics_test {
namespace {

class StayHook final : public Behaviour {
 public:
  std::function<void()> onStay;
  void OnTriggerStay(Collider&) override {
    if (onStay) std::exchange(onStay, nullptr)();
  }
};

struct Scene {
  SphereCollider* first = nullptr;
  StayHook* hook = nullptr;
  GameObject* holder = nullptr;
  SphereCollider* probe = nullptr;
  SphereCollider* second = nullptr;
  GameObject* other = nullptr;  // a second kinematic body, away from the cells
};

Scene MakeScene() {
  Scene s;
  GameObject* first = GameObject::Create("First");
  first->transform().position({0, 1.9f, 0});
  s.first = first->AddComponent<SphereCollider>();
  s.first->radius(kCellRadius);
  s.hook = first->AddComponent<StayHook>();
  s.holder = GameObject::Create("Holder");
  s.holder->AddComponent<Rigidbody>()->isKinematic(true);
  GameObject* probe = GameObject::Create("Probe", &s.holder->transform());
  probe->transform().position({0, 2, 0});
  s.probe = probe->AddComponent<SphereCollider>();
  s.probe->radius(0.1f);
  s.probe->isTrigger(true);
  GameObject* second = GameObject::Create("Second");
  second->transform().position({0, 2.1f, 0});
  s.second = second->AddComponent<SphereCollider>();
  s.second->radius(kCellRadius);
  s.other = GameObject::Create("Other");
  s.other->transform().position({4, 0, 0});
  s.other->AddComponent<Rigidbody>()->isKinematic(true);
  return s;
}

// ---- the probe taken out by the first pair's hook ----------------------------------------------

struct TakeOutCase {
  const char* name;
  std::function<void(SphereCollider& probe)> takeOut;
};

void PrintTo(const TakeOutCase& c, std::ostream* os) { *os << c.name; }

class StayTakeOutTest : public PhysicsTest, public ::testing::WithParamInterface<TakeOutCase> {};

TEST_P(StayTakeOutTest, AColliderTakenOutByAStayHookIsHeardNoMore) {
  Scene s = MakeScene();
  Recorder* secondRec = Record(s.second);
  Recorder* holderRec = s.holder->AddComponent<Recorder>();
  run.Step(6);
  ASSERT_EQ(secondRec->triggerStay.size(), 5u);
  ASSERT_EQ(holderRec->triggerStay.size(), 10u) << "both cells, every step after the first";

  s.hook->onStay = [&] { GetParam().takeOut(*s.probe); };
  run.Step(1);
  EXPECT_EQ(secondRec->triggerStay.size(), 5u) << "the second cell heard of a probe already taken out";
  EXPECT_EQ(holderRec->triggerStay.size(), 10u) << "the probe's side comes after the hook";
  run.Step(3);
  EXPECT_EQ(secondRec->triggerStay.size(), 5u);
  EXPECT_TRUE(secondRec->triggerExit.empty()) << "no exit for a collider taken out";
  EXPECT_TRUE(holderRec->triggerExit.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StayTakeOutTest,
    ::testing::Values(TakeOutCase{"Disabled", [](SphereCollider& p) { p.enabled(false); }},
                      TakeOutCase{"Deactivated", [](SphereCollider& p) { p.gameObject().SetActive(false); }},
                      TakeOutCase{"DestroyedAtOnce", [](SphereCollider& p) { DestroyImmediate(&p); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- who hears the second pair, changed by the first pair's hook -----------------------------

struct HearerCase {
  const char* name;
  // Run by the first pair's stay hook (on the first cell's side); gives the recorder that
  // must hear from then on.
  std::function<Recorder*(Scene& s)> change;
  // What it hears in that step: on the probe's side, the first pair too (its side comes
  // after the hook).
  std::vector<std::string> heard;
};

void PrintTo(const HearerCase& c, std::ostream* os) { *os << c.name; }

class StayHearerTest : public PhysicsTest, public ::testing::WithParamInterface<HearerCase> {};

TEST_P(StayHearerTest, AHearerThatAStayHookBringsHearsTheLaterPairsOfTheStep) {
  // Nobody hears the second pair's stay at first: the cell, the probe and its body have no
  // stay hook, so that pair is known to be quiet.
  Scene s = MakeScene();
  run.Step(6);
  Recorder* late = nullptr;
  s.hook->onStay = [&] { late = GetParam().change(s); };
  run.Step(1);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->triggerStay, GetParam().heard) << "the pairs delivered after the change";
  run.Step(2);
  EXPECT_EQ(late->triggerStay.size(), 3 * GetParam().heard.size()) << "and every step after";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StayHearerTest,
    ::testing::Values(HearerCase{"CellGivenAListener",
                                 [](Scene& s) { return s.second->gameObject().AddComponent<Recorder>(); },
                                 {"Probe"}},
                      HearerCase{"ProbeGivenAListener",
                                 [](Scene& s) { return s.probe->gameObject().AddComponent<Recorder>(); },
                                 {"First", "Second"}},
                      HearerCase{"ProbeBodyGivenAListener",
                                 [](Scene& s) { return s.holder->AddComponent<Recorder>(); },
                                 {"First", "Second"}},
                      HearerCase{"ProbeMovedUnderAListeningBody",
                                 [](Scene& s) {
                                   Recorder* r = s.other->AddComponent<Recorder>();
                                   s.probe->transform().SetParent(&s.other->transform());
                                   return r;
                                 },
                                 {"First", "Second"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::physics_test
