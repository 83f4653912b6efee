// Gimmicks that act when a shot lands next to them or a neighbour of theirs is erased: the
// landing dispatch (bombs, repainters, hard cells, infection, needles, growth rings), the
// erasure dispatch (enduring cells) and the reveal of hidden cells. The rules are plain
// (puzzle/board_gimmicks.h); they only mark cells and queue erase records, and the turn
// erases and scores what they marked. Here the scene shows each change.

#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "foundation/motion_behaviours.h"
#include "foundation/sound_manager.h"
#include "puzzle/game_controller.h"
#include "puzzle/scene_board.h"

using BT = Bubble::BubbleType;

void GameController::GimmickCheckHitAfter(int x, int y) {
  SceneBoard board{*this};
  BoardGimmicks::GimmickCheckHitAfter(board, x, y, hitBreakDropFlg);
}

void GameController::GimmickCheckHitNew(int x, int y) {
  SceneBoard board{*this};
  BoardGimmicks::GimmickCheckHitNew(board, x, y);
}

void GameController::GimmickCheckDeleteNow(int x, int y, int colour) {
  SceneBoard board{*this};
  BoardGimmicks::GimmickCheckDeleteNow(board, x, y, colour);
}

void GameController::RoundBreakCheck(int x, int y) {
  SceneBoard board{*this};
  BoardGimmicks::RoundBreakCheck(board, x, y);
}

void GameController::BreakSideAllCheck(int x, int y) {
  SceneBoard board{*this};
  BoardGimmicks::BreakSideAllCheck(board, x, y);
}

void GameController::QueueErase(Bubble& b, int x, int y) {
  EraseBubble e;
  e.y = y;
  e.x = x;
  e.bubbleType = static_cast<int>(b.bubbleType);
  e.subColorType = b.colorSubType;
  e.effectPosition = b.transform().position();
  eraseBubbleList.push_back(e);
}

namespace {

void SetPicture(Bubble& b, engine::SpritePtr sprite) {
  if (engine::SpriteRenderer* sr = b.spriteRenderer.get()) sr->sprite(std::move(sprite));
}

void ShowObject(const engine::Ref<engine::GameObject>& go, bool on) {
  if (engine::GameObject* g = go.get(); g != nullptr && g->activeSelf() != on) g->SetActive(on);
}

}  // namespace

void GameController::GimmickShow(GimmickEvent e, Bubble& b, int, int) {
  // A one-off effect at the cell, made from a template of the scene.
  auto burstAt = [&](const engine::GameObject* temp) {
    if (temp == nullptr) return;
    engine::GameObject* fx =
        GenerateGameObject(temp, temp->transform().parent(), b.transform().position(), temp->transform().localScale());
    // Gone before the template's own timer would only hide it.
    if (fx->GetComponent<TimerDestroyObject>() == nullptr) fx->AddComponent<TimerDestroyObject>()->timer = 0.35f;
  };
  switch (e) {
    case GimmickEvent::BombWent:
      moStartTime = 1;
      SoundManager::PlaySe(SoundName::Se::SE_Portion_Explosion);
      break;
    case GimmickEvent::RowBombWent:
      moStartTime = 1.3f;
      SoundManager::PlaySe(SoundName::Se::SE_Portion_Thunder);
      break;
    case GimmickEvent::RepainterWent:
      SoundManager::PlaySe(SoundName::Se::SE_Portion_Color);
      break;
    case GimmickEvent::Repainted:
      SetPicture(b, SpriteAt(bubbleSpriteList, static_cast<int>(b.bubbleType)));
      break;
    case GimmickEvent::HitBreakDamaged:
      SetPicture(b, SpriteAt(bubbleSpriteHitBreakList, 0));
      burstAt(ObjectAt(eraseEffectList, static_cast<int>(EraseEffectName::HitBreak)));
      if (b.normalEffect1 && b.normalEffect2) {
        ShowObject(b.normalEffect1, false);
        ShowObject(b.normalEffect2, true);
      }
      break;
    case GimmickEvent::EnduranceAllDamaged:
      SetPicture(b, SpriteAt(bubbleSpriteAllList, 0));
      break;
    case GimmickEvent::EnduranceColorDamaged:
      SetPicture(b, SpriteAt(bubbleSpriteColorHp1List, b.colorSubType - 1));
      burstAt(ObjectAt(eraseEffectEnduranceColorList, b.colorSubType - 1));
      break;
    case GimmickEvent::Infected:
      SetPicture(b, SpriteAt(bubbleSpriteList, static_cast<int>(BT::Infection)));
      NormalEffectSet(b);
      break;
    case GimmickEvent::InfectionGroupWent:
      moStartTime = 1;
      break;
    case GimmickEvent::Revealed: {
      SetPicture(b, SpriteAt(bubbleSpriteList, static_cast<int>(b.bubbleType)));
      burstAt(invisibleEffect.get());
      ShowObject(b.normalEffect1, false);
      if (engine::SpriteRenderer* sr = b.spriteRenderer.get()) {
        sr->enabled(true);
        ShowObject(engine::Ref<engine::GameObject>(&sr->gameObject()), true);
      }
      break;
    }
    case GimmickEvent::GrowthCleared:
      ++clearGrowthCount;
      FlyTargetIcon(b.transform().position());
      LogoEffectOn(LogoEffectName::ClearGrowth);
      ++nonGimmickCt;
      score -= 600;
      break;
    case GimmickEvent::GrowthTurnedHidden:
      SetPicture(b, SpriteAt(bubbleSpriteList, static_cast<int>(BT::Invisible)));
      burstAt(growthEraseObject.get());
      NormalEffectSet(b);
      break;
    case GimmickEvent::ColourChanged:
      ChangeColorMyselfEffectSet(b);
      break;
  }
}
