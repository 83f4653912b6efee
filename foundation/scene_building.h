#pragma once
// The pieces the UI scene builders are made of, all with one argument order:
// name, parent, what it shows (sprite or text), size, position, then its look.
// Positions are canvas units from the parent's centre (720 x 1280 portrait canvas).

#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace SceneBuilding {

// An outline around a label; a clear colour or a width of 0 draws none.
struct TextOutline {
  engine::Color color = engine::Color::clear();
  float width = 0;
};

// A UI object anchored and pivoted at its parent's centre, `size` big, `pos` from there.
engine::GameObject* Ui(const std::string& name, engine::Transform* parent, engine::Vector2 size,
                       engine::Vector2 pos);

// A UI object that covers its whole parent.
engine::GameObject* UiStretched(const std::string& name, engine::Transform* parent);

// A picture of the named sprite that takes no presses; an empty `sprite` leaves a plain
// colour (white until coloured).
engine::Image* UiImage(const std::string& name, engine::Transform* parent, const std::string& sprite,
                       engine::Vector2 size, engine::Vector2 pos, bool sliced = false);

// A centred label that takes no presses (buttons underneath stay pressable).
engine::Text* UiText(const std::string& name, engine::Transform* parent, const std::string& text,
                     engine::Vector2 size, engine::Vector2 pos, int fontSize, engine::Color colour,
                     TextOutline outline = {});

// A sliced button picture with a white label (its child "Label") and, when given, a
// click handler.
engine::Button* UiButton(const std::string& name, engine::Transform* parent, const std::string& sprite,
                         const std::string& label, engine::Vector2 size, engine::Vector2 pos,
                         TextOutline outline = {}, int fontSize = 34, std::function<void()> onClick = {});

// Makes `text` follow the texts table's entry `key` (filled again when the language is set).
void Localize(engine::Text* text, const std::string& key);

// The same pieces on an object that already exists.
engine::Text* Label(engine::GameObject& go, const std::string& text, int fontSize, engine::Color colour);
engine::Image* Picture(engine::GameObject& go, const std::string& sprite);

// A canvas of its own under `parent`, drawn in `order` among the other canvases.
engine::GameObject* OverlayCanvas(const std::string& name, engine::Transform* parent, int order);

// The opening of a canvas scene: the main camera clearing to `cameraBackground`, the root
// canvas, and `backgroundSprite` stretched over the whole canvas. Returns the canvas.
engine::Transform* CanvasScene(engine::Color cameraBackground, const std::string& backgroundSprite);

}  // namespace SceneBuilding
