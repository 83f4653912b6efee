#include "worldmap/title_scene.h"

#include <string>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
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
using SceneBuilding::Label;
using SceneBuilding::Picture;
using SceneBuilding::Ui;

namespace {

engine::Ref<TitleManager> g_manager;

constexpr SceneBuilding::TextOutline kLabelOutline{Color::FromRGB(0x5a2a0a), 3};

}  // namespace

TitleManager* TitleSceneManager() { return g_manager.get(); }

namespace {
constexpr const char* kBackground = "map/title_background";
}  // namespace

void PrefetchTitleArt() {
  if (engine::RenderSystem* render = engine::RenderSystem::Current()) {
    if (engine::SpritePtr background = engine::Sprite::Load(kBackground)) render->PrefetchFullScreen(*background);
  }
}

void BuildTitleScene() {
  engine::App::AwakeBatch batch;
  Transform* rt = SceneBuilding::CanvasScene(Color::FromRGB(0xbfe8f7), kBackground);

  GameObject* logo = Ui("Logo", rt, {700, 200}, {0, 380});
  Label(*logo, "Purrvale", 150, Color::FromRGB(0xFF8A3D));
  auto* outline = logo->AddComponent<engine::Outline>();
  outline->effectColor = Color::FromRGB(0x4A2716);
  outline->effectDistance = {7, -7};
  auto* shadow = logo->AddComponent<engine::Shadow>();
  shadow->effectColor = Color(0.29f, 0.15f, 0.09f, 0.35f);
  shadow->effectDistance = {0, -14};

  GameObject* subtitle = Ui("Subtitle", rt, {660, 70}, {0, 250});
  SceneBuilding::Localize(Label(*subtitle, "", 42, Color::FromRGB(0x6B3E26)), "title_subtitle");

  GameObject* cat = Ui("Cat", rt, {480, 480}, {0, -90});
  Picture(*cat, "ui/loading_cat");

  // The way on to the map.
  engine::Button* start =
      SceneBuilding::UiButton("StartButton", rt, "game/button_orange", "", {400, 130}, {0, -420}, kLabelOutline, 54);
  SceneBuilding::Localize(start->gameObject().GetComponentInChildren<engine::Text>(), "title_start");
  engine::Ref<GotoStageSelect> goRef(start->gameObject().AddComponent<GotoStageSelect>());
  start->onClick.push_back([goRef] {
    if (GotoStageSelect* g = goRef.get()) g->OpenStageSelect();
  });

  // The debug controls: straight into the play scene, for developers only. Hidden unless
  // the debug switch is on, so a player never starts a stage without paying for it.
  GameObject* debug = Ui("DebugObject", rt, {720, 100}, {0, -560});
  engine::Button* direct = SceneBuilding::UiButton("GameSceneDirectButton", &debug->transform(), "game/button_blue",
                                                   "", {240, 84}, {-140, 0}, kLabelOutline, 32);
  SceneBuilding::Localize(direct->gameObject().GetComponentInChildren<engine::Text>(), "title_debug_play");
  engine::Button* meTest = SceneBuilding::UiButton("MeTestButton", &debug->transform(), "game/button_pink", "ME Test",
                                                   {240, 84}, {140, 0}, kLabelOutline, 32);

  GameObject* exitDialog = ExitDialogView::Create(rt);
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
  meTest->onClick.push_back([mRef] {
    if (TitleManager* m = mRef.get()) m->MeTestButton();
  });
  // Hidden from the first frame; the manager shows it in debug mode when it starts.
  debug->SetActive(false);
}
