// Matching, blasts and falling on the play board: the rules of puzzle/board_match.h run on
// the board's cells, with the erase records, target counts and falling copies they make.

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/sprite_renderer.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "puzzle/board_match.h"
#include "puzzle/cell_rules.h"
#include "puzzle/game_controller.h"

using BT = Bubble::BubbleType;

namespace {

// The controller's grid as a board for the plain rules.
struct ControllerBoard {
  const GameController& gc;
  Bubble* At(int x, int y) const { return gc.CellAt(x, y); }
  int Rows() const { return static_cast<int>(gc.bubbleList.size()); }
  int MapSizeX() const { return gc.mapSizeX; }
};

void LogoOn(GameController& gc, GameController::LogoEffectName name) {
  const size_t i = static_cast<size_t>(name);
  if (i >= gc.logoEffectList.size()) return;
  if (engine::GameObject* g = gc.logoEffectList[i].get(); g != nullptr && !g->activeSelf()) g->SetActive(true);
}

}  // namespace

namespace {

auto Recorder(GameController& gc) {
  return [&gc](Bubble& b, int x, int y) {
    EraseBubble e;
    e.y = y;
    e.x = x;
    e.bubbleType = static_cast<int>(b.bubbleType);
    e.subColorType = b.colorSubType;
    e.effectPosition = b.transform().position();
    gc.eraseBubbleList.push_back(e);
  };
}

}  // namespace

void GameController::DeleteBubbleCheck(int x, int y, bool almighty) {
  ControllerBoard board{*this};
  BoardMatch::DeleteBubbleCheck(board, x, y, almighty, sameCount, Recorder(*this));
}

bool GameController::DeleteRangeCheck(int xO, int yO, int x, int y, int xMaxS, bool almighty) {
  ControllerBoard board{*this};
  return BoardMatch::DeleteRangeCheck(board, xO, yO, x, y, xMaxS, almighty, sameCount, Recorder(*this));
}

bool GameController::DeleteRangeCheck2(int x, int y, int xMaxS) {
  ControllerBoard board{*this};
  return BoardMatch::DeleteRangeCheck2(board, x, y, xMaxS, Recorder(*this), [this](Bubble&, int bx, int by) {
    // A bomb taken by a blast goes off in turn.
    RoundBreakCheck(bx, by);
    BreakSideAllCheck(bx, by);
  });
}

bool GameController::NewDropRangeCheck(int x, int y, int xMaxS) {
  ControllerBoard board{*this};
  return BoardMatch::NewDropRangeCheck(board, x, y, xMaxS, hitBreakDropFlg, generateX, generateY);
}

void GameController::NewDropBubbleCheck(int x, int y) {
  ControllerBoard board{*this};
  BoardMatch::NewDropBubbleCheck(board, x, y, hitBreakDropFlg, generateX, generateY);
}

void GameController::FallPoolFill(int count) {
  const Bubble* temp = bubble.get();
  engine::Transform* still = noneMoveObjectParent.get();
  if (temp == nullptr) return;
  while (static_cast<int>(fallPool.size()) < count) {
    engine::GameObject* go = engine::Instantiate(&temp->gameObject(), still != nullptr ? still : temp->transform().parent());
    go->name("FallingCell");
    Bubble* copy = go->GetComponent<Bubble>();
    if (copy == nullptr) return;
    // A picture only: no collider to register, nothing to strike.
    if (engine::SphereCollider* c = copy->sphereCollider.get()) c->enabled(false);
    copy->hitFlg = true;
    copy->deleteCheckFlg = true;
    SetLayerRecursively(*go, NotRayLayer);
    for (engine::Transform* child : go->transform().children()) child->gameObject().layer(CycleNotRayLayer);
    go->SetActive(false);
    fallPool.emplace_back(copy);
  }
}

namespace {

// The picture a falling cell shows: its own, or its kind's where an idle effect carried its
// look.
engine::SpritePtr FallingPicture(const GameController& gc, const Bubble& cell) {
  const engine::SpriteRenderer* sr = cell.spriteRenderer.get();
  if (sr != nullptr && sr->enabled() && sr->sprite()) return sr->sprite();
  const int kind = static_cast<int>(cell.bubbleType);
  if (kind >= 0 && kind < static_cast<int>(gc.bubbleSpriteList.size())) return gc.bubbleSpriteList[static_cast<size_t>(kind)];
  return nullptr;
}

}  // namespace

Bubble* GameController::MakeFallingCopy(Bubble& cell) {
  // Outside the cycle mode no pot catches a falling cell, so a pooled picture will do.
  if (!CycleMode && !fallPool.empty()) {
    Bubble* copy = fallPool.back().get();
    fallPool.pop_back();
    if (copy != nullptr) {
      engine::GameObject& go = copy->gameObject();
      const Bubble* temp = bubble.get();
      go.transform().localScale(temp != nullptr ? temp->transform().localScale() : cell.transform().localScale());
      go.transform().position(cell.transform().position());
      go.transform().rotation(cell.transform().rotation());
      if (engine::SpriteRenderer* sr = copy->spriteRenderer.get()) {
        sr->sprite(FallingPicture(*this, cell));
        sr->enabled(true);
        engine::Color c = sr->color();
        c.a = 1;
        sr->color(c);
      }
      copy->bubbleType = cell.bubbleType;
      copy->colorSubType = cell.colorSubType;
      copy->deletePosition = engine::Random::Range(-0.5f, 1.1f);
      go.SetActive(true);
      dropBubbleList.emplace_back(copy);
      // The sideways push of a physical copy: 70 over one fixed step on a body of mass 1.
      dropVelocity.resize(dropBubbleList.size());
      dropVelocity.back() = {engine::Random::Range(-70.0f, 70.0f) * engine::Time::fixedDeltaTime(), 0, 0};
      return copy;
    }
  }
  const Bubble* temp = bubble.get();
  engine::Transform* holder = temp != nullptr ? temp->transform().parent() : cell.transform().parent();
  engine::GameObject* go = engine::Instantiate(&cell.gameObject(), holder);
  go->transform().localScale(temp != nullptr ? temp->transform().localScale() : cell.transform().localScale());
  go->transform().position(cell.transform().position());
  go->transform().rotation(cell.transform().rotation());
  Bubble* copy = go->GetComponent<Bubble>();
  if (copy == nullptr) return nullptr;
  copy->hitFlg = true;
  copy->deleteCheckFlg = true;
  engine::Rigidbody* rb = go->GetComponent<engine::Rigidbody>();
  if (rb == nullptr) rb = go->AddComponent<engine::Rigidbody>();
  rb->useGravity(true);
  rb->isKinematic(false);
  copy->rigidBody = rb;
  // Only the cycle mode's pots catch falling cells; elsewhere they pass through everything.
  if (engine::SphereCollider* c = copy->sphereCollider.get()) {
    c->isTrigger(!CycleMode);
    c->enabled(true);
  }
  go->SetActive(true);
  if (engine::Transform* still = noneMoveObjectParent.get()) go->transform().SetParent(still, true);
  rb->AddForce({engine::Random::Range(-70.0f, 70.0f), 0, 0});
  dropBubbleList.emplace_back(copy);
  // A physical copy moves by its body.
  dropVelocity.resize(dropBubbleList.size());
  copy->bubbleType = cell.bubbleType;
  copy->colorSubType = cell.colorSubType;
  copy->deletePosition = CycleMode ? 6 + engine::Random::Range(0.0f, 0.1f) : engine::Random::Range(-0.5f, 1.1f);
  SetLayerRecursively(*go, NotRayLayer);
  for (engine::Transform* child : go->transform().children()) child->gameObject().layer(CycleNotRayLayer);
  return copy;
}

void GameController::DropTargetFall(Bubble& cell) {
  const int size = cell.clearDropType;
  const engine::Vector3 at = cell.transform().position();
  GenerateGameObject(ObjectAt(clearDropEraseList, size - 1), cell.transform().parent(), at,
                     ObjectAt(clearDropEraseList, size - 1) != nullptr
                         ? ObjectAt(clearDropEraseList, size - 1)->transform().localScale()
                         : engine::Vector3::one());
  ++clearDropCount;
  FlyTargetIcon(at);
  LogoOn(*this, LogoEffectName::ClearDrop);
}

void GameController::DropTargetPopup(Bubble& cell) {
  const int size = cell.clearDropType;
  engine::Vector3 at = cell.transform().position() * 1.01f;
  if (size == 2) at.y -= 0.1f;
  PointPopup(at);
  engine::Vector3 fly = cell.transform().position();
  if (size == 2) fly.y -= 0.18f;
  if (engine::GameObject* e = ObjectAt(clearDropEffectList, size - 1)) {
    GenerateGameObject(e, moveParent.get(), fly, e->transform().localScale());
  }
}

void GameController::EmptySlot(Bubble& cell) {
  cell.gameObject().SetActive(false);
  cell.noneFlg = true;
  cell.invisibleDeleted = true;
}

void GameController::NewDropBubbleSet() {
  ControllerBoard board{*this};
  BoardMatch::DropMark(board, hitBreakDropFlg, generateX, generateY);
  BoardMatch::ForEachFalling(board, [this](Bubble& c, int, int) {
    const CellRule& rule = CellRules::Of(c.bubbleType);
    if (rule.fallenTarget == MapTokens::TargetColor) {
      ++clearColorCount;
      LogoOn(*this, LogoEffectName::ClearColor);
    }
    const bool dropTarget = rule.fallenTarget == MapTokens::TargetDrop;
    if (dropTarget) DropTargetFall(c);
    if (rule.fallsAsCopy && !c.clearDropSub) {
      MakeFallingCopy(c);
      ++sameDropCount;
    }
    if (dropTarget) DropTargetPopup(c);
    EmptySlot(c);
  });
}
