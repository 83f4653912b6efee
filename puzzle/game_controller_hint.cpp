// The idle hint: after a while without a shot, a fan of rays from the launcher (one bounce
// off the side walls) looks for a cell of the loaded shot's colour that already has a
// same-colour neighbour, and highlights the group a shot there would join.

#include <array>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/rigidbody.h"
#include "puzzle/board_grid.h"
#include "puzzle/game_controller.h"
#include "puzzle/shoot_bubble.h"
#include "puzzle/shoot_line.h"

using engine::Vector3;

namespace {

constexpr int kRays = 108;
constexpr float kRayStep = 1.25f;
constexpr float kRayRadius = 0.06f;
constexpr float kRayLength = 20.5f;

// The cell behind a collider tagged "Bubble" (the wall-gap bodies sit under their cell).
Bubble* CellOf(engine::Collider* c) {
  if (c == nullptr || !c->gameObject().CompareTag("Bubble")) return nullptr;
  if (Bubble* b = c->gameObject().GetComponent<Bubble>()) return b;
  engine::Transform* parent = c->transform().parent();
  return parent != nullptr ? parent->gameObject().GetComponent<Bubble>() : nullptr;
}

bool Plain(const Bubble& b) { return static_cast<int>(b.bubbleType) < 7; }

}  // namespace

void GameController::GuideReset() {
  for (auto& ref : guideList) {
    if (engine::GameObject* g = ref.get()) engine::Destroy(g);
  }
  guideList.clear();
  for (auto& row : bubbleList) {
    for (auto& ref : row) {
      if (Bubble* b = ref.get()) b->guideCheckedFlg = false;
    }
  }
  guidedFlg = false;
  guideTimer = 6;
}

void GameController::GuideCheck() {
  guideTimer -= engine::Time::deltaTime();
  if (Shown(itemColorChangeSelectBack) || guidedFlg || guideTimer > 0) return;
  const bool rotating = StageType != 0 && rotateParentBubble;
  if (rotating) GuideRotateParent(false);
  GuideShootLineCollider(false);
  GuideRayCast();
  if (rotating) GuideRotateParent(true);
  GuideShootLineCollider(true);
  guidedFlg = true;
}

void GameController::GuideRotateParent(bool underHub) {
  Bubble* hub = rotateParentBubble.get();
  const Bubble* temp = bubble.get();
  if (hub == nullptr || temp == nullptr) return;
  engine::Transform* holder = temp->transform().parent();
  engine::Transform* to = underHub ? &hub->transform() : holder;
  for (auto& row : bubbleList) {
    for (auto& ref : row) {
      Bubble* b = ref.get();
      if (b == nullptr || b == hub) continue;
      engine::Transform* now = b->transform().parent();
      if (now == (underHub ? holder : &hub->transform())) b->transform().SetParent(to, true);
    }
  }
  // The body is made kinematic and at once free again so the simulation takes the new
  // set of children; the spin carries on as it was.
  if (engine::Rigidbody* rb = hub->gameObject().GetComponent<engine::Rigidbody>()) {
    const Vector3 spin = rb->angularVelocity();
    const bool wasKinematic = rb->isKinematic();
    rb->isKinematic(true);
    rb->isKinematic(wasKinematic);
    if (!wasKinematic) rb->angularVelocity(spin);
  }
}

void GameController::GuideShootLineCollider(bool on) {
  for (const auto& ref : shootLineSpriteRendererList) {
    ShootLine* dot = ref.get();
    if (dot == nullptr || !dot->gameObject().activeSelf()) continue;
    if (auto* c = dot->gameObject().GetComponent<engine::Collider>()) c->enabled(on);
  }
}

void GameController::GuideRayCast() {
  engine::GameObject* pivot = guideObject1.get();
  const engine::GameObject* point = guideObject2.get();
  const ShootBubble* loaded = shootBubbleTempNext.get();
  if (pivot == nullptr || point == nullptr || loaded == nullptr) return;
  const int shotKind = loaded->intShootType;
  const int mask = ~(1 << IgnoreRaycast);
  engine::Transform& pt = pivot->transform();
  for (int i = 0; i < kRays; ++i) {
    pt.localEulerAngles({0, 0, 360.0f - kRayStep * static_cast<float>(i)});
    const Vector3 origin = pt.position();
    Vector3 dir = point->transform().position() - origin;
    dir.z = 0;
    if (dir.magnitude() < 1e-6f) return;
    dir = dir.normalized();
    engine::RaycastHit hit;
    if (!engine::Physics::SphereCast(origin, kRayRadius, dir, hit, kRayLength, mask)) continue;
    engine::Collider* c = hit.collider();
    Bubble* candidate = CellOf(c);
    if (candidate == nullptr && c != nullptr && c->gameObject().CompareTag("GuideSide")) {
      const Vector3 at = hit.point();
      Vector3 back = Vector3{origin.x, 2 * at.y - origin.y, 0} - Vector3{at.x, at.y, 0};
      if (back.magnitude() < 1e-6f) continue;
      engine::RaycastHit hit2;
      if (!engine::Physics::SphereCast({at.x, at.y, origin.z}, kRayRadius, back.normalized(), hit2, kRayLength,
                                       mask)) {
        continue;
      }
      candidate = CellOf(hit2.collider());
    }
    // A cell about to be erased is never shown as a target, not even as the one struck.
    if (candidate == nullptr || candidate->noneFlg || candidate->deleteCheckFlg) continue;
    if (static_cast<int>(candidate->bubbleType) != shotKind || candidate->clearGrowthSub) continue;
    const int x = candidate->PositionX, y = candidate->PositionY;
    if (CellAt(x, y) != candidate || !GuideRayCastDoubleCheck(x, y)) continue;
    GuideBubbleCheck(x, y);
    return;
  }
}

bool GameController::GuideRayCastDoubleCheck(int x, int y) {
  for (const BoardSlot& n : BoardGrid::NeighbourCandidates(x, y)) {
    if (GuideDoubleCheckSub(x, y, n.x, n.y, BoardGrid::RowWidth(mapSizeX, n.y))) return true;
  }
  return false;
}

bool GameController::GuideDoubleCheckSub(int x, int y, int nx, int ny, int xMaxS) {
  if (!RangeCheck(nx, ny, xMaxS)) return false;
  const Bubble* o = CellAt(x, y);
  const Bubble* n = CellAt(nx, ny);
  if (o == nullptr || n == nullptr) return false;
  if (n->deleteCheckFlg || n->guideCheckedFlg) return false;
  if (n->bubbleType != o->bubbleType || !Plain(*o) || !Plain(*n)) return false;
  return !(o->clearDropSub || o->clearGrowthSub || n->clearDropSub || n->clearGrowthSub);
}

void GameController::GuideBubbleCheck(int x, int y) {
  Bubble* cell = CellAt(x, y);
  if (cell == nullptr) return;
  if (!cell->guideCheckedFlg) {
    if (engine::GameObject* temp = guideEffect.get()) {
      engine::GameObject* mark = GenerateGameObject(temp, cell->transform().parent(), cell->transform().position(),
                                                    temp->transform().localScale());
      if (mark != nullptr) guideList.emplace_back(mark);
    }
    cell->guideCheckedFlg = true;
  }
  // Each neighbour the group takes is highlighted by the join test and followed at once
  // (depth first); the left neighbour goes last and carries the walk on from itself.
  for (;;) {
    const bool odd = y % 2 != 0;
    const std::array<BoardSlot, 5> order =
        odd ? std::array<BoardSlot, 5>{{{x, y - 1}, {x + 1, y - 1}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}}}
            : std::array<BoardSlot, 5>{{{x - 1, y - 1}, {x, y - 1}, {x + 1, y}, {x, y + 1}, {x - 1, y + 1}}};
    for (const BoardSlot& n : order) {
      if (GuideRangeSet(x, y, n.x, n.y, BoardGrid::RowWidth(mapSizeX, n.y))) GuideBubbleCheck(n.x, n.y);
    }
    if (!GuideRangeSet(x, y, x - 1, y, BoardGrid::RowWidth(mapSizeX, y))) return;
    --x;
  }
}

bool GameController::GuideRangeSet(int x, int y, int nx, int ny, int xMaxS) {
  if (!RangeCheck(nx, ny, xMaxS)) return false;
  const Bubble* o = CellAt(x, y);
  Bubble* n = CellAt(nx, ny);
  if (o == nullptr || n == nullptr || n->deleteCheckFlg || n->guideCheckedFlg) return false;
  const int ok = static_cast<int>(o->bubbleType);
  const int nk = static_cast<int>(n->bubbleType);
  constexpr int kInvisible = static_cast<int>(Bubble::BubbleType::Invisible);
  bool joins = ok == nk && Plain(*o) && Plain(*n);
  if (!joins && ok != kInvisible && nk != kInvisible) {
    joins = ok == n->colorSubType || o->colorSubType == nk || (o->colorSubType != 0 && o->colorSubType == n->colorSubType);
  }
  if (!joins || !n->BreakCheck()) return false;
  if (engine::GameObject* temp = guideEffect.get()) {
    engine::GameObject* mark =
        GenerateGameObject(temp, n->transform().parent(), n->transform().position(), temp->transform().localScale());
    if (mark != nullptr) guideList.emplace_back(mark);
  }
  n->guideCheckedFlg = true;
  return true;
}
