#pragma once
// The small pieces the UI scene builders are made of: centred objects, labels, pictures,
// overlay canvases, and the camera-and-canvas opening every canvas scene starts with.

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace SceneBuilding {

// A UI object anchored and pivoted at its parent's centre, `pos` from there, `size` big.
engine::GameObject* UiObject(const std::string& name, engine::Transform& parent, engine::Vector2 pos,
                             engine::Vector2 size);

// Centred text on `go` that takes no presses (buttons underneath stay pressable).
engine::Text* Label(engine::GameObject& go, int size, engine::Color color, const std::string& text = "");

// An image of the named sprite on `go` that takes no presses.
engine::Image* Picture(engine::GameObject& go, const std::string& sprite);

// A canvas of its own under `parent`, drawn in `order` among the other canvases.
engine::GameObject* OverlayCanvas(const std::string& name, engine::Transform& parent, int order);

// The opening of a canvas scene: the main camera clearing to `cameraBackground`, the root
// canvas, and `backgroundSprite` stretched over the whole canvas. Returns the canvas.
engine::Transform& CanvasScene(engine::Color cameraBackground, const std::string& backgroundSprite);

}  // namespace SceneBuilding
