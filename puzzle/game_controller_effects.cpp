// The turn's play-out, frame by frame: the erased cells pop one at a time, nearest to the
// last landing first, and the falling copies burst as they pass their depth. The turn has
// already settled every rule; what runs here only shows it.

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "foundation/sound_manager.h"
#include "foundation/motion_behaviours.h"
#include "puzzle/cell_rules.h"
#include "puzzle/clear_gimmick_effect.h"
#include "puzzle/game_controller.h"
#include "puzzle/shake_camera.h"

void GameController::EraseEffectCheck() {
  if (eraseBubbleList.empty()) {
    eraseCoolTimer = 0;
    return;
  }
  // Pops keep their pace in real time, whatever the game's time scale.
  eraseCoolTimer -= engine::Time::unscaledDeltaTime();
  if (eraseCoolTimer > 0) return;
  // Nearest to the last landing first; the earlier record on a tie.
  const Bubble* centre = CellAt(xKeep, yKeep);
  const engine::Vector3 from = centre != nullptr ? centre->transform().position() : engine::Vector3{};
  size_t best = 0;
  float bestDist = std::numeric_limits<float>::max();
  for (size_t i = 0; i < eraseBubbleList.size(); ++i) {
    const EraseBubble& e = eraseBubbleList[i];
    const Bubble* b = CellAt(e.x, e.y);
    const float d = b != nullptr ? engine::Vector3::Distance(b->transform().position(), from) : 0;
    if (d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  const EraseBubble record = eraseBubbleList[best];
  eraseBubbleList.erase(eraseBubbleList.begin() + static_cast<std::ptrdiff_t>(best));
  eraseCoolTimer = eraseCoolTime;
  Bubble* b = CellAt(record.x, record.y);
  if (b == nullptr || !b->noneFlg || !b->gameObject().activeSelf()) return;
  using BT = Bubble::BubbleType;
  const auto kind = static_cast<BT>(record.bubbleType);
  // Hidden cells and growth rings pop without a burst of their own.
  const bool quiet = kind == BT::Invisible || b->clearGrowthSub;
  // A plain cell a needle took pops with the needle's burst, never with its colour's.
  // The burst made with the board fits the kind it was made for; a self-changing cell's and
  // a growth target's depend on their present colour.
  engine::GameObject* needle = b->needleEraseFlg && record.bubbleType <= 6 ? needleEraseEffect.get() : nullptr;
  const bool premade = needle == nullptr && b->releifEffectType == record.bubbleType && kind != BT::ChangeColorMyself &&
                       kind != BT::ClearGrowth;
  if (engine::GameObject* fx = b->releifEffectTemp.get(); fx != nullptr && premade) {
    fx->transform().position(b->transform().position());
    fx->SetActive(!quiet);
  } else if (!quiet) {
    // A cell whose kind changed in play (repainted, revealed, grown) has no burst made for it.
    if (engine::GameObject* temp = needle != nullptr ? needle : PopEffectTemplate(record.bubbleType, record.subColorType)) {
      engine::GameObject* fx = GenerateGameObject(temp, temp->transform().parent(), b->transform().position(),
                                                  temp->transform().localScale());
      if (fx->GetComponent<TimerDestroyObject>() == nullptr) fx->AddComponent<TimerDestroyObject>()->timer = 0.35f;
    }
  }
  if (kind == BT::BreakRound || kind == BT::BreakSideAll || kind == BT::ChangeColorRound) ShakeCameraSet(1);
  if (record.textScore != 1 && !b->clearGrowthSub) PointPopup(b->transform().position() * 1.01f);
  if (record.bubbleType == static_cast<int>(Bubble::BubbleType::ClearColor)) FlyTargetIcon(b->transform().position());
  if (moStartTime < 0.2f) moStartTime = 0.2f;
  b->gameObject().SetActive(false);
  SoundManager::PlaySe(SoundName::Se::SE_BubbleErase);
}

void GameController::DropEffectCheck() {
  bool counted = false;
  dropVelocity.resize(dropBubbleList.size());
  const float dt = engine::Time::deltaTime();
  const engine::Vector3 gravity = engine::Physics::gravity();
  for (size_t i = 0; i < dropBubbleList.size(); ++i) {
    auto& ref = dropBubbleList[i];
    Bubble* copy = ref.get();
    if (copy == nullptr) continue;
    counted = true;
    // Only the cycle mode's copies carry a body of their own.
    const bool pooled = copy->rigidBody.get() == nullptr;
    if (pooled) {
      // A pooled picture falls as its body would: its push across, gravity down.
      engine::Vector3& v = dropVelocity[i];
      v = v + gravity * dt;
      copy->transform().position(copy->transform().position() + v * dt);
    }
    const engine::Vector3 at = copy->transform().position();
    if (at.y > -0.4f - copy->deletePosition) continue;
    if (!eraseReliefObjectList.empty()) {
      eraseReliefObjectCount %= static_cast<int>(eraseReliefObjectList.size());
      if (engine::GameObject* burst = eraseReliefObjectList[static_cast<size_t>(eraseReliefObjectCount)].get()) {
        burst->transform().position(at);
        burst->SetActive(false);
        burst->SetActive(true);
      }
      ++eraseReliefObjectCount;
    }
    PointPopup(at * 1.01f);
    if (copy->bubbleType == Bubble::BubbleType::ClearColor) FlyTargetIcon(at);
    SoundManager::PlaySe(SoundName::Se::SE_BubbleErase);
    if (pooled) {
      // Back to the pool for a later fall.
      copy->gameObject().SetActive(false);
      fallPool.emplace_back(copy);
    } else {
      engine::Destroy(&copy->gameObject());
    }
    ref = nullptr;
    dropVelocity[i] = {};
  }
  if (counted && moStartTime < 0.2f) moStartTime = 0.2f;
}

namespace {

engine::GameObject* MakePointPopup(const engine::GameObject& temp) {
  engine::GameObject* go = engine::Instantiate(&temp, temp.transform().parent());
  // A pooled popup hides itself instead of going.
  const float life = temp.GetComponent<TimerDestroyObject>() != nullptr ? temp.GetComponent<TimerDestroyObject>()->timer : 0.6f;
  if (auto* timed = go->GetComponent<TimerDestroyObject>()) engine::DestroyImmediate(timed);
  auto* hide = go->GetComponent<TimerActiveFalseObject>();
  if (hide == nullptr) hide = go->AddComponent<TimerActiveFalseObject>();
  hide->timer = life;
  go->SetActive(false);
  return go;
}

}  // namespace

void GameController::PointPopupFill(int count) {
  const engine::GameObject* temp = pointObject100.get();
  if (temp == nullptr) return;
  while (static_cast<int>(pointPopupPool.size()) < count) pointPopupPool.emplace_back(MakePointPopup(*temp));
}

engine::GameObject* GameController::PointPopup(engine::Vector3 at) {
  const engine::GameObject* temp = pointObject100.get();
  if (temp == nullptr) return nullptr;
  if (pointPopupNext >= pointPopupPool.size()) pointPopupNext = 0;
  engine::GameObject* go = pointPopupNext < pointPopupPool.size() ? pointPopupPool[pointPopupNext].get() : nullptr;
  if (go == nullptr || go->activeSelf()) {
    // The oldest still shows (or is gone with its scene), so every one does: one more.
    go = MakePointPopup(*temp);
    const auto place = pointPopupPool.begin() + static_cast<std::ptrdiff_t>(pointPopupNext);
    if (place != pointPopupPool.end() && !place->get()) {
      *place = go;
    } else {
      pointPopupPool.emplace(place, go);
    }
  }
  ++pointPopupNext;
  go->transform().position(at);
  go->transform().localScale(temp->transform().localScale());
  go->SetActive(true);
  return go;
}

void GameController::FlyTargetIcon(engine::Vector3 from) {
  engine::GameObject* anchor = targetFlyAnchor.get();
  if (anchor == nullptr) {
    anchor = engine::GameObject::Create("TargetFlyAnchor");
    targetFlyAnchor = anchor;
  }
  // The counter is drawn by the canvas; the icon flies in the board's world, to the point
  // under the counter on screen (the window may have been resized since the last icon).
  engine::Image* counter = clearImage.get();
  if (engine::Camera* camera = cam.get(); camera != nullptr && counter != nullptr) {
    if (auto screen = engine::Canvas::ScreenPointOf(counter->gameObject())) {
      engine::Vector3 at = camera->ScreenToWorldPoint({screen->x, screen->y, 0});
      at.z = from.z;
      anchor->transform().position(at);
    }
  }
  engine::GameObject* icon = engine::GameObject::Create("TargetFlyIcon");
  icon->layer(NotRayLayer);
  icon->transform().position(from);
  icon->transform().localScale({0.6f, 0.6f, 1});
  if (counter != nullptr && counter->sprite()) {
    auto* sr = icon->AddComponent<engine::SpriteRenderer>();
    sr->sprite(counter->sprite());
    sr->sortingOrder(kTargetIconOrder);
  }
  auto* fly = icon->AddComponent<ClearGimmickEffect>();
  fly->targetObject = anchor;
  fly->gameController = this;
}

engine::GameObject* GameController::PopEffectTemplate(int kind, int subColour) const {
  using EE = EraseEffectName;
  const CellRule& rule = CellRules::Of(static_cast<Bubble::BubbleType>(kind));
  engine::GameObject* temp = nullptr;
  switch (rule.burst) {
    case BurstSource::ByKind: temp = ObjectAt(eraseEffectList, kind - 1); break;
    case BurstSource::Entry: temp = ObjectAt(eraseEffectList, rule.burstEntry); break;
    case BurstSource::Invisible: temp = invisibleEffect.get(); break;
    case BurstSource::EnduranceColour: temp = ObjectAt(eraseEffectEnduranceColorList, subColour - 1); break;
    case BurstSource::ClearColour: temp = ObjectAt(eraseEffectClearColorList, subColour - 1); break;
    case BurstSource::Almighty: break;
  }
  // A self-changing cell and a growth target burst in their present colour.
  const auto k = static_cast<Bubble::BubbleType>(kind);
  if (k == Bubble::BubbleType::ChangeColorMyself || k == Bubble::BubbleType::ClearGrowth) {
    temp = ObjectAt(eraseEffectList, subColour - 1);
  }
  return temp != nullptr ? temp : ObjectAt(eraseEffectList, static_cast<int>(EE::Almighty));
}

void GameController::ShakeCameraSet(int type) {
  if (ShakeCamera* s = shakeCamera.get()) {
    s->SetShakeType(type);
    s->Shake();
  }
}

namespace {

// Pushes cell C away from landing L by 1 / (20 d), d their distance on the board, with the
// speed divisor d (nearer cells move faster). False for a slot off the board or empty.
bool HitMoveRangeCheck(GameController& gc, const Bubble& landed, int x, int y) {
  Bubble* c = gc.CellAt(x, y);
  if (c == nullptr || c->noneFlg || c == &landed) return false;
  const engine::Vector3 at = c->transform().localPosition();
  const engine::Vector3 from = landed.transform().localPosition();
  const engine::Vector3 away{at.x - from.x, at.y - from.y, 0};
  const float d = std::sqrt(away.x * away.x + away.y * away.y);
  if (d <= 0) return false;
  const float k = 1 / (d * d) / 20;
  c->HitMoveSet({at.x + away.x * k, at.y + away.y * k, at.z}, d);
  return true;
}

}  // namespace

void GameController::HitMove(int x, int y) {
  const Bubble* landed = CellAt(x, y);
  if (landed == nullptr) return;
  // The two rings around the landing; a cell pushed twice takes the later push.
  for (const BoardSlot& n : BoardGrid::NeighbourCandidates(x, y)) {
    if (!RangeOnlyCheck(n.x, n.y, BoardGrid::RowWidth(mapSizeX, n.y))) continue;
    if (!HitMoveRangeCheck(*this, *landed, n.x, n.y)) continue;
    for (const BoardSlot& m : BoardGrid::NeighbourCandidates(n.x, n.y)) {
      if (RangeOnlyCheck(m.x, m.y, BoardGrid::RowWidth(mapSizeX, m.y))) HitMoveRangeCheck(*this, *landed, m.x, m.y);
    }
  }
}
