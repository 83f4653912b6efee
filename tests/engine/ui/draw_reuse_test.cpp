// A frame's draw list reuses what the frame before worked out (sprite rasters found through
// the drawable's slot, screen quads, the canvas walk's parts and turns) while what it came
// from stands. Each kind of change must still reach the very next list: built reusing, the
// list is the one a build from scratch gives, and it differs from the list before.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace {

using namespace engine;

// Makes a 40x40 sprite of one flat colour, so swapping one piece of art for another changes the
// picture but not its size. The border, four numbers in a string, becomes the data-border
// attribute; null leaves it out. Both strings are pasted in unescaped, so they must not hold
// quotes.
SpritePtr Art(const std::string& name, const char* fill, const char* border = nullptr) {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\"";
  if (border != nullptr) svg += std::string(" data-border=\"") + border + "\"";
  svg += "><rect width=\"40\" height=\"40\" fill=\"" + std::string(fill) + "\"/></svg>";
  return Sprite::FromSvg(name, svg);
}

// A camera over a few world sprites (one under a moving parent, one sliced, a world text)
// and a canvas with a panel holding an icon, a label, a radial fill and a plain bar.
struct Scene {
  uitest::UiApp app;
  GameObject* camera = nullptr;
  GameObject* parent = nullptr;
  SpriteRenderer* bubble = nullptr;
  SpriteRenderer* panel = nullptr;
  TextMesh* sign = nullptr;
  GameObject* frame = nullptr;
  CanvasGroup* group = nullptr;
  Image* icon = nullptr;
  Text* label = nullptr;
  Image* ring = nullptr;

  Scene() {
    camera = GameObject::Create("Camera");
    camera->transform().position({0, 0, -10});
    camera->AddComponent<Camera>()->orthographicSize(6.4f);
    parent = GameObject::Create("Parent");
    parent->transform().position({1, 0, 0});
    // The bubble's world place is (1.5, 0.5): the parent's (1, 0) plus its own (0.5, 0.5). A
    // change to the parent alone must therefore move it, though nothing on the bubble itself is
    // touched.
    GameObject* b = GameObject::Create("Bubble", &parent->transform());
    b->transform().localPosition({0.5f, 0.5f, 0});
    bubble = b->AddComponent<SpriteRenderer>();
    bubble->sprite(Art("bubble", "#ff0000"));
    bubble->sortingOrder(2);
    GameObject* p = GameObject::Create("Panel");
    p->transform().position({-1, -2, 0});
    panel = p->AddComponent<SpriteRenderer>();
    panel->sprite(Art("panel", "#00ff00", "10 10 10 10"));
    panel->drawMode(SpriteDrawMode::Sliced);
    panel->size({3, 1});
    GameObject* s = GameObject::Create("Sign");
    s->transform().position({0, 3, 0});
    sign = s->AddComponent<TextMesh>();
    sign->text("Stage 1");

    GameObject* root = GameObject::Create("Canvas");
    RectTransform::Of(*root);
    root->AddComponent<Canvas>();
    frame = GameObject::Create("Frame", &root->transform());
    RectTransform::Of(*frame)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 200}, {0, 100});
    auto* back = frame->AddComponent<Image>();
    back->sprite(Art("frame", "#0000ff", "10 10 10 10"));
    back->type(Image::Type::Sliced);
    group = frame->AddComponent<CanvasGroup>();
    // The frame must exist by now, as Widget parents to it. Sibling order is icon, label, ring,
    // bar. The icon spans x -130 to -70 and the label -60 to 140, so putting the label first
    // alters the order in the list, not what covers what.
    icon = Widget<Image>("Icon", {60, 60}, {-100, 0});
    icon->sprite(Art("icon", "#ffff00"));
    label = Widget<Text>("Label", {200, 40}, {40, 50});
    label->text("Score 100");
    ring = Widget<Image>("Ring", {80, 80}, {40, -40});
    ring->sprite(Art("ring", "#ff00ff"));
    ring->type(Image::Type::Filled);
    ring->fillMethod(Image::FillMethod::Radial360);
    ring->fillAmount(0.6f);
    Widget<Image>("Bar", {200, 10}, {0, -90})->color({0.2f, 0.4f, 0.6f, 1});
  }

  // Anchors and pivot all sit at the middle, so size is the widget's real size and at is the
  // offset of its centre from the frame's centre.
  template <class T>
  T* Widget(const char* name, Vector2 size, Vector2 at) {
    GameObject* go = GameObject::Create(name, &frame->transform());
    RectTransform::Of(*go)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, at);
    return go->AddComponent<T>();
  }

  // Sets the switch for one build, then puts it back to reusing. The list is held by value, so it
  // can still be compared after later builds.
  DrawList Build(bool reuse) {
    app.render().reuseDrawWork = reuse;
    DrawList list = app.render().BuildFrame();
    app.render().reuseDrawWork = true;
    return list;
  }
};

// One named edit to a scene already drawn. The name tells which edit failed, as they all run
// within a single test. The edit must alter the drawing, since the test also demands a difference
// from the list before.
struct Change {
  const char* name;
  std::function<void(Scene&)> apply;
};

const std::vector<Change>& Changes() {
  static const std::vector<Change> changes = {
      {"a sprite moves", [](Scene& s) { s.bubble->transform().localPosition({0.7f, 0.5f, 0}); }},
      {"its parent moves", [](Scene& s) { s.parent->transform().position({1.5f, 0, 0}); }},
      {"its parent turns", [](Scene& s) { s.parent->transform().localEulerAngles({0, 0, 30}); }},
      {"its parent grows", [](Scene& s) { s.parent->transform().localScale({1.5f, 1.5f, 1}); }},
      {"a sprite's art is swapped for art of its size", [](Scene& s) { s.bubble->sprite(Art("other", "#123456")); }},
      {"a sprite is recoloured", [](Scene& s) { s.bubble->color({1, 0.5f, 0.5f, 1}); }},
      {"a sprite is flipped", [](Scene& s) { s.bubble->flipX(true); }},
      {"a sprite changes order", [](Scene& s) { s.bubble->sortingOrder(-1); }},
      {"a sprite is hidden", [](Scene& s) { s.bubble->gameObject().SetActive(false); }},
      {"a sliced sprite is resized", [](Scene& s) { s.panel->size({4, 1.5f}); }},
      {"a world text changes", [](Scene& s) { s.sign->text("Stage 2"); }},
      {"the camera moves", [](Scene& s) { s.camera->transform().position({0.25f, 0, -10}); }},
      {"the camera zooms", [](Scene& s) { s.camera->GetComponent<Camera>()->orthographicSize(5); }},
      {"the camera's viewport changes",
       [](Scene& s) { s.camera->GetComponent<Camera>()->rect({0, 0.1f, 1, 0.9f}); }},
      {"the window is resized",
       [](Scene& s) { static_cast<NullRenderer&>(s.app.render().renderer()).Resize({540, 1280}); }},
      {"a panel is laid out anew", [](Scene& s) { RectTransform::Of(*s.frame)->sizeDelta({320, 220}); }},
      {"a panel moves", [](Scene& s) { s.frame->transform().localPosition({10, 90, 0}); }},
      {"a panel turns", [](Scene& s) { s.frame->transform().localEulerAngles({0, 0, 20}); }},
      {"a panel fades", [](Scene& s) { s.group->alpha(0.5f); }},
      {"an image's art is swapped", [](Scene& s) { s.icon->sprite(Art("icon2", "#654321")); }},
      {"an image is recoloured", [](Scene& s) { s.icon->color({0.5f, 0.5f, 1, 1}); }},
      {"a fill grows", [](Scene& s) { s.ring->fillAmount(0.8f); }},
      {"a label changes", [](Scene& s) { s.label->text("Score 200"); }},
      {"a label grows", [](Scene& s) { s.label->fontSize(34); }},
      {"a widget is hidden", [](Scene& s) { s.icon->gameObject().SetActive(false); }},
      {"widgets change places", [](Scene& s) { s.label->transform().SetSiblingIndex(0); }},
      {"a widget is replaced by a new one in its place",
       [](Scene& s) {
         // Gone at once, as no step runs between the edit and the next list.
         DestroyImmediate(&s.icon->gameObject());
         Image* fresh = s.Widget<Image>("Icon", {60, 60}, {-100, 0});
         fresh->sprite(Art("icon3", "#00ffff"));
         // Index 0 puts the new widget where the old icon stood, so only the object and its art
         // differ.
         fresh->transform().SetSiblingIndex(0);
       }},
      {"a raster let go of is made again",
       [](Scene& s) {
         // A frame without the bubble after a scene change drops its raster; shown again,
         // it must not be drawn with the raster that went.
         s.app.render().OnFrameEnd();  // the frame that drew it ends
         s.bubble->gameObject().SetActive(false);
         s.app.render().sprites().ReleaseUndrawnAfterNextFrame();
         // The bubble goes undrawn in this build, which with the frame end below lets the release
         // happen.
         s.Build(true);
         s.app.render().OnFrameEnd();
         // With the bubble back, the scene is as it was for the list before, so the difference the
         // test asks for has to come from the raster made anew.
         s.bubble->gameObject().SetActive(true);
       }},
  };
  return changes;
}

TEST(DrawReuse, EachKindOfChangeReachesTheNextListAsABuildFromScratchDrawsIt) {
  for (const Change& change : Changes()) {
    SCOPED_TRACE(change.name);
    // A new scene for each change, so no edit builds on another.
    Scene scene;
    scene.app.run.Step();
    // Leaves work behind to reuse; its list is dropped. The list kept as before is then already a
    // reusing build.
    scene.Build(true);
    const DrawList before = scene.Build(true);
    // Ends the whole test, the changes still to come included: if the two ways differ with nothing
    // changed, the comparisons below mean nothing.
    ASSERT_TRUE(before.SameDrawingAs(scene.Build(false))) << "an unchanged scene draws the same either way";
    change.apply(scene);
    // Must come ahead of the build from scratch, so that it is the first to meet the change with
    // the older work still in hand.
    const DrawList reused = scene.Build(true);
    const DrawList fresh = scene.Build(false);
    // Without this, an edit that shows nowhere would pass, as a stale list would equal a fresh
    // one.
    EXPECT_FALSE(fresh.SameDrawingAs(before)) << "the change shows";
    EXPECT_TRUE(reused.SameDrawingAs(fresh)) << "the reusing build draws it as a build from scratch";
  }
}

}  // namespace
