#include "puzzle/game_scene_ui.h"

#include "foundation/scene_building.h"

namespace GameSceneUi {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;

SceneBuilding::DialogArt PlayDialogArt() {
  SceneBuilding::DialogArt art;
  art.frame = ArtPath("dialog_frame");
  art.ribbon = ArtPath("title_ribbon");
  art.filter = Color(0.08f, 0.05f, 0.15f, 0.6f);
  art.ribbonSize = {420, 96};
  art.titleSize = {360, 70};
  art.titleOffset = {0, 6};
  art.titleOutline = kOutline;
  return art;
}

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
