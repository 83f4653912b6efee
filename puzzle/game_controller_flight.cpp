// The shot's flight: the launch, mirroring at the walls and the bounce limit, the filter that
// lets the flying shot strike only the cell it is about to meet, the landings and where the
// new cell goes, and the board upkeep that runs beside the flight every frame.

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "foundation/save_data.h"
#include "foundation/sound_manager.h"
#include "puzzle/game_controller.h"
#include "puzzle/shoot_bubble.h"

using engine::Vector3;

namespace {

// Seconds a wall is ignored after a reflection, and how much of it passes each frame (a
// fixed amount: the cool-down lasts five frames whatever their length).
constexpr float kReflectCoolTime = 0.08f;
constexpr float kReflectCoolStep = 0.016f;

// The landing kind of a shot: the item looks land as a plain colour-1 cell.
Bubble::BubbleType LandingKind(const ShootBubble& s) {
  const int t = (s.intShootType == 10 || s.intShootType == 11) ? 1 : s.intShootType;
  if (t < 0 || t >= Bubble::BubbleTypeCount) {
    engine::LogError("GameController: a shot of kind " + std::to_string(t) + " lands as colour 1");
    return Bubble::BubbleType::Green;
  }
  return static_cast<Bubble::BubbleType>(t);
}

void ReenableColliders(GameController& gc) {
  for (const auto& row : gc.bubbleList) {
    for (const auto& ref : row) {
      if (const Bubble* b = ref.get()) {
        if (engine::SphereCollider* c = b->sphereCollider.get(); c != nullptr && !c->enabled()) c->enabled(true);
      }
    }
  }
}

std::optional<BoardSlot> NearestPlaceholder(const GameController& gc, Vector3 at) {
  std::vector<std::vector<AimPath::SlotView>> grid(gc.bubbleList.size());
  for (size_t y = 0; y < gc.bubbleList.size(); ++y) {
    grid[y].reserve(gc.bubbleList[y].size());
    for (const auto& ref : gc.bubbleList[y]) {
      const Bubble* b = ref.get();
      grid[y].push_back(b != nullptr ? AimPath::SlotView{b->transform().position().xy(), b->noneFlg}
                                     : AimPath::SlotView{});
    }
  }
  return AimPath::NearestEmpty(grid, at.xy());
}

void SetLayer(engine::GameObject& go, int layer) {
  if (go.layer() != layer) go.layer(layer);
}

}  // namespace

int GameController::NearestColumnOfNewRow(Vector3 at) const {
  const int row = static_cast<int>(bubbleList.size());
  const Bubble* temp = bubble.get();
  const engine::Transform* holder = temp != nullptr ? temp->transform().parent() : nullptr;
  int best = 0;
  float bestDistance = 1e9f;
  for (int i = 0; i < BoardGrid::RowWidth(mapSizeX, row); ++i) {
    const Vector3 local = SlotLocalPosition(i, row);
    const Vector3 world = holder != nullptr ? holder->TransformPoint(local) : local;
    const float d = std::fabs(world.x - at.x);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

namespace {

// A new cell of the landing kind in place of placeholder (x, y): the placeholder's parent,
// local position and rotation (on the rotating board it then turns with the hub).
Bubble* PlaceCell(GameController& gc, int x, int y, Bubble::BubbleType kind) {
  Bubble* temp = gc.bubble.get();
  Bubble* ph = gc.CellAt(x, y);
  if (temp == nullptr || ph == nullptr) return nullptr;
  engine::GameObject* go = engine::Instantiate(&temp->gameObject(), ph->transform().parent());
  go->transform().localScale(temp->transform().localScale());
  go->transform().localPosition(ph->transform().localPosition());
  go->transform().localRotation(ph->transform().localRotation());
  Bubble* b = go->GetComponent<Bubble>();
  b->gameController = &gc;
  const int k = static_cast<int>(kind);
  b->Initilize(k < static_cast<int>(gc.bubbleSpriteList.size()) ? gc.bubbleSpriteList[static_cast<size_t>(k)] : nullptr,
               kind, x, y);
  // An anchor slot stays an anchor whatever later occupies it.
  b->levitation = b->levitation || ph->levitation;
  go->SetActive(true);
  gc.bubbleList[static_cast<size_t>(y)][static_cast<size_t>(x)] = b;
  engine::Destroy(&ph->gameObject());
  return b;
}

// Appends row r below the board: empty placeholders but for the landing column.
Bubble* AppendRow(GameController& gc, int column, Bubble::BubbleType kind) {
  Bubble* temp = gc.bubble.get();
  if (temp == nullptr) return nullptr;
  const int r = static_cast<int>(gc.bubbleList.size());
  const int width = BoardGrid::RowWidth(gc.mapSizeX, r);
  column = std::clamp(column, 0, width - 1);
  std::vector<engine::Ref<Bubble>> row;
  Bubble* placed = nullptr;
  for (int i = 0; i < width; ++i) {
    engine::GameObject* go = engine::Instantiate(&temp->gameObject(), temp->transform().parent());
    go->transform().localScale(temp->transform().localScale());
    go->transform().localPosition(gc.SlotLocalPosition(i, r));
    Bubble* b = go->GetComponent<Bubble>();
    b->gameController = &gc;
    if (i == column) {
      const int k = static_cast<int>(kind);
      b->Initilize(k < static_cast<int>(gc.bubbleSpriteList.size()) ? gc.bubbleSpriteList[static_cast<size_t>(k)] : nullptr,
                   kind, i, r);
      go->SetActive(true);
      placed = b;
    } else {
      b->Initilize(nullptr, Bubble::BubbleType::None, i, r);
      b->noneFlg = true;
      go->SetActive(false);
    }
    row.emplace_back(b);
  }
  gc.bubbleList.push_back(std::move(row));
  gc.mapSizeY = static_cast<int>(gc.bubbleList.size());
  return placed;
}

// Puts the landing into the placeholder nearest to the shot; a board without one grows a
// row instead, so no cell is ever written over.
Bubble* PlaceNearest(GameController& gc, Vector3 shotAt, Bubble::BubbleType kind) {
  if (const auto slot = NearestPlaceholder(gc, shotAt)) {
    gc.generateX = slot->x;
    gc.generateY = slot->y;
    return PlaceCell(gc, slot->x, slot->y, kind);
  }
  engine::LogWarning("GameController: the board has no empty slot; the landing opens a new row");
  gc.generateX = gc.NearestColumnOfNewRow(shotAt);
  gc.generateY = static_cast<int>(gc.bubbleList.size());
  return AppendRow(gc, gc.generateX, kind);
}

void HandOver(GameController& gc, bool almighty) {
  gc.sameCount = 0;
  gc.DeleteBubbleCheck(gc.generateX, gc.generateY, almighty);
  gc.GimmickCheckHitAfter(gc.generateX, gc.generateY);
  gc.BubbleHitCall();
}

}  // namespace

void GameController::Shoot() {
  ShootBubble* s = shootBubbleTemp.get();
  if (s == nullptr) return;
  if (SaveData::BeginnerQuestItemUse() == 0 && (s->penetrateFlg || s->almightyFlg)) SaveData::BeginnerQuestItemUse(1);
  if (s->penetrateFlg) {
    // The pass-through flight is never used: the item becomes the bomb shot.
    s->penetrateFlg = false;
    s->SetTrigger(false);
    const engine::SpriteRenderer* sr = s->spriteRenderer.get();
    s->Initilize(sr != nullptr ? sr->sprite() : nullptr, itemOriginalShootType);
    greenSkill = true;
  }
  s->ParticleSet(greenSkill);

  engine::Transform* pivot = s->transform().parent();
  if (engine::Rigidbody* rb = s->rigidBody.get()) {
    rb->AddRelativeForce({0, debugSlowFlg ? shootSlowForce : shootForce, 0});
  } else {
    engine::LogError("GameController: the loaded shot has no body; it cannot fly");
  }
  if (pivot != nullptr) s->transform().SetParent(pivot->parent(), true);

  shootFlg = true;
  s->shootFlg = true;
  s->SetTrigger(false);
  s->oldVec = s->transform().position();
  --moves;
  ++sendShootCount;

  RayCastSet();
  CreateShoot(false);

  itemIncentiveFlg = false;
  Show(otherColorChange1, false);
  Show(otherColorChange2, false);
  Show(thisColorChange, false);
  SoundManager::PlaySe(SoundName::Se::SE_BubbleShoot);
  // No hint while the shot flies and the turn resolves; the turn's end starts the next wait.
  GuideReset();
  guidedFlg = true;
  if (CycleMode) {
    cycleAddFlag = true;
    cycleAddStart = true;
  }
  if (SaveData::TutorialStageFirst() == 0 && !CycleMode) Stage1FirstShot();
}

void GameController::WarmCells() {
  // The check reads each bubble, then its object, then its transform: chains of reads into
  // memory the frame's drawing has pushed out of the caches, waited for one by one. Asked
  // for a level at a time they arrive together. Nothing here changes anything.
  warm_cells_.clear();
  for (const auto& row : bubbleList) {
    for (const auto& ref : row) {
      if (Bubble* b = ref.get()) {
        b->PrefetchChecked();
        warm_cells_.push_back(b);
      }
    }
  }
  // Empty slots are passed over by the check: only their own flag is read.
  for (const Bubble* b : warm_cells_) {
    if (!b->noneFlg) b->gameObject().Prefetch();
  }
  for (const Bubble* b : warm_cells_) {
    if (!b->noneFlg) b->gameObject().transform().PrefetchWorld();
  }
}

void GameController::FrameCheck() {
  const bool rotating = StageType != 0;
  if (ShootBubble* s = shootBubbleTemp.get()) {
    if (!reflectFlg) {
      Vector3 p = s->transform().position();
      engine::Rigidbody* rb = s->rigidBody.get();
      Vector3 v = rb != nullptr ? rb->velocity() : Vector3{};
      const int met = AimPath::ReflectShot(p, v, rotating);
      if (met > 0) {
        s->transform().position(p);
        if (rb != nullptr) rb->velocity(v);
        reflectFlg = true;
        reflectTimer = kReflectCoolTime;
        reflectCount += met;
      }
    }
    reflectTimer -= kReflectCoolStep;
    if (reflectTimer < 0) reflectFlg = false;
    if (reflectCount > ReflectMax) HitBubble(1, 1, true);
  }

  const ShootBubble* flying = shootFlg ? shootBubbleTemp.get() : nullptr;
  // A waiting board: no shot flies, and no cell has wobbled, moved, been shown, hidden or
  // marked since the last pass, which would find each cell as it left it.
  if (flying == nullptr && cellPassWatch_.Unchanged(bubbleList)) {
    LaserCheck();
    return;
  }
  WarmCells();
  const Vector3 shotAt = flying != nullptr ? flying->transform().position() : Vector3{};
  bool wobbling = false;
  for (const auto& row : bubbleList) {
    for (const auto& ref : row) {
      Bubble* b = ref.get();
      if (b == nullptr || b->noneFlg) continue;
      // A bubble at rest (nearly all of them) has no knock-back step to take.
      if (b->HitMoving()) {
        b->HitMoveCheck();
        wobbling = wobbling || b->HitMoving();
      }
      engine::GameObject& go = b->gameObject();
      engine::Transform& t = go.transform();
      t.watch();
      const Vector3 p = t.position();
      bool show = !(p.y > 7 || p.y < -7 || b->turnEffectFlg());
      if (flying != nullptr && !b->turnEffectFlg() && Vector3::Distance(p, shotAt) < 2) show = true;
      if (go.activeSelf() != show) go.SetActive(show);
    }
  }
  // The flight's nearness rule and a wobble move on by themselves: the next frame looks again.
  if (flying == nullptr && !wobbling) {
    cellPassWatch_.Seen(bubbleList);
  } else {
    cellPassWatch_.Forget();
  }

  LaserCheck();
}

void GameController::RayCastSet() {
  for (const auto& row : bubbleList) {
    for (const auto& ref : row) {
      if (Bubble* b = ref.get()) SetLayer(b->gameObject(), NotRayLayer);
    }
  }
}

void GameController::RayCastCheck() {
  const ShootBubble* s = shootBubbleTemp.get();
  const engine::GameObject* marker = dummyShootBubble.get();
  if (s == nullptr || marker == nullptr) return;
  const Vector3 from = s->transform().position();
  Vector3 dir = marker->transform().position() - from;
  dir.z = 0;
  if (dir.magnitude() < 1e-5f) return;
  engine::RaycastHit hit;
  if (!engine::Physics::SphereCast(from, 0.06f, dir.normalized(), hit, 0.5f, ~(1 << IgnoreRaycast))) return;
  Bubble* nearest = nullptr;
  float best = 0;
  for (const auto& row : bubbleList) {
    for (const auto& ref : row) {
      Bubble* b = ref.get();
      if (b == nullptr || b->noneFlg) continue;
      const float d = Vector3::Distance(b->transform().position(), hit.point());
      if (nearest == nullptr || d < best) {
        nearest = b;
        best = d;
      }
    }
  }
  rotateHitParentBubble = nearest;
  for (const auto& row : bubbleList) {
    for (const auto& ref : row) {
      if (Bubble* b = ref.get()) SetLayer(b->gameObject(), b == nearest ? UILayer : NotRayLayer);
    }
  }
}

void GameController::RayCastDummy() {
  const ShootBubble* s = shootBubbleTemp.get();
  engine::GameObject* marker = dummyShootBubble.get();
  if (s == nullptr || marker == nullptr) return;
  const engine::Rigidbody* rb = s->rigidBody.get();
  const Vector3 v = rb != nullptr ? rb->velocity() : Vector3{};
  marker->transform().position(s->transform().position() + v / 10.0f);
}

void GameController::HitBubble(int x, int y, bool penetrate) {
  if (yosokuBubble && (!CycleMode || !addRunning)) {
    HitBubbleYosoku(penetrate);
    return;
  }
  if (penetrate) {
    // Given up: no cell, the move stays spent, the turn still resolves.
    ReenableColliders(*this);
    BubbleHitCall();
    return;
  }
  ShootBubble* s = shootBubbleTemp.get();
  if (s == nullptr) return;
  ReenableColliders(*this);
  const Vector3 shotAt = s->transform().position();
  const Bubble* struck = CellAt(x, y);
  const float centreX = struck != nullptr ? struck->transform().position().x : shotAt.x;
  generateX = AimPath::SideRuleColumn(shotAt.x > centreX, x, y, mapSizeX);
  generateY = y + 1;
  const Bubble::BubbleType kind = LandingKind(*s);
  const int rows = static_cast<int>(bubbleList.size());
  if (y < rows - 1) {
    PlaceNearest(*this, shotAt, kind);
  } else {
    generateY = rows;
    AppendRow(*this, generateX, kind);
  }
  HandOver(*this, s->almightyFlg);
}

void GameController::HitBubbleYosoku(bool penetrate) {
  ShootBubble* s = shootBubbleTemp.get();
  if (penetrate) {
    generateX = yosokuPos.x;
    generateY = yosokuPos.y;
    if (Bubble* c = CellAt(yosokuPos.x, yosokuPos.y)) c->hitFlg = true;
    ReenableColliders(*this);
    BubbleHitCall();
    return;
  }
  if (s == nullptr) return;
  ReenableColliders(*this);
  generateX = yosokuPos.x;
  generateY = yosokuPos.y;
  const Vector3 shotAt = s->transform().position();
  const Bubble::BubbleType kind = LandingKind(*s);
  const int rows = static_cast<int>(bubbleList.size());
  Bubble* placed = nullptr;
  if (yosokuBubblePos.y < rows - 1) {
    const Bubble* predicted = CellAt(yosokuPos.x, yosokuPos.y);
    if (predicted == nullptr || !predicted->noneFlg) {
      // Filled since the aim (cycle rows, the turning board).
      placed = PlaceNearest(*this, shotAt, kind);
    } else {
      placed = PlaceCell(*this, yosokuPos.x, yosokuPos.y, kind);
    }
  } else {
    generateY = rows;
    placed = AppendRow(*this, yosokuPos.x, kind);
    generateX = placed != nullptr ? placed->PositionX : generateX;
  }
  // Marked before the hand-over so the mark lasts for this turn only.
  if (placed != nullptr) placed->hitFlg = true;
  HandOver(*this, s->almightyFlg);
}

void GameController::HitTop(int n) {
  ShootBubble* s = shootBubbleTemp.get();
  if (s == nullptr) return;
  const Vector3 shotAt = s->transform().position();
  const Bubble::BubbleType kind = LandingKind(*s);
  const Bubble* slot = CellAt(n, 0);
  Bubble* placed = nullptr;
  if (slot == nullptr || !slot->noneFlg) {
    placed = PlaceNearest(*this, shotAt, kind);
  } else {
    generateX = n;
    generateY = 0;
    placed = PlaceCell(*this, n, 0, kind);
    // The ceiling's own place for the slot, which is where row 0 column n lies.
    if (placed != nullptr) placed->transform().localPosition(SlotLocalPosition(n, 0));
  }
  if (placed != nullptr && s->penetrateFlg) placed->deleteCheckFlg = true;
  HandOver(*this, s->almightyFlg);
}

void GameController::RotateCheck() {
  if (StageType == 0) return;
  for (const auto& row : bubbleList) {
    for (const auto& ref : row) {
      Bubble* b = ref.get();
      if (b == nullptr || b->noneFlg) continue;
      const Vector3 p = b->transform().position();
      if (p.y > RotateUpLimit || p.y < RotateDownLimit || p.x > RotateRightLimit || p.x < -RotateRightLimit) {
        b->noneFlg = true;
        // Off the board: it may no longer be struck or aimed at while its pop waits.
        if (engine::SphereCollider* c = b->sphereCollider.get()) c->enabled(false);
        EraseBubble e;
        e.y = b->PositionY;
        e.x = b->PositionX;
        e.bubbleType = static_cast<int>(b->bubbleType);
        e.subColorType = b->colorSubType;
        e.effectPosition = p;
        e.textScore = 1;
        eraseBubbleList.push_back(e);
      }
    }
  }
}
