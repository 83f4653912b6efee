#include "foundation/complete_effect_generator.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

void CompleteEffectGenerator::Start() {
  if (engine::Image* origin = effectOrigin.get()) origin->gameObject().SetActive(false);
  generateTime = engine::Random::Range(generateTimeMin, generateTimeMax);
}

void CompleteEffectGenerator::Update() {
  timer += engine::Time::deltaTime();
  if (timer < generateTime) return;
  timer = 0;
  generateTime = engine::Random::Range(generateTimeMin, generateTimeMax);
  engine::Image* origin = effectOrigin.get();
  if (origin == nullptr) return;

  engine::Image* sparkle = engine::Instantiate(origin, &transform());
  if (sparkle == nullptr) return;
  engine::GameObject& go = sparkle->gameObject();
  engine::RectTransform* rt = engine::RectTransform::Of(go);
  const engine::Vector2 base =
      effectOriginTransform ? effectOriginTransform->sizeDelta() : engine::RectTransform::Of(origin->gameObject())->sizeDelta();
  rt->sizeDelta(base * engine::Random::Range(scaleRandMin, scaleRandMax));
  go.SetActive(true);
  const engine::Rect area = myTransform ? myTransform->rect() : engine::Rect{};
  go.transform().localPosition({engine::Random::Range(-area.width / 2, area.width / 2),
                                engine::Random::Range(-area.height / 2, area.height / 2), 0});
  // An empty colour list keeps the template's colour; a blend needs two colours.
  if (colorList.empty()) return;
  sparkle->color(colorList[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(colorList.size())))]);
  if (gradation && colorList.size() >= 2) {
    const float t = engine::Random::Range(0.0f, 1.0f);
    const engine::Color a = colorList[0], b = colorList[1];
    sparkle->color({a.r * t + b.r * (1 - t), a.g * t + b.g * (1 - t), a.b * t + b.b * (1 - t), a.a * t + b.a * (1 - t)});
  }
}
