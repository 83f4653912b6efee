/*
 * The first two tests change a canvas's objects after a frame has been built and check that the
 * next list, and in the first test the next hit, takes the change in. Each edit is followed by a
 * step and then a build, so the canvas meets an object in one state and must notice it in another.
 * The third checks a flag that belongs to single graphics.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace {

using engine::GameObject;

// The canvas keeps what it found on each object between frames; a widget or a group added or
// removed later must count from the next frame on, in drawing and in hits alike.
TEST(CanvasWalkParts, WidgetsAndGroupsAddedOrRemovedAfterTheFirstFrameCount) {
  uitest::UiApp app;
  GameObject* root = GameObject::Create("Canvas");
  engine::RectTransform::Of(*root);
  root->AddComponent<engine::Canvas>();
  GameObject* panel = GameObject::Create("Panel", &root->transform());
  engine::RectTransform::Of(*panel)->sizeDelta({100, 100});

  // Lets the canvas visit the panel with nothing on it to draw or hit, so that the image added
  // next is a change to something already seen.
  app.run.Step();
  EXPECT_EQ(app.render().BuildFrame().commands.size(), 0u);
  // The centre of the screen, inside the 100x100 panel that spans (310, 590) to (410, 690).
  EXPECT_EQ(app.ui().Raycast({360, 640}), nullptr);

  auto* image = panel->AddComponent<engine::Image>();
  app.run.Step();
  EXPECT_EQ(app.render().BuildFrame().commands.size(), 1u);
  EXPECT_EQ(app.ui().Raycast({360, 640}), panel);

  auto* group = panel->AddComponent<engine::CanvasGroup>();
  // Alpha is for the drawing, blocksRaycasts for the hit.
  group->alpha(0);
  group->blocksRaycasts(false);
  app.run.Step();
  EXPECT_EQ(app.render().BuildFrame().commands.size(), 0u) << "the group hides it";
  EXPECT_EQ(app.ui().Raycast({360, 640}), nullptr);

  engine::Destroy(group);
  app.run.Step();
  EXPECT_EQ(app.render().BuildFrame().commands.size(), 1u) << "the group is gone";
  engine::Destroy(image);
  app.run.Step();
  EXPECT_EQ(app.render().BuildFrame().commands.size(), 0u) << "the image is gone";
  EXPECT_EQ(app.ui().Raycast({360, 640}), nullptr);
}

TEST(CanvasWalkParts, AnOutlineAddedToALabelLaterIsDrawn) {
  uitest::UiApp app;
  GameObject* root = GameObject::Create("Canvas");
  engine::RectTransform::Of(*root);
  root->AddComponent<engine::Canvas>();
  GameObject* label = GameObject::Create("Label", &root->transform());
  engine::RectTransform::Of(*label)->sizeDelta({300, 80});
  auto* text = label->AddComponent<engine::Text>();
  text->text("Purrvale");
  app.run.Step();
  const engine::DrawList& before = app.render().BuildFrame();
  ASSERT_EQ(before.commands.size(), 1u);
  // Held by value, so it stands whatever the next build does to the list. The count is one before
  // and after, so the texture alone can show the outline.
  const auto plain = before.commands[0].texture_id;
  label->AddComponent<engine::Outline>();
  app.run.Step();
  const engine::DrawList& after = app.render().BuildFrame();
  ASSERT_EQ(after.commands.size(), 1u);
  EXPECT_NE(after.commands[0].texture_id, plain) << "drawn from the outlined raster";
}

// An ambient graphic's commands carry the flag (an outlined text draws several), and the
// graphics drawn after it do not pick it up.
TEST(CanvasWalkParts, AnAmbientGraphicMarksItsOwnCommandsOnly) {
  uitest::UiApp app;
  GameObject* root = GameObject::Create("Canvas");
  engine::RectTransform::Of(*root);
  root->AddComponent<engine::Canvas>();
  GameObject* glow = GameObject::Create("Glow", &root->transform());
  engine::RectTransform::Of(*glow)->sizeDelta({100, 100});
  glow->AddComponent<engine::Image>()->ambient(true);
  GameObject* label = GameObject::Create("Label", &glow->transform());
  engine::RectTransform::Of(*label)->sizeDelta({300, 80});
  auto* text = label->AddComponent<engine::Text>();
  text->text("Purrvale");
  label->AddComponent<engine::Outline>();
  // The label sits under an ambient image but is given the flag itself, so nothing here rests on a
  // child taking it from its parent.
  text->ambient(true);
  GameObject* plain = GameObject::Create("Plain", &root->transform());
  engine::RectTransform::Of(*plain)->sizeDelta({50, 50});
  plain->AddComponent<engine::Image>();
  app.run.Step();
  const engine::DrawList& frame = app.render().BuildFrame();
  ASSERT_GE(frame.commands.size(), 3u);
  // Stops one short of the end, where the plain image's command lies. Written as i + 1 so that the
  // unsigned size is never taken below zero.
  for (std::size_t i = 0; i + 1 < frame.commands.size(); ++i) {
    EXPECT_TRUE(frame.commands[i].ambient) << "command " << i;
  }
  EXPECT_FALSE(frame.commands.back().ambient) << "the plain image drawn last";
}

}  // namespace
