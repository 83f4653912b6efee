#include "foundation/scene_building.h"

#include <utility>

#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "foundation/localization.h"

namespace SceneBuilding {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Transform;
using engine::Vector2;

GameObject* Ui(const std::string& name, Transform* parent, Vector2 size, Vector2 pos) {
  GameObject* go = GameObject::Create(name, parent);
  RectTransform::Of(*go)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, pos);
  return go;
}

GameObject* UiStretched(const std::string& name, Transform* parent) {
  GameObject* go = GameObject::Create(name, parent);
  RectTransform::Of(*go)->Stretch();
  return go;
}

engine::Image* Picture(GameObject& go, const std::string& sprite) {
  auto* img = go.AddComponent<engine::Image>();
  if (!sprite.empty()) img->sprite(engine::Sprite::Load(sprite));
  img->raycastTarget(false);
  return img;
}

engine::Image* UiImage(const std::string& name, Transform* parent, const std::string& sprite, Vector2 size, Vector2 pos,
                       bool sliced) {
  engine::Image* img = Picture(*Ui(name, parent, size, pos), sprite);
  if (sliced) img->type(engine::Image::Type::Sliced);
  return img;
}

engine::Text* Label(GameObject& go, const std::string& text, int fontSize, Color colour) {
  auto* t = go.AddComponent<engine::Text>();
  t->text(text);
  t->fontSize(fontSize);
  t->color(colour);
  t->alignment(engine::TextAnchor::MiddleCenter);
  t->raycastTarget(false);
  return t;
}

engine::Text* UiText(const std::string& name, Transform* parent, const std::string& text, Vector2 size, Vector2 pos,
                     int fontSize, Color colour, TextOutline outline) {
  GameObject* go = Ui(name, parent, size, pos);
  engine::Text* t = Label(*go, text, fontSize, colour);
  if (outline.color.a > 0 && outline.width > 0) {
    auto* o = go->AddComponent<engine::Outline>();
    o->effectColor = outline.color;
    o->effectDistance = {outline.width, -outline.width};
  }
  return t;
}

engine::Button* UiButton(const std::string& name, Transform* parent, const std::string& sprite,
                         const std::string& label, Vector2 size, Vector2 pos, TextOutline outline, int fontSize,
                         std::function<void()> onClick) {
  engine::Image* img = UiImage(name, parent, sprite, size, pos, true);
  img->raycastTarget(true);
  auto* b = img->gameObject().AddComponent<engine::Button>();
  b->targetGraphic(img);
  // The label sits a little high: the button art has its shade along the bottom.
  UiText("Label", &img->transform(), label, {size.x - 20, size.y - 16}, {0, 4}, fontSize, Color::white(), outline);
  if (onClick) b->onClick.push_back(std::move(onClick));
  return b;
}

void Localize(engine::Text* text, const std::string& key) {
  if (text == nullptr || key.empty()) return;
  auto* loc = text->gameObject().AddComponent<LocalizationUGUI>();
  loc->text = text;
  loc->key = key;
}

GameObject* OverlayCanvas(const std::string& name, Transform* parent, int order) {
  GameObject* go = GameObject::Create(name, parent);
  RectTransform::Of(*go);
  go->AddComponent<engine::Canvas>()->sortingOrder(order);
  return go;
}

Transform* CanvasScene(Color cameraBackground, const std::string& backgroundSprite) {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag("MainCamera");
  cam->transform().position({0, 0, -10});
  auto* camera = cam->AddComponent<engine::Camera>();
  camera->orthographicSize(6.4f);
  camera->backgroundColor(cameraBackground);

  GameObject* root = GameObject::Create("Canvas");
  RectTransform::Of(*root);
  root->AddComponent<engine::Canvas>();
  Transform* rt = &root->transform();
  Picture(*UiStretched("Background", rt), backgroundSprite);
  return rt;
}

}  // namespace SceneBuilding
