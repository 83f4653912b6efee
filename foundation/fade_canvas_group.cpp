#include "foundation/fade_canvas_group.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "foundation/scene_change.h"

namespace SceneChangeEffect {

void FadeCanvasGroup::Show() {
  if (engine::CanvasGroup* group = image.get()) {
    group->alpha(color);
    return;
  }
  if (!warned_) {
    warned_ = true;
    engine::LogError("FadeCanvasGroup: image (the cover's group) is not set; the change runs uncovered");
  }
}

void FadeCanvasGroup::LoadFirst() {
  gameObject().SetActive(true);
  engine::DontDestroyOnLoad(&gameObject());
  color = 1;
  Show();
}

void FadeCanvasGroup::LoadStart() {
  gameObject().SetActive(true);
  engine::DontDestroyOnLoad(&gameObject());
  color = 0;
  Show();
}

bool FadeCanvasGroup::LoadEffectOut() {
  color += speed;
  if (color >= 1) {
    color = 1;
    Show();
    return true;
  }
  Show();
  return false;
}

bool FadeCanvasGroup::LoadEffectIdle() { return true; }

bool FadeCanvasGroup::LoadEffectIn() {
  color -= speed;
  if (color <= 0) {
    color = 0;
    Show();
    return true;
  }
  Show();
  return false;
}

void FadeCanvasGroup::LoadEnd() {
  gameObject().SetActive(false);
  engine::Destroy(&gameObject());
}

void FadeCanvasGroup::RegisterPrefab() {
  engine::Prefabs::Register(kPrefabName, [](engine::Transform* parent) {
    engine::GameObject* root = engine::GameObject::Create("FadeCanvasGroup", parent);
    engine::RectTransform::Of(*root);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder(SceneChange::kCoverSortingOrder);
    auto* group = root->AddComponent<engine::CanvasGroup>();
    group->alpha(0);

    engine::GameObject* cover = engine::GameObject::Create("Cover", &root->transform());
    engine::RectTransform::Of(*cover)->Stretch();
    auto* img = cover->AddComponent<engine::Image>();
    // The art carries its own colours; without it the cover is the plain cover colour.
    engine::SpritePtr art = engine::Sprite::Load(SceneChange::kCoverSprite);
    img->color(art ? engine::Color::white() : SceneChange::kCoverColor);
    img->sprite(std::move(art));

    auto* fade = root->AddComponent<FadeCanvasGroup>();
    fade->image = group;
    fade->speed = SceneChange::kCoverSpeed;
    return root;
  });
}

}  // namespace SceneChangeEffect
