// A still board costs the physics little: static shapes are not pushed again while nothing
// above them moved, and trigger overlaps among kinematic and static shapes are kept from one
// step to the next while none of those shapes changed. Every kind of change must still be
// seen at the next step: an overlap that a change ends is exited, and one that its undoing
// brings back is entered again.
#include <functional>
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

}  // namespace
}  // namespace engine::physics_test
