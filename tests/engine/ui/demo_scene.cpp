/*
 * Fills a DemoScene with references to the objects that tests inspect: a camera, world sprites and
 * text measured in units, and a canvas whose direct children are placed from its centre by
 * UiObject. On the canvas a later sibling lies over an earlier one, so creation order matters.
 * Tests sample pixels and click at positions worked out from the numbers here, so moving or
 * resizing an object means changing those tests too.
 */
#include "demo_scene.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace demo {

using namespace engine;

namespace {

GameObject* UiObject(const std::string& name, Transform& parent, Vector2 pos, Vector2 size) {
  GameObject* go = GameObject::Create(name, &parent);
  // With anchors and pivot all at one half, pos is the offset from the parent's centre to this
  // object's centre, and size is absolute.
  RectTransform::Of(*go)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, pos);
  return go;
}

Text* Label(GameObject& go, const std::string& s, int size, Color color) {
  auto* t = go.AddComponent<Text>();
  t->text(s);
  t->fontSize(size);
  t->color(color);
  t->alignment(TextAnchor::MiddleCenter);
  // Text must not take the pointer, or a press on the button's label would stop there instead of
  // reaching the button.
  t->raycastTarget(false);
  return t;
}

}  // namespace

DemoScene BuildDemoScene() {
  DemoScene s;
  SpritePtr bubble = Sprite::Load("demo/bubble");
  SpritePtr cat = Sprite::Load("demo/cat");
  SpritePtr panel = Sprite::Load("demo/panel");
  SpritePtr button = Sprite::Load("demo/button");
  SpritePtr gauge = Sprite::Load("demo/gauge");

  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag("MainCamera");
  cam->transform().position({0, 0, -10});
  s.camera = cam->AddComponent<Camera>();
  // Half the view height: 12.8 units over 1280 pixels gives 100 pixels a unit, so the bubble at
  // (-2, 3) lands at pixel (160, 340).
  s.camera->orthographicSize(6.4f);
  s.camera->backgroundColor(kSky);

  GameObject* b = GameObject::Create("Bubble");
  b->transform().position({-2, 3, 0});
  s.bubble = b->AddComponent<SpriteRenderer>();
  s.bubble->sprite(bubble);

  GameObject* c = GameObject::Create("Cat");
  c->transform().position({2, 3, 0});
  s.cat = c->AddComponent<SpriteRenderer>();
  s.cat->sprite(cat);
  s.cat->flipX(true);

  GameObject* f = GameObject::Create("Floor");
  f->transform().position({0, -4.5f, 0});
  s.floor = f->AddComponent<SpriteRenderer>();
  s.floor->sprite(panel);
  s.floor->drawMode(SpriteDrawMode::Sliced);
  s.floor->size({6, 1.5f});
  // Keeps the floor behind the world label, which sits at the same position.
  s.floor->sortingOrder(-1);

  GameObject* w = GameObject::Create("World Label");
  w->transform().position({0, -4.5f, 0});
  auto* wt = w->AddComponent<TextMesh>();
  wt->text("Purrvale");
  wt->fontSize(40);
  wt->characterSize(0.15f);
  wt->color(Color::FromRGB(0x8a4b17));

  GameObject* root = GameObject::Create("Canvas");
  s.canvas = root->AddComponent<Canvas>();
  RectTransform::Of(*root);
  Transform& rt = root->transform();

  GameObject* title = UiObject("Title", rt, {0, 560}, {600, 110});
  s.title = Label(*title, "关卡 1", 72, Color::white());
  auto* outline = title->AddComponent<Outline>();
  outline->effectColor = Color::FromRGB(0x5a2d0c);
  outline->effectDistance = {4, -4};

  GameObject* frame = UiObject("Gauge Frame", rt, {0, 150}, {440, 64});
  auto* frame_img = frame->AddComponent<Image>();
  frame_img->sprite(panel);
  frame_img->type(Image::Type::Sliced);
  // Created after its frame and so drawn over it; the frame shows 20 units at each side and 12
  // above and below.
  GameObject* g = UiObject("Gauge", rt, {0, 150}, {400, 40});
  s.gauge = g->AddComponent<Image>();
  s.gauge->sprite(gauge);
  s.gauge->type(Image::Type::Filled);
  s.gauge->fillMethod(Image::FillMethod::Horizontal);
  s.gauge->fillOrigin(Image::Left);
  // 0.4 of 400 units: the fill runs from x -200 to -40.
  s.gauge->fillAmount(0.4f);
  s.gauge->raycastTarget(false);

  GameObject* btn = UiObject("Count Button", rt, {0, 0}, {360, 120});
  auto* btn_img = btn->AddComponent<Image>();
  btn_img->sprite(button);
  btn_img->type(Image::Type::Sliced);
  s.button = btn->AddComponent<Button>();
  s.button->transition(SelectableTransition::Scale);
  GameObject* label = UiObject("Label", btn->transform(), {0, 4}, {340, 100});
  s.buttonLabel = Label(*label, "Clicks: 0", 40, Color::white());
  label->AddComponent<Shadow>();
  // The handler outlives this function, so it shares ownership of the counter and holds the label
  // as a Ref. If the label is gone, the click still counts and only the text update is skipped.
  std::shared_ptr<int> clicks = s.clicks;
  Ref<Text> label_ref = s.buttonLabel;
  s.button->onClick.push_back([clicks, label_ref] {
    ++*clicks;
    if (Text* t = label_ref.get()) t->text("Clicks: " + std::to_string(*clicks));
  });

  GameObject* field = UiObject("Name Field", rt, {0, -200}, {480, 90});
  auto* field_img = field->AddComponent<Image>();
  field_img->sprite(panel);
  field_img->type(Image::Type::Sliced);
  s.field = field->AddComponent<InputField>();
  s.field->characterLimit(12);
  GameObject* ftext = GameObject::Create("Text", &field->transform());
  // Text and placeholder get the same margins, 432 x 74 inside the 480 x 90 field, so the typed
  // name starts where the hint did.
  RectTransform::Of(*ftext)->Stretch(24, 8, 24, 8);
  auto* ft = ftext->AddComponent<Text>();
  ft->fontSize(36);
  ft->color(Color::FromRGB(0x3b2412));
  ft->alignment(TextAnchor::MiddleLeft);
  ft->raycastTarget(false);
  GameObject* ph = GameObject::Create("Placeholder", &field->transform());
  RectTransform::Of(*ph)->Stretch(24, 8, 24, 8);
  auto* pht = ph->AddComponent<Text>();
  pht->text("Name");
  pht->fontSize(36);
  pht->color({0.5f, 0.45f, 0.4f, 0.8f});
  pht->alignment(TextAnchor::MiddleLeft);
  pht->raycastTarget(false);
  s.field->textComponent(ft);
  s.field->placeholder(pht);

  GameObject* tr = UiObject("Transfer", rt, {0, -320}, {600, 90});
  s.transfer = Label(*tr, "データ引き継ぎ", 52, Color::FromRGB(0x5a2d0c));
  tr->AddComponent<Shadow>()->effectColor = {1, 1, 1, 0.6f};
  return s;
}

}  // namespace demo
