/*
 * Steps a renderer through a list of sprites by counting two timers down in Update: first the
 * random pause, then the time of the current sprite. Start sets up the first pause and the run
 * length that the alpha curve is scaled by. At the end of a run the loop type decides whether to
 * restart, stay, hide or destroy.
 */
#include "foundation/sprite_change_animation.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

void SpriteChangeAnimation::OnValidate() {
  if (!spriteRenderer) spriteRenderer = GetComponent<engine::SpriteRenderer>();
  // Keeps the times already entered; only added slots take intervalTime, and surplus ones are
  // dropped.
  timerList.resize(spriteList.size(), intervalTime);
}

float SpriteChangeAnimation::TimeOf(int index) const {
  if (!timerSeparate) return intervalTime;
  if (index >= 0 && static_cast<std::size_t>(index) < timerList.size()) return timerList[static_cast<std::size_t>(index)];
  return intervalTime;
}

void SpriteChangeAnimation::Start() {
  if (timerSeparate) {
    if (timerList.size() < spriteList.size()) {
      engine::LogWarning("SpriteChangeAnimation on \"" + gameObject().name() +
                         "\": fewer times than sprites; the missing ones take intervalTime");
    }
    interval = TimeOf(spriteCount);
    alphaTimeMax = 0;
    for (float t : timerList) alphaTimeMax += t;
  } else {
    // Four sprites at 0.1 s give a run of 0.4 s.
    alphaTimeMax = intervalTime * static_cast<float>(spriteList.size());
  }
  randomCool = engine::Random::Range(randomCoolTimeMin, randomCoolTimeMax);
}

void SpriteChangeAnimation::Update() {
  engine::SpriteRenderer* renderer = spriteRenderer.get();
  if (renderer == nullptr || spriteList.empty()) return;
  const float dt = engine::Time::unscaledDeltaTime();
  randomCool -= dt;
  // The pause freezes both the run clock and the sprite timer.
  if (randomCool > 0) return;
  alphaTimeNow += dt;
  interval -= dt;
  // Sprite and alpha change only when the timer runs below zero, at most one sprite per frame.
  if (interval >= 0) return;

  const int count = static_cast<int>(spriteList.size());
  // With index 4 and a list cut to 3, the last sprite, index 2, is shown.
  if (spriteCount < 0 || spriteCount >= count) spriteCount = count - 1;  // the list may have shrunk
  interval = TimeOf(spriteCount);
  renderer->sprite(spriteList[static_cast<std::size_t>(spriteCount)]);
  ++spriteCount;
  if (spriteCount >= count) {
    alphaTimeNow = 0;
    if (loopType == LoopType::Loop) {
      spriteCount = 0;
    } else {
      spriteCount = count - 1;
      if (loopType == LoopType::EndDestroy) {
        engine::Destroy(&gameObject());
      } else if (loopType == LoopType::EndHide) {
        gameObject().SetActive(false);
      }
    }
    randomCool = engine::Random::Range(randomCoolTimeMin, randomCoolTimeMax);
  }
  if (alpha) {
    // A run length of zero would divide by zero, so the curve is read at its start.
    const float t = alphaTimeMax > 0 ? alphaTimeNow / alphaTimeMax : 0.0f;
    renderer->color({1, 1, 1, alphaCurve.Evaluate(t)});
  }
}
