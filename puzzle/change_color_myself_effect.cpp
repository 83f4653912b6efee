#include "puzzle/change_color_myself_effect.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/sprite_renderer.h"

namespace {

// Two tints this close are the same colour: the blend has arrived.
constexpr float kArrived = 0.001f;

engine::Vector3 Rgb(engine::Color c) { return {c.r, c.g, c.b}; }

}  // namespace

ChangeColorMyselfEffect::ColorType ChangeColorMyselfEffect::FromColour(int colour) {
  if (colour < 1 || colour > kColorCount) {
    engine::LogError("ChangeColorMyselfEffect: colour " + std::to_string(colour) + " has no tint; shown as green");
    return ColorType::Green;
  }
  return static_cast<ColorType>(colour - 1);
}

engine::Color ChangeColorMyselfEffect::Tint(ColorType c) const {
  const int i = static_cast<int>(c);
  const engine::Color u = colorArray[static_cast<size_t>(i >= 0 && i < kColorCount ? i : 0)];
  return {u.r / par, u.g / par, u.b / par, 1};
}

void ChangeColorMyselfEffect::RemapReferences(const engine::CloneMap& map) {
  map.Remap(myImage);
  map.Remap(ballImage);
}

void ChangeColorMyselfEffect::Initialize(ColorType now, ColorType next, engine::SpritePtr ballSprite,
                                         std::function<void()> action) {
  colorTypeNow = now;
  colorTypeNext = next;
  nowVec = Rgb(Tint(now));
  ApplyTint();
  if (engine::SpriteRenderer* ball = ballImage.get()) {
    if (ballSprite) ball->sprite(std::move(ballSprite));
    ball->color(engine::Color(1, 1, 1, 0));
  }
  endAction = std::move(action);
  ended_ = false;
  if (effectType == EffectType::Change) StartSet();
}

void ChangeColorMyselfEffect::StartSet() {
  nc = colorArray[static_cast<size_t>(static_cast<int>(colorTypeNext))];
  endVec = {nc.r / par, nc.g / par, nc.b / par};
  maxDist = engine::Vector3::Distance(nowVec, endVec);
  time = 0;
  startFlg = true;
  // The old ball covers the cell from the first frame on.
  if (engine::SpriteRenderer* ball = ballImage.get()) ball->color(engine::Color(1, 1, 1, maxDist > 0 ? 1.0f : 0.0f));
}

void ChangeColorMyselfEffect::ApplyTint() {
  if (engine::SpriteRenderer* img = myImage.get()) img->color(engine::Color(nowVec.x, nowVec.y, nowVec.z, 1));
}

void ChangeColorMyselfEffect::Update() {
  if (!startFlg || ended_) return;
  const float dt = engine::Time::deltaTime();
  // At this pace the whole blend takes 0.4 s, however far apart the two colours are.
  nowVec = engine::Vector3::MoveTowards(nowVec, endVec, speed * 0.5f * dt * maxDist);
  ApplyTint();
  const float left = engine::Vector3::Distance(nowVec, endVec);
  if (engine::SpriteRenderer* ball = ballImage.get()) {
    ball->color(engine::Color(1, 1, 1, maxDist > 0 ? left / maxDist : 0.0f));
  }
  time += dt;
  if (left <= kArrived && time >= limit) {
    ended_ = true;
    // Taken out first: the action may replace this effect.
    std::function<void()> action = std::move(endAction);
    endAction = nullptr;
    if (action) action();
    engine::Destroy(&gameObject());
  }
}
