#include "foundation/ez_tweens.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace EZ {

namespace {

// One step of a ping-pong between two values; false while waiting at an end.
bool PingPong(float& now, bool& reverse, float& wait_timer, bool wait, float wait_time, float step, float lo,
              float hi) {
  if (wait) {
    wait_timer -= engine::Time::deltaTime();
    if (wait_timer > 0) return false;
  }
  if (!reverse) {
    now += step;
    if (now >= hi) {
      now = hi;
      reverse = true;
      wait_timer = wait_time;
    }
  } else {
    now -= step;
    if (now <= lo) {
      now = lo;
      reverse = false;
      wait_timer = wait_time;
    }
  }
  return true;
}

}  // namespace

void EZFlash::OnValidate() {
  if (!targetImage) targetImage = GetComponent<engine::Image>();
  if (!targetText) targetText = GetComponent<engine::Text>();
  if (!targetCanvasGroup) targetCanvasGroup = GetComponent<engine::CanvasGroup>();
  if (!targetSpriteRenderer) targetSpriteRenderer = GetComponent<engine::SpriteRenderer>();
  startValue = std::clamp(startValue, ValueMin, ValueMax);
  endValue = std::clamp(endValue, ValueMin, ValueMax);
  speed = std::clamp(speed, SpeedMin, SpeedMax);
}

void EZFlash::Start() {
  reverse = false;
  nowValue = 0;
  waitTimer = 0;
  Apply();
}

void EZFlash::Update() {
  if (!targetImage && !targetText && !targetCanvasGroup && !targetSpriteRenderer) return;
  if (PingPong(nowValue, reverse, waitTimer, wait, waitTime, speed * SpeedCorrect * engine::Time::deltaTime(),
               startValue, endValue)) {
    Apply();
  }
}

void EZFlash::Apply() {
  const float alpha = nowValue == 0 ? 0.0f : nowValue / 255.0f;
  if (engine::Image* i = targetImage.get()) {
    engine::Color c = i->color();
    c.a = alpha;
    i->color(c);
  }
  if (engine::Text* t = targetText.get()) {
    engine::Color c = t->color();
    c.a = alpha;
    t->color(c);
  }
  if (engine::CanvasGroup* g = targetCanvasGroup.get()) g->alpha(alpha);
  if (engine::SpriteRenderer* r = targetSpriteRenderer.get()) {
    engine::Color c = r->color();
    c.a = alpha;
    r->color(c);
  }
}

void EZPosition::OnValidate() {
  if (!target) target = &gameObject();
  speed = std::clamp(speed, SpeedMin, SpeedMax);
}

void EZPosition::Start() {
  reverse = false;
  waitTimer = 0;
}

void EZPosition::Update() {
  engine::GameObject* t = target.get();
  if (t == nullptr) return;
  if (wait) {
    waitTimer -= engine::Time::deltaTime();
    if (waitTimer > 0) return;
  }
  targetVec = reverse ? startVec : endVec;
  engine::Transform& tr = t->transform();
  if (engine::Vector3::Distance(tr.localPosition(), targetVec) <= 0.1f) {
    reverse = !reverse;
    waitTimer = waitTime;
  }
  tr.localPosition(engine::Vector3::MoveTowards(tr.localPosition(), targetVec,
                                                speed * SpeedCorrect * engine::Time::deltaTime() * 0.5f));
}

void EZRotate::OnValidate() {
  if (!target) target = &gameObject();
  speed = std::clamp(speed, SpeedMin, SpeedMax);
}

void EZRotate::Update() {
  if (engine::GameObject* t = target.get()) {
    t->transform().Rotate(rotateVec * (SpeedCorrect * speed * engine::Time::deltaTime()));
  }
}

void EZScale::OnValidate() {
  if (!target) target = &gameObject();
  startValue = std::clamp(startValue, ValueMin, ValueMax);
  endValue = std::clamp(endValue, ValueMin, ValueMax);
  speed = std::clamp(speed, SpeedMin, SpeedMax);
}

void EZScale::Start() {
  reverse = false;
  nowValue = 0;
  waitTimer = 0;
  Apply();
}

void EZScale::Update() {
  if (!target) return;
  if (PingPong(nowValue, reverse, waitTimer, wait, waitTime, speed * SpeedCorrect * engine::Time::deltaTime(),
               startValue, endValue)) {
    Apply();
  }
}

void EZScale::Apply() {
  if (engine::GameObject* t = target.get()) t->transform().localScale({nowValue, nowValue, nowValue});
}

}  // namespace EZ
