#pragma once
// A small screen that uses every kind of drawing: world sprites (one sliced), world text,
// a canvas with CJK titles, a gauge filled to 40 %, a button counting its clicks and an
// input field. Kept as a fixture for the drawing and input tests.

#include <memory>

#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"

namespace demo {

struct DemoScene {
  engine::Ref<engine::Camera> camera;
  engine::Ref<engine::SpriteRenderer> bubble;
  engine::Ref<engine::SpriteRenderer> cat;
  engine::Ref<engine::SpriteRenderer> floor;  // sliced
  engine::Ref<engine::Canvas> canvas;
  engine::Ref<engine::Text> title;            // "关卡 1"
  engine::Ref<engine::Text> transfer;         // "データ引き継ぎ"
  engine::Ref<engine::Image> gauge;           // filled to 40 %
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Text> buttonLabel;
  engine::Ref<engine::InputField> field;
  std::shared_ptr<int> clicks = std::make_shared<int>(0);
};

// Colours the tests look for.
inline constexpr engine::Color kSky{0.53f, 0.81f, 0.92f, 1};

// Builds the scene in the running App (which needs a render system).
DemoScene BuildDemoScene();

}  // namespace demo
