#include "foundation/scene_building.h"

#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace SceneBuilding {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Transform;
using engine::Vector2;

GameObject* UiObject(const std::string& name, Transform& parent, Vector2 pos, Vector2 size) {
  GameObject* go = GameObject::Create(name, &parent);
  RectTransform::Of(*go)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, pos);
  return go;
}

engine::Text* Label(GameObject& go, int size, Color color, const std::string& text) {
  auto* t = go.AddComponent<engine::Text>();
  t->text(text);
  t->fontSize(size);
  t->color(color);
  t->alignment(engine::TextAnchor::MiddleCenter);
  t->raycastTarget(false);
  return t;
}

engine::Image* Picture(GameObject& go, const std::string& sprite) {
  auto* img = go.AddComponent<engine::Image>();
  img->sprite(engine::Sprite::Load(sprite));
  img->raycastTarget(false);
  return img;
}

GameObject* OverlayCanvas(const std::string& name, Transform& parent, int order) {
  GameObject* go = GameObject::Create(name, &parent);
  RectTransform::Of(*go);
  go->AddComponent<engine::Canvas>()->sortingOrder(order);
  return go;
}

Transform& CanvasScene(Color cameraBackground, const std::string& backgroundSprite) {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag("MainCamera");
  cam->transform().position({0, 0, -10});
  auto* camera = cam->AddComponent<engine::Camera>();
  camera->orthographicSize(6.4f);
  camera->backgroundColor(cameraBackground);

  GameObject* root = GameObject::Create("Canvas");
  RectTransform::Of(*root);
  root->AddComponent<engine::Canvas>();
  Transform& rt = root->transform();

  GameObject* bg = GameObject::Create("Background", &rt);
  RectTransform::Of(*bg)->Stretch();
  Picture(*bg, backgroundSprite);
  return rt;
}

}  // namespace SceneBuilding
