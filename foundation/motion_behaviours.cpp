#include "foundation/motion_behaviours.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

void ScrollBack::Update() {
  engine::Transform& t = transform();
  engine::Vector3 p = t.localPosition();
  p.x += speed;
  const float half = myRect ? myRect->rect().width / 2 : 0.0f;
  if (p.x > max + half) p.x = min - half;
  t.localPosition(p);
}

void RotateStop::SetZero() {
  zero = true;
  vec = {0, 0, 0};
}

void RotateStop::Start() {
  vec = zero ? engine::Vector3{0, 0, 0} : transform().eulerAngles();
  Hold();
}

void RotateStop::Hold() { transform().eulerAngles(vec); }

void VuvuDed::Rotator::Update() { transform().Rotate(upVec * (engine::Time::deltaTime() * rotationSpeed)); }

void TimerActiveFalseObject::Update() {
  nowTimer -= engine::Time::deltaTime();
  if (nowTimer < 0) gameObject().SetActive(false);
}

void TimerDestroyObject::Update() {
  timer -= engine::Time::deltaTime();
  if (timer < 0) engine::Destroy(&gameObject());
}
