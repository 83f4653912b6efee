#include "puzzle/pot.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/clock.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "foundation/save_data.h"
#include "foundation/sound_manager.h"
#include "puzzle/bubble.h"
#include "puzzle/cycle_reward.h"
#include "puzzle/game_controller.h"

namespace {

constexpr const char* kGetState = "Shake Animation_Get";
// The boiling clip's source among the effect sources (its effect number is one above).
constexpr size_t kBoilSource = 50;

// The water look has no picture of its own for the diamond piece: it shows the diamond's.
int WaterType(int kind) { return kind == CycleReward::DiamondPiece ? CycleReward::Diamond : kind; }

}  // namespace

void PotManager::Start() { Relode(); }

void PotManager::Relode() {
  type = SaveData::PlantItemLoad(num);
  level = SaveData::PlantLevelLoad(num);
  nowPoint = SaveData::PotBubbleCountLoad(num);
  SendAnimatorParam();
}

void PotManager::SendAnimatorParam() {
  if (engine::SpriteRenderer* sr = plantRenderer.get()) {
    const bool shown = level >= 0 && level < static_cast<int>(plantSprites.size()) && plantSprites[static_cast<size_t>(level)];
    if (shown) sr->sprite(plantSprites[static_cast<size_t>(level)]);
    sr->enabled(shown);
  }
  if (engine::SpriteRenderer* sr = itemSpriteRenderer.get(); sr != nullptr && !IsPlaying) {
    if (type >= 0 && type < static_cast<int>(itemSprites.size())) sr->sprite(itemSprites[static_cast<size_t>(type)]);
  }
  if (engine::Animator* a = shakeAnimator.get()) a->SetInteger("level", level);
  if (engine::Animator* a = waterAnimator.get()) {
    a->SetInteger("type", WaterType(type));
    a->SetInteger("level", level);
  }
}

void PotManager::StampFirstBubble() const {
  const std::string stamp = SaveData::PlantTimeLoad(num);
  if (!stamp.empty()) {
    if (engine::DateText::ParseLocal(stamp)) return;
    // A stamp in an older or broken form would never let the plant's reset come due.
    engine::LogError("PotManager: pot " + std::to_string(num) + " has an unreadable time \"" + stamp +
                     "\"; it counts as none and starts again now");
  }
  SaveData::PlantTimeRecord(num, engine::DateText::Format(engine::Clock::Now()));
}

void PotManager::BubbleGet() {
  SoundManager::PlaySe(SoundName::Se::SE_CyclePotEnter);
  ++nowPoint;
  SaveData::PotBubbleCountRecord(num, nowPoint);
  // The first play's shower fills the pots without points.
  const bool scoring = SaveData::TutorialCycleFirst() != 0;
  GameController* gc = gameController.get();
  if (scoring && gc != nullptr) gc->CycleItemScoreAdd();
  if (engine::GameObject* ef = efParent.get(); ef != nullptr && !ef->activeSelf()) ef->SetActive(true);
  if (scoring) {
    if (engine::GameObject* temp = pointAnimObj.get()) {
      engine::GameObject* popup = engine::Instantiate(temp, temp->transform().parent());
      popup->transform().localScale(temp->transform().localScale());
      popup->transform().localPosition(temp->transform().localPosition());
      popup->SetActive(true);
      engine::Destroy(popup, 1.0f);
    }
  }
  StampFirstBubble();
  if (nowPoint < SaveData::PlantMaxPoint()) return;

  nowPoint = 0;
  SaveData::PotBubbleCountRecord(num, 0);
  level = SaveData::PlantLevelLoad(num);
  type = SaveData::PlantItemLoad(num);
  SoundManager::PlaySe(SoundName::Se::SE_CyclePotPointUp);
  if (level < MaxLevel) {
    ++level;
    SaveData::PlantLevelRecord(num, level);
    if (!IsPlaying) SendAnimatorParam();
    return;
  }
  typeStack.push_back(type);
  if (gc != nullptr) gc->CycleItemAdd(num);
  SaveData::PlantTimeRecord(num, "");
  SaveData::PlantLevelRecord(num, 0);
  SaveData::PlantItemRecord(num, GameController::GetAllCountRandom());
  level = SaveData::PlantLevelLoad(num);
  type = SaveData::PlantItemLoad(num);
}

void PotManager::Update() {
  if (!typeStack.empty() && !IsPlaying) StartCoroutine(GetAnimation(), "PotGetAnimation");
}

engine::Routine PotManager::GetAnimation() {
  IsPlaying = true;
  const int kind = typeStack.front();
  if (engine::SpriteRenderer* sr = itemSpriteRenderer.get()) {
    if (kind >= 0 && kind < static_cast<int>(itemSprites.size())) sr->sprite(itemSprites[static_cast<size_t>(kind)]);
  }
  if (engine::Animator* a = shakeAnimator.get()) {
    a->SetInteger("level", 3);
    // From its start: a get that follows another finds the state still current and ended.
    a->Play(kGetState, 0, 0.0f);
  }
  if (engine::Animator* a = waterAnimator.get()) {
    a->SetInteger("type", WaterType(kind));
    a->SetInteger("level", 3);
  }
  co_await engine::NextFrame();
  const engine::Ref<engine::Animator> shake = shakeAnimator;
  auto finished = [shake] {
    const engine::Animator* a = shake.get();
    if (a == nullptr) return true;
    const engine::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    // No such state to play (or another took over): nothing to wait for.
    if (info.shortNameHash != engine::Animator::StringToHash(kGetState)) return true;
    return info.normalizedTime >= 1;
  };
  co_await engine::WaitUntil(finished);
  SoundManager::PlaySe(SoundName::Se::SE_CyclePotComplete);
  IsPlaying = false;
  typeStack.pop_front();
  if (typeStack.empty()) {
    if (engine::Animator* a = shakeAnimator.get()) a->Play("Shake Animation");
    if (engine::Animator* a = waterAnimator.get()) a->Play("Water Animation");
    SendAnimatorParam();
  }
}

void PotCollider::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject* go = &other.gameObject();
  if (!go->CompareTag("Bubble")) return;
  // The wall piece an odd row's end cell carries falls with it and shares its tag: it is
  // that cell arriving, not a bubble of its own.
  if (go->GetComponent<Bubble>() == nullptr) {
    for (engine::Transform* up = go->transform().parent(); up != nullptr; up = up->parent()) {
      if (up->gameObject().GetComponent<Bubble>() != nullptr) {
        go = &up->gameObject();
        break;
      }
    }
  }
  // Taken by the first area it touches, once.
  if (!go->activeSelf()) return;
  PotManager* pot = manager.get();
  if (pot == nullptr) return;
  go->SetActive(false);
  engine::Destroy(go);
  pot->BubbleGet();
}

void PotSoundManager::Update() {
  bool growing = false;
  for (const auto& p : pot) {
    if (const PotManager* m = p.get(); m != nullptr && m->GetLevel() > 0) growing = true;
  }
  if (!seBoil && growing) {
    const auto& sources = SoundManager::SeSources();
    if (kBoilSource < sources.size()) {
      if (engine::AudioSource* s = sources[kBoilSource].get()) s->loop(true);
    }
    SoundManager::PlaySe(SoundName::Se::SE_Boil);
    seBoil = true;
  } else if (seBoil && !growing) {
    SoundManager::StopSe(SoundName::ToString(SoundName::Se::SE_Boil));
    seBoil = false;
  }
}
