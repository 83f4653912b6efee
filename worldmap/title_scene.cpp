#include "worldmap/title_scene.h"

#include <string>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "foundation/escape_manager.h"
#include "foundation/exit_dialog_view.h"
#include "foundation/localization.h"
#include "foundation/scene_building.h"
#include "worldmap/goto_stage_select.h"
#include "worldmap/title_manager.h"

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using SceneBuilding::Label;
using SceneBuilding::Picture;
using SceneBuilding::UiObject;

namespace {

engine::Ref<TitleManager> g_manager;

// A button with a localised label; the label takes no presses, so the whole face does.
engine::Button* Button(const std::string& name, Transform& parent, const std::string& art, const std::string& key,
                       Vector2 size, Vector2 pos, int fontSize) {
  GameObject* go = UiObject(name, parent, pos, size);
  auto* img = go->AddComponent<engine::Image>();
  img->sprite(engine::Sprite::Load(art));
  img->type(engine::Image::Type::Sliced);
  auto* b = go->AddComponent<engine::Button>();
  b->targetGraphic(img);
  GameObject* labelObj = UiObject("Label", go->transform(), {0, 5}, {size.x - 30, size.y - 20});
  Label(*labelObj, fontSize, Color::white());
  auto* outline = labelObj->AddComponent<engine::Outline>();
  outline->effectColor = Color::FromRGB(0x5a2a0a);
  outline->effectDistance = {3, -3};
  labelObj->AddComponent<LocalizationUGUI>()->key = key;
  return b;
}

}  // namespace

TitleManager* TitleSceneManager() { return g_manager.get(); }

void BuildTitleScene() {
  engine::App::AwakeBatch batch;
  Transform& rt = SceneBuilding::CanvasScene(Color::FromRGB(0xbfe8f7), "map/title_background");

  GameObject* logo = UiObject("Logo", rt, {0, 380}, {700, 200});
  Label(*logo, 150, Color::FromRGB(0xFF8A3D), "Purrvale");
  auto* outline = logo->AddComponent<engine::Outline>();
  outline->effectColor = Color::FromRGB(0x4A2716);
  outline->effectDistance = {7, -7};
  auto* shadow = logo->AddComponent<engine::Shadow>();
  shadow->effectColor = Color(0.29f, 0.15f, 0.09f, 0.35f);
  shadow->effectDistance = {0, -14};

  GameObject* subtitle = UiObject("Subtitle", rt, {0, 250}, {660, 70});
  Label(*subtitle, 42, Color::FromRGB(0x6B3E26));
  subtitle->AddComponent<LocalizationUGUI>()->key = "title_subtitle";

  GameObject* cat = UiObject("Cat", rt, {0, -90}, {480, 480});
  Picture(*cat, "ui/loading_cat");

  engine::Button* start = Button("StartButton", rt, "game/button_orange", "title_start", {400, 130}, {0, -420}, 54);
  auto* go = start->gameObject().AddComponent<GotoStageSelect>();
  engine::Ref<GotoStageSelect> goRef(go);
  start->onClick.push_back([goRef] {
    if (GotoStageSelect* g = goRef.get()) g->OpenStageSelect();
  });

  // The debug controls: straight into the play scene, for developers only. Hidden unless
  // the debug switch is on, so a player never starts a stage without paying for it.
  GameObject* debug = UiObject("DebugObject", rt, {0, -560}, {720, 100});
  engine::Button* direct =
      Button("GameSceneDirectButton", debug->transform(), "game/button_blue", "title_debug_play", {240, 84}, {-140, 0}, 32);
  GameObject* meTestObj = UiObject("MeTestButton", debug->transform(), {140, 0}, {240, 84});
  {
    auto* img = meTestObj->AddComponent<engine::Image>();
    img->sprite(engine::Sprite::Load("game/button_pink"));
    img->type(engine::Image::Type::Sliced);
    auto* b = meTestObj->AddComponent<engine::Button>();
    b->targetGraphic(img);
    GameObject* l = UiObject("Label", meTestObj->transform(), {0, 4}, {210, 64});
    Label(*l, 32, Color::white(), "ME Test");
  }

  GameObject* exitDialog = ExitDialogView::Create(&rt);
  GameObject* managerObj = GameObject::Create("TitleManager");
  managerObj->AddComponent<EscapeManager>();
  auto* manager = managerObj->AddComponent<TitleManager>();
  manager->GameEscapeDialog = exitDialog;
  manager->debugObject = debug;
  g_manager = manager;
  engine::Ref<TitleManager> mRef(manager);
  direct->onClick.push_back([mRef] {
    if (TitleManager* m = mRef.get()) m->GameSceneDirectButton();
  });
  meTestObj->GetComponent<engine::Button>()->onClick.push_back([mRef] {
    if (TitleManager* m = mRef.get()) m->MeTestButton();
  });
  // Hidden from the first frame; the manager shows it in debug mode when it starts.
  debug->SetActive(false);
}
