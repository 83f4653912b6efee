// The two targets with rules of their own: growth targets, cleared by a shot of their colour
// next to their ring and growing one hidden cell a turn, and the rotating board's centre,
// freed once nothing touches it. The rules are plain (puzzle/board_gimmicks.h); here the
// scene keeps the marks, makes the new hidden cells and shows them.

#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "foundation/motion_behaviours.h"
#include "puzzle/game_controller.h"
#include "puzzle/scene_board.h"
#include "puzzle/shoot_bubble.h"

using BT = Bubble::BubbleType;

void GameController::ClearGrowthNext() {
  // The hidden cell the growth makes in an emptied slot takes the landed shot's colour; the
  // item shots land as colour 1.
  int kind = static_cast<int>(BT::Green);
  if (const ShootBubble* s = shootBubbleTemp.get()) {
    kind = (s->intShootType == 10 || s->intShootType == 11 || s->intShootType < 1 || s->intShootType > 6)
               ? static_cast<int>(BT::Green)
               : s->intShootType;
  }
  SceneBoard board{*this};
  BoardGimmicks::ClearGrowthNext(board, kind);
}

bool GameController::ClearRotateCheckSub(const Bubble& b) const {
  SceneBoard board{const_cast<GameController&>(*this)};
  return BoardGimmicks::ClearRotateCheckSub(board, b, b.PositionX, b.PositionY);
}

void GameController::ClearGrowthMark(int i) {
  engine::Ref<Bubble>& entry = clearGrowthNextBubbleList[static_cast<size_t>(i)];
  if (Bubble* m = entry.get()) {
    m->nextGrowthFlg = false;
    if (engine::GameObject* marker = m->growthObject.get()) engine::Destroy(marker);
    m->growthObject = nullptr;
  }
  entry = nullptr;
}

void GameController::AddGrowthMark(Bubble& b, int target) {
  clearGrowthNextBubbleList.emplace_back(&b);
  if (target >= 0 && target < static_cast<int>(clearGrowthBubbleList.size())) {
    b.originalGrowth = clearGrowthBubbleList[static_cast<size_t>(target)];
  }
  if (engine::GameObject* temp = growthObject.get()) {
    b.growthObject = GenerateGameObject(temp, moveParent.get(), b.transform().position(), temp->transform().localScale());
  }
}

bool GameController::GrowthTargetBelowMark(int x, int y) const {
  const Bubble* t = CellAt(x, y);
  return t != nullptr && t->transform().position().y < RotateUpLimit;
}

void GameController::MakeHiddenCell(int x, int y, int colour) {
  Bubble* temp = bubble.get();
  Bubble* ph = CellAt(x, y);
  if (temp == nullptr || ph == nullptr) return;
  engine::GameObject* go = engine::Instantiate(&temp->gameObject(), ph->transform().parent());
  go->transform().localScale(temp->transform().localScale());
  go->transform().localPosition(ph->transform().localPosition());
  go->transform().localRotation(ph->transform().localRotation());
  Bubble* b = go->GetComponent<Bubble>();
  b->gameController = this;
  b->Initilize(SpriteAt(bubbleSpriteList, static_cast<int>(BT::Invisible)), BT::Invisible, x, y);
  b->levitation = b->levitation || ph->levitation;
  b->hitPoint = 0;
  b->colorSubType = colour;
  go->SetActive(true);
  bubbleList[static_cast<size_t>(y)][static_cast<size_t>(x)] = b;
  // The slot's placeholder goes, as it does under a landing shot.
  engine::Destroy(&ph->gameObject());
  if (engine::GameObject* fx = growthEraseObject.get()) {
    GenerateGameObject(fx, fx->transform().parent(), b->transform().position(), fx->transform().localScale());
  }
}
