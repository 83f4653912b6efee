// Turn resolution: one call after every shot settles the whole turn (erasures, falls,
// turn-end gimmicks, combo, score, item use-up, the next shot, the per-turn marks and the
// stage tests). What the player sees afterwards is played out by the per-frame effects.

#include "engine/anim/particle_system.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/text.h"
#include "foundation/motion_behaviours.h"
#include "foundation/save_data.h"
#include "foundation/sound_manager.h"
#include "puzzle/cell_rules.h"
#include "puzzle/game_controller.h"
#include "puzzle/shoot_bubble.h"
#include "stagedata/stage_data.h"

using BT = Bubble::BubbleType;

namespace {

template <class F>
void ForEachCell(GameController& gc, F&& f) {
  for (int y = 0; y < static_cast<int>(gc.bubbleList.size()); ++y) {
    auto& row = gc.bubbleList[static_cast<size_t>(y)];
    for (int x = 0; x < static_cast<int>(row.size()); ++x) {
      if (Bubble* b = row[static_cast<size_t>(x)].get()) f(*b, x, y);
    }
  }
}

int CarriedColour(const Bubble& b) {
  return b.bubbleType == BT::ClearColor ? b.colorSubType : static_cast<int>(b.bubbleType);
}

}  // namespace

void GameController::LogoEffectOn(LogoEffectName name) {
  if (engine::GameObject* g = ObjectAt(logoEffectList, static_cast<int>(name)); g != nullptr && !g->activeSelf()) {
    g->SetActive(true);
  }
}

void GameController::EraseCell(Bubble& b, int x, int y) {
  // The board keeps still while its pops play.
  if (moStartTime < 0.2f) moStartTime = 0.5f;
  if (engine::SphereCollider* c = b.sphereCollider.get()) c->enabled(false);
  b.noneFlg = true;
  GimmickCheckHitNew(x, y);
}

void GameController::BubbleHitCall() {
  const ShootBubble* shot = shootBubbleTemp.get();
  const bool almighty = shot != nullptr && shot->almightyFlg;

  // 1. The bomb shot.
  bool bombUsed = false;
  if (greenSkill) {
    GreenSkill(generateX, generateY);
    if (const Bubble* landed = CellAt(generateX, generateY)) {
      if (engine::GameObject* fx = bombHitEffect.get()) {
        GenerateGameObject(fx, fx->transform().parent(), landed->transform().position(), fx->transform().localScale());
      }
    }
    greenSkill = false;
    bombUsed = true;
  }

  // 2. The match, with whatever blasts took along.
  if (sameCount > 1 || almighty) {
    ForEachCell(*this, [&](Bubble& b, int x, int y) {
      if (b.noneFlg || !b.deleteCheckFlg) return;
      EraseCell(b, x, y);
      ++sameEraseCount;
      GimmickCheckDeleteNow(x, y, CarriedColour(b));
      if (CellRules::Of(b.bubbleType).erasedTarget == MapTokens::TargetColor) {
        ++clearColorCount;
        LogoEffectOn(LogoEffectName::ClearColor);
      }
      ++nonGimmickCt;
    });
  }

  // 3. Infection groups.
  ForEachCell(*this, [&](Bubble& b, int x, int y) {
    if (!b.noneFlg) InfectionCheckDelete(x, y);
  });

  // 4. What the gimmicks took.
  ForEachCell(*this, [&](Bubble& b, int x, int y) {
    if (b.noneFlg || !b.gimmickDeleteCheckFlg) return;
    EraseCell(b, x, y);
    ++sameEraseCount;
    if (CellRules::Of(b.bubbleType).erasedTarget == MapTokens::TargetColor) {
      ++clearColorCount;
      LogoEffectOn(LogoEffectName::ClearColor);
    }
  });

  // 5. Falling.
  NewDropBubbleSet();

  // 6. Turn-end gimmicks.
  ForEachCell(*this, [&](Bubble& b, int x, int y) {
    if (b.noneFlg) return;
    GimmickCheckAllAfter(x, y);
    if (x == generateX && y == generateY && b.bubbleType == BT::Infection) {
      TurnEndGimmickAdd(&b.gameObject());
      if (engine::GameObject* fx = infectionAppearEffect.get()) {
        turnGimmickEffectEffectList.emplace_back(
            GenerateGameObject(fx, fx->transform().parent(), b.transform().position(), fx->transform().localScale()));
      }
    }
  });

  // 7. Growth, and the reveal of hidden cells next to the landing.
  ClearGrowthNext();
  GimmickCheckHitNew(generateX, generateY);

  // 8. Combo.
  if (!EndFlg) {
    if (nonGimmickCt != 0) {
      ++comboCount;
      if (engine::Text* t = comboText.get()) t->text(std::to_string(comboCount));
      if (nonGimmickCt > 0 && StageNumber > 6 && comboCount > 1) {
        // Off and on again restarts its animation.
        Show(comboObject, false);
        Show(comboObject, true);
      }
    } else {
      comboCount = 0;
      if (engine::Text* t = comboText.get()) t->text("0");
      Show(comboObject, false);
    }
  }

  // 9. Score.
  score += 100 * sameEraseCount;
  score += 100 * sameDropCount;
  sameEraseCount = 0;
  sameDropCount = 0;

  // 10. Shots of colours no longer on the board are dealt again.
  RestBubbleCheck();

  // 11. Items used up.
  if (bombUsed) {
    if (SaveData::ItemPenetrationHave() > 0) {
      SaveData::ItemPenetrationHave(SaveData::ItemPenetrationHave() - 1);
      ShakeCameraSet(0);
    }
    ++sendPenetrate;
  }
  if (almighty) {
    if (SaveData::ItemAlmightyHave() > 0 && !plusOrContinueBallUsing) {
      SaveData::ItemAlmightyHave(SaveData::ItemAlmightyHave() - 1);
    }
    plusOrContinueBallUsing = false;
    ++sendAlmighty;
    SoundManager::PlaySe(SoundName::Se::SE_ItemAlmighty);
  }
  ItemButtonReflesh();
  // The start-up scene's demonstration board stops after its board work.
  if (engine::SceneManager::GetActiveScene().name == "Main") return;

  // 12. The next shot.
  if (ShootBubble* flying = shootBubbleTemp.get()) {
    if (engine::GameObject* trail = flying->nowParticle.get()) {
      trail->transform().SetParent(noneMoveObjectParent.get(), true);
      if (auto* ps = trail->GetComponent<engine::ParticleSystem>()) ps->Stop();
      trail->AddComponent<TimerDestroyObject>()->timer = 1;
    }
    engine::Destroy(&flying->gameObject());
  }
  shootBubbleTemp = shootBubbleTempNext;

  // 13. Per-cell reset.
  ForEachCell(*this, [&](Bubble& b, int, int) {
    if (b.gameObject().layer() != UILayer) b.gameObject().layer(UILayer);
    if (engine::SphereCollider* c = b.sphereCollider.get()) c->enabled(true);
    if (b.noneFlg) return;
    if (ClearRotateCheckSub(b)) {
      ++clearRotateCount;
      LogoEffectOn(LogoEffectName::ClearRotate);
      b.noneFlg = true;
      b.gameObject().SetActive(false);
      Show(rotateNormalEffect, false);
    }
    b.hitFlg = false;
    b.deleteCheckFlg = false;
    b.gimmickDeleteCheckFlg = false;
    b.dropFlg = false;
    b.hitPointCheck = false;
    b.itemColorChangeClickFlg = false;
    b.infectionCheck = false;
    b.invisible = false;
  });

  // 14. Ready for the next shot; the board scrolls to its new lowest row.
  shootFlg = false;
  hitBreakDropFlg = false;
  positionCount = 0;
  ForEachCell(*this, [&](Bubble& b, int, int y) {
    if (!b.noneFlg) positionCount = std::max(positionCount, y + 1);
  });
  MoveStart();

  // 15. Stage tests.
  if (!EndlessFlg) {
    const bool cleared = (clearDropMax > 0 && clearDropCount >= clearDropMax) ||
                         (clearColorMax > 0 && clearColorCount >= clearColorMax) ||
                         (clearRotateMax > 0 && clearRotateCount >= clearRotateMax) ||
                         (clearGrowthMax > 0 && clearGrowthCount >= clearGrowthMax);
    if (cleared) {
      ClearFlg = true;
      endStartTimer = 3;
      generateFinishMoves = restFinishMoves = moves;
      if (engine::Text* t = movesText.get()) t->gameObject().SetActive(false);
      if (engine::Text* t = finishMovesText.get()) {
        t->gameObject().SetActive(true);
        t->text(std::to_string(generateFinishMoves));
      }
      if (rotateParentBubble && clearRotateMax > 0) {
        engine::GameObject* fx = rotateClearEffect.get();
        const engine::GameObject* hub = rotateNormalEffect.get();
        if (fx != nullptr && hub != nullptr) {
          GenerateGameObject(fx, fx->transform().parent(), hub->transform().position(), fx->transform().localScale());
        }
      }
      Show(guardObject, true);
      if (StageType == 1) Show(rotateThunder, false);
    } else if (StageData::DeathMoves != 0 && moves < 1) {
      GameOverFlg = true;
      endStartTimer = 1;
      SaveData::BoostVideoCount(SaveData::BoostVideoCount() + 1);
    }
  }

  // 16. The plus-ball offer, once a play.
  if (!plusBallFlg && moves == 5) {
    Show(plusBallIcon, true);
    plusBallFlg = true;
    SoundManager::PlaySe(SoundName::Se::SE_RestMove);
  }

  // 17. The landing's animation; a landed odd-row end cell closes the wall gap as the
  // board's own end cells do.
  AnimationSet(generateX, generateY);
  reflectCount = 0;
  if (StageType == 0 && generateY % 2 == 1 && (generateX == 0 || generateX == 9)) {
    if (Bubble* landed = CellAt(generateX, generateY)) {
      engine::GameObject& go = landed->gameObject();
      if (go.GetComponent<engine::Rigidbody>() == nullptr) {
        auto* rb = go.AddComponent<engine::Rigidbody>();
        rb->useGravity(false);
        rb->isKinematic(true);
        landed->rigidBody = rb;
        if (engine::GameObject* dummyTemp = sideDummy.get()) {
          engine::GameObject* d = engine::Instantiate(dummyTemp, &go.transform());
          const float sx = go.transform().localScale().x != 0 ? go.transform().localScale().x : 1;
          d->transform().localPosition({(generateX == 0 ? -RangeX : RangeX) / sx, 0, 0});
          d->SetActive(true);
        }
      }
    }
  }

  // 18. The wobble around the landing, and the turn's last resets.
  HitMove(generateX, generateY);
  xKeep = generateX;
  yKeep = generateY;
  generateX = 0;
  generateY = 0;
  if (moves == 0) Show(shooterHolder, false);
  SoundManager::PlaySe(SoundName::Se::SE_BubbleHitOnly);
  nonGimmickCt = 0;
  GuideReset();
}
