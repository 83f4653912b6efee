#include "foundation/fade_in_out.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "foundation/scene_change.h"

namespace SceneChangeEffect {

void FadeInOut::Show(float alpha) {
  if (engine::Image* img = image.get()) {
    color = img->color();
    color.a = alpha;
    img->color(color);
    return;
  }
  color.a = alpha;
  if (!warned_) {
    warned_ = true;
    engine::LogError("FadeInOut: image is not set; the change runs uncovered");
  }
}

void FadeInOut::LoadFirst() {
  gameObject().SetActive(true);
  engine::DontDestroyOnLoad(&gameObject());
  Show(1);
}

void FadeInOut::LoadStart() {
  gameObject().SetActive(true);
  engine::DontDestroyOnLoad(&gameObject());
  Show(0);
}

bool FadeInOut::LoadEffectOut() {
  float a = color.a + speed;
  if (a >= 1) {
    Show(1);
    return true;
  }
  Show(a);
  return false;
}

bool FadeInOut::LoadEffectIdle() { return true; }

bool FadeInOut::LoadEffectIn() {
  float a = color.a - speed;
  if (a <= 0) {
    Show(0);
    return true;
  }
  Show(a);
  return false;
}

void FadeInOut::LoadEnd() {
  gameObject().SetActive(false);
  engine::Destroy(&gameObject());
}

void FadeInOut::RegisterPrefab() {
  engine::Prefabs::Register(kPrefabName, [](engine::Transform* parent) {
    engine::GameObject* root = engine::GameObject::Create("FadeInOut", parent);
    engine::RectTransform::Of(*root);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder(SceneChange::kCoverSortingOrder);

    engine::GameObject* cover = engine::GameObject::Create("Image", &root->transform());
    engine::RectTransform::Of(*cover)->Stretch();
    auto* img = cover->AddComponent<engine::Image>();
    engine::Color c = SceneChange::kCoverColor;
    c.a = 0;
    img->color(c);

    auto* fade = root->AddComponent<FadeInOut>();
    fade->image = img;
    fade->color = c;
    fade->speed = SceneChange::kCoverSpeed;
    return root;
  });
}

}  // namespace SceneChangeEffect
