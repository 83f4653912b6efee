#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "ui_fixture.h"

namespace {

using engine::GameObject;

// A canvas inside another is laid out and drawn by the outer one only: on its own it would
// draw its widgets a second time, at the screen's centre instead of where its parent puts it.
TEST(NestedCanvasTest, InnerCanvasIsDrawnAndHitOnceWhereItsParentPutsIt) {
  uitest::UiApp app;
  GameObject* outer = GameObject::Create("Outer");
  engine::RectTransform::Of(*outer);
  outer->AddComponent<engine::Canvas>();
  GameObject* inner = GameObject::Create("Inner", &outer->transform());
  auto* inner_rect = engine::RectTransform::Of(*inner);
  inner_rect->sizeDelta({200, 200});
  inner->transform().localPosition({200, 300, 0});
  inner->AddComponent<engine::Canvas>();
  GameObject* widget = GameObject::Create("Widget", &inner->transform());
  engine::RectTransform::Of(*widget)->sizeDelta({100, 100});
  widget->AddComponent<engine::Image>();

  app.run.Step();
  const engine::DrawList& frame = app.render().BuildFrame();
  EXPECT_EQ(frame.commands.size(), 1u) << "the widget is drawn once";
  // Screen pixels, origin bottom-left: the canvas centre is (360, 640).
  EXPECT_EQ(app.ui().Raycast({560, 940}), widget);
  EXPECT_EQ(app.ui().RaycastAll({560, 940}).size(), 1u);
  EXPECT_EQ(app.ui().Raycast({360, 640}), nullptr) << "nothing at the centre";

  // Taken out of its parent, the inner canvas draws on its own again.
  inner->transform().SetParent(nullptr, false);
  app.run.Step();
  EXPECT_EQ(app.render().BuildFrame().commands.size(), 1u);
  EXPECT_EQ(app.ui().Raycast({360, 640}), widget);
}

}  // namespace
