#include "worldmap/title_scene_placeholder.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "foundation/escape_manager.h"
#include "foundation/exit_dialog_view.h"
#include "foundation/localization.h"
#include "worldmap/title_manager.h"

namespace TitleScenePlaceholder {
namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Text;
using engine::Transform;
using engine::Vector2;

GameObject* UiObject(const std::string& name, Transform& parent, Vector2 pos, Vector2 size) {
  GameObject* go = GameObject::Create(name, &parent);
  RectTransform::Of(*go)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, pos);
  return go;
}

Text* Label(GameObject& go, int size, Color color) {
  auto* t = go.AddComponent<Text>();
  t->fontSize(size);
  t->color(color);
  t->alignment(engine::TextAnchor::MiddleCenter);
  t->raycastTarget(false);
  return t;
}

}  // namespace

void Build() {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag("MainCamera");
  cam->transform().position({0, 0, -10});
  auto* camera = cam->AddComponent<engine::Camera>();
  camera->orthographicSize(6.4f);
  camera->backgroundColor(Color::FromRGB(0xFFD9A8));

  GameObject* root = GameObject::Create("Canvas");
  RectTransform::Of(*root);
  root->AddComponent<engine::Canvas>();
  Transform& rt = root->transform();

  GameObject* bg = GameObject::Create("Background", &rt);
  RectTransform::Of(*bg)->Stretch();
  auto* bg_img = bg->AddComponent<engine::Image>();
  bg_img->sprite(engine::Sprite::Load("ui/loading_background"));
  bg_img->raycastTarget(false);

  GameObject* title = UiObject("Title", rt, {0, 330}, {700, 200});
  Text* title_text = Label(*title, 150, Color::FromRGB(0xFF8A3D));
  title_text->text("Purrvale");
  auto* outline = title->AddComponent<engine::Outline>();
  outline->effectColor = Color::FromRGB(0x4A2716);
  outline->effectDistance = {7, -7};
  auto* shadow = title->AddComponent<engine::Shadow>();
  shadow->effectColor = Color(0.29f, 0.15f, 0.09f, 0.35f);
  shadow->effectDistance = {0, -14};

  GameObject* subtitle = UiObject("Subtitle", rt, {0, 195}, {660, 70});
  Label(*subtitle, 42, Color::FromRGB(0x6B3E26));
  auto* loc = subtitle->AddComponent<LocalizationUGUI>();
  loc->key = "title_subtitle";

  GameObject* cat = UiObject("Cat", rt, {0, -150}, {520, 520});
  auto* cat_img = cat->AddComponent<engine::Image>();
  cat_img->sprite(engine::Sprite::Load("ui/loading_cat"));
  cat_img->raycastTarget(false);

  // The exit dialog lies over the whole screen; the title's manager lets the back key open
  // and close it, through the scene's back-key dispatcher.
  GameObject* exit_dialog = ExitDialogView::Create(&rt);
  GameObject* manager = GameObject::Create("TitleManager");
  manager->AddComponent<EscapeManager>();
  manager->AddComponent<TitleManager>()->GameEscapeDialog = exit_dialog;
}

}  // namespace TitleScenePlaceholder
