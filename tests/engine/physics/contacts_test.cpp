/*
 * Steps small scenes and checks which contact and trigger hooks each side hears, how often, and
 * where the bodies end up. Recorders on the objects collect the names of what they met, and the
 * tests compare those lists after a number of fixed steps of 0.02 s. The scenes cover fast shots
 * at rows of cells, falls into pots, overlap pairs, layers, colliders taken out and brought back,
 * and hooks that destroy objects or throw. Speeds, distances and step counts are chosen together,
 * so changing one of them can mean a body no longer arrives within the steps given.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/log.h"
#include "physics_fixture.h"

namespace engine::physics_test {
namespace {

int CountOf(const std::vector<std::string>& v, const std::string& name) {
  return static_cast<int>(std::count(v.begin(), v.end(), name));
}

// ---- a shot among static cells ---------------------------------------------------------------

struct StrikeCase {
  const char* name;
  Vector3 start;
  int aimAt;  // index in the row of cells at y = 3
};

// The first cell whose centre comes within two radii of the shot's centre line.
int FirstInPath(const std::vector<SphereCollider*>& cells, Vector3 start, Vector3 dir) {
  int best = -1;
  float bestT = 1e9f;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // Solves for the distance t at which the two centres are 0.51 apart, that is 2 * 0.255, using
    // the quadratic for a ray against a circle. The leading coefficient is left out, so dir must
    // have length 1. For a start at (0, -2), a cell at (0, 3) and dir straight up: b = -5, c = 25
    // - 0.2601 = 24.7399, disc = 0.2601 and t = 5 - 0.51 = 4.49.
    Vector3 m = start - cells[i]->transform().position();
    float b = Vector3::Dot(m, dir);
    float c = Vector3::Dot(m, m) - 0.51f * 0.51f;
    float disc = b * b - c;
    if (disc < 0) continue;
    float t = -b - std::sqrt(disc);
    // A negative t means the cell is behind the start or already overlapped, and it is passed
    // over. The strict comparison keeps the lower index on a tie, and -1 is left when no cell
    // qualifies.
    if (t >= 0 && t < bestT) {
      bestT = t;
      best = static_cast<int>(i);
    }
  }
  return best;
}

class ShotStrikeTest : public PhysicsTest, public ::testing::WithParamInterface<StrikeCase> {};

TEST_P(ShotStrikeTest, FirstCellInThePathIsStruckAndBothSidesHearItOnce) {
  const StrikeCase& k = GetParam();
  std::vector<SphereCollider*> cells = Row("Cell", 11, 3.0f);
  std::vector<Recorder*> recs;
  // The recorders of the front row go in first and in cell order, so recs[i] belongs to cells[i].
  // The lookup of the struck cell's own view further down relies on that.
  for (auto* c : cells) recs.push_back(Record(c));
  // A second row behind the first must never be reached.
  for (auto* c : Row("Back", 10, 3.45f, -2.295f)) recs.push_back(Record(c));

  Rigidbody* shot = Ball("Shot", k.start, kCellRadius);
  Recorder* shotRec = Record(shot);
  Vector3 aim = cells[static_cast<std::size_t>(k.aimAt)]->transform().position();
  Vector3 dir = (aim - k.start).normalized();
  // The cell aimed at need not be the one struck. From (1, -1) toward Cell1 at (-2.04, 3), Cell1
  // would be touched after about 4.51, but its neighbour Cell2 is touched after about 4.41. The
  // expected target is therefore computed from the path and not taken from aimAt.
  int first = FirstInPath(cells, k.start, dir);
  ASSERT_GE(first, 0);
  // The force acts for one step and gives 720 * 0.02 = 14.4 for a body of mass 1. The velocity is
  // read after that step, since the force has to be turned into speed first. Without gravity the
  // shot then keeps to a straight line, as FirstInPath assumes.
  shot->AddForce(dir * 720.0f);
  run.Step();
  EXPECT_NEAR(shot->velocity().magnitude(), 14.4f, 1e-3f);

  ASSERT_TRUE(run.StepUntil(60, [&] { return !shotRec->collisionEnter.empty(); }));
  std::string target = "Cell" + std::to_string(first);
  ASSERT_EQ(shotRec->collisionEnter, std::vector<std::string>{target});
  // Covers both rows: the struck cell hears the shot exactly once, and its neighbours and the
  // whole back row hear nothing.
  for (Recorder* r : recs) {
    const std::string& n = r->gameObject().name();
    EXPECT_EQ(CountOf(r->collisionEnter, "Shot"), n == target ? 1 : 0) << n;
  }
  // The shot's view: the normal points back at the shot, the impact speed is the launch
  // speed, the cell has no body. The cell's view: the shot's body, the normal the other way.
  const Collision& seen = shotRec->enterDetails[0];
  ASSERT_GE(seen.contactCount(), 1);
  Vector3 cellAt = cells[static_cast<std::size_t>(first)]->transform().position();
  Vector3 towardShot = (seen.GetContact(0).point - cellAt).normalized();
  EXPECT_GT(Vector3::Dot(seen.GetContact(0).normal, towardShot), 0.99f);
  EXPECT_NEAR(Vector3::Distance(seen.GetContact(0).point, cellAt), kCellRadius, 0.02f);
  // This is the speed going into the impact. It has to be recorded as such, because the shot's own
  // velocity may already have been changed by the contact when the hook runs.
  EXPECT_NEAR(seen.relativeVelocity().magnitude(), 14.4f, 0.05f);
  EXPECT_EQ(seen.rigidbody(), nullptr);
  EXPECT_EQ(seen.collider(), cells[static_cast<std::size_t>(first)]);
  const Collision& cellSide = recs[static_cast<std::size_t>(first)]->enterDetails.at(0);
  EXPECT_EQ(cellSide.rigidbody(), shot);
  EXPECT_LT(Vector3::Dot(cellSide.GetContact(0).normal, towardShot), -0.99f);
  EXPECT_LT(shot->transform().position().y, 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Aims, ShotStrikeTest,
                         ::testing::Values(StrikeCase{"StraightUp", {0, -2, 0}, 5},
                                           StrikeCase{"LeftDiagonal", {1.0f, -1, 0}, 1},
                                           StrikeCase{"RightDiagonal", {-1.0f, -1, 0}, 9},
                                           StrikeCase{"Steep", {0.3f, -3, 0}, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, AContactThatLastsIsEnteredOnceThenStays) {
  std::vector<SphereCollider*> cells = Row("Cell", 11, 3.0f);
  Recorder* cellRec = Record(cells[5]);
  Rigidbody* shot = Ball("Shot", {0, 0, 0}, kCellRadius);
  Recorder* shotRec = Record(shot);
  shot->AddForce({0, 720, 0});
  // The shot covers 0.288 a step and needs 3 - 0.51 = 2.49 to touch, so it arrives after about
  // nine steps and rests against the cell for the remaining thirty or so. That leaves ample room
  // for more than 10 stays, and an empty exit list shows it did not bounce off.
  run.Step(40);
  EXPECT_EQ(shotRec->collisionEnter, std::vector<std::string>{"Cell5"});
  EXPECT_EQ(cellRec->collisionEnter, std::vector<std::string>{"Shot"});
  EXPECT_GT(cellRec->collisionStay.size(), 10u);
  EXPECT_TRUE(cellRec->collisionExit.empty());
  // At 5 units a second the shot backs off 0.3 in three steps, enough to part the pair, and each
  // side must hear a single exit.
  shot->velocity({0, -5, 0});
  run.Step(3);
  EXPECT_EQ(cellRec->collisionExit, std::vector<std::string>{"Shot"});
  EXPECT_EQ(shotRec->collisionExit, std::vector<std::string>{"Cell5"});
}

// ---- a small fast body against a row of cells ---------------------------------------------

struct FastCase {
  const char* name;
  float speed;
  float radius;
};

class FastBodyTest : public PhysicsTest, public ::testing::WithParamInterface<FastCase> {};

TEST_P(FastBodyTest, DoesNotPassThroughARowOfCells) {
  const FastCase& k = GetParam();
  // Row is called for the cells it creates in the scene; the returned pointers are not needed.
  for (auto* c : Row("Cell", 11, 2.0f)) (void)c;
  Rigidbody* b = Ball("Bullet", {0.1f, -3, 0}, k.radius);
  Recorder* rec = Record(b);
  // At 95 units a second the body moves 1.9 a step. Checked only at step ends it would go from y =
  // 0.8 to 2.7 and jump clean over cells that span 1.745 to 2.255, so the test passes only if the
  // motion between steps is swept. The start at x = 0.1 is off centre but still under Cell5.
  b->velocity({0, k.speed, 0});
  float highest = -100;
  for (int i = 0; i < 30; ++i) {
    run.Step();
    // The maximum is taken after every step, so a body that crossed the row and came back would
    // still be noticed.
    highest = std::max(highest, b->transform().position().y);
  }
  EXPECT_LT(highest, 2.0f) << "crossed the row's centre line";
  ASSERT_FALSE(rec->collisionEnter.empty());
  EXPECT_EQ(rec->collisionEnter[0], "Cell5");
}

INSTANTIATE_TEST_SUITE_P(Speeds, FastBodyTest,
                         ::testing::Values(FastCase{"Shot", 14.4f, 0.06f},
                                           FastCase{"FiftyPerSecond", 50.0f, 0.03f},
                                           FastCase{"NearTheStepLimit", 95.0f, 0.02f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- falling into a trigger ----------------------------------------------------------------

TEST_F(PhysicsTest, BodiesUnderGravityFallIntoABoxTriggerOnceEach) {
  GameObject* pot = GameObject::Create("Pot");
  pot->transform().position({0, -3, 0});
  auto* box = pot->AddComponent<BoxCollider>();
  box->size({3, 0.5f, 1});
  box->isTrigger(true);
  Recorder* potRec = Record(box);
  std::vector<Recorder*> recs;
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 3; ++i) {
    // The drops are 1 apart, more than their 0.51 diameter, so they fall without touching each
    // other. Their bodies keep gravity on, unlike those made by Ball.
    SphereCollider* c = Circle("Drop" + std::to_string(i), {-1.0f + i, 0, 0});
    bodies.push_back(c->gameObject().AddComponent<Rigidbody>());
    recs.push_back(Record(c));
  }
  run.StepSeconds(2.0f);  // through the trigger and out below it
  for (int i = 0; i < 3; ++i) {
    std::string n = "Drop" + std::to_string(i);
    EXPECT_EQ(recs[static_cast<std::size_t>(i)]->triggerEnter, std::vector<std::string>{"Pot"});
    EXPECT_EQ(recs[static_cast<std::size_t>(i)]->triggerExit, std::vector<std::string>{"Pot"});
    EXPECT_EQ(CountOf(potRec->triggerEnter, n), 1);
    EXPECT_EQ(CountOf(potRec->triggerExit, n), 1);
    // The trigger's lower face is at -3.25, so a circle of radius 0.255 is clear of it once its
    // centre is below -3.505. The speed check shows that the trigger did not hold the bodies up.
    EXPECT_LT(bodies[static_cast<std::size_t>(i)]->transform().position().y, -3.5f);
    EXPECT_LT(bodies[static_cast<std::size_t>(i)]->velocity().y, -10.0f);
  }
  EXPECT_FALSE(potRec->triggerStay.empty());
  EXPECT_TRUE(potRec->collisionEnter.empty());
}

TEST_F(PhysicsTest, SolidBodiesLandInAPotAndStayOnIt) {
  GameObject* pot = GameObject::Create("Pot");
  pot->transform().position({0, -3, 0});
  pot->AddComponent<BoxCollider>()->size({3, 0.5f, 1});
  Recorder* potRec = pot->AddComponent<Recorder>();
  SphereCollider* c = Circle("Drop", {0, 0, 0});
  c->gameObject().AddComponent<Rigidbody>();
  run.StepSeconds(2.0f);
  EXPECT_EQ(potRec->collisionEnter, std::vector<std::string>{"Drop"});
  EXPECT_TRUE(potRec->collisionExit.empty());
  // The resting height is the box's centre plus half its height plus the circle's radius: -3 +
  // 0.25 + 0.255 = -2.495.
  EXPECT_NEAR(c->transform().position().y, -3 + 0.25f + kCellRadius, 0.02f);
}

// ---- which pairs are reported --------------------------------------------------------------

struct PairCase {
  const char* name;
  bool moverKinematic;  // the moving object has a kinematic body (else no body)
  bool moverTrigger;
  bool cellTrigger;
  bool reported;
};

class TriggerPairTest : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(TriggerPairTest, OverlapsNeedATriggerAndABodyOnOneSide) {
  const PairCase& k = GetParam();
  SphereCollider* cell = Circle("Cell", {0, 2, 0});
  cell->isTrigger(k.cellTrigger);
  Recorder* cellRec = Record(cell);
  SphereCollider* dot = Circle("Dot", {0, 0, 0}, 0.05f);
  dot->isTrigger(k.moverTrigger);
  // Without this the dot has no body at all and counts as static, like the cell.
  if (k.moverKinematic) dot->gameObject().AddComponent<Rigidbody>()->isKinematic(true);
  Recorder* dotRec = Record(dot);
  run.Step();
  // The centres are now 0.1 apart against summed radii of 0.305, so the shapes overlap. Two steps
  // follow, and the enter must still be heard once and not once a step.
  dot->transform().position({0, 1.9f, 0});  // moved by its transform, as the aim dots are
  run.Step(2);
  int expected = k.reported ? 1 : 0;
  EXPECT_EQ(static_cast<int>(dotRec->triggerEnter.size()), expected);
  EXPECT_EQ(static_cast<int>(cellRec->triggerEnter.size()), expected);
  // Holds for the solid pair too: a kinematic body against a static solid gives neither a trigger
  // nor a collision event.
  EXPECT_TRUE(dotRec->collisionEnter.empty());
  dot->transform().position({0, 0, 0});
  run.Step(2);
  EXPECT_EQ(static_cast<int>(dotRec->triggerExit.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TriggerPairTest,
    ::testing::Values(PairCase{"KinematicTriggerOnStaticCell", true, true, false, true},
                      PairCase{"KinematicSolidInStaticTrigger", true, false, true, true},
                      PairCase{"StaticTriggerOnStaticCell", false, true, false, false},
                      PairCase{"KinematicSolidOnStaticSolid", true, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- layers --------------------------------------------------------------------------------

TEST_F(PhysicsTest, IgnoredLayerPairsPassThroughAndLayerChangesTakeEffect) {
  // The setting holds for the pair in either order, which the query with the arguments swapped
  // checks.
  Physics::IgnoreLayerCollision(5, 8);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 5));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(5, 5));
  SphereCollider* near = Circle("Near", {0, 1, 0});
  SphereCollider* far = Circle("Far", {0, 3, 0});
  near->gameObject().layer(8);
  far->gameObject().layer(8);
  Rigidbody* shot = Ball("Shot", {0, 0, 0}, 0.1f);
  shot->gameObject().layer(5);
  Recorder* rec = Record(shot);
  shot->velocity({0, 5, 0});
  // At 0.1 a step the shot reaches y = 2 here: past Near, whose top is at 1.255, and still short
  // of Far, which it would touch at 3 - 0.255 - 0.1 = 2.645. Far's layer can therefore be changed
  // in mid-flight before the two meet.
  run.Step(20);  // past Near, which stays on the ignored layer
  EXPECT_GT(shot->transform().position().y, 1.3f);
  far->gameObject().layer(5);  // the one cell the shot may strike
  run.Step(40);
  EXPECT_EQ(rec->collisionEnter, std::vector<std::string>{"Far"});
  EXPECT_NEAR(shot->transform().position().y, 3 - kCellRadius - 0.1f, 0.02f);
}

TEST_F(PhysicsTest, LayerSettingsRejectLayersOutsideTheRange) {
  LogCapture log;
  Physics::IgnoreLayerCollision(3, 40);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "IgnoreLayerCollision"));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 40));
}

// ---- enabled and active ----------------------------------------------------------------------

struct RemoveCase {
  const char* name;
  bool deactivate;  // else disable the collider
};

class RemovalTest : public PhysicsTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(RemovalTest, RemovedCollidersTakeNoPartUntilTheyReturn) {
  const RemoveCase& k = GetParam();
  SphereCollider* cell = Circle("Cell", {0, 2, 0});
  Recorder* cellRec = Record(cell);
  // Passing true takes the cell out and false brings it back, by whichever of the two ways the
  // case names.
  auto remove = [&](bool off) {
    if (k.deactivate) cell->gameObject().SetActive(!off);
    else cell->enabled(!off);
  };
  remove(true);
  RaycastHit hit;
  EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.06f, {0, 1, 0}, hit));
  Rigidbody* shot = Ball("Shot", {0, 0, 0}, 0.1f);
  shot->velocity({0, 5, 0});
  run.Step(30);
  EXPECT_GT(shot->transform().position().y, 2.5f) << "passed where the cell was";
  EXPECT_TRUE(cellRec->collisionEnter.empty());

  remove(false);
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.06f, {0, 1, 0}, hit));
  EXPECT_EQ(hit.collider(), cell);
  // The shot met nothing on its first flight and keeps its velocity, so putting it back is enough
  // to fire it again. It touches the cell after 2 - 0.355 = 1.645, about 17 of the 30 steps.
  shot->transform().position({0, 0, 0});
  run.Step(30);
  EXPECT_EQ(cellRec->collisionEnter, std::vector<std::string>{"Shot"});
}

INSTANTIATE_TEST_SUITE_P(Ways, RemovalTest,
                         ::testing::Values(RemoveCase{"DisabledCollider", false},
                                           RemoveCase{"InactiveObject", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, DisablingAColliderInItsEnterHookSendsNoExit) {
  SphereCollider* cell = Circle("Cell", {0, 1, 0});
  Recorder* cellRec = Record(cell);
  Rigidbody* shot = Ball("Shot", {0, 0, 0}, 0.1f);
  Recorder* shotRec = Record(shot);
  shot->velocity({0, 5, 0});
  run.StepUntil(40, [&] { return !shotRec->collisionEnter.empty(); });
  // The cell is switched off after the step that delivered the enter, while the two still touch.
  // Taking a collider out ends the pair silently, so neither side gets an exit.
  cell->enabled(false);
  run.Step(5);
  EXPECT_TRUE(cellRec->collisionExit.empty());
  EXPECT_TRUE(shotRec->collisionExit.empty());
  EXPECT_EQ(shotRec->collisionEnter.size(), 1u);
}

// ---- objects made and destroyed around contacts --------------------------------------------

// Catches what falls in, as a pot does: the caught object is destroyed at the end of the frame.
class Catcher final : public Behaviour {
 public:
  int caught = 0;
  void OnCollisionEnter(const Collision& c) override {
    if (!c.gameObject()->CompareTag("Bubble")) return;
    ++caught;
    // Destruction waits for the end of the frame, so the object is still there for the other hooks
    // that hear of this contact.
    Destroy(c.gameObject());
  }
};

TEST_F(PhysicsTest, ACatcherDestroysWhatLandsInItOnceAndIgnoresOtherTags) {
  GameObject* pot = GameObject::Create("Pot");
  pot->transform().position({0, -3, 0});
  pot->AddComponent<BoxCollider>()->size({6, 0.5f, 1});
  Catcher* catcher = pot->AddComponent<Catcher>();
  SphereCollider* drop = Circle("Drop", {-1, 0, 0});
  drop->gameObject().tag("Bubble");
  drop->gameObject().AddComponent<Rigidbody>();
  // The Ref reads null once the object is gone, whereas the plain pointer drop would dangle and
  // must not be used after the steps.
  Ref<GameObject> dropRef = &drop->gameObject();
  SphereCollider* stone = Circle("Stone", {1, 0, 0});
  stone->gameObject().AddComponent<Rigidbody>();
  run.StepSeconds(1.5f);
  EXPECT_EQ(catcher->caught, 1);
  EXPECT_EQ(dropRef.get(), nullptr);
  EXPECT_NEAR(stone->transform().position().y, -3 + 0.25f + kCellRadius, 0.02f);
}

TEST_F(PhysicsTest, CopiesOfACellTakePartOnTheirOwn) {
  SphereCollider* templ = Circle("Template", {0, 2, 0});
  templ->gameObject().tag("Bubble");
  GameObject* copy = Instantiate(&templ->gameObject());
  // The copy starts on the template's spot and is moved aside. Each ray must then find its own
  // collider, before any step has run.
  copy->transform().position({1, 2, 0});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({1, 0, 0}, {0, 1, 0}, hit));
  EXPECT_EQ(&hit.collider()->gameObject(), copy);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 1, 0}, hit));
  EXPECT_EQ(hit.collider(), templ);
  // A falling copy: a body added to the copy makes it fall; the template stays.
  auto* rb = copy->AddComponent<Rigidbody>();
  // One step of this force gives 70 * 0.02 = 1.4 sideways for a mass of 1, about 0.28 over ten
  // steps. The template has no body and must keep its exact position.
  rb->AddForce({70, 0, 0});
  run.Step(10);
  EXPECT_LT(copy->transform().position().y, 2.0f);
  EXPECT_GT(copy->transform().position().x, 1.0f);
  EXPECT_EQ(templ->transform().position(), Vector3(0, 2, 0));
}

// ---- faults in hooks -------------------------------------------------------------------------

class Thrower final : public Behaviour {
 public:
  void OnCollisionEnter(const Collision&) override { throw std::runtime_error("boom"); }
};

TEST_F(PhysicsTest, AFaultInOneHookIsLoggedAndTheOthersStillHear) {
  LogCapture log;
  SphereCollider* cell = Circle("Cell", {0, 1, 0});
  // The throwing hook shares the cell with a recorder. The exception must not leave the step, and
  // both the recorder beside it and the one on the shot must still hear their single enter.
  cell->gameObject().AddComponent<Thrower>();
  Recorder* cellRec = Record(cell);
  Rigidbody* shot = Ball("Shot", {0, 0, 0}, 0.1f);
  Recorder* shotRec = Record(shot);
  shot->velocity({0, 5, 0});
  run.Step(30);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
  EXPECT_EQ(cellRec->collisionEnter.size(), 1u);
  EXPECT_EQ(shotRec->collisionEnter.size(), 1u);
}

}  // namespace
}  // namespace engine::physics_test
