#pragma once
// The play scene's short forms of the common UI helpers (foundation/scene_building.h, same
// argument order): the art comes from the play scene's own sprite folder and labels take the
// scene's brown outline.

#include <string>

#include "engine/core/game_object.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "foundation/dialog_kit.h"
#include "foundation/scene_building.h"

namespace GameSceneUi {

inline constexpr engine::Color kInk = engine::Color::FromRGB(0x6b3410);
inline constexpr SceneBuilding::TextOutline kOutline = {engine::Color::FromRGB(0x5a2a0a), 3};

// A sprite of the play scene's art by its short name ("star_on").
engine::SpritePtr Art(const std::string& name);
// The sprite name of the play scene's art ("star_on" is "game/star_on"); "" stays "".
std::string ArtPath(const std::string& name);

// The play scene's dialog look on the common dialog kit.
SceneBuilding::DialogArt PlayDialogArt();

// A centred UI object under `parent`.
engine::GameObject* Ui(const std::string& name, engine::Transform* parent, engine::Vector2 size, engine::Vector2 pos);

// A picture that takes no presses; an empty `art` leaves it a plain colour.
engine::Image* UiImage(const std::string& name, engine::Transform* parent, const std::string& art,
                       engine::Vector2 size, engine::Vector2 pos, bool sliced = false);

// A centred label that takes no presses, with the scene's brown outline when asked.
engine::Text* UiText(const std::string& name, engine::Transform* parent, const std::string& text,
                     engine::Vector2 size, engine::Vector2 pos, int fontSize, engine::Color colour,
                     bool outline = false);

}  // namespace GameSceneUi
