#include "app/placeholder_scenes.h"

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace PlaceholderScenes {

void Build(const std::string& name) {
  using engine::Color;
  engine::GameObject* cam = engine::GameObject::Create("Main Camera");
  cam->tag("MainCamera");
  cam->transform().position({0, 0, -10});
  cam->AddComponent<engine::Camera>()->backgroundColor(Color::FromRGB(0xFFE2BD));

  engine::GameObject* root = engine::GameObject::Create("Canvas");
  engine::RectTransform::Of(*root);
  root->AddComponent<engine::Canvas>();
  engine::GameObject* label = engine::GameObject::Create("Name", &root->transform());
  engine::RectTransform::Of(*label)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {680, 120}, {0, 0});
  auto* text = label->AddComponent<engine::Text>();
  text->text(name);
  text->fontSize(64);
  text->color(Color::FromRGB(0x6B3E26));
  text->alignment(engine::TextAnchor::MiddleCenter);
}

}  // namespace PlaceholderScenes
