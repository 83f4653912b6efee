#include "puzzle/game_scene_ui.h"

#include "foundation/scene_building.h"

namespace GameSceneUi {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;

engine::SpritePtr Art(const std::string& name) { return engine::Sprite::Load(ArtPath(name)); }

std::string ArtPath(const std::string& name) { return name.empty() ? std::string() : "game/" + name; }

GameObject* Ui(const std::string& name, Transform* parent, Vector2 size, Vector2 pos) {
  return SceneBuilding::Ui(name, parent, size, pos);
}

engine::Image* UiImage(const std::string& name, Transform* parent, const std::string& art, Vector2 size, Vector2 pos,
                       bool sliced) {
  return SceneBuilding::UiImage(name, parent, ArtPath(art), size, pos, sliced);
}

engine::Text* UiText(const std::string& name, Transform* parent, const std::string& text, Vector2 size, Vector2 pos,
                     int fontSize, Color colour, bool outline) {
  return SceneBuilding::UiText(name, parent, text, size, pos, fontSize, colour,
                               outline ? kOutline : SceneBuilding::TextOutline{});
}

}  // namespace GameSceneUi
