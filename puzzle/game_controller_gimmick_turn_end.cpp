// Gimmicks that act once a turn whatever the shot did: infection groups of five or more
// go, and after the fall the turning cells turn their rings and the self-changing cells
// take another colour; an infected landed cell hides while its appear effect plays. The
// rules are plain (puzzle/board_gimmicks.h); here the scene moves and shows the cells.

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/sprite_renderer.h"
#include "puzzle/change_color_myself_effect.h"
#include "puzzle/game_controller.h"
#include "puzzle/scene_board.h"

void GameController::InfectionCheckDelete(int x, int y) {
  SceneBoard board{*this};
  BoardGimmicks::InfectionCheckDelete(board, x, y);
}

void GameController::GimmickCheckAllAfter(int x, int y) {
  SceneBoard board{*this};
  BoardGimmicks::GimmickCheckAllAfter(board, x, y);
}

void GameController::TurnRing(const std::array<BoardSlot, 6>& ring, bool right) {
  struct Place {
    engine::Ref<Bubble> cell;
    engine::Transform* parent = nullptr;
    engine::Vector3 local{};
  };
  std::array<Place, 6> was;
  for (size_t i = 0; i < 6; ++i) {
    Bubble* b = CellAt(ring[i].x, ring[i].y);
    if (b == nullptr) return;
    was[i] = {engine::Ref<Bubble>(b), b->transform().parent(), b->transform().localPosition()};
  }
  // Every cell moves whole, the empty placeholders too, to the place of the slot it enters.
  for (size_t i = 0; i < 6; ++i) {
    const size_t to = right ? (i + 1) % 6 : (i + 5) % 6;
    Bubble* b = was[i].cell.get();
    if (b->transform().parent() != was[to].parent) b->transform().SetParent(was[to].parent, false);
    b->transform().localPosition(was[to].local);
    b->PositionX = ring[to].x;
    b->PositionY = ring[to].y;
    bubbleList[static_cast<size_t>(ring[to].y)][static_cast<size_t>(ring[to].x)] = was[i].cell;
  }
}

void GameController::TurnEndGimmickAdd(engine::GameObject* obj) {
  if (obj == nullptr) return;
  if (Bubble* b = obj->GetComponent<Bubble>()) b->turnEffectFlg(true);
  turnGimmickEffectOriginalList.emplace_back(obj);
  turnGimmickTimer = 0.5f;
  obj->SetActive(false);
}

void GameController::TurnEndGimmickCheck() {
  if (turnGimmickEffectOriginalList.empty()) return;
  turnGimmickTimer -= engine::Time::deltaTime();
  if (turnGimmickTimer > 0) return;
  for (auto& ref : turnGimmickEffectOriginalList) {
    engine::GameObject* go = ref.get();
    if (go == nullptr) continue;
    Bubble* b = go->GetComponent<Bubble>();
    if (b != nullptr) {
      b->turnEffectFlg(false);
      if (engine::Animator* a = b->animator.get()) a->enabled(false);
      // Erased since it was hidden: it stays gone.
      if (b->noneFlg) continue;
    }
    go->SetActive(true);
  }
  // Shown once; the list keeps only what may still need it.
  turnGimmickEffectOriginalList.clear();
  for (auto& ref : turnGimmickEffectEffectList) {
    if (engine::GameObject* fx = ref.get()) engine::Destroy(fx);
  }
  turnGimmickEffectEffectList.clear();
}

void GameController::ChangeColorMyselfEffectSet(Bubble& b) {
  using CE = ChangeColorMyselfEffect;
  const CE::ColorType to = CE::FromColour(b.colorSubType);
  engine::GameObject* restObj = b.changeColorMyselfEffectNormal.get();
  CE* rest = restObj != nullptr ? restObj->GetComponent<CE>() : nullptr;
  // The resting effect still shows the colour the cell had before this turn.
  const CE::ColorType from = rest != nullptr ? rest->colorTypeNow : to;
  if (engine::SpriteRenderer* sr = b.spriteRenderer.get()) sr->sprite(SpriteAt(bubbleSpriteList, b.colorSubType));
  const int fromColour = static_cast<int>(from) + 1;
  if (rest != nullptr) {
    restObj->SetActive(false);
    rest->Initialize(to, to, SpriteAt(bubbleSpriteList, b.colorSubType), {});
  }
  // A change still playing from an earlier turn gives way; its end action must not run
  // later in this frame, before the destroy takes effect.
  if (engine::GameObject* old = b.changeColorMyselfEffectChange.get()) {
    if (CE* e = old->GetComponent<CE>()) e->endAction = nullptr;
    old->SetActive(false);
    engine::Destroy(old);
  }
  b.changeColorMyselfEffectChange = nullptr;
  const engine::GameObject* temp = changeColorMyselfEffectChange.get();
  CE* change = nullptr;
  engine::GameObject* fx = nullptr;
  if (temp != nullptr) {
    fx = engine::Instantiate(temp, &b.transform());
    change = fx->GetComponent<CE>();
  }
  if (change == nullptr) {
    engine::LogError("GameController: no colour-change effect in the scene; the cell changes at once");
    if (fx != nullptr) engine::Destroy(fx);
    if (restObj != nullptr) restObj->SetActive(true);
    return;
  }
  fx->transform().localPosition(engine::Vector3::zero());
  fx->transform().localScale(temp->transform().localScale());
  fx->transform().localRotation(temp->transform().localRotation());
  fx->SetActive(true);
  b.changeColorMyselfEffectChange = fx;
  const engine::Ref<engine::GameObject> restRef(restObj);
  change->Initialize(from, to, SpriteAt(bubbleSpriteList, fromColour), [restRef] {
    if (engine::GameObject* r = restRef.get()) r->SetActive(true);
  });
}
