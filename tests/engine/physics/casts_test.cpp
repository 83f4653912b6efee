/*
 * Aims rays, swept spheres and overlap queries at small hand-placed scenes and checks what they
 * strike, how far away and with which normal. The first group shares one board, built before each
 * test body runs, where layers and masks decide which cells a query may see. The later tests build
 * their own objects and check that queries follow a collider when its transform, parent body or
 * scale changes. Several of them query right after such a change with no step between, so the
 * order of moves, steps and casts matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "physics_fixture.h"

namespace engine::physics_test {
namespace {

// Two rows of cells: row A (layer 5) at y = 2, row B (layer 5) at y = 2.45 shifted by half a
// cell, and one cell "Home" around the origin of some casts.
class CastTest : public PhysicsTest {
 protected:
  // With a pitch of 0.51, A5 sits at x = -2.55 + 5 * 0.51 = 0, straight above the origin, while B4
  // and B5 sit at -0.255 and 0.255. Row A is made before row B, which matters wherever creation
  // order decides a result.
  void SetUp() override {
    rowA = Row("A", 11, 2.0f);
    rowB = Row("B", 10, 2.45f, -2.295f);
    for (auto* c : rowA) c->gameObject().layer(5);
    for (auto* c : rowB) c->gameObject().layer(5);
    Circle("Home", {0, -1, 0});
  }
  std::vector<SphereCollider*> rowA, rowB;
};

struct SphereCastCase {
  const char* name;
  Vector3 origin;
  Vector3 direction;
  float maxDistance;
  int mask;
  int maskedLayerForRowA;  // -1: row A stays on layer 5
  const char* expected;    // nullptr: no hit
};

class SphereCastTableTest : public CastTest, public ::testing::WithParamInterface<SphereCastCase> {};

TEST_P(SphereCastTableTest, ReportsTheFirstColliderAlongThePath) {
  const SphereCastCase& k = GetParam();
  if (k.maskedLayerForRowA >= 0) {
    for (auto* c : rowA) c->gameObject().layer(k.maskedLayerForRowA);
  }
  RaycastHit hit;
  bool found = Physics::SphereCast(k.origin, 0.06f, k.direction, hit, k.maxDistance, k.mask);
  if (k.expected == nullptr) {
    EXPECT_FALSE(found) << (found ? hit.collider()->gameObject().name() : "");
    return;
  }
  ASSERT_TRUE(found);
  ASSERT_NE(hit.collider(), nullptr);
  EXPECT_EQ(hit.collider()->gameObject().name(), k.expected);
  EXPECT_EQ(hit.transform(), &hit.collider()->transform());
  // The hit lies on the struck circle, facing the cast, with the sphere's centre one cast
  // radius away from it along the normal.
  Vector3 c = hit.transform()->position();
  Vector3 d = k.direction.normalized();
  EXPECT_NEAR(Vector3::Distance(hit.point(), c), kCellRadius, 1e-3f);
  EXPECT_LT(Vector3::Dot(hit.normal(), d), 0.0f);
  Vector3 centre = k.origin + d * hit.distance();
  EXPECT_NEAR(Vector3::Distance(centre, hit.point() + hit.normal() * 0.06f), 0.0f, 1e-3f);
}

constexpr int kNot8 = ~(1 << 8);
constexpr int kAll = Physics::AllLayers;

// The summed radii are 0.255 + 0.06 = 0.315, so A5 is first touched after 2 - 0.315 = 1.685: a
// limit of 1.5 misses and 1.7 hits. The slanted path is at x = -1 when y = 2, next to A3 at -1.02.
// With row A masked out, a cast up from x = 0 is equally far from B4 and B5, and the one made
// first wins. The downward case masks out layer 0 because Home lies in its path.
INSTANTIATE_TEST_SUITE_P(
    Cases, SphereCastTableTest,
    ::testing::Values(
        SphereCastCase{"StraightUpHitsRowA", {0, 0, 0}, {0, 1, 0}, Physics::kInfinity, kAll, -1, "A5"},
        SphereCastCase{"SlantedHitsRowA", {0, 0, 0}, {-0.5f, 1, 0}, Physics::kInfinity, kAll, -1, "A3"},
        SphereCastCase{"MaskedRowIsSkippedAndATieGoesToTheOlder", {0, 0, 0}, {0, 1, 0}, Physics::kInfinity, kNot8, 8, "B4"},
        SphereCastCase{"MaskedRowLetsTheNextRowBeHit", {0.255f, 0, 0}, {0, 1, 0}, Physics::kInfinity, kNot8, 8, "B5"},
        SphereCastCase{"StartsInsideHomeAndSkipsIt", {0, -1, 0}, {0, 1, 0}, Physics::kInfinity, kAll, -1, "A5"},
        SphereCastCase{"TooShort", {0, 0, 0}, {0, 1, 0}, 1.5f, kAll, -1, nullptr},
        SphereCastCase{"JustLongEnough", {0, 0, 0}, {0, 1, 0}, 1.7f, kAll, -1, "A5"},
        SphereCastCase{"PointingAway", {0, 0, 0}, {0, -1, 0}, Physics::kInfinity, ~(1 << 0), -1, nullptr},
        SphereCastCase{"DefaultLayersSkipIgnoreRaycast", {0, 0, 0}, {0, 1, 0}, Physics::kInfinity,
                       Physics::DefaultRaycastLayers, 2, "B4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CastTest, SphereCastDistanceIsWhereTheSphereFirstTouches) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.06f, {0, 1, 0}, hit));
  EXPECT_NEAR(hit.distance(), 2.0f - kCellRadius - 0.06f, 1e-4f);
  EXPECT_NEAR(hit.point().y, 2.0f - kCellRadius, 1e-4f);
  EXPECT_NEAR(hit.normal().y, -1.0f, 1e-4f);
}

TEST_F(CastTest, RaycastSkipsWhatItStartsInsideAndReportsSurfaces) {
  RaycastHit hit;
  // The ray starts at Home's centre, yet the hit is A5 at 3 - 0.255 = 2.745, which is also why a
  // limit of 2 finds nothing.
  ASSERT_TRUE(Physics::Raycast({0, -1, 0}, {0, 1, 0}, hit));
  EXPECT_EQ(hit.collider()->gameObject().name(), "A5");
  EXPECT_NEAR(hit.distance(), 3.0f - kCellRadius, 1e-4f);
  EXPECT_FALSE(Physics::Raycast({0, -1, 0}, {0, 1, 0}, 2.0f));
}

TEST_F(CastTest, ARayIntoTheBoardFindsTheCellUnderThePoint) {
  // A camera ray: straight along z through the board plane.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0.51f, 2.05f, -10}, {0, 0, 1}), hit));
  EXPECT_EQ(hit.collider()->gameObject().name(), "A6");
  // The point is 0.05 off A6's centre, where a ball's surface would be met near 9.75. A distance
  // of 10 means the cell acts as a flat disc in the plane z = 0.
  EXPECT_NEAR(hit.distance(), 10.0f, 1e-4f);
  EXPECT_FALSE(Physics::Raycast({0.255f, 1.0f, -10}, {0, 0, 1}, hit));
}

TEST_F(CastTest, BoxesAreHitOnTheirFaces) {
  GameObject* wall = GameObject::Create("Wall");
  wall->transform().position({2.9f, 0, 0});
  wall->AddComponent<BoxCollider>()->size({0.2f, 20, 1});
  wall->tag("GuideSide");
  RaycastHit hit;
  // The wall's near face is at 2.9 - 0.2 / 2 = 2.8, and the swept sphere stops one radius short of
  // it.
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.06f, {1, 0, 0}, hit));
  EXPECT_TRUE(hit.collider()->CompareTag("GuideSide"));
  EXPECT_NEAR(hit.point().x, 2.8f, 0.02f);
  EXPECT_NEAR(hit.normal().x, -1.0f, 1e-3f);
  EXPECT_NEAR(hit.distance(), 2.8f - 0.06f, 0.02f);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_NEAR(hit.distance(), 2.8f, 1e-4f);
}

TEST_F(CastTest, OverlapSphereListsTouchingCollidersInCreationOrder) {
  // The reach is 0.1 + 0.255 = 0.355. A5 is 0.25 away and B4 and B5 about 0.324, while A4 and A6
  // at about 0.57 stay out.
  std::vector<Collider*> found = Physics::OverlapSphere({0, 2.25f, 0}, 0.1f);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0]->gameObject().name(), "A5");
  EXPECT_EQ(found[1]->gameObject().name(), "B4");
  EXPECT_EQ(found[2]->gameObject().name(), "B5");
  EXPECT_TRUE(Physics::OverlapSphere({0, 2.25f, 0}, 0.1f, 1 << 0).empty());
}

TEST_F(CastTest, BadCastArgumentsAreLoggedAndFindNothing) {
  LogCapture log;
  RaycastHit hit;
  EXPECT_FALSE(Physics::SphereCast({NAN, 0, 0}, 0.06f, {0, 1, 0}, hit));
  EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, -1.0f, {0, 1, 0}, hit));
  EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.06f, {0, 0, 0}, hit));
  // Three casts find nothing but two errors are expected, so a refused cast need not log one.
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST_F(CastTest, AStoredHitReadsNullOnceItsColliderIsDestroyed) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.06f, {0, 1, 0}, hit));
  // The stored hit must read null from here on, while rowA[5] is a plain pointer that now dangles.
  // The repeated cast meets the tie between B4 and B5.
  DestroyImmediate(&rowA[5]->gameObject());
  EXPECT_EQ(hit.collider(), nullptr);
  EXPECT_EQ(hit.transform(), nullptr);
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.06f, {0, 1, 0}, hit));
  EXPECT_EQ(hit.collider()->gameObject().name(), "B4");
}

// ---- bodies carry their child colliders ------------------------------------------------------

TEST_F(PhysicsTest, AKinematicParentMovedByItsTransformCarriesItsChildColliders) {
  GameObject* wallBody = GameObject::Create("WallBody");
  wallBody->transform().position({-2.55f, 1, 0});
  auto* rb = wallBody->AddComponent<Rigidbody>();
  rb->isKinematic(true);
  rb->useGravity(false);
  SphereCollider* own = wallBody->AddComponent<SphereCollider>();
  own->radius(kCellRadius);
  SphereCollider* dummy = Circle("SideDummy", {-3.06f, 1, 0}, kCellRadius, &wallBody->transform());
  // The dummy has no body of its own and belongs to its parent's. A cast up at x = -3.06 clears
  // the parent's own circle, whose edge is at -2.805.
  EXPECT_EQ(dummy->attachedRigidbody(), rb);
  run.Step();

  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast({-3.06f, -1, 0}, 0.06f, {0, 1, 0}, hit));
  EXPECT_EQ(hit.collider(), dummy);

  wallBody->transform().position({-2.55f, 3, 0});  // the board scrolls
  run.Step();
  ASSERT_TRUE(Physics::SphereCast({-3.06f, -1, 0}, 0.06f, {0, 1, 0}, hit));
  EXPECT_EQ(hit.collider(), dummy);
  EXPECT_NEAR(hit.point().y, 3 - kCellRadius, 1e-4f);
  // Casts see a move made since the last step too.
  wallBody->transform().position({-2.55f, 4, 0});
  ASSERT_TRUE(Physics::SphereCast({-3.06f, -1, 0}, 0.06f, {0, 1, 0}, hit));
  EXPECT_NEAR(hit.point().y, 4 - kCellRadius, 1e-4f);
  EXPECT_EQ(hit.rigidbody(), rb);
}

TEST_F(PhysicsTest, ReparentingMovesACollidersShapeToItsNewBody) {
  GameObject* hubA = GameObject::Create("HubA");
  hubA->AddComponent<Rigidbody>()->isKinematic(true);
  GameObject* hubB = GameObject::Create("HubB");
  hubB->transform().position({2, 0, 0});
  hubB->AddComponent<Rigidbody>()->isKinematic(true);
  SphereCollider* cell = Circle("Cell", {0, 1, 0}, kCellRadius, &hubA->transform());
  run.Step();
  cell->transform().SetParent(&hubB->transform(), false);  // keeps its local place: now (2, 1)
  // The reparenting and this move fall before the same step, so the cell must end at (3, 1) and
  // leave nothing behind at x = 0.
  hubB->transform().position({3, 0, 0});
  run.Step();
  EXPECT_EQ(cell->attachedRigidbody(), hubB->GetComponent<Rigidbody>());
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({3, -1, 0}, {0, 1, 0}, hit));
  EXPECT_EQ(hit.collider(), cell);
  EXPECT_FALSE(Physics::Raycast({0, -1, 0}, {0, 1, 0}, hit));
  // Without any body above it, the collider is static where it stands.
  cell->transform().SetParent(nullptr, true);
  // The cell was detached with its world place kept, so it must stay at x = 3 while its former
  // parent moves away.
  hubB->transform().position({0, 0, 0});
  run.Step();
  EXPECT_EQ(cell->attachedRigidbody(), nullptr);
  EXPECT_TRUE(Physics::Raycast({3, -1, 0}, {0, 1, 0}, hit));
}

TEST_F(PhysicsTest, AColliderWithoutAUsableShapeIsLoggedAndLeftOut) {
  LogCapture log;
  SphereCollider* c = Circle("Flat", {0, 1, 0});
  c->transform().localScale({0, 0, 1});
  RaycastHit hit;
  // A zero scale in x and y leaves no circle to strike. The error is looked for after this cast,
  // and restoring the scale brings the collider back without a step between.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 1, 0}, hit));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no usable shape"));
  c->transform().localScale({1, 1, 1});
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 1, 0}, hit));
}

}  // namespace
}  // namespace engine::physics_test
