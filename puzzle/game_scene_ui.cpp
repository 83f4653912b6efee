#include "puzzle/game_scene_ui.h"

#include "foundation/scene_building.h"

namespace GameSceneUi {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;

engine::SpritePtr Art(const std::string& name) { return engine::Sprite::Load("game/" + name); }

GameObject* Ui(const std::string& name, Transform* parent, Vector2 size, Vector2 pos) {
  return SceneBuilding::UiObject(name, *parent, pos, size);
}

engine::Image* UiImage(const std::string& name, Transform* parent, const std::string& art, Vector2 size, Vector2 pos,
                       bool sliced) {
  engine::Image* img = Ui(name, parent, size, pos)->AddComponent<engine::Image>();
  if (!art.empty()) img->sprite(Art(art));
  if (sliced) img->type(engine::Image::Type::Sliced);
  img->raycastTarget(false);
  return img;
}

engine::Text* UiText(const std::string& name, Transform* parent, const std::string& text, Vector2 size, Vector2 pos,
                     int fontSize, Color colour, bool outline) {
  engine::Text* t = SceneBuilding::Label(*Ui(name, parent, size, pos), fontSize, colour, text);
  if (outline) {
    auto* o = t->gameObject().AddComponent<engine::Outline>();
    o->effectColor = Color::FromRGB(0x5a2a0a);
    o->effectDistance = {3, -3};
  }
  return t;
}

}  // namespace GameSceneUi
